#pragma once

#include "playlist/MediaProbe.h"

#include <chrono>
#include <memory>

// A probe that answers within a deadline whatever the file does. A file on a network share
// that stopped answering can hold an open() or a read() for ever, beyond the reach of FFmpeg's
// own time limit; the inner probe therefore runs on a thread of its own, and when the deadline
// passes first the answer is NoAnswer and that thread is left behind. It holds its own
// references to everything it touches, so it may come back at any later time, after this
// object and its caller are gone, and nobody waits for it at exit.
class TDeadlineProbe final : public IMediaProbe
{
public:
    // `inner` is called on worker threads, and again before an abandoned call has returned,
    // so it must allow calls that overlap (TFfmpegProbe does).
    TDeadlineProbe(std::shared_ptr<IMediaProbe> inner, std::chrono::milliseconds deadline);

    TProbeResult Probe(const QString &fileName) override;

private:
    const std::shared_ptr<IMediaProbe> FInner;
    const std::chrono::milliseconds FDeadline;
};

// A few seconds past the FFmpeg probe's own time limit, so that a file that is merely slow is
// still answered by that limit.
inline constexpr std::chrono::milliseconds GuardedProbeDeadline{8000};

// The FFmpeg probe behind GuardedProbeDeadline: the probe for files about to be played.
std::unique_ptr<IMediaProbe> MakeGuardedProbe();
