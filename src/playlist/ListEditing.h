#pragma once

#include "playlist/PlayListTables.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// A clip as a new row starts: active, its other values empty.
inline TClip NewClip()
{
    TClip clip;
    clip.Active = true;
    return clip;
}

// A row's caption made from its file: the name without its folder and without its last
// extension ("clip.final" for /video/clip.final.avi, "news" for /video/news). A backslash
// counts as a folder separator too, as in names written on Windows; a leading dot does not
// start an extension.
QString CaptionOfFileName(const QString &fileName);

// The clip of a row.
TClip ClipAt(const TFileListTable &files, int row);

// Writes the clip into the current row, which is being inserted or edited; the caller posts it.
void WriteClip(TFileListTable &files, const TClip &clip);

// Deletes the rows with these bookmarks (those still there), from the last in table order to
// the first; all rows at once empty the table. Returns how many were deleted.
int DeleteRecords(TFileListTable &files, const std::vector<TBookmark> &bookmarks);
