#pragma once

#include "schedule/PlaybackGraph.h"

#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>

struct mpv_handle;
struct mpv_event;

// The playback graph on libmpv. One mpv core lives as long as this object, because a core per
// clip costs tens of milliseconds; each PlayFile is a new playlist entry of that core, and only
// the entry loaded last may complete. With keep-open the last frame stays on screen until the
// next file replaces it, so a cut from clip to clip shows no black.
//
// Lives on the GUI thread: mpv's wakeup callback queues a Drain there, and every signal is
// emitted from it. Nothing here waits for mpv's player thread.
class TMpvGraph final : public IPlaybackGraph
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMpvGraph)
public:
    struct TOptions
    {
        // No picture and no sound: for tests and runs without a display.
        bool Headless = false;
        // A file that shows nothing this long after PlayFile has failed (a dead network
        // share, say); 0 waits for ever.
        int StartTimeoutMSecs = 15000;
        // Files named by PrepareFile are opened ahead on a second core; off, PrepareFile is
        // ignored (for measuring what preparing gains).
        bool Prepare = true;
    };

    explicit TMpvGraph(const TOptions &options, QObject *parent = nullptr);
    ~TMpvGraph() override;

    // False if mpv could not be created or initialised; PlayFile then always fails.
    bool IsValid() const { return FHandle != nullptr; }
    // For the video widget's render context, the only other code that talks to mpv.
    mpv_handle *Handle() const { return FHandle.get(); }

    // Starts a file and returns at once. A missing file, and anything that is not a regular
    // file, fails here; a file that cannot be opened or decoded, or shows nothing within the
    // start timeout, fails a moment later through PlaybackFailed. FirstFrameShown is mpv's
    // playback restart of the file; LogMessage lines read "mpv/<module>: <text>".
    TStatus PlayFile(const QString &fileName) override;
    void Stop() override;

private:
    struct TMpvDeleter
    {
        void operator()(mpv_handle *handle) const;
    };
    // Kinds of reply_userdata.
    enum class TProperty : std::uint64_t { EofReached = 1, LoadReply = 2 };
    // The way of the entry loaded last, from loadfile to its end.
    enum class TEntryState { None, Queued, Started, Loaded, Playing, Done };

    static void Wakeup(void *self);
    void Drain();
    void HandleEvent(const mpv_event &event);
    void ForgetEntry();
    void ObserveEntry();
    void Unpause();
    void Complete();
    void FailStart(const QString &text);
    void StartTimedOut();
    static QString FailureText(const QString &fileName, const QString &reason);
    static QString ErrorText(int error);

    const int FStartTimeoutMSecs;
    std::unique_ptr<mpv_handle, TMpvDeleter> FHandle;
    std::atomic_bool FDrainQueued = false;
    // The playlist entry of the last PlayFile; events of any other entry are dropped.
    std::int64_t FEntryID = -1;
    TEntryState FEntryState = TEntryState::None;
    QString FEntryFile;
    // reply_userdata of the current entry's eof-reached observation, 0 for none.
    std::uint64_t FObservation = 0;
    // reply_userdata of the last loadfile while its reply is awaited, 0 otherwise.
    std::uint64_t FLoadReply = 0;
    std::uint64_t FGeneration = 0;
    QTimer FStartTimer;
};
