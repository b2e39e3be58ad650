/*
 * Checks the About dialog as a user meets it: placement, fonts, texts taken from version data, fit
 * under the available themes, closing and the web address. Widgets are found by object name, so
 * those names are part of what the tests rely on. Version data come from a temporary file whose
 * path is handed to the form before it is shown. Tests of the modal dialog queue their action
 * through WhenShown() first, since exec() and ShowAbout() block until the dialog closes; the
 * action then runs inside the dialog's own event loop, on the form it finds active there.
 */
#include "QtPrinters.h"
#include "ThemeGuard.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Themes.h"
#include "ui/dialogs/VersionInfo.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A missing name, or one that is not a QLabel, is reported here, but the test goes on and the
// caller gets null.
QLabel *Label(const QWidget &form, const char *name)
{
    auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
}

QWidget *Child(const QWidget &form, const char *name)
{
    auto *w = form.findChild<QWidget *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Version data written where a dialog can be pointed at them.
class TVersionFile final
{
public:
    explicit TVersionFile(const QByteArray &data)
    {
        // The local QFile closes at the end of the constructor, so the data are on disk before a
        // dialog opens the path.
        QFile file(Path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QString Path() const { return FDir.filePath(QStringLiteral("VersionInfo.txt")); }

private:
    // Removes the folder with the file when destroyed, so a TVersionFile has to live until the
    // form has read its data.
    QTemporaryDir FDir;
};

using TAnswer = std::function<void(TAboutForm &)>;

// Runs `answer` on the About dialog once its modal loop is running. A dialog that the answer
// leaves open is ended with a code of its own, so that a fault fails the test instead of
// hanging it.
void WhenShown(TAnswer answer)
{
    // A zero timer waits for an event loop to run, which here is the one inside exec(); the answer
    // is captured by value because WhenShown() has returned by then.
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no About dialog is open";
            return;
        }
        // With form as its context the timer dies with the dialog, so it cannot reach a later one;
        // -1 differs from both Rejected (0) and Accepted (1).
        QTimer::singleShot(2000, form, [form] { form->done(-1); });
        // Until the window is active there may be no focus widget in it, and Press() would then
        // send keys to the form itself.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        answer(*form);
    });
}

void Press(TAboutForm &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    // Keys go to the focused widget, as from a keyboard; with the focus elsewhere or nowhere, the
    // form gets them instead.
    if (!target || target->window() != &form)
        target = &form;
    QTest::keyClick(target, key, modifiers);
}

// Counts exact matches, so pixels blended at glyph edges are left out. The area is in image
// pixels, and bottom() and right() still lie inside the rectangle, hence <=.
int CountPixels(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

const QByteArray FullData = "ProductName=Сеансор\nFileVersion=3.14.15.926\n"
                            "LegalCopyright=© 2026 Разработчики «Сеансора»\n"
                            "FixedFileVersion=3,14,15,926\n";

const QColor Maroon(0x80, 0, 0);
const QColor Navy(0, 0, 0x80);
const QColor Grey(0x80, 0x80, 0x80);

} // namespace

TEST(AboutForm, WindowAndComponentsInPlace)
{
    TAboutForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "О программе ...");
    EXPECT_EQ(form.size(), QSize(302, 309));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QPoint centre = form.screen()->availableGeometry().center();
    // Integer centres round for even sizes, so a total of one pixel off over both axes is allowed.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 1);

    struct TRow
    {
        const char *Name;
        QRect Geometry;
    };
    const std::vector<TRow> fixed{
            {"lProductName", {4, 12, 293, 30}},
            {"lProdVersion", {4, 40, 293, 21}},
            {"RxLabel1", {4, 68, 293, 149}},
            {"Panel1", {0, 276, 302, 33}},
    };
    for (const TRow &row : fixed) {
        SCOPED_TRACE(row.Name);
        const QWidget *w = Child(form, row.Name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), &form);
        EXPECT_EQ(w->geometry(), row.Geometry);
    }
    EXPECT_EQ(Child(form, "lCopyright")->pos(), QPoint(4, 232));
    EXPECT_EQ(Child(form, "lEMail")->pos(), QPoint(4, 252));
    EXPECT_EQ(Child(form, "lwww")->pos(), QPoint(228, 252));

    const auto *close = form.findChild<QPushButton *>("bClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->parentWidget(), Child(form, "Panel1"));
    // Centred in the panel: 111 + 80 + 111 = 302.
    EXPECT_EQ(close->geometry(), QRect(111, 4, 80, 25));
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(form.findChildren<QPushButton *>().size(), 1);
}

TEST(AboutForm, FontsColoursAndTexts)
{
    TAboutForm form;
    form.show();

    struct TRow
    {
        const char *Name;
        int PixelSize;
        bool Bold;
        QColor Colour;
    };
    const std::vector<TRow> rows{
            {"lProductName", 19, true, Maroon},
            {"lProdVersion", 16, true, Navy},
            {"lwww", 11, false, QColor(0, 0, 0xFF)},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        const QLabel *label = Label(form, row.Name);
        ASSERT_NE(label, nullptr);
        // QFontInfo gives the size of the font really in use, which can differ from the one
        // requested.
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), row.PixelSize);
        EXPECT_EQ(label->font().bold(), row.Bold);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), row.Colour);
        EXPECT_FALSE(label->autoFillBackground()) << "the face shows through";
    }
    for (const char *name : {"lProductName", "lProdVersion"})
        EXPECT_EQ(Label(form, name)->alignment(), Qt::AlignCenter) << name;

    const QLabel *www = Label(form, "lwww");
    EXPECT_TRUE(www->font().underline());
    EXPECT_EQ(www->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(www->text(), QString::fromLatin1(AboutWww));
    EXPECT_EQ(Label(form, "lEMail")->text(), QString::fromLatin1(AboutEMail));
    EXPECT_EQ(QFontInfo(Label(form, "lEMail")->font()).pixelSize(), 11);

    const QLabel *description = Label(form, "RxLabel1");
    EXPECT_TRUE(description->wordWrap());
    const QStringList paragraphs = description->text().split("\n\n");
    ASSERT_EQ(paragraphs.size(), 2);
    for (const char *format : {"AVI", "MPG", "WMV"})
        EXPECT_TRUE(paragraphs[0].contains(format)) << format;
    EXPECT_TRUE(paragraphs[1].contains("монитор"));
}

TEST(AboutForm, LabelsFromTheVersionData)
{
    struct TRow
    {
        const char *Case;
        QByteArray Data; // empty: no data at all
        QString Product;
        QString Version;
        QString Copyright;
    };
    // The second row shows the fallback: FileVersion is empty, so 1,2,3,4 from FixedFileVersion is
    // expected as 1.2.3.4. In the third there is nothing to read, and the three labels are
    // expected empty while the description, e-mail and web address stay.
    const std::vector<TRow> rows{
            {"all three texts",
             FullData,
             "Сеансор",
             "3.14.15.926",
             "© 2026 Разработчики «Сеансора»"},
            {"empty file version with a fixed 1.2.3.4",
             "ProductName=Сеансор\nFileVersion=\nLegalCopyright=C\nFixedFileVersion=1,2,3,4\n",
             "Сеансор",
             "1.2.3.4",
             "C"},
            {"no version data", QByteArray(), "", "", ""},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Case);
        TVersionFile file(row.Data);
        TAboutForm form;
        // An empty file and no file are different cases; the suffix gives a path at which nothing
        // exists.
        if (row.Data.isEmpty())
            form.SetVersionInfoPath(file.Path() + ".absent");
        else
            form.SetVersionInfoPath(file.Path());
        const QString description = Label(form, "RxLabel1")->text();
        form.show();
        EXPECT_EQ(Label(form, "lProductName")->text(), row.Product);
        EXPECT_EQ(Label(form, "lProdVersion")->text(), row.Version);
        EXPECT_EQ(Label(form, "lCopyright")->text(), row.Copyright);
        EXPECT_EQ(Label(form, "RxLabel1")->text(), description);
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(Label(form, "lEMail")->text(), QString::fromLatin1(AboutEMail));
        EXPECT_EQ(Label(form, "lwww")->text(), QString::fromLatin1(AboutWww));
    }
}

// What the operator sees: every text whole inside its label and the window, no two overlapping,
// the headings in their colours over the theme's face colour.
TEST(AboutForm, NothingClippedOrHiddenInAnyTheme)
{
    TThemeGuard guard;
    TVersionFile file(FullData);
    for (const QString &theme : guard.Themes().Names()) {
        SCOPED_TRACE(theme.toStdString());
        // The theme is in force before the form is built; if the switch failed, the checks below
        // would judge the previous theme under the wrong name.
        ASSERT_TRUE(guard.Themes().SwitchTo(theme));
        TAboutForm form;
        form.SetVersionInfoPath(file.Path());
        form.show();
        const QRect client = form.rect();

        for (const char *name : {"lProductName", "lProdVersion", "lCopyright", "lEMail", "lwww"}) {
            SCOPED_TRACE(name);
            const QLabel *label = Label(form, name);
            const QFontMetrics metrics(label->font());
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
            EXPECT_LE(metrics.height(), label->height());
            EXPECT_TRUE(client.contains(label->geometry()));
        }
        const QLabel *description = Label(form, "RxLabel1");
        // Wraps the text at the label's width: too many lines show up as height, a word longer
        // than a line as width.
        const QRect needed = QFontMetrics(description->font())
                                     .boundingRect(QRect(QPoint(), description->size()),
                                                   Qt::TextWordWrap,
                                                   description->text());
        EXPECT_LE(needed.height(), description->height());
        EXPECT_LE(needed.width(), description->width());

        const QRect copyright = Child(form, "lCopyright")->geometry();
        const QRect email = Child(form, "lEMail")->geometry();
        const QRect www = Child(form, "lwww")->geometry();
        const QRect panel = Child(form, "Panel1")->geometry();
        EXPECT_LE(description->geometry().bottom(), copyright.top());
        EXPECT_LE(copyright.bottom(), email.top());
        EXPECT_LT(email.right(), www.left());
        EXPECT_LT(email.bottom(), panel.top());
        EXPECT_LT(www.bottom(), panel.top());

        const auto *close = form.findChild<QPushButton *>("bClose");
        EXPECT_LE(close->sizeHint().width(), close->width());
        EXPECT_LE(close->sizeHint().height(), close->height());

        const TThemeColors &colours = guard.Themes().Colors();
        EXPECT_EQ(form.palette().color(QPalette::Window), colours.Face);
        EXPECT_EQ(Child(form, "Panel1")->palette().color(QPalette::Window), colours.Face);

        const QImage shot = form.grab().toImage();
        // The palette tells what was asked for, the picture what was painted; the low floors of 20
        // and 5 exact pixels leave room for fonts that differ in shape.
        EXPECT_GT(CountPixels(shot, Child(form, "lProductName")->geometry(), Maroon), 20);
        EXPECT_GT(CountPixels(shot, Child(form, "lProductName")->geometry(), Grey), 5);
        EXPECT_GT(CountPixels(shot, Child(form, "lProdVersion")->geometry(), Navy), 20);
        EXPECT_GT(CountPixels(shot, www, QColor(0, 0, 0xFF)), 20);
        // A spot clear of the labels: right() is 301 for a width of 302, so x is 300, and y = 2
        // lies above the product name, which starts at 12.
        EXPECT_EQ(shot.pixelColor(client.right() - 1, 2), colours.Face);
    }
}

TEST(AboutForm, EveryWayOutAnswersCancel)
{
    struct TRow
    {
        const char *Case;
        TAnswer Answer;
    };
    const std::vector<TRow> rows{
            {"Enter",
             [](TAboutForm &f) {
                 Press(f, Qt::Key_Return);
             }},
            {"keypad Enter",
             [](TAboutForm &f) {
                 Press(f, Qt::Key_Enter, Qt::KeypadModifier);
             }},
            {"Escape",
             [](TAboutForm &f) {
                 Press(f, Qt::Key_Escape);
             }},
            {"the button",
             [](TAboutForm &f) {
                 f.findChild<QPushButton *>("bClose")->click();
             }},
            {"the close box",
             [](TAboutForm &f) {
                 f.close();
             }},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Case);
        TAboutForm form;
        WhenShown(row.Answer);
        // Rejected also shows that the answer closed the dialog in time, since the timer in
        // WhenShown() would give -1.
        EXPECT_EQ(form.exec(), QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(AboutForm, ClickingTheWebAddressOpensIt)
{
    std::vector<QUrl> opened;
    TAboutForm form;
    form.SetUrlOpener([&opened](const QUrl &url) { opened.push_back(url); });
    form.show();

    QTest::mouseClick(Label(form, "lwww"), Qt::RightButton);
    QTest::mouseClick(Label(form, "lEMail"), Qt::LeftButton);
    QTest::mouseClick(Label(form, "lProductName"), Qt::LeftButton);
    EXPECT_TRUE(opened.empty()) << "only a left click on the address opens it";

    QTest::mouseClick(Label(form, "lwww"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://") + QString::fromLatin1(AboutWww)));
    EXPECT_TRUE(opened[0].isValid());
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
}

TEST(ShowAbout, ShowsTheExecutablesOwnDataAndIsGoneWhenClosed)
{
    const TVersionInfo own = ReadVersionInfo();
    // Without this, empty labels would match empty data and prove nothing.
    ASSERT_FALSE(own.ProductName.isEmpty());
    bool answered = false;
    WhenShown([&](TAboutForm &f) {
        answered = true;
        EXPECT_EQ(Label(f, "lProductName")->text(), own.ProductName);
        EXPECT_EQ(Label(f, "lProdVersion")->text(), own.FileVersion);
        EXPECT_EQ(Label(f, "lCopyright")->text(), own.LegalCopyright);
        EXPECT_EQ(f.parentWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), f.findChild<QPushButton *>("bClose"));
        Press(f, Qt::Key_Escape);
    });
    ShowAbout();
    EXPECT_TRUE(answered);
    // topLevelWidgets() includes hidden windows, so a dialog merely hidden and not deleted is
    // caught too.
    for (const QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<const TAboutForm *>(w), nullptr);
}
