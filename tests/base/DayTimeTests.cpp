/*
 * Checks times held as doubles in which 1.0 is a whole day: how they are rounded to milliseconds,
 * split, printed and parsed. The expected figures are mostly whole milliseconds, since a clock
 * time is rarely exact as a binary fraction of a day. The tests share no state.
 */
#include "QtPrinters.h"
#include "base/DayTime.h"

#include <gtest/gtest.h>

using namespace DayTime;

TEST(DayTime, SumsAreRoundedToTheMillisecondBeforeTheyAreSplit)
{
    // 09:30 plus 60 minutes lands a hair below 10:30 in binary; it must read as 10:30:00.
    const double start = EncodeTime(9, 30, 0) + 60 * OneMinute;
    EXPECT_EQ(FormatTimeOfDay(start), "10:30:00");
    EXPECT_EQ(TimeOfDayMSecs(start), 37800000);

    // 0.4 ms short of midnight rounds up to 86400000 ms, which is millisecond 0 of day 1;
    // splitting before rounding would give day 0.
    const double almostMidnight = 1.0 - 0.4 * OneMSec;
    EXPECT_EQ(TimeOfDayMSecs(almostMidnight), 0) << "rounds up to the next day";
    EXPECT_EQ(Decode(almostMidnight).Days, 1);
}

TEST(DayTime, LengthsPrintWithMillisecondsAndWholeDays)
{
    const struct
    {
        double Value;
        const char *Text;
    } cases[] = {
            {0.0, "00:00:00.000"},
            {EncodeTime(10, 5, 0, 1), "10:05:00.001"},
            {EncodeTime(0, 19, 59, 999), "00:19:59.999"},
            {1.0 + EncodeTime(17, 18, 0), "1d 17:18:00.000"},
            {2.0, "2d 00:00:00.000"},
            {-EncodeTime(1, 0, 0), "-01:00:00.000"},
            {30.0 / 86400.0, "00:00:30.000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatLength(c.Value), QString::fromUtf8(c.Text)) << c.Text;
}

TEST(DayTime, TimeOfDayOfNegativeValuesTakesTheAbsoluteValue)
{
    EXPECT_EQ(TimeOfDayMSecs(-EncodeTime(1, 0, 0)), 3600000);
    // The whole day is dropped as well: 1.25 leaves 0.25 of a day, which is 6 hours.
    EXPECT_EQ(TimeOfDayMSecs(-1.25), 6 * 3600000);
}

TEST(DayTime, HugeAndBrokenValuesDoNotOverflow)
{
    // Far more milliseconds than 64 bits can count, so only the sign is checked.
    EXPECT_GT(ToMSecs(1e300), 0);
    EXPECT_LT(ToMSecs(-1e300), 0);
    EXPECT_EQ(ToMSecs(std::nan("")), 0);
    EXPECT_GE(TimeOfDayMSecs(1e300), 0);
}

TEST(DayTime, ParsesTheCommandLineTimeOfDay)
{
    const struct
    {
        const char *Text;
        // -1 stands for refused text; it cannot clash with a time, as those start at 0.
        int MSecs;
    } cases[] = {
            {"00:00:00", 0},
            {"09:00:00", 32400000},
            {"9:00:00", 32400000},
            {"23:59:59.999", 86399999},
            {"10:00:00.5", 36000500},
            {"10:00:00.05", 36000050},
            {"24:00:00", -1},
            {"10:60:00", -1},
            {"10:00", -1},
            {"10:00:00.1234", -1},
            {"", -1},
            {"ab:cd:ef", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseTimeOfDay(QString::fromUtf8(c.Text)), c.MSecs) << c.Text;
}
