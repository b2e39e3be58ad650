/*
 * Checks the clip list through its public calls: how rows are numbered, inserted, updated, looked
 * up, removed and moved, and how the list is filled from and written back to a play list. Most
 * tests build a list of captioned clips, apply one change and compare captions and ids in row
 * order with literal expectations. Where announcements matter, a recorder or a set of lambdas is
 * connected after the list is filled, so the log holds just the change under test. Rows are named
 * to the list by id when removed or moved, so tests first turn row numbers into ids. One test
 * compares many pseudo-random moves with a plain list worked out row by row.
 */
#include "QtPrinters.h"
#include "playlist/ClipList.h"
#include "playlist/PlayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The defaults give an active, unscheduled clip, which is what the list counts as a constant row.
// The remaining fields keep the values TClip starts with.
TClip Clip(const QString &caption, bool active = true, bool schedule = false)
{
    TClip clip;
    clip.Active = active;
    clip.Caption = caption;
    clip.Schedule = schedule;
    return clip;
}

QStringList Captions(const TClipList &list)
{
    QStringList out;
    for (int row = 0; row < list.Count(); ++row)
        out << list.At(row).Caption;
    return out;
}

std::vector<qint32> Ids(const TClipList &list)
{
    std::vector<qint32> out;
    for (int row = 0; row < list.Count(); ++row)
        out.push_back(list.IdAt(row));
    return out;
}

// Appends to whatever the list holds. On a fresh list the caption of each row equals its id, and
// the move tests rely on that to see that ids travel with their rows.
void Numbered(TClipList &list, int count)
{
    for (int i = 1; i <= count; ++i)
        list.Append(Clip(QString::number(i)));
}

// Records every signal of a list as a short word, to check what a model sees and when.
class TRecorder final
{
public:
    // The connections capture this and have no context object, so they end with the list and not
    // with the recorder. The recorder must therefore stay alive, and at the same address, for as
    // long as the list may emit.
    explicit TRecorder(TClipList &list)
    {
        using L = TClipList;
        // Builds one slot for each signal that carries a first and last row. Both rows are
        // inclusive, so three rows inserted at row 1 are logged as (1,3).
        const auto range = [this](const char *name) {
            return [this, name](int first, int last) {
                Events << QStringLiteral("%1(%2,%3)")
                                  .arg(QLatin1StringView(name))
                                  .arg(first)
                                  .arg(last);
            };
        };
        QObject::connect(&list, &L::RowsAboutToBeInserted, range("AboutToInsert"));
        QObject::connect(&list, &L::RowsInserted, range("Inserted"));
        QObject::connect(&list, &L::RowsAboutToBeRemoved, range("AboutToRemove"));
        QObject::connect(&list, &L::RowsRemoved, range("Removed"));
        QObject::connect(&list, &L::RowsAboutToBeMoved, [this] { Events << "AboutToMove"; });
        QObject::connect(&list, &L::RowsMoved, [this] { Events << "Moved"; });
        QObject::connect(&list, &L::RowChanged, [this](int row) {
            Events << QStringLiteral("Changed(%1)").arg(row);
        });
        QObject::connect(&list, &L::AboutToBeReplaced, [this] { Events << "AboutToReplace"; });
        QObject::connect(&list, &L::Replaced, [this] { Events << "Replaced"; });
    }
    QStringList Events;
};

} // namespace

TEST(ClipList, IdsNumberFromOneAndRestartWhenTheListIsReplaced)
{
    TClipList list;
    Numbered(list, 4);
    // RemoveRows takes ids, not rows: the id at row 1 is 2. Rows with ids 1, 3 and 4 remain, so
    // the next clip gets 5 and stands at row 3.
    EXPECT_EQ(list.RemoveRows({list.IdAt(1)}), 1);
    EXPECT_EQ(list.Append(Clip("5")), 5) << "removing a row does not reuse numbers";
    EXPECT_EQ(list.IdAt(3), 5);

    list.ReplaceAll({Clip("x"), Clip("y")});
    EXPECT_EQ(Ids(list), (std::vector<qint32>{1, 2}));
    EXPECT_EQ(list.Append(Clip("z")), 3);

    // Removing every row empties the list as a replacement does.
    list.RemoveRows(Ids(list));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Append(Clip("again")), 1);

    // Clear restarts the numbering too, and Insert draws from the same counter as Append.
    list.Clear();
    EXPECT_EQ(list.Insert(0, Clip("first")), 1);
}

TEST(ClipList, TextsAreCutAtNulAndTheCaptionAtItsSizeButPathsStayWhole)
{
    const QString longText(300, QLatin1Char('a'));
    const QString ab = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // A caption keeps at most 255 UTF-16 units. The emoji takes two units: after 254 letters it
    // would end at 256, and a plain cut at 255 would leave half a pair, so the whole pair goes and
    // 254 units remain. After 253 letters it ends at exactly 255 and stays.
    struct TCase
    {
        const char *Name;
        QString Caption;
        QString FileName;
        QString KeptCaption;
        QString KeptFileName;
    } const cases[] = {
            {"long texts", longText, "/srv/" + longText, longText.left(255), "/srv/" + longText},
            {"a NUL ends a text", ab, "/srv/a" + QString(QChar(0)) + "b", "ab", "/srv/a"},
            {"a cut never splits a surrogate pair",
             QString(254, QLatin1Char('b')) + QStringLiteral("\U0001F600"),
             "",
             QString(254, QLatin1Char('b')),
             ""},
            {"a pair that fits is kept",
             QString(253, QLatin1Char('b')) + QStringLiteral("\U0001F600"),
             "",
             QString(253, QLatin1Char('b')) + QStringLiteral("\U0001F600"),
             ""},
    };
    // Every way in applies the same rules.
    using TEnter = std::function<void(TClipList &, const TClip &)>;
    // Each entry must leave exactly one row holding the given clip, because the loop below checks
    // row 0 whichever way the clip came in.
    const std::pair<const char *, TEnter> ways[] = {
            {"Append",
             [](TClipList &l, const TClip &c) {
                 l.Append(c);
             }},
            {"Insert",
             [](TClipList &l, const TClip &c) {
                 l.Insert(0, c);
             }},
            {"InsertRows",
             [](TClipList &l, const TClip &c) {
                 l.InsertRows(0, {c});
             }},
            {"Update",
             [](TClipList &l, const TClip &c) {
                 // Update needs an existing row, so a blank one is appended for it to overwrite.
                 l.Append({});
                 l.Update(0, c);
             }},
            {"ReplaceAll",
             [](TClipList &l, const TClip &c) {
                 l.ReplaceAll({c});
             }},
    };
    for (const auto &[way, enter] : ways) {
        for (const TCase &c : cases) {
            TClipList list;
            TClip clip;
            clip.Caption = c.Caption;
            clip.FileName = c.FileName;
            enter(list, clip);
            // Stops the test before At(0) is read from a list that has no such row.
            ASSERT_EQ(list.Count(), 1) << way;
            EXPECT_EQ(list.At(0).Caption, c.KeptCaption) << way << ": " << c.Name;
            EXPECT_EQ(list.At(0).FileName, c.KeptFileName) << way << ": " << c.Name;
        }
    }
}

TEST(ClipList, ANewClipHoldsZeroValues)
{
    TClipList list;
    list.Append({});
    // The whole-clip comparison ties the blank row to a default TClip. The field checks after it
    // pin down what those defaults are, which the comparison alone would not.
    EXPECT_EQ(list.At(0), TClip());
    EXPECT_FALSE(list.At(0).Active);
    EXPECT_EQ(list.At(0).RepCount, 0);
    EXPECT_EQ(list.At(0).Caption, QString());
    EXPECT_EQ(list.At(0).FirstRun, 0.0);
    EXPECT_EQ(list.IdAt(0), 1);
}

TEST(ClipList, InsertGoesAtTheRowGivenAndAppendToTheEnd)
{
    TClipList list;
    Numbered(list, 3);
    list.Insert(1, Clip("a"));
    // Each further insert at the same row lands above the previous one.
    list.Insert(1, Clip("b"));
    list.Append(Clip("z"));
    // A row below zero is taken as the top and one past the end as the end, so neither call fails.
    list.Insert(-5, Clip("low"));
    list.Insert(100, Clip("high"));
    EXPECT_EQ(Captions(list), QStringList({"low", "1", "b", "a", "2", "3", "z", "high"}));
}

TEST(ClipList, ABlockInsertedAtOnceIsNumberedInTheOrderAsked)
{
    TClipList list;
    Numbered(list, 2);
    TRecorder heard(list);
    // The last argument lists block positions in the order they take numbers. With ids 1 and 2 in
    // use, position 2 ("a") takes 3, "b" takes 4 and "c" takes 5. The returned ids follow the
    // block's own order, hence 5, 4, 3.
    EXPECT_EQ(list.InsertRows(1, {Clip("c"), Clip("b"), Clip("a")}, {2, 1, 0}),
              (std::vector<qint32>{5, 4, 3}));
    EXPECT_EQ(Captions(list), QStringList({"1", "c", "b", "a", "2"}));
    EXPECT_EQ(Ids(list), (std::vector<qint32>{1, 5, 4, 3, 2}));
    // Without an order the block is numbered from top to bottom. Row 5 equals the count here, so
    // the block goes to the end.
    EXPECT_EQ(list.InsertRows(5, {Clip("x"), Clip("y")}), (std::vector<qint32>{6, 7}));
    // An empty block yields no ids and no signals, as the recorded events below confirm.
    EXPECT_TRUE(list.InsertRows(0, {}).empty());
    EXPECT_EQ(heard.Events,
              QStringList({"AboutToInsert(1,3)",
                           "Inserted(1,3)",
                           "AboutToInsert(5,6)",
                           "Inserted(5,6)"}));
}

TEST(ClipList, UpdateKeepsTheRowsIdAndRefusesRowsOutOfRange)
{
    TClipList list;
    Numbered(list, 2);
    EXPECT_TRUE(list.Update(1, Clip("changed", false, true)));
    EXPECT_EQ(list.At(1), Clip("changed", false, true));
    EXPECT_EQ(list.IdAt(1), 2);
    // With two rows, row 2 is the first one out of range.
    EXPECT_FALSE(list.Update(2, Clip("x")));
    EXPECT_FALSE(list.Update(-1, Clip("x")));
    EXPECT_EQ(Captions(list), QStringList({"1", "changed"}));
}

TEST(ClipList, LookupsNameTheFirstMatchingRow)
{
    TClipList list;
    list.Append(Clip("off", false));
    list.Append(Clip("timed", true, true));
    list.Append(Clip("loop"));
    list.Append(Clip("loop too"));
    TClip named = Clip("named");
    named.FileName = "/video/a.avi";
    list.Append(named);
    list.Append(named);

    // A constant row is active and not scheduled. Row 0 fails as inactive and row 1 as scheduled,
    // which leaves row 2 as the first.
    EXPECT_EQ(list.FirstConstantRow(), 2);
    const bool constant[] = {false, false, true, true, true, true};
    for (int row = 0; row < list.Count(); ++row)
        EXPECT_EQ(list.IsConstantRow(row), constant[row]) << row;
    EXPECT_EQ(list.RowOfId(3), 2);
    EXPECT_EQ(list.RowOfId(42), -1);
    // Numbering starts at one, so 0 never names a row.
    EXPECT_EQ(list.RowOfId(0), -1);
    // Rows 4 and 5 share this path, and the upper one is reported.
    EXPECT_EQ(list.RowOfFileName("/video/a.avi"), 4);
    EXPECT_EQ(list.RowOfFileName("/video/b.avi"), -1);

    TClipList none;
    none.Append(Clip("off", false));
    EXPECT_EQ(none.FirstConstantRow(), -1);
}

TEST(ClipList, RemoveRowsTakesTheRowsNamedAndKeepsTheOthersInOrder)
{
    // Rows lists row numbers in the order their ids are handed over, and Removed is the count
    // returned, in which a repeated id counts once.
    struct TCase
    {
        const char *Name;
        std::vector<int> Rows;
        int Removed;
        QStringList Left;
        QStringList Events;
    };
    // Neighbouring rows leave as one range whatever order they are named in. Separate ranges go
    // from the bottom up: row 3 is removed before row 1, so the rows still to be removed keep
    // their numbers. Taking out every row is announced as a replacement and not as a removal.
    const TCase cases[] = {
            {"two of five",
             {3, 1},
             2,
             {"A", "C", "E"},
             {"AboutToRemove(3,3)", "Removed(3,3)", "AboutToRemove(1,1)", "Removed(1,1)"}},
            {"neighbours in one go",
             {1, 3, 2},
             3,
             {"A", "E"},
             {"AboutToRemove(1,3)", "Removed(1,3)"}},
            {"all", {0, 1, 2, 3, 4}, 5, {}, {"AboutToReplace", "Replaced"}},
            {"none", {}, 0, {"A", "B", "C", "D", "E"}, {}},
            {"one twice", {2, 2}, 1, {"A", "B", "D", "E"}, {"AboutToRemove(2,2)", "Removed(2,2)"}},
    };
    for (const TCase &c : cases) {
        TClipList list;
        for (const char *name : {"A", "B", "C", "D", "E"})
            list.Append(Clip(QString::fromLatin1(name)));
        std::vector<qint32> ids;
        for (const int row : c.Rows)
            ids.push_back(list.IdAt(row));
        TRecorder heard(list);
        EXPECT_EQ(list.RemoveRows(ids), c.Removed) << c.Name;
        EXPECT_EQ(Captions(list), c.Left) << c.Name;
        EXPECT_EQ(heard.Events, c.Events) << c.Name;
    }
}

TEST(ClipList, ARowAlreadyGoneIsSkipped)
{
    TClipList list;
    for (const char *name : {"A", "B", "C", "D", "E"})
        list.Append(Clip(QString::fromLatin1(name)));
    // The ids are read before anything is removed. After B goes, its id matches no row, so the
    // second call counts just C.
    const std::vector<qint32> ids = {list.IdAt(1), list.IdAt(2)};
    list.RemoveRows({ids[0]});
    EXPECT_EQ(list.RemoveRows(ids), 1);
    EXPECT_EQ(Captions(list), QStringList({"A", "D", "E"}));
}

namespace {

struct TMoveCase
{
    std::vector<int> Selected; // 0-based rows
    int Target;                // 0-based
    QStringList Expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as TMoveCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TMoveCase &c, std::ostream *os)
{
    *os << "rows";
    for (int r : c.Selected)
        *os << ' ' << r;
    *os << " to " << c.Target;
}

class ClipListMove : public ::testing::TestWithParam<TMoveCase>
{};

} // namespace

TEST_P(ClipListMove, SelectedRowsKeepTheirOrder)
{
    const TMoveCase &c = GetParam();
    TClipList list;
    Numbered(list, 10);
    std::vector<qint32> ids;
    for (int row : c.Selected)
        ids.push_back(list.IdAt(row));
    TRecorder heard(list);
    // With the last argument true, MoveRows reports whether the move is possible and leaves rows
    // and signals alone.
    ASSERT_TRUE(list.MoveRows(ids, c.Target, true));
    EXPECT_EQ(Captions(list).join(','), "1,2,3,4,5,6,7,8,9,10") << "a check moves nothing";
    EXPECT_TRUE(heard.Events.isEmpty());
    ASSERT_TRUE(list.MoveRows(ids, c.Target, false));
    EXPECT_EQ(Captions(list), c.Expected);
    // One pair of signals covers the whole move, however many rows are selected. The case that
    // moves row 4 to row 4 expects the pair too, although no row changes place.
    EXPECT_EQ(heard.Events, QStringList({"AboutToMove", "Moved"}));
    // Each row keeps its id.
    for (int row = 0; row < list.Count(); ++row)
        EXPECT_EQ(QString::number(list.IdAt(row)), list.At(row).Caption);
}

// Take rows 1 and 8 moved to 4. Caption 9 is put at row 4 first; caption 2 then comes from above
// that position, which pulls it up to 3. The result is 1,3,4,2,9,5 and so on, with the selected
// rows side by side in their old order.
INSTANTIATE_TEST_SUITE_P(
        Cases,
        ClipListMove,
        ::testing::Values(TMoveCase{{2, 3}, 7, {"1", "2", "5", "6", "7", "8", "3", "4", "9", "10"}},
                          TMoveCase{{6, 7}, 2, {"1", "2", "7", "8", "3", "4", "5", "6", "9", "10"}},
                          TMoveCase{{0}, 9, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "1"}},
                          TMoveCase{{9}, 0, {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
                          TMoveCase{{1, 8}, 4, {"1", "3", "4", "2", "9", "5", "6", "7", "8", "10"}},
                          TMoveCase{{4}, 4, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

// Against the rule worked out row by row on a plain list: every selected row, from the last
// to the first, taken out and put back at the position, which each row after the first that
// stands above it pulls up by one.
TEST(ClipList, MovesOfManyRowsMatchTheRowByRowRule)
{
    // The fixed seed makes the engine give the same numbers on every run, so a failing trial
    // number can be met again.
    std::mt19937 random(20261213);
    for (int trial = 0; trial < 300; ++trial) {
        const int count = 1 + int(random() % 40);
        TClipList list;
        Numbered(list, count);
        std::vector<int> selected;
        for (int row = 0; row < count; ++row) {
            if (random() % 3 == 0)
                selected.push_back(row);
        }
        // MoveRows refuses an empty selection, so each trial needs at least one row.
        if (selected.empty())
            selected.push_back(int(random() % count));
        const int target = int(random() % count);
        QStringList expected = Captions(list);
        int position = target;
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            // The caption identifies the row, since earlier steps of this loop may have shifted
            // it. Row 0 carries caption "1", hence the plus one.
            const QString name = QString::number(*it + 1);
            const int from = int(expected.indexOf(name));
            // The first row placed lands on the target itself, so the position is left alone for
            // it. For a later one, taking it out from above the position shifts the rows already
            // placed up by one.
            if (it != selected.rbegin() && from < position)
                --position;
            expected.removeAt(from);
            expected.insert(position, name);
        }
        std::vector<qint32> ids;
        for (const int row : selected)
            ids.push_back(list.IdAt(row));
        // Given in any order, and one twice.
        std::shuffle(ids.begin(), ids.end(), random);
        // The repeated id must count once, or the result would differ from the expected order.
        ids.push_back(ids.front());
        ASSERT_TRUE(list.MoveRows(ids, target, false));
        ASSERT_EQ(Captions(list), expected) << "trial " << trial;
    }
}

TEST(ClipList, MoveRefusesWhatCannotBeMoved)
{
    TClipList list;
    Numbered(list, 3);
    TRecorder heard(list);
    const std::vector<qint32> first = {list.IdAt(0)};
    EXPECT_FALSE(list.MoveRows({}, 1, true));
    EXPECT_FALSE(list.MoveRows({12345}, 1, false));
    EXPECT_FALSE(list.MoveRows(first, -1, false));
    // The target is an existing row, 0 to 2 here, and not a gap between rows. Unlike Insert,
    // MoveRows does not pull an out-of-range value back, and the check-only call gives the same
    // refusal.
    EXPECT_FALSE(list.MoveRows(first, 3, false));
    EXPECT_FALSE(list.MoveRows(first, 3, true));
    EXPECT_EQ(Captions(list), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(heard.Events.isEmpty());
}

TEST(ClipList, EachChangeIsAnnouncedBeforeAndAfterWithTheListAsItStandsThen)
{
    TClipList list;
    Numbered(list, 2);
    // What the list holds when each signal comes: a model reads it then.
    QStringList seen;
    // The name is captured by value because the parameter is gone once the outer lambda returns.
    // The list and the log are locals of the test and may be held by reference. Qt lets a slot
    // take fewer arguments than its signal, so the row numbers are dropped.
    const auto count = [&](const char *name) {
        return [&seen, &list, name] {
            seen << QStringLiteral("%1:%2").arg(QLatin1StringView(name)).arg(list.Count());
        };
    };
    QObject::connect(&list, &TClipList::RowsAboutToBeInserted, count("AboutToInsert"));
    QObject::connect(&list, &TClipList::RowsInserted, count("Inserted"));
    QObject::connect(&list, &TClipList::RowsAboutToBeRemoved, count("AboutToRemove"));
    QObject::connect(&list, &TClipList::RowsRemoved, count("Removed"));
    QObject::connect(&list, &TClipList::AboutToBeReplaced, count("AboutToReplace"));
    QObject::connect(&list, &TClipList::Replaced, count("Replaced"));
    QObject::connect(&list, &TClipList::RowChanged, [&](int row) {
        seen << "Changed:" + list.At(row).Caption;
    });
    QObject::connect(&list, &TClipList::RowsAboutToBeMoved, [&] {
        seen << "AboutToMove:" + Captions(list).join(',');
    });
    QObject::connect(
            &list, &TClipList::RowsMoved, [&] { seen << "Moved:" + Captions(list).join(','); });

    list.Append(Clip("3"));
    list.Update(0, Clip("one"));
    list.MoveRows({list.IdAt(0)}, 2, false);
    // After the move, row 0 is the clip captioned "2", so that is the one removed.
    list.RemoveRows({list.IdAt(0)});
    list.ReplaceAll({Clip("a")});
    EXPECT_EQ(seen,
              QStringList({"AboutToInsert:2",
                           "Inserted:3",
                           "Changed:one",
                           "AboutToMove:one,2,3",
                           "Moved:2,3,one",
                           "AboutToRemove:3",
                           "Removed:2",
                           "AboutToReplace:2",
                           "Replaced:1"}));
}

TEST(ClipList, ClipsCopiesTheRowsInOrder)
{
    TClipList list;
    Numbered(list, 3);
    const std::vector<TClip> clips = list.Clips();
    ASSERT_EQ(clips.size(), 3u);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(clips[size_t(row)], list.At(row));
}

namespace {
// Varies the fields from clip to clip, so that a field left out or swapped in a copy shows up in
// the comparison. Clip 2, for example, is active and scheduled with FirstRun 0.25, RepCount 6 and
// Interval -2. It appends without clearing, so callers pass an empty play list.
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
        item.Interval = -i;
        item.Duration = i / 86400.0;
    }
}
} // namespace

TEST(ClipList, ItemsAndRowsCopyBothWaysFieldForField)
{
    TPlayList source;
    FillSample(source);
    TClipList list;
    FillFileList(source, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(Ids(list), (std::vector<qint32>{1, 2, 3}));

    TPlayList copy;
    // Without that clearing the result would have four clips and the comparison below would fail.
    copy.Clips.emplace_back(); // stale items are cleared first
    FillPlayList(list, copy);
    EXPECT_EQ(copy.Clips, source.Clips);
}

TEST(ClipList, LoadingRenumbersAndSkipsWhatTheCallerRefuses)
{
    TPlayList source;
    FillSample(source);
    TClipList list;
    FillFileList(source, list);
    TRecorder heard(list);
    // The predicate returns true for a clip to keep. The middle one is refused, and the third clip
    // then takes row 1 and id 2, so skipping leaves no gap in the numbers.
    FillFileList(source, list, [](const TClip &item) { return !item.FileName.endsWith("1.mp4"); });
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Ids(list), (std::vector<qint32>{1, 2}));
    EXPECT_EQ(list.At(1).Caption, QStringLiteral("Ролик 2"));
    EXPECT_EQ(heard.Events, QStringList({"AboutToReplace", "Replaced"})) << "one change";
}

TEST(ClipList, LoadedItemsTakeTheListsTextRules)
{
    TPlayList source;
    TClip &item = source.Clips.emplace_back();
    item.Caption = QString(300, QLatin1Char('Z'));
    item.FileName = "/" + QString(300, QLatin1Char('Y'));
    TClipList list;
    FillFileList(source, list);
    // Loading cuts the caption from 300 to 255 as the other ways in do, while the path keeps its
    // slash and 300 letters.
    EXPECT_EQ(list.At(0).Caption.size(), 255);
    EXPECT_EQ(list.At(0).FileName.size(), 301) << "paths are kept whole";
}
