#pragma once

#include "schedule/Sequencer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_event;

// The playback graph on libmpv. One mpv core lives as long as this object, because a core per
// clip costs tens of milliseconds; each PlayFile is a new playlist entry of that core, and only
// the entry loaded last may complete. With keep-open the last frame stays on screen until the
// next file replaces it, so a cut from clip to clip shows no black.
//
// Lives on the GUI thread: mpv's wakeup callback queues a Drain there, and every signal is
// emitted from it (or from within PlayFile, which waits for its file to start).
class TMpvGraph final : public QObject, public IPlaybackGraph
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMpvGraph)
public:
    struct TOptions
    {
        // No picture and no sound: for tests and runs without a display.
        bool Headless = false;
        // How long PlayFile waits for the first frame before it leaves the answer to
        // PlaybackFailed or GraphComplete.
        int StartTimeoutMSecs = 5000;
    };

    explicit TMpvGraph(const TOptions &options, QObject *parent = nullptr);
    ~TMpvGraph() override;

    // False if mpv could not be created or initialised; PlayFile then always fails.
    bool IsValid() const { return FHandle != nullptr; }
    // For the video widget's render context, the only other code that talks to mpv.
    mpv_handle *Handle() const { return FHandle.get(); }

    // Blocks until the file shows its first frame or fails to start.
    TStatus PlayFile(const QString &fileName) override;

    // Called over and over while PlayFile waits for a clip's first frame. The picture is
    // drawn on this same thread, and mpv's video output waits for frames to be drawn: the
    // video widget hangs its drawing here so that the wait does not stall itself.
    void SetWaitHook(std::function<void()> hook) { FWaitHook = std::move(hook); }
    void Stop() override;

signals:
    // The current clip reached its end; once per clip, never for a clip that was cut off.
    void GraphComplete();
    // The current clip showed its first frame.
    void PlaybackRestart();
    // The current file failed after PlayFile had stopped waiting for it.
    void PlaybackFailed(const QString &message);

private:
    std::function<void()> FWaitHook;
    struct TMpvDeleter
    {
        void operator()(mpv_handle *handle) const;
    };
    enum class TProperty : std::uint64_t { EofReached = 1 };
    // The way of the entry loaded last, from loadfile to its end.
    enum class TEntryState { None, Queued, Started, Loaded, Playing, Done, Failed };

    static void Wakeup(void *self);
    void Drain();
    void HandleEvent(const mpv_event &event);
    void ForgetEntry();
    void ObserveEntry();
    void Unpause();
    void Complete();
    void FailStart(const QString &text);
    static QString FailureText(const QString &fileName, int error);

    const int FStartTimeoutMSecs;
    std::unique_ptr<mpv_handle, TMpvDeleter> FHandle;
    std::atomic_bool FDrainQueued = false;
    // The playlist entry of the last PlayFile; events of any other entry are dropped.
    std::int64_t FEntryID = -1;
    TEntryState FEntryState = TEntryState::None;
    QString FEntryFile;
    // reply_userdata of the current entry's eof-reached observation, 0 for none.
    std::uint64_t FObservation = 0;
    std::uint64_t FGeneration = 0;
    // PlayFile is waiting for its file to start: it answers itself instead of the signals.
    bool FWaiting = false;
    QString FStartError;
};
