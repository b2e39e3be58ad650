// Probing speed: the in-process probe against spawning ffprobe once per file, over the same
// small generated clips. Prints files per second for both and the ratio.
#include "engine/FfmpegProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct TKind
{
    const char *Extension;
    QStringList Codecs;
};

bool Ffmpeg(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One clip of each kind, copied under distinct names: ffprobe's cost is its start-up, not
// the bytes, so copies measure the same as distinct clips.
QStringList MakeFiles(const QTemporaryDir &dir, int count)
{
    const TKind kinds[] = {
            {"avi", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}},
            {"mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
            {"wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}},
            {"mp4",
             {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    };
    QStringList sources;
    for (const TKind &kind : kinds) {
        const QString path = dir.filePath(QStringLiteral("source.%1").arg(kind.Extension));
        if (!Ffmpeg(QStringList{"-f",
                                "lavfi",
                                "-i",
                                "testsrc=size=64x48:rate=25",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=frequency=440",
                                "-t",
                                "0.6"}
                    + kind.Codecs + QStringList{path}))
            return {};
        sources << path;
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString &source = sources[i % sources.size()];
        const QString path
                = dir.filePath(QStringLiteral("clip-%1.%2").arg(i).arg(source.section('.', -1)));
        if (!QFile::copy(source, path))
            return {};
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = 200;
    const int passes = 5;
    QTemporaryDir dir;
    const QStringList files = MakeFiles(dir, count);
    if (files.isEmpty()) {
        std::fprintf(stderr, "could not make the clips with ffmpeg\n");
        return 1;
    }

    // The best of several passes: the first also pays for loading the libraries and filling
    // the page cache.
    TFfmpegProbe probe;
    std::vector<qint64> passNSecs;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files) {
            if (probe.Probe(file).Verdict != TProbeVerdict::Ok) {
                std::fprintf(stderr, "%s did not probe ok\n", qPrintable(file));
                return 1;
            }
        }
        passNSecs.push_back(timer.nsecsElapsed());
    }
    const double inProcess = *std::min_element(passNSecs.begin(), passNSecs.end()) / 1e9;

    // The same questions of ffprobe: the container's length and the streams' kinds.
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {"-v",
                 "error",
                 "-show_entries",
                 "format=duration:stream=codec_type,codec_name",
                 "-of",
                 "csv=p=0",
                 file});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "ffprobe failed on %s\n", qPrintable(file));
            return 1;
        }
    }
    const double spawned = timer.nsecsElapsed() / 1e9;

    std::printf("probe, %d small files (AVI, MPEG-2 PS, WMV, MP4):\n", count);
    std::printf("  in process:        %8.1f files/s (%.3f ms a file, best of %d passes)\n",
                count / inProcess,
                inProcess * 1000 / count,
                passes);
    std::printf("  ffprobe per file:  %8.1f files/s (%.1f ms a file)\n",
                count / spawned,
                spawned * 1000 / count);
    std::printf("  in process is %.0fx faster\n", spawned / inProcess);
    return 0;
}
