#include "Scheduler.h"

#include "AlarmClock.h"
#include "ScheduleBuilder.h"
#include "playlist/DayTime.h"

using S = TScheduleTable;

// By time of day, not by table order: a repetition that lands on a later day sorts after the
// whole first day but still comes at its own second every day.
int FindAlarmRow(const TScheduleTable &schedule, int nowMSecs)
{
    const int now = nowMSecs / 1000;
    int next = -1;
    int nextSecond = 0;
    int earliest = -1;
    int earliestSecond = 0;
    for (int row = 0; row < schedule.RecordCount(); ++row) {
        if (TMemTable::ToInteger(schedule.ValueAt(row, S::FileID)) == 0)
            continue;
        const int second
                = DayTime::TimeOfDaySeconds(TMemTable::ToDateTime(schedule.ValueAt(row, S::FromTime)));
        if (earliest < 0 || second < earliestSecond) {
            earliest = row;
            earliestSecond = second;
        }
        if (second > now && (next < 0 || second < nextSecond)) {
            next = row;
            nextSecond = second;
        }
    }
    return next >= 0 ? next : earliest;
}

bool RowSecondReached(double fromTime, int nowMSecs)
{
    return DayTime::TimeOfDaySeconds(fromTime) <= nowMSecs / 1000;
}

TScheduler::TScheduler(TFileListTable &fileList, TScheduleTable &schedule, TAlarmClock &clock)
    : FFileList(fileList)
    , FSchedule(schedule)
    , FClock(clock)
{}

void TScheduler::RebuildSchedule()
{
    ::RebuildSchedule(FFileList, FSchedule);
    if (FPlaying)
        ArmNextAlarm();
}

void TScheduler::ArmNextAlarm()
{
    FAlarmScheduleID = 0;
    FClock.SetAlarmEnabled(false);
    const int row = FindAlarmRow(FSchedule, FClock.TimeSource().TimeOfDayMSecs());
    if (row < 0)
        return;
    FAlarmScheduleID = TMemTable::ToInteger(FSchedule.ValueAt(row, S::ScheduleID));
    const int second
            = DayTime::TimeOfDaySeconds(TMemTable::ToDateTime(FSchedule.ValueAt(row, S::FromTime)));
    FClock.SetAlarmHour(second / 3600);
    FClock.SetAlarmMinute(second / 60 % 60);
    FClock.SetAlarmSecond(second % 60);
    FClock.SetAlarmEnabled(true);
}
