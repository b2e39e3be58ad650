#pragma once

#include "playlist/PlayListLoad.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Whether a file can be played and how long it is, asked before the file enters the playlist.
// The probe works on its own decoder state, never on the playback engine's, so files can be
// probed while a clip plays. The probe on FFmpeg and its deadline live in engine/; the core sees
// only this interface.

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

// What CheckMediaFile and GetMediaDuration make of one probe, so that a caller who needs both
// opens the file once.
bool IsPlayable(const TProbeResult &result);
double DurationOf(const TProbeResult &result);
// The same for loading a playlist, which tells a file that does not answer from one that
// cannot be played.
TPlayability PlayabilityOf(const TProbeResult &result);

// True only when every audio and video stream of the file can be decoded. Never throws.
bool CheckMediaFile(IMediaProbe &probe, const QString &fileName);
// The same, telling a file that does not answer apart. Never throws.
TPlayability CheckPlayability(IMediaProbe &probe, const QString &fileName);
// The file's length as a time value below one day; 0 when it cannot be measured, is a day or
// longer, or the file does not open. A file with an undecodable stream is still measured.
// Never throws.
double GetMediaDuration(IMediaProbe &probe, const QString &fileName);
