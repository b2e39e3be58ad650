#include "QtPrinters.h"
#include "base/DayTime.h"
#include "playlist/ListEditing.h"
#include "playlist/PlayListFileCheck.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ListEditing, TheCaptionIsTheFileNameWithoutFolderAndLastExtension)
{
    const std::pair<QString, QString> cases[] = {
            {"/video/promo.avi", "promo"},
            {"/video/clip.final.avi", "clip.final"},
            {"/video/news", "news"},
            {"D:\\Video\\clip.final.avi", "clip.final"},
            {"D:\\Video\\news", "news"},
            {"/video.d/news", "news"},
            {"/video/.hidden", ".hidden"},
            {"/video/name.", "name"},
            {"promo.avi", "promo"},
            {"/видео/Реклама ролик.mp4", "Реклама ролик"},
            {"", ""},
    };
    for (const auto &[fileName, caption] : cases)
        EXPECT_EQ(CaptionOfFileName(fileName), caption) << fileName.toStdString();
}

TEST(ListEditing, ANewClipIsActiveAndOtherwiseEmpty)
{
    TClip expected;
    expected.Active = true;
    EXPECT_EQ(NewClip(), expected);
}

TEST(MeasureMediaFiles, AnswersEveryNameInOrderProbingEachFileOnce)
{
    QTemporaryDir dir;
    const auto touch = [&](const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    };
    const QString good = touch("good.avi");
    const QString bad = touch("bad.avi");
    const QString slow = touch("slow.avi");
    const QString odd = touch("odd.avi");
    QMutex mutex;
    QStringList probed;
    TFileMeasureOptions options;
    options.Probe = [&](const QString &fileName) {
        {
            QMutexLocker lock(&mutex);
            probed << fileName;
        }
        TProbeResult result;
        result.DurationMSecs = 2500;
        if (fileName == bad)
            result.Verdict = TProbeVerdict::Fail;
        else if (fileName == slow)
            result.Verdict = TProbeVerdict::NoAnswer;
        else if (fileName == odd)
            result.Verdict = TProbeVerdict::Partial;
        else
            result.Verdict = TProbeVerdict::Ok;
        return result;
    };
    const QStringList names{
            good, dir.filePath("gone.avi"), bad, dir.path(), slow, good, odd, "/dev/null"};
    const std::vector<TFileMeasure> measures = MeasureMediaFiles(names, options);
    ASSERT_EQ(measures.size(), size_t(names.size()));
    const TFileVerdict expected[] = {TFileVerdict::Playable,
                                     TFileVerdict::Missing,
                                     TFileVerdict::Unplayable,
                                     TFileVerdict::Missing,
                                     TFileVerdict::NoAnswer,
                                     TFileVerdict::Playable,
                                     TFileVerdict::Unplayable,
                                     TFileVerdict::NotRegular};
    for (size_t i = 0; i < measures.size(); ++i)
        EXPECT_EQ(int(measures[i].Verdict), int(expected[i])) << names[qsizetype(i)].toStdString();
    EXPECT_EQ(DayTime::ToMSecs(measures[0].Duration), 2500);
    EXPECT_EQ(measures[5].Duration, measures[0].Duration);
    EXPECT_EQ(measures[1].Duration, 0.0);
    // Only regular files reach the probe, each once.
    probed.sort();
    QStringList regular{good, bad, slow, odd};
    regular.sort();
    EXPECT_EQ(probed, regular);
}

} // namespace
