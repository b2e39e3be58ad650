#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

// Tiny clips made with ffmpeg's lavfi test sources: a 64x48 picture at 25 fps and a tone. Each
// is made on first use and kept for the rest of the test program in one temporary folder, so
// a test run alone pays only for the clips it asks for.
namespace TestClips {

enum class TSampleClip {
    Avi,             // MPEG-4 video, PCM audio
    MpegPs,          // MPEG-2 video, MPEG audio layer 2, program stream
    Wmv,             // WMV2 and WMA2 in ASF
    Mp4,             // H.264 and AAC, index at the end
    Wav,             // 4007 samples at 8 kHz: 500.875 ms
    RawH264,         // no container, so no length
    Mp3WithCover,    // MP3 with a JPEG cover picture
    MovWithTimecode, // a timecode data track beside the video and audio
    AviAudioUndecodable,
    AviVideoUndecodable,
    AviNothingDecodable,
    TruncatedMp4, // the first half of Mp4, cut before its index
    // A 3 s MP4 with its index first, cut 3,000 bytes into its data: a copy in progress. Its
    // header promises 3 s; its data holds the first two frames.
    PartCopiedMp4,
    // A 3 s MP4 whose data after the first frames is noise, as when it is overwritten while
    // it is read: the decoder complains of nearly every packet.
    GarbledMp4,
    TextAvi, // a text file named .avi
    Empty,
};

// Lengths the lavfi sources are cut to.
constexpr int ClipMSecs = 600;
constexpr int WavMSecs = 500; // 500.875 ms, truncated

inline QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString RunFfmpeg(const QString &name, const QStringList &arguments)
{
    const QString path = Folder().filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-v", "error", "-y"} + arguments + QStringList{path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString()
                      << ffmpeg.errorString().toStdString();
    }
    return path;
}

// A 0.3 s clip of one colour with a tone: MPEG-4 and PCM in AVI.
inline QString ColourClip(const QString &name, const QString &colour, const QString &size = "64x48")
{
    return RunFfmpeg(name,
                     {"-f",
                      "lavfi",
                      "-i",
                      "color=c=" + colour + ":size=" + size + ":rate=25",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440",
                      "-t",
                      "0.3",
                      "-c:v",
                      "mpeg4",
                      "-c:a",
                      "pcm_s16le"});
}

inline QString AudioVideo(const QString &name, const QStringList &codecs)
{
    return RunFfmpeg(name,
                     QStringList{"-f",
                                 "lavfi",
                                 "-i",
                                 "testsrc=size=64x48:rate=25",
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 "sine=frequency=440",
                                 "-t",
                                 QString::number(ClipMSecs / 1000.0)}
                             + codecs);
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = Folder().filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

QString Path(TSampleClip clip);

// An AVI stream header ("strh", type "auds" or "vids") is followed by its format ("strf"):
// WAVEFORMATEX starts with the format tag, BITMAPINFOHEADER has the FourCC at 16.
inline void MakeAudioUnknown(QByteArray &avi)
{
    const qsizetype format = avi.indexOf("strf", avi.indexOf("auds"));
    ASSERT_GT(format, 0);
    avi[format + 8] = char(0x34); // format tag 0x1234, assigned to no codec
    avi[format + 9] = char(0x12);
}

inline void MakeVideoUnknown(QByteArray &avi)
{
    const qsizetype header = avi.indexOf("vids");
    const qsizetype format = avi.indexOf("strf", header);
    ASSERT_GT(header, 0);
    ASSERT_GT(format, 0);
    avi.replace(header + 4, 4, "XXXX");
    avi.replace(format + 8 + 16, 4, "XXXX");
}

inline QString Make(TSampleClip clip)
{
    switch (clip) {
    case TSampleClip::Avi:
        return AudioVideo("clip.avi", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"});
    case TSampleClip::MpegPs:
        return AudioVideo("clip.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"});
    case TSampleClip::Wmv:
        return AudioVideo("clip.wmv", {"-c:v", "wmv2", "-c:a", "wmav2"});
    case TSampleClip::Mp4:
        return AudioVideo(
                "clip.mp4",
                {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    case TSampleClip::Wav:
        return RunFfmpeg(
                "clip.wav",
                {"-f", "lavfi", "-i", "sine=sample_rate=8000", "-af", "atrim=end_sample=4007"});
    case TSampleClip::RawH264:
        return RunFfmpeg("clip.h264",
                         {"-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=64x48:rate=25",
                          "-t",
                          "0.6",
                          "-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-f",
                          "h264"});
    case TSampleClip::Mp3WithCover:
        return RunFfmpeg("cover.mp3",
                         {"-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=64x48",
                          "-t",
                          "0.6",
                          "-map",
                          "0:a",
                          "-map",
                          "1:v",
                          "-frames:v",
                          "1",
                          "-c:a",
                          "libmp3lame",
                          "-c:v",
                          "mjpeg",
                          "-disposition:v",
                          "attached_pic"});
    case TSampleClip::MovWithTimecode:
        return AudioVideo("timecode.mov",
                          {"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-timecode", "00:00:00:00"});
    case TSampleClip::AviAudioUndecodable: {
        QByteArray avi = ReadAll(Path(TSampleClip::Avi));
        MakeAudioUnknown(avi);
        return WriteFile("audio-unknown.avi", avi);
    }
    case TSampleClip::AviVideoUndecodable: {
        QByteArray avi = ReadAll(Path(TSampleClip::Avi));
        MakeVideoUnknown(avi);
        return WriteFile("video-unknown.avi", avi);
    }
    case TSampleClip::AviNothingDecodable: {
        QByteArray avi = ReadAll(Path(TSampleClip::Avi));
        MakeAudioUnknown(avi);
        MakeVideoUnknown(avi);
        return WriteFile("all-unknown.avi", avi);
    }
    case TSampleClip::TruncatedMp4: {
        const QByteArray mp4 = ReadAll(Path(TSampleClip::Mp4));
        EXPECT_GT(mp4.lastIndexOf("moov"), mp4.size() / 2) << "the index must be in the cut half";
        return WriteFile("truncated.mp4", mp4.left(mp4.size() / 2));
    }
    case TSampleClip::PartCopiedMp4:
    case TSampleClip::GarbledMp4: {
        const QString whole = RunFfmpeg(
                "faststart.mp4", {"-f",      "lavfi",     "-i",        "testsrc=size=64x48:rate=25",
                                  "-f",      "lavfi",     "-i",        "sine=frequency=440",
                                  "-t",      "3",         "-c:v",      "libx264",
                                  "-preset", "ultrafast", "-pix_fmt",  "yuv420p",
                                  "-c:a",    "aac",       "-movflags", "+faststart"});
        QByteArray mp4 = ReadAll(whole);
        const qsizetype data = mp4.indexOf("mdat");
        EXPECT_GT(data, mp4.indexOf("moov")) << "the index must come first";
        if (clip == TSampleClip::PartCopiedMp4)
            return WriteFile("part-copied.mp4", mp4.left(data + 3000));
        // A fixed noise, so that every run meets the same.
        quint32 noise = 12345;
        for (qsizetype i = data + 3000; i < mp4.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            mp4[i] = char(noise >> 24);
        }
        return WriteFile("garbled.mp4", mp4);
    }
    case TSampleClip::TextAvi:
        return WriteFile("text.avi", "Это не видео, а текстовый файл.\n");
    case TSampleClip::Empty:
        return WriteFile("empty.avi", {});
    }
    return {};
}

inline QString Path(TSampleClip clip)
{
    static std::map<TSampleClip, QString> made;
    const auto found = made.find(clip);
    if (found != made.end())
        return found->second;
    return made[clip] = Make(clip);
}

} // namespace TestClips
