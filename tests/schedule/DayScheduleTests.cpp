/*
 * Takes one TDaySchedule through a fill and an emptying by Replace, noting the row count inside
 * each signal's handler, and checks lookups by row and by schedule ID in between.
 */
#include "QtPrinters.h"
#include "schedule/DaySchedule.h"

#include <gtest/gtest.h>

TEST(DaySchedule, RowsTellTheirKindAndNumbersLeadToTheirRows)
{
    TDaySchedule s;
    std::vector<TScheduleRow> rows(3);
    // Times are fractions of a day, and each row starts where the one before it ends: a gap up to
    // 0.25 (06:00), a clip of 0.001, then a gap from 0.251.
    rows[0] = {ConstantListText(), ConstantListText(), 0.0, 0.25, 0, 7, {}};
    rows[1] = {
            QStringLiteral("news"), QStringLiteral("/srv/news.mp4"), 0.25, 0.001, 3, 9, "06:00:00"};
    rows[2] = {ConstantListText(), ConstantListText(), 0.251, std::nullopt, 0, 8, {}};
    QStringList heard;
    // Count is read while the signal runs, so 0 here and 3 below show that the old rows still
    // stand before the swap.
    QObject::connect(&s, &TDaySchedule::AboutToBeReplaced, [&] {
        heard << QStringLiteral("AboutToReplace:%1").arg(s.Count());
    });
    QObject::connect(&s, &TDaySchedule::Replaced, [&] {
        heard << QStringLiteral("Replaced:%1").arg(s.Count());
    });
    s.Replace(rows);
    EXPECT_EQ(heard, QStringList({"AboutToReplace:0", "Replaced:3"}));
    EXPECT_EQ(s.Rows(), rows);
    EXPECT_TRUE(s.At(0).IsGap());
    EXPECT_FALSE(s.At(1).IsGap());
    EXPECT_EQ(s.RowOfScheduleID(9), 1);
    EXPECT_EQ(s.RowOfScheduleID(10), -1);
    EXPECT_EQ(s.At(1).FileID, 3);
    EXPECT_EQ(s.At(1).FileName, "/srv/news.mp4");
    EXPECT_TRUE(s.At(1).Duration.has_value());
    EXPECT_FALSE(s.At(2).Duration.has_value()) << "the trailing gap has no end";
    EXPECT_EQ(s.At(2).FromTime, 0.251);
    EXPECT_EQ(s.At(1).ScheduleID, 9);
    EXPECT_EQ(s.At(1).Caption, "news");

    s.Replace({});
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(heard.last(), "Replaced:0");
}
