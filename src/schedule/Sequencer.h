#pragma once

#include "base/Result.h"
#include "schedule/PlaybackGraph.h"
#include "schedule/Scheduler.h"

#include <QObject>

#include <functional>

// Decides what the screen shows: the constant list in a loop, scheduled files at their alarms,
// and the interrupted constant-list file again when a scheduled one ends. It listens to the
// engine's end of clip and late failures itself; the show forwards Play, Stop, the clock's
// alarm and ticks here.
//
// Unattended, only Stop ends a show. A deleted row, a schedule that runs out, or a file that
// fails to start moves on to the next constant-list row; so does a file that breaks off at its
// start (see ShortestPlayMSecs), which counts as failed. When no constant-list file plays at
// all (the files are being replaced, a share has dropped), the show holds the last picture,
// keeps the alarm armed, and tries the constant list again after a pause that grows from 1 s
// to 30 s, until a file plays. Failures the operator is not there to see are reported through
// PlaybackFailed, never in a modal box, and an outage is reported once, not at every retry.
class TSequencer final : public QObject
{
    Q_OBJECT
public:
    // Both must outlive the sequencer.
    TSequencer(TScheduler &scheduler, IPlaybackGraph &graph, QObject *parent = nullptr);

    enum class TPlayOutcome { Started, NoConstantList };
    // Why the show is not playing any more.
    enum class TStopReason {
        Operator,       // Stop
        NoConstantList, // Play found no constant-list row
    };
    Q_ENUM(TStopReason)
    struct TPlayResult
    {
        TPlayOutcome Outcome = TPlayOutcome::Started;
        QString Message; // for the operator, who pressed Play
    };

    // The show starts with the first constant-list row; a file that fails is told to the
    // operator through PlayRefused, and the show goes on with the next row.
    TPlayResult acPlayExecute();
    void acStopExecute();
    // Builds the schedule again from the clip list and replaces it; while the show plays, the
    // alarm is re-armed for the new schedule. Every change to the file list ends here.
    void RebuildSchedule();
    void ClockAlarm();
    // The armed alarm's second went by unseen: the next row is armed.
    void ClockAlarmMissed();
    // The clock's regular tick: a retry of the constant list that is due starts here.
    void ClockTick();
    // Where the constant list goes on after another list has come in.
    enum class TContinue {
        // From the new list's first constant-list row (the operator loaded a list).
        FromTop,
        // After the new list's first constant-list row of the file that played last (the list
        // on disk changed); when a scheduled clip is on screen, the file it interrupted starts
        // again. From the top when the new list has no such row.
        AfterPlayedFile,
    };
    // The file rows were replaced by another list (a load, New, a reload) while the show may
    // run: the clip on screen plays to its end, and the new list then plays as `from` says.
    // File and schedule numbers start again with a new list, so nothing of the old one is
    // remembered by number.
    void ListReplaced(TContinue from = TContinue::FromTop);
    // The clip on screen is cut, and what would follow its end starts now. Nothing while the
    // show is stopped or waits.
    void CutToNext();
    // A file was replaced on disk by other content: a copy the engine prepared of it is opened
    // again.
    void FileReplaced(const QString &fileName);
    // Asked before each file is started: false skips it as a file that failed to start, without
    // a report (whoever answers reports what needs reporting). Empty: every file is started.
    using TFileGate = std::function<bool(const QString &fileName)>;
    void SetFileGate(TFileGate gate) { FFileGate = std::move(gate); }
    // The engine's GraphComplete and PlaybackFailed, connected by the constructor.
    void FilterGraphGraphComplete(int shownMSecs);
    // The file of the last PlayFile could not be started after all; it will never complete.
    void FilterGraphPlayFailed(const QString &message);

    // The show runs: clips follow each other and alarms are obeyed.
    bool Playing() const { return FPlaying; }
    // The show runs, but no constant-list file could be started: the last picture stays and
    // the constant list is tried again after RetryPauseMSecs.
    bool Waiting() const { return FWaiting; }
    int RetryPauseMSecs() const;
    int CurFileID() const { return FCurFileID; }
    int ListFileID() const { return FListFileID; }
    int CurScheduleID() const { return FCurScheduleID; }
    // The second of the day the file being started was scheduled for; -1 for any other start.
    int PlannedSecond() const;

    // How long before the armed alarm's second the engine is asked to have its file ready.
    static constexpr int PrerollMSecs = 3000;
    // The file that starts next if nothing intervenes: the armed scheduled file once its second
    // is less than PrerollMSecs away; else the interrupted file after a scheduled clip, or the
    // next constant-list file after a constant-list clip. Empty while the show is stopped or
    // waits for files. Changes nothing.
    QString NextFileGuess() const;

    static QString NoConstantListText();
    static QString NothingPlaysText();
    static QString CutShortText(const QString &fileName);

    // A clip on screen for less than this (its first frame to its end) broke off at its start,
    // for a file of the row's length (0 when unknown): most often a file still being copied,
    // whose header promises more than the data that follows it. Such an end counts as a failed
    // start, so that a list of such files waits between passes instead of starting them as fast
    // as they end. A frame or two, or half the row's length when that is shorter: a row's length
    // may be far too long (a container that overstates it, a file replaced by a shorter one),
    // and a clip that plays for real must not be taken for a broken one.
    static int ShortestPlayMSecs(int lengthMSecs);

signals:
    // A file that Play started could not be played, at once or a moment later: for the
    // operator, who pressed Play. The show goes on with the next row.
    void PlayRefused(const QString &message);
    // A file failed to start while nobody was asked, or the constant list has nothing that
    // plays: for the status bar and the log.
    void PlaybackFailed(const QString &message);
    // What plays, whether anything plays, or what is armed changed: commands, status bar and
    // grids follow.
    void StateChanged();
    // The show is not playing, and why: after every Stop, and after a Play that found no
    // constant-list row, whether or not a show ran before. StateChanged follows.
    void Stopped(TSequencer::TStopReason reason);
    // While the show plays, a scheduled run went by unseen (the process stalled, the clock
    // jumped) after the second the alarm was armed for, and will not play today: once for each
    // such second of the day (0 .. 86,399), in order. The armed second itself is the clock's
    // AlarmMissed, or fires late.
    void RunMissed(int second);

private:
    void Halt(TStopReason reason);
    TStatus PlayRow(int row);
    // `length` is the row's stated length (a fraction of a day, 0 when unknown).
    TStatus PlayFile(const QString &fileName, double length);
    // Rows whose second came after the armed alarm's and by now: see RunMissed.
    void TellRunsMissed();
    void StepSchedule();
    void ClipEnded();
    // Starts the first constant-list row that plays, trying every row of the list once from
    // `row` on, wrapping at the end; `tried` rows have been tried already in this pass. When
    // none plays, the show waits.
    void PlayConstantFrom(int row, int tried = 0);
    void Wait();
    void Report(const QString &message);
    void ResetRetries();
    // Hands the engine the next guess when it changed.
    void UpdatePreparation();
    QString FileOfListRow(int fileID) const;

    // Who started the file that plays: a late failure of it is handled as a failure of
    // PlayFile would have been there.
    enum class TStart { None, Operator, Scheduled, Resumed, Constant, OfAnotherList };
    TStart FStart = TStart::None;
    // The file row of a resumed or constant-list start, and how many rows its pass had tried.
    int FStartRow = 0;
    int FPassTried = 0;
    // The file of the last PlayFile and its row's length, by which its end is judged.
    QString FStartFile;
    int FStartLengthMSecs = 0;

    TScheduler &FScheduler;
    IPlaybackGraph &FGraph;
    bool FPlaying = false;
    int FCurFileID = 0;
    int FListFileID = 0;
    int FCurScheduleID = 0;

    bool FWaiting = false;
    // Passes of the constant list that failed since a constant-list clip last played through.
    int FFailedPasses = 0;
    // When the show began to wait (time of day, ms).
    int FWaitSince = 0;
    // The outage has been reported; failures stay quiet until the constant list plays again.
    bool FOutageReported = false;
    // What the engine was last told to prepare.
    QString FPrepared;
    // The file of FListFileID's row when it was started.
    QString FListFile;
    TFileGate FFileGate;
};
