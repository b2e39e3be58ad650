#include "app/Player.h"

#include "engine/DeadlineProbe.h"
#include "engine/MpvGraph.h"
#include "engine/MpvVideoWidget.h"
#include "ui/mainwindow/ScreenSaverHold.h"
#include "ui/mainwindow/VideoForm.h"
#include "ui/mainwindow/WindowLayout.h"

#include <malloc.h>

namespace {

// A centre this dark is a black frame, not a dark picture of a clip.
bool IsBlack(QRgb colour)
{
    return qRed(colour) < 16 && qGreen(colour) < 16 && qBlue(colour) < 16;
}

} // namespace

void TPlayer::TuneAllocator()
{
    mallopt(M_ARENA_MAX, 2);
    // Fixed, it also stops glibc from raising it as blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

TPlayer::TPlayer(const TOptions &options, QObject *parent)
    : QObject(parent)
    , FGraph(std::make_unique<TMpvGraph>(
              TMpvGraph::TOptions{.Headless = options.Headless, .Prepare = options.Prepare}))
    // A file on a share that stopped answering costs the deadline, not the start of the show.
    , FProbe(MakeGuardedProbe())
    , FShow(std::make_unique<TShow>(*FGraph, *FProbe, options.Time ? *options.Time : FSystemTime))
{
    connect(FShow.get(), &TShow::LoadProblem, this, &TPlayer::Message);
    connect(FShow.get(), &TShow::PlaybackFailed, this, &TPlayer::Message);
    connect(FShow.get(), &TShow::PlayRefused, this, &TPlayer::Message);
    connect(FShow.get(), &TShow::EngineLog, this, &TPlayer::LogLine);
    connect(FShow.get(), &TShow::TraceLine, this, &TPlayer::TraceLine);
    if (options.Headless)
        return;

    FVideoForm = std::make_unique<TVideoForm>(FGraph.get(), options.IniFileName);
    // The show goes on without its window's place stored; whoever started it learns why.
    connect(&FVideoForm->Layout(), &TWindowLayout::WriteFailed, this, &TPlayer::Message);
    // The desktop never blanks the screen while the show plays.
    FSaverHold = std::make_unique<TScreenSaverHold>();
    connect(FSaverHold.get(), &TScreenSaverHold::LogLine, this, &TPlayer::LogLine);
    connect(&FShow->Sequencer(), &TSequencer::StateChanged, this, [this] {
        if (FShow->Sequencer().Playing())
            FSaverHold->Hold();
        else
            FSaverHold->Release();
    });
    if (options.TraceFrames) {
        FVideoForm->Video().SetFrameProbe([this](QRgb centre) {
            // Black is traced when it begins, and so is the picture coming back.
            const bool black = IsBlack(centre);
            if (black != FBlack)
                emit TraceLine(black ? QStringLiteral("black") : QStringLiteral("picture"));
            FBlack = black;
        });
    }
}

TPlayer::~TPlayer()
{
    FShow.reset();
    FSaverHold.reset();
    // The window's layout is written as it goes.
    FVideoForm.reset();
    FProbe.reset();
    FGraph.reset();
}
