/*
 * Wires the file list, schedule, clock, ticker, sequencer and engine into one running show. Clock
 * alarms and ticks go to the sequencer, whose orders reach the engine through a wrapper that also
 * relays the engine's answers back, emitting trace and play-log signals on the way. List changes
 * meet in RebuildSchedule, where FRowsReplaced and FContinue, set beforehand, decide whether and
 * how the sequencer first hears of another list. Two further flags turn its state changes into one
 * "waiting" line and one "resumed" line per recovered outage.
 */
#include "schedule/Show.h"

#include "base/DayTime.h"
#include "playlist/MediaProbe.h"
#include "playlist/PlayListLoad.h"

#include <QFileInfo>

#include <utility>

// Stands between the sequencer and the engine, so that the trace tells what the sequencer asks
// of the engine and what the engine answers, each before the sequencer acts on it.
class TShow::TTracingGraph final : public IPlaybackGraph
{
public:
    TTracingGraph(TShow &show, IPlaybackGraph &graph)
        : FShow(show)
        , FGraph(graph)
    {
        // The re-emission comes last because the sequencer may start the next file from within it:
        // with the order changed, the next "play" would be traced before this "end".
        connect(&graph, &IPlaybackGraph::GraphComplete, this, [this](int shownMSecs) {
            emit FShow.TraceLine(QStringLiteral("end"));
            emit FShow.ClipEnded(shownMSecs);
            emit GraphComplete(shownMSecs);
        });
        connect(&graph, &IPlaybackGraph::FirstFrameShown, this, [this] {
            FShow.FirstFrameShown();
            emit FShow.ClipFirstFrame();
            emit FirstFrameShown();
        });
        connect(&graph, &IPlaybackGraph::PlaybackFailed, this, [this](const QString &message) {
            emit FShow.TraceLine(QStringLiteral("failed"));
            emit FShow.ClipFailed(message);
            emit PlaybackFailed(message);
        });
        connect(&graph, &IPlaybackGraph::LogMessage, this, &IPlaybackGraph::LogMessage);
    }

    TStatus PlayFile(const QString &fileName) override
    {
        const QString caption = FShow.CaptionOf(fileName);
        emit FShow.TraceLine(QStringLiteral("play ") + caption);
        // The sequencer notes the kind of start before it calls PlayFile, so PlannedSecond already
        // answers for this file: 30600 for a run planned at 08:30:00, -1 for a loop start.
        emit FShow.ClipStarting(fileName, caption, FShow.FSequencer->PlannedSecond());
        TStatus started = FGraph.PlayFile(fileName);
        if (!started)
            emit FShow.ClipRefused(started.Error());
        return started;
    }
    void Stop() override
    {
        emit FShow.TraceLine(QStringLiteral("stop"));
        emit FShow.ClipStopped();
        FGraph.Stop();
    }
    void PrepareFile(const QString &fileName) override { FGraph.PrepareFile(fileName); }

private:
    TShow &FShow;
    IPlaybackGraph &FGraph;
};

// Members are built in the order the header declares them, so the scheduler finds its list,
// schedule and clock ready, and the sequencer its wrapper. The ticker starts last, once the
// connections stand.
TShow::TShow(IPlaybackGraph &graph, IMediaProbe &probe, const ITimeSource &time, QObject *parent)
    : QObject(parent)
    , FProbe(probe)
    , FClock(time)
    , FScheduler(FFileList, FSchedule, FClock)
    , FTicker(FClock)
    , FGraph(std::make_unique<TTracingGraph>(*this, graph))
    , FSequencer(std::make_unique<TSequencer>(FScheduler, *FGraph))
{
    // Noted for the next RebuildSchedule, which tells the sequencer first: a load's ReplaceList,
    // or every row deleted.
    connect(&FFileList, &TClipList::Replaced, this, [this] { FRowsReplaced = true; });
    // The trace comes before the call because ClockAlarm arms the next row, after which AlarmText
    // would no longer tell the alarm that fired.
    connect(&FClock, &TAlarmClock::Alarm, this, [this] {
        emit TraceLine(QStringLiteral("alarm ") + AlarmText());
        FSequencer->ClockAlarm();
    });
    connect(&FClock, &TAlarmClock::AlarmMissed, this, [this] {
        emit TraceLine(QStringLiteral("missed ") + AlarmText());
        emit RunMissed(FClock.AlarmMSecs() / 1000);
        FSequencer->ClockAlarmMissed();
    });
    connect(FSequencer.get(), &TSequencer::RunMissed, this, &TShow::RunMissed);
    connect(FSequencer.get(), &TSequencer::RunMissed, this, [this](int second) {
        emit TraceLine(QStringLiteral("missed ")
                       + DayTime::FormatTimeOfDay(DayTime::FromMSecs(qint64(second) * 1000)));
    });
    connect(&FTicker, &TClockTicker::Tick, FSequencer.get(), &TSequencer::ClockTick);
    connect(FGraph.get(), &IPlaybackGraph::LogMessage, this, &TShow::EngineLog);
    connect(FSequencer.get(), &TSequencer::PlaybackFailed, this, &TShow::PlaybackFailed);
    connect(FSequencer.get(), &TSequencer::PlayRefused, this, &TShow::PlayRefused);
    connect(FSequencer.get(), &TSequencer::StateChanged, this, &TShow::SequencerStateChanged);
    FTicker.Start();
}

TShow::~TShow()
{
    // Blocked before the stop, since acStopExecute emits Stopped and StateChanged and the wrapper
    // emits through the show. The stop still reaches the engine, being a plain call.
    blockSignals(true);
    FSequencer->blockSignals(true);
    FTicker.Stop();
    FSequencer->acStopExecute();
}

void TShow::SequencerStateChanged()
{
    // The trace tells each time the show begins to wait; a Stop ends the outage without
    // anything playing.
    const bool waiting = FSequencer->Waiting();
    // A retry that fails at once is waiting again before StateChanged, so it adds no line. One
    // whose file is accepted and then fails late does: "waiting 1000 ms", then "waiting 2000 ms".
    if (waiting && !FWasWaiting) {
        emit TraceLine(QStringLiteral("waiting %1 ms").arg(FSequencer->RetryPauseMSecs()));
        FOutageTraced = true;
    }
    FWasWaiting = waiting;
    if (!FSequencer->Playing())
        FOutageTraced = false;
}

void TShow::FirstFrameShown()
{
    emit TraceLine(QStringLiteral("frame"));
    // A retry's file that is accepted may still fail a moment later, and a scheduled clip does
    // not end an outage of the constant list: only a picture of the constant list does.
    if (FOutageTraced && FSequencer->Playing() && !FSequencer->Waiting()
        && FSequencer->CurFileID() == FSequencer->ListFileID()) {
        FOutageTraced = false;
        emit TraceLine(QStringLiteral("resumed"));
    }
}

QString TShow::AlarmText() const
{
    return DayTime::FormatTimeOfDay(DayTime::FromMSecs(FClock.AlarmMSecs()));
}

QString TShow::CaptionOf(const QString &fileName) const
{
    const int row = FFileList.RowOfFileName(fileName);
    // A file without a row goes by its bare name: clips/a.mp4 gives a.mp4.
    return row >= 0 ? FFileList.At(row).Caption : QFileInfo(fileName).fileName();
}

bool TShow::Load(const QString &fileName)
{
    TPlayListLoadChecks checks;
    checks.Probe = &FProbe;
    checks.Report = [this](const QString &message) {
        emit LoadProblem(message);
    };
    return LoadPlayListRows(fileName, *this, checks);
}

void TShow::ReplaceList(std::vector<TClip> clips)
{
    // ReplaceAll raises FRowsReplaced through the Replaced signal, so it must run before
    // RebuildSchedule reads the flag.
    FFileList.ReplaceAll(clips);
    RebuildSchedule();
}

void TShow::TakeReloadedList(std::vector<TClip> clips, TReloadAt at)
{
    FContinue = TSequencer::TContinue::AfterPlayedFile;
    ReplaceList(std::move(clips));
    // Cut only after the new rows and schedule are in: with constant rows A, B, C and B on screen,
    // C starts now.
    if (at == TReloadAt::Now)
        FSequencer->CutToNext();
}

void TShow::RebuildSchedule()
{
    if (FRowsReplaced) {
        FRowsReplaced = false;
        // FContinue falls back to FromTop as it is read, so a reload's choice does not leak into a
        // later load.
        FSequencer->ListReplaced(std::exchange(FContinue, TSequencer::TContinue::FromTop));
    }
    FSequencer->RebuildSchedule();
}

TSequencer::TPlayResult TShow::Play()
{
    return FSequencer->acPlayExecute();
}

void TShow::Stop()
{
    FSequencer->acStopExecute();
}
