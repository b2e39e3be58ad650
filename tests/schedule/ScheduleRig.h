#pragma once

#include "FakeTime.h"
#include "ScheduleFixtures.h"
#include "schedule/AlarmClock.h"
#include "schedule/ScheduleBuilder.h"
#include "schedule/Scheduler.h"

// The schedule side of the main window on a fake clock: the clip list, the day's schedule, the
// clock and the scheduler, with the files given and the day's schedule built.
struct TScheduleRig
{
    TFakeTime Time;
    TAlarmClock Clock{Time};
    TClipList Files;
    TDaySchedule Schedule;
    TScheduler Scheduler{Files, Schedule, Clock};

    explicit TScheduleRig(const std::vector<TFileSpec> &files, int now = 0)
    {
        Time.Set(now);
        FillFiles(Files, files);
        Schedule.Replace(BuildSchedule(Files));
    }
};
