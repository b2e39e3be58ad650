#include "MainFormRig.h"
#include "QtPrinters.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char *const ThemeNames[] = {"Default", "Полосатая", "Офис XP", "Алюминий"};

// The main window started in each theme, as its settings file names it, over a playlist of two
// constant-list clips and one scheduled at 10:00:30.
class MainFormGridsTest : public MainFormTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void MakeInTheme()
    {
        QFile ini(IniFileName());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Setup]\r\nCurrentThemeName=") + GetParam() + "\r\n");
        ini.close();
        Make();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_EQ(Guard.Themes().CurrentName(), QString::fromUtf8(GetParam()));
        ASSERT_TRUE(Form->Document().LoadPlayList(PlayList(
                "a.apl", {{"red"}, {"green"}, {"news", true, Hms(10, 0, 30) / 86400000.0}})));
        // The grids fit their columns once the theme's style has reached every part of them.
        QApplication::processEvents();
    }

    const TThemeColors &ThemeColors()
    {
        return Guard.Themes().Colors(Guard.Themes().Find(QString::fromUtf8(GetParam())));
    }

    static QImage Shot(const TDataGrid &grid) { return grid.viewport()->grab().toImage(); }

    // The middle of a row at the right end of its caption cell, clear of the short caption (and
    // of the current cell, which the style marks as well).
    static QPoint BesideCaption(const TDataGrid &grid, int row, int captionColumn)
    {
        const QRect cell = grid.visualRect(grid.model()->index(row, captionColumn));
        return {cell.right() - 4, cell.center().y()};
    }

    // How wide the title is drawn, from its first mark to its last.
    static int TitleInk(QHeaderView &titles, int column)
    {
        const QRect section(titles.sectionViewportPosition(column),
                            0,
                            titles.sectionSize(column),
                            titles.viewport()->height());
        const QImage image = titles.viewport()->grab(section).toImage();
        int first = image.width();
        int last = -1;
        // Clear of the section's edges; each line against the section's own shade there.
        for (int y = 2; y < image.height() - 2; ++y) {
            const QColor ground = image.pixelColor(3, y);
            for (int x = 3; x < image.width() - 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green())
                            + qAbs(c.blue() - ground.blue())
                    > 120) {
                    first = qMin(first, x);
                    last = qMax(last, x);
                }
            }
        }
        return last - first + 1;
    }
    // The same with room to spare; the column is put back as it was, as if set by hand.
    static int TitleInkOnAWideColumn(QHeaderView &titles, int column)
    {
        const int width = titles.sectionSize(column);
        titles.resizeSection(column, width + 200);
        const int ink = TitleInk(titles, column);
        titles.resizeSection(column, width);
        return ink;
    }

    static QColor Highlight(const TDataGrid &grid)
    {
        return grid.palette().color(QPalette::Highlight);
    }
};

TEST_P(MainFormGridsTest, TitlesAndTimesReadWholeInBothGrids)
{
    MakeInTheme();
    const TGridModel *models[] = {&Form->FileModel(), &Form->ScheduleModel()};
    TDataGrid *grids[] = {&Form->FileGrid(), &Form->ScheduleGrid()};
    for (int g = 0; g < 2; ++g) {
        const TGridModel &model = *models[g];
        TDataGrid &grid = *grids[g];
        ASSERT_GT(model.rowCount(), 0);
        QHeaderView *titles = grid.horizontalHeader();
        const int textMargin
                = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString title = model.Column(c).Title;
            // A letter cut off would take several pixels; centring may shift the marks by one.
            EXPECT_NEAR(TitleInk(*titles, c), TitleInkOnAWideColumn(*titles, c), 2)
                    << title.toStdString();
            const TColumnKind kind = model.Column(c).Kind;
            if (kind != TColumnKind::TimeOfDay && kind != TColumnKind::TimeOfDayMSec
                && kind != TColumnKind::Length)
                continue;
            // The rows' own times, and the longest a clip under a day can have.
            QStringList times{QStringLiteral("00:00:30.000")};
            for (int row = 0; row < model.rowCount(); ++row)
                times << model.index(row, c).data().toString();
            const int room = grid.columnWidth(c) - (grid.showGrid() ? 1 : 0) - 2 * textMargin;
            for (const QString &time : times)
                EXPECT_LE(grid.fontMetrics().horizontalAdvance(time), room)
                        << title.toStdString() << ' ' << time.toStdString();
        }
    }
}

TEST_P(MainFormGridsTest, TheAreaBelowTheLastRowHasThePanelColour)
{
    MakeInTheme();
    for (const TDataGrid *grid : {&Form->FileGrid(), &Form->ScheduleGrid()}) {
        const int last = grid->model()->rowCount() - 1;
        const int below = grid->rowViewportPosition(last) + grid->rowHeight(last) + 4;
        const QImage shot = Shot(*grid);
        ASSERT_LT(below, shot.height()) << grid->objectName().toStdString();
        for (const int x : {2, shot.width() / 2, shot.width() - 3})
            EXPECT_EQ(shot.pixelColor(x, below), ThemeColors().DockPanel)
                    << grid->objectName().toStdString() << " at " << x;
    }
}

TEST_P(MainFormGridsTest, APlayingRowKeepsItsColourUnderTheSelectionFramed)
{
    MakeInTheme();
    const TSettings &settings = Form->Settings();
    const QColor playing = Colour(settings.HLCurrentColor);
    TDataGrid &files = Form->FileGrid();

    // At Play the file grid goes to the first row, which plays.
    Form->Action(TMainForm::acPlay)->trigger();
    ASSERT_EQ(FileRowBackground(0), playing);
    ASSERT_TRUE(files.selectionModel()->isRowSelected(0, {}));
    QImage shot = Shot(files);
    const QPoint inside = BesideCaption(files, 0, TFileListModel::Caption);
    EXPECT_EQ(shot.pixelColor(inside), playing);
    EXPECT_EQ(shot.pixelColor(inside.x(), files.rowViewportPosition(0)), Highlight(files))
            << "framed in the selection colour";
    EXPECT_EQ(shot.pixelColor(BesideCaption(files, 1, TFileListModel::Caption)),
              Colour(settings.HLConstantColor));

    // After the scheduled clip, the gap row that follows it plays, under the schedule's cursor.
    Time.Set(Hms(10, 0, 30, 5));
    Show.Clock().CheckAlarm();
    Graph.End();
    TDataGrid &schedule = Form->ScheduleGrid();
    const int gap = Show.Schedule().RowOfScheduleID(Show.Sequencer().CurScheduleID());
    ASSERT_GE(gap, 0);
    ASSERT_EQ(ScheduleRowBackground(gap), playing);
    SetRecNo(schedule, gap + 1);
    ASSERT_TRUE(schedule.selectionModel()->isRowSelected(gap, {}));
    shot = Shot(schedule);
    const QPoint gapInside = BesideCaption(schedule, gap, TScheduleModel::Caption);
    EXPECT_EQ(shot.pixelColor(gapInside), playing);
    EXPECT_EQ(shot.pixelColor(gapInside.x(), schedule.rowViewportPosition(gap)),
              Highlight(schedule));
}

INSTANTIATE_TEST_SUITE_P(Themes,
                         MainFormGridsTest,
                         ::testing::ValuesIn(ThemeNames),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::to_string(info.index);
                         });

// What the operator sets by hand stays for the run, whatever the window does to its grids.
TEST_F(MainFormTest, ColumnWidthsSetByHandStayThroughThemesAndPlaylists)
{
    Make();
    ASSERT_TRUE(Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}})));
    QHeaderView *files = Form->FileGrid().horizontalHeader();
    QHeaderView *schedule = Form->ScheduleGrid().horizontalHeader();
    files->resizeSection(TFileListModel::Duration, 40);
    schedule->resizeSection(TScheduleModel::Caption, 230);
    const int fitted = files->sectionSize(TFileListModel::FirstRun);

    Guard.Themes().SwitchTo(QStringLiteral("Алюминий"));
    ApplyColorScheme(Form.get());
    QApplication::processEvents();
    ASSERT_TRUE(Form->Document().LoadPlayList(PlayList("b.apl", {{"blue"}, {"green"}})));
    QApplication::processEvents();

    EXPECT_EQ(files->sectionSize(TFileListModel::Duration), 40);
    EXPECT_EQ(schedule->sectionSize(TScheduleModel::Caption), 230);
    EXPECT_EQ(files->sectionSize(TFileListModel::FirstRun), fitted);
}

} // namespace
