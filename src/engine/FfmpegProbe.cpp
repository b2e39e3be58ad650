#include "engine/FfmpegProbe.h"

#include "base/RegularFile.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using TClock = std::chrono::steady_clock;

struct TDeadline
{
    TClock::time_point At;
};

// Called by libavformat between reads; a non-zero answer makes the pending call fail with
// AVERROR_EXIT.
int DeadlinePassed(void *opaque)
{
    return TClock::now() > static_cast<const TDeadline *>(opaque)->At ? 1 : 0;
}

struct TInputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using TInput = std::unique_ptr<AVFormatContext, TInputCloser>;

// FFmpeg reports every file it cannot read on stderr; the probe's answer is the report here.
void SilenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// A name such as "news:12.avi" must not be taken for a protocol: an absolute path behind
// "file:" is always a local file. The whitelist keeps a container that names other files
// (a playlist, a concatenation) from reaching out to the network.
TInput Open(const QString &fileName, TDeadline &deadline)
{
    AVFormatContext *context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->interrupt_callback.callback = DeadlinePassed;
    context->interrupt_callback.opaque = &deadline;

    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure avformat_open_input frees the context itself.
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    TInput input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return input;
}

qint64 DurationMSecs(const AVFormatContext &context)
{
    if (context.duration != AV_NOPTS_VALUE)
        return context.duration / (AV_TIME_BASE / 1000);
    qint64 longest = -1;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream &stream = *context.streams[i];
        if (stream.duration == AV_NOPTS_VALUE)
            continue;
        longest = std::max<qint64>(
                longest,
                av_rescale_q_rnd(
                        stream.duration, stream.time_base, AVRational{1, 1000}, AV_ROUND_ZERO));
    }
    return longest;
}

} // namespace

TFfmpegProbe::TFfmpegProbe(std::chrono::milliseconds timeLimit)
    : FTimeLimit(timeLimit)
{
    SilenceLibraries();
}

TProbeResult TFfmpegProbe::Probe(const QString &fileName)
{
    TProbeResult result;
    // FFmpeg would open a FIFO and wait for a writer, or read a device without end; nothing
    // but a regular file is ever a clip.
    if (!IsRegularFile(fileName))
        return result;
    TDeadline deadline{TClock::now() + FTimeLimit};
    const TInput input = Open(fileName, deadline);
    if (!input)
        return result;

    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream &stream = *input->streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO)
            continue;
        // Cover art is a video stream of one picture; a player shows the audio without it.
        if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        ++result.MediaStreams;
        if (avcodec_find_decoder(stream.codecpar->codec_id))
            ++result.DecodableStreams;
    }
    result.DurationMSecs = DurationMSecs(*input);
    if (result.DecodableStreams == 0)
        result.Verdict = TProbeVerdict::Fail;
    else if (result.DecodableStreams < result.MediaStreams)
        result.Verdict = TProbeVerdict::Partial;
    else
        result.Verdict = TProbeVerdict::Ok;
    return result;
}
