#pragma once

#include "FakeGraph.h"
#include "FakeTime.h"
#include "app/Player.h"
#include "playlist/MediaProbe.h"
#include "ui/dialogs/DialogOperator.h"
#include "ui/dialogs/Themes.h"
#include "ui/mainwindow/MainForm.h"

#include <QApplication>
#include <QRect>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class QTemporaryDir;

// What the modes of the main window's benchmark share: the clock, paint timing, the stall
// meter, clips made with ffmpeg, playlists, and the main window beside a playing clip.

// Milliseconds since the benchmark began.
double NowMs();
void StartClock();

// Times every paint of a watched widget and every repaint pass of a window, around the whole
// delivery of the event: an event filter would see only its start.
class TBenchApp final : public QApplication
{
public:
    using QApplication::QApplication;

    struct TPaint
    {
        QObject *Widget;
        double Start, End;
        QRect Rect;
    };
    std::vector<QObject *> Watched;
    std::vector<TPaint> Paints;
    // The repaint passes (UpdateRequest) of every window, in milliseconds of work.
    double RepaintMs = 0;
    // Each repaint pass of this window, from its start to its end.
    QObject *TimedWindow = nullptr;
    std::vector<std::pair<double, double>> WindowPasses;

    bool notify(QObject *receiver, QEvent *event) override;

    // The end of the first paint of `widget` that began at or after `since`; -1 for none.
    double PaintedAfter(QObject *widget, double since) const;
};

TBenchApp *App();

// Runs the event loop for `ms`, or until `done` says so.
void RunFor(double ms, const std::function<bool()> &done = {});

// The longest time the GUI thread went without serving a 10 ms timer.
class TStallMeter
{
public:
    TStallMeter();
    void Start();
    double Stop();
    // When the longest stall began, in NowMs.
    double LongestBegan() const { return FLongestBegan; }

private:
    void Tick();
    QTimer FTimer;
    double FLast = 0;
    double FLongest = 0;
    double FLongestBegan = 0;
};

struct TStats
{
    std::vector<double> Values;
    double Median() const;
    double Max() const;
};

// A clip of a moving test picture, so that every frame is a new one, with sound.
bool MakeClip(const QString &path, const QString &size, double seconds);
// `count` distinct clips of a second, each of its own size; the probe reads each one for real.
QStringList MakeClips(const QTemporaryDir &dir, int count = 20);

// `count` items cycling over `clips`; every hundredth is scheduled once, each at its own time
// between 01:00 and 23:04, so the schedule grid has rows of both kinds.
bool WritePlayList(const QString &path, int count, const QStringList &clips);

// The person's dialogs and banner, but a message is printed and answered with OK, and the
// files to add may be given, as nobody sits at a benchmark.
class TBenchOperator final : public IOperator
{
public:
    explicit TBenchOperator(IMediaProbe *probe);

    int Ask(const TMsgRequest &request) override;
    std::optional<QString> ChooseOpenFile(const TFileChoice &choice) override
    {
        return FDialogs.ChooseOpenFile(choice);
    }
    std::optional<QString> ChooseSaveFile(const TFileChoice &choice) override
    {
        return FDialogs.ChooseSaveFile(choice);
    }
    QStringList ChooseMediaFiles(const TFileChoice &choice) override;
    bool EditClip(TClip &clip, TFileCheck *checked) override
    {
        return FDialogs.EditClip(clip, checked);
    }
    void ShowProgress(const QString &text) override { FDialogs.ShowProgress(text); }
    void UpdateProgress(const QString &text) override { FDialogs.UpdateProgress(text); }
    void HideProgress() override { FDialogs.HideProgress(); }
    void TellProblem(const QString &text) override { FDialogs.TellProblem(text); }

    // Answers a message before it is printed; empty, or an answer of 0, prints it and says OK.
    std::function<int(const TMsgRequest &request)> OnAsk;
    // The files "chosen"; empty, the dialog.
    std::function<QStringList(const TFileChoice &choice)> OnChooseFiles;

private:
    TDialogOperator FDialogs;
};

// The one operator of the benchmark's windows.
TBenchOperator &BenchOperator();

// The window's options with the guarded FFmpeg probe for loads, and BenchOperator.
TMainForm::TOptions FormOptions(const QTemporaryDir &dir);

void ShowAndSettle(QWidget &form);

void PrintFigure(const char *what, double value, const char *unit, double goal);

// A probe that finds every file playable and a second long, for the fake engine's show.
class TFakeProbe final : public IMediaProbe
{
public:
    TProbeResult Probe(const QString &) override { return {TProbeVerdict::Ok, 1000, 2, 2}; }
};

// Frames the video window drew in a stretch of time. A frame is due every `interval` ms;
// after a frame drawn at a, the next draw at b leaves the frames due at a+interval,
// a+2*interval, ... until b, late by b minus their time: those more than one interval late
// number ceil((b-a)/interval)-2, and the latest of them is late by b-a-interval. It takes the
// frame drawn at a as on time, which the gaps before it show.
struct TDrawnFrames
{
    int Count = 0;
    double LongestGap = 0;
    int Late = 0;
    double WorstLateness = 0; // ms, of the latest frame
    TStats Passes;            // the video window's repaint passes, ms

    TDrawnFrames(const std::vector<double> &drawn, double from, double to, double interval);
    void Print(const char *what, double stall, long long mpvDropped) const;
};

// The main window beside the program's video window on mpv, as `seansor` shows them, with the
// times the video window drew its frames, stamped on the GUI thread where it makes its
// picture: a frame that thread could not draw in time shows there as a gap, whatever mpv
// makes of it.
struct TPlayingWindow
{
    static constexpr double FrameInterval = 40; // the clips play at 25 fps

    TPlayingWindow(const QTemporaryDir &dir, const TMainForm::TOptions &options);

    // Starts `playList` unattended and lets it play for a second.
    bool Start(const QString &playList);
    // mpv's frame-drop-count and vo-delayed-frame-count.
    long long DroppedFrames();
    long long DelayedFrames();

    TThemeRegistry Themes;
    TPlayer Player;
    TMainForm Form;
    std::vector<double> Drawn;
};

// The main window on a show with the fake engine and probe, its clock standing at 00:00:30,
// before every alarm of the playlists above: the window's own work, with nothing played or
// probed.
struct TFakeShowWindow
{
    explicit TFakeShowWindow(const QTemporaryDir &dir);

    // Shows the window and loads `count` items naming 20 empty files.
    bool Start(int count);

    const QTemporaryDir &Dir;
    TFakeGraph Graph;
    TFakeProbe Probe;
    TFakeTime Time;
    TShow Show;
    TThemeRegistry Themes;
    TMainForm Form;
};

// The modes on the operator's list editing (MainFormEditBench.cpp).
int RunAddFiles();
int RunMove();
// The modes on the playlist followed on disk (MainFormReloadBench.cpp).
int RunReload();
int RunWatch();
