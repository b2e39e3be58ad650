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

TClipParams ClipParamsAt(const TFileListTable &files, int row)
{
    TClipParams params;
    params.Active = files.IsActiveAt(row);
    params.Caption = files.CaptionAt(row);
    params.FileName = files.FileNameAt(row);
    params.Schedule = files.IsScheduledAt(row);
    params.FirstRun = files.FirstRunAt(row);
    params.RepCount = files.RepCountAt(row);
    params.Interval = files.IntervalAt(row);
    return params;
}

void WriteClipParams(TFileListTable &files, const TClipParams &params, double duration)
{
    using F = TFileListTable;
    files.SetAsBoolean(F::Active, params.Active);
    files.SetAsString(F::Caption, params.Caption);
    files.SetAsString(F::FileName, params.FileName);
    files.SetAsBoolean(F::Schedule, params.Schedule);
    files.SetAsDateTime(F::FirstRun, params.FirstRun);
    files.SetAsInteger(F::RepCount, params.RepCount);
    files.SetAsInteger(F::Interval, params.Interval);
    files.SetAsDateTime(F::Duration, duration);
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
