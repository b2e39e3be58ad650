#pragma once

#include "schedule/AlarmClock.h"
#include "schedule/Show.h"

#include <QObject>
#include <QString>

#include <memory>

class IMediaProbe;
class TMpvGraph;
class TScreenSaverHold;
class TVideoForm;

// The show as `seansor --play` runs it: on mpv, with the FFmpeg probe behind its deadline for
// what a load brings in, and with the video window. The one place where the concrete engine,
// probe and window meet the show. Nobody sits at a main window here, so everything meant for
// an operator comes out of Message, for the console.
class TPlayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlayer)
public:
    struct TOptions
    {
        QString IniFileName;
        // No picture, no sound and no video window: for tests and boxes without a display.
        bool Headless = false;
        // Where the clock reads the time; the system clock when null.
        const ITimeSource *Time = nullptr;
        // The video window traces it when its picture turns black and when it comes back, at
        // the cost of one pixel read per frame drawn.
        bool TraceFrames = false;
        // The engine opens the next file ahead (see IPlaybackGraph::PrepareFile); off only to
        // measure what that gains.
        bool Prepare = true;
    };

    // Sets the C library's allocator up for a show that runs for weeks: called first thing in
    // main, before any thread starts. mpv and FFmpeg free and allocate from many threads,
    // and two cores double them; with an arena per thread and large blocks kept in the heap,
    // freed memory stays resident scattered over the arenas and the resident size creeps up.
    // Two arenas, and blocks from 256 KiB on (pictures, packets) mapped and returned on free,
    // keep the resident size at what is in use.
    static void TuneAllocator();

    explicit TPlayer(const TOptions &options, QObject *parent = nullptr);
    // Quiet: the show stops without a signal (call its Stop first for the trace to say so).
    ~TPlayer() override;

    TShow &Show() { return *FShow; }
    // The probe behind its deadline that the show checks files with; safe to share with every
    // other check of files.
    IMediaProbe &Probe() { return *FProbe; }
    // The engine, for figures only it keeps (frames it dropped, say).
    TMpvGraph &Graph() { return *FGraph; }
    // Null when headless.
    TVideoForm *VideoForm() { return FVideoForm.get(); }

signals:
    // Load problems, files that fail, a refused Play, and a settings file that cannot be
    // written: the show goes on in every case.
    void Message(const QString &text);
    // The engine's own warnings and errors.
    void LogLine(const QString &line);
    // The show's trace lines and, with TraceFrames, "black" and "picture"; without the time.
    void TraceLine(const QString &line);

private:
    TSystemTimeSource FSystemTime;
    std::unique_ptr<TMpvGraph> FGraph;
    std::unique_ptr<IMediaProbe> FProbe;
    std::unique_ptr<TShow> FShow;
    std::unique_ptr<TVideoForm> FVideoForm;
    // Held while the show plays; none when headless.
    std::unique_ptr<TScreenSaverHold> FSaverHold;
    bool FBlack = false;
};
