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

    // Arms the alarm for the scheduled row that comes next (see FindAlarmRow). The alarm handler
    // calls it after each alarm, and so does the show when the clock says the armed second was
    // missed, so that one missed row never silences the rows after it.
    void ArmNextAlarm();

private:
    TFileListTable &FFileList;
    TScheduleTable &FSchedule;
    TAlarmClock &FClock;
    bool FPlaying = false;
    int FAlarmScheduleID = 0;
};

// The schedule row ArmNextAlarm picks at `nowMSecs`: 0-based, -1 when the table has no
// scheduled row at all. Decided in whole seconds, as the alarm fires: the row whose second
// comes first after the current second, so a row that has fired (or whose second is under way)
// is never picked again the same day. When nothing is left today, the row with the day's
// earliest second, which the alarm then fires tomorrow.
int FindAlarmRow(const TScheduleTable &schedule, int nowMSecs);

// Whether a scheduled row's second has come by `nowMSecs`: its alarm has fired, or has been
// given up for the day.
bool RowSecondReached(double fromTime, int nowMSecs);
