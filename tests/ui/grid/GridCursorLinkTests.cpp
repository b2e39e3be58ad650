/*
 * Checks that TGridCursorLink and the grid's view agree on one current row, whichever side moves
 * it: clicks and keys, SetCurrentRow, or changes to the list beneath. The tests run once for each
 * of two selection modes, on a fresh five-row list. A separate test covers the schedule model,
 * whose link keeps its row number through a rebuild, where the file list's link goes back to the
 * first row.
 */
#include "GridFixtures.h"
#include "QtPrinters.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/grid/TableModels.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace GridFixtures;

namespace {

using C = TFileListModel;
using TAfterReset = TGridCursorLink::TAfterReset;

// A shown grid over five rows with its link, for both selection modes of the grids.
class GridCursorLinkTest : public ::testing::TestWithParam<QAbstractItemView::SelectionMode>
{
protected:
    void SetUp() override
    {
        Numbered(FTable, 5);
        FGrid.setSelectionMode(GetParam());
        FGrid.setModel(&FModel);
        FLink = std::make_unique<TGridCursorLink>(&FGrid, &FModel, TAfterReset::FirstRow);
        FLink->SetCurrentRow(0);
        FGrid.resize(600, 400);
        FGrid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FGrid));
    }

    int ViewRow() const { return FGrid.currentIndex().row(); }
    QString CurrentCaption() const
    {
        // Follows the link's row into the table, so a test can tell whether the same clip is still
        // current after its row number has changed. Without a current row the text is null.
        const int row = FLink->CurrentRow();
        return row >= 0 ? FTable.At(row).Caption : QString();
    }
    QPoint CellCentre(int row) const
    {
        return FGrid.visualRect(FModel.index(row, C::Caption)).center();
    }

    TClipList FTable;
    TFileListModel FModel{FTable};
    TDataGrid FGrid;
    std::unique_ptr<TGridCursorLink> FLink;
};

} // namespace

TEST_P(GridCursorLinkTest, SetsTheViewsCurrentRowAndSelectsIt)
{
    EXPECT_EQ(ViewRow(), 0);
    EXPECT_EQ(FLink->CurrentRow(), 0);
    EXPECT_EQ(FGrid.SelectedRows(), std::vector<int>{0});
}

TEST_P(GridCursorLinkTest, AClickMovesTheCurrentRowOnce)
{
    // Counts changes in the view. Exactly one shows that the link, hearing of the click, does not
    // set the row a second time.
    QSignalSpy rowChanges(FGrid.selectionModel(), &QItemSelectionModel::currentRowChanged);
    QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, {}, CellCentre(3));

    EXPECT_EQ(FLink->CurrentRow(), 3);
    EXPECT_EQ(ViewRow(), 3);
    EXPECT_EQ(rowChanges.count(), 1);
}

TEST_P(GridCursorLinkTest, KeysMoveTheCurrentRow)
{
    FGrid.setFocus();
    QTest::keyClick(&FGrid, Qt::Key_Down);
    QTest::keyClick(&FGrid, Qt::Key_Down);
    EXPECT_EQ(FLink->CurrentRow(), 2);
    // Ctrl+End goes to the last row, number 4 of the five.
    QTest::keyClick(&FGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(FLink->CurrentRow(), 4);
}

TEST_P(GridCursorLinkTest, SettingTheRowMovesTheViewOnce)
{
    QSignalSpy rowChanges(FGrid.selectionModel(), &QItemSelectionModel::currentRowChanged);
    FLink->SetCurrentRow(4);
    EXPECT_EQ(ViewRow(), 4);
    EXPECT_EQ(FGrid.SelectedRows(), std::vector<int>{4});
    EXPECT_EQ(rowChanges.count(), 1);
    FLink->SetCurrentRow(4);
    EXPECT_EQ(rowChanges.count(), 1) << "the row it stands on already";

    FLink->SetCurrentRow(1);
    EXPECT_EQ(ViewRow(), 1);
    // Rows run from 0 to 4, so 5 is the first number out of range; it clears the current row and
    // is not cut down to 4.
    FLink->SetCurrentRow(5);
    EXPECT_FALSE(FGrid.currentIndex().isValid()) << "past the end: no current row";
    EXPECT_EQ(FLink->CurrentRow(), -1);
}

TEST_P(GridCursorLinkTest, ARowInsertedAboveKeepsTheCurrentRowOnItsRowUntilTheNewOneIsChosen)
{
    FLink->SetCurrentRow(2);
    // The new clip takes row 2 and pushes "3" to row 3, and the current row goes along with it.
    FTable.Insert(2, FileClip("new"));
    EXPECT_EQ(CurrentCaption(), "3") << "the view keeps its row";
    // The editing commands make the new row current, as an insert always did.
    FLink->SetCurrentRow(2);
    EXPECT_EQ(FModel.index(ViewRow(), C::Caption).data().toString(), "new");

    AppendFile(FTable, "last");
    FLink->SetCurrentRow(FTable.Count() - 1);
    // Five rows, one inserted and one appended make seven, so the last is 6.
    EXPECT_EQ(ViewRow(), 6);
}

TEST_P(GridCursorLinkTest, DeletingTheCurrentRowLeavesTheRowBelowCurrent)
{
    // The view shifts its current index off a removed row on its own (to the row above); the
    // delete command puts it on the row below, and that is where it must end.
    FLink->SetCurrentRow(2);
    FTable.RemoveRows({FTable.IdAt(2)});
    // Four rows are left, so min(2, 3) = 2, where "4" has moved up. The min matters when the last
    // row is deleted and nothing lies below it.
    FLink->SetCurrentRow(std::min(2, FTable.Count() - 1));
    EXPECT_EQ(CurrentCaption(), "4");
    EXPECT_EQ(ViewRow(), 2);

    FLink->SetCurrentRow(FTable.Count() - 1);
    FTable.RemoveRows({FTable.IdAt(FTable.Count() - 1)});
    // Now "5" is gone from row 3 and three rows remain: min(3, 2) = 2, which is "4" again.
    FLink->SetCurrentRow(std::min(3, FTable.Count() - 1));
    EXPECT_EQ(CurrentCaption(), "4");
    EXPECT_EQ(ViewRow(), FLink->CurrentRow());
}

TEST_P(GridCursorLinkTest, MovedRowsTakeTheCurrentRowAlong)
{
    FLink->SetCurrentRow(1);
    // The id is looked up before the move, and false asks for the move itself, not just a check.
    ASSERT_TRUE(FTable.MoveRows({FTable.IdAt(1)}, 4, false));
    EXPECT_EQ(CurrentCaption(), "2");
    EXPECT_EQ(FLink->CurrentRow(), 4);
    EXPECT_EQ(ViewRow(), 4);
}

TEST_P(GridCursorLinkTest, AListReplacedWholeStartsOnItsFirstRow)
{
    FLink->SetCurrentRow(3);
    // Four new rows still include a row 3, so landing on 0 shows that the link starts over and
    // does not keep the number.
    FTable.ReplaceAll({FileClip("a"), FileClip("b"), FileClip("c"), FileClip("d")});
    EXPECT_EQ(ViewRow(), 0);
    EXPECT_EQ(CurrentCaption(), "a");

    FTable.Clear();
    EXPECT_FALSE(FGrid.currentIndex().isValid());
    EXPECT_EQ(FLink->CurrentRow(), -1);

    // The link must also find its first row when the list was empty and nothing was current.
    FTable.ReplaceAll({FileClip("only")});
    EXPECT_EQ(ViewRow(), 0);
}

TEST_P(GridCursorLinkTest, ATickedCheckBoxMakesItsRowCurrent)
{
    // Set through the model without any click, so the row can become current only because the link
    // follows the model's edit.
    EXPECT_TRUE(FModel.setData(FModel.index(3, C::Schedule), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(FLink->CurrentRow(), 3);
    EXPECT_EQ(ViewRow(), 3);
}

TEST_P(GridCursorLinkTest, KeepsTheColumnTheOperatorIsIn)
{
    FGrid.setCurrentIndex(FModel.index(0, C::Duration));
    // Changes the row alone; the column stays the one the view was in.
    FLink->SetCurrentRow(3);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(3, C::Duration));
}

INSTANTIATE_TEST_SUITE_P(SelectionModes,
                         GridCursorLinkTest,
                         ::testing::Values(QAbstractItemView::SingleSelection,
                                           QAbstractItemView::ExtendedSelection),
                         [](const auto &info) {
                             // The text becomes the end of each test's name, where gtest allows
                             // only letters, digits and underscores.
                             return info.param == QAbstractItemView::SingleSelection
                                            ? std::string("Single")
                                            : std::string("Extended");
                         });

// The schedule's grid keeps the row number it stood on when the schedule is built anew, as far
// as the new rows reach; a schedule seen for the first time is shown from its start.
TEST(GridCursorLinkSchedule, ARebuiltScheduleKeepsTheRowNumber)
{
    TDaySchedule schedule;
    TScheduleModel model(schedule);
    TDataGrid grid;
    grid.setModel(&model);
    // SameRow is what sets this link apart from those above: it keeps the row number after a
    // reset.
    TGridCursorLink link(&grid, &model, TAfterReset::SameRow);
    const auto rows = [](int count) {
        std::vector<TScheduleRow> out;
        for (int i = 0; i < count; ++i)
            out.push_back({QString::number(i), {}, i / 10.0, 0.01, i + 1, i + 1, {}});
        return out;
    };
    schedule.Replace(rows(5));
    EXPECT_EQ(link.CurrentRow(), 0) << "seen for the first time";
    link.SetCurrentRow(3);
    schedule.Replace(rows(6));
    EXPECT_EQ(link.CurrentRow(), 3);
    schedule.Replace(rows(2));
    // Row 3 no longer exists among two rows, so the link stops at the last one, 2 - 1 = 1.
    EXPECT_EQ(link.CurrentRow(), 1) << "the last row when the rows do not reach";
    schedule.Replace({});
    EXPECT_EQ(link.CurrentRow(), -1);
    schedule.Replace(rows(3));
    // The empty schedule wiped the number kept before, so the next rows count as seen for the
    // first time.
    EXPECT_EQ(link.CurrentRow(), 0);
}
