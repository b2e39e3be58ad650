#pragma once

#include "playlist/PlayListTables.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// The parameters of one playlist row as the operator sets them in the clip dialog.
struct TClipParams
{
    bool Active = true;
    QString Caption;
    QString FileName;
    bool Schedule = false;
    double FirstRun = 0; // time of day, a fraction of a day
    qint32 RepCount = 0;
    qint32 Interval = 0; // minutes
};

// A row's caption made from its file: the name without its folder and without its last
// extension ("clip.final" for /video/clip.final.avi, "news" for /video/news). A backslash
// counts as a folder separator too, as in names written on Windows; a leading dot does not
// start an extension.
QString CaptionOfFileName(const QString &fileName);

// The seven values of a row.
TClipParams ClipParamsAt(const TFileListTable &files, int row);

// Writes the seven values and the length into the current row, which is being inserted or
// edited; the caller posts it.
void WriteClipParams(TFileListTable &files, const TClipParams &params, double duration);

// Deletes the rows with these bookmarks (those still there), from the last in table order to
// the first; all rows at once empty the table. Returns how many were deleted.
int DeleteRecords(TFileListTable &files, const std::vector<TBookmark> &bookmarks);
