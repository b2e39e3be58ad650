#pragma once

#include "CoreEventLoop.h"
#include "FakeGraph.h"
#include "FakeProbe.h"
#include "FakeTime.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "schedule/PlayRecorder.h"
#include "schedule/ReportWriter.h"
#include "schedule/Show.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

// The show on the fake engine and time of day, with red and green in the loop and news
// scheduled at 10:00:05 three times a minute apart (all 30 s long), its plays recorded into a
// log in "report" of the test's folder; the local time is the fake time of day on one date, at
// +03:00.
class TRecordedShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TPlayList playList;
        for (const char *name : {"red", "green", "news"}) {
            QFile(Dir.filePath(QString(name) + ".avi")).open(QIODevice::WriteOnly);
            TClip &clip = playList.Clips.emplace_back();
            clip.Active = true;
            clip.Caption = name;
            clip.FileName = Dir.filePath(QString(name) + ".avi");
            clip.Duration = 30.0 / 86400;
            if (QByteArray(name) == "news") {
                clip.Schedule = true;
                clip.FirstRun = Hms(10, 0, 5) / 86400000.0;
                clip.RepCount = 3;
                clip.Interval = 1;
            }
        }
        List = Dir.filePath("show.apl");
        ASSERT_TRUE(SavePlayListFile(List, playList).Ok());
        ASSERT_TRUE(Show.Load(List));
    }

    QDateTime Now() const
    {
        return QDateTime(
                Day, QTime::fromMSecsSinceStartOfDay(Time.TimeOfDayMSecs()), QTimeZone(3 * 3600));
    }

    TCoreTestApp App;
    QTemporaryDir Dir;
    QString List;
    const QDate Day{2026, 12, 14};
    TFakeGraph Graph;
    TFakeProbe Probe;
    TFakeTime Time{Hms(10, 0, 0)};
    TShow Show{Graph, Probe, Time};
    TReportWriter Writer{Dir.filePath("report"), 90};
    TPlayRecorder Recorder{Show, Writer, [this] {
                               return Now();
                           }};
};
