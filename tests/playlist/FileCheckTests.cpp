/*
 * Checks how a file name becomes a verdict and a length, for one file and for a list of them. What
 * lies at the path is decided first, and only a regular file goes on to the probe, whose result is
 * then mapped to a TFileVerdict and a duration. The probes here give scripted answers and record
 * the names they were handed, so a test can also prove that a file was not probed. The record is
 * guarded by a mutex, as calls may come from several threads.
 */
#include "playlist/FileCheck.h"

#include "ProbePrinters.h"
#include "base/DayTime.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>

namespace {

// Answers every file alike and counts what it was asked.
class TCountingProbe final : public IMediaProbe
{
public:
    explicit TCountingProbe(TProbeResult result)
        : FAnswer([result](const QString &) { return result; })
    {}
    explicit TCountingProbe(std::function<TProbeResult(const QString &)> answer)
        : FAnswer(std::move(answer))
    {}

    // The lock covers the record only. The answer is worked out outside it, so calls can overlap,
    // and an answer function must itself bear being run from several threads at once.
    TProbeResult Probe(const QString &fileName) override
    {
        {
            QMutexLocker lock(&FMutex);
            FAsked.append(fileName);
        }
        return FAnswer(fileName);
    }

    // Returns a copy taken under the lock. With several threads the names may stand in any order,
    // so tests sort them before comparing.
    QStringList Asked() const
    {
        QMutexLocker lock(&FMutex);
        return FAsked;
    }

private:
    std::function<TProbeResult(const QString &)> FAnswer;
    mutable QMutex FMutex;
    QStringList FAsked;
};

// Stands for a probe that fails by exception instead of by verdict; the check has to turn that
// into a verdict and not let it through.
class TThrowingProbe final : public IMediaProbe
{
public:
    TProbeResult Probe(const QString &) override { throw std::runtime_error("engine failed"); }
};

class FileCheck : public ::testing::Test
{
protected:
    // The file stays empty, which is enough: the scripted probes never read it, and the check only
    // needs a regular file at the path.
    QString Touch(const QString &name)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(FileCheck, ARegularFileIsWhatTheProbeSaysAndIsMeasuredWhenItOpens)
{
    using V = TProbeVerdict;
    using F = TFileVerdict;
    const QString file = Touch("a.avi");
    // A day has 24 * 60 * 60 * 1000 = 86400000 ms. So 86399999 is the longest length that is
    // measured, and one millisecond more gives 0, though the file still counts as playable.
    const struct
    {
        TProbeResult Result;
        TFileVerdict Verdict;
        qint64 DurationMSecs; // the length answered, in milliseconds
    } cases[] = {
            {{V::Ok, 3723456, 2, 2}, F::Playable, 3723456},
            {{V::Ok, 86399999, 1, 1}, F::Playable, 86399999},
            // A file with an undecodable stream is refused, but still measured.
            {{V::Partial, 1500, 2, 1}, F::Unplayable, 1500},
            {{V::Fail, 1500, 2, 0}, F::Unplayable, 0},
            {{V::NoAnswer, 1500, 1, 1}, F::NoAnswer, 0},
            // A length the file does not state, or one that is no time of day, is not measured.
            {{V::Ok, -1, 1, 1}, F::Playable, 0},
            {{V::Ok, 86400000, 1, 1}, F::Playable, 0},
            {{V::Ok, 0, 1, 1}, F::Playable, 0},
    };
    for (const auto &c : cases) {
        TCountingProbe probe(c.Result);
        const TFileCheck check = CheckFile(file, &probe);
        EXPECT_EQ(check.Verdict, c.Verdict) << Name(c.Result.Verdict);
        EXPECT_EQ(check.Duration, DayTime::FromMSecs(c.DurationMSecs))
                << Name(c.Result.Verdict) << ' ' << c.Result.DurationMSecs;
        // The mapping on its own must agree with the whole check, so that a result obtained
        // elsewhere is judged in the same way.
        EXPECT_EQ(FileCheckOf(c.Result), check) << Name(c.Result.Verdict);
    }

    TThrowingProbe throwing;
    EXPECT_EQ(CheckFile(file, &throwing), (TFileCheck{TFileVerdict::Unplayable, 0}));
    // Without a probe a regular file plays, unmeasured.
    EXPECT_EQ(CheckFile(file, nullptr), (TFileCheck{TFileVerdict::Playable, 0}));
}

TEST_F(FileCheck, WhatIsNoRegularFileIsNeverProbed)
{
    const QString fifo = Dir.filePath("pipe");
    // Opening a pipe for reading blocks until somebody writes to it, so a check that tried to open
    // this one could hang. It has to be recognised by its type.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        QString Name;
        TFileVerdict Verdict;
    } cases[] = {
            {Dir.filePath("missing.avi"), TFileVerdict::Missing},
            {Dir.path(), TFileVerdict::Missing},
            {QString(), TFileVerdict::Missing},
            {fifo, TFileVerdict::NotRegular},
            {"/dev/null", TFileVerdict::NotRegular},
    };
    // This probe would call everything playable with a length of one second, so a path that
    // reached it by mistake would show in the verdict and in the record.
    TCountingProbe probe({TProbeVerdict::Ok, 1000, 1, 1});
    for (const auto &c : cases)
        EXPECT_EQ(CheckFile(c.Name, &probe), (TFileCheck{c.Verdict, 0})) << c.Name.toStdString();
    EXPECT_TRUE(probe.Asked().isEmpty());
}

TEST_F(FileCheck, ManyFilesGetOneAnswerEachInTheOrderGivenAndEachFileIsProbedOnce)
{
    const QString a = Touch("a.avi");
    const QString b = Touch("b.avi");
    TCountingProbe probe({TProbeVerdict::Ok, 2000, 1, 1});
    // Seven names go in, with the first file three times, a folder, an empty name and a device.
    // Seven answers come out, but just two files are probed; the repeats share one result.
    const auto checks = CheckFiles({a, Dir.path(), b, a, "", "/dev/null", a}, &probe);
    ASSERT_TRUE(checks);
    const TFileCheck playable{TFileVerdict::Playable, DayTime::FromMSecs(2000)};
    const TFileCheck missing{TFileVerdict::Missing, 0};
    EXPECT_EQ(*checks,
              (std::vector<TFileCheck>{playable,
                                       missing,
                                       playable,
                                       playable,
                                       missing,
                                       {TFileVerdict::NotRegular, 0},
                                       playable}));
    QStringList asked = probe.Asked();
    asked.sort();
    EXPECT_EQ(asked, QStringList({a, b}));
    // Works without an application object: nothing turns an event loop then.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // An empty list gives an empty vector, not an empty optional. The latter is the answer of a
    // stopped check, so callers can tell the two apart.
    EXPECT_EQ(CheckFiles({}, &probe), std::vector<TFileCheck>{});
}

TEST_F(FileCheck, AStoppedCheckAnswersNothing)
{
    const QString a = Touch("a.avi");
    // The flag is set before the check begins, so neither file may reach the probe and no partial
    // list may come back.
    const std::atomic<bool> stop{true};
    TCheckFilesOptions options;
    options.Stop = &stop;
    TCountingProbe probe({TProbeVerdict::Ok, 2000, 1, 1});
    EXPECT_FALSE(CheckFiles({a, Touch("b.avi")}, &probe, options));
    EXPECT_TRUE(probe.Asked().isEmpty());
}

TEST(CheckFiles, AnswersEveryNameInOrderProbingEachFileOnce)
{
    QTemporaryDir dir;
    const auto touch = [&](const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // The temporary QFile closes at the end of the statement, leaving an empty file behind.
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    };
    const QString good = touch("good.avi");
    const QString bad = touch("bad.avi");
    const QString slow = touch("slow.avi");
    const QString odd = touch("odd.avi");
    // May run on several threads at once, which works because it only reads the captured names and
    // builds its own result. All files get 2500 ms, so differences in the measures come from the
    // verdict alone.
    TCountingProbe probe([&](const QString &fileName) {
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
    });
    // The good file stands at positions 0 and 5, to show that a repeated name gets its own answer
    // without a second probing.
    const QStringList names{
            good, dir.filePath("gone.avi"), bad, dir.path(), slow, good, odd, "/dev/null"};
    const std::optional<std::vector<TFileCheck>> checks = CheckFiles(names, &probe);
    ASSERT_TRUE(checks);
    const std::vector<TFileCheck> &measures = *checks;
    // Must hold before the loop below, which uses the same index for the measures, the expected
    // verdicts and the names.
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
    QStringList probed = probe.Asked();
    probed.sort();
    QStringList regular{good, bad, slow, odd};
    regular.sort();
    EXPECT_EQ(probed, regular);
}


// The texts are compared whole, as the user reads them, with the path in quotes. A playable file
// gives an empty string, so an empty text means that there is nothing to tell.
TEST(FileCheckText, EachVerdictHasItsMessageAndAPlayableFileNone)
{
    const QString name = "/видео/ролик.avi";
    const struct
    {
        TFileVerdict Verdict;
        QString Text;
    } cases[] = {
            {TFileVerdict::Playable, QString()},
            {TFileVerdict::Missing, "Файл \"/видео/ролик.avi\" не существует!"},
            {TFileVerdict::NotRegular, "Файл \"/видео/ролик.avi\" не является обычным файлом!"},
            {TFileVerdict::Unplayable, "Файл \"/видео/ролик.avi\" неизвестного формата!"},
            {TFileVerdict::NoAnswer, "Файл \"/видео/ролик.avi\" не отвечает!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileCheckText(name, c.Verdict), c.Text);
}
