/*
 * Builds the window's actions, menus and toolbars from one static table and keeps them in step
 * with the program's state. The actions come first, since the menus and toolbars only place them,
 * and the same action serves both. Triggering one passes its command value to the `run` callback.
 * The recent playlists are fetched anew whenever their menu is about to show.
 */
#include "ui/mainwindow/CommandBar.h"

#include "ui/mainwindow/ActionPictures.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of the command table. The two flags may be left out of a row and are then false.
struct TCommandSpec
{
    const char *Name;
    const char *Caption; // also the hint
    QKeySequence Shortcut;
    TActionPicture Picture;
    TMainCommands::TMenu Menu;
    bool SeparatorBefore = false;
    bool Checkable = false;
};

// A row's position is its command's value: the loops below turn the index straight into TCommand.
// The rows must therefore stay in the order of the enum, and a new command needs its row at the
// same place. A row too few still compiles and leaves the last entry with null names.
const std::array<TCommandSpec, TMainCommands::CommandCount> &CommandTable()
{
    using P = TActionPicture;
    using M = TMainCommands::TMenu;
    const auto ctrl = [](Qt::Key key) {
        return QKeySequence(Qt::CTRL | key);
    };
    static const std::array<TCommandSpec, TMainCommands::CommandCount> table{{
            {"afNew", "Новый", ctrl(Qt::Key_N), P::New, M::File},
            {"afOpen", "Открыть", ctrl(Qt::Key_O), P::Open, M::File},
            {"afSave", "Сохранить", ctrl(Qt::Key_S), P::Save, M::File},
            {"afSaveAs", "Сохранить как...", {}, P::SaveAs, M::File},
            {"afOptions", "Опции", {}, P::Options, M::File, true},
            {"afExit", "Выход", {}, P::Exit, M::File, true},
            {"acAddN", "Добавить несколько", {}, P::AddN, M::Clip},
            {"acAddFile", "Добавить", ctrl(Qt::Key_P), P::AddFile, M::Clip},
            {"acDeleteFile", "Удалить", ctrl(Qt::Key_M), P::DeleteFile, M::Clip},
            {"acEditFile", "Изменить", ctrl(Qt::Key_E), P::EditFile, M::Clip},
            {"acSelectAll", "Выделить все", ctrl(Qt::Key_A), P::SelectAll, M::Clip},
            {"acVideo", "Видео", ctrl(Qt::Key_V), P::Video, M::Clip, true, true},
            {"acPlay", "Пуск", QKeySequence(Qt::Key_F3), P::Play, M::Clip, true},
            {"acStop", "Стоп", QKeySequence(Qt::Key_F4), P::Stop, M::Clip},
            {"ahAbout", "О программе...", {}, P::About, M::Help},
    }};
    return table;
}

} // namespace

TCommandBar::TCommandBar(QMainWindow &window,
                         std::function<void(TCommand command)> run,
                         std::function<QStringList()> recentFiles,
                         std::function<void(const QString &entry)> reopen)
    : FRecentFiles(std::move(recentFiles))
    , FReopen(std::move(reopen))
{
    CreateActions(window, run);
    CreateMenusAndToolBars(window);
}

void TCommandBar::CreateActions(QMainWindow &window, const std::function<void(TCommand)> &run)
{
    const auto &table = CommandTable();
    for (int c = 0; c < CommandCount; ++c) {
        const TCommandSpec &spec = table[size_t(c)];
        // The window is the parent and owns the action; FActions only keeps the pointer.
        auto *action = new QAction(
                ActionPicture(spec.Picture), QString::fromUtf8(spec.Caption), &window);
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setToolTip(action->text());
        action->setShortcut(spec.Shortcut);
        action->setCheckable(spec.Checkable);
        // The window's shortcuts work wherever the focus is in it, the grids included.
        action->setShortcutContext(Qt::WindowShortcut);
        // Attached to the window itself, the action keeps its shortcut working even when the bars
        // that show it are hidden.
        window.addAction(action);
        const auto command = TCommand(c);
        // `run` and `command` are captured by copy, as both are gone once this function returns.
        // The checked state that the signal carries is dropped, so for the checkable acVideo a
        // handler has to read it from the action.
        QObject::connect(action, &QAction::triggered, &window, [run, command] { run(command); });
        FActions[size_t(c)] = action;
    }
}

void TCommandBar::CreateMenusAndToolBars(QMainWindow &window)
{
    // The three arrays follow the order of TMenu, whose value later picks the menu and the
    // toolbar: M::Clip is 1 and so lands in "Клип".
    static const char *const Titles[] = {"Файл", "Клип", "Помощь"};
    static const char *const MenuNames[] = {"mFile", "mClip", "mHelp"};
    static const char *const BarNames[] = {"tbFile", "tbClip", "tbHelp"};
    for (int m = 0; m < 3; ++m) {
        const QString title = QString::fromUtf8(Titles[m]);
        FMenus[size_t(m)] = window.menuBar()->addMenu(title);
        FMenus[size_t(m)]->setObjectName(QString::fromLatin1(MenuNames[m]));
        QToolBar *bar = window.addToolBar(title);
        bar->setObjectName(QString::fromLatin1(BarNames[m]));
        bar->setIconSize(QSize(20, 20));
        FToolBars[size_t(m)] = bar;
    }
    FRecentMenu = new QMenu(QStringLiteral("Недавние списки"), &window);
    FRecentMenu->setObjectName(QStringLiteral("mfReopenStr"));
    // The File menu and the arrow of the open button share this one menu, so a single refill
    // serves both.
    QObject::connect(FRecentMenu, &QMenu::aboutToShow, &window, [this] { FillRecentMenu(); });

    const auto &table = CommandTable();
    for (int c = 0; c < CommandCount; ++c) {
        const TCommandSpec &spec = table[size_t(c)];
        QMenu *menu = FMenus[size_t(spec.Menu)];
        QToolBar *bar = FToolBars[size_t(spec.Menu)];
        if (spec.SeparatorBefore) {
            menu->addSeparator();
            bar->addSeparator();
        }
        menu->addAction(FActions[size_t(c)]);
        // In the toolbar this command gets a button of its own with a menu, in place of the plain
        // one that addAction would make.
        if (c != afOpen) {
            bar->addAction(FActions[size_t(c)]);
            continue;
        }
        // "Открыть" is a split button: its arrow drops the recent playlists.
        FRecentMenu->menuAction()->setObjectName(QStringLiteral("mfOpenRecent"));
        // Added right after the open command's own action, so the submenu stands directly below it
        // and before "Сохранить".
        menu->addMenu(FRecentMenu);
        FOpenButton = new QToolButton(bar);
        FOpenButton->setObjectName(QStringLiteral("mfOpen"));
        // The default action gives the button its icon, text and click, so its main part does the
        // same as the menu entry.
        FOpenButton->setDefaultAction(FActions[size_t(c)]);
        FOpenButton->setMenu(FRecentMenu);
        FOpenButton->setPopupMode(QToolButton::MenuButtonPopup);
        FOpenButton->setIconSize(bar->iconSize());
        bar->addWidget(FOpenButton);
    }
}

// Sets each command named here from `state` alone, so calls may come in any order and be repeated.
// Commands not named, such as afExit and acVideo, keep the state they have. With a default TState,
// saving, deleting, editing, playing and stopping are off, while adding, opening and "Сохранить
// как..." are on.
void TCommandBar::Enable(const TState &state)
{
    Action(afSave)->setEnabled(state.Modified && !state.Loading);
    Action(acAddFile)->setEnabled(true);
    Action(acAddN)->setEnabled(true);
    Action(acDeleteFile)->setEnabled(!state.Empty);
    Action(acEditFile)->setEnabled(!state.Empty);
    // Play and Stop are never enabled together: one needs the show stopped, the other needs it
    // playing.
    Action(acPlay)->setEnabled(!state.Empty && !state.Playing);
    Action(acStop)->setEnabled(state.Playing);
    for (const TCommand command : {afNew, afOpen, afSaveAs})
        Action(command)->setEnabled(!state.Loading);
    // Switches off the whole button, its arrow included, so the recent playlists can't be dropped
    // from it during a load.
    FOpenButton->setEnabled(!state.Loading);
}

void TCommandBar::TriggerIfEnabled(TCommand command)
{
    if (Action(command)->isEnabled())
        Action(command)->trigger();
}

// No value means the key is not a command's and the caller should treat it as usual. Return and
// the keypad's Enter have different key codes, hence both cases.
std::optional<TMainCommands::TCommand> TCommandBar::GridKeyCommand(int key)
{
    switch (key) {
    case Qt::Key_Insert:
        return acAddFile;
    case Qt::Key_Delete:
        return acDeleteFile;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return acEditFile;
    default:
        return std::nullopt;
    }
}

void TCommandBar::FillRecentMenu()
{
    // Clearing also deletes the entries of the last showing, which the menu owns, and their
    // connections go with them.
    FRecentMenu->clear();
    for (const QString &entry : FRecentFiles()) {
        // The entry's own "&" stays a character; opening it drops the first one.
        QString text = entry;
        // Qt reads a single "&" in a menu text as the mark of an access key: "A&B" has to be given
        // as "A&&B" to be shown as "A&B". The connection below captures `entry`, so FReopen gets
        // the text without the doubling.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = FRecentMenu->addAction(text);
        QObject::connect(
                action, &QAction::triggered, FRecentMenu, [this, entry] { FReopen(entry); });
    }
    // A disabled line stands in when there are no recent playlists, so the menu still has
    // something to drop.
    if (FRecentMenu->isEmpty())
        FRecentMenu->addAction(QStringLiteral("(пусто)"))->setEnabled(false);
}
