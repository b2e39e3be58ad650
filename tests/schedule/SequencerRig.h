/*
 * Joins a TSequencer to a fake engine and a fake clock so that a test can drive it step by step.
 * The clock's alarms go into the sequencer, and what the sequencer signals is kept in Failures and
 * Signals for the test to compare. The rig itself moves time only in WalkTo and ends a clip only
 * through End, so a clip may stay on screen for an hour of fake time.
 */
#pragma once

#include "FakeGraph.h"
#include "ScheduleRig.h"
#include "schedule/AlarmClock.h"
#include "schedule/Sequencer.h"

#include <functional>

// The sequencer on the fake engine and clock, with what it signals written down.

struct TRig : TScheduleRig
{
    TFakeGraph Graph;
    TSequencer Sequencer{Scheduler, Graph};
    QStringList Failures;
    // Stopped and StateChanged as the sequencer emits them, in order.
    QStringList Signals;

    explicit TRig(const std::vector<TFileSpec> &files, int now = Hms(9, 0, 0, 123))
        : TScheduleRig(files, now)
    {
        QObject::connect(&Clock, &TAlarmClock::Alarm, &Sequencer, &TSequencer::ClockAlarm);
        QObject::connect(
                &Clock, &TAlarmClock::AlarmMissed, &Sequencer, &TSequencer::ClockAlarmMissed);
        QObject::connect(&Sequencer, &TSequencer::PlaybackFailed, [this](const QString &m) {
            Failures << m;
        });
        QObject::connect(&Sequencer, &TSequencer::Stopped, [this](TSequencer::TStopReason why) {
            Signals << (why == TSequencer::TStopReason::Operator ? "stopped by the operator"
                                                                 : "stopped: no constant list");
        });
        QObject::connect(&Sequencer, &TSequencer::StateChanged, [this] { Signals << "state"; });
    }
    int StopSignals() const { return int(Signals.filter("stopped").size()); }

    void Deliver() { Graph.Deliver(); }
    TSequencer::TPlayResult Play()
    {
        // The answer is taken before Deliver, so a failure the engine reports late shows up in the
        // signals and not in the result.
        const TSequencer::TPlayResult result = Sequencer.acPlayExecute();
        Deliver();
        return result;
    }
    void End(int shownMSecs = TFakeGraph::PlayedThrough) { Graph.End(shownMSecs); }
    // Walks the clock to `at` (today or, when earlier, tomorrow) in 250 ms checks.
    void WalkTo(int at)
    {
        // Compares 250 ms slots, so the walk stops in the slot of `at`, not exactly on it: from
        // 09:00:00.123 to 10:00:00.200 it ends at 10:00:00.123. A target in the current slot takes
        // no step.
        while (Time.TimeOfDayMSecs() / 250 != at / 250) {
            Time.Advance(250);
            Clock.CheckAlarm();
            Sequencer.ClockTick();
            Deliver();
        }
    }
    int RowOf(const char *caption) const
    {
        for (int row = 0; row < Files.Count(); ++row) {
            if (Files.At(row).Caption == QString::fromUtf8(caption))
                return row;
        }
        return -1;
    }
    void Delete(const char *caption)
    {
        // The caption has to exist: RowOf answers -1 for an unknown one.
        Files.RemoveRows({Files.IdAt(RowOf(caption))});
        Sequencer.RebuildSchedule();
    }
    // Changes the values of a row in place, as the operator's edit does.
    void Change(const char *caption, const std::function<void(TClip &)> &change)
    {
        // Unlike Delete this does not rebuild the schedule; a test that needs it calls
        // RebuildSchedule itself.
        const int row = RowOf(caption);
        TClip clip = Files.At(row);
        change(clip);
        Files.Update(row, clip);
    }
    QString ScheduleRowAt(int id) const
    {
        const int row = Schedule.RowOfScheduleID(id);
        return row >= 0 ? Schedule.At(row).Caption : QString();
    }
};

inline TFileSpec Loop(const char *caption, const char *duration = "00:00:30")
{
    return {.Duration = duration, .Schedule = false, .Caption = caption};
}

inline TFileSpec At(const char *first, const char *caption, const char *duration = "00:01:00")
{
    return {.FirstRun = first, .Duration = duration, .Caption = caption};
}

inline const QString Gap = ConstantListText();
