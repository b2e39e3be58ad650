/*
 * Declares the main window, which hands its actions, menus, toolbars, clock and status labels to
 * other code as raw pointers or references. The command numbers double as indexes into the action
 * array, and the menu and status arrays have a fixed size of three. The member pointers start
 * null, so the accessors are useful only after the private creation steps have filled them.
 */
#pragma once

#include "ActionPictures.h"

#include <QKeySequence>
#include <QMainWindow>

#include <array>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class TDigitalClock;
class ITimeSource;

// The operator's window: the playlist and the day's schedule side by side, the clock, the
// menus and toolbars of the command table, and the status bar.
class TMainForm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)
public:
    // The commands, in the order of the command table.
    enum TCommand : int {
        afNew,
        afOpen,
        afSave,
        afSaveAs,
        afOptions,
        afExit,
        acAddN,
        acAddFile,
        acDeleteFile,
        acEditFile,
        acSelectAll,
        acVideo,
        acPlay,
        acStop,
        ahAbout,
        // Equals 15, since afNew is 0 and ahAbout is 14, and sizes both the action array and the
        // command table. New commands go above it.
        CommandCount
    };
    enum class TMenu { File, Clip, Help };

    static constexpr QSize DesignedClientSize{881, 602};
    static constexpr int ScheduleWidth = 349;

    explicit TMainForm(const ITimeSource &time, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The index is not range-checked: the command must be below CommandCount.
    QAction *Action(TCommand command) const { return FActions[size_t(command)]; }
    QMenu *Menu(TMenu menu) const;
    QToolBar *ToolBar(TMenu menu) const;
    QMenu *RecentMenu() const { return FRecentMenu; }
    TDigitalClock &Clock() const { return *FClock; }
    // Valid panels are 0 to 2, and the label must already exist because the pointer is
    // dereferenced.
    QLabel &StatusPanel(int panel) const { return *FStatusPanels[size_t(panel)]; }

private:
    struct TCommandSpec;
    static const std::array<TCommandSpec, CommandCount> &CommandTable();

    void CreateActions();
    void CreateMenusAndToolBars();
    void CreateClientArea(const ITimeSource &time);
    void CreateStatusBar();

    std::array<QAction *, CommandCount> FActions{};
    std::array<QMenu *, 3> FMenus{};
    std::array<QToolBar *, 3> FToolBars{};
    QMenu *FRecentMenu = nullptr;
    QToolButton *FOpenButton = nullptr;
    QGroupBox *GroupBoxPlayList = nullptr;
    QGroupBox *GroupBoxSchedule = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *DBGrid = nullptr;
    QTableView *DBGridSchedule = nullptr;
    TDigitalClock *FClock = nullptr;
    std::array<QLabel *, 3> FStatusPanels{};
};
