#include "engine/MpvGraph.h"

#include "engine/MediaOutputs.h"
#include "engine/MpvCore.h"

#include <QPointer>

#include <utility>

TMpvGraph::TMpvGraph(const TOptions &options, QObject *parent)
    : IPlaybackGraph(parent)
{
    TMpvCore::TOptions coreOptions;
    coreOptions.Headless = options.Headless;
    coreOptions.StartTimeoutMSecs = options.StartTimeoutMSecs;
    // Looked at once for both cores.
    if (!options.Headless)
        coreOptions.Outputs = ProbeMediaOutputs(SystemMediaOutputPlaces());
    FCores[0] = std::make_unique<TMpvCore>(coreOptions);
    if (options.Prepare)
        FCores[1] = std::make_unique<TMpvCore>(coreOptions);
    for (const std::unique_ptr<TMpvCore> &core : FCores) {
        if (!core)
            continue;
        TMpvCore *c = core.get();
        // Only the showing core's news is the show's; a core that prepares says nothing anyway.
        connect(c, &TMpvCore::GraphComplete, this, [this, c](int shownMSecs) {
            if (c == Showing())
                emit GraphComplete(shownMSecs);
        });
        connect(c, &TMpvCore::FirstFrameShown, this, [this, c] {
            if (c == Showing())
                emit FirstFrameShown();
        });
        connect(c, &TMpvCore::PlaybackFailed, this, [this, c](const QString &message) {
            if (c == Showing())
                emit PlaybackFailed(message);
        });
        connect(c, &TMpvCore::LogMessage, this, &IPlaybackGraph::LogMessage);
    }
}

TMpvGraph::~TMpvGraph()
{
    // mpv wants every render context of a core freed before the core is destroyed.
    emit CoresClosing();
}

bool TMpvGraph::IsValid() const
{
    return FCores[0]->IsValid();
}

mpv_handle *TMpvGraph::Handle() const
{
    return FCores[0]->Handle();
}

mpv_handle *TMpvGraph::SpareHandle() const
{
    return FCores[1] && FCores[1]->IsValid() ? FCores[1]->Handle() : nullptr;
}

TMpvGraph::TFrameCounts TMpvGraph::FrameCounts() const
{
    TFrameCounts counts;
    for (const std::unique_ptr<TMpvCore> &core : FCores) {
        if (!core)
            continue;
        counts.Dropped += core->IntProperty("frame-drop-count");
        counts.Delayed += core->IntProperty("vo-delayed-frame-count");
    }
    return counts;
}

void TMpvGraph::CommandSecondCore(const char *command)
{
    if (FCores[1])
        FCores[1]->Command(command);
}

TStatus TMpvGraph::PlayFile(const QString &fileName)
{
    DropCut();
    ++FRequest;
    TMpvCore *spare = Spare();
    // A file still being made ready has no picture yet: switching to it would show black
    // until it has one, where the core that shows keeps its picture until the file opens.
    if (!spare || fileName.isEmpty() || spare->PreparedFile() != fileName
        || !spare->PreparedFileReady()) {
        if (spare)
            spare->Stop();
        return Showing()->PlayFile(fileName);
    }
    // The prepared core takes over; the one that showed lets go of its file once its last
    // frame, if it ended, has had its time.
    const bool lastFrameOwed = Showing()->AtEnd() && FCutPacer;
    FShowing = 1 - FShowing;
    FCutWaits = true;
    FCutFile = fileName;
    const std::uint64_t cut = ++FCut;
    if (lastFrameOwed) {
        FCutPacer([graph = QPointer<TMpvGraph>(this), cut] {
            if (graph && graph->FCut == cut)
                graph->FinishCut();
        });
    } else {
        FinishCut();
    }
    return OkStatus();
}

void TMpvGraph::FinishCut()
{
    if (!FCutWaits)
        return;
    FCutWaits = false;
    TMpvCore *old = Spare();
    emit ShowingCoreChanged(int(FShowing));
    // While the switch waited, the prepared file may have reached its end or failed, paused
    // where nobody heard it: it opens again as without preparing, so that it ends or fails
    // where the show hears it.
    if (!Showing()->Activate()) {
        const TStatus started = Showing()->PlayFile(FCutFile);
        if (!started) {
            QMetaObject::invokeMethod(
                    this,
                    [this, request = FRequest, message = started.Error()] {
                        if (request == FRequest)
                            emit PlaybackFailed(message);
                    },
                    Qt::QueuedConnection);
        }
    }
    old->Stop();
    const QString next = std::exchange(FPrepareAfterCut, QString());
    if (!next.isEmpty())
        PrepareFile(next);
}

void TMpvGraph::DropCut()
{
    if (!FCutWaits)
        return;
    FCutWaits = false;
    ++FCut;
    FShowing = 1 - FShowing;
    FPrepareAfterCut.clear();
}

void TMpvGraph::Stop()
{
    DropCut();
    ++FRequest;
    for (const std::unique_ptr<TMpvCore> &core : FCores) {
        if (core)
            core->Stop();
    }
}

void TMpvGraph::PrepareFile(const QString &fileName)
{
    TMpvCore *spare = Spare();
    if (!spare || !spare->IsValid())
        return;
    if (FCutWaits) {
        // The spare core still shows the last frame of the clip that ended.
        FPrepareAfterCut = fileName;
        return;
    }
    if (fileName.isEmpty()) {
        spare->Stop();
        return;
    }
    if (spare->PreparedFile() == fileName)
        return;
    // A file that cannot even be started is simply not prepared: PlayFile will tell.
    if (!spare->PrepareFile(fileName))
        spare->Stop();
}

QString TMpvGraph::PreparedFile() const
{
    if (FCutWaits)
        return FPrepareAfterCut;
    return Spare() ? Spare()->PreparedFile() : QString();
}
