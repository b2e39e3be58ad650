/*
 * Builds the main window out of one table of commands and a few fixed widgets. Each table row
 * becomes an action, and the same action object then serves the menu, the tool bar and the
 * keyboard, so a change to its text or enabled state shows in all of them. The centre is a
 * splitter with the playlist on the left and the schedule above a clock on the right, and a status
 * bar of three panels lies below. The parts are made in a fixed order, because the menus take the
 * actions already created.
 */
#include "MainForm.h"

#include "DigitalClock.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Table rows fill these fields by position, so a new field belongs at the end, with a default, or
// every row must change.
struct TMainForm::TCommandSpec
{
    // Read as Latin-1 and used as the action's object name, while the caption is read as UTF-8.
    const char *Name;
    const char *Caption; // also the hint
    QKeySequence Shortcut;
    TActionPicture Picture;
    // Its value is an index into both FMenus and FToolBars, so it chooses the menu and the tool
    // bar together.
    TMenu Menu;
    bool SeparatorBefore = false;
    bool Checkable = false;
};

// A row's position is its command number: the same index finds the action in FActions and is
// compared with afOpen. Rows must therefore keep the order of the command constants. Too many rows
// do not compile, but a missing one does and leaves an empty row at the end.
const std::array<TMainForm::TCommandSpec, TMainForm::CommandCount> &TMainForm::CommandTable()
{
    using P = TActionPicture;
    // The flags at the end of a row are SeparatorBefore and then Checkable: "afOptions" sets only
    // the first, "acVideo" sets both.
    static const std::array<TCommandSpec, CommandCount> table{{
            {"afNew", "Новый", QKeySequence(Qt::CTRL | Qt::Key_N), P::New, TMenu::File},
            {"afOpen", "Открыть", QKeySequence(Qt::CTRL | Qt::Key_O), P::Open, TMenu::File},
            {"afSave", "Сохранить", QKeySequence(Qt::CTRL | Qt::Key_S), P::Save, TMenu::File},
            {"afSaveAs", "Сохранить как...", {}, P::SaveAs, TMenu::File},
            {"afOptions", "Опции", {}, P::Options, TMenu::File, true},
            {"afExit", "Выход", {}, P::Exit, TMenu::File, true},
            {"acAddN", "Добавить несколько", {}, P::AddN, TMenu::Clip},
            {"acAddFile", "Добавить", QKeySequence(Qt::CTRL | Qt::Key_P), P::AddFile, TMenu::Clip},
            {"acDeleteFile", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_M), P::DeleteFile, TMenu::Clip},
            {"acEditFile", "Изменить", QKeySequence(Qt::CTRL | Qt::Key_E), P::EditFile, TMenu::Clip},
            {"acSelectAll", "Выделить все", QKeySequence(Qt::CTRL | Qt::Key_A), P::SelectAll, TMenu::Clip},
            {"acVideo", "Видео", QKeySequence(Qt::CTRL | Qt::Key_V), P::Video, TMenu::Clip, true, true},
            {"acPlay", "Пуск", QKeySequence(Qt::Key_F3), P::Play, TMenu::Clip, true},
            {"acStop", "Стоп", QKeySequence(Qt::Key_F4), P::Stop, TMenu::Clip},
            {"ahAbout", "О программе...", {}, P::About, TMenu::Help},
    }};
    return table;
}

// --- draft: to be merged with the integration ---
TMainForm::TMainForm(const ITimeSource &time, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Сеансор"));
    setWindowIcon(ProgramIcon());
    // Must come before the menus and tool bars, which read FActions.
    CreateActions();
    CreateMenusAndToolBars();
    CreateClientArea(time);
    CreateStatusBar();
    resize(DesignedClientSize);
}

TMainForm::~TMainForm() = default;

QMenu *TMainForm::Menu(TMenu menu) const
{
    return FMenus[size_t(menu)];
}

QToolBar *TMainForm::ToolBar(TMenu menu) const
{
    return FToolBars[size_t(menu)];
}

void TMainForm::CreateActions()
{
    const auto &table = CommandTable();
    for (int c = 0; c < CommandCount; ++c) {
        const TCommandSpec &spec = table[size_t(c)];
        auto *action = new QAction(ActionPicture(spec.Picture), QString::fromUtf8(spec.Caption), this);
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setToolTip(action->text());
        action->setStatusTip(action->text());
        action->setShortcut(spec.Shortcut);
        action->setCheckable(spec.Checkable);
        // The window's shortcuts work wherever the focus is in it, the grids included.
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action that belongs to a widget. Adding it to the window
        // itself keeps it independent of whether a tool bar is shown.
        addAction(action);
        FActions[size_t(c)] = action;
    }
}

void TMainForm::CreateMenusAndToolBars()
{
    // The titles stand in the order of the TMenu values, since commands find their menu by that
    // number.
    static const char *const Titles[] = {"Файл", "Клип", "Помощь"};
    for (int m = 0; m < 3; ++m) {
        FMenus[size_t(m)] = menuBar()->addMenu(QString::fromUtf8(Titles[m]));
        FToolBars[size_t(m)] = addToolBar(QString::fromUtf8(Titles[m]));
        // The names come out as "tb0" to "tb2"; QMainWindow's saveState and restoreState tell tool
        // bars apart by object name.
        FToolBars[size_t(m)]->setObjectName(QStringLiteral("tb%1").arg(m));
        FToolBars[size_t(m)]->setIconSize(QSize(20, 20));
    }
    // Made before the loop because the row for afOpen puts it both into the menu and on the
    // button.
    FRecentMenu = new QMenu(QStringLiteral("Недавние списки"), this);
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
        // Open differs from the other commands: its menu item is followed by the submenu of recent
        // lists, and its tool bar gets a button of its own instead of the plain action.
        if (c == afOpen) {
            menu->addMenu(FRecentMenu);
            // Its arrow drops the recent playlists.
            FOpenButton = new QToolButton(bar);
            // The default action gives the button its icon, text and enabled state, and a click
            // outside the arrow triggers it.
            FOpenButton->setDefaultAction(FActions[size_t(c)]);
            FOpenButton->setMenu(FRecentMenu);
            FOpenButton->setPopupMode(QToolButton::MenuButtonPopup);
            bar->addWidget(FOpenButton);
        } else {
            bar->addAction(FActions[size_t(c)]);
        }
    }
}

void TMainForm::CreateClientArea(const ITimeSource &time)
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setOpaqueResize(true);
    // Neither side can be dragged shut.
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(3);
    Splitter->setStyleSheet(
            QStringLiteral("QSplitter::handle { background-color: palette(highlight); }"));

    GroupBoxPlayList = new QGroupBox(QStringLiteral("Список проигрывания:"), Splitter);
    auto *playListLayout = new QVBoxLayout(GroupBoxPlayList);
    playListLayout->setContentsMargins(2, 2, 2, 2);
    DBGrid = new QTableView(GroupBoxPlayList);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    playListLayout->addWidget(DBGrid);

    GroupBoxSchedule = new QGroupBox(QStringLiteral("Расписание:"), Splitter);
    // An explicit minimum replaces the one the layout would ask for, so the operator can make the
    // schedule narrower than its contents would like.
    GroupBoxSchedule->setMinimumWidth(1);
    auto *scheduleLayout = new QVBoxLayout(GroupBoxSchedule);
    scheduleLayout->setContentsMargins(2, 2, 2, 2);
    scheduleLayout->setSpacing(0);
    DBGridSchedule = new QTableView(GroupBoxSchedule);
    DBGridSchedule->setObjectName(QStringLiteral("DBGridSchedule"));
    scheduleLayout->addWidget(DBGridSchedule);
    FClock = new TDigitalClock(time, GroupBoxSchedule);
    FClock->setObjectName(QStringLiteral("Clock"));
    scheduleLayout->addWidget(FClock);

    // This order makes the playlist index 0 and the schedule index 1, which the stretch factors
    // and sizes below rely on.
    Splitter->addWidget(GroupBoxPlayList);
    Splitter->addWidget(GroupBoxSchedule);
    // The playlist takes what the window gains; the schedule keeps its width.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // The two widths add up to the designed client width; QSplitter adjusts them to the room it
    // really has.
    Splitter->setSizes({DesignedClientSize.width() - ScheduleWidth, ScheduleWidth});
    setCentralWidget(Splitter);
}

void TMainForm::CreateStatusBar()
{
    // A width of 0 stands for "take the rest": the first two panels are fixed at 60 and 300
    // pixels, and the third gets stretch 1.
    static constexpr int Widths[] = {60, 300, 0};
    for (int p = 0; p < 3; ++p) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(p));
        if (Widths[p] > 0)
            panel->setFixedWidth(Widths[p]);
        FStatusPanels[size_t(p)] = panel;
        // Panels added with addWidget are hidden while a temporary message shows, such as the
        // status tip of an action under the mouse.
        statusBar()->addWidget(panel, Widths[p] > 0 ? 0 : 1);
    }
    FStatusPanels[0]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FStatusPanels[0]->setAlignment(Qt::AlignCenter);
}
