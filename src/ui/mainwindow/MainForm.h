#pragma once

#include "playlist/FileCheck.h"
#include "playlist/ListEditor.h"
#include "playlist/PlayListDocument.h"
#include "playlist/Settings.h"
#include "ui/mainwindow/CommandBar.h"
#include "ui/mainwindow/PlayListPanes.h"
#include "ui/mainwindow/StatusAndTray.h"

#include <QMainWindow>
#include <QSet>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QLabel;
class QSystemTrayIcon;
class TDataGrid;
class TDialogOperator;
class TDigitalClock;
class TFileListModel;
class TGridCursorLink;
class TScheduleModel;
class TShow;
class TThemeRegistry;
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
    const TSettings &Settings() const { return FSettings; }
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

    void UpdateActions();
    void UpdateStatus();
    // A problem that reached nobody in a box: the status bar's third panel, with the time of
    // day, and the log.
    void ShowProblem(const QString &text);
    // A problem of the settings file, shown as ShowProblem does. The same problem comes back at
    // every read and write of the file (a folder in its place, a folder that cannot be written):
    // it is told once a run.
    void ShowSettingsProblem(const QString &text);

signals:
    // Something the operator would want to know went to the status bar instead of a box: for
    // the log.
    void Logged(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The handler of each command.
    void Run(TCommand command);
    void ConnectShow();

    void FormShow();
    bool FormCloseQuery();
    void FormClose();

    // The command handlers.
    void afNewExecute();
    void afOpenExecute();
    void afSaveExecute();
    void afSaveAsExecute();
    void afOptionsExecute();
    void afExitExecute();
    void acAddNExecute();
    void acAddFileExecute();
    void acDeleteFileExecute();
    void acEditFileExecute();
    void acSelectAllExecute();
    void acVideoExecute();
    void acPlayExecute();
    void acStopExecute();
    void ahAboutExecute();
    void mfReopenStrClick(const QString &entry);

    // Runs a list command with the rows' signals held back (the command rebuilds once at its
    // end) and makes the row it names current.
    void RunEdit(const std::function<std::optional<int>()> &edit);
    bool MoveRecords(const std::vector<int> &rows, int target, bool checkOnly);
    // The file rows changed by other hands than a command's: the operator ticked a check box
    // in the grid, or a list was loaded without the document.
    void FileListChanged();
    // After a command changed the rows: the schedule, the commands and the status bar.
    void ListChanged();
    // After the rows changed in place: the day's schedule is built anew from them.
    void RebuildSchedule();
    void DBGridKeyDown(QKeyEvent *event);
    void DBGridDblClick(const QModelIndex &index);

    void WriteSettings();
    // Whether a problem of the settings file has not been told yet this run; it counts as told
    // from now on.
    bool NewSettingsProblem(const QString &text);

    // An error message with "OK" for whoever is asked now.
    void Error(const QString &text);

    // IDocumentHost
    // The person's operator, or the unattended one while nobody is at the screen (an
    // unattended start) or the program closes without questions.
    IOperator &Operator() override { return FOperator; }
    void DocumentChanged() override;

    TShow &FShow;
    TThemeRegistry &FThemes;
    TOptions FOptions;
    TSettings FSettings;
    std::unique_ptr<TDialogOperator> FDialogOperator;
    // Each text to the status bar and the log.
    TUnattendedOperator FUnattendedOperator;
    TSwitchedOperator FOperator;
    std::unique_ptr<TPlayListDocument> FDocument;
    std::unique_ptr<TListEditor> FEditor;
    TWindowLayout *FLayout = nullptr;
    // Messages go to the log and the status bar, not to boxes: nobody is at the screen.
    bool FUnattended = false;
    // The running show's Play was made unattended: its late refusals are told the same way.
    bool FPlayUnattended = false;
    bool FShown = false;
    bool FClosingWithoutQuestions = false;
    bool FClosed = false;
    // The close questions are being asked.
    bool FInCloseQuery = false;
    // A command writes rows itself: the rows it changes rebuild nothing until it is done.
    bool FLoading = false;
    QSet<QString> FSettingsProblems;

    std::unique_ptr<TCommandBar> FCommands;
    TPlayListPanes *FPanes = nullptr;
    std::unique_ptr<TStatusAndTray> FStatus;
};
