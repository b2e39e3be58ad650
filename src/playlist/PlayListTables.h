#pragma once

#include "MemTable.h"
#include "PlayList.h"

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
};

// Text shown in both columns of a gap row, where the constant list plays.
QString ConstantListText();

// Copies every row, in table order, into the playlist's items (which are cleared first). The
// cursor and the display are left as they were.
void FillPlayList(TFileListTable &fileList, TPlayList &playList);

// Empties the file list and appends one row for each item that `accept` lets through (every
// item when it is empty), in item order, so the rows are numbered 1, 2, ... afresh.
void FillFileList(const TPlayList &playList,
                  TFileListTable &fileList,
                  const std::function<bool(const TAVIItem &)> &accept = {});
