#pragma once

#include "schedule/PlaybackGraph.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <limits>

// An engine that plays instantly and ends a clip only when told. Files are named by their base
// name ("/srv/news.mp4" is "news"); files in Broken fail, at once or, with FailLate, when
// Deliver brings the engine's news. A file that starts shows its first frame at Deliver. Files
// in BreaksOff end by themselves right after they start (a file still being copied): at the
// Deliver after the one that brought their first frame, so that each Deliver starts at most one.
class TFakeGraph final : public IPlaybackGraph
{
public:
    QStringList Played; // base names, in order
    QSet<QString> Broken;
    bool FailLate = false;
    // Base name: how long after its first frame the file ends by itself (-1: it shows none).
    QHash<QString, int> BreaksOff;
    QString Current; // the last file that started; empty after Stop or a failed start
    int Stops = 0;
    // What the show last asked to have ready (base name, empty for nothing), and every ask.
    QString Prepared;
    QStringList PrepareCalls;

    TStatus PlayFile(const QString &fileName) override
    {
        const QString name = QFileInfo(fileName).completeBaseName();
        Played << name;
        // What was prepared is used or let go.
        Prepared.clear();
        // A new file cuts off the last one, and with it any news of it not yet delivered.
        FPending = TPending::None;
        FEndDue = false;
        Current.clear();
        if (Broken.contains(name)) {
            const QString message = QStringLiteral("cannot play ") + name;
            if (!FailLate)
                return TStatus::Fail(message);
            FPending = TPending::Failure;
            FFailure = message;
            return OkStatus();
        }
        Current = name;
        FPending = TPending::FirstFrame;
        return OkStatus();
    }
    void PrepareFile(const QString &fileName) override
    {
        Prepared = fileName.isEmpty() ? QString() : QFileInfo(fileName).completeBaseName();
        PrepareCalls << Prepared;
    }
    void Stop() override
    {
        ++Stops;
        Current.clear();
        Prepared.clear();
        FPending = TPending::None;
        FEndDue = false;
    }

    // The engine's news of the last PlayFile, as the event loop would bring it after the call
    // at hand: its late failure or its first frame, and so on for whatever the news starts.
    void Deliver()
    {
        if (FEndDue) {
            FEndDue = false;
            emit GraphComplete(BreaksOff.value(Current));
        }
        while (FPending != TPending::None) {
            const TPending pending = FPending;
            FPending = TPending::None;
            if (pending == TPending::Failure) {
                emit PlaybackFailed(FFailure);
                continue;
            }
            FEndDue = BreaksOff.contains(Current);
            if (BreaksOff.value(Current, 0) >= 0)
                emit FirstFrameShown();
        }
    }
    // The current clip reaches its end, `shownMSecs` after its first frame (-1: it showed
    // none); the news of whatever that starts is delivered. Unsaid, it played through, however
    // long the clip.
    static constexpr int PlayedThrough = std::numeric_limits<int>::max();
    void End(int shownMSecs = PlayedThrough)
    {
        emit GraphComplete(shownMSecs);
        Deliver();
    }

private:
    enum class TPending { None, FirstFrame, Failure };
    TPending FPending = TPending::None;
    QString FFailure;
    bool FEndDue = false;
};
