/*
 * Checks the off-hours text and the choice of a monitor, each by tables of cases. TOffHours parses
 * ranges of dark time and then answers, for a millisecond of the day, whether it is dark and how
 * long until that changes. MatchMonitor takes a stored binding and gives the index of the present
 * monitor that fits it best, or -1.
 */
#include "QtPrinters.h"
#include "playlist/MonitorBinding.h"
#include "playlist/OffHours.h"

#include <gtest/gtest.h>

namespace {

// Seconds since midnight; Secs(0, 30) is half an hour, 1800.
int Secs(int h, int m, int s = 0)
{
    return (h * 60 + m) * 60 + s;
}

TEST(OffHoursTest, ReadsRangesAndWritesThemBack)
{
    const struct
    {
        const char *Text;
        std::vector<TOffHours::TRange> Ranges;
        // The text in its normal form: hours padded to two digits, ranges parted by a comma and a
        // space, seconds shown only where they are needed. An end of 24:00 is stored as 0 and
        // written back as 24:00.
        const char *Back;
    } cases[] = {
            {"", {}, ""},
            {"  ", {}, ""},
            {"23:00-07:00", {{Secs(23, 0), Secs(7, 0)}}, "23:00-07:00"},
            {"8:30-9:00; 12:00-12:30,22:00-24:00",
             {{Secs(8, 30), Secs(9, 0)}, {Secs(12, 0), Secs(12, 30)}, {Secs(22, 0), 0}},
             "08:30-09:00, 12:00-12:30, 22:00-24:00"},
            {"00:00:30-00:01:15", {{30, 75}}, "00:00:30-00:01:15"},
    };
    for (const auto &c : cases) {
        const TResult<TOffHours> hours = TOffHours::Parse(QString::fromUtf8(c.Text));
        ASSERT_TRUE(hours.IsOk()) << c.Text << ": " << hours.Error().toStdString();
        EXPECT_EQ(hours.Value().Ranges(), c.Ranges) << c.Text;
        EXPECT_EQ(hours.Value().Text(), QString::fromUtf8(c.Back)) << c.Text;
        EXPECT_EQ(TOffHours::Parse(hours.Value().Text()).Value(), hours.Value()) << c.Text;
    }
    // 24:00 is refused as a start though it is allowed as an end, and so is a range of no length.
    // The last text has an en dash in place of the hyphen.
    for (const char *bad : {"23:00", "23:00-", "-07:00", "25:00-07:00", "23:60-07:00",
                            "ночью", "07:00-07:00", "24:00-01:00", "23:00–07:00"}) {
        const TResult<TOffHours> hours = TOffHours::Parse(QString::fromUtf8(bad));
        EXPECT_FALSE(hours.IsOk()) << bad;
        EXPECT_FALSE(hours.Error().isEmpty()) << bad;
    }
}

TEST(OffHoursTest, TellsDarkAndTheNextChangeAcrossMidnight)
{
    // The ranges are given out of order, and the first one ends on the next day.
    const TOffHours hours = TOffHours::Parse(u"23:00-07:00, 12:00-12:30").TakeValue();
    const struct
    {
        int At;
        bool Dark;
        // The start of a range is dark and its end is not: at 07:00 the next change is noon, 5
        // hours on. At 23:00 it is 07:00, 8 hours on, with no change at midnight.
        int ToChange; // ms
    } cases[] = {
            {Secs(6, 59, 59), true, 1000},
            {Secs(7, 0), false, Secs(5, 0) * 1000},
            {Secs(12, 0), true, Secs(0, 30) * 1000},
            {Secs(12, 30), false, Secs(10, 30) * 1000},
            {Secs(22, 59, 59), false, 1000},
            {Secs(23, 0), true, Secs(8, 0) * 1000},
            {Secs(0, 0), true, Secs(7, 0) * 1000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hours.IsDark(c.At * 1000), c.Dark) << c.At;
        EXPECT_EQ(hours.MSecsToChange(c.At * 1000), c.ToChange) << c.At;
    }
    // Half a second into a second counts from there.
    EXPECT_EQ(hours.MSecsToChange(Secs(6, 59, 59) * 1000 + 500), 500);
    // Without ranges there is no change to wait for, which -1 stands for.
    EXPECT_EQ(TOffHours().MSecsToChange(0), -1);
    EXPECT_FALSE(TOffHours().IsDark(0));
    // Ranges that cover the whole day never change.
    const TOffHours always = TOffHours::Parse(u"00:00-12:00 12:00-24:00").TakeValue();
    EXPECT_TRUE(always.IsDark(Secs(18, 0) * 1000));
    // The ranges meet at noon and at midnight, and neither joint counts as a change.
    EXPECT_EQ(always.MSecsToChange(0), -1);
}

TEST(MonitorBindingTest, FindsThePanelBySerialThenModelThenConnector)
{
    // The first two share a model, so only the serial or the connector tells them apart. The third
    // has no serial, and the empty binding below must not match it by that.
    const std::vector<TMonitorId> present = {
            {"HDMI-1", "DELL P2419H", "ABC123"},
            {"DP-1", "DELL P2419H", "XYZ789"},
            {"DP-2", "LG 24MK600", ""},
    };
    const struct
    {
        TMonitorId Bound;
        int Expected;
        const char *Why;
    } cases[] = {
            {{"DP-2", "DELL P2419H", "XYZ789"}, 1, "the same panel on another connector"},
            {{"HDMI-1", "DELL P2419H-", "ABC123-"}, 0, "Qt's trailing dashes"},
            {{"DP-1", "DELL P2419H", "NEW000"}, 1, "a swapped panel of the model, same connector"},
            {{"HDMI-2", "DELL P2419H", "NEW000"}, 0, "of the model, the first when no connector fits"},
            {{"DP-2", "SAMSUNG", "S1"}, 2, "another model in its place"},
            {{"HDMI-9", "SAMSUNG", "S1"}, -1, "nothing like it"},
            {{"", "", ""}, -1, "an empty binding"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchMonitor(c.Bound, present), c.Expected) << c.Why;
}

} // namespace
