#include "playlist/FileCheck.h"

#include "ProbePrinters.h"
#include "base/DayTime.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// Answers every file alike and counts what it was asked.
class TCountingProbe final : public IMediaProbe
{
public:
    explicit TCountingProbe(TProbeResult result)
        : FResult(result)
    {}

    TProbeResult Probe(const QString &fileName) override
    {
        QMutexLocker lock(&FMutex);
        FAsked.append(fileName);
        return FResult;
    }

    QStringList Asked() const
    {
        QMutexLocker lock(&FMutex);
        return FAsked;
    }

private:
    TProbeResult FResult;
    mutable QMutex FMutex;
    QStringList FAsked;
};

class TThrowingProbe final : public IMediaProbe
{
public:
    TProbeResult Probe(const QString &) override { throw std::runtime_error("engine failed"); }
};

class FileCheck : public ::testing::Test
{
protected:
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
    EXPECT_EQ(CheckFiles({}, &probe), std::vector<TFileCheck>{});
}

TEST_F(FileCheck, AStoppedCheckAnswersNothing)
{
    const QString a = Touch("a.avi");
    const std::atomic<bool> stop{true};
    TCheckFilesOptions options;
    options.Stop = &stop;
    TCountingProbe probe({TProbeVerdict::Ok, 2000, 1, 1});
    EXPECT_FALSE(CheckFiles({a, Touch("b.avi")}, &probe, options));
    EXPECT_TRUE(probe.Asked().isEmpty());
}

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
