/*
 * Builds four themes from a system palette, switches the application between them and recolours
 * widgets by class. SwitchTo finds a theme, and Publish copies its colours into one process-wide
 * store, then sets the application's palette and style sheet. CurrentThemeColors reads that store,
 * and the one-argument ApplyColorScheme uses it. Switching does not itself call ApplyColorScheme,
 * so widgets coloured earlier keep the old colours in their own palettes until it runs on them
 * again.
 */
#include "ui/dialogs/Themes.h"

#include "base/AsciiCase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace {

// Holds the one copy shared by Publish and CurrentThemeColors. It starts with invalid colours,
// which is how CurrentThemeColors knows that no theme has been published.
TThemeColors &PublishedColors()
{
    static TThemeColors colors;
    return colors;
}

// "Default": 64/256 of the tool bar colour and 191/256 of the window colour, per channel,
// rounded down.
QColor DefaultDockPanel(const QPalette &system)
{
    const QColor toolbar = system.color(QPalette::Active, QPalette::Button);
    const QColor window = system.color(QPalette::Active, QPalette::Base);
    // The weights add up to 255, not 256, so even equal inputs can come out one lower: tool bar
    // 240 and window 255 give (15360 + 48705) / 256 = 250, and two 255s give 254.
    const auto blend = [](int t, int w) {
        return (64 * t + 191 * w) / 256;
    };
    return QColor(blend(toolbar.red(), window.red()),
                  blend(toolbar.green(), window.green()),
                  blend(toolbar.blue(), window.blue()));
}

// Style sheets paint only what the theme owns: the menu bar and menus, tool bars, the status
// bar and push buttons. Everything else keeps the palette and takes its colours from
// ApplyColorScheme.
const char *const StripedSheet = R"(
QMenuBar { background: #dfe5ee; border-bottom: 1px solid #b8c2d0; }
QMenuBar::item { padding: 3px 8px; background: transparent; }
QMenuBar::item:selected { background: #c4d0e2; border-radius: 2px; }
QMenu { background: #f4f6f9; border: 1px solid #9aa7ba; }
QMenu::item { padding: 4px 24px 4px 20px; }
QMenu::item:selected { background: #c4d0e2; color: black; }
QToolBar {
    border: 1px solid #b8c2d0; spacing: 2px; padding: 1px;
    background: qlineargradient(spread:repeat, x1:0, y1:0, x2:0, y2:0.25,
                                stop:0 #dfe5ee, stop:0.5 #dfe5ee, stop:0.5 #cfd8e5, stop:1 #cfd8e5);
}
QToolButton:hover { background: #c4d0e2; border: 1px solid #8796ae; border-radius: 2px; }
QStatusBar {
    background: qlineargradient(spread:repeat, x1:0, y1:0, x2:0.02, y2:0,
                                stop:0 #dfe5ee, stop:0.5 #dfe5ee, stop:0.5 #d3dbe7, stop:1 #d3dbe7);
    border-top: 1px solid #b8c2d0;
}
QPushButton {
    background: #e4e9f1; border: 1px solid #8796ae; border-radius: 3px; padding: 3px 10px;
}
QPushButton:hover { background: #d3dcea; }
QPushButton:pressed { background: #bfcbdd; }
QPushButton:default { border: 2px solid #5f7596; }
)";

// The transparent border on unselected menu items takes the same pixel as the selected item's
// border, so texts do not shift as the highlight moves.
const char *const OfficeXPSheet = R"(
QMenuBar { background: #eef0f5; border-bottom: 1px solid #c5cad6; }
QMenuBar::item { padding: 3px 8px; background: transparent; border: 1px solid transparent; }
QMenuBar::item:selected { background: #c1d2ee; border: 1px solid #316ac5; }
QMenu { background: #fcfcf9; border: 1px solid #8a8a8a; }
QMenu::item { padding: 4px 24px 4px 24px; border: 1px solid transparent; }
QMenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; color: black; }
QToolBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f6f7fa, stop:1 #dfe3ec);
    border: 1px solid #c5cad6; border-radius: 3px; spacing: 2px; padding: 1px;
}
QToolButton:hover { background: #c1d2ee; border: 1px solid #316ac5; }
QToolButton:pressed { background: #98b5e2; border: 1px solid #316ac5; }
QStatusBar { background: #eef0f5; border-top: 1px solid #c5cad6; }
QPushButton {
    background: #f6f7fa; border: 1px solid #7f9db9; padding: 3px 10px;
}
QPushButton:hover { background: #c1d2ee; border: 1px solid #316ac5; }
QPushButton:pressed { background: #98b5e2; }
QPushButton:default { border: 2px solid #316ac5; }
)";

const char *const AluminiumSheet = R"(
QMenuBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e2e2e2, stop:1 #c9c9c9);
    border-bottom: 1px solid #9c9c9c;
}
QMenuBar::item { padding: 3px 8px; background: transparent; }
QMenuBar::item:selected { background: #a9b3bf; color: black; border-radius: 2px; }
QMenu { background: #ececec; border: 1px solid #8c8c8c; }
QMenu::item { padding: 4px 24px 4px 20px; }
QMenu::item:selected { background: #a9b3bf; color: black; }
QToolBar {
    background: qlineargradient(spread:repeat, x1:0, y1:0, x2:0.01, y2:0.3,
                                stop:0 #d2d2d2, stop:0.45 #c6c6c6, stop:0.55 #d9d9d9, stop:1 #cbcbcb);
    border: 1px solid #9c9c9c; spacing: 2px; padding: 1px;
}
QToolButton:hover { background: #b4bcc6; border: 1px solid #7d8793; border-radius: 2px; }
QStatusBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d6d6d6, stop:1 #bdbdbd);
    border-top: 1px solid #9c9c9c;
}
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f0f0f0, stop:1 #c4c4c4);
    border: 1px solid #8c8c8c; border-radius: 3px; padding: 3px 10px;
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f8f8f8, stop:1 #d0d0d0); }
QPushButton:pressed { background: #b8b8b8; }
QPushButton:default { border: 2px solid #6d7884; }
)";

// The palette is taken by value, so the caller's stays as it was. Without a group argument
// setColor changes the active, inactive and disabled groups alike.
QPalette WithFace(QPalette palette, const QColor &face)
{
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    return palette;
}

// Changes one role in a copy of the widget's own palette, keeping the others. Auto-fill is needed
// because a plain child widget otherwise leaves its background unpainted and the colour would not
// show.
void Paint(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void ColourHeader(QHeaderView *header, const QColor &face)
{
    QPalette palette = header->palette();
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Window, face);
    header->setPalette(palette);
}

bool IsPlainPanel(const QWidget *widget)
{
    // An exact class match, not qobject_cast: QLabel and the item views also derive from QFrame
    // and would be taken for panels. A subclass with its own Q_OBJECT fails the test too.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// The class decides, in this order; the first match wins.
void ColourOne(QWidget *w, const TThemeColors &colors)
{
    // This must come first: a QMenu is a popup window, so the isWindow test below would otherwise
    // give it the face colour.
    if (qobject_cast<QMenuBar *>(w) || qobject_cast<QMenu *>(w) || qobject_cast<QToolBar *>(w)
        || qobject_cast<QStatusBar *>(w))
        return; // painted by the theme
    // Matched by class name, so the clock's header is not needed here; renaming that class means
    // changing this string.
    if (w->inherits("TClockWidget")) {
        Paint(w, QPalette::Window, colors.Face);
    } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
        ColourHeader(header, colors.Face);
    } else if (auto *table = qobject_cast<QTableView *>(w)) {
        Paint(table, QPalette::Base, colors.DockPanel);
        // The area below the last row; a widget under a style sheet (any theme but "Default",
        // the splitter's own) does not take its parent's palette.
        Paint(table->viewport(), QPalette::Base, colors.DockPanel);
        ColourHeader(table->horizontalHeader(), colors.Face);
        ColourHeader(table->verticalHeader(), colors.Face);
    } else if (qobject_cast<QListView *>(w) || qobject_cast<QLineEdit *>(w)
               || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)) {
        Paint(w, QPalette::Base, colors.Field);
    } else if (w->isWindow() || IsPlainPanel(w)) {
        Paint(w, QPalette::Window, colors.Face);
    }
}

} // namespace

TThemeRegistry::TThemeRegistry(const QPalette &system)
{
    const QColor systemFace = system.color(QPalette::Active, QPalette::Button);
    const QColor field = system.color(QPalette::Active, QPalette::Base);

    // These repeat tool bar colours from StripedSheet and AluminiumSheet (#dfe5ee and #d2d2d2);
    // change both places together, or panels stop matching the bars.
    const QColor stripedToolbar(0xdf, 0xe5, 0xee);
    const QColor aluminiumToolbar(0xd2, 0xd2, 0xd2);

    // "Default" has to stay first: FCurrent starts at 0, and CurrentThemeColors falls back on
    // index 0.
    FThemes.push_back({QStringLiteral("Default"),
                       system,
                       QString(),
                       {systemFace, DefaultDockPanel(system), field}});
    FThemes.push_back({QStringLiteral("Полосатая"),
                       WithFace(system, stripedToolbar),
                       QString::fromUtf8(StripedSheet),
                       {stripedToolbar, QColor(0xee, 0xf1, 0xf6), field}});
    FThemes.push_back({QStringLiteral("Офис XP"),
                       system,
                       QString::fromUtf8(OfficeXPSheet),
                       {systemFace, QColor(0xf4, 0xf6, 0xfb), field}});
    FThemes.push_back({QStringLiteral("Алюминий"),
                       WithFace(system, aluminiumToolbar),
                       QString::fromUtf8(AluminiumSheet),
                       {aluminiumToolbar, QColor(0xe8, 0xe8, 0xe8), field}});
}

QStringList TThemeRegistry::Names() const
{
    QStringList names;
    for (const TTheme &theme : FThemes)
        names << theme.Name;
    return names;
}

// The first match wins. "default" gives 0 and "Офис xp" gives 2, but "офис XP" gives -1, since
// Cyrillic letters must match exactly.
int TThemeRegistry::Find(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameIgnoringAsciiCase(FThemes[size_t(i)].Name, name))
            return i;
    }
    return -1;
}

bool TThemeRegistry::SwitchTo(const QString &name)
{
    const int index = Find(name);
    if (index < 0)
        return false;
    FCurrent = index;
    Publish();
    return true;
}

void TThemeRegistry::Publish() const
{
    const TTheme &theme = FThemes[size_t(FCurrent)];
    // Stored before the application is repainted, so code reacting to the palette change already
    // reads the new colours.
    PublishedColors() = theme.Colors;
    // Without a QApplication the cast gives null: the colours are published but nothing is
    // painted.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setPalette(theme.Palette);
        app->setStyleSheet(theme.StyleSheet);
    }
}

const TThemeColors &CurrentThemeColors()
{
    TThemeColors &colors = PublishedColors();
    // Until the first switch the colours come from a temporary registry on the application's
    // palette and are then kept. The caller gets a reference to the shared store, so its contents
    // change with the next SwitchTo; copy them to keep the old ones.
    if (!colors.Face.isValid())
        colors = TThemeRegistry().Colors(0);
    return colors;
}

void ApplyColorScheme(QWidget *root, const TThemeColors &colors)
{
    if (!root)
        return;
    ColourOne(root, colors);
    // The search is recursive and includes dialogs parented to the root; the root itself is not in
    // the result, hence the call above.
    for (QWidget *child : root->findChildren<QWidget *>())
        ColourOne(child, colors);
}

void ApplyColorScheme(QWidget *root)
{
    ApplyColorScheme(root, CurrentThemeColors());
}
