/*
 * Wires a clip list, its schedule, an alarm clock, a sequencer and an mpv graph into one running
 * show. Load fills the list and rebuilds the schedule; after that, clock alarms, ticker ticks and
 * the graph's end or failure signals drive the sequencer, which calls back into the graph to play
 * or stop. With a Trace callback set, those calls pass through a tracing wrapper and the events
 * are written as timestamped lines. Problems go to the Report callback. Unless headless, a video
 * window is attached to the same mpv handle, and it must be torn down before the graph.
 */
#include "Show.h"

#include "media/DeadlineProbe.h"
#include "media/MediaProbe.h"
#include "media/MpvGraph.h"
#include "playlist/DayTime.h"
#include "playlist/PlayListLoad.h"
#include "schedule/ClockTicker.h"
#include "ui/MpvVideoWidget.h"
#include "ui/VideoForm.h"
#include "ui/WindowLayout.h"

#include <QFileInfo>
#include <QTime>

using F = TFileListTable;

// Tells the trace what the sequencer asks of the graph.
class TShow::TTracingGraph final : public IPlaybackGraph
{
public:
    TTracingGraph(TShow &show, IPlaybackGraph &graph)
        : FShow(show)
        , FGraph(graph)
    {}
    TStatus PlayFile(const QString &fileName) override
    {
        // Traced before the call, so this line comes ahead of anything the graph reports while
        // starting the file.
        FShow.Trace(QStringLiteral("play ") + FShow.CaptionOf(fileName));
        return FGraph.PlayFile(fileName);
    }
    void Stop() override
    {
        FShow.Trace(QStringLiteral("stop"));
        FGraph.Stop();
    }

private:
    TShow &FShow;
    IPlaybackGraph &FGraph;
};

namespace {

// A centre this dark is a black frame, not a dark picture of a clip.
bool IsBlack(QRgb colour)
{
    // All three channels must be below 16: (15, 15, 15) is black, (16, 0, 0) is not.
    return qRed(colour) < 16 && qGreen(colour) < 16 && qBlue(colour) < 16;
}

} // namespace

// FClock refers to either the caller's time source or FOwnTime, so FOwnTime has to be constructed
// before it and outlive it.
TShow::TShow(const TOptions &options, QObject *parent)
    : QObject(parent)
    , FOptions(options)
    , FOwnTime(options.Time ? nullptr : std::make_unique<TSystemTimeSource>())
    , FClock(options.Time ? *options.Time : *FOwnTime)
    , FScheduler(FFileList, FSchedule, FClock)
    , FTicker(std::make_unique<TClockTicker>(FClock))
    , FGraph(std::make_unique<TMpvGraph>(TMpvGraph::TOptions{.Headless = options.Headless}))
{
    FFileList.Open();
    FSchedule.Open();
    IPlaybackGraph *graph = FGraph.get();
    // The wrapper sees only the sequencer's calls; the signals below are connected to FGraph
    // itself, with or without tracing.
    if (FOptions.Trace) {
        FTracingGraph = std::make_unique<TTracingGraph>(*this, *FGraph);
        graph = FTracingGraph.get();
    }
    FSequencer = std::make_unique<TSequencer>(FScheduler, *graph);

    connect(&FClock, &TAlarmClock::Alarm, this, [this] {
        // Written before the sequencer acts, so the text shows the alarm that has just fired and
        // precedes the lines its handling causes.
        Trace(QStringLiteral("alarm ") + AlarmText());
        FSequencer->ClockAlarm();
    });
    connect(&FClock, &TAlarmClock::AlarmMissed, this, [this] {
        Trace(QStringLiteral("missed ") + AlarmText());
        FSequencer->ClockAlarmMissed();
    });
    connect(FTicker.get(), &TClockTicker::Tick, FSequencer.get(), &TSequencer::ClockTick);
    connect(FGraph.get(), &TMpvGraph::GraphComplete, this, [this] {
        Trace(QStringLiteral("end"));
        FSequencer->FilterGraphGraphComplete();
    });
    connect(FGraph.get(), &TMpvGraph::PlaybackFailed, this, [this](const QString &message) {
        Trace(QStringLiteral("failed"));
        FSequencer->FilterGraphPlayFailed(message);
    });
    connect(FGraph.get(), &TMpvGraph::LogMessage, this, [this](const QString &line) {
        if (FOptions.Log)
            FOptions.Log(line);
    });
    connect(FGraph.get(), &TMpvGraph::PlaybackRestart, this, [this] {
        Trace(QStringLiteral("frame"));
    });
    connect(FSequencer.get(), &TSequencer::PlaybackFailed, this, &TShow::Report);
    connect(FSequencer.get(), &TSequencer::PlayRefused, this, &TShow::Report);
    connect(FSequencer.get(), &TSequencer::StateChanged, this, [this] {
        // StateChanged can come without a change in waiting, so only the edges are traced: false
        // to true gives "waiting 5000 ms" for a pause of 5000, true to true gives nothing.
        const bool waiting = FSequencer->Waiting();
        if (waiting != FWasWaiting)
            Trace(waiting ? QStringLiteral("waiting %1 ms").arg(FSequencer->RetryPauseMSecs())
                          : QStringLiteral("resumed"));
        FWasWaiting = waiting;
    });

    if (!options.Headless) {
        FVideoForm = std::make_unique<TVideoForm>(FGraph->Handle(), options.IniFileName);
        // The show goes on without its window's place stored; the operator learns why.
        connect(&FVideoForm->Layout(), &TWindowLayout::WriteFailed, this, &TShow::Report);
        if (FOptions.Trace) {
            FVideoForm->Video().SetFrameProbe([this](QRgb centre) {
                // Black is traced when it begins, and so is the picture coming back.
                const bool black = IsBlack(centre);
                if (black != FBlack)
                    Trace(black ? QStringLiteral("black") : QStringLiteral("picture"));
                FBlack = black;
            });
        }
    }
    // Started last, once everything a tick can reach is built and connected.
    FTicker->Start();
}

TShow::~TShow()
{
    // Cuts the sequencer's signals to this object, so the stop below raises no report or waiting
    // line; a "stop" can still be traced through the wrapper.
    disconnect(FSequencer.get(), nullptr, this, nullptr);
    FTicker->Stop();
    FSequencer->acStopExecute();
    // The render context goes before the mpv core it draws, and the window's layout is
    // written as it goes.
    if (FVideoForm)
        FVideoForm->Video().ReleaseRenderContext();
    FVideoForm.reset();
    // The sequencer was built on the graph and the tracing wrapper, so it goes before the graph.
    FSequencer.reset();
    FGraph.reset();
}

void TShow::Report(const QString &message) const
{
    if (FOptions.Report)
        FOptions.Report(message);
}

void TShow::Trace(const QString &line) const
{
    // The stamp is the system's time even when options.Time drives the show.
    if (FOptions.Trace)
        FOptions.Trace(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line);
}

QString TShow::AlarmText() const
{
    return DayTime::FormatTimeOfDay(DayTime::FromMSecs(FClock.AlarmMSecs()));
}

QString TShow::CaptionOf(const QString &fileName) const
{
    // Names are compared exactly and the first matching row wins, so a file listed twice is traced
    // under its first caption. With no match, "/clips/a.mp4" gives "a.mp4".
    for (int row = 0; row < FFileList.RecordCount(); ++row) {
        if (TMemTable::ToString(FFileList.ValueAt(row, F::FileName)) == fileName)
            return TMemTable::ToString(FFileList.ValueAt(row, F::Caption));
    }
    return QFileInfo(fileName).fileName();
}

bool TShow::Load(const QString &fileName)
{
    // A file on a share that stopped answering costs the deadline, not the window.
    const std::unique_ptr<IMediaProbe> probe = MakeGuardedProbe();
    TPlayListLoadChecks checks;
    checks.IsPlayable = [&probe](const QString &name) {
        return CheckPlayability(*probe, name);
    };
    checks.Report = [this](const QString &message) {
        Report(message);
    };
    const bool loaded = LoadPlayListRows(fileName, FFileList, checks);
    // Done even when loading fails, so the schedule is rebuilt from whatever rows the list now
    // holds.
    FScheduler.RebuildSchedule();
    return loaded;
}

TSequencer::TPlayResult TShow::Play()
{
    return FSequencer->acPlayExecute();
}

void TShow::Stop()
{
    FSequencer->acStopExecute();
}
