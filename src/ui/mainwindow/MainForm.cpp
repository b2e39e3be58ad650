#include "ui/mainwindow/MainForm.h"

#include "schedule/Show.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/Themes.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/GridCursorLink.h"
#include "ui/mainwindow/ActionPictures.h"
#include "ui/mainwindow/ContentSync.h"
#include "ui/mainwindow/VideoSwitch.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>

#include <array>

TMainForm::TMainForm(TShow &show, TThemeRegistry &themes, const TOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , FShow(show)
    , FThemes(themes)
    , FOptions(options)
    , FSettingsFile(FOptions.IniFileName)
    , FAttendance(std::make_unique<TAttendance>(this,
                                                FOptions.Probe,
                                                FOptions.Operator,
                                                [this](const QString &text) { ShowProblem(text); }))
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
            FSettingsFile.Settings(),
            [this](const std::vector<int> &rows, int target, bool checkOnly) {
                return FFileCommands->MoveRows(rows, target, checkOnly);
            },
            this);
    setCentralWidget(FPanes);
    FStatus = std::make_unique<TStatusAndTray>(*this);
    FVideo = new TVideoSwitch(FOptions.VideoForm,
                              *Action(acVideo),
                              {FCommands->Actions().begin(), FCommands->Actions().end()},
                              this);
    resize(DesignedClientSize);
    // Placed where the window was designed until its stored layout says otherwise.
    move(284, 188);

    FDocument = std::make_unique<TPlayListDocument>(FShow.FileList(),
                                                    FShow,
                                                    static_cast<IDocumentHost &>(*this),
                                                    FOptions.Probe,
                                                    FSettingsFile.Settings(),
                                                    FOptions.HomeDir);
    FContent = std::make_unique<TContentSync>(
            FShow, *FDocument, FOptions.Probe, *FPanes, [this](const QString &text) {
                ShowProblem(text);
            });
    FFileCommands = std::make_unique<TFileListCommands>(FShow,
                                                        *FDocument,
                                                        *FPanes,
                                                        *FCommands,
                                                        Operator(),
                                                        FOptions.Probe,
                                                        FOptions.HomeDir,
                                                        nullptr);
    connect(FFileCommands.get(), &TFileListCommands::Changed, this, &TMainForm::Refresh);
    // The commands follow the current row.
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
    connect(FLayout, &TWindowLayout::WriteFailed, this, [this](const QString &text) {
        FAttendance->Error(text);
    });
    // The video window's place is written with the settings at close: its failed writes are
    // told as the settings' are.
    if (FOptions.VideoLayout) {
        connect(FOptions.VideoLayout,
                &TWindowLayout::WriteFailed,
                this,
                &TMainForm::ShowSettingsProblem);
    }
    ConnectShow();
    Refresh();
}

TMainForm::~TMainForm()
{
    // Written at close already; a failure here was told then, and no box opens while the window
    // goes.
    disconnect(FLayout, nullptr, this, nullptr);
    FLayout->FormDestroy();
    // The grids go before the document and the list's listeners they hold.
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
    Refresh();
}

void TMainForm::Refresh()
{
    UpdateActions();
    UpdateStatus();
}

void TMainForm::ConnectShow()
{
    connect(&FShow.Sequencer(), &TSequencer::StateChanged, this, &TMainForm::UpdateActions);
    connect(&FShow, &TShow::PlayRefused, this, [this](const QString &message) {
        FAttendance->TellRefusal(message);
    });
    connect(&FShow, &TShow::PlaybackFailed, this, &TMainForm::ShowProblem);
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
    if (const TStatus loaded = FSettingsFile.Load(); !loaded)
        ShowSettingsProblem(loaded.Error());
    FContent->SetReloadAt(Settings().ReloadAt);
    ApplyLook();
    // Empty rows, an empty schedule and an untitled, clean document.
    FDocument->NewPlayList();
    Refresh();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!FAttendance->AskToClose([this] { return FormCloseQuery(); })) {
        event->ignore();
        return;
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
        SaveSettings(Settings(), ini);
        if (FOptions.VideoLayout)
            FOptions.VideoLayout->PutClosingSection(ini);
    });
    if (!saved && FSettingsFile.NewProblem(saved.Error()))
        FAttendance->Error(saved.Error());
    // The main window closing ends the program; the show stops first so that nothing starts
    // while the windows go.
    emit Closing();
    FShow.Stop();
    FStatus->HideTrayIcon();
    QApplication::quit();
}

void TMainForm::CloseWithoutQuestions()
{
    if (FAttendance->EndWithoutQuestions())
        close();
}

void TMainForm::ShowSettingsProblem(const QString &text)
{
    if (FSettingsFile.NewProblem(text))
        ShowProblem(text);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        FStatus->Minimised();
}

void TMainForm::DocumentChanged()
{
    Refresh();
    // Null while the document is being made.
    if (FContent)
        FContent->DocumentChanged();
}

void TMainForm::DocumentSaved()
{
    FContent->DocumentSaved();
}

void TMainForm::DocumentLoaded()
{
    FContent->DocumentLoaded();
}

void TMainForm::UpdateActions()
{
    const bool playing = FShow.Sequencer().Playing();
    const bool loading = FDocument && FDocument->Loading();
    FCommands->Enable({FShow.FileList().IsEmpty(),
                       playing,
                       loading,
                       FDocument && FDocument->Modified()});
    FPanes->SetReadOnly(playing || loading);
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

void TMainForm::afOptionsExecute()
{
    // Written at once, so that a power cut does not undo what the operator set; the program
    // goes on without them, and the operator learns why.
    if (ShowOptions(FSettingsFile.Settings(), FThemes, this)) {
        if (const TStatus saved = FSettingsFile.Save(); !saved)
            FAttendance->Error(saved.Error());
    }
    ApplyLook();
}

void TMainForm::ApplyLook()
{
    FThemes.SwitchTo(Settings().CurrentThemeName);
    ApplyColorScheme(this);
    FPanes->SetRowColors();
}

void TMainForm::acVideoExecute()
{
    FVideo->Toggle();
}

void TMainForm::acPlayExecute()
{
    FAttendance->PlayStarting();
    // The operator has seen the last problem; an unattended start keeps those of its load.
    if (!FAttendance->Unattended())
        FStatus->ClearProblem();
    const TSequencer::TPlayResult played = FShow.Play();
    if (played.Outcome != TSequencer::TPlayOutcome::Started) {
        // Nothing went wrong: the list has nothing to loop yet.
        Operator().Ask({played.Message, mkInformation, {mbOK}, mbOK, mbOK, {}});
    } else if (const int row = FShow.FileList().RowOfId(FShow.Sequencer().ListFileID()); row >= 0) {
        // The file grid shows where the show began.
        FPanes->FileLink().SetCurrentRow(row);
    }
}

void TMainForm::acStopExecute()
{
    FShow.Stop();
}

void TMainForm::ahAboutExecute()
{
    ShowAbout();
}

void TMainForm::mfReopenStrClick(const QString &entry)
{
    FDocument->ReopenPlayList(entry);
    Refresh();
}

void TMainForm::OpenAtStart(const QString &fileName)
{
    // As a recent entry opens, but the name is taken whole: it is no menu text.
    FDocument->LoadPlayList(QFileInfo(fileName).absoluteFilePath());
    Refresh();
}

bool TMainForm::StartUnattended(const QString &fileName)
{
    FAttendance->SetUnattended(true);
    const bool loaded = FDocument->LoadPlayList(QFileInfo(fileName).absoluteFilePath());
    if (loaded && !FClosed) {
        if (FOptions.VideoForm)
            FOptions.VideoForm->show();
        acPlayExecute();
        UpdateActions();
    }
    FAttendance->SetUnattended(false);
    return loaded && FShow.Sequencer().Playing();
}
