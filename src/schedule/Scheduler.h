#pragma once

#include "playlist/PlayListTables.h"

class TAlarmClock;

// Keeps the day's schedule and the clock's alarm in step with the file list. The playback
// sequencer sets Playing; while it is set, every rebuild re-arms the alarm for the new table.
class TScheduler final
{
public:
    TScheduler(TFileListTable &fileList, TScheduleTable &schedule, TAlarmClock &clock);

    TFileListTable &FileList() { return FFileList; }
    TScheduleTable &Schedule() { return FSchedule; }
    TAlarmClock &Clock() { return FClock; }

    bool Playing() const { return FPlaying; }
    void SetPlaying(bool value) { FPlaying = value; }

    // ScheduleID of the row the armed alarm will play; 0 when nothing is armed.
    int AlarmScheduleID() const { return FAlarmScheduleID; }

    void RebuildSchedule();

    // Arms the alarm for the first scheduled row at or after the current time of day. When the
    // day holds no such row, the day's earliest row is armed instead, so that a player left
    // running past midnight goes on with the next day's schedule.
    void ArmNextAlarm();

private:
    TFileListTable &FFileList;
    TScheduleTable &FSchedule;
    TAlarmClock &FClock;
    bool FPlaying = false;
    int FAlarmScheduleID = 0;
};

// The schedule row ArmNextAlarm picks at `nowMSecs`: 0-based, -1 when the table has no
// scheduled row at all.
int FindAlarmRow(const TScheduleTable &schedule, int nowMSecs);
