#include "Scheduler.h"

#include "AlarmClock.h"
#include "ScheduleBuilder.h"
#include "playlist/DayTime.h"

using S = TScheduleTable;

int FindAlarmRow(const TScheduleTable &schedule, int nowMSecs)
{
    int earliest = -1;
    for (int row = 0; row < schedule.RecordCount(); ++row) {
        if (TMemTable::ToInteger(schedule.ValueAt(row, S::FileID)) == 0)
            continue;
        if (earliest < 0)
            earliest = row;
        const double from = TMemTable::ToDateTime(schedule.ValueAt(row, S::FromTime));
        if (DayTime::TimeOfDayMSecs(from) >= nowMSecs)
            return row;
    }
    return earliest;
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
