/*
 * The clock, event timing, test media and windows that the benchmark modes run on. StartClock
 * starts one timer, and every time stamp comes from it through NowMs, so paints, stalls and drawn
 * frames can be set against each other. A mode makes its clips and playlist in a temporary
 * directory, shows a window, names the widgets to watch in App(), and drives the event loop with
 * RunFor. Meanwhile TBenchApp::notify and TStallMeter collect times, which TStats and TDrawnFrames
 * reduce to the figures printed. App() needs the application object to be a TBenchApp, and the
 * clock must be started before anything is timed.
 */
#include "MainFormBenchKit.h"

#include "engine/DeadlineProbe.h"
#include "engine/MpvGraph.h"
#include "engine/MpvVideoWidget.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/VideoForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

QElapsedTimer Clock;

// False when ffmpeg can't be started, runs longer than two minutes, crashes or exits with an
// error. -nostdin keeps it from waiting on the terminal, and -y overwrites the output file without
// asking.
bool Ffmpeg(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TMainForm::TOptions FakeShowOptions(const QTemporaryDir &dir)
{
    // No probe here, so the window doesn't put FFmpeg to work on the empty files that
    // TFakeShowWindow::Start writes.
    TMainForm::TOptions options = FormOptions(dir);
    options.Probe = nullptr;
    return options;
}

TPlayer::TOptions PlayerOptions(const QTemporaryDir &dir)
{
    TPlayer::TOptions options;
    options.IniFileName = dir.filePath(QStringLiteral("bench.ini"));
    return options;
}

} // namespace

double NowMs()
{
    return Clock.nsecsElapsed() / 1e6;
}

void StartClock()
{
    Clock.start();
}

bool TBenchApp::notify(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Paint && type != QEvent::UpdateRequest)
        return QApplication::notify(receiver, event);
    const bool watched = type == QEvent::Paint
                         && std::find(Watched.begin(), Watched.end(), receiver) != Watched.end();
    // The rectangle is taken before delivery, while the event is still as it was sent.
    const QRect rect = watched ? static_cast<QPaintEvent *>(event)->rect() : QRect();
    const double start = NowMs();
    const bool done = QApplication::notify(receiver, event);
    const double end = NowMs();
    if (watched)
        Paints.push_back({receiver, start, end, rect});
    // Qt paints a window's widgets inside its UpdateRequest, so only the outer event is added up;
    // adding the paints too would count their time twice.
    if (type == QEvent::UpdateRequest)
        RepaintMs += end - start;
    if (type == QEvent::UpdateRequest && receiver == TimedWindow)
        WindowPasses.emplace_back(start, end);
    return done;
}

double TBenchApp::PaintedAfter(QObject *widget, double since) const
{
    for (const TPaint &p : Paints) {
        if (p.Widget == widget && p.Start >= since)
            return p.End;
    }
    return -1;
}

TBenchApp *App()
{
    return static_cast<TBenchApp *>(QCoreApplication::instance());
}

void RunFor(double ms, const std::function<bool()> &done)
{
    // `done` is asked before the first event is served, so a condition that already holds returns
    // at once. The time is checked only between rounds of events: one slow handler can carry the
    // call past `ms`.
    const double until = NowMs() + ms;
    while (NowMs() < until && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TStallMeter::TStallMeter()
{
    // Qt's default coarse timer may fire some percent off its interval, which would blur the
    // stalls measured.
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

void TStallMeter::Start()
{
    FLast = NowMs();
    FLongest = 0;
    FLongestBegan = FLast;
    FTimer.start();
}

double TStallMeter::Stop()
{
    // A last tick counts a stall still going on: with the last tick at 100 ms and Stop at 340 ms,
    // the 240 ms between them would otherwise be lost.
    Tick();
    FTimer.stop();
    return FLongest;
}

void TStallMeter::Tick()
{
    const double now = NowMs();
    // The gap includes the timer's own 10 ms, so an idle thread reads about 10, not 0.
    if (now - FLast > FLongest) {
        FLongest = now - FLast;
        FLongestBegan = FLast;
    }
    FLast = now;
}

double TStats::Median() const
{
    // Sorts a copy, so Values keeps the order of measuring. An even count gives the upper of the
    // two middle values: the third of four.
    std::vector<double> v = Values;
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double TStats::Max() const
{
    return Values.empty() ? -1 : *std::max_element(Values.begin(), Values.end());
}

bool MakeClip(const QString &path, const QString &size, double seconds)
{
    // Both test sources are endless; -t ends them. The rate of 25 is what
    // TPlayingWindow::FrameInterval (40 ms) relies on.
    return Ffmpeg({"-f",
                   "lavfi",
                   "-i",
                   QStringLiteral("testsrc=size=%1:rate=25").arg(size),
                   "-f",
                   "lavfi",
                   "-i",
                   "sine=frequency=440:sample_rate=44100",
                   "-t",
                   QString::number(seconds),
                   "-c:v",
                   "libx264",
                   "-preset",
                   "ultrafast",
                   "-pix_fmt",
                   "yuv420p",
                   "-c:a",
                   "aac",
                   path});
}

QStringList MakeClips(const QTemporaryDir &dir, int count)
{
    QStringList clips;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("clip-%1.mp4").arg(i, 2, 10, QChar('0')));
        // Sizes run from 160x90 to 464x242 for 20 clips, and stay even because yuv420p needs even
        // sides. One failure gives an empty list, which callers test for.
        if (!MakeClip(path, QStringLiteral("%1x%2").arg(160 + 16 * i).arg(90 + 8 * i), 1.0))
            return {};
        clips << path;
    }
    return clips;
}

bool WritePlayList(const QString &path, int count, const QStringList &clips)
{
    TPlayList list;
    for (int i = 0; i < count; ++i) {
        TClip &item = list.Clips.emplace_back();
        item.Active = true;
        item.Caption = QStringLiteral("Ролик %1").arg(i + 1);
        // `clips` must not be empty when `count` is above 0, as this divides by its size.
        item.FileName = clips[i % clips.size()];
        item.Duration = 1.0 / 86400;
        if (i % 100 == 99) {
            item.Schedule = true;
            // Times are fractions of a day, and the inner divisions are whole-number ones. Item 99
            // gets 01:00 and item 2299 gets 23:00; item 2399 starts the hours again a minute
            // later, at 01:01; item 9999 gets 08:04.
            item.FirstRun = (1 + (i / 100) % 23) / 24.0 + (i / 2300) / 1440.0;
            item.RepCount = 1;
        }
    }
    return SavePlayListFile(path, list).Ok();
}

namespace {

// One probe for every check, as the program has.
IMediaProbe *BenchProbe()
{
    // Made on first use and kept until the program ends, so the bare pointer handed out outlives
    // every window.
    static const std::unique_ptr<IMediaProbe> probe = MakeGuardedProbe();
    return probe.get();
}

} // namespace

TBenchOperator::TBenchOperator(IMediaProbe *probe)
    : FDialogs(nullptr, probe, {})
{}

int TBenchOperator::Ask(const TMsgRequest &request)
{
    // A message would wait for an operator; here it is printed and answered.
    if (OnAsk) {
        if (const int answer = OnAsk(request); answer != 0)
            return answer;
    }
    std::fprintf(stderr, "message: %s\n", qPrintable(request.Text));
    return int(mrOk);
}

QStringList TBenchOperator::ChooseMediaFiles(const TFileChoice &choice)
{
    return OnChooseFiles ? OnChooseFiles(choice) : FDialogs.ChooseMediaFiles(choice);
}

TBenchOperator &BenchOperator()
{
    static TBenchOperator bench(BenchProbe());
    return bench;
}

TMainForm::TOptions FormOptions(const QTemporaryDir &dir)
{
    TMainForm::TOptions options;
    options.IniFileName = dir.filePath(QStringLiteral("bench.ini"));
    options.HomeDir = dir.path();
    options.Probe = BenchProbe();
    options.Operator = &BenchOperator();
    return options;
}

void ShowAndSettle(QWidget &form)
{
    form.show();
    form.activateWindow();
    RunFor(500);
}

void PrintFigure(const char *what, double value, const char *unit, double goal)
{
    // A value equal to its goal meets it, so a goal of 0 is met by 0.
    std::printf("  %-52s %8.1f %s   (goal <= %g %s: %s)\n",
                what,
                value,
                unit,
                goal,
                unit,
                value <= goal ? "met" : "MISSED");
}

TDrawnFrames::TDrawnFrames(const std::vector<double> &drawn,
                           double from,
                           double to,
                           double interval)
{
    for (const auto &[start, end] : App()->WindowPasses) {
        // A pass counts only if it lies wholly within the stretch.
        if (start >= from && end <= to)
            Passes.Values.push_back(end - start);
    }
    for (size_t i = 1; i < drawn.size(); ++i) {
        // Skips only gaps wholly outside the stretch, so one that began before `from` or ends
        // after `to` still counts in full. `drawn` must be in rising order.
        if (drawn[i] < from || drawn[i - 1] > to)
            continue;
        ++Count;
        const double gap = drawn[i] - drawn[i - 1];
        LongestGap = std::max(LongestGap, gap);
        // With an interval of 40, a gap of 200 has frames due at 40, 80, 120, 160 and 200, late by
        // 160, 120, 80, 40 and 0: three by more than 40, and ceil(5) - 2 = 3. A gap of exactly 80
        // makes none late.
        if (gap > 2 * interval)
            Late += int(std::ceil(gap / interval)) - 2;
    }
    WorstLateness = std::max(0.0, LongestGap - interval);
}

void TDrawnFrames::Print(const char *what, double stall, long long mpvDropped) const
{
    std::printf("  %s\n    %d frames drawn, longest gap %.1f ms, %d late by more than a frame; "
                "mpv frame-drop-count +%lld\n    longest stall of the GUI thread %.1f ms; "
                "the video window's repaint pass median %.1f ms, max %.1f ms\n",
                what,
                Count,
                LongestGap,
                Late,
                mpvDropped,
                stall,
                Passes.Median(),
                Passes.Max());
}

// Form is built from Player's show and video window, so Player must stay declared before it. The
// options are copied to add that video window, and the caller's stay unchanged.
TPlayingWindow::TPlayingWindow(const QTemporaryDir &dir, const TMainForm::TOptions &options)
    : Themes(QApplication::palette())
    , Player(PlayerOptions(dir))
    , Form(Player.Show(), Themes, [&] {
        TMainForm::TOptions withVideo = options;
        withVideo.VideoForm = Player.VideoForm();
        return withVideo;
    }())
{}

long long TPlayingWindow::DroppedFrames()
{
    return Player.Graph().FrameCounts().Dropped;
}

long long TPlayingWindow::DelayedFrames()
{
    return Player.Graph().FrameCounts().Delayed;
}

bool TPlayingWindow::Start(const QString &playList)
{
    App()->Watched = {Form.FileGrid().viewport()};
    ShowAndSettle(Form);
    TVideoForm *video = Player.VideoForm();
    video->setGeometry(400, 300, 640, 360);
    App()->TimedWindow = video;
    // Set before playback starts, so that Drawn holds the first frames too.
    video->Video().SetFrameProbe([this](QRgb) { Drawn.push_back(NowMs()); });
    if (!Form.StartUnattended(playList))
        return false;
    RunFor(1000);
    return true;
}

// Members are built in the order declared: Graph and Probe, absent from this list, exist before
// Show is given them. Dir is only a reference, so the directory must outlive this object.
TFakeShowWindow::TFakeShowWindow(const QTemporaryDir &dir)
    : Dir(dir)
    , Time(Hms(0, 0, 30))
    , Show(Graph, Probe, Time)
    , Themes(QApplication::palette())
    , Form(Show, Themes, FakeShowOptions(dir))
{}

bool TFakeShowWindow::Start(int count)
{
    // The fake engine plays nothing: empty files are enough, and no probe reads them.
    QStringList clips;
    for (int i = 0; i < 20; ++i) {
        clips << Dir.filePath(QStringLiteral("clip-%1.mp4").arg(i));
        QFile file(clips.back());
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    const QString listFile = Dir.filePath(QStringLiteral("%1.apl").arg(count));
    if (!WritePlayList(listFile, count, clips))
        return false;
    ShowAndSettle(Form);
    // The row count is checked as well, so a load that brings in fewer items than were written
    // fails here and isn't measured.
    return Form.Document().LoadPlayList(listFile) && Form.FileModel().rowCount() == count;
}
