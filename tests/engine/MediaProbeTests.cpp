#include "HostileFiles.h"
#include "QtPrinters.h"
#include "TestClips.h"
#include "engine/DeadlineProbe.h"
#include "engine/FfmpegProbe.h"
#include "base/DayTime.h"
#include "playlist/FileCheck.h"
#include "playlist/MediaProbe.h"
#include "playlist/ProbePrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace TestClips;

TEST(MSecToTime, EncodesATimeOfDayBelowOneDay)
{
    const struct
    {
        qint64 MSecs;
        const char *Shown;
    } cases[] = {
            {0, "00:00:00.000"},
            {1, "00:00:00.001"},
            {123456, "00:02:03.456"},
            {3723456, "01:02:03.456"},
            {86399999, "23:59:59.999"},
    };
    for (const auto &c : cases) {
        const std::optional<double> time = MSecToTime(c.MSecs);
        ASSERT_TRUE(time.has_value()) << c.MSecs;
        EXPECT_EQ(*time, double(c.MSecs) / 86400000.0) << c.MSecs;
        EXPECT_EQ(DayTime::FormatLength(*time), QString::fromLatin1(c.Shown));
    }
}

TEST(MSecToTime, RefusesADayOrMoreAndNegativeCounts)
{
    const qint64 hour = 3600000;
    const qint64 cases[] = {
            86400000,
            86400001,
            // Hours that a 16-bit count would wrap into 0..23 are refused all the same.
            65536 * hour,
            65536 * hour + 5 * 60000,
            65536 * hour + 23 * hour,
            -1,
            -hour,
            -65536 * hour,
            std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::min(),
    };
    for (const qint64 msecs : cases)
        EXPECT_FALSE(MSecToTime(msecs).has_value()) << msecs;
}

namespace {

// What the program makes of a file with the probe it plays files with.
TFileCheck Checked(const QString &fileName)
{
    return CheckFile(fileName, MakeGuardedProbe().get());
}

} // namespace

TEST(FfmpegProbe, ClipsOfEveryKind)
{
    using V = TProbeVerdict;
    const struct
    {
        const char *What;
        QString Path;
        TProbeVerdict Verdict;
        int MediaStreams;
        int DecodableStreams;
        int DurationMSecs; // as the file check answers it; 0 means not measured
    } cases[] = {
            {"AVI", Path(TSampleClip::Avi), V::Ok, 2, 2, ClipMSecs},
            {"MPEG-2 PS", Path(TSampleClip::MpegPs), V::Ok, 2, 2, ClipMSecs},
            {"WMV", Path(TSampleClip::Wmv), V::Ok, 2, 2, ClipMSecs},
            {"MP4", Path(TSampleClip::Mp4), V::Ok, 2, 2, ClipMSecs},
            {"WAV", Path(TSampleClip::Wav), V::Ok, 1, 1, WavMSecs},
            {"raw H.264 has no length", Path(TSampleClip::RawH264), V::Ok, 1, 1, 0},
            {"cover art ignored", Path(TSampleClip::Mp3WithCover), V::Ok, 1, 1, ClipMSecs},
            {"timecode track ignored", Path(TSampleClip::MovWithTimecode), V::Ok, 2, 2, ClipMSecs},
            {"no audio decoder", Path(TSampleClip::AviAudioUndecodable), V::Partial, 2, 1, ClipMSecs},
            {"no video decoder", Path(TSampleClip::AviVideoUndecodable), V::Partial, 2, 1, ClipMSecs},
            {"nothing decodable", Path(TSampleClip::AviNothingDecodable), V::Fail, 2, 0, 0},
            {"MP4 cut before its index", Path(TSampleClip::TruncatedMp4), V::Fail, 0, 0, 0},
            {"text named .avi", Path(TSampleClip::TextAvi), V::Fail, 0, 0, 0},
            {"empty file", Path(TSampleClip::Empty), V::Fail, 0, 0, 0},
            {"missing file", Folder().filePath("missing.avi"), V::Fail, 0, 0, 0},
            {"folder", Folder().path(), V::Fail, 0, 0, 0},
            {"empty name", QString(), V::Fail, 0, 0, 0},
    };
    // The container's own length, which may differ from the sources' by an audio packet or a
    // frame either way (ASF counts about two WMA packets more).
    const int tolerance = 100;
    TFfmpegProbe probe;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const TProbeResult result = probe.Probe(c.Path);
        EXPECT_EQ(result.Verdict, c.Verdict);
        EXPECT_EQ(result.MediaStreams, c.MediaStreams);
        EXPECT_EQ(result.DecodableStreams, c.DecodableStreams);
        const TFileCheck check = Checked(c.Path);
        EXPECT_EQ(check.Verdict == TFileVerdict::Playable, c.Verdict == V::Ok);
        const double duration = check.Duration;
        if (c.DurationMSecs == 0)
            EXPECT_EQ(duration, 0.0);
        else
            EXPECT_NEAR(DayTime::ToMSecs(duration), c.DurationMSecs, tolerance);
    }
}

TEST(FfmpegProbe, DurationDropsTheFractionOfAMillisecond)
{
    TFfmpegProbe probe;
    const TProbeResult result = probe.Probe(Path(TSampleClip::Wav));
    EXPECT_EQ(result.DurationMSecs, 500) << "500.875 ms";
    EXPECT_EQ(Checked(Path(TSampleClip::Wav)).Duration, *MSecToTime(500));
}

TEST(FfmpegProbe, NamesAreFileNamesWhateverTheyLookLike)
{
    const QByteArray avi = ReadAll(Path(TSampleClip::Avi));
    EXPECT_EQ(Checked(WriteFile("Ролик «Новости» №1.avi", avi)).Verdict, TFileVerdict::Playable);

    // Relative, and with a colon that FFmpeg would take for a protocol.
    WriteFile("news:1.avi", avi);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Folder().path()));
    const TFileCheck check = Checked("news:1.avi");
    QDir::setCurrent(previous);
    EXPECT_EQ(check.Verdict, TFileVerdict::Playable);
    EXPECT_GT(check.Duration, 0.0);
}

// FFmpeg would open a FIFO and wait for a writer for ever, and read a device without end.
TEST(FfmpegProbe, RefusesWhatIsNotARegularFileWithoutOpeningIt)
{
    QTemporaryDir dir;
    const HostileFiles::TFifo fifo(dir.filePath("pipe.avi"));
    const QString link = dir.filePath("link.avi");
    ASSERT_TRUE(QFile::link(fifo.Path(), link));
    TFfmpegProbe probe;
    for (const QString &name : {fifo.Path(), link, QString("/dev/zero")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(probe.Probe(name).Verdict, TProbeVerdict::Fail);
        EXPECT_EQ(Checked(name), (TFileCheck{TFileVerdict::NotRegular, 0}));
    }

    // A link to a clip is the clip.
    const QString clip = dir.filePath("clip.avi");
    ASSERT_TRUE(QFile::link(Path(TSampleClip::Avi), clip));
    EXPECT_EQ(probe.Probe(clip).Verdict, TProbeVerdict::Ok);
}

// A file on a share that answers only after the probe's time limit has passed (its open is
// held here by a lease until well past the limit): the probe gives up instead of reading on.
TEST(FfmpegProbe, GivesUpOnAFileThatAnswersAfterItsTimeLimit)
{
    const QByteArray avi = ReadAll(Path(TSampleClip::Avi));
    QTemporaryDir dir;
    for (const int limitMSecs : {300, 60000}) {
        SCOPED_TRACE(limitMSecs);
        HostileFiles::TStalledFile stalled(dir.filePath("stalled.avi"), avi);
        if (!stalled.IsStalled())
            GTEST_SKIP() << "this file system grants no leases";
        std::atomic<bool> started = false;
        TProbeResult result;
        std::thread prober([&] {
            TFfmpegProbe probe{std::chrono::milliseconds(limitMSecs)};
            started = true;
            result = probe.Probe(stalled.Path());
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        stalled.Release();
        prober.join();
        EXPECT_EQ(result.Verdict, limitMSecs < 1000 ? TProbeVerdict::Fail : TProbeVerdict::Ok);
    }
}
