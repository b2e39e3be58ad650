#include "playlist/ListEditing.h"

#include <algorithm>

QString CaptionOfFileName(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')),
                                     fileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

TClip ClipAt(const TFileListTable &files, int row)
{
    TClip clip;
    clip.Active = files.IsActiveAt(row);
    clip.Caption = files.CaptionAt(row);
    clip.FileName = files.FileNameAt(row);
    clip.Schedule = files.IsScheduledAt(row);
    clip.FirstRun = files.FirstRunAt(row);
    clip.RepCount = files.RepCountAt(row);
    clip.Interval = files.IntervalAt(row);
    clip.Duration = files.DurationAt(row);
    return clip;
}

void WriteClip(TFileListTable &files, const TClip &clip)
{
    using F = TFileListTable;
    files.SetAsBoolean(F::Active, clip.Active);
    files.SetAsString(F::Caption, clip.Caption);
    files.SetAsString(F::FileName, clip.FileName);
    files.SetAsBoolean(F::Schedule, clip.Schedule);
    files.SetAsDateTime(F::FirstRun, clip.FirstRun);
    files.SetAsInteger(F::RepCount, clip.RepCount);
    files.SetAsInteger(F::Interval, clip.Interval);
    files.SetAsDateTime(F::Duration, clip.Duration);
}

int DeleteRecords(TFileListTable &files, const std::vector<TBookmark> &bookmarks)
{
    std::vector<int> rows;
    for (const TBookmark bookmark : bookmarks) {
        if (const int row = files.IndexOf(bookmark); row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return 0;
    const int count = int(rows.size());
    if (count == files.RecordCount()) {
        files.EmptyTable();
        return count;
    }
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        files.SetRecNo(*r + 1);
        files.Delete();
    }
    return count;
}
