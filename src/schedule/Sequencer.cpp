#include "schedule/Sequencer.h"

#include "base/DayTime.h"
#include "schedule/AlarmClock.h"
#include "schedule/ScheduleBuilder.h"

#include <algorithm>

namespace {
constexpr int FirstRetryMSecs = 1000;
constexpr int LongestRetryMSecs = 30000;
} // namespace

TSequencer::TSequencer(TScheduler &scheduler, IPlaybackGraph &graph, QObject *parent)
    : QObject(parent)
    , FScheduler(scheduler)
    , FGraph(graph)
{
    connect(&FGraph, &IPlaybackGraph::GraphComplete, this, &TSequencer::FilterGraphGraphComplete);
    connect(&FGraph, &IPlaybackGraph::PlaybackFailed, this, &TSequencer::FilterGraphPlayFailed);
    // Every decision ends in StateChanged; the guess of what comes next follows it.
    connect(this, &TSequencer::StateChanged, this, &TSequencer::UpdatePreparation);
}

QString TSequencer::NoConstantListText()
{
    return QStringLiteral("Нет ни одного активного файла постоянного списка!");
}

QString TSequencer::NothingPlaysText()
{
    return QStringLiteral("Не удалось воспроизвести ни одного файла постоянного списка. Показ "
                          "продолжится, как только файлы станут доступны.");
}

QString TSequencer::CutShortText(const QString &fileName)
{
    return QStringLiteral("Не могу воспроизвести \"%1\": файл обрывается в самом начале "
                          "(возможно, он ещё копируется)")
            .arg(fileName);
}

int TSequencer::ShortestPlayMSecs(int lengthMSecs)
{
    // Two frames at 25 per second, and the time the engine takes to tell an end.
    constexpr int FrameOrTwoMSecs = 150;
    return lengthMSecs > 0 ? std::min(lengthMSecs / 2, FrameOrTwoMSecs) : FrameOrTwoMSecs;
}

TStatus TSequencer::PlayRow(int row)
{
    const TClip &clip = FScheduler.FileList().At(row);
    return PlayFile(clip.FileName, clip.Duration);
}

TStatus TSequencer::PlayFile(const QString &fileName, double length)
{
    FStartFile = fileName;
    FStartLengthMSecs = int(std::clamp<qint64>(DayTime::ToMSecs(length), 0, DayTime::MSecsPerDay));
    // Asked first: the gate may learn that the file was replaced, and a copy prepared of it
    // is let go (FileReplaced) before the engine would switch to it.
    if (FFileGate && !FFileGate(fileName))
        return TStatus::Fail({});
    // The engine uses or lets go of what it prepared: the next guess is told again.
    FPrepared.clear();
    return FGraph.PlayFile(fileName);
}

int TSequencer::RetryPauseMSecs() const
{
    const int doublings = std::clamp(FFailedPasses - 1, 0, 5);
    return std::min(FirstRetryMSecs << doublings, LongestRetryMSecs);
}

void TSequencer::Report(const QString &message)
{
    // A file the gate held back has been reported by the gate.
    if (!FOutageReported && !message.isEmpty())
        emit PlaybackFailed(message);
}

void TSequencer::ResetRetries()
{
    FFailedPasses = 0;
    FOutageReported = false;
}

void TSequencer::Halt(TStopReason reason)
{
    FPlaying = false;
    emit Stopped(reason);
    emit StateChanged();
}

TSequencer::TPlayResult TSequencer::acPlayExecute()
{
    const TClipList &files = FScheduler.FileList();
    const int row = files.FirstConstantRow();
    if (row < 0) {
        Halt(TStopReason::NoConstantList);
        return {TPlayOutcome::NoConstantList, NoConstantListText()};
    }
    // Play always begins with the first constant-list file.
    FPlaying = true;
    FWaiting = false;
    ResetRetries();
    FCurFileID = FListFileID = files.IdAt(row);
    FListFile = files.At(row).FileName;
    FStart = TStart::Operator;
    FStartRow = row;
    FPassTried = 0;
    const TStatus started = PlayRow(row);
    // The show runs from here on, whatever the first file does.
    FScheduler.ArmNextAlarm();
    if (!started)
        PlayConstantFrom(row + 1, 1);
    emit StateChanged();
    if (!started && !started.Error().isEmpty())
        emit PlayRefused(started.Error());
    return {};
}

void TSequencer::acStopExecute()
{
    FStart = TStart::None;
    FWaiting = false;
    ResetRetries();
    FPrepared.clear();
    FGraph.Stop();
    Halt(TStopReason::Operator);
}

void TSequencer::RebuildSchedule()
{
    FScheduler.Schedule().Replace(BuildSchedule(FScheduler.FileList()));
    if (FPlaying)
        FScheduler.ArmNextAlarm();
    emit StateChanged();
}

void TSequencer::ClockAlarm()
{
    const int alarmID = FScheduler.AlarmScheduleID();
    if (!FPlaying || alarmID == 0)
        return;
    // An alarm that fired late (the process stalled within its minute) has let later rows go by.
    TellRunsMissed();
    FCurScheduleID = alarmID;
    const TDaySchedule &schedule = FScheduler.Schedule();
    bool failed = false;
    if (const int row = schedule.RowOfScheduleID(alarmID); row >= 0) {
        const TScheduleRow &run = schedule.At(row);
        FCurFileID = run.FileID;
        FStart = TStart::Scheduled;
        FWaiting = false;
        const TStatus started = PlayFile(run.FileName, run.Duration.value_or(0));
        if (!started) {
            Report(started.Error());
            failed = true;
        }
    }
    FScheduler.ArmNextAlarm();
    // A scheduled file that cannot start must not bring the show to a standstill: the
    // interrupted constant-list file goes on as if the scheduled clip had ended.
    if (failed)
        ClipEnded();
    emit StateChanged();
}

void TSequencer::ClockAlarmMissed()
{
    if (!FPlaying)
        return;
    TellRunsMissed();
    FScheduler.ArmNextAlarm();
    emit StateChanged();
}

void TSequencer::ClockTick()
{
    // The alarm's pre-roll comes with the passing time, not with a decision.
    UpdatePreparation();
    if (!FPlaying || !FWaiting)
        return;
    const int now = FScheduler.Clock().TimeSource().TimeOfDayMSecs();
    const int waited = int((now - FWaitSince + DayTime::MSecsPerDay) % DayTime::MSecsPerDay);
    if (waited < RetryPauseMSecs())
        return;
    // The pass goes on where the constant list stopped: after the row tried last.
    const int row = FScheduler.FileList().RowOfId(FListFileID);
    FWaiting = false;
    PlayConstantFrom(row < 0 ? 0 : row + 1);
    emit StateChanged();
}

void TSequencer::StepSchedule()
{
    if (FCurScheduleID == 0)
        return;
    const TDaySchedule &schedule = FScheduler.Schedule();
    int row = schedule.RowOfScheduleID(FCurScheduleID);
    if (row < 0 || schedule.At(row).IsGap())
        return;
    // Scheduled rows whose start has come meanwhile have had their alarms already.
    const int now = FScheduler.Clock().TimeSource().TimeOfDayMSecs();
    ++row;
    while (row < schedule.Count() && !schedule.At(row).IsGap()
           && RowSecondReached(schedule.At(row).FromTime, now))
        ++row;
    // Past the day's last row the constant list simply goes on.
    FCurScheduleID = row < schedule.Count() ? schedule.At(row).ScheduleID : 0;
}

void TSequencer::PlayConstantFrom(int row, int tried)
{
    const TClipList &files = FScheduler.FileList();
    const int count = files.Count();
    for (; tried < count; ++tried, ++row) {
        row %= count;
        if (!files.IsConstantRow(row))
            continue;
        FCurFileID = FListFileID = files.IdAt(row);
        FListFile = files.At(row).FileName;
        FStart = TStart::Constant;
        FStartRow = row;
        FPassTried = tried;
        const TStatus started = PlayRow(row);
        if (started)
            return;
        Report(started.Error());
    }
    Wait();
}

void TSequencer::Wait()
{
    FStart = TStart::None;
    FWaiting = true;
    FWaitSince = FScheduler.Clock().TimeSource().TimeOfDayMSecs();
    ++FFailedPasses;
    Report(FScheduler.FileList().FirstConstantRow() >= 0 ? NothingPlaysText()
                                                         : NoConstantListText());
    FOutageReported = true;
}

void TSequencer::TellRunsMissed()
{
    const TAlarmClock &clock = FScheduler.Clock();
    for (const int second : SecondsPassedBetween(FScheduler.Schedule().Rows(),
                                                 clock.AlarmMSecs(),
                                                 clock.TimeSource().TimeOfDayMSecs()))
        emit RunMissed(second);
}

void TSequencer::FilterGraphGraphComplete(int shownMSecs)
{
    if (FPlaying && FStart != TStart::None && shownMSecs < ShortestPlayMSecs(FStartLengthMSecs)) {
        FilterGraphPlayFailed(CutShortText(FStartFile));
        return;
    }
    // A constant-list clip that played to its end: the list plays again.
    if (FPlaying && FStart != TStart::None && FCurFileID == FListFileID)
        ResetRetries();
    ClipEnded();
    emit StateChanged();
}

void TSequencer::ClipEnded()
{
    FStart = TStart::None;
    if (!FPlaying)
        return;
    StepSchedule();
    if (FListFileID != FCurFileID) {
        // A scheduled clip ended: the constant-list file it interrupted starts again from its
        // beginning, whatever its flags say now.
        const int row = FScheduler.FileList().RowOfId(FListFileID);
        if (row < 0) {
            PlayConstantFrom(0);
            return;
        }
        FCurFileID = FListFileID;
        FStart = TStart::Resumed;
        FStartRow = row;
        const TStatus started = PlayRow(row);
        if (!started) {
            Report(started.Error());
            PlayConstantFrom(row + 1);
        }
        return;
    }
    // The next constant-list row after the one that ended, wrapping to the top; the row that
    // ended comes last, so a list of one plays again and again.
    const int row = FScheduler.FileList().RowOfId(FCurFileID);
    PlayConstantFrom(row < 0 ? 0 : row + 1);
}

void TSequencer::ListReplaced(TContinue from)
{
    const bool scheduledOnScreen = FCurFileID != FListFileID;
    FCurFileID = 0;
    FListFileID = 0;
    FCurScheduleID = 0;
    if (from == TContinue::AfterPlayedFile && !FListFile.isEmpty()) {
        const TClipList &files = FScheduler.FileList();
        for (int row = 0; row < files.Count(); ++row) {
            if (files.IsConstantRow(row) && files.At(row).FileName == FListFile) {
                // The row stands for the file that played: the loop goes on after it, or, after
                // a scheduled clip, starts it again.
                FListFileID = files.IdAt(row);
                FCurFileID = scheduledOnScreen ? 0 : FListFileID;
                break;
            }
        }
    }
    if (FStart != TStart::None)
        FStart = TStart::OfAnotherList;
    emit StateChanged();
}

void TSequencer::CutToNext()
{
    if (!FPlaying || FWaiting)
        return;
    ClipEnded();
    emit StateChanged();
}

void TSequencer::FileReplaced(const QString &fileName)
{
    if (FPrepared != fileName || fileName.isEmpty())
        return;
    FPrepared.clear();
    FGraph.PrepareFile({});
    UpdatePreparation();
}

void TSequencer::FilterGraphPlayFailed(const QString &message)
{
    const TStart start = FStart;
    FStart = TStart::None;
    if (!FPlaying)
        return;
    switch (start) {
    case TStart::None:
        return;
    case TStart::Operator:
        PlayConstantFrom(FStartRow + 1, 1);
        emit StateChanged();
        if (!message.isEmpty())
            emit PlayRefused(message);
        return;
    case TStart::Scheduled:
        Report(message);
        ClipEnded();
        break;
    case TStart::Resumed:
        Report(message);
        PlayConstantFrom(FStartRow + 1);
        break;
    case TStart::Constant:
        Report(message);
        PlayConstantFrom(FStartRow + 1, FPassTried + 1);
        break;
    case TStart::OfAnotherList:
        Report(message);
        // As at the clip's end: the new list goes on where ListReplaced put it.
        ClipEnded();
        break;
    }
    emit StateChanged();
}

int TSequencer::PlannedSecond() const
{
    if (FStart != TStart::Scheduled)
        return -1;
    const TDaySchedule &schedule = FScheduler.Schedule();
    const int row = schedule.RowOfScheduleID(FCurScheduleID);
    if (row < 0)
        return -1;
    return int(DayTime::ToMSecs(schedule.At(row).FromTime) / 1000);
}

QString TSequencer::NextFileGuess() const
{
    if (!FPlaying || FWaiting)
        return {};
    const TDaySchedule &schedule = FScheduler.Schedule();
    const TAlarmClock &clock = FScheduler.Clock();
    if (const int alarmID = FScheduler.AlarmScheduleID(); alarmID != 0 && clock.AlarmEnabled()) {
        const int now = clock.TimeSource().TimeOfDayMSecs();
        const int toAlarm
                = (clock.AlarmMSecs() - now + DayTime::MSecsPerDay) % DayTime::MSecsPerDay;
        if (const int row = schedule.RowOfScheduleID(alarmID); row >= 0 && toAlarm <= PrerollMSecs)
            return schedule.At(row).FileName;
    }
    // After a scheduled clip the file it interrupted starts again.
    if (FListFileID != FCurFileID)
        return FileOfListRow(FListFileID);
    const TClipList &files = FScheduler.FileList();
    const int count = files.Count();
    const int current = files.RowOfId(FCurFileID);
    // The next constant-list row, wrapping, the current one last; from the top when the
    // current row is gone.
    const int from = current < 0 ? 0 : current + 1;
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        if (files.IsConstantRow(row))
            return files.At(row).FileName;
    }
    return {};
}

QString TSequencer::FileOfListRow(int fileID) const
{
    const TClipList &files = FScheduler.FileList();
    if (const int row = files.RowOfId(fileID); row >= 0)
        return files.At(row).FileName;
    const int first = files.FirstConstantRow();
    return first >= 0 ? files.At(first).FileName : QString();
}

void TSequencer::UpdatePreparation()
{
    const QString guess = NextFileGuess();
    if (guess == FPrepared)
        return;
    FPrepared = guess;
    FGraph.PrepareFile(guess);
}
