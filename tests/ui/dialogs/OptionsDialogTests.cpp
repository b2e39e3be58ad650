/*
 * Tests the options dialog from its colour conversion to the settings it stores. Some tests build
 * TFormSetup directly and inspect it; others run ShowOptions modally, with an answer queued
 * beforehand by WhenShown that operates the controls and leaves the dialog. Folder and colour
 * choices are replaced through the form's FolderPicker and ColorPicker where the real dialogs are
 * not under test. The fixture holds one theme registry per test, and THomeFolder swaps the HOME
 * variable so that relative list folders resolve in an empty directory.
 */
#include "QtPrinters.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/Themes.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

// The palette the application started with, kept before any test switches a theme.
const QPalette &SystemPalette()
{
    // Initialised on the first call, which the first fixture makes before it switches any theme.
    // Later fixtures get this same palette, even though the application's may have changed by
    // then.
    static const QPalette palette = QApplication::palette();
    return palette;
}

// Each test starts and ends in "Default", whatever theme it switched to.
class SetupTest : public ::testing::Test
{
protected:
    SetupTest()
        : Themes(SystemPalette())
    {
        // The registry must be built from the kept palette first; only then can it switch to a
        // theme.
        Themes.SwitchTo(QStringLiteral("Default"));
    }
    ~SetupTest() override { Themes.SwitchTo(QStringLiteral("Default")); }

    TThemeRegistry Themes;
};

// A wrong name records a failure and still returns null, because a fatal assertion cannot be used
// in a function that returns a value. Most callers use the pointer at once, so names here must
// match the object names in the dialog.
template<typename T>
T *Child(const QWidget &form, const char *name)
{
    auto *child = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

using TAnswer = std::function<void(TFormSetup &)>;

// Runs `answer` on the dialog once its modal loop is running. A dialog that the answer leaves
// open is closed with a result no button gives, so that a fault fails the test instead of
// hanging it.
void WhenShown(TAnswer answer)
{
    // Must be queued before ShowOptions, which blocks: the zero timer fires once the dialog's
    // event loop runs. The function object is copied, but whatever it captures by reference has to
    // live until ShowOptions returns.
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<TFormSetup *>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no options dialog is open";
            return;
        }
        // The form is the context object, so the timer is dropped when the dialog is destroyed in
        // time.
        QTimer::singleShot(2000, form, [form] {
            ADD_FAILURE() << "the dialog was left open";
            form->done(-1);
        });
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        answer(*form);
    });
}

void Press(TFormSetup &form, Qt::Key key)
{
    // Sending the key to the focused control, not to the form, tests what that control does with
    // Enter, Tab or Escape before the dialog sees it.
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != &form)
        target = &form;
    QTest::keyClick(target, key);
}

QString FocusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

void ClickPanel(TFormSetup &form, const char *name)
{
    auto *panel = Child<QFrame>(form, name);
    // The click is addressed to the panel itself, whichever child lies at its centre. That the
    // caption lets clicks through is checked separately with childAt.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, panel->rect().center());
}

// A colour dialog that answers `result` and records the colour it was preset to.
struct TFakeColorDialog
{
    std::vector<QColor> Presets;
    // Left invalid, as a default QColor is, it stands for a cancelled dialog: the picker returns
    // false and does not touch the colour.
    QColor Result;

    std::function<bool(QColor &)> Picker()
    {
        // The returned function refers to this object, so the fake has to outlive every click made
        // on the form it was given to.
        return [this](QColor &color) {
            Presets.push_back(color);
            if (!Result.isValid())
                return false;
            color = Result;
            return true;
        };
    }
};

// A fresh, empty home folder for the life of the object: QDir::homePath() follows $HOME.
class THomeFolder final
{
public:
    // The old value is read by the initialisers, before the body overwrites it. Whether the
    // variable existed is kept apart, because qgetenv returns an empty value both for an unset and
    // for an empty one.
    THomeFolder()
        : FHad(qEnvironmentVariableIsSet("HOME"))
        , FOld(qgetenv("HOME"))
    {
        qputenv("HOME", FDir.path().toLocal8Bit());
    }
    // The variable is restored here, before the members are destroyed and the temporary folder is
    // removed with them.
    ~THomeFolder()
    {
        if (FHad)
            qputenv("HOME", FOld);
        else
            qunsetenv("HOME");
    }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString &name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
    bool FHad;
    QByteArray FOld;
};

// Default settings with one change applied, as a single expression, so that a test can keep them
// const or pass them straight to the form.
TSettings Changed(std::function<void(TSettings &)> change)
{
    TSettings settings;
    change(settings);
    return settings;
}

} // namespace

// The lowest byte is red, the next green and the third blue. 0x00BBDDFF splits into BB = 187 blue,
// DD = 221 green and FF = 255 red, hence QColor(255, 221, 187). Each pair is checked in both
// directions, so the two functions must be each other's inverse for opaque colours.
TEST(SetupColors, WindowsColourValuesKeepRedInTheLowestByte)
{
    const struct
    {
        TColor Value;
        QColor Color;
    } cases[] = {
            {0x000000FF, QColor(255, 0, 0)},
            {0x0000FF00, QColor(0, 255, 0)},
            {0x00FF0000, QColor(0, 0, 255)},
            {0x00BBDDFF, QColor(255, 221, 187)},
            {0x00AEFFFF, QColor(255, 255, 174)},
            {0x00B0FFB0, QColor(176, 255, 176)},
            {0x00000000, QColor(0, 0, 0)},
            {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ColorFromTColor(c.Value), c.Color) << c.Value;
        EXPECT_EQ(TColorFromColor(c.Color), c.Value) << c.Value;
    }
    EXPECT_EQ(TColorFromColor(QColor(1, 2, 3, 128)), 0x00030201) << "alpha is not stored";
    EXPECT_EQ(TColorFromColor(QColor::fromHsv(0, 255, 255)), 0x000000FF)
            << "any colour model converts";
}

TEST_F(SetupTest, FixedDialogWithTheDesignedLayoutAndTexts)
{
    TFormSetup form(TSettings(), Themes);
    form.show();

    EXPECT_EQ(form.windowTitle(), "Опции");
    EXPECT_EQ(form.size(), QSize(349, 396));
    // Equal minimum and maximum sizes are how a window refuses to be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags
                 & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                    | Qt::WindowContextHelpButtonHint));

    // The numbers depend on each other: pBottom ends at 363 + 33 = 396, the form's height, and
    // bCancel ends at 261 + 80 = 341, 8 pixels from the right edge, like eListDir at 8 + 333. The
    // buttons are measured inside pBottom, not in the form.
    const struct
    {
        const char *Name;
        QRect Geometry; // in the parent's coordinates
    } boxes[] = {
            {"eListDir", {8, 24, 333, 21}},
            {"ListBox", {8, 68, 333, 90}},
            {"cbHLCurrent", {8, 164, 333, 17}},
            {"pHLCurrent", {8, 184, 337, 41}},
            {"cbHLConstant", {8, 232, 333, 17}},
            {"pHLConstant", {8, 252, 337, 41}},
            {"cbHLTime", {8, 300, 333, 17}},
            {"pHLTime", {8, 320, 337, 41}},
            {"pBottom", {0, 363, 349, 33}},
            {"bOK", {175, 4, 80, 25}},
            {"bCancel", {261, 4, 80, 25}},
    };
    for (const auto &b : boxes) {
        const QWidget *w = Child<QWidget>(form, b.Name);
        EXPECT_EQ(w->geometry(), b.Geometry) << b.Name;
        EXPECT_TRUE(w->isVisible()) << b.Name;
    }
    EXPECT_EQ(Child<QLabel>(form, "Label5")->pos(), QPoint(8, 8));
    EXPECT_EQ(Child<QLabel>(form, "Label1")->pos(), QPoint(8, 52));
    EXPECT_EQ(Child<QPushButton>(form, "bOK")->parentWidget()->objectName(), "pBottom");

    const struct
    {
        const char *Name;
        const char *Text;
    } texts[] = {
            {"Label5", "Папка для списков:"},
            {"Label1", "Цветовая схема:"},
            {"cbHLCurrent", "Подсветка текущего файла"},
            {"cbHLConstant", "Подсветка постоянного списка"},
            {"cbHLTime", "Подсветка списка по времени"},
            {"bOK", "OK"},
            {"bCancel", "Отмена"},
    };
    for (const auto &t : texts) {
        const QWidget *w = Child<QWidget>(form, t.Name);
        // Labels, check boxes and push buttons all have a "text" property, so one loop serves them
        // without casts.
        EXPECT_EQ(w->property("text").toString(), QString::fromUtf8(t.Text)) << t.Name;
    }
    for (const char *name : {"pHLCurrent", "pHLConstant", "pHLTime"}) {
        const QFrame *panel = Child<QFrame>(form, name);
        const QLabel *caption = panel->findChild<QLabel *>();
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_EQ(caption->text(), "Кликните для изменения цвета") << name;
    }

    // The buttons exist to be clicked; Enter must never reach them as a default.
    for (const char *name : {"bOK", "bCancel"}) {
        // Qt makes push buttons in a dialog auto-default unless told otherwise, so both flags have
        // to be cleared explicitly for Enter to be free to move the focus.
        const QPushButton *b = Child<QPushButton>(form, name);
        EXPECT_FALSE(b->isDefault()) << name;
        EXPECT_FALSE(b->autoDefault()) << name;
    }
}

TEST_F(SetupTest, TextsFitTheirControlsInEveryTheme)
{
    for (const QString &theme : Themes.Names()) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_TRUE(Themes.SwitchTo(theme));
        // Built anew for each theme, after the switch, so that fonts, hints and metrics are those
        // of the theme being measured.
        TFormSetup form(TSettings(), Themes);
        form.show();
        // A label sizes itself; it must end above the control it names.
        EXPECT_LE(Child<QLabel>(form, "Label5")->geometry().bottom(), 24);
        // 24 and 68 are the tops of eListDir and ListBox in the fixed layout.
        EXPECT_LE(Child<QLabel>(form, "Label1")->geometry().bottom(), 68);
        for (const char *name : {"cbHLCurrent", "cbHLConstant", "cbHLTime"}) {
            const QWidget *w = Child<QWidget>(form, name);
            // The size hint covers the indicator, the gap and the caption in the theme's style.
            // The height is checked separately because the box is fixed at 17 pixels, whatever
            // font or indicator the theme uses.
            EXPECT_LE(w->sizeHint().width(), w->width()) << name;
            EXPECT_LE(w->fontMetrics().height(), w->height()) << name;
            EXPECT_LE(w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w), w->height())
                    << name;
        }
        for (const char *name : {"bOK", "bCancel"}) {
            const QPushButton *b = Child<QPushButton>(form, name);
            EXPECT_LE(b->sizeHint().width(), b->width()) << name;
        }
        // The caption inside a panel must clear the panel's bevel.
        for (const char *name : {"pHLCurrent", "pHLConstant", "pHLTime"}) {
            const QFrame *panel = Child<QFrame>(form, name);
            const QLabel *caption = panel->findChild<QLabel *>();
            EXPECT_TRUE(panel->contentsRect().contains(caption->geometry())) << name;
            EXPECT_LE(caption->sizeHint().width(), caption->width()) << name;
        }
        // Every theme item shows its whole name.
        const auto *list = Child<QListWidget>(form, "ListBox");
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            // Item rectangles are in viewport coordinates, so containment means that every theme
            // is visible without scrolling in the list's 90 pixels. A new theme or a taller font
            // can break this.
            const QRect rect = list->visualItemRect(list->item(i));
            EXPECT_TRUE(list->viewport()->rect().contains(rect)) << i;
            EXPECT_GT(rect.width(), metrics.horizontalAdvance(list->item(i)->text())) << i;
        }
    }
}

TEST_F(SetupTest, SchemeFirstThenTheHighlightColours)
{
    ASSERT_TRUE(Themes.SwitchTo(QStringLiteral("Алюминий")));
    // A dark colour with three different bytes: 0x10 is blue, 0x20 green and 0x30 red, so the
    // panel must show QColor(0x30, 0x20, 0x10). Swapped channels would be noticed.
    const TSettings settings = Changed([](TSettings &s) { s.HLConstantColor = 0x00102030; });
    TFormSetup form(settings, Themes);
    form.show();

    const TThemeColors &colors = Themes.Colors();
    EXPECT_EQ(form.palette().color(QPalette::Window), colors.Face);
    EXPECT_EQ(Child<QWidget>(form, "pBottom")->palette().color(QPalette::Window), colors.Face);
    EXPECT_EQ(Child<QWidget>(form, "ListBox")->palette().color(QPalette::Base), colors.Field);
    EXPECT_EQ(Child<QWidget>(form, "eListDir")->palette().color(QPalette::Base), colors.Field);

    const struct
    {
        const char *Name;
        int Tag;
        QColor Color;
    } panels[] = {
            {"pHLCurrent", 0, QColor(255, 221, 187)},
            {"pHLConstant", 1, QColor(0x30, 0x20, 0x10)},
            {"pHLTime", 2, QColor(176, 255, 176)},
    };
    for (const auto &p : panels) {
        const QFrame *panel = Child<QFrame>(form, p.Name);
        // Without this flag a child widget does not paint its Window colour, and the palette check
        // below would pass while the panel showed the scheme's face.
        EXPECT_TRUE(panel->autoFillBackground()) << p.Name;
        EXPECT_EQ(panel->palette().color(QPalette::Window), p.Color) << p.Name;
        EXPECT_EQ(form.PanelColor(p.Tag), p.Color) << p.Name;
        // Panels take no focus, which is why they are missing from the tab order tested further
        // down.
        EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus) << p.Name;
        // The caption stays readable on a dark colour.
        const QColor text = panel->findChild<QLabel *>()->palette().color(QPalette::WindowText);
        // Lightness runs from 0 to 255. The dark panel has (48 + 16) / 2 = 32, so its text must be
        // lighter than 132; the one at QColor(255, 221, 187) has 221, so its text must be darker
        // than 121.
        EXPECT_GT(std::abs(text.lightness() - p.Color.lightness()), 100) << p.Name;
    }
    // A click on the caption is a click on its panel.
    const QFrame *panel = Child<QFrame>(form, "pHLTime");
    // childAt skips widgets that are transparent for mouse events, so getting the panel, not its
    // label, shows that a click passes through the caption.
    EXPECT_EQ(form.childAt(panel->geometry().center()), panel);
}

TEST_F(SetupTest, ThemeListInRegistrationOrderWithTheNamedOneSelected)
{
    const struct
    {
        const char *Case;
        const char *CurrentThemeName;
        const char *Selected;
    } cases[] = {
            {"the built-in default names no theme", "Aluminum", "Default"},
            {"Cyrillic in lower case", "алюминий", "Алюминий"},
            {"Cyrillic in upper case", "ОФИС XP", "Офис XP"},
            {"Latin in mixed case", "dEfAuLt", "Default"},
            {"exact", "Полосатая", "Полосатая"},
            {"the whole name, not a prefix", "Офис", "Default"},
            {"no trimming", "Алюминий ", "Default"},
            {"empty", "", "Default"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TSettings settings = Changed(
                [&](TSettings &s) { s.CurrentThemeName = QString::fromUtf8(c.CurrentThemeName); });
        QStringList items;
        WhenShown([&](TFormSetup &form) {
            const auto *list = Child<QListWidget>(form, "ListBox");
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            // Failing here leaves the answer before OK is clicked; the timer in WhenShown then
            // closes the dialog.
            ASSERT_EQ(list->selectedItems().size(), 1);
            EXPECT_EQ(list->selectedItems().first()->text(), QString::fromUtf8(c.Selected));
            Child<QPushButton>(form, "bOK")->click();
        });
        EXPECT_TRUE(ShowOptions(settings, Themes));
        EXPECT_EQ(items, Themes.Names());
        EXPECT_EQ(settings.CurrentThemeName, QString::fromUtf8(c.Selected));
    }
}

TEST_F(SetupTest, OkUntouchedStoresTheSelectedThemeAndKeepsTheRest)
{
    TSettings settings = Changed([](TSettings &s) {
        s.ListDir = "/srv/lists";
        s.MaxFileNames = 3;
        s.HLCurrent = false;
        s.HLTimeColor = 0x00010203;
    });
    TSettings expected = settings;
    // The name in the default settings matches no theme, so the list shows "Default", and OK
    // stores that even though the operator touched nothing. All other fields must survive,
    // including those this dialog has no control for.
    expected.CurrentThemeName = "Default";

    WhenShown([](TFormSetup &form) { Child<QPushButton>(form, "bOK")->click(); });
    EXPECT_TRUE(ShowOptions(settings, Themes));
    EXPECT_EQ(settings, expected);
}

TEST_F(SetupTest, OkStoresWhatTheOperatorChanged)
{
    const THomeFolder home;
    TSettings settings;
    TFakeColorDialog colors;
    colors.Result = QColor(10, 20, 30);
    QStringList folderStarts;

    WhenShown([&](TFormSetup &form) {
        // The pickers are set from within the running dialog, because ShowOptions creates the form
        // itself and gives the test no earlier access.
        form.ColorPicker = colors.Picker();
        form.FolderPicker = [&](const QString &start) {
            folderStarts << start;
            return QStringLiteral("/srv/signage/lists");
        };
        Child<QToolButton>(form, "eListDirButton")->click();
        auto *list = Child<QListWidget>(form, "ListBox");
        list->setCurrentRow(1);
        // Ctrl+click on the chosen line does not leave the list without a choice.
        QTest::mouseClick(list->viewport(),
                          Qt::LeftButton,
                          Qt::ControlModifier,
                          list->visualItemRect(list->item(1)).center());
        EXPECT_EQ(list->selectedItems().size(), 1);
        // A click toggles the box, which is on in the default settings, so the stored value
        // becomes false.
        Child<QCheckBox>(form, "cbHLConstant")->click();
        ClickPanel(form, "pHLTime");
        Child<QPushButton>(form, "bOK")->click();
    });
    EXPECT_TRUE(ShowOptions(settings, Themes));

    EXPECT_EQ(folderStarts, QStringList{home.Path()}) << "the default's folder is not made yet";
    TSettings expected;
    expected.ListDir = "/srv/signage/lists";
    expected.CurrentThemeName = "Полосатая";
    expected.HLConstant = false; // its colour stays
    // QColor(10, 20, 30) is 0A, 14 and 1E in hexadecimal; with red lowest this makes 0x001E140A.
    expected.HLTimeColor = 0x001E140A;
    EXPECT_EQ(settings, expected);
    // One entry proves that the picker was asked once, and its value that it was preset to the
    // panel's colour before the change.
    EXPECT_EQ(colors.Presets, std::vector<QColor>{QColor(176, 255, 176)});
}

TEST_F(SetupTest, EachPanelPicksItsOwnColourAndCancelKeepsIt)
{
    const struct
    {
        const char *Panel;
        int Tag;
        QColor Picked; // invalid: the colour dialog is cancelled
    } cases[] = {
            {"pHLCurrent", 0, QColor(0, 0, 128)},
            {"pHLConstant", 1, QColor(1, 2, 3)},
            {"pHLTime", 2, QColor(250, 0, 0)},
            {"pHLCurrent", 0, QColor()},
            {"pHLTime", 2, QColor()},
    };
    const TSettings settings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Panel);
        TFormSetup form(settings, Themes);
        form.show();
        // Indexed by tag, so the same number picks the panel, its preset and its expected colour.
        const std::vector<QColor> before{
                form.PanelColor(0), form.PanelColor(1), form.PanelColor(2)};
        TFakeColorDialog colors;
        colors.Result = c.Picked;
        form.ColorPicker = colors.Picker();

        ClickPanel(form, c.Panel);

        EXPECT_EQ(colors.Presets, std::vector<QColor>{before[size_t(c.Tag)]});
        for (int tag = 0; tag < 3; ++tag) {
            // Only the clicked panel may change, and only if a colour was picked; the others, and
            // a cancelled one, keep the colour read before the click.
            const QColor expected
                    = tag == c.Tag && c.Picked.isValid() ? c.Picked : before[size_t(tag)];
            EXPECT_EQ(form.PanelColor(tag), expected) << tag;
        }
    }
}

TEST_F(SetupTest, CancelEscapeAndTheCloseBoxChangeNothing)
{
    const struct
    {
        const char *Case;
        std::function<void(TFormSetup &)> Leave;
    } cases[] = {
            {"Отмена",
             [](TFormSetup &form) {
                 Child<QPushButton>(form, "bCancel")->click();
             }},
            {"Escape",
             [](TFormSetup &form) {
                 Press(form, Qt::Key_Escape);
             }},
            {"close box",
             [](TFormSetup &form) {
                 form.close();
             }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // The theme starts as a registered name, and row 3 is chosen below, so a dialog that
        // stored its state on leaving would alter the name and be caught.
        TSettings settings = Changed([](TSettings &s) { s.CurrentThemeName = "Default"; });
        const TSettings before = settings;
        TFakeColorDialog colors;
        colors.Result = QColor(9, 9, 9);
        WhenShown([&](TFormSetup &form) {
            form.ColorPicker = colors.Picker();
            for (const char *panel : {"pHLCurrent", "pHLConstant", "pHLTime"})
                ClickPanel(form, panel);
            for (const char *box : {"cbHLCurrent", "cbHLConstant", "cbHLTime"})
                Child<QCheckBox>(form, box)->click();
            Child<QLineEdit>(form, "eListDir")->setText("elsewhere");
            Child<QListWidget>(form, "ListBox")->setCurrentRow(3);
            // Proves that the edits reached the dialog; without it the test would also pass if the
            // clicks had done nothing.
            ASSERT_EQ(form.PanelColor(1), QColor(9, 9, 9));
            c.Leave(form);
        });
        EXPECT_FALSE(ShowOptions(settings, Themes));
        EXPECT_EQ(settings, before);
    }
}

TEST_F(SetupTest, EnterMovesTheFocusLikeTabAndNeverCloses)
{
    // Starts with the control focused on opening and ends where the cycle closes: eight names,
    // seven key presses. The last two presses land on bOK and bCancel, where Enter must move on
    // and not press the button.
    const QStringList order{"eListDir",
                            "ListBox",
                            "cbHLCurrent",
                            "cbHLConstant",
                            "cbHLTime",
                            "bOK",
                            "bCancel",
                            "eListDir"};
    const struct
    {
        const char *Name;
        Qt::Key Key;
    } keys[] = {{"Tab", Qt::Key_Tab}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto &[name, key] : keys) {
        SCOPED_TRACE(name);
        TSettings settings;
        QStringList visited;
        // Starts false, so the check after ShowOptions also fails if the answer never ran to its
        // end.
        bool openAfterEnter = false;
        WhenShown([&](TFormSetup &form) {
            visited << FocusName();
            for (int i = 1; i < order.size(); ++i) {
                Press(form, key);
                visited << FocusName();
            }
            openAfterEnter = form.isVisible();
            Child<QPushButton>(form, "bCancel")->click();
        });
        EXPECT_FALSE(ShowOptions(settings, Themes));
        EXPECT_EQ(visited, order);
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(settings, TSettings()) << "Enter on OK did not accept";
    }
}

// Qt's styles draw the focus frame only once the keyboard has moved the focus in a window; Enter
// moves it here, so the control it reaches must look exactly as after Tab.
TEST_F(SetupTest, EnterShowsTheFocusFrameAsTabDoes)
{
    // The first press already leaves eListDir, so the list begins with the control after it.
    const QStringList order{"ListBox", "cbHLCurrent", "cbHLConstant", "cbHLTime", "bOK", "bCancel"};
    const struct
    {
        const char *Name;
        Qt::Key Key;
    } keys[] = {{"Tab", Qt::Key_Tab}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    std::map<QString, QImage> afterTab;
    for (const auto &[name, key] : keys) {
        SCOPED_TRACE(name);
        TSettings settings;
        WhenShown([&](TFormSetup &form) {
            for (const QString &expected : order) {
                Press(form, key);
                QWidget *focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr);
                ASSERT_EQ(focused->objectName(), expected);
                QStyleOption option;
                // initFrom copies the focus state and the window's keyboard-focus mark into the
                // option, which is what a style consults when it decides on the frame.
                option.initFrom(focused);
                EXPECT_TRUE(option.state & QStyle::State_HasFocus) << expected.toStdString();
                EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange)
                        << expected.toStdString();
                const QImage look = focused->grab().toImage();
                if (key == Qt::Key_Tab)
                    afterTab[expected] = look;
                else
                    EXPECT_TRUE(look == afterTab[expected])
                            << expected.toStdString() << " looks other than after Tab";
            }
            Child<QPushButton>(form, "bCancel")->click();
        });
        EXPECT_FALSE(ShowOptions(settings, Themes));
    }
    // All six controls must have been recorded. Looking up a missing name in the map would add an
    // empty picture, so an incomplete Tab round cannot pass as a match.
    EXPECT_EQ(afterTab.size(), size_t(order.size()));
}

TEST_F(SetupTest, FolderBrowserStartsAtTheFolderListDirNamesOrAtHome)
{
    const THomeFolder home;
    const QTemporaryDir elsewhere;
    // Makes a nested folder for the backslash case, and below a plain file, which exists but must
    // not be taken for a folder.
    ASSERT_TRUE(QDir(home.Path()).mkpath("a/b"));
    QFile file(home.FilePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct
    {
        const char *Case;
        QString ListDir;
        const char *Make; // a folder in the home folder made before the browser opens
        QString Start;
    } cases[] = {
            {"the default while its folder is not made", "Списки\\", nullptr, home.Path()},
            {"the default once made", "Списки\\", "Списки", home.FilePath("Списки")},
            {"nested with backslashes", "a\\b\\", nullptr, home.FilePath("a/b")},
            {"absolute", elsewhere.path() + "/", nullptr, elsewhere.path()},
            {"absolute and missing", "/nonexistent/lists", nullptr, home.Path()},
            {"a file rather than a folder", "file", nullptr, home.Path()},
            {"empty", "", nullptr, home.Path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        if (c.Make) {
            ASSERT_TRUE(QDir(home.Path()).mkpath(QString::fromUtf8(c.Make)));
        }
        TFormSetup form(Changed([&](TSettings &s) { s.ListDir = c.ListDir; }), Themes);
        form.show();
        QStringList starts;
        // The operator chooses the folder the browser opened at.
        form.FolderPicker = [&](const QString &start) {
            starts << start;
            return start;
        };
        Child<QToolButton>(form, "eListDirButton")->click();
        EXPECT_EQ(starts, QStringList{c.Start});

        TSettings stored;
        // Reads the controls into settings without accepting the dialog, so nothing modal is
        // needed here.
        form.CopyToSettings(stored);
        EXPECT_FALSE(stored.ListDir.contains(u'\\')) << stored.ListDir.toStdString();
        // The stored text may be relative or absolute; resolved against the home folder it must
        // lead back to the folder that was chosen.
        EXPECT_EQ(ListDirPath(stored.ListDir, home.Path()), c.Start);
    }
}

TEST_F(SetupTest, ANewFolderIsStoredWithSlashesAndAnUntouchedOneAsItWasRead)
{
    const struct
    {
        const char *Case;
        QString ListDir;
        // A null string differs from an empty one: null skips the typing, while an empty string
        // would clear the field.
        QString Typed; // null: left as it was
        QString Stored;
    } cases[] = {
            {"the default untouched", "Списки\\", {}, "Списки\\"},
            {"an earlier version's nested folder", "a\\b\\", {}, "a\\b\\"},
            {"typed with backslashes", "Списки\\", "Видео\\Списки\\", "Видео/Списки/"},
            {"typed absolute", "/srv/lists", "\\srv\\new", "/srv/new"},
            {"typed with slashes", "Списки\\", "/media/usb", "/media/usb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFormSetup form(Changed([&](TSettings &s) { s.ListDir = c.ListDir; }), Themes);
        form.show();
        if (!c.Typed.isNull())
            Child<QLineEdit>(form, "eListDir")->setText(c.Typed);
        TSettings stored;
        form.CopyToSettings(stored);
        EXPECT_EQ(stored.ListDir, c.Stored);
    }
}

TEST_F(SetupTest, FolderBrowserCancelledOrOpenedByKeyboard)
{
    TFormSetup form(Changed([](TSettings &s) { s.ListDir = "lists"; }), Themes);
    form.show();
    auto *edit = Child<QLineEdit>(form, "eListDir");
    QString answer;
    int asked = 0;
    // The answer is captured by reference, so the assignment further down changes what the next
    // call returns. While it is still empty, the call counts as a cancelled browser.
    form.FolderPicker = [&](const QString &) {
        ++asked;
        return answer;
    };

    Child<QToolButton>(form, "eListDirButton")->click();
    EXPECT_EQ(edit->text(), "lists") << "a cancelled browser leaves the text";

    answer = "/media/usb/lists";
    // Alt+Down is the keyboard's way to the browser, needed because the button beside the field
    // takes no focus. The count of 2 is one click plus this key.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(edit->text(), "/media/usb/lists");
    EXPECT_EQ(Child<QToolButton>(form, "eListDirButton")->focusPolicy(), Qt::NoFocus);
}

TEST_F(SetupTest, PanelsOpenTheColourDialogPresetToTheirColour)
{
    const struct
    {
        const char *Case;
        bool Confirm;
        QColor Expected;
    } cases[] = {
            {"confirmed", true, QColor(12, 34, 56)},
            {"cancelled", false, QColor(255, 221, 187)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFormSetup form(TSettings(), Themes);
        form.show();
        QColor preset;
        bool solid = false;
        // Here ColorPicker is left as the form sets it, so the click opens the real dialog and
        // blocks. The timer must be queued first; it then runs inside the colour dialog's loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no colour dialog is open";
                return;
            }
            EXPECT_EQ(dialog->objectName(), "ColorDialog");
            // Read before setCurrentColor overwrites it.
            preset = dialog->currentColor();
            // The stored value has no place for alpha, so the dialog must not offer a channel that
            // would be lost.
            solid = !dialog->testOption(QColorDialog::ShowAlphaChannel);
            // Set in both cases, so the cancelled one shows that a colour chosen in the dialog but
            // not confirmed does not reach the panel.
            dialog->setCurrentColor(QColor(12, 34, 56));
            if (c.Confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        ClickPanel(form, "pHLCurrent");
        EXPECT_EQ(preset, QColor(255, 221, 187));
        EXPECT_TRUE(solid);
        EXPECT_EQ(form.PanelColor(0), c.Expected);
    }
}

// The dialog fits its own buttons to their fixed width; the colour dialog it owns sizes its
// buttons by their captions, as the theme pads them, and must not be narrowed by that.
TEST_F(SetupTest, TheColourDialogButtonsKeepTheThemesPadding)
{
    // Pairs each caption with the width its button asks for, so a difference in order, wording or
    // padding shows up in the comparison.
    const auto hints = [](const QWidget &dialog) {
        QStringList sizes;
        for (const QPushButton *b : dialog.findChildren<QPushButton *>())
            sizes << QStringLiteral("%1 %2").arg(b->text()).arg(b->sizeHint().width());
        return sizes;
    };
    for (const QString &theme : {QStringLiteral("Default"), QStringLiteral("Полосатая")}) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_TRUE(Themes.SwitchTo(theme));
        // A colour dialog without a parent serves as the reference: nothing set on the options
        // dialog can reach it. It uses Qt's own widgets, because a native dialog would have no
        // push buttons to measure.
        QColorDialog alone;
        alone.setOptions(QColorDialog::DontUseNativeDialog);
        const QStringList expected = hints(alone);
        // With an empty reference the final comparison would also succeed when the owned dialog
        // was never found, since its list would be empty too.
        ASSERT_FALSE(expected.isEmpty());

        TFormSetup form(TSettings(), Themes);
        form.show();
        QStringList owned;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no colour dialog is open";
                return;
            }
            owned = hints(*dialog);
            dialog->reject();
        });
        ClickPanel(form, "pHLTime");
        EXPECT_EQ(owned, expected);
    }
}
