#pragma once

#include "MediaProbe.h"

#include <chrono>

// The probe on libavformat and libavcodec, in process: the container is opened, its stream
// information read, and a decoder looked up for every audio and video stream. Nothing is
// decoded beyond what reading the stream information needs, and nothing is kept between calls.
// Anything but a regular file fails without being opened.
class TFfmpegProbe final : public IMediaProbe
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{5000};

    // Opening and reading the stream information give up after `timeLimit`, so a file on a
    // share that stopped answering costs seconds, not the program.
    explicit TFfmpegProbe(std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    TProbeResult Probe(const QString &fileName) override;

private:
    std::chrono::milliseconds FTimeLimit;
};
