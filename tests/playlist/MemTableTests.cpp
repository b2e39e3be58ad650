/*
 * Checks an in-memory table that works like a dataset: a cursor, an Edit or Insert state opened
 * before fields are written, and Post or Cancel to end it. The file list and schedule tables serve
 * as examples, mostly with rows captioned 1, 2, 3, so that an order can be read off the captions.
 * Record numbers, as in RecNo and the target of a move, count from one, while ValueAt, BookmarkAt
 * and FindRow count rows from zero. Listeners are told of changes, and a recorder writes these
 * calls down to check their order.
 */
#include "QtPrinters.h"
#include "playlist/MemTable.h"
#include "playlist/PlayListTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using F = TFileListTable;

// Fields can be written only between Append and Post. The new row goes to the end and is the
// current one afterwards.
void AppendFile(TFileListTable &t,
                const QString &caption,
                bool active = true,
                bool schedule = false)
{
    t.Append();
    t.SetAsBoolean(F::Active, active);
    t.SetAsString(F::Caption, caption);
    t.SetAsBoolean(F::Schedule, schedule);
    t.Post();
}

// Reads by row index, so the cursor stays where it is and a pending edit is not posted by looking.
QStringList Captions(const TFileListTable &t)
{
    QStringList out;
    for (int i = 0; i < t.RecordCount(); ++i)
        out << TMemTable::ToString(t.ValueAt(i, F::Caption));
    return out;
}

// In a fresh table the caption of each row equals its record number and its FileID, which lets
// tests name rows by number. The cursor ends on the last row.
TFileListTable &Numbered(TFileListTable &t, int count)
{
    t.Open();
    for (int i = 1; i <= count; ++i)
        AppendFile(t, QString::number(i));
    return t;
}

// Records every notification as a short word, to check what a listener sees and when.
class TRecorder final : public TMemTableListener
{
public:
    QStringList Events;
    // Runs after the event is recorded, so whatever the handler sets off appears later in Events.
    std::function<void(TMemTable &, int)> OnDataChange;

    void AfterInsert(TMemTable &) override { Events << "AfterInsert"; }
    void AfterEdit(TMemTable &) override { Events << "AfterEdit"; }
    void AfterPost(TMemTable &) override { Events << "AfterPost"; }
    void AfterDelete(TMemTable &) override { Events << "AfterDelete"; }
    void AfterScroll(TMemTable &) override { Events << "AfterScroll"; }
    // The field is an index when one field was written and -1 when the change is not about a
    // single field.
    void DataChange(TMemTable &t, int field) override
    {
        Events << QStringLiteral("DataChange(%1)").arg(field);
        if (OnDataChange)
            OnDataChange(t, field);
    }
    void BeginInsertRow(TMemTable &, int row) override
    {
        Events << QStringLiteral("BeginInsert(%1)").arg(row);
    }
    void BeginRemoveRow(TMemTable &, int row) override
    {
        Events << QStringLiteral("BeginRemove(%1)").arg(row);
    }
    void BeginLayoutChange(TMemTable &) override { Events << "BeginLayoutChange"; }
    void BeginReset(TMemTable &) override { Events << "BeginReset"; }
    void EndReset(TMemTable &) override { Events << "EndReset"; }
};

} // namespace

TEST(MemTable, FileIDsNumberFromOneAndRestartWhenEmptied)
{
    TFileListTable t;
    Numbered(t, 4);
    t.SetRecNo(2);
    t.Delete();
    // The table is back to four rows, so the new one is at index 3, yet its number is 5: numbers
    // follow the count of rows ever added, not the rows present.
    AppendFile(t, "5");
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(3, F::FileID)), 5)
            << "deleting a row does not reuse numbers";

    t.EmptyTable();
    for (int i = 0; i < 3; ++i)
        AppendFile(t, "x");
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(0, F::FileID)), 1);
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(1, F::FileID)), 2);
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(2, F::FileID)), 3);
}

TEST(MemTable, TextsAreCutAtTheFieldSizeAndAtNulButPathsStayWhole)
{
    TFileListTable t;
    t.Open();
    t.Append();
    const QString longText(300, QLatin1Char('a'));
    t.SetAsString(F::Caption, longText);
    t.SetAsString(F::FileName, QStringLiteral("/srv/") + longText);
    t.Post();
    // The caption is cut from 300 to 255 characters, while the path keeps its 5 + 300 = 305.
    EXPECT_EQ(t.AsString(F::Caption), longText.left(255));
    EXPECT_EQ(t.AsString(F::FileName).size(), 305);

    t.Edit();
    t.SetAsString(F::Caption, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    t.Post();
    EXPECT_EQ(t.AsString(F::Caption), QStringLiteral("ab"));

    // A cut never splits a surrogate pair.
    t.Edit();
    // The emoji takes two UTF-16 units, which makes 256 in all. A cut at 255 would leave half of
    // it, so the whole character goes and 254 remain.
    t.SetAsString(F::Caption, QString(254, QLatin1Char('b')) + QStringLiteral("\U0001F600"));
    t.Post();
    EXPECT_EQ(t.AsString(F::Caption), QString(254, QLatin1Char('b')));
}

TEST(MemTable, EmptyFieldsReadAsZeroValues)
{
    TFileListTable t;
    t.Open();
    t.Append();
    t.Post();
    // The field is still known to be empty; only the typed readers turn that into false, 0 or an
    // empty text. FileID is the exception, as the table fills it in itself.
    EXPECT_TRUE(t.IsNull(F::Active));
    EXPECT_FALSE(t.AsBoolean(F::Active));
    EXPECT_EQ(t.AsInteger(F::RepCount), 0);
    EXPECT_EQ(t.AsString(F::Caption), QString());
    EXPECT_EQ(t.AsDateTime(F::FirstRun), 0.0);
    EXPECT_EQ(t.AsInteger(F::FileID), 1);
}

TEST(MemTable, FieldsByNameIgnoreAsciiCase)
{
    TFileListTable t;
    EXPECT_EQ(t.FindField("caption"), F::Caption);
    EXPECT_EQ(t.FindField("FILEID"), F::FileID);
    EXPECT_EQ(t.FindField("Nope"), -1);
    t.Open();
    t.Append();
    t.SetValue("repcount", 7);
    t.Post();
    EXPECT_EQ(t.Value("RepCount").toInt(), 7);
}

TEST(MemTable, WritesNeedEditOrInsertStateAndKeysAreReadOnly)
{
    TFileListTable t;
    Numbered(t, 1);
    // Post has returned the table to the Browse state, so the write is refused by its return value
    // and the row keeps its text.
    EXPECT_FALSE(t.SetAsString(F::Caption, "changed"));
    EXPECT_EQ(t.AsString(F::Caption), "1");
    t.Edit();
    // The table is in the Edit state now, so this refusal is due to the key field alone.
    EXPECT_FALSE(t.SetAsInteger(F::FileID, 99));
    t.Post();
    EXPECT_EQ(t.AsInteger(F::FileID), 1);
}

TEST(MemTable, NavigationWalksEveryRowOnceAndIgnoresBadRecNo)
{
    TFileListTable t;
    Numbered(t, 3);
    QStringList seen;
    for (t.First(); !t.Eof(); t.Next())
        seen << t.AsString(F::Caption);
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    // Running past the end sets Eof but leaves the cursor on the last record.
    EXPECT_EQ(t.RecNo(), 3);

    for (int bad : {0, -1, 4}) {
        t.SetRecNo(bad);
        EXPECT_EQ(t.RecNo(), 3) << bad;
    }
    t.SetRecNo(2);
    EXPECT_EQ(t.AsString(F::Caption), "2");

    TFileListTable empty;
    empty.Open();
    empty.First();
    EXPECT_TRUE(empty.Eof());
    // Record 0 stands for no current record, which is why it is not a number that SetRecNo
    // accepts.
    EXPECT_EQ(empty.RecNo(), 0);
}

TEST(MemTable, LocateMovesToTheFirstMatchOrStays)
{
    TFileListTable t;
    Numbered(t, 3);
    t.First();
    EXPECT_TRUE(t.Locate(F::FileID, 3));
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.Locate(F::FileID, 42));
    // A failed search leaves the cursor where the last successful one put it.
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_TRUE(t.Locate("Caption", "2"));
    EXPECT_EQ(t.RecNo(), 2);
}

TEST(MemTable, FindRowNamesTheFirstMatchWithoutMovingOrPosting)
{
    TFileListTable t;
    Numbered(t, 3);
    AppendFile(t, "2");
    t.SetRecNo(3);
    t.Edit();
    t.SetAsString(F::FileName, "/srv/typed.mp4");
    // Listens only from here on, after the edit was begun, so any event in it would come from
    // FindRow itself.
    TRecorder heard;
    t.AddListener(&heard);
    // Rows count from zero here, so FileID 3 is found at row 2. An empty field differs from a
    // stored zero: Duration matches an empty value but not 0.0. A field index outside the table
    // finds nothing.
    const struct
    {
        int Field;
        QVariant Value;
        int Row;
    } cases[] = {
            {F::FileID, 3, 2},
            {F::FileID, 42, -1},
            {F::FileID, "3", 2},                // compared as the field's type, as Locate does
            {F::Caption, "2", 1},               // the first of two
            {F::FileName, "/srv/typed.mp4", 2}, // the edit not yet posted
            {F::Duration, QVariant(), 0},       // an empty field matches an empty value
            {F::Duration, 0.0, -1},
            {-1, 3, -1},
            {F::FieldTotal, 3, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.FindRow(c.Field, c.Value), c.Row)
                << c.Field << " " << c.Value.toString().toStdString();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(t.State(), TDataSetState::Edit);
    EXPECT_TRUE(heard.Events.isEmpty()) << heard.Events.join(' ').toStdString();
    t.RemoveListener(&heard);
}

TEST(MemTable, InsertGoesBeforeTheCurrentRowAndAppendToTheEnd)
{
    TFileListTable t;
    Numbered(t, 3);
    t.SetRecNo(2);
    // The new row takes record 2 and pushes the old one down to 3. The cursor stays on it, so the
    // next Insert goes above "a".
    t.Insert();
    t.SetAsString(F::Caption, "a");
    t.Post();
    EXPECT_EQ(t.RecNo(), 2);
    // Each further insert lands above the previous one.
    t.Insert();
    t.SetAsString(F::Caption, "b");
    t.Post();
    AppendFile(t, "z");
    EXPECT_EQ(Captions(t), QStringList({"1", "b", "a", "2", "3", "z"}));
    EXPECT_EQ(t.RecNo(), 6);
}

TEST(MemTable, CancelUndoesAnEditOrDropsANewRow)
{
    TFileListTable t;
    Numbered(t, 2);
    t.SetRecNo(1);
    t.Edit();
    t.SetAsString(F::Caption, "changed");
    t.Cancel();
    EXPECT_EQ(t.AsString(F::Caption), "1");

    t.Append();
    t.SetAsString(F::Caption, "new");
    // The row was never posted, so cancelling removes it altogether instead of restoring earlier
    // values.
    t.Cancel();
    EXPECT_EQ(Captions(t), QStringList({"1", "2"}));
    EXPECT_EQ(t.State(), TDataSetState::Browse);

    // Moving away posts a pending row, as the grid does.
    t.Append();
    t.SetAsString(F::Caption, "kept");
    t.First();
    EXPECT_EQ(Captions(t), QStringList({"1", "2", "kept"}));
    // The cancelled row used up no number: the next row posted gets 3.
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(2, F::FileID)), 3);
}

TEST(MemTable, DeleteLeavesTheCursorOnTheNextRow)
{
    TFileListTable t;
    Numbered(t, 3);
    t.SetRecNo(2);
    // Row "2" goes and the cursor lands on "3". Deleting that leaves no row below, so the cursor
    // falls back to "1", and after the last deletion there is no current record.
    t.Delete();
    EXPECT_EQ(t.AsString(F::Caption), "3");
    t.Delete();
    EXPECT_EQ(t.AsString(F::Caption), "1");
    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.RecNo(), 0);
    t.Delete(); // nothing left: harmless
}

TEST(MemTable, SortIsStableAscendingWithEmptyValuesFirst)
{
    TScheduleTable t;
    t.Open();
    // "c" and "b" share 0.5 and must stay in that order, and "n" has no time at all, so it sorts
    // before 0.1.
    const std::vector<std::pair<QString, QVariant>> rows
            = {{"c", 0.5}, {"a", 0.25}, {"n", QVariant()}, {"b", 0.5}, {"d", 0.1}};
    for (const auto &[caption, from] : rows) {
        t.Append();
        t.SetAsString(TScheduleTable::Caption, caption);
        t.SetValue(TScheduleTable::FromTime, from);
        t.Post();
    }
    t.SetRecNo(2); // "a"
    t.SortByField(TScheduleTable::FromTime);
    QStringList order;
    for (int i = 0; i < t.RecordCount(); ++i)
        order << TMemTable::ToString(t.ValueAt(i, TScheduleTable::Caption));
    EXPECT_EQ(order, QStringList({"n", "d", "a", "c", "b"}));
    // The cursor follows its row, not its position: "a" was record 2 before the sort and is record
    // 3 after it.
    EXPECT_EQ(t.AsString(TScheduleTable::Caption), "a");
}

struct TMoveCase
{
    std::vector<int> Selected; // record numbers
    int Target;
    QStringList Expected;
};

// GoogleTest finds this overload by the type's namespace and uses it to show a failing case;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const TMoveCase &c, std::ostream *os)
{
    *os << "rows";
    for (int r : c.Selected)
        *os << ' ' << r;
    *os << " to " << c.Target;
}

class MemTableMove : public ::testing::TestWithParam<TMoveCase>
{};

TEST_P(MemTableMove, SelectedRowsKeepTheirOrder)
{
    const TMoveCase &c = GetParam();
    TFileListTable t;
    Numbered(t, 10);
    // The marks are taken before the move because record numbers change with it. They must still
    // be valid afterwards.
    std::vector<TBookmark> marks;
    for (int recNo : c.Selected)
        marks.push_back(t.BookmarkAt(recNo - 1));
    ASSERT_TRUE(t.MoveRecords(marks, c.Target, true));
    EXPECT_EQ(Captions(t).join(','), "1,2,3,4,5,6,7,8,9,10") << "a check moves nothing";
    ASSERT_TRUE(t.MoveRecords(marks, c.Target, false));
    EXPECT_EQ(Captions(t), c.Expected);
    for (TBookmark b : marks)
        EXPECT_TRUE(t.BookmarkValid(b));
}

// Moving 2 and 9 to 5 goes from the last row up: 9 is put at position 5, then 2 is taken from
// above it, which pulls 9 up to position 4, and 2 goes in right before it. The result is 1, 3, 4,
// 2, 9, 5.
INSTANTIATE_TEST_SUITE_P(
        Cases,
        MemTableMove,
        ::testing::Values(TMoveCase{{3, 4}, 8, {"1", "2", "5", "6", "7", "8", "3", "4", "9", "10"}},
                          TMoveCase{{7, 8}, 3, {"1", "2", "7", "8", "3", "4", "5", "6", "9", "10"}},
                          TMoveCase{{1}, 10, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "1"}},
                          TMoveCase{{10}, 1, {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
                          TMoveCase{{2, 9}, 5, {"1", "3", "4", "2", "9", "5", "6", "7", "8", "10"}},
                          TMoveCase{{5}, 5, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

// Against the rule worked out row by row on a plain list: every selected row, from the last
// to the first, taken out and put back at the position, which each row after the first that
// stands above it pulls up by one.
TEST(MemTable, MovesOfManyRowsMatchTheRowByRowRule)
{
    // The fixed seed repeats the same random numbers on each run, so a failing trial can be found
    // again by its number.
    std::mt19937 random(20261213);
    for (int trial = 0; trial < 300; ++trial) {
        const int count = 1 + int(random() % 40);
        TFileListTable t;
        Numbered(t, count);
        std::vector<int> selected;
        for (int row = 0; row < count; ++row) {
            if (random() % 3 == 0)
                selected.push_back(row);
        }
        // A move of no rows is refused, so at least one row has to be selected.
        if (selected.empty())
            selected.push_back(int(random() % count));
        const int target = 1 + int(random() % count);
        QStringList expected = Captions(t);
        int position = target - 1;
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            // Captions are unique and equal the row's first position plus one, so the row is found
            // wherever earlier steps have moved it.
            const QString name = QString::number(*it + 1);
            const int from = int(expected.indexOf(name));
            // The first row handled, the lowest selected, goes exactly to the target. A later one
            // taken from above the position shifts the rows already placed up by one, so the
            // position follows them.
            if (it != selected.rbegin() && from < position)
                --position;
            expected.removeAt(from);
            expected.insert(position, name);
        }
        std::vector<TBookmark> marks;
        for (const int row : selected)
            marks.push_back(t.BookmarkAt(row));
        // Given in any order, and one twice.
        std::shuffle(marks.begin(), marks.end(), random);
        // With the first mark repeated, the move must neither take the row twice nor count it
        // twice.
        marks.push_back(marks.front());
        t.SetRecNo(1 + int(random() % count));
        const TBookmark current = t.GetBookmark();
        ASSERT_TRUE(t.MoveRecords(marks, target, false));
        ASSERT_EQ(Captions(t), expected) << "trial " << trial;
        EXPECT_EQ(t.GetBookmark(), current) << "the cursor stays on its row";
    }
}

TEST(MemTable, MoveRefusesWhatCannotBeMoved)
{
    TFileListTable t;
    Numbered(t, 3);
    const std::vector<TBookmark> first = {t.BookmarkAt(0)};
    // Refused in turn are no rows at all, a mark that belongs to no row, and targets on either
    // side of the valid records 1 to 3.
    EXPECT_FALSE(t.MoveRecords({}, 2, true));
    EXPECT_FALSE(t.MoveRecords({12345}, 2, false));
    EXPECT_FALSE(t.MoveRecords(first, 0, false));
    EXPECT_FALSE(t.MoveRecords(first, 4, false));
    EXPECT_EQ(Captions(t), QStringList({"1", "2", "3"}));
}

TEST(MemTable, DatasetEventsAlwaysArriveDisplayEventsWaitForEnable)
{
    TFileListTable t;
    t.Open();
    TRecorder r;
    t.AddListener(&r);

    t.Append();
    t.SetAsString(F::Caption, "x");
    t.Post();
    // The warning about the insertion comes before the row exists and AfterInsert follows it.
    // Writing the caption then reports that field by its index 2, and Post ends with a refresh
    // that names no field.
    EXPECT_EQ(r.Events,
              QStringList({"BeginInsert(0)",
                           "AfterInsert",
                           "DataChange(-1)",
                           "DataChange(2)",
                           "AfterPost",
                           "DataChange(-1)"}));

    r.Events.clear();
    // Disabling nests: two calls need two calls of EnableControls, so the first of them below must
    // bring no display event.
    t.DisableControls();
    t.DisableControls();
    t.Append();
    t.Post();
    t.Edit();
    t.SetAsBoolean(F::Active, true);
    t.Post();
    t.EnableControls();
    EXPECT_EQ(r.Events, QStringList({"AfterInsert", "AfterPost", "AfterEdit", "AfterPost"}));
    t.EnableControls();
    // The first four entries are the dataset events that came through while disabled. The two
    // appended and posted changes are then summed up as a single reset instead of being replayed.
    EXPECT_EQ(r.Events.mid(4), QStringList({"BeginReset", "EndReset", "DataChange(-1)"}));

    // Without structural change, enabling only refreshes.
    r.Events.clear();
    // Moving the cursor changes no rows, so no reset is needed here.
    t.DisableControls();
    t.First();
    t.EnableControls();
    EXPECT_EQ(r.Events, QStringList({"AfterScroll", "DataChange(-1)"}));
    t.RemoveListener(&r);
}

TEST(MemTable, AListenerMayPostFromADataChange)
{
    // The file grid's check boxes post at once from the data-change handler.
    TFileListTable t;
    Numbered(t, 1);
    TRecorder r;
    r.OnDataChange = [](TMemTable &table, int field) {
        // Post raises a DataChange too, but with field -1 and after the state has changed, so the
        // two conditions keep the handler from calling itself again.
        if (field == F::Active && table.State() == TDataSetState::Edit)
            table.Post();
    };
    t.AddListener(&r);
    t.Edit();
    t.SetAsBoolean(F::Active, false);
    // The write returns with the record already posted from inside the handler, so the table must
    // cope with its state changing during its own notification.
    EXPECT_EQ(t.State(), TDataSetState::Browse);
    EXPECT_FALSE(t.AsBoolean(F::Active));
    t.RemoveListener(&r);
}

TEST(MemTable, AppendRecordPostsAWholeRowAndKeepsGivenKeys)
{
    TScheduleTable t;
    t.Open();
    TRecorder r;
    t.AddListener(&r);
    using S = TScheduleTable;
    // One value per field, all empty to begin with; those not filled in below stay empty in the
    // record.
    std::vector<QVariant> row(S::FieldTotal);
    row[S::Caption] = QString(300, QLatin1Char('x'));
    row[S::FromTime] = 1; // an integer given to a date-time field
    // A key is refused when written to a field of an existing row, but here it is taken as given,
    // and numbering continues from it.
    row[S::ScheduleID] = 7;
    t.AppendRecord(row);
    // Fewer values than fields are allowed, and the rest, Duration among them, stay empty.
    t.AppendRecord({QStringLiteral("next")});
    t.RemoveListener(&r);

    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(TMemTable::ToString(t.ValueAt(0, S::Caption)).size(), 255);
    EXPECT_EQ(t.ValueAt(0, S::FromTime).metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(0, S::ScheduleID)), 7);
    EXPECT_EQ(TMemTable::ToInteger(t.ValueAt(1, S::ScheduleID)), 8) << "numbering goes on after it";
    EXPECT_TRUE(t.ValueAt(1, S::Duration).isNull());
    EXPECT_EQ(t.RecNo(), 2);
    // Each whole row counts as one insertion and one post, however many fields it fills.
    EXPECT_EQ(r.Events.count("AfterInsert"), 2);
    EXPECT_EQ(r.Events.count("AfterPost"), 2);
}
