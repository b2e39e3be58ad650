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
#include "ui/mainwindow/PlayListPanes.h"
#include "ui/mainwindow/StatusAndTray.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
    FPanes = new TPlayListPanes(
            FShow,
            FSettings,
            [this](const std::vector<int> &rows, int target, bool checkOnly) {
                return MoveRecords(rows, target, checkOnly);
            },
            this);
    FPanes->FileGrid().installEventFilter(this);
    connect(&FPanes->FileGrid(),
            &QAbstractItemView::doubleClicked,
            this,
            &TMainForm::DBGridDblClick);
    setCentralWidget(FPanes);
    FStatus = std::make_unique<TStatusAndTray>(*this);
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
    connect(FPanes->FileGrid().selectionModel(),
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
    delete FPanes;
    FPanes = nullptr;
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

void TMainForm::ConnectShow()
{
    TSequencer &sequencer = FShow.Sequencer();
    connect(&sequencer, &TSequencer::StateChanged, this, [this] {
        FPanes->RepaintPlayingRows();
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
    connect(&FShow.Ticker(), &TClockTicker::Tick, &FPanes->Clock(), &TDigitalClock::Refresh);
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
    FPanes->SetRowColors();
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
    FStatus->HideTrayIcon();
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
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        FStatus->Minimised();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid gets the key as well.
    if (watched == &FPanes->FileGrid() && event->type() == QEvent::KeyPress)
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
    FPanes->FileModel().SetReadOnly(readOnly);
    FPanes->FileGrid().setDragEnabled(!readOnly);
    FPanes->FileGrid().setAcceptDrops(!readOnly);
    // A load replaces the rows: nothing else touches the document until it has.
    for (const TCommand command : {afNew, afOpen, afSaveAs})
        Action(command)->setEnabled(!loading);
    FCommands->OpenButton()->setEnabled(!loading);
}

void TMainForm::UpdateStatus()
{
    FStatus->ShowDocument(FDocument && FDocument->Modified(),
                          FDocument ? FDocument->FileName() : TPlayListDocument::UntitledName());
}

void TMainForm::ShowProblem(const QString &text)
{
    FStatus->ShowProblem(text);
    emit Logged(text);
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
    FPanes->SetRowColors();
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
        FStatus->ClearProblem();
    }
    const TSequencer::TPlayResult played = FShow.Play();
    if (played.Outcome != TSequencer::TPlayOutcome::Started) {
        // Nothing went wrong: the list has nothing to loop yet.
        Operator().Ask({played.Message, mkInformation, {mbOK}, mbOK, mbOK, {}});
    } else if (const int row = FShow.FileList().RowOfId(FShow.Sequencer().ListFileID()); row >= 0) {
        // The file grid shows where the show began.
        FPanes->FileLink().SetCurrentRow(row);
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
