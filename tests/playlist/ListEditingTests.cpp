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

class DeleteRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Files.Open();
        for (const char *name : {"A", "B", "C", "D", "E"}) {
            Files.Append();
            Files.SetAsString(TFileListTable::Caption, QString::fromLatin1(name));
            Files.Post();
        }
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Files.RecordCount(); ++row)
            captions << Files.CaptionAt(row);
        return captions;
    }
    std::vector<TBookmark> Bookmarks(const std::vector<int> &rows) const
    {
        std::vector<TBookmark> bookmarks;
        for (const int row : rows)
            bookmarks.push_back(Files.BookmarkAt(row));
        return bookmarks;
    }

    TFileListTable Files;
};

TEST_F(DeleteRecordsTest, DeletesTheRowsNamedAndKeepsTheOthersInOrder)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Rows;
        int Deleted;
        QStringList Left;
    };
    for (const TCase &c : {TCase{"two of five", {3, 1}, 2, {"A", "C", "E"}},
                           TCase{"all", {0, 1, 2, 3, 4}, 5, {}},
                           TCase{"none", {}, 0, {"A", "B", "C", "D", "E"}},
                           TCase{"one twice", {2, 2}, 1, {"A", "B", "D", "E"}}}) {
        Files.EmptyTable();
        SetUp();
        EXPECT_EQ(DeleteRecords(Files, Bookmarks(c.Rows)), c.Deleted) << c.Name;
        EXPECT_EQ(Captions(), c.Left) << c.Name;
    }
}

TEST_F(DeleteRecordsTest, ARowAlreadyGoneIsSkipped)
{
    const std::vector<TBookmark> bookmarks = Bookmarks({1, 2});
    Files.SetRecNo(2);
    Files.Delete();
    EXPECT_EQ(DeleteRecords(Files, bookmarks), 1);
    EXPECT_EQ(Captions(), QStringList({"A", "D", "E"}));
}

TEST(ListEditing, AClipGoesIntoARowAndComesBackUnchanged)
{
    TFileListTable files;
    files.Open();
    TClip clip;
    clip.Active = false;
    clip.Caption = QStringLiteral("Новости");
    clip.FileName = QStringLiteral("/video/news.avi");
    clip.Schedule = true;
    clip.FirstRun = 0.75;
    clip.RepCount = 12;
    clip.Interval = 60;
    clip.Duration = 0.001;
    files.Append();
    WriteClip(files, clip);
    files.Post();
    EXPECT_EQ(ClipAt(files, 0), clip);
    EXPECT_NE(files.FileIDAt(0), 0);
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
