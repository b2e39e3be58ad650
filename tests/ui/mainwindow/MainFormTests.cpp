/*
 * Drives the main window through its own actions, menus, grids and document, with a fake graph and
 * fake time under the show, and checks what the operator would see: enabled commands, row colours,
 * status panels, questions and the settings file. A typical test calls Make(), loads a list
 * written by PlayList() through Document(), triggers an action, then reads the outcome from Form
 * and from Show. Questions and messages are collected in Asked, and a test that needs particular
 * replies queues them in Answers beforehand. Graph.End() finishes the current clip by hand, so
 * nothing waits for real playback. Tests that lend the window a local video widget must destroy
 * Form before that widget goes out of scope. The last two tests check path shortening and clock
 * text without a window.
 */
#include "MainFormRig.h"
#include "QtPrinters.h"
#include "base/IniFile.h"
#include "playlist/MediaProbe.h"
#include "playlist/PlayListFormat.h"
#include "schedule/FakeGraph.h"
#include "schedule/FakeTime.h"
#include "schedule/Show.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/ThemeGuard.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/DigitalClock.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/PathElide.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

namespace {

TEST_F(MainFormTest, StartsEmptyAndUntitledWithTheCommandsOfAnEmptyList)
{
    Make();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Сеансор"));
    using C = TMainForm::TCommand;
    // Only the disabled commands are listed. The lookup below falls back to true, so a command
    // added to the table is expected to be enabled on an empty list unless it is entered here.
    const QMap<C, bool> disabled{{C::afSave, false},
                                 {C::acDeleteFile, false},
                                 {C::acEditFile, false},
                                 {C::acPlay, false},
                                 {C::acStop, false}};
    for (int c = 0; c < TMainForm::CommandCount; ++c)
        EXPECT_EQ(Enabled()[C(c)], disabled.value(C(c), true))
                << Form->Action(C(c))->objectName().toStdString();
    EXPECT_EQ(Form->StatusPanel(0).text(), QString());
    // Panel 1 shows a default name although the document has none, as HasFileName() confirms
    // below.
    EXPECT_EQ(Form->StatusPanel(1).text(), QStringLiteral("playlist.apl"));
    EXPECT_EQ(Form->FileModel().rowCount(), 0);
    EXPECT_FALSE(Form->Document().Modified());
    EXPECT_FALSE(Form->Document().HasFileName());
}

// Each toolbar shows exactly its menu's items, as the same action objects, and every command
// has its picture, its hint and its key.
TEST_F(MainFormTest, MenusAndToolBarsShareTheCommandTable)
{
    Make();
    // The strings are the actions' object names, which findChild() looks up. An empty key sequence
    // is an expectation too: that command must have no shortcut.
    const QList<std::pair<const char *, QKeySequence>> keys{
            {"afNew", QKeySequence("Ctrl+N")},
            {"afOpen", QKeySequence("Ctrl+O")},
            {"afSave", QKeySequence("Ctrl+S")},
            {"acAddFile", QKeySequence("Ctrl+P")},
            {"acDeleteFile", QKeySequence("Ctrl+M")},
            {"acEditFile", QKeySequence("Ctrl+E")},
            {"acSelectAll", QKeySequence("Ctrl+A")},
            {"acVideo", QKeySequence("Ctrl+V")},
            {"acPlay", QKeySequence("F3")},
            {"acStop", QKeySequence("F4")},
            {"afSaveAs", QKeySequence()},
            {"ahAbout", QKeySequence()}};
    for (const auto &[name, key] : keys) {
        const QAction *action = Form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->shortcut(), key) << name;
    }
    for (const auto menu :
         {TMainForm::TMenu::File, TMainForm::TMenu::Clip, TMainForm::TMenu::Help}) {
        QList<QAction *> inMenu;
        for (QAction *a : Form->Menu(menu)->actions()) {
            // The submenu of recent playlists has no item of its own on the toolbar, so counting
            // it would make the two lists differ in length and shift every later pair.
            if (a->menu() == Form->RecentMenu())
                continue;
            inMenu << a;
        }
        QList<QAction *> onBar;
        for (QAction *a : Form->ToolBar(menu)->actions()) {
            // The split button stands for "Открыть".
            if (auto *button = qobject_cast<QToolButton *>(Form->ToolBar(menu)->widgetForAction(a));
                button && button->defaultAction()) {
                // A button placed on the toolbar as a widget is represented there by a wrapper
                // action, so the button's default action is what can be compared with the menu.
                // For an ordinary item Qt's own button has that same item as its default action,
                // so this branch gives the right object for both.
                onBar << button->defaultAction();
            } else {
                // Separators arrive here, since their toolbar widget is not a QToolButton.
                onBar << a;
            }
        }
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // one counter.
        ASSERT_EQ(inMenu.size(), onBar.size());
        for (int i = 0; i < inMenu.size(); ++i) {
            // Separators are compared by position only: the menu and the toolbar may each have
            // their own separator object, while real commands must be the same object in both.
            EXPECT_EQ(inMenu[i]->isSeparator(), onBar[i]->isSeparator());
            if (!inMenu[i]->isSeparator()) {
                EXPECT_EQ(inMenu[i], onBar[i]);
            }
        }
    }
    for (int c = 0; c < TMainForm::CommandCount; ++c) {
        const QAction *action = Form->Action(TMainForm::TCommand(c));
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        EXPECT_FALSE(action->icon().pixmap(20, 20).isNull());
        EXPECT_EQ(action->toolTip(), action->text());
    }
    // The recent playlists drop from "Открыть", in the menu and on the toolbar.
    const QList<QAction *> file = Form->Menu(TMainForm::TMenu::File)->actions();
    // The positions matter: the recent submenu must come directly after the open command, which is
    // second in the menu.
    EXPECT_EQ(file[1], Form->Action(TMainForm::afOpen));
    EXPECT_EQ(file[2]->menu(), Form->RecentMenu());
}

// Runs its three states on one window, each building on the state the one before it left, so the
// order of the cases is part of the test.
TEST_F(MainFormTest, CommandsFollowTheListThePlaybackAndTheDocument)
{
    Make();
    Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}, {"green"}}));
    using C = TMainForm::TCommand;
    struct TCase
    {
        const char *Name;
        bool Playing;
        bool Modified;
    };
    for (const TCase &c : {TCase{"stopped, clean", false, false},
                           TCase{"stopped, modified", false, true},
                           TCase{"playing, modified", true, true}}) {
        // The edit comes before Play because the file model is read-only during the show. In the
        // third case the list is still modified from the second, and is edited again before
        // playback starts.
        if (c.Modified)
            EditFirstRow();
        if (c.Playing)
            Form->Action(C::acPlay)->trigger();
        const QMap<C, bool> enabled = Enabled();
        // Saving depends on the modified mark alone, so it stays enabled while a modified list is
        // playing.
        EXPECT_EQ(enabled[C::afSave], c.Modified) << c.Name;
        EXPECT_EQ(enabled[C::acPlay], !c.Playing) << c.Name;
        EXPECT_EQ(enabled[C::acStop], c.Playing) << c.Name;
        // Deleting and editing stay enabled in all three states, even in the playing one where the
        // file model itself is read-only.
        EXPECT_TRUE(enabled[C::acDeleteFile] && enabled[C::acEditFile]) << c.Name;
        EXPECT_EQ(Form->FileModel().ReadOnly(), c.Playing) << c.Name;
        EXPECT_EQ(Form->StatusPanel(0).text(), c.Modified ? QStringLiteral("Изменен") : QString())
                << c.Name;
    }
    // The last case left the show running, and this ends it and checks that the grid becomes
    // editable again.
    Form->Action(C::acStop)->trigger();
    EXPECT_FALSE(Show.Sequencer().Playing());
    EXPECT_FALSE(Form->FileModel().ReadOnly());
}

// Follows the playing colour from row 0 to row 1 to the scheduled row 2 and then off again,
// checking at each step that the row left behind gets its own colour back.
TEST_F(MainFormTest, ThePlayingColourMovesWithTheClipAndRepaintsOnlyTheRowsThatChange)
{
    Make();
    // Two constant-list clips and one at 10:00:30.
    ASSERT_TRUE(Form->Document().LoadPlayList(
            PlayList("a.apl", {{"red"}, {"green"}, {"news", true, Hms(10, 0, 30) / 86400000.0}})));
    const TSettings &settings = Form->Settings();
    const QColor playing = Colour(settings.HLCurrentColor);
    const QColor constant = Colour(settings.HLConstantColor);
    const QColor scheduled = Colour(settings.HLTimeColor);
    EXPECT_EQ(FileRowBackground(0), constant);
    EXPECT_EQ(FileRowBackground(2), scheduled);

    Form->Action(TMainForm::acPlay)->trigger();
    EXPECT_EQ(FileRowBackground(0), playing);
    EXPECT_EQ(FileRowBackground(1), constant);
    for (int row = 0; row < Form->ScheduleModel().rowCount(); ++row)
        EXPECT_NE(ScheduleRowBackground(row), playing) << "nothing scheduled has played yet";
    // The next clip: the row that had the colour and the row that takes it are repainted, and
    // nothing else.
    QSignalSpy changed(&Form->FileModel(), &QAbstractItemModel::dataChanged);
    // Ending the clip makes the sequencer go on to the next one. The spy was made after Play, so
    // the repaint caused by starting the show is not counted.
    Graph.End();
    EXPECT_EQ(FileRowBackground(0), constant);
    EXPECT_EQ(FileRowBackground(1), playing);
    // A dataChanged signal covers an inclusive range of rows, so each range is expanded into
    // single rows. One signal for rows 0 to 1 and two signals of one row each both pass, while a
    // range of 0 to 2 fails.
    QSet<int> repainted;
    for (const QList<QVariant> &args : changed)
        for (int r = args[0].toModelIndex().row(); r <= args[1].toModelIndex().row(); ++r)
            repainted << r;
    EXPECT_EQ(repainted, QSet<int>({0, 1}));

    // The scheduled clip: its file row and its schedule row.
    Time.Set(Hms(10, 0, 30, 5));
    // The clock is set 5 ms past the clip's start of 10:00:30, so the clip is due, and the check
    // is made by hand instead of waiting for a timer.
    Show.Clock().CheckAlarm();
    EXPECT_EQ(FileRowBackground(2), playing);
    EXPECT_EQ(FileRowBackground(1), constant);
    // The schedule row is found by its identifier because the schedule has rows of its own and
    // does not share numbering with the file list. The number is kept for the check after Stop.
    const int scheduleRow = Show.Schedule().RowOfScheduleID(Show.Sequencer().CurScheduleID());
    ASSERT_GE(scheduleRow, 0);
    EXPECT_EQ(ScheduleRowBackground(scheduleRow), playing);

    Form->Action(TMainForm::acStop)->trigger();
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(FileRowBackground(row), playing);
    EXPECT_NE(ScheduleRowBackground(scheduleRow), playing);
}

TEST_F(MainFormTest, DoubleClickOnAScheduleRowTakesTheFileGridToItsFile)
{
    Make();
    // A scheduled start is written as a fraction of a day: 11:00:00 is 39 600 000 ms, which
    // divided by the 86 400 000 ms of a day gives about 0.4583.
    ASSERT_TRUE(Form->Document().LoadPlayList(
            PlayList("a.apl", {{"red"}, {"green"}, {"news", true, Hms(11, 0, 0) / 86400000.0}})));
    const TDaySchedule &schedule = Show.Schedule();
    // Both start at -1, so the assertions after the loop stop the test if the schedule has no row
    // of either kind. If there are several, the last one is used.
    int scheduledRow = -1;
    int gapRow = -1;
    for (int row = 0; row < schedule.Count(); ++row)
        (schedule.At(row).IsGap() ? gapRow : scheduledRow) = row;
    ASSERT_GE(scheduledRow, 0);
    ASSERT_GE(gapRow, 0);
    TDataGrid &grid = Form->ScheduleGrid();
    // A known starting place, so that a grid that stayed and a grid that moved can be told apart.
    // Record numbers count from 1 and model rows from 0: "news" is record 3 and row 2.
    SetFileRecNo(1);

    const auto doubleClick = [&](int row) {
        // The row is scrolled into view first, because the click is aimed at the cell's rectangle
        // in the viewport and a row outside it could not be hit.
        grid.scrollTo(Form->ScheduleModel().index(row, 0));
        const QRect cell = grid.visualRect(Form->ScheduleModel().index(row, 0));
        // A double-click begins with a click, as the operator's does.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The gap row goes first, while the file grid is still on record 1. After the scheduled row
    // the grid stands on record 3 and this check would no longer hold.
    doubleClick(gapRow);
    EXPECT_EQ(FileRecNo(), 1) << "a gap row leaves the file grid where it is";
    doubleClick(scheduledRow);
    EXPECT_EQ(FileRecNo(), 3);
    EXPECT_EQ(Form->FileGrid().currentIndex().row(), 2);
}

// Which questions closing asks, and whether the window then goes and writes its sections.
TEST_F(MainFormTest, CloseAsksWhatTheStateCallsForAndKeepsTheWindowWhenTold)
{
    // One state of the window and what closing must do in it. Answers are the replies given, in
    // order; Questions are the texts expected, in the same order; Closes tells whether the window
    // goes.
    struct TCase
    {
        const char *Name;
        bool Playing;
        bool Modified;
        std::vector<int> Answers;
        QStringList Questions;
        bool Closes;
    };
    const QString closeApp = QStringLiteral("Вы действительно хотите закрыть приложение?");
    const QString save = QStringLiteral("Сохранить изменения в списке проигрывания?");
    const std::vector<TCase> cases{
            {"stopped and clean", false, false, {}, {}, true},
            {"playing, No", true, false, {mrNo}, {closeApp}, false},
            {"playing, Yes", true, false, {mrYes}, {closeApp}, true},
            {"modified, Cancel", false, true, {mrCancel}, {save}, false},
            {"modified, Yes, saved", false, true, {mrYes}, {save}, true},
            {"untitled and modified, Yes, save dialog cancelled",
             false,
             true,
             {mrYes},
             {save},
             false},
            {"modified, No", false, true, {mrNo}, {save}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The settings file of the case before is removed, so finding no sections later proves
        // that a refused close wrote nothing.
        QFile::remove(IniFileName());
        Asked.clear();
        Answers.assign(c.Answers.begin(), c.Answers.end());
        Make();
        // The case is recognised by the start of its name. Renaming it would send it to the other
        // branch, where the list is loaded from a file and therefore has a name to be saved under.
        if (QString::fromLatin1(c.Name).startsWith("untitled")) {
            // A row the operator added to a new list.
            TClip clip;
            // The row goes straight into the show's list without a load, so the document has no
            // file name and answering Yes has to go through the save dialog.
            clip.FileName = Dir.filePath("red.avi");
            Show.FileList().Append(clip);
        } else {
            Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}}));
        }
        if (c.Modified)
            EditFirstRow();
        if (c.Playing)
            Form->Action(TMainForm::acPlay)->trigger();
        Form->Action(TMainForm::afExit)->trigger();
        QStringList questions;
        for (const TMsgRequest &r : Asked)
            questions << r.Text;
        // The whole list is compared, so an extra question fails as surely as a missing one: a
        // stopped, clean window must close with none at all.
        EXPECT_EQ(questions, c.Questions);
        EXPECT_EQ(Form->isVisible(), !c.Closes);
        if (c.Closes) {
            EXPECT_EQ(IniSections(), QStringList({"[MainForm]", "[Setup]"}));
            EXPECT_FALSE(Show.Sequencer().Playing());
        } else {
            EXPECT_EQ(IniSections(), QStringList()) << "nothing is written";
            EXPECT_EQ(Show.Sequencer().Playing(), c.Playing) << "the show goes on";
        }
        // A case that was told to stay leaves its window open and perhaps its show running. Both
        // are ended here because Show outlives the window, and the next case must begin with it
        // stopped.
        Form->CloseWithoutQuestions();
        Form.reset();
        Show.Stop();
    }
}

TEST_F(MainFormTest, ASettingsFileThatCannotBeWrittenIsToldAndTheWindowClosesAllTheSame)
{
    // A folder where a file stands: nothing can be written under it, whoever runs the test.
    QFile(Dir.filePath("file")).open(QIODevice::WriteOnly);
    // The options are filled in by hand instead of by Make(), since the settings path has to lie
    // below an ordinary file.
    TMainForm::TOptions blocked;
    blocked.IniFileName = Dir.filePath("file/seansor.ini");
    blocked.HomeDir = Dir.path();
    blocked.Operator = &Operator;
    // Records each message and answers OK to all of them, so no message can hold up the close.
    Operator.OnAsk = [this](const TMsgRequest &r) {
        Asked.push_back(r);
        return int(mrOk);
    };
    Form = std::make_unique<TMainForm>(Show, Guard.Themes(), blocked);
    Form->show();
    // Messages from opening the window are dropped here, so what is found below was told by the
    // close.
    Asked.clear();
    Form->Action(TMainForm::afExit)->trigger();
    EXPECT_FALSE(Form->isVisible());
    ASSERT_FALSE(Asked.empty());
    EXPECT_TRUE(Asked.back().Text.startsWith(QStringLiteral("Unable to write to")))
            << Asked.back().Text.toStdString();
    EXPECT_EQ(Asked.back().Kind, mkError);
}

TEST_F(MainFormTest, TheRecentMenuReopensAPlaylistAndKeepsItsAmpersands)
{
    Make();
    const QString first = PlayList("R&B.apl", {{"red"}});
    const QString second = PlayList("b.apl", {{"green"}, {"blue"}});
    ASSERT_TRUE(Form->Document().LoadPlayList(first));
    ASSERT_TRUE(Form->Document().LoadPlayList(second));
    // The signal is emitted by hand, as the menu is never opened on screen and its entries are
    // read as they stand just after it.
    emit Form->RecentMenu()->aboutToShow();
    const QList<QAction *> entries = Form->RecentMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // The newest playlist comes first.
    EXPECT_EQ(entries[0]->text(), second);
    // Qt takes a single "&" in an action's text as the mark of a shortcut letter, so it has to be
    // doubled to be displayed.
    EXPECT_EQ(entries[1]->text(), QString(first).replace("&", "&&")) << "shown as it is named";
    // An entry's first "&" is dropped when it is opened: R&B.apl opens as RB.apl.
    QFile::copy(first, Dir.filePath("RB.apl"));
    entries[1]->trigger();
    EXPECT_EQ(Form->Document().FileName(), Dir.filePath("RB.apl"));
    // One row proves the list was really replaced: b.apl, open until now, has two.
    EXPECT_EQ(Show.FileList().Count(), 1);
    EXPECT_EQ(Form->StatusPanel(1).toolTip(), Dir.filePath("RB.apl"));
}

// The options dialog applies at once: the theme, the row colours, and the settings file.
TEST_F(MainFormTest, OptionsTakeEffectAndAreWrittenAtOnce)
{
    Make();
    Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}}));
    // Scheduled before the command is triggered, because the trigger does not return until the
    // modal dialog ends. The timer fires inside the dialog's own event loop, where the dialog is
    // the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TFormSetup *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto *themes = dialog->findChild<QListWidget *>();
        ASSERT_TRUE(themes);
        const auto found = themes->findItems(QStringLiteral("Алюминий"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        themes->setCurrentItem(found.front());
        for (auto *box : dialog->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("Подсветка постоянного списка"))
                box->setChecked(false);
        }
        for (auto *button : dialog->findChildren<QPushButton *>()) {
            // Clicking OK ends the dialog, which lets the trigger below return.
            if (button->text() == QStringLiteral("OK"))
                button->click();
        }
    });
    Form->Action(TMainForm::afOptions)->trigger();
    EXPECT_EQ(Guard.Themes().CurrentName(), QStringLiteral("Алюминий"));
    // An invalid colour means the model gives no background for the row, not that it gives another
    // one.
    EXPECT_FALSE(FileRowBackground(0).isValid()) << "constant-list rows lose their colour";
    // The file is read while the window is still open, so the theme found in it cannot have been
    // written by the close.
    const TResult<TIniFile> ini = TIniFile::Load(IniFileName());
    ASSERT_TRUE(ini.IsOk());
    EXPECT_EQ(
            ini.Value().ReadString(QStringLiteral("Setup"), QStringLiteral("CurrentThemeName"), {}),
            QStringLiteral("Алюминий"));
}

TEST_F(MainFormTest, VideoCommandShowsAndHidesTheVideoWindowAndItsMarkFollowsIt)
{
    QWidget video;
    Make(&video);
    EXPECT_FALSE(Form->Action(TMainForm::acVideo)->isChecked());
    Form->Action(TMainForm::acVideo)->trigger();
    EXPECT_TRUE(video.isVisible());
    EXPECT_TRUE(Form->Action(TMainForm::acVideo)->isChecked());
    // The widget is closed directly and not through the command, so the mark has to follow the
    // window's visibility, not the number of triggers.
    video.close();
    EXPECT_FALSE(Form->Action(TMainForm::acVideo)->isChecked()) << "closing it clears the mark";
    Form->Action(TMainForm::acVideo)->trigger();
    Form->Action(TMainForm::acVideo)->trigger();
    EXPECT_FALSE(video.isVisible());
    EXPECT_FALSE(Form->Action(TMainForm::acVideo)->isChecked());
    // The main window was given the address of a widget local to this test, so it must be gone
    // before that widget is destroyed at the end of the scope.
    Form->CloseWithoutQuestions();
    Form.reset();
}

// The picture window is on the operator's desk too, and may be the window clicked last: the
// commands' keys work there as in the main window, and the grid's own keys stay the grid's.
TEST_F(MainFormTest, TheCommandKeysWorkWhileTheVideoWindowHasTheFocus)
{
    QWidget video;
    Make(&video);
    ASSERT_TRUE(Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}, {"green"}})));
    Form->Action(TMainForm::acVideo)->trigger();
    video.activateWindow();
    // Key shortcuts depend on which window is active, and activation may come later than the
    // request, so the keys are sent only once it has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&video));

    QTest::keyClick(&video, Qt::Key_F3);
    EXPECT_TRUE(Show.Sequencer().Playing());
    QTest::keyClick(&video, Qt::Key_F4);
    EXPECT_FALSE(Show.Sequencer().Playing());
    // These keys must do nothing from the video window: both rows remain and no question is asked.
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return})
        QTest::keyClick(&video, key);
    EXPECT_EQ(Show.FileList().Count(), 2);
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text.toStdString();
    // The shortcut hides the very window that received it, and the command's mark is cleared with
    // it.
    QTest::keyClick(&video, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(video.isVisible());
    EXPECT_FALSE(Form->Action(TMainForm::acVideo)->isChecked());
    Form->CloseWithoutQuestions();
    Form.reset();
}

// Play on a list with nothing to loop is no failure: the operator is told, not warned.
TEST_F(MainFormTest, PlayWithOnlyScheduledRowsSaysSoAsInformation)
{
    Make();
    ASSERT_TRUE(Form->Document().LoadPlayList(
            PlayList("a.apl", {{"news", true, Hms(12, 0, 0) / 86400000.0}})));
    // Messages from loading are dropped, so the count of one below belongs to Play alone.
    Asked.clear();
    Form->Action(TMainForm::acPlay)->trigger();
    EXPECT_FALSE(Show.Sequencer().Playing());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("Нет ни одного активного файла постоянного списка!"));
    EXPECT_EQ(Asked[0].Kind, mkInformation);
    EXPECT_EQ(Asked[0].Buttons, TMsgButtons({mbOK}));
    // With a single button, accepting the box and dismissing it must give the same result.
    EXPECT_EQ(Asked[0].DefaultButton, mbOK);
    EXPECT_EQ(Asked[0].CancelButton, mbOK);
    EXPECT_TRUE(Asked[0].Caption.isEmpty()) << "the kind's own caption";
}

// Nobody is at the screen: what would be boxes goes to the status bar and the log.
TEST_F(MainFormTest, TheUnattendedStartAsksNothingAndPlays)
{
    QWidget video;
    Make(&video);
    QSignalSpy logged(Form.get(), &TMainForm::Logged);
    const QString list = PlayList("a.apl", {{"red"}, {"gone"}, {"green"}});
    // The file is removed after the list naming it has been written, so loading finds two of the
    // three clips and must report the third.
    QFile::remove(Dir.filePath("gone.avi"));
    ASSERT_TRUE(Form->StartUnattended(list));
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(Show.Sequencer().Playing());
    EXPECT_TRUE(video.isVisible());
    EXPECT_EQ(Show.FileList().Count(), 2);
    // Exactly one entry is required, which also makes reading logged[0] below valid.
    ASSERT_EQ(logged.count(), 1);
    EXPECT_TRUE(logged[0][0].toString().contains(QStringLiteral("gone.avi")));
    EXPECT_TRUE(Form->StatusPanel(2).text().contains(QStringLiteral("gone.avi")));

    // A problem the show meets later goes the same way; the next Play clears it.
    Form->Action(TMainForm::acStop)->trigger();
    // A list that cannot be opened makes the start return false, and its name stays in the status
    // panel until the next Play clears it.
    EXPECT_FALSE(Form->StartUnattended(Dir.filePath("none.apl")));
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(Form->StatusPanel(2).text().contains(QStringLiteral("none.apl")));
    Form->Action(TMainForm::acPlay)->trigger();
    EXPECT_EQ(Form->StatusPanel(2).text(), QString());
    Form->CloseWithoutQuestions();
    Form.reset();
}

// The first file breaks off a moment after Play has returned: an unattended start tells it as
// its other problems; before an operator, the box opens from the event loop, not from inside
// the engine's news.
TEST_F(MainFormTest, AFirstFileThatFailsAfterPlayReturnedIsToldAsPlayWasMade)
{
    for (const bool unattended : {true, false}) {
        SCOPED_TRACE(unattended ? "unattended" : "before an operator");
        Make();
        Asked.clear();
        // Set before playback begins, so that "red" breaks off in both passes.
        Graph.BreaksOff = {{"red", 40}};
        const QString list = PlayList("a.apl", {{"red"}, {"green"}});
        if (unattended) {
            ASSERT_TRUE(Form->StartUnattended(list));
        } else {
            ASSERT_TRUE(Form->Document().LoadPlayList(list));
            Form->Action(TMainForm::acPlay)->trigger();
        }
        Graph.Deliver(); // its first frame
        Graph.Deliver(); // and its end
        ASSERT_EQ(Graph.Current, QStringLiteral("green"));
        // Checked before events are processed: a message already here would have come from inside
        // Deliver(), within the engine's own call. Only after processEvents() may the operator's
        // box appear.
        EXPECT_TRUE(Asked.empty());
        QCoreApplication::processEvents();
        const QString told = TSequencer::CutShortText(Dir.filePath("red.avi"));
        if (unattended) {
            EXPECT_TRUE(Asked.empty());
            // Only the end of the panel's text is compared, which leaves room for something before
            // the message.
            EXPECT_TRUE(Form->StatusPanel(2).text().endsWith(told))
                    << Form->StatusPanel(2).text().toStdString();
        } else {
            ASSERT_EQ(Asked.size(), 1u);
            EXPECT_EQ(Asked[0].Text, told);
        }
        Form->CloseWithoutQuestions();
        Form.reset();
        // Graph outlives the window, so the break is removed before the next pass sets up its own.
        Graph.BreaksOff.clear();
    }
}

// The running clip and the list on display part company here: the old list's "red" plays on while
// the grid already shows the rows of b.apl.
TEST_F(MainFormTest, AnotherPlaylistOpenedDuringTheShowTakesOverWithoutStoppingIt)
{
    Make();
    ASSERT_TRUE(Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}, {"green"}})));
    Form->Action(TMainForm::acPlay)->trigger();
    ASSERT_EQ(Graph.Current, QStringLiteral("red"));
    // Supplies the file that the open command's dialog will return.
    Chosen.push_back(PlayList("b.apl", {{"blue"}, {"white"}}));
    Form->Action(TMainForm::afOpen)->trigger();
    EXPECT_EQ(Form->Document().FileName(), Dir.filePath("b.apl"));
    EXPECT_TRUE(Show.Sequencer().Playing());
    EXPECT_EQ(Graph.Current, QStringLiteral("red")) << "the clip on screen plays to its end";
    // Row 0 is the one to watch: "red" was row 0 of the old list, and "blue", which now has that
    // number, must not take over its colour.
    for (int row = 0; row < 2; ++row)
        EXPECT_NE(FileRowBackground(row), Colour(Form->Settings().HLCurrentColor))
                << "no row of the new list is playing yet";
    Graph.End();
    EXPECT_EQ(Graph.Current, QStringLiteral("blue")) << "then the new list plays";
    EXPECT_EQ(FileRowBackground(0), Colour(Form->Settings().HLCurrentColor));
}

// The document hands the loaded list to the show, which replaces the rows, tells the running
// show and rebuilds the schedule once; the window adds no replacement or rebuild of its own,
// and the problems of the load come after.
TEST_F(MainFormTest, AListOpenedDuringTheShowIsHandedOverOnceBeforeItsProblemsAreTold)
{
    Make();
    ASSERT_TRUE(Form->Document().LoadPlayList(PlayList("a.apl", {{"red"}, {"green"}})));
    Form->Action(TMainForm::acPlay)->trigger();
    const QString list = PlayList("b.apl", {{"blue"}, {"gone"}, {"news", true, 11.0 / 24}});
    QFile::remove(Dir.filePath("gone.avi"));
    // The counters are connected after the first list is loaded and playing, so they count only
    // what the second load does.
    int listReplaced = 0;
    int scheduleReplaced = 0;
    QObject::connect(&Show.FileList(), &TClipList::Replaced, [&] { ++listReplaced; });
    QObject::connect(&Show.Schedule(), &TDaySchedule::Replaced, [&] { ++scheduleReplaced; });
    // The replacements of the rows and of the schedule made when each message came.
    std::vector<std::pair<int, int>> seen;
    // Notes both counters at the moment a message is asked. The expected pair {1, 1} means the
    // rows and the schedule had each been replaced already; {0, 0} would mean the problem was told
    // before the list was handed over.
    OnAsked = [&] {
        seen.emplace_back(listReplaced, scheduleReplaced);
    };
    Answers = {mrOk};
    const size_t asked = Asked.size();
    ASSERT_TRUE(Form->Document().LoadPlayList(list));
    // Counted from the number before the load, so messages from earlier steps do not matter.
    ASSERT_EQ(Asked.size(), asked + 1);
    EXPECT_EQ(listReplaced, 1);
    EXPECT_EQ(scheduleReplaced, 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}}));
    // The removed "gone" is left out, so two of the three rows remain.
    EXPECT_EQ(Show.FileList().Count(), 2);
    EXPECT_EQ(Graph.Current, QStringLiteral("red")) << "the clip on screen plays to its end";
    Graph.End();
    EXPECT_EQ(Graph.Current, QStringLiteral("blue"));
}

TEST(ElidePathTest, KeepsTheStartAndTheFileName)
{
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/srv/показ/весна/витрины/зал-2/утро/список-на-неделю.apl");
    // A path that fits is returned unchanged.
    EXPECT_EQ(ElidePath(path, metrics, 10000), path);
    // At these widths there is room for the start of the path, the ellipsis and the whole file
    // name, so all three are required as well as the width limit.
    for (const int width : {300, 250}) {
        const QString shown = ElidePath(path, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << width;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/s"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…/список-на-неделю.apl")))
                << shown.toStdString();
    }
    // Too narrow even for the name: the name itself is cut, never overflowing.
    for (const int width : {150, 60})
        EXPECT_LE(metrics.horizontalAdvance(ElidePath(path, metrics, width)), width);
}

// Fractions of a second are cut off, not rounded: 23:59:59.999 stays 23:59:59 and does not turn
// over to the next day.
TEST(ClockTextTest, TwentyFourHoursWithSecondsAndLeadingZeros)
{
    EXPECT_EQ(ClockText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(ClockText(Hms(1, 2, 3, 999)), QStringLiteral("01:02:03"));
    EXPECT_EQ(ClockText(Hms(23, 59, 59, 999)), QStringLiteral("23:59:59"));
}

} // namespace
