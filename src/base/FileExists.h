#pragma once

#include "base/RegularFile.h"

#include <QString>

// Whether a file of that name exists; a folder does not count, nor does an empty name.
inline bool FileExists(const QString &fileName)
{
    const TFileKind kind = FileKindOf(fileName);
    return kind != TFileKind::Missing && kind != TFileKind::Folder;
}
