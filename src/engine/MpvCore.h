#pragma once

#include "base/Result.h"
#include "engine/MediaOutputs.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_event;

// One mpv core and the file it plays: the playlist entry loaded last is the only one whose
// news counts. A file may also be loaded paused and quiet, to be made ready ahead: nothing of
// it is signalled until Activate, when it plays on from its first frame.
//
// Lives on the GUI thread: mpv's wakeup callback queues a Drain there, and every signal is
// emitted from it. Nothing here waits for mpv's player thread.
class TMpvCore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMpvCore)
public:
    struct TOptions
    {
        bool Headless = false;
        int StartTimeoutMSecs = 15000;
        // What the machine has to decode and sound on, looked at once for all cores.
        TMediaOutputs Outputs;
        // mpv options set after the engine's own, as name and value: for tests.
        std::vector<std::pair<QByteArray, QByteArray>> MpvOptions;
    };

    explicit TMpvCore(const TOptions &options, QObject *parent = nullptr);
    ~TMpvCore() override;

    bool IsValid() const { return FHandle != nullptr; }
    mpv_handle *Handle() const { return FHandle.get(); }

    // Starts a file and returns at once, cutting off what played; see TMpvGraph::PlayFile.
    TStatus PlayFile(const QString &fileName);
    // Loads a file paused and says nothing of it: it waits on its first frame for Activate.
    // False when it cannot even be started.
    bool PrepareFile(const QString &fileName);
    // The file made ready last, while it may still play: its name, or empty when it failed.
    QString PreparedFile() const;
    // The prepared file waits on its first frame, decoded: switching to it shows that frame.
    bool PreparedFileReady() const { return FPreparing && FEntryState == TEntryState::Playing; }
    // The file played to its end and holds its last frame.
    bool AtEnd() const { return FEntryState == TEntryState::Done; }
    // The prepared file plays on from where it stands, with its news signalled from here on;
    // its first frame is told (a moment later) even when it was ready before. False, with
    // nothing done, when the file was let go of meanwhile (it ended or failed while it waited,
    // or its sound did not open): it is then to be played as without preparing.
    bool Activate();
    void Stop();

    // An integer property of mpv's, 0 when mpv has none now: for figures of the engine's own.
    std::int64_t IntProperty(const char *name) const;
    // An mpv command in mpv's own syntax, run as if mpv had done it on its own: for tests.
    void Command(const char *command);

    // mpv's log lines that reach LogMessage per file; the rest are counted, and the count is
    // told when the file is let go of. A file being overwritten can make FFmpeg complain of
    // every packet, a thousand lines at once.
    static constexpr int LogLinesPerFile = 5;
    // mpv tells of a file's end by its eof-reached property, but says nothing when a file that
    // was made ready is let play already at its end (the frame it waited on was its last): it
    // then sits paused at the end for ever. So while a file plays, the property is also read
    // this often; soon enough that such a file is seen to have broken off at its start.
    static constexpr int EndCheckMSecs = 100;

signals:
    // See IPlaybackGraph::GraphComplete.
    void GraphComplete(int shownMSecs);
    void FirstFrameShown();
    void PlaybackFailed(const QString &message);
    void LogMessage(const QString &line);

private:
    struct TMpvDeleter
    {
        void operator()(mpv_handle *handle) const;
    };
    // Kinds of reply_userdata.
    enum class TProperty : std::uint64_t {
        EofReached = 1,
        LoadReply = 2,
        AudioOutput = 3,
        EndCheck = 4,
    };
    // The way of the entry loaded last, from loadfile to its end.
    enum class TEntryState { None, Queued, Started, Loaded, Playing, Done };

    static void Wakeup(void *self);
    TStatus Load(const QString &fileName);
    void Drain();
    void HandleEvent(const mpv_event &event);
    void ForgetEntry();
    void ObserveEntry();
    void SetPause(bool pause);
    void Complete();
    // A file made ready whose sound went to the silent output, where the machine has sound,
    // would play without it (a sound card that only one player may use at a time): it is not
    // ready after all, and PlayFile plays it as without preparing.
    void CheckPreparedSound(const mpv_event &reply);
    void FailStart(const QString &text);
    void ShowFirstFrame();
    void LogLine(const QString &line);
    void StartTimedOut();
    void CheckEnd(const mpv_event &reply);
    static QString FailureText(const QString &fileName, const QString &reason);
    static QString ErrorText(int error);

    const int FStartTimeoutMSecs;
    const bool FSoundExpected;
    bool FSilentPrepareLogged = false;
    std::unique_ptr<mpv_handle, TMpvDeleter> FHandle;
    std::atomic_bool FDrainQueued = false;
    // The playlist entry of the last load; events of any other entry are dropped.
    std::int64_t FEntryID = -1;
    TEntryState FEntryState = TEntryState::None;
    QString FEntryFile;
    // The entry was loaded to be made ready: paused, and nothing of it is signalled.
    bool FPreparing = false;
    // reply_userdata of the current entry's eof-reached observation, 0 for none.
    std::uint64_t FObservation = 0;
    // reply_userdata of the last loadfile while its reply is awaited, 0 otherwise.
    std::uint64_t FLoadReply = 0;
    // reply_userdata of the prepared file's look at its sound output, 0 for none awaited.
    std::uint64_t FSoundReply = 0;
    // reply_userdata of the last look at whether the playing file is at its end, 0 for none.
    std::uint64_t FEndReply = 0;
    std::uint64_t FGeneration = 0;
    // Counts Activate calls, so that a first-frame notice queued by one is dropped when the
    // file was cut off before it arrived.
    std::uint64_t FActivation = 0;
    QTimer FStartTimer;
    // While a file plays, looks now and then whether it is at its end: see CheckEnd.
    QTimer FEndTimer;
    // Runs from the entry's first frame told.
    QElapsedTimer FShown;
    // mpv's log lines of the current entry told, and those kept back.
    int FLogLines = 0;
    int FLogLinesHeld = 0;
};
