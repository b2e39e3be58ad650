/*
 * Tests theming at two levels. TThemeRegistry switches the whole application by theme name, which
 * changes the style sheet and the colours CurrentThemeColors returns; the tests that switch
 * therefore finish on "Default". ApplyColorScheme instead sets palettes within one window
 * according to widget class, and its tests pass their own colours so that the current theme does
 * not matter. The moc output is included at the end because a class with Q_OBJECT is defined in
 * this source file.
 */
#include "QtPrinters.h"
#include "ui/dialogs/Themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window's clock, which the scheme recognises by class name.
class TClockWidget final : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Three different colours, so a widget given the wrong role's colour fails its check.
const TThemeColors Colors{QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)};

} // namespace

TEST(Themes, FourThemesInOrderSwitchedByNameWithLatinCaseFolding)
{
    // A new registry reports "Default" before any switch.
    TThemeRegistry themes(QApplication::palette());
    EXPECT_EQ(themes.Names(), QStringList({"Default", "Полосатая", "Офис XP", "Алюминий"}));
    EXPECT_EQ(themes.CurrentName(), "Default");

    // The rows run in order on one registry, so each starts from the theme the previous row left.
    // "Офис xp" selects "Офис XP" because only its Latin letters differ in case; "Aluminum" then
    // matches nothing and "Офис XP" stays current. Reordering rows changes what the refused names
    // should expect.
    const struct
    {
        const char *Name;
        // The theme expected after the switch, which for a refused name is the one already in
        // force.
        const char *Current;
    } cases[] = {
            {"Алюминий", "Алюминий"},
            {"default", "Default"},
            {"ОФИС XP", "Default"}, // Cyrillic letters are compared exactly
            {"офис xp", "Default"},
            {"Офис xp", "Офис XP"},
            {"Aluminum", "Офис XP"}, // the settings' own default names no theme
            {"", "Офис XP"},
            {"DEFAULT", "Default"},
    };
    for (const auto &c : cases) {
        themes.SwitchTo(QString::fromUtf8(c.Name));
        EXPECT_EQ(themes.CurrentName(), QString::fromUtf8(c.Current)) << c.Name;
    }
}

TEST(Themes, SwitchingPaintsTheApplicationAndPublishesTheColours)
{
    TThemeRegistry themes(QApplication::palette());
    ASSERT_TRUE(themes.SwitchTo("Алюминий"));
    // Index 3 is the position of "Алюминий" in Names(); StyleSheet and Colors use the same
    // numbering.
    EXPECT_EQ(qApp->styleSheet(), themes.StyleSheet(3));
    EXPECT_EQ(CurrentThemeColors().Face, themes.Colors(3).Face);
    EXPECT_NE(themes.Colors(3).Face, themes.Colors(0).Face) << "the metal theme has its own face";

    EXPECT_FALSE(themes.SwitchTo("Aluminum"));
    EXPECT_EQ(qApp->styleSheet(), themes.StyleSheet(3)) << "an unknown name changes nothing";

    // Besides checking the empty style sheet, this returns the shared application to its plain
    // look for later tests.
    ASSERT_TRUE(themes.SwitchTo("Default"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty()) << "Default follows the system look";
    EXPECT_EQ(CurrentThemeColors().Face, themes.Colors(0).Face);
}

TEST(Themes, EveryThemeLooksDifferent)
{
    TThemeRegistry themes(QApplication::palette());
    // Compares each pair once, six comparisons for four themes. Since the sheet of "Default" is
    // empty, the others must all have some content.
    for (int i = 0; i < themes.Count(); ++i) {
        for (int j = i + 1; j < themes.Count(); ++j)
            EXPECT_NE(themes.StyleSheet(i), themes.StyleSheet(j)) << i << " " << j;
    }
}

TEST(Themes, DefaultDockPanelBlendsToolbarAndWindowColours)
{
    // A palette made here keeps the expected numbers independent of the desktop's colours. The
    // colours are available straight from construction, without switching to a theme.
    QPalette system;
    system.setColor(QPalette::Button, QColor(240, 240, 240));
    system.setColor(QPalette::Base, QColor(255, 255, 255));
    const TThemeRegistry themes(system);
    // (64 * 240 + 191 * 255) / 256 = 250.25, rounded down
    EXPECT_EQ(themes.Colors(0).DockPanel, QColor(250, 250, 250));
    // The toolbar's Button colour becomes the face and Base becomes the field colour, both
    // unblended.
    EXPECT_EQ(themes.Colors(0).Face, QColor(240, 240, 240));
    EXPECT_EQ(themes.Colors(0).Field, QColor(255, 255, 255));
    EXPECT_EQ(themes.Colors(2).Face, QColor(240, 240, 240)) << "Office XP keeps the system face";
    for (int i = 0; i < themes.Count(); ++i)
        EXPECT_EQ(themes.Colors(i).Field, QColor(255, 255, 255)) << i;
}

TEST(ColorScheme, EachClassTakesItsRoleColour)
{
    QMainWindow window;
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    // menuBar and statusBar create their widgets on first call. The window owns everything built
    // here, directly or through a parent, so nothing needs deleting.
    auto *menu = window.menuBar();
    auto *toolbar = window.addToolBar("t");
    auto *status = window.statusBar();
    auto *panel = new QFrame(central);
    auto *table = new QTableView(panel);
    auto *list = new QListWidget(central);
    auto *edit = new QLineEdit(central);
    auto *spin = new QSpinBox(central);
    auto *time = new QTimeEdit(central);
    auto *combo = new QComboBox(central);
    auto *clock = new TClockWidget(central);
    auto *label = new QLabel("text", central);
    auto *group = new QGroupBox(central);
    auto *check = new QCheckBox(group);

    ApplyColorScheme(&window, Colors);

    EXPECT_EQ(window.palette().color(QPalette::Window), Colors.Face);
    EXPECT_EQ(panel->palette().color(QPalette::Window), Colors.Face);
    EXPECT_EQ(table->palette().color(QPalette::Base), Colors.DockPanel);
    // Headers are separate child widgets that take Button as their background role, so the table's
    // own Base colour does not cover them.
    EXPECT_EQ(table->horizontalHeader()->palette().color(QPalette::Button), Colors.Face);
    EXPECT_EQ(table->verticalHeader()->palette().color(QPalette::Button), Colors.Face);
    for (QWidget *field : std::initializer_list<QWidget *>{list, edit, spin, time, combo})
        EXPECT_EQ(field->palette().color(QPalette::Base), Colors.Field)
                << field->metaObject()->className();
    EXPECT_EQ(clock->palette().color(QPalette::Window), Colors.Face);
    // A plain label does not paint its background, so the palette colour would stay invisible
    // without the fill.
    EXPECT_TRUE(clock->autoFillBackground());

    // Left to the theme, or following their parent: no colour of their own is set.
    for (QWidget *w :
         std::initializer_list<QWidget *>{menu, toolbar, status, label, group, check, central})
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetPalette)) << w->metaObject()->className();
    // The label has no palette of its own, so the colour reaches it from the window through the
    // central widget.
    EXPECT_EQ(label->palette().color(QPalette::Window), Colors.Face) << "inherited from the window";
}

// Under a style sheet a widget keeps its own palette instead of its parent's: the rows' area of
// a table is coloured in its own right.
TEST(ColorScheme, ATablesRowAreaTakesThePanelColourUnderAStyleSheet)
{
    QMainWindow window;
    auto *panel = new QFrame(&window);
    window.setCentralWidget(panel);
    // The rule sets nothing, but having any sheet puts the panel and its descendants under style
    // sheet handling.
    panel->setStyleSheet(QStringLiteral("QFrame { }"));
    auto *table = new QTableView(panel);
    // Widgets are normally polished when first shown, and this window never is. Polishing by hand
    // makes the style sheet take hold before the colours are applied; otherwise the test would
    // only see ordinary palette inheritance.
    table->ensurePolished();
    table->viewport()->ensurePolished();

    ApplyColorScheme(&window, Colors);

    // The viewport is the child widget on which the rows are drawn, so it is checked instead of
    // the table.
    EXPECT_EQ(table->viewport()->palette().color(QPalette::Base), Colors.DockPanel);
    EXPECT_TRUE(table->viewport()->autoFillBackground());
}

TEST(ColorScheme, AWindowWithoutListedControlsOnlyChangesItsBackground)
{
    QDialog dialog;
    auto *label = new QLabel("x", &dialog);
    ApplyColorScheme(&dialog, Colors);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), Colors.Face);
    // Qt sets WA_SetPalette when a widget is given a palette of its own, so its absence shows that
    // the label was left alone.
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetPalette));
    ApplyColorScheme(nullptr, Colors); // harmless
}

#include "ThemesTests.moc"
