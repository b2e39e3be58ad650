/*
 * Runs the main window's list commands through actions, keys, mouse and drops, and checks the
 * rows, their ids, the selection, the messages shown and the modified mark. A command opens its
 * dialogs inside the trigger, so files, clip values and button answers are set before it. Tests
 * that go through several cases mostly make a new window for each and clear what the last one
 * recorded.
 */
#include "HostileFiles.h"
#include "ListEditingRig.h"
#include "QtPrinters.h"
#include "base/DayTime.h"
#include "playlist/ListEditing.h"
#include "ui/dialogs/DialogOperator.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using DayTime::MSecsPerDay;
using DayTime::ToMSecs;

namespace {

TEST_F(ListEditingTest, AddingSeveralInsertsAboveTheCursorOrAppendsInTheDialogsOrder)
{
    struct TCase
    {
        const char *Name;
        int Answer;
        QStringList Order;
    };
    // Yes puts each file above the one before it, so A, B and C going in at R read C, B, A from
    // the top. No appends them and keeps the order of the dialog.
    for (const TCase &c : {TCase{"Yes: at the cursor", mrYes, {"P", "C", "B", "A", "R", "S"}},
                           TCase{"No: at the end", mrNo, {"P", "R", "S", "A", "B", "C"}}}) {
        Make();
        Load({"P", "R", "S"});
        // Record 2 is R, the row the Yes case inserts above.
        SetFileRecNo(2);
        ChosenFiles = {{File("A.avi"), File("B.mp4"), File("C.mkv")}};
        Answers = {c.Answer};
        Asked.clear();
        // Set after Load, so the rebuild that loading causes is not counted.
        Rebuilt.emplace(&Form->ScheduleModel(), &QAbstractItemModel::modelReset);
        Form->Action(TMainForm::acAddN)->trigger();

        EXPECT_EQ(Captions(), c.Order) << c.Name;
        // The last row written is the current one.
        EXPECT_EQ(CurrentCaption(), QStringLiteral("C")) << c.Name;
        EXPECT_TRUE(Form->FileGrid().selectionModel()->isRowSelected(FileRecNo() - 1, {}))
                << c.Name;
        ASSERT_EQ(Asked.size(), 1u) << c.Name;
        EXPECT_EQ(Asked[0].Text, QStringLiteral("Вставить в текущее место курсора?"));
        EXPECT_EQ(Asked[0].Kind, mkConfirmation);
        EXPECT_EQ(Asked[0].Buttons, TMsgButtons({mbYes, mbNo, mbCancel}));
        EXPECT_EQ(Asked[0].DefaultButton, mbYes);
        EXPECT_EQ(Asked[0].CancelButton, mbCancel);
        ASSERT_EQ(FileChoices.size(), 1u);
        EXPECT_EQ(FileChoices[0].Title, QStringLiteral("Добавление файлов"));
        EXPECT_TRUE(FileChoices[0].MustExist);
        EXPECT_EQ(FileChoices[0].DefaultSuffix, QStringLiteral("avi"));

        const TClipList &files = Show.FileList();
        // C is looked up through the current record, since its row differs: 1 after Yes, 5 after
        // No.
        const TClip &added = files.At(FileRecNo() - 1);
        EXPECT_TRUE(added.Active);
        EXPECT_FALSE(added.Schedule);
        EXPECT_EQ(added.FileName, Dir.filePath("C.mkv"));
        EXPECT_EQ(added.RepCount, 0);
        // The length is the one the probe gave, not a value from the file, which is empty.
        EXPECT_EQ(ToMSecs(added.Duration), ClipMSecs);
        // Numbered in the order the files were chosen, whichever way they went in.
        EXPECT_EQ(files.IdAt(files.RowOfFileName(Dir.filePath("A.avi"))), 4) << c.Name;
        // Three rows were loaded, so the new ones are numbered from 4 on: A gets 4 and C gets 6,
        // although C stands above A after Yes.
        EXPECT_EQ(files.IdAt(files.RowOfFileName(Dir.filePath("C.mkv"))), 6) << c.Name;
        EXPECT_TRUE(Form->Document().Modified()) << c.Name;
        EXPECT_EQ(Form->FileGrid().FooterText(TFileListModel::Caption), QStringLiteral("6"));
        // The number of rebuilds is left open; what matters is that the schedule follows the new
        // rows.
        EXPECT_GE(Rebuilt->count(), 1) << c.Name;
        // The spy goes before the window whose model it listens to, and FileChoices is emptied
        // because each pass expects exactly one.
        Rebuilt.reset();
        Form->CloseWithoutQuestions();
        Form.reset();
        FileChoices.clear();
    }
}

TEST_F(ListEditingTest, AddingSeveralIntoAnEmptyListWithYesKeepsTheDialogsOrderReversed)
{
    Make();
    ChosenFiles = {{File("A.avi"), File("B.avi")}};
    // There is no row to insert above, yet Yes still works from the top: A goes in first, then B
    // above it.
    Answers = {mrYes};
    Form->Action(TMainForm::acAddN)->trigger();
    EXPECT_EQ(Captions(), QStringList({"B", "A"}));
}

TEST_F(ListEditingTest, CancellingAddsNothingButTheScheduleIsStillRebuilt)
{
    Make();
    Load({"P"});
    // One window serves both cases here, as neither may change the list.
    QSignalSpy rebuilt(&Form->ScheduleModel(), &QAbstractItemModel::modelReset);
    struct TCase
    {
        const char *Name;
        QStringList Chosen;
        int Answer;
    };
    for (const TCase &c : {TCase{"file dialog cancelled", {}, mrNo},
                           TCase{"question cancelled", {File("A.avi")}, mrCancel}}) {
        // Drops the signals of the case before, so the count below is this command's own.
        rebuilt.clear();
        ChosenFiles = {c.Chosen};
        Answers = {c.Answer};
        Form->Action(TMainForm::acAddN)->trigger();
        EXPECT_EQ(Captions(), QStringList({"P"})) << c.Name;
        EXPECT_FALSE(Form->Document().Modified()) << c.Name;
        EXPECT_GE(rebuilt.count(), 1) << c.Name;
    }
}

TEST_F(ListEditingTest, FilesThatCannotBeAddedAreToldInOrderAndTheRestAreAdded)
{
    Make();
    const QString a = File("A.avi");
    // Just a path: File is not called for it, so nothing exists there.
    const QString missing = Dir.filePath("gone.avi");
    const QString bad = File("bad.avi");
    // Has no suffix, and is still accepted because the probe passes it.
    const QString news = File("news");
    const QString fin = File("clip.final.avi");
    // The same file twice gives two rows.
    ChosenFiles = {{a, missing, bad, news, a, fin}};
    Answers = {mrNo};
    Form->Action(TMainForm::acAddN)->trigger();

    // A caption loses the last suffix alone: clip.final.avi becomes clip.final, not clip.
    EXPECT_EQ(Captions(), QStringList({"A", "news", "A", "clip.final"}));
    // The question about the place comes first, then one message for each refused file, in the
    // order chosen: the missing one before the bad one.
    ASSERT_EQ(Asked.size(), 3u);
    EXPECT_EQ(Asked[1].Text, QStringLiteral("Файл \"%1\" не существует!").arg(missing));
    EXPECT_EQ(Asked[2].Text, QStringLiteral("Файл \"%1\" неизвестного формата!").arg(bad));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(Asked[i].Kind, mkError);
        EXPECT_EQ(Asked[i].Buttons, TMsgButtons({mbOK}));
        EXPECT_EQ(Asked[i].DefaultButton, mbOK);
        EXPECT_EQ(Asked[i].CancelButton, mbOK);
    }
    // Each row has its own number.
    QSet<int> ids;
    for (int row = 0; row < 4; ++row)
        ids << Show.FileList().IdAt(row);
    EXPECT_EQ(ids.size(), 4);
}

// With the real file dialog: each name the operator types is added or told, as typed.
class AddFilesThroughTheDialogTest : public ListEditingTest
{
protected:
    void Configure(TMainForm::TOptions &options) override
    {
        // The base goes first, since it sets OnChooseFiles too and would otherwise put its
        // scripted answer over the real dialog. The probe and the clip dialog stay scripted.
        ListEditingTest::Configure(options);
        Operator.OnChooseFiles = [this](const TFileChoice &choice) {
            return TDialogOperator(Form.get(), nullptr, {}).ChooseMediaFiles(choice);
        };
    }
};

TEST_F(AddFilesThroughTheDialogTest, EveryNameTypedIsAddedOrTold)
{
    Make();
    File("A.avi");
    File("news");
    File("clip2.avi");
    // The suffix looks like media, but this is no ordinary file, which has to be told from the
    // file itself and not from its name.
    const HostileFiles::TFifo fifo(Dir.filePath("pipe.avi"));
    Answers = {mrNo};
    // Queued before the trigger, which does not return until the dialog is closed: the timer fires
    // in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *name
                = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            ADD_FAILURE() << "no file dialog with a name field";
            // An open dialog would hold the trigger below for good, so it is closed even when the
            // test has already failed.
            if (dialog)
                dialog->reject();
            return;
        }
        // Typed with the focus in the field, where the operator types.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        name->setFocus();
        // Several names are typed in quotes and without a folder. news exists as typed and stays
        // so, clip2 does not and is found as clip2.avi, and gone, found neither way, is told as
        // typed.
        QTest::keyClicks(name, QStringLiteral(R"("A.avi" "pipe.avi" "gone" "news" "clip2")"));
        QTest::keyClick(name, Qt::Key_Return);
        // Return should have accepted the names; if not, the dialog is closed by hand so that the
        // run can go on.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    Form->Action(TMainForm::acAddN)->trigger();

    EXPECT_EQ(Captions(), QStringList({"A", "news", "clip2"}));
    EXPECT_EQ(Show.FileList().At(2).FileName, Dir.filePath("clip2.avi"));
    QStringList told;
    for (const TMsgRequest &request : Asked)
        told << request.Text;
    // Both refusals come after the question and in the order typed, with full paths.
    EXPECT_EQ(
            told,
            QStringList({"Вставить в текущее место курсора?",
                         QStringLiteral("Файл \"%1\" не является обычным файлом!")
                                 .arg(Dir.filePath("pipe.avi")),
                         QStringLiteral("Файл \"%1\" не существует!").arg(Dir.filePath("gone"))}));
}

TEST_F(ListEditingTest, AddingOneFileAppendsWhatTheDialogReturns)
{
    Make();
    Load({"P", "R"});
    // The current row is the first, which shows that adding one file appends and does not insert
    // at the cursor.
    SetFileRecNo(1);
    TClip clip = NewClip();
    // From here on each value differs from that of a new row, so a field lost on the way to the
    // list is seen.
    clip.Active = false;
    clip.Caption = QStringLiteral("новости");
    clip.FileName = File("news.avi");
    clip.Schedule = true;
    clip.FirstRun = 0.75;
    clip.RepCount = 3;
    clip.Interval = 60;
    ClipAnswer = clip;
    Form->Action(TMainForm::acAddFile)->trigger();

    // The dialog opened with the values of a new row.
    ASSERT_EQ(DialogGot.size(), 1u);
    // The values noted on opening, before the answer was written over them.
    const TClip &given = DialogGot[0];
    EXPECT_TRUE(given.Active);
    EXPECT_TRUE(given.Caption.isEmpty() && given.FileName.isEmpty());
    EXPECT_FALSE(given.Schedule);
    EXPECT_EQ(given.FirstRun, 0.0);
    EXPECT_EQ(given.RepCount, 0);
    EXPECT_EQ(given.Interval, 0);

    EXPECT_EQ(Captions(), QStringList({"P", "R", "новости"}));
    EXPECT_EQ(CurrentCaption(), QStringLiteral("новости"));
    const TClip &added = Show.FileList().At(2);
    EXPECT_FALSE(added.Active);
    EXPECT_TRUE(added.Schedule);
    EXPECT_EQ(added.FirstRun, 0.75);
    EXPECT_EQ(added.RepCount, 3);
    EXPECT_EQ(added.Interval, 60);
    // No length was set in the answer, so the 7000 ms can come from measuring alone.
    EXPECT_EQ(ToMSecs(added.Duration), ClipMSecs);
    EXPECT_TRUE(Form->Document().Modified());
    EXPECT_EQ(Form->StatusPanel(0).text(), QStringLiteral("Изменен"));

    // Cancelled, nothing changes.
    ClipAnswer.reset();
    // Without a ClipAnswer the dialog callback returns false, which is a cancel.
    Form->Action(TMainForm::acAddFile)->trigger();
    EXPECT_EQ(Captions(), QStringList({"P", "R", "новости"}));
}

TEST_F(ListEditingTest, EditingWritesTheDialogsValuesBackAndMeasuresTheFileAnew)
{
    Make();
    Load({"P", "R", "S"});
    SetFileRecNo(2);
    // Schedule rows refer to a clip by this id, so an edit has to keep it.
    const int id = Show.FileList().IdAt(1);

    ClipAnswer.reset();
    Form->Action(TMainForm::acEditFile)->trigger();
    ASSERT_EQ(DialogGot.size(), 1u);
    EXPECT_EQ(DialogGot[0].Caption, QStringLiteral("R"));
    EXPECT_EQ(DialogGot[0].FileName, Dir.filePath("R.avi"));
    // The loaded row's own value; a new row would show 0 here.
    EXPECT_EQ(DialogGot[0].RepCount, 1);
    EXPECT_FALSE(Form->Document().Modified()) << "a cancelled dialog changes nothing";

    // The same file: its length is measured again all the same.
    TClip clip = DialogGot[0];
    clip.Caption = QStringLiteral("утро");
    clip.Schedule = true;
    // 10:30 as a fraction of a day, 10.5 / 24 = 0.4375.
    clip.FirstRun = Hms(10, 30, 0) / double(MSecsPerDay);
    ClipAnswer = clip;
    Form->Action(TMainForm::acEditFile)->trigger();
    const TClipList &files = Show.FileList();
    EXPECT_EQ(Captions(), QStringList({"P", "утро", "S"}));
    EXPECT_EQ(files.IdAt(1), id);
    EXPECT_EQ(FileRecNo(), 2);
    EXPECT_EQ(ToMSecs(files.At(1).Duration), ClipMSecs);
    EXPECT_TRUE(Form->Document().Modified());
    // Scheduled now: the schedule shows it at 10:30.
    bool found = false;
    // Looked up by id, as the caption has changed.
    for (const TScheduleRow &row : Show.Schedule().Rows())
        found = found || row.FileID == id;
    EXPECT_TRUE(found);
}

TEST_F(ListEditingTest, DeletingRemovesTheSelectedRows)
{
    struct TCase
    {
        const char *Name;
        // Rows count from 0, so {1, 3} are B and D.
        std::vector<int> Selected;
        QStringList Left;
    };
    // With nothing selected the command must remove nothing, not even the current row, and must
    // leave the list unmodified.
    for (const TCase &c : {TCase{"two of five", {1, 3}, {"A", "C", "E"}},
                           TCase{"all", {0, 1, 2, 3, 4}, {}},
                           TCase{"none", {}, {"A", "B", "C", "D", "E"}}}) {
        Make();
        Load({"A", "B", "C", "D", "E"});
        SelectRows(c.Selected);
        Form->Action(TMainForm::acDeleteFile)->trigger();
        EXPECT_EQ(Captions(), c.Left) << c.Name;
        EXPECT_EQ(Form->Document().Modified(), !c.Selected.empty()) << c.Name;
        EXPECT_TRUE(Form->FileGrid().SelectedRows().empty()) << c.Name;
        EXPECT_EQ(Form->FileGrid().FooterText(TFileListModel::Caption),
                  QString::number(c.Left.size()))
                << c.Name;
        // Editing needs a row, so the action goes off once the list is emptied.
        EXPECT_EQ(Form->Action(TMainForm::acEditFile)->isEnabled(), !c.Left.isEmpty());
        Form->CloseWithoutQuestions();
        Form.reset();
        // Answers left over from this case must not reach the next window.
        Answers.clear();
    }
}

TEST_F(ListEditingTest, SelectAllKeepsTheCurrentRow)
{
    Make();
    Load({"A", "B", "C"});
    // Selecting all could easily carry the current row to an end of the list; starting in the
    // middle, on B, shows it if it does.
    SetFileRecNo(2);
    Form->Action(TMainForm::acSelectAll)->trigger();
    EXPECT_EQ(Form->FileGrid().SelectedRows(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(FileRecNo(), 2);
}

TEST_F(ListEditingTest, KeysAndDoubleClickInTheGridRunTheCommandsWhenTheyAreEnabled)
{
    Make();
    TDataGrid &grid = Form->FileGrid();
    grid.setFocus();
    // On an empty list Enter and a double click open nothing.
    QTest::keyClick(&grid, Qt::Key_Return);
    // The same gesture is repeated below on a filled row, where it does open the dialog.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_TRUE(DialogGot.empty());

    // Insert adds through the dialog.
    TClip clip = NewClip();
    clip.Caption = QStringLiteral("A");
    clip.FileName = File("A.avi");
    ClipAnswer = clip;
    // The key goes to the grid, not to the action, so this also checks that the two are connected.
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(DialogGot.size(), 1u);
    EXPECT_EQ(Captions(), QStringList({"A"}));

    // From here the dialog is cancelled, but it still notes each opening, so the size of DialogGot
    // counts them: 2 after Enter, 3 after the double click.
    ClipAnswer.reset();
    // This is the keypad's key; Return, tried on the empty list, is another one to Qt.
    QTest::keyClick(&grid, Qt::Key_Enter);
    ASSERT_EQ(DialogGot.size(), 2u);
    EXPECT_EQ(DialogGot[1].Caption, QStringLiteral("A"));

    const QPoint cell = CellCentre(0, TFileListModel::Caption);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(DialogGot.size(), 3u);

    // Delete works on the selection, so the row is selected here and not just clicked.
    SelectRows({0});
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_TRUE(Captions().isEmpty());
}

TEST_F(ListMoveTest, DroppedRowsLandAtTheTargetKeepTheirOrderAndStaySelected)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Selected; // 0-based rows
        int Target;                // 0-based row dropped on
        QStringList Order;
    };
    // Down, the rows land below the one dropped on: row 7 is caption 8, and 3 and 4 follow it. Up,
    // they land above it: row 2 is caption 3, and 7 and 8 come before it.
    for (const TCase &c :
         {TCase{"down", {2, 3}, 7, {"1", "2", "5", "6", "7", "8", "3", "4", "9", "10"}},
          TCase{"up", {6, 7}, 2, {"1", "2", "7", "8", "3", "4", "5", "6", "9", "10"}}}) {
        Make();
        Load(Numbers(10));
        Form->show();
        SelectRows(c.Selected);
        ASSERT_TRUE(Drop(c.Target)) << c.Name;
        EXPECT_EQ(Captions(), c.Order) << c.Name;
        // Read after the move, so the row numbers are the new ones and the selection has to have
        // travelled with the rows.
        std::vector<int> selected;
        for (const int row : Form->FileGrid().SelectedRows())
            selected.push_back(row);
        QStringList selectedNames;
        for (const int row : selected)
            selectedNames << Captions()[row];
        EXPECT_EQ(selectedNames,
                  QStringList({Captions()[selected.front()], Captions()[selected.back()]}));
        EXPECT_EQ(selectedNames.size(), 2) << c.Name;
        EXPECT_TRUE(Form->Document().Modified()) << c.Name;
        EXPECT_EQ(Form->StatusPanel(0).text(), QStringLiteral("Изменен")) << c.Name;
        Form->CloseWithoutQuestions();
        Form.reset();
    }
}

TEST_F(ListMoveTest, HoveringOrARefusedDropNeverMarksTheListModified)
{
    Make();
    Load(Numbers(5));
    SelectRows({1, 2});
    TDataGrid &grid = Form->FileGrid();
    // The events are sent one at a time instead of through Drop, because hovering has to be
    // checked before anything is let go.
    const std::unique_ptr<QMimeData> data(grid.CreateRowDragData());
    QWidget *viewport = grid.viewport();
    // Hovering asks whether the rows may land, over a row and below the last one.
    const QPoint overRow = CellCentre(4, TFileListModel::Caption);
    // Two pixels above the lower edge, past the last of the five rows.
    const QPoint belowRows(overRow.x(), viewport->height() - 2);
    QDragEnterEvent enter(overRow, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    for (const QPoint &at : {overRow, belowRows}) {
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
    // Checked between hover and drop: asking whether rows may land must not move them even for a
    // moment.
    EXPECT_FALSE(Form->Document().Modified());
    // Rows of another grid: refused.
    const std::unique_ptr<QMimeData> foreign(Form->ScheduleGrid().CreateRowDragData());
    QDropEvent drop(overRow, Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // The event itself must come back unaccepted, since that is how the source of a drag learns
    // that nothing was taken.
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Captions(), Numbers(5));
    EXPECT_FALSE(Form->Document().Modified());
    EXPECT_EQ(Form->StatusPanel(0).text(), QString());

    // A move rebuilds no schedule.
    QSignalSpy rebuilt(&Form->ScheduleModel(), &QAbstractItemModel::modelReset);
    // A real move of the rows selected above, so the count of zero does not come from a drop that
    // did nothing.
    ASSERT_TRUE(Drop(4));
    EXPECT_EQ(rebuilt.count(), 0);
}

TEST_F(ListEditingTest, TickingScheduleTakesEffectAtOnceAndIsRefusedWhilePlaying)
{
    Make();
    // news has a first run of 10:30 but is not scheduled, so the tick alone is enough to bring it
    // into the schedule.
    ASSERT_TRUE(Form->Document().LoadPlayList(
            PlayList("a.apl", {{"red"}, {"news", false, Hms(10, 30, 0) / double(MSecsPerDay)}})));
    const int newsId = Show.FileList().IdAt(1);
    // Asks the schedule itself, by the clip's id, and not the check box.
    const auto scheduled = [&] {
        for (const TScheduleRow &row : Show.Schedule().Rows())
            if (row.FileID == newsId)
                return true;
        return false;
    };
    // Without this the later checks could pass on a row that had been scheduled from the start.
    ASSERT_FALSE(scheduled());
    TDataGrid &grid = Form->FileGrid();
    // A click on the check box, which the grid draws in the middle of its cell.
    const QPoint box = CellCentre(1, TFileListModel::Schedule);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(Show.FileList().At(1).Schedule) << "changed at once";
    // Row 1 is record 2.
    EXPECT_EQ(FileRecNo(), 2) << "the row ticked is the current row";
    EXPECT_TRUE(scheduled());
    EXPECT_TRUE(Form->Document().Modified());

    // Playing: the grid is read-only, and the click changes nothing.
    Form->Action(TMainForm::acPlay)->trigger();
    ASSERT_TRUE(Show.Sequencer().Playing());
    // The same click again: if it were taken it would clear the box, so a box still ticked shows
    // that it was refused.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(Show.FileList().At(1).Schedule);
    EXPECT_TRUE(scheduled());
}

} // namespace

namespace {

// The files are probed on workers: the window's timers keep running, and the banner counts.
TEST_F(ListEditingTest, SlowFilesAreProbedWhileTheWindowGoesOnAndTheBannerCounts)
{
    Make();
    QApplication::setActiveWindow(Form.get());
    QStringList names;
    // One after another, 48 files at 100 ms each would take 4.8 seconds, long enough for the timer
    // to see the banner change.
    for (int i = 0; i < 48; ++i)
        names << File(QStringLiteral("slow-%1.avi").arg(i));
    Slow = true;
    ChosenFiles = {names};
    Answers = {mrNo};
    int ticks = 0;
    QStringList banners;
    QTimer watch;
    // Runs while the trigger below is still at work, and so only if the window's thread goes on
    // handling events during the probing.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("WaitingForm") && w->isVisible())
                if (auto *label = w->findChild<QLabel *>())
                    banners << label->text();
        }
    });
    watch.start(20);
    Form->Action(TMainForm::acAddN)->trigger();
    // Stopped as soon as the command returns, so ticks gained afterwards cannot hide a window that
    // stood still.
    watch.stop();

    EXPECT_EQ(Show.FileList().Count(), 48);
    // Ten ticks of 20 ms mean at least 200 ms of running event loop.
    EXPECT_GE(ticks, 10) << "the window stood still while the files were probed";
    ASSERT_FALSE(banners.isEmpty());
    // The first banner has no count yet; later ones add how far the work has come out of 48.
    EXPECT_EQ(banners.front(), QStringLiteral("Добавление файлов..."));
    EXPECT_TRUE(banners.back().startsWith(QStringLiteral("Добавление файлов... ")))
            << banners.back().toStdString();
    EXPECT_TRUE(banners.back().endsWith(QStringLiteral(" из 48"))) << banners.back().toStdString();
    // The banner must not stay behind when the command is done.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("WaitingForm") && w->isVisible());
}

} // namespace

namespace {

// While the show runs the grid is read-only: rows keep their places.
TEST_F(ListMoveTest, RowsCannotBeMovedWhileTheShowRuns)
{
    Make();
    Load(Numbers(5));
    Form->Action(TMainForm::acPlay)->trigger();
    ASSERT_TRUE(Show.Sequencer().Playing());
    // Rows can still be selected during play; it is the drop that must be refused.
    SelectRows({3});
    EXPECT_FALSE(Drop(0));
    EXPECT_EQ(Captions(), Numbers(5));
    EXPECT_FALSE(Form->Document().Modified());

    // The same drop is repeated once the show has stopped and now succeeds, so it was the playing
    // that refused it. Row 3 is caption 4, which lands above row 0.
    Form->Action(TMainForm::acStop)->trigger();
    SelectRows({3});
    EXPECT_TRUE(Drop(0));
    EXPECT_EQ(Captions(), QStringList({"4", "1", "2", "3", "5"}));
}

} // namespace
