#include "ui/mainwindow/MainForm.h"

#include "schedule/Show.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/DialogOperator.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/Themes.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/ActionPictures.h"
#include "ui/mainwindow/DigitalClock.h"
#include "ui/mainwindow/PathElide.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

TMainForm::TMainForm(TShow &show, TThemeRegistry &themes, const TOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , FShow(show)
    , FThemes(themes)
    , FOptions(options)
    , FDialogOperator(std::make_unique<TDialogOperator>(
              this, FOptions.Probe, [this](const QString &text) { ShowProblem(text); }))
    , FUnattendedOperator([this](const QString &text) { ShowProblem(text); })
    , FOperator(FOptions.Operator ? *FOptions.Operator : *FDialogOperator,
                FUnattendedOperator,
                [this] { return FUnattended || FClosingWithoutQuestions; })
{
    setWindowTitle(QStringLiteral("Сеансор"));
    setWindowIcon(ProgramIcon());
    setObjectName(QStringLiteral("MainForm"));
    FCommands = std::make_unique<TCommandBar>(
            *this,
            [this](TCommand command) { Run(command); },
            [this] { return FDocument->RecentFiles(); },
            [this](const QString &entry) { mfReopenStrClick(entry); });
    CreateClientArea();
    CreateStatusBar();
    CreateTrayIcon();
    resize(DesignedClientSize);
    // Placed where the window was designed until its stored layout says otherwise.
    move(284, 188);

    FDocument = std::make_unique<TPlayListDocument>(FShow.FileList(),
                                                    FShow,
                                                    static_cast<IDocumentHost &>(*this),
                                                    FOptions.Probe,
                                                    FSettings,
                                                    FOptions.HomeDir);
    FEditor = std::make_unique<TListEditor>(
            FShow.FileList(), *FDocument, FOptions.Probe, FOptions.HomeDir);
    // Changes to the file rows that the window follows: the operator's edits in the grid
    // rebuild the schedule, and the commands follow the current row and the list's emptiness.
    TClipList &files = FShow.FileList();
    connect(&files, &TClipList::RowsInserted, this, &TMainForm::FileListChanged);
    connect(&files, &TClipList::RowsRemoved, this, &TMainForm::FileListChanged);
    connect(&files, &TClipList::RowChanged, this, &TMainForm::FileListChanged);
    connect(&files, &TClipList::Replaced, this, [this] {
        if (FShow.FileList().IsEmpty())
            UpdateActions();
        else
            FileListChanged();
    });
    connect(DBGrid->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &TMainForm::UpdateActions);

    FLayout = new TWindowLayout(*this, MainFormSection, FOptions.IniFileName);
    FLayout->GetRecentFiles = [this] {
        return FDocument->RecentFiles();
    };
    FLayout->SetRecentFiles = [this](const QStringList &files) {
        FDocument->SetRecentFiles(files);
    };
    connect(FLayout, &TWindowLayout::WriteFailed, this, &TMainForm::Error);

    if (FOptions.VideoForm) {
        FOptions.VideoForm->installEventFilter(this);
        // The operator may have clicked the picture last: the commands' keys work there too.
        // The grid's own keys (Insert, Delete, Enter) stay the grid's.
        FOptions.VideoForm->addActions({FCommands->Actions().begin(), FCommands->Actions().end()});
    }
    if (FOptions.VideoLayout) {
        connect(FOptions.VideoLayout,
                &TWindowLayout::WriteFailed,
                this,
                &TMainForm::ShowSettingsProblem);
    }
    ConnectShow();
    UpdateActions();
    UpdateStatus();
}

TMainForm::~TMainForm()
{
    if (FOptions.VideoForm)
        FOptions.VideoForm->removeEventFilter(this);
    // Written at close already; a failure here was told then, and no box opens while the window
    // goes.
    disconnect(FLayout, nullptr, this, nullptr);
    FLayout->FormDestroy();
    // The grids go before the document and the tables' listeners they hold.
    delete Splitter;
    Splitter = nullptr;
}

void TMainForm::Run(TCommand command)
{
    static constexpr std::array<void (TMainForm::*)(), CommandCount> Handlers{
            &TMainForm::afNewExecute,
            &TMainForm::afOpenExecute,
            &TMainForm::afSaveExecute,
            &TMainForm::afSaveAsExecute,
            &TMainForm::afOptionsExecute,
            &TMainForm::afExitExecute,
            &TMainForm::acAddNExecute,
            &TMainForm::acAddFileExecute,
            &TMainForm::acDeleteFileExecute,
            &TMainForm::acEditFileExecute,
            &TMainForm::acSelectAllExecute,
            &TMainForm::acVideoExecute,
            &TMainForm::acPlayExecute,
            &TMainForm::acStopExecute,
            &TMainForm::ahAboutExecute,
    };
    (this->*Handlers[size_t(command)])();
}

void TMainForm::CreateClientArea()
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setOpaqueResize(true);
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(3);
    Splitter->setStyleSheet(
            QStringLiteral("QSplitter::handle { background-color: palette(highlight); }"));

    GroupBoxPlayList = new QGroupBox(QStringLiteral("Список проигрывания:"), Splitter);
    GroupBoxPlayList->setObjectName(QStringLiteral("GroupBoxPlayList"));
    auto *playListLayout = new QVBoxLayout(GroupBoxPlayList);
    playListLayout->setContentsMargins(2, 2, 2, 2);
    DBGrid = new TDataGrid(GroupBoxPlayList);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FFileModel = new TFileListModel(FShow.FileList(), this);
    DBGrid->setModel(FFileModel);
    DBGrid->SetFooterText(TFileListModel::Active, QStringLiteral("Всего:"));
    DBGrid->SetFooterRowCount(TFileListModel::Caption);
    FFileLink
            = new TGridCursorLink(DBGrid, FFileModel, TGridCursorLink::TAfterReset::FirstRow, this);
    DBGrid->SetMoveRows([this](const std::vector<int> &rows, int target, bool checkOnly) {
        return MoveRecords(rows, target, checkOnly);
    });
    DBGrid->installEventFilter(this);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TMainForm::DBGridDblClick);
    playListLayout->addWidget(DBGrid);

    GroupBoxSchedule = new QGroupBox(QStringLiteral("Расписание:"), Splitter);
    GroupBoxSchedule->setObjectName(QStringLiteral("GroupBoxSchedule"));
    GroupBoxSchedule->setMinimumWidth(1);
    auto *scheduleLayout = new QVBoxLayout(GroupBoxSchedule);
    scheduleLayout->setContentsMargins(2, 2, 2, 2);
    scheduleLayout->setSpacing(0);
    DBGridSchedule = new TDataGrid(GroupBoxSchedule);
    DBGridSchedule->setObjectName(QStringLiteral("DBGridSchedule"));
    DBGridSchedule->setSelectionMode(QAbstractItemView::SingleSelection);
    FScheduleModel = new TScheduleModel(FShow.Schedule(), this);
    DBGridSchedule->setModel(FScheduleModel);
    // A schedule built anew keeps the row the operator was looking at, by its number; one seen
    // for the first time is shown from its start.
    FScheduleLink = new TGridCursorLink(
            DBGridSchedule, FScheduleModel, TGridCursorLink::TAfterReset::SameRow, this);
    connect(DBGridSchedule,
            &QAbstractItemView::doubleClicked,
            this,
            &TMainForm::DBGridScheduleDblClick);
    scheduleLayout->addWidget(DBGridSchedule);
    FClock = new TDigitalClock(FShow.Clock().TimeSource(), GroupBoxSchedule);
    FClock->setObjectName(QStringLiteral("Clock"));
    scheduleLayout->addWidget(FClock);

    Splitter->addWidget(GroupBoxPlayList);
    Splitter->addWidget(GroupBoxSchedule);
    // The playlist takes what the window gains; the schedule keeps its width.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    Splitter->setSizes({DesignedClientSize.width() - ScheduleWidth, ScheduleWidth});
    setCentralWidget(Splitter);
    SetRowColors();
}

void TMainForm::CreateStatusBar()
{
    static constexpr int Widths[] = {60, 300, 0};
    statusBar()->setSizeGripEnabled(true);
    for (int p = 0; p < 3; ++p) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        if (Widths[p] > 0)
            panel->setFixedWidth(Widths[p]);
        FStatusPanels[size_t(p)] = panel;
        statusBar()->addWidget(panel, Widths[p] > 0 ? 0 : 1);
    }
    FStatusPanels[0]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FStatusPanels[0]->setAlignment(Qt::AlignCenter);
}

void TMainForm::CreateTrayIcon()
{
    FTrayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    connect(FTrayIcon,
            &QSystemTrayIcon::activated,
            this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayIconActivated(int(reason)); });
    FTrayIcon->show();
}

void TMainForm::ConnectShow()
{
    TSequencer &sequencer = FShow.Sequencer();
    connect(&sequencer, &TSequencer::StateChanged, this, [this] {
        RepaintPlayingRows();
        UpdateActions();
    });
    connect(&FShow, &TShow::PlayRefused, this, [this](const QString &message) {
        // A file of an unattended Play may fail a moment after the start has returned: nobody
        // was there to press Play.
        if (FUnattended || FPlayUnattended) {
            FUnattendedOperator.TellProblem(message);
            return;
        }
        // The box waits for the event loop: opened here, inside the engine's news, its own
        // event loop would run the engine's next news before this has returned.
        QMetaObject::invokeMethod(
                this, [this, message] { Error(message); }, Qt::QueuedConnection);
    });
    connect(&FShow, &TShow::PlaybackFailed, this, &TMainForm::ShowProblem);
    connect(&FShow.Ticker(), &TClockTicker::Tick, FClock, &TDigitalClock::Refresh);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// The first show, after the layout store has put the window in place and restored the recent
// playlists.
void TMainForm::FormShow()
{
    if (const TStatus loaded = LoadSettings(FSettings, FOptions.IniFileName); !loaded)
        ShowSettingsProblem(loaded.Error());
    FThemes.SwitchTo(FSettings.CurrentThemeName);
    ApplyColorScheme(this);
    SetRowColors();
    // Empty rows, an empty schedule and an untitled, clean document.
    FDocument->NewPlayList();
    UpdateActions();
    UpdateStatus();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!FClosingWithoutQuestions) {
        FInCloseQuery = true;
        const bool canClose = FormCloseQuery();
        FInCloseQuery = false;
        // The system may have asked the program to end while a question was open.
        if (!canClose && !FClosingWithoutQuestions) {
            event->ignore();
            return;
        }
    }
    FormClose();
    event->accept();
    QMainWindow::closeEvent(event);
}

bool TMainForm::FormCloseQuery()
{
    return FDocument->FormCloseQuery(FShow.Sequencer().Playing());
}

void TMainForm::FormClose()
{
    FClosed = true;
    // A close can come while a load turns the event loop (a signal at the start): the load
    // ends without starting anything.
    FDocument->StopLoad();
    // The window's place, the settings and the video window's place go in one write: a close
    // cut short leaves the old file or the new one.
    const TStatus saved = UpdateIniFile(FOptions.IniFileName, [this](TIniFile &ini) {
        FLayout->PutClosingSection(ini);
        SaveSettings(FSettings, ini);
        if (FOptions.VideoLayout)
            FOptions.VideoLayout->PutClosingSection(ini);
    });
    if (!saved && NewSettingsProblem(saved.Error()))
        Error(saved.Error());
    // The main window closing ends the program; the show stops first so that nothing starts
    // while the windows go.
    FShow.Stop();
    if (FTrayIcon)
        FTrayIcon->hide();
    QApplication::quit();
}

void TMainForm::CloseWithoutQuestions()
{
    FClosingWithoutQuestions = true;
    if (FInCloseQuery) {
        // A close waits for the operator's answer. Qt takes a second close of a closing window
        // as done and destroys it under the first, which then never gets to its end: the
        // question goes unanswered instead, and the close that asked it goes on.
        if (QWidget *question = QApplication::activeModalWidget())
            question->close();
        return;
    }
    close();
}

bool TMainForm::NewSettingsProblem(const QString &text)
{
    if (FSettingsProblems.contains(text))
        return false;
    FSettingsProblems.insert(text);
    return true;
}

void TMainForm::ShowSettingsProblem(const QString &text)
{
    if (NewSettingsProblem(text))
        ShowProblem(text);
}

void TMainForm::WriteSettings()
{
    // The program goes on (or closes) without them; the operator learns why.
    if (const TStatus saved = SaveSettings(FSettings, FOptions.IniFileName); !saved)
        Error(saved.Error());
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimised, the program is reached through its tray icon, and leaves the task bar free;
    // without a tray the task bar entry is the only way back, so it stays.
    if (FTrayIcon && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TMainForm::TrayIconActivated(int reason)
{
    // Some tray hosts send only a single click.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        RestoreFromTray();
}

void TMainForm::RestoreFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid gets the key as well.
    if (watched == DBGrid && event->type() == QEvent::KeyPress)
        DBGridKeyDown(static_cast<QKeyEvent *>(event));
    if (watched == FOptions.VideoForm
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // A hide of the video window's own (closed, or "Видео" again) clears the check mark; a
        // minimise by the window system does not.
        if (event->type() == QEvent::Show || !event->spontaneous())
            Action(acVideo)->setChecked(event->type() == QEvent::Show);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::UpdateActions()
{
    const bool empty = FShow.FileList().IsEmpty();
    const bool playing = FShow.Sequencer().Playing();
    const bool loading = FDocument && FDocument->Loading();
    Action(afSave)->setEnabled(FDocument && FDocument->Modified() && !loading);
    Action(acAddFile)->setEnabled(true);
    Action(acAddN)->setEnabled(true);
    Action(acDeleteFile)->setEnabled(!empty);
    Action(acEditFile)->setEnabled(!empty);
    Action(acPlay)->setEnabled(!empty && !playing);
    Action(acStop)->setEnabled(playing);
    const bool readOnly = playing || loading;
    FFileModel->SetReadOnly(readOnly);
    DBGrid->setDragEnabled(!readOnly);
    DBGrid->setAcceptDrops(!readOnly);
    // A load replaces the rows: nothing else touches the document until it has.
    for (const TCommand command : {afNew, afOpen, afSaveAs})
        Action(command)->setEnabled(!loading);
    FCommands->OpenButton()->setEnabled(!loading);
}

void TMainForm::UpdateStatus()
{
    StatusPanel(0).setText(FDocument && FDocument->Modified() ? QStringLiteral("Изменен")
                                                              : QString());
    const QString fileName = FDocument ? FDocument->FileName() : TPlayListDocument::UntitledName();
    QLabel &panel = StatusPanel(1);
    panel.setText(ElidePath(fileName, panel.fontMetrics(), panel.contentsRect().width()));
    panel.setToolTip(fileName);
}

void TMainForm::ShowProblem(const QString &text)
{
    StatusPanel(2).setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text);
    StatusPanel(2).setToolTip(text);
    emit Logged(text);
}

TPlaybackMark TMainForm::PlaybackMark() const
{
    const TSequencer &sequencer = FShow.Sequencer();
    return {sequencer.Playing(), sequencer.CurFileID(), sequencer.CurScheduleID()};
}

void TMainForm::SetRowColors()
{
    FPainted = PlaybackMark();
    const TClipList &files = FShow.FileList();
    FFileModel->SetRowColor([this, &files](int row) -> std::optional<QColor> {
        const auto color
                = FileRowColor(files.IdAt(row), files.At(row).Schedule, FPainted, FSettings);
        return color ? std::optional<QColor>(ColorFromTColor(*color)) : std::nullopt;
    });
    const TDaySchedule &schedule = FShow.Schedule();
    FScheduleModel->SetRowColor([this, &schedule](int row) -> std::optional<QColor> {
        const TScheduleRow &r = schedule.At(row);
        const auto color = ScheduleRowColor(r.ScheduleID, r.FileID, FPainted, FSettings);
        return color ? std::optional<QColor>(ColorFromTColor(*color)) : std::nullopt;
    });
}

void TMainForm::RepaintPlayingRows()
{
    const TPlaybackMark before = FPainted;
    const TPlaybackMark now = PlaybackMark();
    if (before.Playing == now.Playing && before.CurFileID == now.CurFileID
        && before.CurScheduleID == now.CurScheduleID)
        return;
    FPainted = now;
    // The rows that had the playing colour and those that get it: no other row changes.
    std::vector<int> fileRows;
    for (const int id : {before.CurFileID, now.CurFileID}) {
        if (const int row = FShow.FileList().RowOfId(id); row >= 0)
            fileRows.push_back(row);
    }
    std::vector<int> scheduleRows;
    for (const int id : {before.CurScheduleID, now.CurScheduleID}) {
        if (const int row = FShow.Schedule().RowOfScheduleID(id); row >= 0)
            scheduleRows.push_back(row);
    }
    FFileModel->RepaintRows(fileRows);
    FScheduleModel->RepaintRows(scheduleRows);
}

void TMainForm::afNewExecute()
{
    FDocument->NewPlayList();
}

void TMainForm::afOpenExecute()
{
    FDocument->OpenPlayList();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::afSaveExecute()
{
    FDocument->SavePlayList();
    UpdateStatus();
    UpdateActions();
}

void TMainForm::afSaveAsExecute()
{
    FDocument->SavePlayListAs();
    UpdateActions();
    UpdateStatus();
}

void TMainForm::afOptionsExecute()
{
    // Written at once, so that a power cut does not undo what the operator set.
    if (ShowOptions(FSettings, FThemes, this))
        WriteSettings();
    FThemes.SwitchTo(FSettings.CurrentThemeName);
    ApplyColorScheme(this);
    SetRowColors();
}

void TMainForm::afExitExecute()
{
    close();
}

void TMainForm::acVideoExecute()
{
    QWidget *video = FOptions.VideoForm;
    if (!video)
        return;
    if (video->isVisible()) {
        video->close();
    } else {
        video->show();
        video->raise();
    }
    Action(acVideo)->setChecked(video->isVisible());
}

void TMainForm::acPlayExecute()
{
    FPlayUnattended = FUnattended;
    // The operator has seen the last problem; an unattended start keeps those of its load.
    if (!FUnattended) {
        StatusPanel(2).clear();
        StatusPanel(2).setToolTip({});
    }
    const TSequencer::TPlayResult played = FShow.Play();
    if (played.Outcome != TSequencer::TPlayOutcome::Started) {
        // Nothing went wrong: the list has nothing to loop yet.
        Operator().Ask({played.Message, mkInformation, {mbOK}, mbOK, mbOK, {}});
    } else if (const int row = FShow.FileList().RowOfId(FShow.Sequencer().ListFileID()); row >= 0) {
        // The file grid shows where the show began.
        FFileLink->SetCurrentRow(row);
    }
    UpdateActions();
}

void TMainForm::acStopExecute()
{
    FShow.Stop();
    UpdateActions();
}

void TMainForm::ahAboutExecute()
{
    ShowAbout();
}

void TMainForm::mfReopenStrClick(const QString &entry)
{
    FDocument->ReopenPlayList(entry);
    UpdateStatus();
    UpdateActions();
}

void TMainForm::OpenAtStart(const QString &fileName)
{
    // As a recent entry opens, but the name is taken whole: it is no menu text.
    FDocument->LoadPlayList(QFileInfo(fileName).absoluteFilePath());
    UpdateStatus();
    UpdateActions();
}

bool TMainForm::StartUnattended(const QString &fileName)
{
    FUnattended = true;
    const bool loaded = FDocument->LoadPlayList(QFileInfo(fileName).absoluteFilePath());
    if (loaded && !FClosed) {
        if (FOptions.VideoForm)
            FOptions.VideoForm->show();
        acPlayExecute();
    }
    FUnattended = false;
    return loaded && FShow.Sequencer().Playing();
}

void TMainForm::DBGridScheduleDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int fileID = FShow.Schedule().At(index.row()).FileID;
    if (fileID == 0)
        return;
    if (const int row = FShow.FileList().RowOfId(fileID); row >= 0)
        FFileLink->SetCurrentRow(row);
}
