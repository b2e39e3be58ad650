#include "Sequencer.h"

#include "AlarmClock.h"
#include "playlist/DayTime.h"

using F = TFileListTable;
using S = TScheduleTable;

TSequencer::TSequencer(TScheduler &scheduler, IPlaybackGraph &graph, QObject *parent)
    : QObject(parent)
    , FScheduler(scheduler)
    , FGraph(graph)
{}

QString TSequencer::NoConstantListText()
{
    return QStringLiteral("Нет ни одного активного файла постоянного списка!");
}

bool TSequencer::IsConstantRow(int row) const
{
    const TFileListTable &files = FScheduler.FileList();
    return TMemTable::ToBoolean(files.ValueAt(row, F::Active))
           && !TMemTable::ToBoolean(files.ValueAt(row, F::Schedule));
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

TSequencer::TPlayResult TSequencer::acPlayExecute()
{
    TFileListTable &files = FScheduler.FileList();
    int row = 0;
    while (row < files.RecordCount() && !IsConstantRow(row))
        ++row;
    if (row == files.RecordCount()) {
        FScheduler.SetPlaying(false);
        emit StateChanged();
        return {TPlayOutcome::NoConstantList, NoConstantListText()};
    }
    // Play always begins with the first constant-list file; the file grid's cursor stays on it.
    files.SetRecNo(row + 1);
    FScheduler.SetPlaying(true);
    FCurFileID = FListFileID = TMemTable::ToInteger(files.ValueAt(row, F::FileID));
    FStart = TStart::Operator;
    const TStatus started = PlayRow(row);
    if (!started) {
        FStart = TStart::None;
        // The operator pressed Play and is told; the alarm is not armed until Play succeeds.
        emit StateChanged();
        return {TPlayOutcome::Failed, started.Error()};
    }
    FScheduler.ArmNextAlarm();
    emit StateChanged();
    return {};
}

void TSequencer::acStopExecute()
{
    FStart = TStart::None;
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
        const TStatus started
                = FGraph.PlayFile(TMemTable::ToString(schedule.ValueAt(row, S::FileName)));
        if (!started) {
            emit PlaybackFailed(started.Error());
            failed = true;
        }
        break;
    }
    FScheduler.ArmNextAlarm();
    // A scheduled file that cannot start must not leave the screen black: the interrupted
    // constant-list file goes on as if the scheduled clip had ended.
    if (failed)
        FilterGraphGraphComplete();
    else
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
           && DayTime::TimeOfDayMSecs(TMemTable::ToDateTime(schedule.ValueAt(row, S::FromTime)))
                      <= now)
        ++row;
    // Past the day's last row the constant list simply goes on.
    FCurScheduleID = row < schedule.RecordCount()
                             ? TMemTable::ToInteger(schedule.ValueAt(row, S::ScheduleID))
                             : 0;
}

// Starts the first constant-list row that plays, trying every row of the table once from
// `row` on, wrapping at the end. Each failure is reported; when none plays, playback stops.
void TSequencer::PlayConstantFrom(int row, int tried, bool anyFailed)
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
        anyFailed = true;
        emit PlaybackFailed(started.Error());
    }
    FStart = TStart::None;
    FScheduler.SetPlaying(false);
    if (anyFailed)
        emit PlaybackFailed(QStringLiteral("Показ остановлен: не удалось воспроизвести ни одного "
                                           "файла постоянного списка"));
}

void TSequencer::FilterGraphGraphComplete()
{
    FStart = TStart::None;
    if (FScheduler.Playing()) {
        StepSchedule();
        const int count = FScheduler.FileList().RecordCount();
        if (FListFileID != FCurFileID) {
            // A scheduled clip ended: the constant-list file it interrupted starts again from
            // its beginning, whatever its flags say now.
            const int row = FileRow(FListFileID);
            if (row < 0) {
                PlayConstantFrom(0);
            } else {
                FCurFileID = FListFileID;
                FStart = TStart::Resumed;
                FStartRow = row;
                const TStatus started = PlayRow(row);
                if (!started) {
                    emit PlaybackFailed(started.Error());
                    PlayConstantFrom(row + 1);
                }
            }
        } else if (count == 0) {
            FScheduler.SetPlaying(false);
        } else {
            // The next constant-list row after the one that ended, wrapping to the top; the row
            // that ended comes last, so a list of one plays again and again.
            const int row = FileRow(FCurFileID);
            PlayConstantFrom(row < 0 ? 0 : row + 1);
        }
    }
    emit StateChanged();
}

void TSequencer::FilterGraphPlayFailed(const QString &message)
{
    const TStart start = FStart;
    FStart = TStart::None;
    if (!FScheduler.Playing() || start == TStart::None)
        return;
    switch (start) {
    case TStart::None:
        return;
    case TStart::Operator:
        // Play was accepted and the alarm armed; the operator learns that nothing shows.
        emit PlayRefused(message);
        break;
    case TStart::Scheduled:
        emit PlaybackFailed(message);
        FilterGraphGraphComplete();
        return;
    case TStart::Resumed:
        emit PlaybackFailed(message);
        PlayConstantFrom(FStartRow + 1);
        break;
    case TStart::Constant:
        emit PlaybackFailed(message);
        PlayConstantFrom(FStartRow + 1, FPassTried + 1, true);
        break;
    }
    emit StateChanged();
}
