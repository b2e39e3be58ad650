/*
 * Checks the two grid models, one over a clip list and one over a day schedule, by changing what
 * lies under a model and reading back the text, roles, flags and signals it then gives. The
 * fixture holds a five-row list, its model and a Qt model tester listening to that model. Tests
 * that need other data build the list or schedule first and the model on it after, since the model
 * reads from it and follows its changes.
 */
#include "GridFixtures.h"
#include "QtPrinters.h"
#include "base/DayTime.h"
#include "ui/grid/TableModels.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace GridFixtures;

namespace {

using C = TFileListModel;

// One column's title and width together, so that a whole header is compared in a single EXPECT_EQ.
struct TColumnSpec
{
    QString Title;
    int Width;
};

// Titles come from the default display role and widths from the model's own ColumnWidthRole, so no
// view is needed to check a header.
std::vector<TColumnSpec> Columns(const QAbstractItemModel &model)
{
    std::vector<TColumnSpec> out;
    for (int c = 0; c < model.columnCount(); ++c)
        out.push_back({model.headerData(c, Qt::Horizontal).toString(),
                       model.headerData(c, Qt::Horizontal, TGridModel::ColumnWidthRole).toInt()});
    return out;
}

// Has to stand in the namespace of TColumnSpec: std::vector's comparison finds it by
// argument-dependent lookup.
bool operator==(const TColumnSpec &a, const TColumnSpec &b)
{
    return a.Title == b.Title && a.Width == b.Width;
}

// googletest finds this by the type's namespace; without it a failed comparison would print the
// struct as raw bytes.
void PrintTo(const TColumnSpec &c, std::ostream *os)
{
    *os << c.Title.toStdString() << ' ' << c.Width;
}

// The rows of dataChanged signals, each as {first, last}.
std::vector<std::pair<int, int>> ChangedRows(const QSignalSpy &spy)
{
    std::vector<std::pair<int, int>> rows;
    // The first two arguments of dataChanged are the top left and bottom right indexes, so a
    // signal over rows 2 to 4 gives {2, 4}. Columns and roles are left for the test to check.
    for (const QList<QVariant> &args : spy)
        rows.emplace_back(args[0].toModelIndex().row(), args[1].toModelIndex().row());
    return rows;
}

class FileListModelTest : public ::testing::Test
{
protected:
    // The list is filled before the model is built and the tester comes last, so both begin with
    // five rows and a test's spies see none of the filling.
    void SetUp() override
    {
        Numbered(FTable, 5);
        FModel = std::make_unique<TFileListModel>(FTable);
        // Fatal: any broken promise of the model aborts the run at the faulty signal.
        FTester = std::make_unique<QAbstractItemModelTester>(
                FModel.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The model must always show what the list holds, row for row.
    void ExpectMirrorsTable() const
    {
        // Captions stand for whole rows here, so rows used with this check need captions that
        // differ: two equal ones could change places unseen.
        EXPECT_EQ(ModelColumn(*FModel, C::Caption), TableCaptions(FTable));
    }

    // Members are destroyed in reverse order: the tester first, then the model it watches, and
    // last the list the model reads.
    TClipList FTable;
    std::unique_ptr<TFileListModel> FModel;
    std::unique_ptr<QAbstractItemModelTester> FTester;
};

} // namespace

TEST(TableModels, ColumnsTitlesAndWidths)
{
    // Both sources stay empty: titles and widths must be there before any row is.
    TClipList files;
    TDaySchedule schedule;
    const TFileListModel fileModel(files);
    const TScheduleModel scheduleModel(schedule);

    const std::vector<TColumnSpec> fileColumns = {
            {"Активен", 58},
            {"Название", 100},
            {"Имя файла", 150},
            {"По расписанию", 90},
            {"Первый запуск", 90},
            {"Повторений", 80},
            {"Интервал", 80},
            {"Длительность", 80},
    };
    EXPECT_EQ(Columns(fileModel), fileColumns);
    // Ties the enum's count to the header, so a column added to one without the other fails here.
    EXPECT_EQ(fileModel.columnCount(), int(TFileListModel::ColumnCount));

    const std::vector<TColumnSpec> scheduleColumns = {
            {"Название", 151},
            {"Время начала", 80},
            {"Длительность", 80},
    };
    EXPECT_EQ(Columns(scheduleModel), scheduleColumns);
    EXPECT_EQ(scheduleModel.columnCount(), int(TScheduleModel::ColumnCount));
}

TEST(TableModels, ShowsEachKindOfFieldInItsFormat)
{
    TClipList files;
    TClip clip;
    clip.Active = true;
    clip.Caption = "Новости";
    clip.FileName = "/video/news.avi";
    clip.Schedule = false;
    // The 678 milliseconds tell cutting from rounding: the column must show 09:30:15, where
    // rounding would give 09:30:16.
    clip.FirstRun = DayTime::EncodeTime(9, 30, 15, 678);
    clip.RepCount = 12;
    clip.Interval = 45;
    // A different digit in each part shows a swapped one, and 4 milliseconds must be padded to
    // .004.
    clip.Duration = DayTime::EncodeTime(1, 2, 3, 4);
    files.Append(clip);
    const TFileListModel model(files);

    struct TCase
    {
        int Column;
        QString Text;
    };
    // The two check box columns give empty text; their state is read through CheckStateRole below.
    const TCase cases[] = {
            {C::Active, ""},
            {C::Caption, "Новости"},
            {C::FileName, "/video/news.avi"},
            {C::Schedule, ""},
            {C::FirstRun, "09:30:15"},
            {C::RepCount, "12"},
            {C::Interval, "45"},
            {C::Duration, "01:02:03.004"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(model.index(0, c.Column).data().toString(), c.Text) << c.Column;

    EXPECT_EQ(model.index(0, C::Active).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(0, C::Schedule).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // An invalid value, not Unchecked, is what keeps a view from drawing a check box in a text
    // column.
    EXPECT_FALSE(model.index(0, C::Caption).data(Qt::CheckStateRole).isValid());
    // Tested as a bit, because the role may carry a vertical alignment as well.
    EXPECT_TRUE(model.index(0, C::RepCount).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

    TDaySchedule schedule;
    // Unlike the first run of a clip, the schedule's start keeps its milliseconds: 13:00:00.250.
    schedule.Replace({{ConstantListText(),
                       ConstantListText(),
                       DayTime::EncodeTime(13, 0, 0, 250),
                       DayTime::EncodeTime(0, 4, 30, 5),
                       0,
                       1,
                       {}}});
    const TScheduleModel scheduleModel(schedule);
    EXPECT_EQ(scheduleModel.index(0, TScheduleModel::Caption).data().toString(),
              "(постоянный список)");
    EXPECT_EQ(scheduleModel.index(0, TScheduleModel::FromTime).data().toString(), "13:00:00.250");
    EXPECT_EQ(scheduleModel.index(0, TScheduleModel::Duration).data().toString(), "00:04:30.005");
}

TEST(TableModels, TheTrailingGapShowsNoLength)
{
    // The one empty cell left: a clip always has every value, the trailing gap has no end.
    TDaySchedule schedule;
    // Times are fractions of a day, so 0.75 is 18:00. The missing length must give an empty cell,
    // not a zero time.
    schedule.Replace({{ConstantListText(), ConstantListText(), 0.75, std::nullopt, 0, 1, {}}});
    const TScheduleModel model(schedule);
    EXPECT_EQ(model.index(0, TScheduleModel::Duration).data().toString(), "");
    EXPECT_EQ(model.index(0, TScheduleModel::FromTime).data().toString(), "18:00:00.000");
}

TEST_F(FileListModelTest, StaysConsistentThroughEveryKindOfTableChange)
{
    // A view keeps its own idea of the rows from the signals; it must agree at every step.
    QTableView view;
    // Attached before the first change, so the row count of the view's header is built up from the
    // signals of all the changes below.
    view.setModel(FModel.get());

    FTable.Update(1, FileClip("2a"));
    ExpectMirrorsTable();

    AppendFile(FTable, "6");
    ExpectMirrorsTable();

    FTable.Insert(0, FileClip("0"));
    ExpectMirrorsTable();

    FTable.InsertRows(3, {FileClip("x"), FileClip("y")});
    ExpectMirrorsTable();

    // The rows are now 0 1 2a x y 3 4 5 6. The ids name x, y and 1, a pair and a lone row out of
    // order, and leave 0 2a 3 4 5 6. All ids are read before the call, as row numbers shift once
    // rows go; the next call then removes 6.
    FTable.RemoveRows({FTable.IdAt(3), FTable.IdAt(4), FTable.IdAt(1)});
    FTable.RemoveRows({FTable.IdAt(FTable.Count() - 1)});
    ExpectMirrorsTable();
    EXPECT_EQ(view.verticalHeader()->count(), FTable.Count());

    FTable.Clear();
    EXPECT_EQ(FModel->rowCount(), 0);

    // A list replaced whole is announced once, as a reset.
    QSignalSpy resets(FModel.get(), &QAbstractItemModel::modelReset);
    // The spies start after Clear, so the counts below belong to ReplaceAll alone.
    QSignalSpy inserts(FModel.get(), &QAbstractItemModel::rowsInserted);
    FTable.ReplaceAll({FileClip("a"), FileClip("b"), FileClip("c")});
    EXPECT_EQ(resets.count(), 1);
    // The new rows must not be announced a second time as inserted.
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(view.verticalHeader()->count(), 3);
    ExpectMirrorsTable();

    // Removing every row is a replacement too.
    FTable.RemoveRows({FTable.IdAt(0), FTable.IdAt(1), FTable.IdAt(2)});
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(view.verticalHeader()->count(), 0);
}

TEST_F(FileListModelTest, MovesRowsTheWayTheTableDoes)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Selected; // record numbers, from 1
        int Target;
        QStringList Order;
    };
    // Rows moved down end on the target's place and rows moved up begin there: {3, 4} dropped on 8
    // take places 7 and 8, {7, 8} dropped on 3 take places 3 and 4. The scattered rows have the
    // target between them and end on it, at places 4 to 6, in their old order.
    const TCase cases[] = {
            {"block down", {3, 4}, 8, {"1", "2", "5", "6", "7", "8", "3", "4", "9", "10"}},
            {"block up", {7, 8}, 3, {"1", "2", "7", "8", "3", "4", "5", "6", "9", "10"}},
            {"scattered", {2, 5, 9}, 6, {"1", "3", "4", "2", "5", "9", "6", "7", "8", "10"}},
            {"last to first", {10}, 1, {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
            {"first to last", {1}, 10, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "1"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TClipList table;
        Numbered(table, 10);
        TFileListModel model(table);
        const QAbstractItemModelTester tester(
                &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Persistent indexes are moved by the model's signals alone: a wrong destination
        // leaves them on other rows than the ones they were taken on.
        std::vector<QPersistentModelIndex> kept;
        // The index kept from row r has the caption r + 1 and must still read it wherever that row
        // stands after the move.
        for (int row = 0; row < 10; ++row)
            kept.emplace_back(model.index(row, C::Caption));
        // Rows are named to the list by id, while the cases and the target count records from 1.
        std::vector<qint32> ids;
        for (int recNo : c.Selected)
            ids.push_back(table.IdAt(recNo - 1));

        ASSERT_TRUE(table.MoveRows(ids, c.Target - 1, false));

        EXPECT_EQ(TableCaptions(table), c.Order);
        EXPECT_EQ(ModelColumn(model, C::Caption), c.Order);
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(kept[size_t(row)].data().toString(), QString::number(row + 1));
    }
}

TEST_F(FileListModelTest, AChangedRowRepaintsThatRowAlone)
{
    QSignalSpy changed(FModel.get(), &QAbstractItemModel::dataChanged);

    // A copy: the list learns of the new values from Update, not from the assignments.
    TClip clip = FTable.At(2);
    clip.Caption = "three";
    clip.RepCount = 3;
    FTable.Update(2, clip);

    // How many signals come is left open, since two fields change, but the loop would pass on none
    // at all, hence the assertion.
    ASSERT_FALSE(changed.isEmpty());
    for (const auto &[first, last] : ChangedRows(changed)) {
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 2);
    }
    EXPECT_EQ(FModel->index(2, C::Caption).data().toString(), "three");
}

TEST_F(FileListModelTest, CheckBoxesWriteThroughTheList)
{
    QSignalSpy changes(&FTable, &TClipList::RowChanged);
    QSignalSpy checked(FModel.get(), &TGridModel::RowChecked);

    // The row ticked is changed at once and told, for the grid to make it its current row.
    EXPECT_TRUE(FModel->setData(FModel->index(3, C::Schedule), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(FTable.At(3).Schedule);
    // One tick is one change of the row, not one per column.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(checked.count(), 1);
    EXPECT_EQ(checked[0][0].toInt(), 3);

    EXPECT_TRUE(FModel->setData(FModel->index(3, C::Active), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(FTable.At(3).Active);

    // Only check boxes, and only while the grid is not read-only.
    EXPECT_FALSE(FModel->setData(FModel->index(0, C::Caption), "x", Qt::EditRole));
    // RepCount holds a number, so even a proper check state is refused there.
    EXPECT_FALSE(FModel->setData(FModel->index(0, C::RepCount), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(FModel->flags(FModel->index(0, C::Active)) & Qt::ItemIsUserCheckable);
    // Read-only has to act in two places: the flag tells a view not to offer the box, and setData
    // refuses a caller that does not ask the flags.
    FModel->SetReadOnly(true);
    EXPECT_FALSE(FModel->flags(FModel->index(0, C::Active)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(FModel->setData(FModel->index(0, C::Active), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(FTable.At(0).Active);
    // The two are the Schedule and Active ticks on row 3 above.
    EXPECT_EQ(checked.count(), 2) << "a refused tick leaves the current row alone";
    FModel->SetReadOnly(false);
    EXPECT_TRUE(FModel->flags(FModel->index(0, C::Active)) & Qt::ItemIsUserCheckable);
}

TEST(TableModels, TheScheduleIsNeverEditable)
{
    TDaySchedule schedule;
    schedule.Replace({{"a", "/video/a.avi", 0.5, 0.01, 1, 1, "12:00:00"}});
    TScheduleModel model(schedule);
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_FALSE(model.flags(model.index(0, c)) & Qt::ItemIsUserCheckable) << c;
    // Lifting read-only opens nothing here: the schedule model still refuses the edit.
    model.SetReadOnly(false);
    EXPECT_FALSE(model.setData(model.index(0, TScheduleModel::Caption), "b", Qt::EditRole));
}

TEST_F(FileListModelTest, AsksTheRowColourAndRepaintsOnlyTheRowsNamed)
{
    std::vector<int> asked;
    // Notes each row it is asked about, so the test sees that one background read makes one call,
    // with the model's row number.
    FModel->SetRowColor([&asked](int row) -> std::optional<QColor> {
        asked.push_back(row);
        if (row == 1)
            return QColor(Qt::yellow);
        return std::nullopt;
    });
    EXPECT_EQ(FModel->index(1, C::Duration).data(Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::yellow));
    EXPECT_FALSE(FModel->index(2, C::Duration).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));

    QSignalSpy changed(FModel.get(), &QAbstractItemModel::dataChanged);
    // With five rows, 99 and -1 name none and are skipped without a signal. The others are told
    // one by one in the order given, not sorted or merged.
    FModel->RepaintRows({3, 0, 99, -1});
    EXPECT_EQ(ChangedRows(changed), (std::vector<std::pair<int, int>>{{3, 3}, {0, 0}}));
    for (const QList<QVariant> &args : changed) {
        // The signal spans the full width of the row but names the background role alone, so a
        // view learns that no text has changed.
        EXPECT_EQ(args[0].toModelIndex().column(), 0);
        EXPECT_EQ(args[1].toModelIndex().column(), C::ColumnCount - 1);
        EXPECT_EQ(args[2].value<QList<int>>(), QList<int>{Qt::BackgroundRole});
    }
}

TEST(TableModels, TheScheduleModelFollowsEachRebuild)
{
    TDaySchedule schedule;
    TScheduleModel model(schedule);
    // Attached while the schedule is empty, so it follows the model through both rebuilds, from no
    // rows to two and back.
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    schedule.Replace({{"a", "/video/a.avi", 0.5, 0.01, 1, 1, "12:00:00"},
                      {ConstantListText(), ConstantListText(), 0.51, std::nullopt, 0, 2, {}}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(ModelColumn(model, TScheduleModel::Caption),
              QStringList({"a", "(постоянный список)"}));
    // An empty schedule is announced as a reset like any other, which makes the second one.
    schedule.Replace({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}
