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

struct TScrollCounter final : TMemTableListener
{
    int Scrolls = 0;
    void AfterScroll(TMemTable &) override { ++Scrolls; }
};

// A shown grid over five rows, linked to its table, for both selection modes of the grids.
class GridCursorLinkTest : public ::testing::TestWithParam<QAbstractItemView::SelectionMode>
{
protected:
    void SetUp() override
    {
        Numbered(FTable, 5);
        FTable.SetRecNo(1);
        FGrid.setSelectionMode(GetParam());
        FGrid.setModel(&FModel);
        FLink = std::make_unique<TGridCursorLink>(&FGrid, &FModel);
        FGrid.resize(600, 400);
        FGrid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FGrid));
        FTable.AddListener(&FCounter);
    }
    void TearDown() override { FTable.RemoveListener(&FCounter); }

    int ViewRow() const { return FGrid.currentIndex().row(); }
    QString CurrentCaption() const { return TMemTable::ToString(FTable.Value(F::Caption)); }
    QPoint CellCentre(int row) const
    {
        return FGrid.visualRect(FModel.index(row, C::Caption)).center();
    }

    TFileListTable FTable;
    TFileListModel FModel{FTable};
    TDataGrid FGrid;
    std::unique_ptr<TGridCursorLink> FLink;
    TScrollCounter FCounter;
};

} // namespace

TEST_P(GridCursorLinkTest, StartsOnTheCursorRow)
{
    EXPECT_EQ(ViewRow(), 0);
    EXPECT_EQ(FGrid.SelectedRows(), std::vector<int>{0});
}

TEST_P(GridCursorLinkTest, AClickMovesTheCursorOnce)
{
    QSignalSpy rowChanges(FGrid.selectionModel(), &QItemSelectionModel::currentRowChanged);
    QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, {}, CellCentre(3));

    EXPECT_EQ(FTable.RecNo(), 4);
    EXPECT_EQ(ViewRow(), 3);
    EXPECT_EQ(FCounter.Scrolls, 1);
    EXPECT_EQ(rowChanges.count(), 1);
}

TEST_P(GridCursorLinkTest, KeysMoveTheCursor)
{
    FGrid.setFocus();
    QTest::keyClick(&FGrid, Qt::Key_Down);
    QTest::keyClick(&FGrid, Qt::Key_Down);
    EXPECT_EQ(FTable.RecNo(), 3);
    QTest::keyClick(&FGrid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(FTable.RecNo(), 5);
    EXPECT_EQ(FCounter.Scrolls, 3);
}

TEST_P(GridCursorLinkTest, MovingTheCursorMovesTheViewOnce)
{
    QSignalSpy rowChanges(FGrid.selectionModel(), &QItemSelectionModel::currentRowChanged);
    FTable.SetRecNo(5);
    EXPECT_EQ(ViewRow(), 4);
    EXPECT_EQ(FGrid.SelectedRows(), std::vector<int>{4});
    EXPECT_EQ(rowChanges.count(), 1);
    EXPECT_EQ(FCounter.Scrolls, 1) << "the view's echo must not move the cursor again";

    FTable.Locate(F::Caption, "2");
    EXPECT_EQ(ViewRow(), 1);
}

TEST_P(GridCursorLinkTest, FollowsRowsInsertedBeforeTheCursorAndAppended)
{
    FTable.SetRecNo(3);
    FTable.Insert();
    FTable.SetAsString(F::Caption, "new");
    FTable.Post();
    EXPECT_EQ(FTable.RecNo(), 3);
    EXPECT_EQ(ViewRow(), 2);
    EXPECT_EQ(FModel.index(ViewRow(), C::Caption).data().toString(), "new");

    AppendFile(FTable, "last");
    EXPECT_EQ(ViewRow(), 6);
}

TEST_P(GridCursorLinkTest, DeletingTheCurrentRowLeavesTheCursorWhereTheTablePutsIt)
{
    // The view shifts its current index off a removed row on its own (to the row above);
    // the table puts its cursor on the row below, and that is where both must end.
    FTable.SetRecNo(3);
    FCounter.Scrolls = 0;
    FTable.Delete();
    EXPECT_EQ(CurrentCaption(), "4");
    EXPECT_EQ(FTable.RecNo(), 3);
    EXPECT_EQ(ViewRow(), 2);
    EXPECT_EQ(FCounter.Scrolls, 1);

    FTable.Last();
    FTable.Delete();
    EXPECT_EQ(CurrentCaption(), "4");
    EXPECT_EQ(ViewRow(), FTable.RecNo() - 1);
}

TEST_P(GridCursorLinkTest, MovedRowsTakeTheCurrentRowAlong)
{
    FTable.SetRecNo(2);
    ASSERT_TRUE(FTable.MoveRecords({FTable.BookmarkAt(1)}, 5, false));
    EXPECT_EQ(CurrentCaption(), "2");
    EXPECT_EQ(FTable.RecNo(), 5);
    EXPECT_EQ(ViewRow(), 4);
}

TEST_P(GridCursorLinkTest, AResetKeepsTheViewOnTheCursorRow)
{
    FTable.DisableControls();
    FTable.EmptyTable();
    for (const char *caption : {"a", "b", "c", "d"})
        AppendFile(FTable, caption);
    FTable.SetRecNo(3);
    FTable.EnableControls();
    EXPECT_EQ(ViewRow(), 2);
    EXPECT_EQ(CurrentCaption(), "c");

    FTable.EmptyTable();
    EXPECT_FALSE(FGrid.currentIndex().isValid());
    EXPECT_EQ(FTable.RecNo(), 0);

    AppendFile(FTable, "only");
    EXPECT_EQ(ViewRow(), 0);
    EXPECT_EQ(FTable.RecNo(), 1);
}

TEST_P(GridCursorLinkTest, KeepsTheColumnTheOperatorIsIn)
{
    FGrid.setCurrentIndex(FModel.index(0, C::Duration));
    FTable.SetRecNo(4);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(3, C::Duration));
}

INSTANTIATE_TEST_SUITE_P(SelectionModes,
                         GridCursorLinkTest,
                         ::testing::Values(QAbstractItemView::SingleSelection,
                                           QAbstractItemView::ExtendedSelection),
                         [](const auto &info) {
                             return info.param == QAbstractItemView::SingleSelection
                                            ? std::string("Single")
                                            : std::string("Extended");
                         });
