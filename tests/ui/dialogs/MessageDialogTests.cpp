/*
 * Exercises the message dialog in two ways: built directly and shown, to measure its layout,
 * texts, icons and window flags, and run modally through ShowMsg, to check which code it returns.
 * For the modal tests WhenShown must be called before ShowMsg, since ShowMsg blocks; the queued
 * answer then runs inside the dialog's loop and presses keys, clicks or closes it. The tests are
 * mostly tables of rows, with a trace naming the row that failed.
 */
#include "QtPrinters.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Themes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using TAnswer = std::function<void(TShowMsgForm &)>;

// Runs `answer` on the dialog once its modal loop is running. A dialog that the answer leaves
// open is closed with a code no button has, so that a fault fails the test instead of hanging it.
void WhenShown(TAnswer answer)
{
    // A zero timer fires only when an event loop runs, so the answer waits until the caller has
    // entered the modal dialog. The function object is copied because this call returns long
    // before that.
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<TShowMsgForm *>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no message dialog is open";
            return;
        }
        // With the form as context object the timer dies with the dialog, so a dialog that was
        // answered in time is not touched 2 seconds later.
        QTimer::singleShot(2000, form, [form] { form->done(-1); });
        // Key presses are aimed at the focus widget, which is settled only once the window is
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        answer(*form);
    });
}

void Press(TShowMsgForm &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go where a real keyboard would send them, so the dialog's handling of keys on a focused
    // button is tested too. Focus that is absent or in another window falls back to the form.
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != &form)
        target = &form;
    QTest::keyClick(target, key, modifiers);
}

// Alt with a letter, as a Russian keyboard delivers it.
void PressAlt(TShowMsgForm &form, QChar letter)
{
    // Qt's key code for a Cyrillic letter is the code point of its capital, while the text carries
    // the letter as typed. For Н that is key 0x041D with the text "н", which is why the event is
    // put together by hand.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    QTest::sendKeyEvent(QTest::Click,
                        target,
                        Qt::Key(letter.toUpper().unicode()),
                        QString(letter.toLower()),
                        Qt::AltModifier);
}

void Click(TShowMsgForm &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
    // The assertion leaves this helper only, not the test; the dialog then stays open until the
    // timer in WhenShown closes it.
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

QStringList ButtonNames(const QWidget &form)
{
    QStringList names;
    // The order is that of the object tree, not of positions on screen. ButtonLefts walks the same
    // way, so equal indexes in the two lists mean the same button.
    for (const QPushButton *b : form.findChildren<QPushButton *>())
        names << b->objectName();
    return names;
}

std::vector<int> ButtonLefts(const QWidget &form)
{
    std::vector<int> lefts;
    for (const QPushButton *b : form.findChildren<QPushButton *>())
        lefts.push_back(b->x());
    return lefts;
}

const TMsgButtons YesNoCancel{mbYes, mbNo, mbCancel};

} // namespace

// Buttons are 75 wide and stand 77 apart, with 2 pixels at each end: three need 3 * 77 + 2 = 233
// and ten need 10 * 77 + 2 = 772. A single one needs only 79, so the minimum width of 200 applies
// and the button starts at 100 - 39 + 2 = 63. In 0xF809 only bit 3, the OK button, counts; 0xF801
// has no bit that counts, so it behaves like the empty set.
TEST(ShowMsgForm, LayoutOfButtonRow)
{
    struct TRow
    {
        const char *Case;
        QString Text;
        TMsgButtons Buttons;
        QStringList Names;
        int ClientWidth;
        std::vector<int> Lefts;
    };
    const QString save = "Сохранить изменения ?";
    const QString shortText = "Готово";
    const std::vector<TRow> rows{
            {"three buttons fill the width exactly",
             save,
             YesNoCancel,
             {"bYes", "bNo", "bCancel"},
             233,
             {2, 79, 156}},
            {"one button centred in the minimum width", shortText, {mbOK}, {"bOK"}, 200, {63}},
            {"empty set shows OK", shortText, {}, {"bOK"}, 200, {63}},
            {"bits 0 and 11 to 15 make no buttons",
             shortText,
             TMsgButtons::FromBits(0xF809),
             {"bOK"},
             200,
             {63}},
            {"only ignored bits count as empty",
             shortText,
             TMsgButtons::FromBits(0xF801),
             {"bOK"},
             200,
             {63}},
            {"all ten buttons in ascending order",
             save,
             TMsgButtons::FromBits(0xFFFF),
             {"bYes",
              "bNo",
              "bOK",
              "bCancel",
              "bAbort",
              "bRetry",
              "bIgnore",
              "bAll",
              "bNoToAll",
              "bYesToAll"},
             772,
             {2, 79, 156, 233, 310, 387, 464, 541, 618, 695}},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Case);
        TShowMsgForm form(row.Text, mkConfirmation, row.Buttons, mbNone, mbNone);
        form.show();
        EXPECT_EQ(ButtonNames(form), row.Names);
        EXPECT_EQ(form.width(), row.ClientWidth);
        // One line of text leaves the upper part at its minimum of 60, and the button row adds 35.
        EXPECT_EQ(form.height(), 95);
        EXPECT_EQ(ButtonLefts(form), row.Lefts);
        for (const QPushButton *b : form.findChildren<QPushButton *>()) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->size(), QSize(75, 25));
            // Mapped to the form because a button's own y is relative to its parent widget, which
            // need not be the form.
            EXPECT_EQ(b->mapTo(&form, QPoint(0, 0)).y(), 95 - 35);
        }
    }
}

TEST(ShowMsgForm, TextBesideTheIconWidensAndHeightensTheDialog)
{
    // The three texts drive the size in different ways: the path repeated 12 times forces the
    // width, the line breaks force the height, and the short word leaves both at their minimum.
    const QString longLine = QString("Файл \"%1\" неизвестного формата!")
                                     .arg(QString("/srv/видео/").repeated(12) + "клип.avi");
    const QString threeLines = "Первая строка\nВторая строка\nТретья строка";
    for (const QString &text : {longLine, threeLines, QString("Коротко")}) {
        SCOPED_TRACE(text.toStdString());
        TShowMsgForm form(text, mkError, {mbOK}, mbOK, mbOK);
        form.show();
        const auto *label = form.findChild<QLabel *>("lText");
        const auto *image = form.findChild<QLabel *>("Image");
        ASSERT_TRUE(label && image);

        // With no flags set, the metrics honour line breaks, so the three-line text is measured at
        // its full height.
        const QSize textSize = QFontMetrics(label->font()).size(0, text);
        EXPECT_GE(label->width(), textSize.width()) << "the text is not clipped";
        EXPECT_GE(label->height(), textSize.height());
        EXPECT_EQ(label->pos(), QPoint(61, 10));
        // 61 pixels on the left belong to the icon and 10 on the right are margin. A label 400
        // wide gives 471, while one 100 wide gives 171 and is raised to 200.
        EXPECT_EQ(form.width(), std::max(200, 61 + label->width() + 10));
        // The label has 10 pixels above and below it, and the button row adds 35. A label 50 high
        // gives 70 + 35 = 105; one 15 high stays at 60 + 35 = 95.
        EXPECT_EQ(form.height(), std::max(label->height() + 20, 60) + 35);
        EXPECT_EQ(image->geometry(), QRect(0, 0, 61, form.height() - 35));

        const std::vector<int> lefts = ButtonLefts(form);
        ASSERT_EQ(lefts.size(), 1u);
        EXPECT_EQ(lefts[0], form.width() / 2 - 39 + 2);
    }
}

TEST(ShowMsgForm, KindGivesCaptionAndIcon)
{
    struct TRow
    {
        TMsgKind Kind;
        QString Caption;
        QString Icon;
    };
    const std::vector<TRow> rows{
            {mkWarning, "Предупреждение", ":/ui/icons/warning.png"},
            {mkError, "Ошибка", ":/ui/icons/error.png"},
            {mkInformation, "Информация", ":/ui/icons/information.png"},
            {mkConfirmation, "Подтверждение", ":/ui/icons/confirmation.png"},
    };
    // Pictures of the earlier kinds; each new one is compared with all of them, so two kinds
    // sharing a picture are caught even if both resource names are right.
    std::vector<QImage> seen;
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Caption.toStdString());
        TShowMsgForm form("Текст", row.Kind, {mbOK}, mbOK, mbOK);
        form.show();
        EXPECT_EQ(form.windowTitle(), row.Caption);

        const QImage expected(row.Icon);
        ASSERT_FALSE(expected.isNull()) << "the icons are linked into the program";
        EXPECT_EQ(expected.size(), QSize(32, 32));
        const QPixmap shown = form.findChild<QLabel *>("Image")->pixmap();
        ASSERT_FALSE(shown.isNull());
        // Both through a pixmap: turning a barely visible pixel into premultiplied form and
        // back rounds differently from one CPU's vector code to another's.
        EXPECT_EQ(shown.toImage(), QPixmap::fromImage(expected).toImage());
        for (const QImage &other : seen)
            EXPECT_NE(other, expected) << "each kind has a picture of its own";
        seen.push_back(expected);
    }
}

TEST(ShowMsgForm, ToolWindowWithoutCloseBoxOnTopAndCentred)
{
    TShowMsgForm form(
            "Вставить в текущее место курсора?", mkConfirmation, YesNoCancel, mbYes, mbCancel);
    form.show();
    const Qt::WindowFlags flags = form.windowFlags();
    // Qt::Tool shares bits with other window types, so the type is masked out and compared as a
    // whole; testing single bits would also accept a plain dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";

    const QPoint centre = form.screen()->availableGeometry().center();
    // Halving odd widths and heights can shift the centre, so one pixel in total is allowed.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 1);

    EXPECT_EQ(form.palette().color(QPalette::Window), CurrentThemeColors().Face);
}

TEST(ShowMsg, AnswersByKey)
{
    struct TRow
    {
        const char *Case;
        TMsgButtons Buttons;
        TMsgButton Default;
        TMsgButton Cancel;
        TAnswer Answer;
        int Result;
    };
    const auto enter = [](TShowMsgForm &f) {
        Press(f, Qt::Key_Return);
    };
    const auto escape = [](TShowMsgForm &f) {
        Press(f, Qt::Key_Escape);
    };
    // Each Alt row has a default button other than the one expected, so a key that merely
    // triggered the default would fail. In the last row No and NoToAll are both present, and the
    // letter Е must pick the second.
    const std::vector<TRow> rows{
            {"OK is default and cancel: Enter", {mbOK}, mbOK, mbOK, enter, mrOk},
            {"OK is default and cancel: Escape", {mbOK}, mbOK, mbOK, escape, mrOk},
            {"No is default and cancel: Enter", YesNoCancel, mbNo, mbNo, enter, mrNo},
            {"No is default and cancel: Escape", YesNoCancel, mbNo, mbNo, escape, mrNo},
            {"Yes default, Cancel cancel: Enter", YesNoCancel, mbYes, mbCancel, enter, mrYes},
            {"Yes default, Cancel cancel: Escape", YesNoCancel, mbYes, mbCancel, escape, mrCancel},
            {"keypad Enter",
             YesNoCancel,
             mbNo,
             mbNo,
             [](TShowMsgForm &f) { Press(f, Qt::Key_Enter, Qt::KeypadModifier); },
             mrNo},
            {"Escape without a cancel button does nothing",
             {mbYes, mbNo},
             mbNo,
             mbCancel,
             [](TShowMsgForm &f) {
                 // mbCancel names a button that is not in the set, so Escape has nothing to press.
                 // The dialog must still be visible, and the click on bYes then ends the loop with
                 // a code that differs from the default's.
                 Press(f, Qt::Key_Escape);
                 EXPECT_TRUE(f.isVisible());
                 Click(f, "bYes");
             },
             mrYes},
            {"Alt+Н",
             YesNoCancel,
             mbYes,
             mbCancel,
             [](TShowMsgForm &f) { PressAlt(f, u'Н'); },
             mrNo},
            {"Alt+Д", YesNoCancel, mbNo, mbNo, [](TShowMsgForm &f) { PressAlt(f, u'Д'); }, mrYes},
            {"Alt+Е",
             TMsgButtons{mbYes, mbNo, mbNoToAll},
             mbYes,
             mbNo,
             [](TShowMsgForm &f) { PressAlt(f, u'Е'); },
             mrNoToAll},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Case);
        WhenShown(row.Answer);
        EXPECT_EQ(ShowMsg("Сохранить изменения ?",
                          mkConfirmation,
                          row.Buttons,
                          row.Default,
                          row.Cancel),
                  row.Result);
    }
}

TEST(ShowMsg, DefaultButtonHasTheFocus)
{
    struct TRow
    {
        TMsgButtons Buttons;
        TMsgButton Default;
        QString Focused;
    };
    const std::vector<TRow> rows{
            {YesNoCancel, mbNo, "bNo"},
            {YesNoCancel, mbCancel, "bCancel"},
            // A default outside the set moves no focus: the window gives it to its first button.
            {{mbYes, mbNo}, mbOK, "bYes"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Focused.toStdString());
        // Taking the row by reference is sound because ShowMsg returns, with the answer already
        // run, before the loop moves on.
        WhenShown([&row](TShowMsgForm &f) {
            const QWidget *focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QString(), row.Focused);
            f.close();
        });
        ShowMsg("Текст", mkConfirmation, row.Buttons, row.Default, mbNone);
    }
}

// Closing the window returns mrCancel even though neither set contains a Cancel button and mbNo is
// named as the cancel button; mrNo would mean that closing was treated like Escape.
TEST(ShowMsg, ClosingWithoutAButtonAnswersCancel)
{
    for (const TMsgButtons buttons : {TMsgButtons{mbOK}, TMsgButtons{mbYes, mbNo}}) {
        WhenShown([](TShowMsgForm &f) { f.close(); });
        EXPECT_EQ(ShowMsg("Вы действительно хотите закрыть приложение?",
                          mkConfirmation,
                          buttons,
                          mbNo,
                          mbNo),
                  mrCancel);
    }
}

TEST(ShowMsg, EachButtonAnswersItsCode)
{
    struct TRow
    {
        TMsgButton Button;
        const char *Name;
        QString Caption;
        int Result;
    };
    // The codes are written as numbers, not as mr constants, so that changing a constant's value
    // fails here. The ampersands matter as well: they mark the letters that Alt reaches, and
    // "&Нет" and "Н&ет для всех" must differ in theirs.
    const std::vector<TRow> rows{
            {mbYes, "bYes", "&Да", 6},
            {mbNo, "bNo", "&Нет", 7},
            {mbOK, "bOK", "OK", 1},
            {mbCancel, "bCancel", "Отмена", 2},
            {mbAbort, "bAbort", "&Аборт", 3},
            {mbRetry, "bRetry", "&Повторить", 4},
            {mbIgnore, "bIgnore", "&Игнорировать", 5},
            {mbAll, "bAll", "&Все", 8},
            {mbNoToAll, "bNoToAll", "Н&ет для всех", 9},
            {mbYesToAll, "bYesToAll", "Д&а для всех", 10},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        WhenShown([&row](TShowMsgForm &f) {
            const auto *button = f.findChild<QPushButton *>(row.Name);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), row.Caption);
            Click(f, row.Name);
        });
        // Only the tested button is in the set, and no default or cancel button is named, so the
        // code can come from nothing but the click.
        EXPECT_EQ(ShowMsg("Текст", mkWarning, {row.Button}, mbNone, mbNone), row.Result);
    }
}

TEST(ShowMsg, EmptySetAnswersOkFromItsOnlyButton)
{
    WhenShown([](TShowMsgForm &f) { Click(f, "bOK"); });
    EXPECT_EQ(ShowMsg("Не удается прочитать список !", mkError, {}, mbNone, mbNone), mrOk);
}
