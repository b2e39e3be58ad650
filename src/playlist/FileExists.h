#pragma once

#include <QFileInfo>
#include <QString>

// Whether a file of that name exists; a folder does not count, nor does an empty name.
inline bool FileExists(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}
