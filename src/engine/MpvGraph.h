#pragma once

#include "schedule/PlaybackGraph.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct mpv_handle;
class TMpvCore;

// The playback graph on libmpv. Its mpv cores live as long as this object, because a core per
// clip costs tens of milliseconds; each PlayFile is a new playlist entry of a core, and only
// the entry loaded last may complete. With keep-open the last frame stays on screen until the
// next file replaces it, so a cut from clip to clip shows no black.
//
// A second core makes the file named by PrepareFile ready meanwhile: opened, decoded up to its
// first frame, paused and silent. A PlayFile of that file then switches the picture to that
// core and lets it play, while the first core lets go of its file and becomes the one that
// prepares next. A PlayFile of any other file, or of one not ready yet, plays on the showing
// core as without it.
//
// When the prepared file is asked for as the showing clip ends, that clip's last frame has only
// just been handed over and is still owed its time on screen. A cut pacer, given by whoever
// draws the picture, then decides when the switch happens; without one it happens at once. A
// scheduled clip cutting into a clip that still plays switches at once either way.
//
// Lives on the GUI thread, as its cores do; every signal is emitted from the event loop.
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
    bool IsValid() const;

    // Starts a file and returns at once. A missing file, and anything that is not a regular
    // file, fails here; a file that cannot be opened or decoded, or shows nothing within the
    // start timeout, fails a moment later through PlaybackFailed. FirstFrameShown is mpv's
    // playback restart of the file; LogMessage lines read "mpv/<module>: <text>". Whatever
    // was prepared is used or let go: after PlayFile nothing is prepared.
    TStatus PlayFile(const QString &fileName) override;
    void Stop() override;
    void PrepareFile(const QString &fileName) override;
    // The file the spare core holds ready or is making ready; empty for none.
    QString PreparedFile() const;

    // Handed the switch to a prepared file at the end of a clip, and calls it, once, when the
    // clip's last frame has had its time: at once or later from the event loop. A call after
    // another PlayFile or Stop took the switch back does nothing.
    using TCutPacer = std::function<void(std::function<void()> cut)>;
    void SetCutPacer(TCutPacer pacer) { FCutPacer = std::move(pacer); }

    // mpv's counts of video frames, summed over the cores: those its video output dropped, and
    // those it showed late (counted in display-sync mode only). For measuring; a core with no
    // video output counts nothing.
    struct TFrameCounts
    {
        std::int64_t Dropped = 0;
        std::int64_t Delayed = 0;
    };
    TFrameCounts FrameCounts() const;

    // Runs an mpv command on the second core as if mpv had done it on its own (a seek past the
    // end, a stop): for tests of a prepared file that goes while the switch to it waits.
    void CommandSecondCore(const char *command);

signals:
    // The picture now comes from this core (0 the first, 1 the second): the video widget draws
    // it from here on.
    void ShowingCoreChanged(int core);
    // The cores are about to go: whatever draws their pictures lets go of them now.
    void CoresClosing();

private:
    // The video widget draws the cores' pictures through mpv's render API, the only other code
    // that talks to mpv: the first core, which shows at the start, and the second (null when
    // nothing is prepared ahead).
    friend class TMpvVideoWidget;
    mpv_handle *Handle() const;
    mpv_handle *SpareHandle() const;

    TMpvCore *Showing() const { return FCores[FShowing].get(); }
    TMpvCore *Spare() const { return FCores[1 - FShowing].get(); }
    // The switch to the prepared core, decided by PlayFile, carried out: the picture and the
    // news come from it from here on.
    void FinishCut();
    // A switch not yet carried out is taken back: the core that shows goes on showing.
    void DropCut();

    std::array<std::unique_ptr<TMpvCore>, 2> FCores;
    // The core whose news is the show's. While a switch waits, that is already the prepared
    // core, and the other one still shows its last frame.
    size_t FShowing = 0;
    TCutPacer FCutPacer;
    bool FCutWaits = false;
    // Counts switches, so that a pacer's call for one taken back does nothing.
    std::uint64_t FCut = 0;
    // The file the waiting switch shows.
    QString FCutFile;
    // Counts PlayFile and Stop calls, so that news held back for one is dropped after another.
    std::uint64_t FRequest = 0;
    // What PrepareFile named while a switch waited: prepared on the core let go once it is done.
    QString FPrepareAfterCut;
};
