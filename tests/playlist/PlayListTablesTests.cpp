/*
 * Checks the in-memory tables for the file list and the schedule: their field order and labels,
 * the copying between TPlayList and the file table in both directions, and the look-ups by row and
 * by number. A sample of three clips goes through FillFileList into an opened table, and
 * FillPlayList brings it back for comparison. Rows count from 0, while RecNo and FileID count from
 * 1. A row or number that is not there gives false, 0, -1 or an empty text.
 */
#include "QtPrinters.h"
#include "playlist/PlayListTables.h"

#include <gtest/gtest.h>

using F = TFileListTable;

namespace {
// Appends three clips without clearing the list first. Clip 0 is active, clip 1 is inactive, and
// clip 2 is active and scheduled, which gives the tests one row of each kind.
void FillSample(TPlayList &p)
{
    for (int i = 0; i < 3; ++i) {
        TClip &item = p.Clips.emplace_back();
        item.Active = i != 1;
        item.Caption = QStringLiteral("Ролик %1").arg(i);
        item.FileName = QStringLiteral("/srv/video/%1.mp4").arg(i);
        item.Schedule = i == 2;
        item.FirstRun = i * 0.125;
        item.RepCount = i * 3;
        // Runs 0, -1, -2, so a copy that loses the sign is noticed.
        item.Interval = -i;
        // Lengths are fractions of a day: clip 2 gets 2 / 86400, which is two seconds.
        item.Duration = i / 86400.0;
    }
}
} // namespace

TEST(PlayListTables, FieldsStandInTheirOrderWithTheirLabels)
{
    const TFileListTable files;
    const QStringList fileFields = {"Active",
                                    "FileName",
                                    "Caption",
                                    "Schedule",
                                    "FirstRun",
                                    "RepCount",
                                    "Interval",
                                    "Duration",
                                    "FileID",
                                    "ParentID"};
    // Has to stop the test on a mismatch, since the loop below indexes fileFields by the table's
    // own count.
    ASSERT_EQ(files.FieldCount(), fileFields.size());
    for (int i = 0; i < files.FieldCount(); ++i)
        EXPECT_EQ(files.FieldDef(i).Name, fileFields[i]);
    // The enumerators serve as positions for FieldDef, so their order must agree with the names
    // checked above.
    EXPECT_EQ(files.FieldDef(F::Schedule).DisplayLabel, QStringLiteral("По расписанию"));
    EXPECT_EQ(files.FieldDef(F::Duration).DisplayFormat, "HH:nn:ss.zzz");
    EXPECT_EQ(files.FieldDef(F::Caption).Size, 255);
    EXPECT_EQ(files.FieldDef(F::FileName).Size, 0) << "paths are kept whole";

    using S = TScheduleTable;
    const TScheduleTable schedule;
    const QStringList scheduleFields = {
            "Caption", "FileName", "FromTime", "Duration", "FileID", "ScheduleID", "FromTimeText"};
    ASSERT_EQ(schedule.FieldCount(), scheduleFields.size());
    for (int i = 0; i < schedule.FieldCount(); ++i)
        EXPECT_EQ(schedule.FieldDef(i).Name, scheduleFields[i]);
    EXPECT_EQ(schedule.FieldDef(S::FromTime).DisplayLabel, QStringLiteral("Время начала"));
    EXPECT_EQ(schedule.FieldDef(S::ScheduleID).Type, TFieldType::AutoInc);
    EXPECT_EQ(schedule.FieldDef(S::FromTimeText).Size, 20);
}

TEST(PlayListTables, ANewItemIsEmpty)
{
    TPlayList p;
    const TClip &item = p.Clips.emplace_back();
    EXPECT_FALSE(item.Active);
    EXPECT_FALSE(item.Schedule);
    EXPECT_EQ(item.RepCount, 0);
    EXPECT_EQ(item.Interval, 0);
    EXPECT_EQ(item.FirstRun, 0.0);
    EXPECT_EQ(item.Duration, 0.0);
    EXPECT_TRUE(item.Caption.isEmpty());
    EXPECT_TRUE(item.FileName.isEmpty());
}

TEST(PlayListTables, ItemsAndRowsCopyBothWaysFieldForField)
{
    TPlayList source;
    FillSample(source);
    TFileListTable t;
    t.Open();
    FillFileList(source, t);
    ASSERT_EQ(t.RecordCount(), 3);
    // Filling leaves the cursor on the first record, not on the last one appended.
    EXPECT_EQ(t.RecNo(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(i, F::FileID)), i + 1);

    TPlayList copy;
    copy.Clips.emplace_back(); // stale items are cleared first
    FillPlayList(t, copy);
    EXPECT_EQ(copy.Clips, source.Clips);
}

TEST(PlayListTables, LoadingRenumbersAndSkipsWhatTheCallerRefuses)
{
    TPlayList source;
    FillSample(source);
    TFileListTable t;
    t.Open();
    FillFileList(source, t);
    // The second fill replaces the three rows of the first, giving 2 rows and not 5. The filter
    // refuses clip 1, whose path is /srv/video/1.mp4.
    FillFileList(source, t, [](const TClip &item) { return !item.FileName.endsWith("1.mp4"); });
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(0, F::FileID)), 1);
    // Clip 2 takes the number 2 and not 3: refused clips use up no number.
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(1, F::FileID)), 2);
    EXPECT_EQ(TMemTable::ToString(t.ValueAt(1, F::Caption)), QStringLiteral("Ролик 2"));
}

TEST(PlayListTables, RowsTellTheirKindAndNumbersLeadToTheirRows)
{
    TPlayList source;
    FillSample(source); // active, inactive, active and scheduled
    TFileListTable t;
    t.Open();
    FillFileList(source, t);
    // A constant row is active and not scheduled. Row 1 fails on the first condition and row 2 on
    // the second.
    EXPECT_TRUE(t.IsConstantRow(0));
    EXPECT_FALSE(t.IsConstantRow(1));
    EXPECT_FALSE(t.IsConstantRow(2));
    EXPECT_FALSE(t.IsConstantRow(3)) << "past the end";
    EXPECT_EQ(t.FirstConstantRow(), 0);
    EXPECT_EQ(t.RowOfFileID(3), 2);
    EXPECT_EQ(t.RowOfFileID(42), -1);
    // Numbers start at 1, so 0 can stand for a row that does not exist.
    EXPECT_EQ(t.FileIDAt(3), 0);
    EXPECT_TRUE(t.CaptionAt(-1).isEmpty());
    // A field is changed between Edit and Post, on the record under the cursor. Scheduling row 0
    // takes away the only constant row, so the search below finds none.
    t.First();
    t.Edit();
    t.SetAsBoolean(F::Schedule, true);
    t.Post();
    EXPECT_EQ(t.FirstConstantRow(), -1);

    TScheduleTable s;
    s.Open();
    // Six values for seven fields: FromTimeText is left out. A gap row carries the constant list's
    // text and FileID 0. The schedule numbers run 7, 9, 8, so a look-up by number cannot pass by
    // using the position.
    s.AppendRecord({ConstantListText(), ConstantListText(), 0.0, 0.25, 0, 7});
    s.AppendRecord({QStringLiteral("news"), QStringLiteral("/srv/news.mp4"), 0.25, 0.001, 3, 9});
    // Starts at 0.25 + 0.001 = 0.251, where the clip before it ends.
    s.AppendRecord({ConstantListText(), ConstantListText(), 0.251, QVariant(), 0, 8});
    EXPECT_TRUE(s.IsGapRow(0));
    EXPECT_FALSE(s.IsGapRow(1));
    EXPECT_EQ(s.RowOfScheduleID(9), 1);
    EXPECT_EQ(s.RowOfScheduleID(10), -1);
    EXPECT_EQ(s.FileIDAt(1), 3);
    EXPECT_EQ(s.FileNameAt(1), "/srv/news.mp4");
    EXPECT_TRUE(s.HasDurationAt(1));
    EXPECT_FALSE(s.HasDurationAt(2)) << "the trailing gap has no end";
    // A missing length reads as 0.0, the same as a length of zero; only HasDurationAt tells them
    // apart.
    EXPECT_EQ(s.DurationAt(2), 0.0);
    EXPECT_EQ(s.FromTimeAt(2), 0.251);
    EXPECT_EQ(s.ScheduleIDAt(1), 9);
    EXPECT_EQ(s.CaptionAt(1), "news");
}
