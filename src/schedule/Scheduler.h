#pragma once

#include "playlist/ClipList.h"
#include "schedule/DaySchedule.h"

#include <vector>

class TAlarmClock;

// Arms the clock's alarm for the day's schedule, which it reaches with the clip list it is
// built from. The sequencer decides when: at Play, after each alarm, and after a rebuild while
// the show plays.
class TScheduler final
{
public:
    TScheduler(TClipList &fileList, TDaySchedule &schedule, TAlarmClock &clock);

    TClipList &FileList() { return FFileList; }
    const TClipList &FileList() const { return FFileList; }
    TDaySchedule &Schedule() { return FSchedule; }
    const TDaySchedule &Schedule() const { return FSchedule; }
    TAlarmClock &Clock() { return FClock; }
    const TAlarmClock &Clock() const { return FClock; }

    // ScheduleID of the row the armed alarm will play; 0 when nothing is armed.
    int AlarmScheduleID() const { return FAlarmScheduleID; }

    // Arms the alarm for the scheduled row that comes next (see FindAlarmRow). The sequencer
    // calls it after each alarm, and also when the clock says the armed second was missed, so
    // that one missed row never silences the rows after it.
    void ArmNextAlarm();

private:
    TClipList &FFileList;
    TDaySchedule &FSchedule;
    TAlarmClock &FClock;
    int FAlarmScheduleID = 0;
};

// The schedule row ArmNextAlarm picks at `nowMSecs`: 0-based, -1 when the schedule has no
// scheduled row at all. Decided in whole seconds, as the alarm fires: the row whose second
// comes first after the current second, so a row that has fired (or whose second is under way)
// is never picked again the same day. When nothing is left today, the row with the day's
// earliest second, which the alarm then fires tomorrow.
int FindAlarmRow(const std::vector<TScheduleRow> &schedule, int nowMSecs);

// The seconds of the day (0 .. 86,399) of the scheduled rows whose second came after the
// second of `sinceMSecs` and by `nowMSecs`, each second once, in the order they came; the time
// runs forward from `sinceMSecs`, across midnight if need be. Used after an alarm, for the rows
// it left behind.
std::vector<int> SecondsPassedBetween(const std::vector<TScheduleRow> &schedule,
                                      int sinceMSecs,
                                      int nowMSecs);

// Whether a scheduled row's second has come by `nowMSecs`: its alarm has fired, or has been
// given up for the day.
bool RowSecondReached(double fromTime, int nowMSecs);
