#include "Sequencer.h"

#include "AlarmClock.h"
#include "playlist/DayTime.h"

#include <algorithm>

using F = TFileListTable;
using S = TScheduleTable;

namespace {
constexpr int FirstRetryMSecs = 1000;
constexpr int LongestRetryMSecs = 30000;
} // namespace

TSequencer::TSequencer(TScheduler &scheduler, IPlaybackGraph &graph, QObject *parent)
    : QObject(parent)
    , FScheduler(scheduler)
    , FGraph(graph)
{}

QString TSequencer::NoConstantListText()
{
    return QStringLiteral("Нет ни одного активного файла постоянного списка!");
}

QString TSequencer::NothingPlaysText()
{
    return QStringLiteral("Не удалось воспроизвести ни одного файла постоянного списка. Показ "
                          "продолжится, как только файлы станут доступны.");
}

bool TSequencer::IsConstantRow(int row) const
{
    const TFileListTable &files = FScheduler.FileList();
    return TMemTable::ToBoolean(files.ValueAt(row, F::Active))
           && !TMemTable::ToBoolean(files.ValueAt(row, F::Schedule));
}

int TSequencer::FirstConstantRow() const
{
    for (int row = 0; row < FScheduler.FileList().RecordCount(); ++row) {
        if (IsConstantRow(row))
            return row;
    }
    return -1;
}

int TSequencer::FileRow(int fileID) const
{
    const TFileListTable &files = FScheduler.FileList();
    for (int row = 0; row < files.RecordCount(); ++row) {
        if (TMemTable::ToInteger(files.ValueAt(row, F::FileID)) == fileID)
            return row;
    }
    return -1;
}

TStatus TSequencer::PlayRow(int row)
{
    return FGraph.PlayFile(TMemTable::ToString(FScheduler.FileList().ValueAt(row, F::FileName)));
}

int TSequencer::RetryPauseMSecs() const
{
    const int doublings = std::clamp(FFailedPasses - 1, 0, 5);
    return std::min(FirstRetryMSecs << doublings, LongestRetryMSecs);
}

void TSequencer::Report(const QString &message)
{
    if (!FOutageReported)
        emit PlaybackFailed(message);
}

void TSequencer::ResetRetries()
{
    FFailedPasses = 0;
    FOutageReported = false;
}

TSequencer::TPlayResult TSequencer::acPlayExecute()
{
    TFileListTable &files = FScheduler.FileList();
    const int row = FirstConstantRow();
    if (row < 0) {
        FScheduler.SetPlaying(false);
        emit StateChanged();
        return {TPlayOutcome::NoConstantList, NoConstantListText()};
    }
    // Play always begins with the first constant-list file; the file grid's cursor stays on it.
    files.SetRecNo(row + 1);
    FScheduler.SetPlaying(true);
    FWaiting = false;
    ResetRetries();
    FCurFileID = FListFileID = TMemTable::ToInteger(files.ValueAt(row, F::FileID));
    FStart = TStart::Operator;
    FStartRow = row;
    FPassTried = 0;
    const TStatus started = PlayRow(row);
    // The show runs from here on, whatever the first file does.
    FScheduler.ArmNextAlarm();
    if (!started)
        PlayConstantFrom(row + 1, 1);
    emit StateChanged();
    if (!started)
        emit PlayRefused(started.Error());
    return {};
}

void TSequencer::acStopExecute()
{
    FStart = TStart::None;
    FWaiting = false;
    ResetRetries();
    FGraph.Stop();
    FScheduler.SetPlaying(false);
    emit StateChanged();
}

void TSequencer::ClockAlarm()
{
    const int alarmID = FScheduler.AlarmScheduleID();
    if (!FScheduler.Playing() || alarmID == 0)
        return;
    FCurScheduleID = alarmID;
    const TScheduleTable &schedule = FScheduler.Schedule();
    bool failed = false;
    for (int row = 0; row < schedule.RecordCount(); ++row) {
        if (TMemTable::ToInteger(schedule.ValueAt(row, S::ScheduleID)) != alarmID)
            continue;
        FCurFileID = TMemTable::ToInteger(schedule.ValueAt(row, S::FileID));
        FStart = TStart::Scheduled;
        FWaiting = false;
        const TStatus started
                = FGraph.PlayFile(TMemTable::ToString(schedule.ValueAt(row, S::FileName)));
        if (!started) {
            Report(started.Error());
            failed = true;
        }
        break;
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
    if (!FScheduler.Playing())
        return;
    FScheduler.ArmNextAlarm();
    emit StateChanged();
}

void TSequencer::ClockTick()
{
    if (!FScheduler.Playing() || !FWaiting)
        return;
    const int now = FScheduler.Clock().TimeSource().TimeOfDayMSecs();
    const int waited = int((now - FWaitSince + DayTime::MSecsPerDay) % DayTime::MSecsPerDay);
    if (waited < RetryPauseMSecs())
        return;
    // The pass goes on where the constant list stopped: after the row tried last.
    const int row = FileRow(FListFileID);
    FWaiting = false;
    PlayConstantFrom(row < 0 ? 0 : row + 1);
    emit StateChanged();
}

void TSequencer::StepSchedule()
{
    if (FCurScheduleID == 0)
        return;
    const TScheduleTable &schedule = FScheduler.Schedule();
    int row = 0;
    while (row < schedule.RecordCount()
           && TMemTable::ToInteger(schedule.ValueAt(row, S::ScheduleID)) != FCurScheduleID)
        ++row;
    if (row == schedule.RecordCount()
        || TMemTable::ToInteger(schedule.ValueAt(row, S::FileID)) == 0)
        return;
    // Scheduled rows whose start has come meanwhile have had their alarms already.
    const int now = FScheduler.Clock().TimeSource().TimeOfDayMSecs();
    ++row;
    while (row < schedule.RecordCount()
           && TMemTable::ToInteger(schedule.ValueAt(row, S::FileID)) != 0
           && RowSecondReached(TMemTable::ToDateTime(schedule.ValueAt(row, S::FromTime)), now))
        ++row;
    // Past the day's last row the constant list simply goes on.
    FCurScheduleID = row < schedule.RecordCount()
                             ? TMemTable::ToInteger(schedule.ValueAt(row, S::ScheduleID))
                             : 0;
}

void TSequencer::PlayConstantFrom(int row, int tried)
{
    const TFileListTable &files = FScheduler.FileList();
    const int count = files.RecordCount();
    for (; tried < count; ++tried, ++row) {
        row %= count;
        if (!IsConstantRow(row))
            continue;
        FCurFileID = FListFileID = TMemTable::ToInteger(files.ValueAt(row, F::FileID));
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
    Report(FirstConstantRow() >= 0 ? NothingPlaysText() : NoConstantListText());
    FOutageReported = true;
}

void TSequencer::FilterGraphGraphComplete()
{
    // A constant-list clip that played to its end: the list plays again.
    if (FScheduler.Playing() && FStart != TStart::None && FCurFileID == FListFileID)
        ResetRetries();
    ClipEnded();
    emit StateChanged();
}

void TSequencer::ClipEnded()
{
    FStart = TStart::None;
    if (!FScheduler.Playing())
        return;
    StepSchedule();
    if (FListFileID != FCurFileID) {
        // A scheduled clip ended: the constant-list file it interrupted starts again from its
        // beginning, whatever its flags say now.
        const int row = FileRow(FListFileID);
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
    const int row = FileRow(FCurFileID);
    PlayConstantFrom(row < 0 ? 0 : row + 1);
}

void TSequencer::FilterGraphPlayFailed(const QString &message)
{
    const TStart start = FStart;
    FStart = TStart::None;
    if (!FScheduler.Playing())
        return;
    switch (start) {
    case TStart::None:
        return;
    case TStart::Operator:
        PlayConstantFrom(FStartRow + 1, 1);
        emit StateChanged();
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
    }
    emit StateChanged();
}
