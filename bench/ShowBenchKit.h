#pragma once

#include <QPoint>
#include <QString>

#include <vector>

struct TClip;
struct TPlayList;

// What the modes of the show's benchmark share: clips made with ffmpeg, figures, and one show
// played in a real video window while its trace and its drawn frames are watched.

// Milliseconds since midnight, as the alarm's trace line counts them.
int Now();

struct TClipSpec
{
    QString Colour = QStringLiteral("red"); // an ffmpeg colour name
    double Seconds = 1.0;
    // The last frame gets a white square in its centre and the one before it a grey one, so
    // the frame probe can tell when they were drawn.
    bool MarkLastFrames = false;
};
// 640x360, 25 frames a second, H.264 with AAC stereo.
bool MakeClip(const QString &path, const TClipSpec &spec);
// The frame rate of every clip MakeClip makes, as a frame's time on screen.
inline constexpr int ClipFrameMSecs = 40;

// An active row of `seconds`, appended to the list.
TClip &AddItem(TPlayList &list, const QString &caption, const QString &file, double seconds);

struct TStats
{
    std::vector<int> Values;
    void Add(int v) { Values.push_back(v); }
    // -1 with no samples.
    int Median() const;
    int Max() const;
    void Print(const char *what) const;
};

long ResidentKiB();

// One run of the show: the mode's list loaded into a fresh player, played in the video window
// until the mode has its count of samples.
struct TShowRunOptions
{
    QString Mode; // accuracy, cuts or memory
    int Count = 20;
    // memory: the earlier count of transitions read
    int Early = 200;
    bool Prepare = true;
    // accuracy: the alarms' distance
    int AlarmSpacingMSecs = 3000;
    QPoint WindowAt{100, 100};
    bool Headless = false;
    // The report folder on: the play log, the status on every change, the heartbeat, and the
    // picture on screen saved every PictureMSecs (far more often than the 5 minutes a screen
    // has by default, to load the show with it).
    bool Report = false;
    int PictureMSecs = 1000;
};

struct TShowFigures
{
    bool Ok = false;
    // accuracy: from each alarm's second
    TStats AlarmFired, AlarmFrame, AlarmPicture;
    // cuts: from the end of each clip, and the last frame's time on screen past one frame
    TStats CutFrame, CutPicture, LastFrameToEnd, ExtraHold;
    int LastFramesNotDrawn = 0;
    // memory, in KiB
    TStats EarlyResident, LateResident, EarlyHeap, LateHeap;
    int BlackFrames = 0;
    // The report on: what one picture costs the GUI thread, in microseconds.
    TStats PictureCost;
};

TShowFigures RunShow(const TShowRunOptions &options);
void PrintShowFigures(const TShowRunOptions &options, const TShowFigures &figures);

// The prepare mode and the helper runs it starts (ShowBenchPrepare.cpp).
int RunPrepareBench(int late, int early);
int PlayForMeasuring(const QString &listFile, const QString &iniFile);
// The report mode (ShowBenchPrepare.cpp).
int RunReportBench();
// SEANSOR_BENCH_PREPARE=0 turns preparing off in a run this process makes.
bool PrepareFromEnvironment();
