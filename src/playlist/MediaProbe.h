#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the engine makes of a media file: whether its streams can be decoded and how long it is.
// The probe works on its own decoder state, never on the playback engine's, so files can be
// probed while a clip plays. The probe on FFmpeg and its deadline live in engine/; the core sees
// only this interface, and asks it through the file check (FileCheck.h).

enum class TProbeVerdict {
    Ok,       // every audio and video stream has a decoder
    Partial,  // it opens, but some of its audio or video streams cannot be decoded
    Fail,     // it is not a regular file, it does not open, or nothing in it can be decoded
    NoAnswer, // it gave no answer in time: the share it is on may have stalled
};

struct TProbeResult
{
    TProbeVerdict Verdict = TProbeVerdict::Fail;
    // Whole milliseconds, truncated; -1 when the file does not say.
    qint64 DurationMSecs = -1;
    // Audio and video streams, cover art left out, and how many of them have a decoder.
    int MediaStreams = 0;
    int DecodableStreams = 0;
};

// The engine behind the probe; tests of the callers put a fake in its place.
class IMediaProbe
{
public:
    virtual ~IMediaProbe() = default;
    virtual TProbeResult Probe(const QString &fileName) = 0;
};

// Whole milliseconds to a time value (a fraction of a day). Empty for 24 hours or more and for
// a negative count: they cannot be encoded as a time of day.
std::optional<double> MSecToTime(qint64 msecs);
