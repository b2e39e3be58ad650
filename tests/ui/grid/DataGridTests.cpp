/*
 * Drives a real, shown TDataGrid with mouse, key and drag events and checks what the operator
 * would see: column widths, selection, footer, row indicator, check boxes, find bar and row
 * dragging. A clip list feeds a file list model, the model feeds the grid, and a cursor link ties
 * the grid to a current row number. Each test calls Build first, or has it called by RowDragTest,
 * which adds a recording callback for row moves. Checks on pixels and geometry need the window
 * exposed, so Build waits for that.
 */
#include "GridFixtures.h"
#include "QtPrinters.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/grid/GridFindBar.h"
#include "ui/grid/TableModels.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace GridFixtures;

namespace {

using C = TFileListModel;

// Types text the way a keyboard does, Cyrillic included (QTest::keyClicks takes ASCII only).
void Type(QWidget *widget, const QString &text)
{
    // Each character is sent as a press and a release. The key code is the upper-case one because
    // Qt's letter keys are numbered that way ('f' gives Qt::Key_F), while the text keeps the
    // character's own case.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), {});
}

// The playlist grid as the main window sets it up, shown, over `rows` numbered rows.
class DataGridTest : public ::testing::Test
{
protected:
    // Called from the tests and not from SetUp, because the row count differs from test to test.
    // With 0 rows there is no current row afterwards, so such a test adds its rows and then sets
    // one itself.
    void Build(int rows)
    {
        Numbered(FTable, rows);
        FGrid.setSelectionMode(QAbstractItemView::ExtendedSelection);
        FGrid.setModel(&FModel);
        FGrid.SetFooterText(C::Active, "Всего:");
        FGrid.SetFooterRowCount(C::Caption);
        FLink = std::make_unique<TGridCursorLink>(
                &FGrid, &FModel, TGridCursorLink::TAfterReset::FirstRow);
        FLink->SetCurrentRow(0);
        FGrid.resize(700, 300);
        FGrid.show();
        // Keyboard focus goes only to widgets of the active window; the focus checks of the find
        // bar depend on this.
        QApplication::setActiveWindow(&FGrid);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FGrid));
    }

    // The grid's current row, counted from 1; 0 when there is none.
    int RecNo() const { return FLink->CurrentRow() + 1; }
    // In viewport coordinates, so it suits events sent to the viewport. In a check box column the
    // centre is also the spot that hits the box.
    QPoint CellCentre(int row, int column = C::Caption) const
    {
        return FGrid.visualRect(FModel.index(row, column)).center();
    }
    void Click(int row, Qt::KeyboardModifiers modifiers = {}, int column = C::Caption)
    {
        // Item views take mouse events on their viewport; a click sent to the grid itself would
        // not reach a cell.
        QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, modifiers, CellCentre(row, column));
    }
    // Where a column's title is, in the grid's coordinates.
    QRect TitleRect(int column) const
    {
        const QHeaderView *titles = FGrid.horizontalHeader();
        // The section position is relative to the header, so it is moved by the header's place in
        // the grid. The cut to the header's geometry leaves just the visible part: a column
        // scrolled half out of sight gives half its width.
        return QRect(titles->sectionViewportPosition(column),
                     0,
                     titles->sectionSize(column),
                     titles->height())
                .translated(titles->pos())
                .intersected(titles->geometry());
    }

    // The order matters: the model is built on the table and the link on the grid and model.
    // Destruction runs backwards, so the link goes first and the table last.
    TClipList FTable;
    TFileListModel FModel{FTable};
    TDataGrid FGrid;
    std::unique_ptr<TGridCursorLink> FLink;
};

} // namespace

TEST_F(DataGridTest, ColumnsFitTheirTitlesAndTimesWithinTheDesignedWidth)
{
    Build(1);
    // One width for each column, in the order of the model's column numbers; the loop indexes it
    // up to ColumnCount, so a new column needs an entry here. The sum is 728.
    const int designed[] = {58, 100, 150, 90, 90, 80, 80, 80};
    int designedTotal = 0;
    int total = 0;
    for (int c = 0; c < C::ColumnCount; ++c) {
        // These two may shrink to give the others room; the rest may only grow from their designed
        // width.
        if (c != C::Caption && c != C::FileName) {
            EXPECT_GE(FGrid.columnWidth(c), designed[c]) << c;
        }
        designedTotal += designed[c];
        total += FGrid.columnWidth(c);
    }
    EXPECT_EQ(total, designedTotal) << "captions and file names, cut where long, give the room";
    QHeaderView *titles = FGrid.horizontalHeader();
    EXPECT_GE(
            titles->sectionSize(C::FileName),
            titles->fontMetrics().horizontalAdvance(FModel.TGridModel::Column(C::FileName).Title));
    // Qt's styles keep the focus frame margin plus one pixel free on both sides of an item's text.
    // A frame margin of 2 would give 2 * (2 + 1) = 6.
    const int textMargin
            = 2 * (FGrid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &FGrid) + 1);
    EXPECT_GE(FGrid.columnWidth(C::Duration),
              FGrid.fontMetrics().horizontalAdvance("00:00:00.000") + textMargin);
}

// A larger font (another theme, another desktop) widens what no one has resized.
TEST_F(DataGridTest, AFontChangeRefitsTheColumnsNobodyResized)
{
    Build(1);
    QHeaderView *titles = FGrid.horizontalHeader();
    // A width set through the header counts as the operator's own, and the refit must leave it
    // alone. 33 is too odd a number to come out of a fit by design.
    titles->resizeSection(C::FirstRun, 33);
    const int duration = FGrid.columnWidth(C::Duration);
    QFont font = FGrid.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    FGrid.setFont(font);
    // Lets layout work that was put off to the event loop finish before the widths are read.
    QApplication::processEvents();

    EXPECT_EQ(FGrid.columnWidth(C::FirstRun), 33);
    EXPECT_GT(FGrid.columnWidth(C::Duration), duration);
    EXPECT_GE(FGrid.columnWidth(C::Duration),
              FGrid.fontMetrics().horizontalAdvance("00:00:00.000"));
    EXPECT_GE(titles->sectionSize(C::Interval),
              titles->fontMetrics().horizontalAdvance("Интервал"));
}

TEST_F(DataGridTest, SelectsRowsTheWayOfTheOperatorsDesktop)
{
    Build(6);
    Click(1);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1}));
    // Ctrl toggles one row and keeps the others: 3 and 4 join row 1, then a second Ctrl click
    // takes 3 out again.
    Click(3, Qt::ControlModifier);
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1, 3, 4}));
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1, 4}));
    // A plain click drops the old selection and becomes the anchor from which the Shift click
    // spans rows 0 to 2.
    Click(0);
    Click(2, Qt::ShiftModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(RecNo(), 3) << "the row clicked last is the current row";

    // The schedule grid selects one row only.
    FGrid.setSelectionMode(QAbstractItemView::SingleSelection);
    Click(4);
    // In the extended mode this would give {4, 5}; here the Ctrl click replaces row 4.
    Click(5, Qt::ControlModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{5}));
}

TEST_F(DataGridTest, TitleClicksNeitherSortNorSelect)
{
    Build(3);
    FTable.Update(2, FileClip("0")); // would come first if anything sorted
    FLink->SetCurrentRow(1);
    const QStringList before = ModelColumn(FModel, C::Caption);

    QHeaderView *titles = FGrid.horizontalHeader();
    // Ten pixels in from the edge, clear of the strip where a press would resize the column.
    const QPoint title(titles->sectionViewportPosition(C::Caption) + 10, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
    // A second click would turn an ascending sort into a descending one. The captions now stand as
    // 1, 2, 0, which is neither order, so a sort either way would show.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);

    EXPECT_FALSE(FGrid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(ModelColumn(FModel, C::Caption), before);
    // The model and the table are compared separately, to catch a sort of the view as well as one
    // of the data.
    EXPECT_EQ(TableCaptions(FTable), before);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(RecNo(), 2);
}

TEST_F(DataGridTest, TitlesTooWideForTheirColumnWrapAndTheTitleRowGrows)
{
    Build(1);
    QHeaderView *titles = FGrid.horizontalHeader();
    const int line = titles->fontMetrics().height();
    // At 300 pixels every title fits on one line, which gives the low title row to compare with.
    for (int c = 0; c < C::ColumnCount; ++c)
        titles->resizeSection(c, 300);
    QApplication::processEvents();
    EXPECT_LT(titles->height(), 2 * line);

    // Leaves room for this one word and 12 pixels around it, but not for the whole title, so the
    // title has to break.
    titles->resizeSection(C::Schedule, titles->fontMetrics().horizontalAdvance("расписанию") + 12);
    QApplication::processEvents();
    EXPECT_GE(titles->height(), 2 * line);
    // QRect::bottom() is the last row of pixels inside the rectangle, so the next one is where the
    // rows must begin: the viewport has moved down with the taller titles.
    EXPECT_EQ(FGrid.viewport()->geometry().top(), titles->geometry().bottom() + 1);
}

TEST_F(DataGridTest, FooterCountsRowsAsTheyComeAndGo)
{
    Build(2);
    EXPECT_EQ(FGrid.FooterText(C::Active), "Всего:");
    EXPECT_EQ(FGrid.FooterText(C::Caption), "2");
    EXPECT_EQ(FGrid.FooterText(C::FileName), "");

    AppendFile(FTable, "3");
    EXPECT_EQ(FGrid.FooterText(C::Caption), "3");
    // Rows are removed by id, not by number. Each id is looked up just before its own removal, and
    // the count goes 3, 2, 1.
    FTable.RemoveRows({FTable.IdAt(2)});
    FTable.RemoveRows({FTable.IdAt(1)});
    EXPECT_EQ(FGrid.FooterText(C::Caption), "1");
    // Four rows go in with one call, so the footer must add the whole range: 1 + 4 = 5.
    FTable.InsertRows(1, std::vector<TClip>(4, FileClip("x")));
    EXPECT_EQ(FGrid.FooterText(C::Caption), "5");
    FTable.Clear();
    EXPECT_EQ(FGrid.FooterText(C::Caption), "0");
}

TEST_F(DataGridTest, FooterCellsStayUnderTheirColumns)
{
    Build(3);
    // Both rectangles are in the grid's coordinates, so they compare directly. The cell must also
    // lie below the viewport, not over its rows.
    const auto expectUnderTitle = [this](int column) {
        const QRect title = TitleRect(column);
        const QRect footer = FGrid.FooterCellRect(column);
        EXPECT_EQ(footer.left(), title.left()) << column;
        EXPECT_EQ(footer.width(), title.width()) << column;
        EXPECT_GT(footer.top(), FGrid.viewport()->geometry().bottom()) << column;
    };
    expectUnderTitle(C::Active);
    expectUnderTitle(C::Caption);

    // Widening one column also shifts those to its right, so the caption's cell is checked again
    // too.
    FGrid.horizontalHeader()->resizeSection(C::Active, 120);
    expectUnderTitle(C::Active);
    expectUnderTitle(C::Caption);

    // Dragged to the far left, then scrolled sideways.
    FGrid.horizontalHeader()->moveSection(FGrid.horizontalHeader()->visualIndex(C::Caption), 0);
    expectUnderTitle(C::Caption);
    expectUnderTitle(C::Active);
    // Makes the grid narrower than its columns, so that there is something to scroll sideways.
    FGrid.resize(300, 300);
    QApplication::processEvents();
    ASSERT_GT(FGrid.horizontalScrollBar()->maximum(), 0);
    // The bar steps by whole columns and not by pixels: 1 hides the leftmost column, which is the
    // caption since the move above.
    FGrid.horizontalScrollBar()->setValue(1);
    expectUnderTitle(C::Active);
    EXPECT_TRUE(FGrid.FooterCellRect(C::Caption).isEmpty()) << "scrolled out of sight";
}

TEST_F(DataGridTest, TheLastRowIsNotHiddenBehindTheFooter)
{
    Build(40);
    ASSERT_TRUE(FGrid.verticalScrollBar()->isVisible());
    // Making the last row current must scroll it into view; the end of the scroll bar's range is
    // tried separately below.
    FLink->SetCurrentRow(FTable.Count() - 1);
    QApplication::processEvents();
    const QRect last = FGrid.visualRect(FModel.index(39, C::Caption));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), FGrid.viewport()->height());
    // The viewport has to stop where the footer begins. If it ran on beneath it, a row could lie
    // inside the viewport and still be covered.
    EXPECT_LE(FGrid.viewport()->geometry().bottom(), FGrid.Footer()->geometry().top());

    FGrid.verticalScrollBar()->setValue(FGrid.verticalScrollBar()->maximum());
    EXPECT_LE(FGrid.visualRect(FModel.index(39, C::Caption)).bottom(), FGrid.viewport()->height());
}

TEST_F(DataGridTest, VerticalScrollBarIsShownEvenWhenAllRowsFit)
{
    Build(1);
    EXPECT_TRUE(FGrid.verticalScrollBar()->isVisible());
}

TEST_F(DataGridTest, RowIndicatorMarksTheCurrentRow)
{
    Build(4);
    // Finds the mark by its colour: it grabs a picture of the indicator column and counts the
    // ButtonText pixels in each row's strip. grab() paints at once, so no event loop turn is
    // needed after the current row changes.
    const auto markedRows = [this] {
        QHeaderView *indicator = FGrid.verticalHeader();
        const QImage image = indicator->viewport()->grab().toImage();
        const QColor mark = indicator->palette().color(QPalette::ButtonText);
        std::vector<int> rows;
        for (int row = 0; row < FModel.rowCount(); ++row) {
            const int top = indicator->sectionViewportPosition(row);
            int dark = 0;
            for (int y = top; y < top + indicator->sectionSize(row) && y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += image.pixelColor(x, y) == mark;
            // Up to three pixels of that colour are taken as stray, so a row needs at least four
            // to count as marked.
            if (dark > 3)
                rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(markedRows(), (std::vector<int>{0}));
    FLink->SetCurrentRow(2);
    EXPECT_EQ(markedRows(), (std::vector<int>{2}));
}

// Rows take any colour the operator chooses: the text on them is dark or light to stand out.
TEST_F(DataGridTest, TextStaysReadableOnTheRowsOwnColour)
{
    Build(2);
    const QColor dark(20, 20, 90);
    const QColor light(255, 255, 174);
    FModel.SetRowColor([&](int row) -> std::optional<QColor> { return row == 0 ? dark : light; });
    // A selected row would be painted in the highlight colour and hide its own.
    FGrid.clearSelection();
    const QImage shot = FGrid.viewport()->grab().toImage();
    const auto grays = [&](int row) {
        // Two pixels are cut off each side so that grid lines and cell edges do not count as text.
        const QRect cell = FGrid.visualRect(FModel.index(row, C::FileName)).adjusted(2, 2, -2, -2);
        // Both start at the wrong end of the scale, so the first pixel read replaces them.
        int lightest = 0;
        int darkest = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                lightest = qMax(lightest, qGray(shot.pixel(x, y)));
                darkest = qMin(darkest, qGray(shot.pixel(x, y)));
            }
        }
        return std::pair(darkest, lightest);
    };
    // The backgrounds alone cannot pass: qGray gives (20*11 + 20*16 + 90*5) / 32 = 30 for the dark
    // row and 242 for the light one. A gray above 200 on the first, or below 80 on the second,
    // must come from the text.
    EXPECT_GT(grays(0).second, 200) << "light text on the dark row";
    EXPECT_LT(grays(1).first, 80) << "dark text on the light row";
}

TEST_F(DataGridTest, CheckBoxesSwitchByClickAndSpaceUnlessReadOnly)
{
    Build(3);
    Click(1, {}, C::Schedule);
    EXPECT_TRUE(FTable.At(1).Schedule);
    EXPECT_EQ(RecNo(), 2);

    FGrid.setFocus();
    // Space acts on the current cell, which the click above left on row 1's Schedule box, and so
    // switches it back.
    QTest::keyClick(&FGrid, Qt::Key_Space);
    EXPECT_FALSE(FTable.At(1).Schedule);

    // A click beside the box selects the row and changes nothing.
    const QRect cell = FGrid.visualRect(FModel.index(2, C::Schedule));
    QTest::mouseClick(FGrid.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(2, 2));
    EXPECT_FALSE(FTable.At(2).Schedule);
    EXPECT_EQ(RecNo(), 3);

    // Read-only stops the edit but not the move of the current row: the Active box on row 0 stays
    // ticked, yet the row becomes current.
    FModel.SetReadOnly(true); // while playback runs
    Click(0, {}, C::Active);
    EXPECT_TRUE(FTable.At(0).Active);
    EXPECT_EQ(RecNo(), 1) << "the row is still selected";
}

TEST_F(DataGridTest, FindBarOpensSearchesBothWaysAndCloses)
{
    Build(0);
    for (const char *caption : {"Утро", "Новости", "День", "новости спорта", "Вечер"})
        AppendFile(FTable, caption);
    FLink->SetCurrentRow(0);
    FGrid.setFocus();

    QTest::keyClick(&FGrid, Qt::Key_F, Qt::ControlModifier);
    TGridFindBar *bar = FGrid.FindBar();
    ASSERT_TRUE(bar->isVisible());
    // Found by object name, so renaming the edit in the find bar makes this null.
    auto *edit = bar->findChild<QLineEdit *>("eText");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_LE(FGrid.viewport()->geometry().bottom(), bar->geometry().top());

    // Typing finds from the current cell on, ignoring case.
    Type(edit, "НОВОСТИ");
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(FGrid.currentIndex().column(), C::Caption);

    // The file name column holds the caption too: Enter goes there next, then on down.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(1, C::FileName));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(3, C::Caption));
    // From row 3's caption the first Enter goes to that row's file name, the last match; the
    // second finds nothing below and starts again at the top.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(1, C::Caption)) << "wraps to the top";
    EXPECT_FALSE(bar->Status().isEmpty());

    // Shift searches backwards: row 1's caption is the first match, so the one before it is the
    // last in the list.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(3, C::FileName)) << "wraps to the bottom";
    EXPECT_EQ(RecNo(), 4);

    // Added to the text already there, which no cell then contains. A failed search must leave the
    // current row where it was.
    Type(edit, "!");
    EXPECT_EQ(bar->Status(), "Не найдено");
    EXPECT_EQ(RecNo(), 4);

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(FGrid.hasFocus());
}

TEST_F(DataGridTest, FindLooksOnlyAtVisibleColumnsInTheirShownOrder)
{
    Build(0);
    AppendFile(FTable, "alpha");
    AppendFile(FTable, "beta");
    FLink->SetCurrentRow(0);
    // Puts the search before the row that matches, on a cell that does not.
    FGrid.setCurrentIndex(FModel.index(0, C::Active));
    FGrid.FindBar()->SetText("beta");

    FGrid.setColumnHidden(C::Caption, true);
    // False searches forward. Both columns of row 1 hold the text, but the hidden caption is
    // passed over.
    ASSERT_TRUE(FGrid.FindBar()->Find(false));
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(1, C::FileName));

    // With the file name dragged left of the caption, a row's file name is met first.
    FGrid.setColumnHidden(C::Caption, false);
    FGrid.horizontalHeader()->moveSection(FGrid.horizontalHeader()->visualIndex(C::FileName), 0);
    // Back to row 0, so that the second search meets row 1 anew, now with its file name at the far
    // left.
    FGrid.setCurrentIndex(FModel.index(0, C::Active));
    ASSERT_TRUE(FGrid.FindBar()->Find(false));
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(1, C::FileName));
    ASSERT_TRUE(FGrid.FindBar()->Find(false));
    EXPECT_EQ(FGrid.currentIndex(), FModel.index(1, C::Caption));
}

namespace {

// The grid's drag of its selected rows, sent as the window system would deliver it.
class RowDragTest : public DataGridTest
{
protected:
    // One call of the grid's move callback, with the arguments it was given; CheckOnly is true
    // when the grid only asks whether the move would be allowed.
    struct TCall
    {
        std::vector<int> Rows;
        int Target;
        bool CheckOnly;
    };

    void SetUp() override
    {
        Build(10);
        FGrid.SetMoveRows([this](const std::vector<int> &rows, int target, bool checkOnly) {
            // Recorded before the refusal below, so refused calls show up in FCalls as well.
            FCalls.push_back({rows, target, checkOnly});
            if (!FAllowed)
                return false;
            // The grid speaks of row numbers and the table of ids, which stay with their clips
            // while rows shift. All ids are therefore gathered before the move.
            std::vector<qint32> ids;
            for (int row : rows)
                ids.push_back(FTable.IdAt(row));
            return FTable.MoveRows(ids, target, checkOnly);
        });
    }

    // Enters over the first row, hovers over `row` and drops there; true when the drop was
    // taken.
    bool DragTo(int row, const QMimeData *data)
    {
        QWidget *viewport = FGrid.viewport();
        QDragEnterEvent enter(CellCentre(0), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        // A widget that refuses the enter gets no further events of the drag, so neither the move
        // nor the drop is sent.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(CellCentre(row), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(CellCentre(row), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    QPoint IndicatorPoint(int row) const
    {
        const QHeaderView *indicator = FGrid.verticalHeader();
        return {indicator->width() / 2,
                indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2};
    }
    void SendToIndicator(QEvent::Type type, int row, QPoint shift = {})
    {
        QWidget *indicator = FGrid.verticalHeader()->viewport();
        const QPoint pos = IndicatorPoint(row) + shift;
        // On a release, buttons() must no longer hold the left button, as the event describes the
        // state after it; on a press or a move the button is still down.
        QMouseEvent event(type,
                          pos,
                          indicator->mapToGlobal(pos),
                          Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          {});
        QApplication::sendEvent(indicator, &event);
    }

    std::vector<TCall> FCalls;
    bool FAllowed = true;
};

} // namespace

TEST_F(RowDragTest, SelectedRowsDroppedOnARowLandThere)
{
    Click(2);
    Click(3, Qt::ControlModifier);
    // Drag events keep only a pointer to the data, so the test owns it until the drop is done.
    const std::unique_ptr<QMimeData> data(FGrid.CreateRowDragData());

    ASSERT_TRUE(DragTo(7, data.get()));

    // Rows 2 and 3 come from above, so they land below the row they are dropped on: without them
    // "8" stands at 5, and they follow it at 6 and 7. The last one ends on the target row.
    EXPECT_EQ(TableCaptions(FTable),
              (QStringList{"1", "2", "5", "6", "7", "8", "3", "4", "9", "10"}));
    ASSERT_FALSE(FCalls.empty());
    for (size_t i = 0; i < FCalls.size(); ++i) {
        EXPECT_EQ(FCalls[i].Rows, (std::vector<int>{2, 3}));
        // Only the final call may move anything. With three calls, the first two must be checks
        // and the third the move.
        EXPECT_EQ(FCalls[i].CheckOnly, i + 1 < FCalls.size()) << "asked first, moved last";
    }
    EXPECT_EQ(FCalls.back().Target, 7);
    // The rows moved stay selected, and the current one with them.
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{6, 7}));
    EXPECT_EQ(RecNo(), 8);
    // Row 3 was clicked last and so was current; it must still be so at its new place, row 7.
    EXPECT_EQ(FGrid.currentIndex().row(), 7);
}

TEST_F(RowDragTest, ARefusedOrForeignDropMovesNothing)
{
    const QStringList before = TableCaptions(FTable);
    Click(4);

    FAllowed = false;
    const std::unique_ptr<QMimeData> own(FGrid.CreateRowDragData());
    EXPECT_FALSE(DragTo(1, own.get()));
    EXPECT_FALSE(FCalls.empty());
    // The grid may ask as often as it likes, but after a refusal it must never call for the real
    // move.
    EXPECT_TRUE(
            std::all_of(FCalls.begin(), FCalls.end(), [](const TCall &c) { return c.CheckOnly; }));

    FAllowed = true;
    FCalls.clear();
    TDataGrid other;
    const std::unique_ptr<QMimeData> foreign(other.CreateRowDragData());
    // Data from another grid is turned away before the callback is asked at all, even though the
    // callback would now allow the move.
    EXPECT_FALSE(DragTo(1, foreign.get()));
    EXPECT_TRUE(FCalls.empty());

    EXPECT_EQ(TableCaptions(FTable), before);
}

// The operator drags down the indicator column and lets go there, over another row's indicator.
TEST_F(RowDragTest, RowsDroppedOnAnotherRowsIndicatorLandThereWithTheDropLineShown)
{
    Click(4);
    const std::unique_ptr<QMimeData> data(FGrid.CreateRowDragData());
    QWidget *indicator = FGrid.verticalHeader()->viewport();
    QDragEnterEvent enter(IndicatorPoint(4), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(indicator, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(IndicatorPoint(1), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(indicator, &move);
    EXPECT_TRUE(move.isAccepted());

    // Coming from below, the rows would land above row 1: the line is at its top.
    const QImage shot = FGrid.viewport()->grab().toImage();
    // Row 1 is not selected, so the highlight colour at its top can only be the line. The second
    // sample, half a row lower, shows that the row is not simply filled with it.
    const QColor line = FGrid.palette().color(QPalette::Highlight);
    const int top = FGrid.rowViewportPosition(1);
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, top), line);
    EXPECT_NE(shot.pixelColor(shot.width() / 2, top + FGrid.rowHeight(1) / 2), line);

    QDropEvent drop(IndicatorPoint(1), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(indicator, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Row 4 comes from below and takes the target's place, pushing "2", "3" and "4" down by one.
    EXPECT_EQ(TableCaptions(FTable),
              (QStringList{"1", "5", "2", "3", "4", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1}));
}

TEST_F(RowDragTest, PressingASelectedRowsIndicatorKeepsTheSelectionUntilItIsAClick)
{
    Click(2);
    Click(4, Qt::ControlModifier);
    ASSERT_EQ(FGrid.SelectedRows(), (std::vector<int>{2, 4}));

    // A drag begins: the whole selection goes with it.
    SendToIndicator(QEvent::MouseButtonPress, 2);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{2, 4}));
    // Twice the drag distance, so that this counts as a drag and the release that follows is not
    // taken for a click.
    SendToIndicator(QEvent::MouseMove, 2, {0, 2 * QApplication::startDragDistance()});
    SendToIndicator(QEvent::MouseButtonRelease, 4);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{2, 4}));

    // Pressed and let go without moving: the row clicked alone.
    SendToIndicator(QEvent::MouseButtonPress, 2);
    // The selection shrinks only here, on the release: at the press it is not yet known whether a
    // drag will follow.
    SendToIndicator(QEvent::MouseButtonRelease, 2);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(RecNo(), 3);
}
