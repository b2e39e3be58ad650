#pragma once

#include "playlist/MemTable.h"
#include "playlist/PlayList.h"

#include <functional>

// The two tables of the main window: the playlist as the operator edits it (mtFileList) and
// the day's schedule derived from it (mtSchedule).

class TFileListTable final : public TMemTable
{
public:
    enum Field : int {
        Active,
        FileName,
        Caption,
        Schedule,
        FirstRun,
        RepCount,
        Interval,
        Duration,
        FileID,
        ParentID,
        FieldTotal
    };

    TFileListTable();

    // Fields of any row, without moving the cursor; an empty field reads as false, 0 or "".
    qint32 FileIDAt(int row) const { return ToInteger(ValueAt(row, FileID)); }
    QString FileNameAt(int row) const { return ToString(ValueAt(row, FileName)); }
    QString CaptionAt(int row) const { return ToString(ValueAt(row, Caption)); }
    bool IsActiveAt(int row) const { return ToBoolean(ValueAt(row, Active)); }
    bool IsScheduledAt(int row) const { return ToBoolean(ValueAt(row, Schedule)); }
    double FirstRunAt(int row) const { return ToDateTime(ValueAt(row, FirstRun)); }
    qint32 RepCountAt(int row) const { return ToInteger(ValueAt(row, RepCount)); }
    qint32 IntervalAt(int row) const { return ToInteger(ValueAt(row, Interval)); }
    double DurationAt(int row) const { return ToDateTime(ValueAt(row, Duration)); }
    // A row of the constant list, which plays in a loop: active and not scheduled.
    bool IsConstantRow(int row) const { return IsActiveAt(row) && !IsScheduledAt(row); }

    // 0-based rows, -1 when there is none.
    int RowOfFileID(qint32 fileID) const { return FindRow(FileID, fileID); }
    int FirstConstantRow() const;
};

class TScheduleTable final : public TMemTable
{
public:
    enum Field : int {
        Caption,
        FileName,
        FromTime,
        Duration,
        FileID,
        ScheduleID,
        FromTimeText,
        FieldTotal
    };

    TScheduleTable();

    // Fields of any row, without moving the cursor; an empty field reads as 0 or "".
    qint32 FileIDAt(int row) const { return ToInteger(ValueAt(row, FileID)); }
    qint32 ScheduleIDAt(int row) const { return ToInteger(ValueAt(row, ScheduleID)); }
    double FromTimeAt(int row) const { return ToDateTime(ValueAt(row, FromTime)); }
    double DurationAt(int row) const { return ToDateTime(ValueAt(row, Duration)); }
    // The trailing gap runs to the end of the day and has no length of its own.
    bool HasDurationAt(int row) const { return ValueAt(row, Duration).isValid(); }
    QString CaptionAt(int row) const { return ToString(ValueAt(row, Caption)); }
    QString FileNameAt(int row) const { return ToString(ValueAt(row, FileName)); }
    // A stretch that the constant list fills, between scheduled rows.
    bool IsGapRow(int row) const { return FileIDAt(row) == 0; }

    // 0-based, -1 when no row carries the number.
    int RowOfScheduleID(qint32 scheduleID) const { return FindRow(ScheduleID, scheduleID); }
};

// Text shown in both columns of a gap row, where the constant list plays.
QString ConstantListText();

// Copies every row, in table order, into the playlist's items (which are cleared first). The
// cursor and the display are left as they were.
void FillPlayList(const TFileListTable &fileList, TPlayList &playList);

// Empties the file list and appends one row for each item that `accept` lets through (every
// item when it is empty), in item order, so the rows are numbered 1, 2, ... afresh.
void FillFileList(const TPlayList &playList,
                  TFileListTable &fileList,
                  const std::function<bool(const TClip &)> &accept = {});
