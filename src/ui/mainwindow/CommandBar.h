#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

// The main window's commands, in the order of the command table, and its menus.
struct TMainCommands
{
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
        CommandCount
    };
    enum class TMenu { File, Clip, Help };
};

// The command table made into the window's actions (caption, hint, key and picture each), its
// menus and its toolbars; "Открыть" is a split button whose arrow drops the recent playlists.
class TCommandBar final : public TMainCommands
{
public:
    // `run` is called with each command triggered; `recentFiles` gives the recent playlists
    // each time their menu drops, and `reopen` opens the entry chosen.
    TCommandBar(QMainWindow &window,
                std::function<void(TCommand command)> run,
                std::function<QStringList()> recentFiles,
                std::function<void(const QString &entry)> reopen);

    QAction *Action(TCommand command) const { return FActions[size_t(command)]; }
    const std::array<QAction *, CommandCount> &Actions() const { return FActions; }
    QMenu *Menu(TMenu menu) const { return FMenus[size_t(menu)]; }
    QToolBar *ToolBar(TMenu menu) const { return FToolBars[size_t(menu)]; }
    QMenu *RecentMenu() const { return FRecentMenu; }
    QToolButton *OpenButton() const { return FOpenButton; }

    // What the commands depend on.
    struct TState
    {
        bool Empty = true;    // the playlist has no rows
        bool Playing = false; // the show plays
        bool Loading = false; // a load replaces the rows: nothing else touches the document
        bool Modified = false;
    };
    // Each command enabled or not for `state`.
    void Enable(const TState &state);
    // Runs `command` as its key or button would: only when it is enabled.
    void TriggerIfEnabled(TCommand command);
    // The grid's own keys: Insert adds a clip, Delete deletes the rows, Enter edits the row.
    static std::optional<TCommand> GridKeyCommand(int key);

private:
    void CreateActions(QMainWindow &window, const std::function<void(TCommand)> &run);
    void CreateMenusAndToolBars(QMainWindow &window);
    void FillRecentMenu();

    std::function<QStringList()> FRecentFiles;
    std::function<void(const QString &entry)> FReopen;
    std::array<QAction *, CommandCount> FActions{};
    std::array<QMenu *, 3> FMenus{};
    std::array<QToolBar *, 3> FToolBars{};
    QMenu *FRecentMenu = nullptr;
    QToolButton *FOpenButton = nullptr;
};
