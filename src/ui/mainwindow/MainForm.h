#pragma once

#include "playlist/FileCheck.h"
#include "playlist/PlayListDocument.h"
#include "playlist/SettingsFile.h"
#include "ui/mainwindow/Attendance.h"
#include "ui/mainwindow/CommandBar.h"
#include "ui/mainwindow/FileListCommands.h"
#include "ui/mainwindow/PlayListPanes.h"
#include "ui/mainwindow/StatusAndTray.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QSystemTrayIcon;
class TContentSync;
class TDataGrid;
class TDigitalClock;
class TFileListModel;
class TScheduleModel;
class TShow;
class TThemeRegistry;
class TVideoSwitch;
class TWindowLayout;

// The operator's window: the playlist and the day's schedule side by side, the clock, the
// menus and toolbars of the command table, and the status bar. It owns the playlist document
// and drives the show it is handed; the show, the video window and the theme registry are the
// program's, made before it.
class TMainForm final : public QMainWindow, public TMainCommands, private IDocumentHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)
public:
    struct TOptions
    {
        QString IniFileName;
        // Where a relative ListDir lies, and where the playlist dialogs start without it.
        QString HomeDir;
        // Shown and hidden by "Видео"; its check mark follows the window.
        QWidget *VideoForm = nullptr;
        // Where the video window keeps its place: written with the settings at close, and its
        // failed writes told as the settings' are.
        TWindowLayout *VideoLayout = nullptr;
        // The media probe for every file the window checks: those a load brings in, those the
        // operator adds and the clip dialog's. Called on worker threads, several at once (see
        // CheckFiles). Null, every regular file plays and measures 0.
        IMediaProbe *Probe = nullptr;
        // Who answers the messages, the choosers, the clip dialog and shows the banner while
        // someone is at the screen: null, the person through the dialogs; tests hand a
        // stand-in, which must outlive the window.
        IOperator *Operator = nullptr;
    };

    static constexpr QSize DesignedClientSize{TPlayListPanes::DesignedWidth, 602};
    static constexpr int ScheduleWidth = TPlayListPanes::ScheduleWidth;

    TMainForm(TShow &show,
              TThemeRegistry &themes,
              const TOptions &options,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // The unattended start: loads the playlist with its problems going to the log and the
    // status bar instead of boxes (nobody is at the screen), shows the video window and starts
    // the show. False when the playlist could not be loaded or nothing of it can play, and
    // when the window was closed meanwhile (see Closed).
    bool StartUnattended(const QString &fileName);
    // Opens a playlist named on the command line, as choosing it among the recent ones would.
    void OpenAtStart(const QString &fileName);
    // Closes without a question: the system asked the program to end.
    void CloseWithoutQuestions();
    // The window has closed, which ends the program. A close before the application's event
    // loop runs (during the start's load) cannot end a loop that has not begun: the caller
    // looks here instead.
    bool Closed() const { return FClosed; }

    TPlayListDocument &Document() { return *FDocument; }
    const TSettings &Settings() const { return FSettingsFile.Settings(); }
    QAction *Action(TCommand command) const { return FCommands->Action(command); }
    QMenu *Menu(TMenu menu) const { return FCommands->Menu(menu); }
    QToolBar *ToolBar(TMenu menu) const { return FCommands->ToolBar(menu); }
    QMenu *RecentMenu() const { return FCommands->RecentMenu(); }
    TDataGrid &FileGrid() const { return FPanes->FileGrid(); }
    TDataGrid &ScheduleGrid() const { return FPanes->ScheduleGrid(); }
    TFileListModel &FileModel() const { return FPanes->FileModel(); }
    TScheduleModel &ScheduleModel() const { return FPanes->ScheduleModel(); }
    TDigitalClock &Clock() const { return FPanes->Clock(); }
    QLabel &StatusPanel(int panel) const { return FStatus->Panel(panel); }
    QSystemTrayIcon *TrayIcon() const { return FStatus->TrayIcon(); }
    TContentSync &Content() const { return *FContent; }

    void UpdateActions();
    void UpdateStatus();
    // A problem that reached nobody in a box: the status bar's third panel, with the time of
    // day, and the log.
    void ShowProblem(const QString &text);
    // A problem of the settings file, shown as ShowProblem does, once a run (see TSettingsFile).
    void ShowSettingsProblem(const QString &text);

signals:
    // Something the operator would want to know went to the status bar instead of a box: for
    // the log.
    void Logged(const QString &line);
    // The window closes, which ends the program: before the show is stopped.
    void Closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The handler of each command, then the commands and the status bar refreshed.
    void Run(TCommand command);
    void Refresh();
    void ConnectShow();

    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // The theme and the rows' colours of the settings.
    void ApplyLook();

    // The command handlers.
    void afNewExecute() { FDocument->NewPlayList(); }
    void afOpenExecute() { FDocument->OpenPlayList(); }
    void afSaveExecute() { FDocument->SavePlayList(); }
    void afSaveAsExecute() { FDocument->SavePlayListAs(); }
    void afOptionsExecute();
    void afExitExecute() { close(); }
    void acAddNExecute() { FFileCommands->AddFiles(); }
    void acAddFileExecute() { FFileCommands->AddClip(); }
    void acDeleteFileExecute() { FFileCommands->DeleteRows(); }
    void acEditFileExecute() { FFileCommands->EditRow(); }
    void acSelectAllExecute() { FFileCommands->SelectAll(); }
    void acVideoExecute();
    void acPlayExecute();
    void acStopExecute();
    void ahAboutExecute();
    void mfReopenStrClick(const QString &entry);

    // IDocumentHost
    IOperator &Operator() override { return FAttendance->Operator(); }
    void DocumentChanged() override;
    void DocumentSaved() override;
    void DocumentLoaded() override;

    TShow &FShow;
    TThemeRegistry &FThemes;
    TOptions FOptions;
    TSettingsFile FSettingsFile;
    std::unique_ptr<TAttendance> FAttendance;
    std::unique_ptr<TPlayListDocument> FDocument;
    // Follows the document's file on disk; destroyed before the document.
    std::unique_ptr<TContentSync> FContent;
    TWindowLayout *FLayout = nullptr;
    bool FShown = false;
    bool FClosed = false;

    std::unique_ptr<TCommandBar> FCommands;
    TPlayListPanes *FPanes = nullptr;
    std::unique_ptr<TStatusAndTray> FStatus;
    TVideoSwitch *FVideo = nullptr;
    // Destroyed before the document and the command bar it refers to.
    std::unique_ptr<TFileListCommands> FFileCommands;
};
