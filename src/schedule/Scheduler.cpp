/*
 * Finds which scheduled rows come next or have already passed, and sets the clock's alarm to the
 * next one. Times are compared as whole seconds of the day, and gap rows are skipped, since they
 * start no file.
 */
#include "schedule/Scheduler.h"

#include "base/DayTime.h"
#include "schedule/AlarmClock.h"

#include <algorithm>

// By time of day, not by table order: a repetition that lands on a later day sorts after the
// whole first day but still comes at its own second every day.
int FindAlarmRow(const std::vector<TScheduleRow> &schedule, int nowMSecs)
{
    const int now = nowMSecs / 1000;
    int next = -1;
    int nextSecond = 0;
    int earliest = -1;
    int earliestSecond = 0;
    for (int row = 0; row < int(schedule.size()); ++row) {
        const TScheduleRow &r = schedule[size_t(row)];
        if (r.IsGap())
            continue;
        const int second = DayTime::TimeOfDaySeconds(r.FromTime);
        if (earliest < 0 || second < earliestSecond) {
            earliest = row;
            earliestSecond = second;
        }
        // Strictly later, so the second under way is not picked again; on equal seconds the
        // earlier table row wins.
        if (second > now && (next < 0 || second < nextSecond)) {
            next = row;
            nextSecond = second;
        }
    }
    return next >= 0 ? next : earliest;
}

std::vector<int> SecondsPassedBetween(const std::vector<TScheduleRow> &schedule,
                                      int sinceMSecs,
                                      int nowMSecs)
{
    constexpr int Day = int(DayTime::MSecsPerDay / 1000);
    const int since = sinceMSecs / 1000;
    // Adding Day before the remainder carries the span across midnight: from 86,390 to 10 it is 20
    // seconds. A row at second 5 then has offset 15, and sorts after one at 86,395 with offset 5.
    const int span = (nowMSecs / 1000 - since + Day) % Day;
    std::vector<int> after; // seconds after `since`, for sorting
    for (const TScheduleRow &row : schedule) {
        if (row.IsGap())
            continue;
        const int offset = (DayTime::TimeOfDaySeconds(row.FromTime) - since + Day) % Day;
        if (offset > 0 && offset <= span)
            after.push_back(offset);
    }
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    for (int &second : after)
        second = (since + second) % Day;
    return after;
}

bool RowSecondReached(double fromTime, int nowMSecs)
{
    // The current second counts as reached, matching FindAlarmRow, which looks only past it.
    return DayTime::TimeOfDaySeconds(fromTime) <= nowMSecs / 1000;
}

TScheduler::TScheduler(TClipList &fileList, TDaySchedule &schedule, TAlarmClock &clock)
    : FFileList(fileList)
    , FSchedule(schedule)
    , FClock(clock)
{}

void TScheduler::ArmNextAlarm()
{
    // Disarmed first, so a schedule without scheduled rows leaves no old alarm or ID behind, and
    // the time is set in parts while the alarm is off.
    FAlarmScheduleID = 0;
    FClock.SetAlarmEnabled(false);
    const int row = FindAlarmRow(FSchedule.Rows(), FClock.TimeSource().TimeOfDayMSecs());
    if (row < 0)
        return;
    FAlarmScheduleID = FSchedule.At(row).ScheduleID;
    const int second = DayTime::TimeOfDaySeconds(FSchedule.At(row).FromTime);
    FClock.SetAlarmHour(second / 3600);
    FClock.SetAlarmMinute(second / 60 % 60);
    FClock.SetAlarmSecond(second % 60);
    FClock.SetAlarmEnabled(true);
}
