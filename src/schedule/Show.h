#pragma once

#include "playlist/ClipList.h"
#include "playlist/ClipListOwner.h"
#include "playlist/Settings.h"
#include "schedule/AlarmClock.h"
#include "schedule/ClockTicker.h"
#include "schedule/DaySchedule.h"
#include "schedule/PlaybackGraph.h"
#include "schedule/Scheduler.h"
#include "schedule/Sequencer.h"

#include <QObject>
#include <QString>

#include <memory>

class IMediaProbe;

// Everything under the main window that makes a show run: the file rows and the day's
// schedule, the clock with its alarm and ticker, and the sequencer driving the playback engine
// it is handed. It makes no window and names no engine: the program hands it mpv and the
// FFmpeg probe, tests hand it fakes. The main window forwards the operator's commands here,
// follows the sequencer's StateChanged and Stopped, and hears what happened through the
// signals below, each meant for one audience.
class TShow final : public QObject, public IClipListOwner
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShow)
public:
    // `graph` plays the files; `probe` checks each file a Load brings in (the program passes
    // the FFmpeg probe behind its deadline, so a stalled share costs seconds, not the window);
    // `time` is where the clock reads the time of day. All three must outlive the show. The
    // ticker starts at once, so the clock checks its alarm from now on.
    TShow(IPlaybackGraph &graph,
          IMediaProbe &probe,
          const ITimeSource &time,
          QObject *parent = nullptr);
    // Stops the engine without a word: no signal of the show or its sequencer is emitted from
    // here, as whoever owns the show may be half gone. A clean end calls Stop first.
    ~TShow() override;

    // Loads a playlist file (missing and unplayable files left out, each told by LoadProblem
    // once the new rows and schedule are in) and puts its clips in as ReplaceList does. False,
    // with the rows unchanged and the reason told by LoadProblem, when it cannot.
    bool Load(const QString &fileName);
    // The one way a new list comes in (a load, New): the rows are replaced, the sequencer is
    // told it has another list (TSequencer::ListReplaced), and the schedule is built anew and
    // the alarm armed, in that order. A show that runs plays the clip on screen to its end,
    // then the new list's first constant-list row.
    void ReplaceList(std::vector<TClip> clips) override;
    // The list on disk changed and `clips` is what it now holds: put in as ReplaceList does, but
    // the loop goes on after the file that played last (TSequencer::TContinue::AfterPlayedFile),
    // at the end of the clip on screen, or at once with TReloadAt::Now.
    void TakeReloadedList(std::vector<TClip> clips, TReloadAt at);
    // After any other change to the file list: see TSequencer::RebuildSchedule. Deleting every
    // row also replaces the list (the numbering starts again): since the last call, that is
    // first told to the sequencer as another list, as ReplaceList does.
    void RebuildSchedule();
    TSequencer::TPlayResult Play();
    void Stop();

    TClipList &FileList() { return FFileList; }
    const TClipList &FileList() const { return FFileList; }
    TDaySchedule &Schedule() { return FSchedule; }
    const TDaySchedule &Schedule() const { return FSchedule; }
    TAlarmClock &Clock() { return FClock; }
    // Its Tick paces the clock's display, so that what the clock shows is what the alarm sees.
    TClockTicker &Ticker() { return FTicker; }
    TScheduler &Scheduler() { return FScheduler; }
    TSequencer &Sequencer() { return *FSequencer; }
    const TSequencer &Sequencer() const { return *FSequencer; }

signals:
    // During Load, for the operator who loaded: an item left out, or why the playlist file
    // could not be read. In the order they arise.
    void LoadProblem(const QString &message);
    // A file failed while nobody was asked, or nothing of the constant list plays: for the
    // status bar and the log, never a box. An outage is told once.
    void PlaybackFailed(const QString &message);
    // A file that Play started could not be played (the show goes on with the next row): for
    // whoever pressed Play.
    void PlayRefused(const QString &message);
    // A warning or an error of the playback engine itself: for the log.
    void EngineLog(const QString &line);
    // One line per event of the show, for watching a long run: "play <caption>", "frame" (its
    // first frame shown), "end", "failed", "stop", "alarm HH:MM:SS", "missed HH:MM:SS",
    // "waiting <pause> ms" (the constant list plays nothing and is tried again after the pause),
    // "resumed" (after waiting, a constant-list file showed its first frame). Every scheduled
    // run given up has its "missed". Without the time of day, which the reader adds.
    void TraceLine(const QString &line);

    // Each play, for the play log: its start (`plannedSecond` is the second of the day a
    // scheduled run was planned for, -1 for the loop), then one of: refused at once, its first
    // frame followed by its end or a late failure, or cut by the next start or a Stop.
    void ClipStarting(const QString &fileName, const QString &caption, int plannedSecond);
    void ClipRefused(const QString &message);
    void ClipFirstFrame();
    void ClipEnded(int shownMSecs);
    void ClipFailed(const QString &message);
    void ClipStopped();
    // A scheduled run that will not play today (see TSequencer::RunMissed), the armed one
    // among them.
    void RunMissed(int second);

private:
    class TTracingGraph;
    QString CaptionOf(const QString &fileName) const;
    // The armed alarm's time, "HH:MM:SS".
    QString AlarmText() const;
    void SequencerStateChanged();
    void FirstFrameShown();

    IMediaProbe &FProbe;
    TClipList FFileList;
    TDaySchedule FSchedule;
    TAlarmClock FClock;
    TScheduler FScheduler;
    TClockTicker FTicker;
    std::unique_ptr<TTracingGraph> FGraph;
    std::unique_ptr<TSequencer> FSequencer;
    // The rows were replaced by other hands than ReplaceList's (every row deleted) since the
    // last RebuildSchedule.
    bool FRowsReplaced = false;
    // How the sequencer goes on when it is told of the replaced rows.
    TSequencer::TContinue FContinue = TSequencer::TContinue::FromTop;
    bool FWasWaiting = false;
    // "waiting" was traced, and no "resumed" since.
    bool FOutageTraced = false;
};
