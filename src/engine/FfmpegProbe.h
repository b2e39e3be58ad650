#pragma once

#include "playlist/MediaProbe.h"

#include <chrono>

// The probe on libavformat and libavcodec, in process: the container is opened, its stream
// information read, and a decoder looked up for every audio and video stream. Nothing is
// decoded beyond what reading the stream information needs, and nothing is kept between calls.
// Anything but a regular file fails without being opened.
class TFfmpegProbe final : public IMediaProbe
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{5000};

    // Reading the stream information gives up after `timeLimit`, so a file on a share that
    // answers too slowly costs seconds, not the program. A read or an open that does not
    // return at all is beyond it: TDeadlineProbe outwaits those.
    explicit TFfmpegProbe(std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    // Keeps nothing between calls, so calls may overlap on several threads.
    TProbeResult Probe(const QString &fileName) override;

private:
    std::chrono::milliseconds FTimeLimit;
};
