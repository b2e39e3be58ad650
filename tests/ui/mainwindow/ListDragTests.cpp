#include "ListEditingRig.h"
#include "QtPrinters.h"

#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The operator's drag, with the mouse: pressed on a selected row's indicator, moved past the
// drag distance, and released over the target row. The drag runs its own loop, so what happens
// in it is queued before it begins.
TEST_F(ListMoveTest, TwoRowsDraggedWithTheMouseByTheirIndicatorLandThere)
{
    Make();
    Load(Numbers(6));
    QWindow *window = Form->windowHandle();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TDataGrid &grid = Form->FileGrid();
    SelectRows({3, 4});
    const auto inWindow = [&](QWidget *widget, QPoint at) {
        return widget->mapTo(Form.get(), at);
    };
    QHeaderView *indicator = grid.verticalHeader();
    const QPoint press
            = inWindow(indicator->viewport(),
                       {indicator->width() / 2,
                        indicator->sectionViewportPosition(4) + indicator->sectionSize(4) / 2});
    const QPoint target = inWindow(grid.viewport(), CellCentre(1, TFileListModel::Caption));
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTimer::singleShot(50, [&] {
        QTest::mouseMove(window, (press + target) / 2);
        QTest::mouseMove(window, target);
    });
    QTimer::singleShot(150, [&] { QTest::mouseRelease(window, Qt::LeftButton, {}, target); });
    QTest::mouseMove(window, press + QPoint(0, -3 * QApplication::startDragDistance()));
    QTest::qWait(300);

    EXPECT_EQ(Captions(), QStringList({"1", "4", "5", "2", "3", "6"}));
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>({1, 2}));
    EXPECT_TRUE(Form->Document().Modified());
}

// Down the indicator column all the way: pressed on one row's indicator, let go on another's.
TEST_F(ListMoveTest, ARowDraggedAlongTheIndicatorsLandsWhereItIsLetGoWithTheDropLineShown)
{
    Make();
    Load(Numbers(6));
    QWindow *window = Form->windowHandle();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TDataGrid &grid = Form->FileGrid();
    SelectRows({4});
    QHeaderView *indicator = grid.verticalHeader();
    const auto onIndicator = [&](int row) {
        return indicator->viewport()->mapTo(
                Form.get(),
                QPoint(indicator->width() / 2,
                       indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2));
    };
    const QPoint press = onIndicator(4);
    const QPoint target = onIndicator(1);
    QImage duringDrag;
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTimer::singleShot(50, [&] {
        QTest::mouseMove(window, (press + target) / 2);
        QTest::mouseMove(window, target);
    });
    QTimer::singleShot(120, [&] { duringDrag = grid.viewport()->grab().toImage(); });
    QTimer::singleShot(150, [&] { QTest::mouseRelease(window, Qt::LeftButton, {}, target); });
    QTest::mouseMove(window, press + QPoint(0, -3 * QApplication::startDragDistance()));
    QTest::qWait(300);

    EXPECT_EQ(Captions(), QStringList({"1", "5", "2", "3", "4", "6"}));
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>({1}));
    // Coming from below, the row lands above row 1: the line was at its top.
    ASSERT_FALSE(duringDrag.isNull());
    EXPECT_EQ(duringDrag.pixelColor(duringDrag.width() / 2, grid.rowViewportPosition(1)),
              grid.palette().color(QPalette::Highlight));
}

} // namespace
