/*
 * Drives the clip parameters dialog and its spin field with clicks, typed keys and focus changes,
 * then checks the layout, the values returned and the messages asked for. Tests of looks and
 * conversions build TFileParamsForm directly, fill it with SetParams and read it back. Tests of
 * the outcome call EditFileParams, which blocks in a modal loop, so WhenShown has to queue the
 * answer before that call. Probes, message boxes and file choosers are replaced through
 * TFileParamsOptions, and the objects behind them must live until EditFileParams returns. Controls
 * are found by object name, so renaming one in the dialog breaks these tests.
 */
#include "QtPrinters.h"
#include "ThemeGuard.h"
#include "base/DayTime.h"
#include "playlist/FileCheck.h"
#include "playlist/ScriptedProbe.h"
#include "ui/dialogs/ClipDialog.h"
#include "ui/dialogs/SpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The search goes through nested children too, so controls inside gbSchedule or pBottom are found
// from the form. A control with the right name but another type gives null just like a missing
// one, and the test goes on after recording the failure.
template<typename T>
T *Child(const QWidget &form, const char *name)
{
    auto *child = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The named control that has the focus: the editor inside a time or spin field counts as the
// field.
QString FocusName()
{
    const QWidget *w = QApplication::focusWidget();
    // Qt names its own inner widgets with this prefix, for example qt_spinbox_lineedit. The walk
    // stops at the first widget named otherwise, so a focused widget with no name gives an empty
    // string, as does no focus at all.
    while (w && w->objectName().startsWith(QLatin1String("qt_")))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Looks up the focus anew on each call, so a run of presses follows the focus as the dialog moves
// it. When the focus is absent or in another window, the key goes to the form itself.
void Press(QWidget &form, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != &form)
        target = &form;
    QTest::keyClick(target, key);
}

using TAnswer = std::function<void(TFileParamsForm &)>;

// Runs `answer` on the dialog once its modal loop is running. A dialog the answer leaves open is
// closed with a result no button gives, so that a fault fails the test instead of hanging it.
void WhenShown(TAnswer answer)
{
    // A zero timer fires only when an event loop runs, and the next one to run is the dialog's
    // own. The answer is copied here, but what it captures by reference must still exist while the
    // dialog is open.
    QTimer::singleShot(0, [answer] {
        auto *form = qobject_cast<TFileParamsForm *>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no clip parameters dialog is open";
            return;
        }
        // Armed before the answer runs, because a failed ASSERT inside the answer only returns
        // from that lambda and leaves the dialog open. With the form as the timer's context, a
        // dialog already destroyed cancels it.
        QTimer::singleShot(5000, form, [form] {
            ADD_FAILURE() << "the dialog was left open";
            form->done(-1);
        });
        // There is no focus widget until the window is active, so FocusName and Press depend on
        // this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        answer(*form);
    });
}

// A folder with an (empty) clip in it; the fake probes decide what the clip is.
class TClipFolder final
{
public:
    TClipFolder()
    {
        // Two files let a test start on one and switch to the other. Each QFile closes at the end
        // of its pass, leaving a regular file of zero bytes.
        for (const char *name : {"promo.avi", "news.avi"}) {
            QFile file(FDir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString Path() const { return FDir.path(); }
    QString FilePath(const char *name) const { return FDir.filePath(QString::fromUtf8(name)); }

private:
    // Deletes the folder and its files on destruction, so a TClipFolder has to outlive each dialog
    // run that checks a path in it.
    QTemporaryDir FDir;
};

// The default of -1 is for answers whose duration the test does not look at.
TProbeResult Probed(TProbeVerdict verdict, qint64 msecs = -1)
{
    TProbeResult result;
    result.Verdict = verdict;
    result.DurationMSecs = msecs;
    return result;
}

// The messages the dialog asked to show, answered with OK.
struct TMessages
{
    // Kept in the order asked, so the size also tells how many messages appeared.
    std::vector<TMsgRequest> Requests;

    std::function<int(const TMsgRequest &)> Ask()
    {
        // The returned function keeps the address of this object, which must neither move nor go
        // away while the dialog can still ask.
        return [this](const TMsgRequest &request) {
            Requests.push_back(request);
            return int(mrOk);
        };
    }
};

} // namespace

// No clip is set here, so the texts and places are those the form has on its own.
TEST(FileParams, FixedDialogWithTheDesignedLayoutAndTexts)
{
    TFileParamsForm form{TFileParamsOptions()};
    form.show();

    EXPECT_EQ(form.windowTitle(), "Параметры проигрывания");
    // The height is used up exactly: pBottom starts at 188 and is 33 high, which ends at 221.
    EXPECT_EQ(form.size(), QSize(394, 221));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags
                 & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                    | Qt::WindowContextHelpButtonHint));

    // cbSchedule is a child of the form, not of gbSchedule, though it sits on the frame's edge.
    // Its place is therefore in the form's coordinates, unlike the fields below it.
    const struct
    {
        const char *Name;
        const char *Parent;
        QRect Geometry; // in the parent's coordinates; an empty size: only the place is fixed
        const char *Text;
    } controls[] = {
            {"cbActive", "FileParamsForm", {8, 8, 105, 17}, "Активен"},
            {"lFileName", "FileParamsForm", {8, 32, 0, 0}, "Имя файла:"},
            {"eFileName", "FileParamsForm", {8, 48, 349, 21}, ""},
            {"sbSelectFile", "FileParamsForm", {364, 48, 21, 21}, "..."},
            {"lCaption", "FileParamsForm", {8, 76, 0, 0}, "Название:"},
            {"eCaption", "FileParamsForm", {8, 92, 377, 21}, ""},
            {"cbSchedule", "FileParamsForm", {16, 118, 0, 17}, "По расписанию"},
            {"gbSchedule", "FileParamsForm", {8, 120, 377, 65}, nullptr},
            {"lFirstRun", "gbSchedule", {8, 20, 0, 0}, "Первый запуск:"},
            {"eFirstRun", "gbSchedule", {8, 36, 117, 21}, nullptr},
            {"lRepCount", "gbSchedule", {128, 20, 0, 0}, "Кол-во повторений:"},
            {"eRepCount", "gbSchedule", {128, 36, 117, 21}, nullptr},
            {"lInterval", "gbSchedule", {248, 20, 0, 0}, "Интервал (мин):"},
            {"eInterval", "gbSchedule", {248, 36, 117, 21}, nullptr},
            {"pBottom", "FileParamsForm", {0, 188, 394, 33}, nullptr},
            {"bOK", "pBottom", {220, 4, 80, 25}, "OK"},
            {"bCancel", "pBottom", {306, 4, 80, 25}, "Отмена"},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.Name);
        const QWidget *w = Child<QWidget>(form, c.Name);
        // Stops the test here, since the checks below dereference the widget.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget()->objectName(), c.Parent);
        EXPECT_EQ(w->pos(), c.Geometry.topLeft());
        // Width and height are judged apart: {16, 118, 0, 17} leaves the width of cbSchedule free
        // but still demands a height of 17.
        if (c.Geometry.width() > 0) {
            EXPECT_EQ(w->width(), c.Geometry.width());
        }
        if (c.Geometry.height() > 0) {
            EXPECT_EQ(w->height(), c.Geometry.height());
        }
        // A null text skips the check, while "" demands an empty text. Reading the property by
        // name serves labels, line edits and buttons alike without casting to each type.
        if (c.Text) {
            EXPECT_EQ(w->property("text").toString(), QString::fromUtf8(c.Text));
        }
    }
    EXPECT_EQ(Child<QGroupBox>(form, "gbSchedule")->title(), "");
    EXPECT_EQ(Child<QTimeEdit>(form, "eFirstRun")->displayFormat(), "HH:mm:ss");
    // Without a focus policy the button stays out of the Tab order, and a mouse click on it does
    // not take the focus from a field.
    EXPECT_EQ(Child<QToolButton>(form, "sbSelectFile")->focusPolicy(), Qt::NoFocus);

    const struct
    {
        const char *Name;
        QStyle::StandardPixmap Glyph;
    } buttons[] = {{"bOK", QStyle::SP_DialogOkButton}, {"bCancel", QStyle::SP_DialogCancelButton}};
    for (const auto &b : buttons) {
        const auto *button = Child<QPushButton>(form, b.Name);
        // QDialog presses a default or auto-default button when Enter is hit in a field. Both must
        // be off, because Enter here moves on to the next field.
        EXPECT_FALSE(button->isDefault()) << b.Name;
        EXPECT_FALSE(button->autoDefault()) << b.Name;
        EXPECT_TRUE(button->isEnabled()) << b.Name;
        // QIcon has no comparison, so both icons are drawn at 16 pixels and their images compared.
        const QImage glyph = form.style()->standardIcon(b.Glyph).pixmap(16).toImage();
        EXPECT_EQ(button->icon().pixmap(16).toImage(), glyph) << b.Name;
    }
}

// The schedule check box is the frame's title: over the frame's top edge, above the frame, on
// the dialog's face, and as wide as its text. The labels stay clear of their fields.
TEST(FileParams, ScheduleTitleAndLabelsInEveryTheme)
{
    TThemeGuard guard;
    for (const QString &theme : guard.Themes().Names()) {
        SCOPED_TRACE(theme.toStdString());
        // The theme is switched before the form is built, and each theme gets a new form, so
        // nothing is carried over from the previous pass.
        ASSERT_TRUE(guard.Themes().SwitchTo(theme));
        TFileParamsForm form{TFileParamsOptions()};
        form.show();

        const auto *title = Child<QCheckBox>(form, "cbSchedule");
        const auto *frame = Child<QGroupBox>(form, "gbSchedule");
        // The frame's top edge has to run through the box: with the designed places the box covers
        // 118 to 134 and the frame starts at 120.
        EXPECT_LT(title->geometry().top(), frame->geometry().top());
        EXPECT_GT(title->geometry().bottom(), frame->geometry().top());
        EXPECT_LE(title->sizeHint().width(), title->width());
        EXPECT_LT(title->geometry().right(), frame->geometry().right());
        // childAt gives the topmost widget at a point, so this fails if the frame is stacked above
        // the check box even when both are placed correctly.
        EXPECT_EQ(form.childAt(title->geometry().center()), title);
        // The box paints its own background in the face colour, which keeps the frame line from
        // showing through behind the text.
        EXPECT_TRUE(title->autoFillBackground());
        EXPECT_EQ(title->palette().color(QPalette::Window), guard.Themes().Colors().Face);
        EXPECT_EQ(form.palette().color(QPalette::Window), guard.Themes().Colors().Face);
        EXPECT_EQ(Child<QWidget>(form, "eRepCount")->palette().color(QPalette::Base),
                  guard.Themes().Colors().Field);

        const struct
        {
            const char *Label;
            const char *Field;
        } pairs[] = {{"lFileName", "eFileName"},
                     {"lCaption", "eCaption"},
                     {"lFirstRun", "eFirstRun"},
                     {"lRepCount", "eRepCount"},
                     {"lInterval", "eInterval"}};
        for (const auto &p : pairs) {
            const auto *label = Child<QLabel>(form, p.Label);
            const QWidget *field = Child<QWidget>(form, p.Field);
            EXPECT_LT(label->geometry().bottom(), field->geometry().top()) << p.Label;
            // The size hint is what the text needs in the current theme's font, so a label
            // narrower than that would be cut off.
            EXPECT_LE(label->sizeHint().width(), label->width()) << p.Label;
            EXPECT_EQ(label->buddy(), field) << p.Label;
        }
        // Each schedule label ends before the next one starts.
        EXPECT_LT(Child<QLabel>(form, "lRepCount")->geometry().right(), 248);
        // The labels are children of the frame, so their right edge is compared with its width and
        // not with its position in the form.
        EXPECT_LT(Child<QLabel>(form, "lInterval")->geometry().right(), frame->width());
        for (const char *name : {"cbActive", "cbSchedule"}) {
            const QWidget *w = Child<QWidget>(form, name);
            // The check boxes have a fixed height of 17, and a theme with a taller indicator would
            // have it clipped.
            EXPECT_LE(w->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w), w->height())
                    << name;
        }
    }
}

TEST(FileParams, OpensWithTheGivenValuesAndChoosingAFileRenamesTheCaption)
{
    const TClipFolder clips;
    TClip editing = NewClip();
    editing.Active = false;
    editing.FileName = clips.FilePath("news.avi");
    editing.Caption = "Вечерние новости";
    editing.Schedule = true;
    // Times are fractions of a day, so a half is shown as 12:00:00.
    editing.FirstRun = 0.5;
    editing.RepCount = 3;
    editing.Interval = 20;

    const struct
    {
        const char *Case;
        TClip Params = NewClip();
        QString Start; // where the file dialog opens
        // A new clip starts in the file name, the first thing to be chosen, and a clip that has a
        // file starts at the first control. The chooser's start folder differs in the same way:
        // the home folder or the folder of the clip's file.
        const char *Focus;
    } cases[] = {
            {"adding", NewClip(), QDir::homePath(), "eFileName"},
            {"editing", editing, clips.Path(), "cbActive"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TClip params = c.Params;
        QStringList starts;
        TFileParamsOptions options;
        options.ChooseFile = [&](const QString &start) -> std::optional<QString> {
            starts << start;
            return clips.FilePath("promo.avi");
        };
        // Runs inside the EditFileParams call below, so capturing the loop's locals by reference
        // is sound.
        WhenShown([&](TFileParamsForm &form) {
            EXPECT_EQ(FocusName(), c.Focus);
            EXPECT_EQ(Child<QCheckBox>(form, "cbActive")->isChecked(), c.Params.Active);
            EXPECT_EQ(Child<QLineEdit>(form, "eFileName")->text(), c.Params.FileName);
            EXPECT_EQ(Child<QLineEdit>(form, "eCaption")->text(), c.Params.Caption);
            EXPECT_EQ(Child<QCheckBox>(form, "cbSchedule")->isChecked(), c.Params.Schedule);
            // The expected text can hang on Schedule because the editing case is the only one with
            // both a schedule and a time set.
            EXPECT_EQ(Child<QTimeEdit>(form, "eFirstRun")->text(),
                      c.Params.Schedule ? "12:00:00" : "00:00:00");
            EXPECT_EQ(Child<QSpinBox>(form, "eRepCount")->text(),
                      QString::number(c.Params.RepCount));
            EXPECT_EQ(Child<QSpinBox>(form, "eInterval")->text(),
                      QString::number(c.Params.Interval));
            for (const char *name :
                 {"lFirstRun", "eFirstRun", "lRepCount", "eRepCount", "lInterval", "eInterval"})
                EXPECT_EQ(Child<QWidget>(form, name)->isEnabled(), c.Params.Schedule) << name;
            // The frame stays enabled with the schedule off; its labels and fields are switched
            // one by one.
            EXPECT_TRUE(Child<QWidget>(form, "gbSchedule")->isEnabled());

            // The chosen path goes into the file name, the caption becomes its base name even over
            // a caption given earlier, and the focus moves to the caption so it can be changed at
            // once.
            Child<QToolButton>(form, "sbSelectFile")->click();
            EXPECT_EQ(Child<QLineEdit>(form, "eFileName")->text(), clips.FilePath("promo.avi"));
            EXPECT_EQ(Child<QLineEdit>(form, "eCaption")->text(), "promo");
            EXPECT_EQ(FocusName(), "eCaption");
            Child<QPushButton>(form, "bCancel")->click();
        });
        EXPECT_FALSE(EditFileParams(params, options));
        // Comparing the whole list also shows that the chooser was called exactly once.
        EXPECT_EQ(starts, QStringList{c.Start});
        EXPECT_EQ(params.FileName, c.Params.FileName) << "Cancel keeps what was given";
        EXPECT_EQ(params.Caption, c.Params.Caption);
    }
}

TEST(FileParams, TypingAFileNameReplacesTheCaptionAndACancelledChoiceKeepsIt)
{
    TFileParamsForm form{TFileParamsOptions()};
    TClip params = NewClip();
    params.FileName = "/video/old.avi";
    params.Caption = "Своё название";
    form.SetParams(params);
    form.show();
    auto *name = Child<QLineEdit>(form, "eFileName");
    auto *caption = Child<QLineEdit>(form, "eCaption");

    // The caption is the name without its folder and last extension, so clip.final.avi gives
    // clip.final. A backslash separates folders as well as a slash, a leading dot does not start
    // an extension, and an empty name empties the caption.
    const struct
    {
        const char *Typed;
        const char *Caption;
    } cases[] = {
            {"/video/clip.final.avi", "clip.final"},
            {"D:\\Video\\promo.avi", "promo"},
            {"/video/.hidden", ".hidden"},
            {"", ""},
    };
    for (const auto &c : cases) {
        // setText emits textChanged but not textEdited, so the caption has to follow text set by
        // code as well as typed text.
        name->setText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(caption->text(), QString::fromUtf8(c.Caption)) << c.Typed;
    }
    name->setFocus();
    // The last case left the field empty, so these keys make up the whole name. The caption is
    // derived again as the text grows and ends as "a".
    QTest::keyClicks(name, "/v/a.mp4");
    EXPECT_EQ(caption->text(), "a");

    TFileParamsOptions cancelled;
    cancelled.ChooseFile = [](const QString &) {
        return std::nullopt;
    };
    TFileParamsForm other(cancelled);
    other.SetParams(params);
    other.show();
    Child<QToolButton>(other, "sbSelectFile")->click();
    EXPECT_EQ(Child<QLineEdit>(other, "eFileName")->text(), "/video/old.avi");
    // SetParams fills in the file name too, so this also shows that loading a clip keeps its own
    // caption instead of deriving one from /video/old.avi.
    EXPECT_EQ(Child<QLineEdit>(other, "eCaption")->text(), "Своё название");
}

TEST(FileParams, EnterMovesTheFocusThroughTheFieldsThatTakeItAndPressesOk)
{
    const TClipFolder clips;
    const struct
    {
        const char *Case;
        bool Schedule;
        bool SwitchOn; // Space on the schedule box before going on
        QStringList Order;
    } cases[] = {
            {"schedule off",
             false,
             false,
             {"cbActive", "eFileName", "eCaption", "cbSchedule", "bOK"}},
            {"schedule on",
             true,
             false,
             {"cbActive",
              "eFileName",
              "eCaption",
              "cbSchedule",
              "eFirstRun",
              "eRepCount",
              "eInterval",
              "bOK"}},
            {"schedule switched on in the dialog",
             false,
             true,
             {"cbActive",
              "eFileName",
              "eCaption",
              "cbSchedule",
              "eFirstRun",
              "eRepCount",
              "eInterval",
              "bOK"}},
    };
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Case);
            SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
            TClip params = NewClip();
            params.FileName = clips.FilePath("promo.avi");
            params.Schedule = c.Schedule;
            QStringList visited;
            bool openOnOk = false;
            WhenShown([&](TFileParamsForm &form) {
                visited << FocusName();
                // The size limit ends the loop when the focus never reaches bOK. With five names
                // expected it stops after six, and the comparison of the lists then fails with the
                // path taken.
                while (FocusName() != "bOK" && visited.size() <= c.Order.size()) {
                    // Space toggles the box without moving the focus. It has to come before Enter,
                    // so that the schedule fields are already enabled when the next stop is
                    // chosen.
                    if (c.SwitchOn && FocusName() == "cbSchedule")
                        Press(form, Qt::Key_Space);
                    Press(form, key);
                    visited << FocusName();
                }
                // Read before the last press, which is the one meant to close the dialog.
                openOnOk = form.isVisible();
                Press(form, key);
            });
            // The options hold no probe, and the empty promo.avi is still expected to be accepted.
            EXPECT_TRUE(EditFileParams(params, TFileParamsOptions())) << "Enter on OK presses it";
            EXPECT_EQ(visited, c.Order);
            EXPECT_TRUE(openOnOk) << "Enter in a field never closes the dialog";
            EXPECT_EQ(params.Schedule, c.Schedule || c.SwitchOn);
        }
    }
}

TEST(FileParams, OkRefusesAFileThatCannotBePlayedAndStaysOpen)
{
    const TClipFolder clips;
    const QString promo = clips.FilePath("promo.avi");
    // The first four cases and the device use a probe that would say Ok, so their refusal has to
    // come from the path itself. A folder counts as missing, the trailing space is not trimmed,
    // and a partly decodable file is refused with the same text as an undecodable one.
    const struct
    {
        const char *Case;
        QString Typed;
        TProbeVerdict Probe;
        QString Message;
    } cases[] = {
            {"missing",
             "/nonexistent/клип.avi",
             TProbeVerdict::Ok,
             "Файл \"/nonexistent/клип.avi\" не существует!"},
            {"empty", "", TProbeVerdict::Ok, "Файл \"\" не существует!"},
            {"a folder",
             clips.Path(),
             TProbeVerdict::Ok,
             "Файл \"" + clips.Path() + "\" не существует!"},
            {"as typed, with a trailing space",
             promo + " ",
             TProbeVerdict::Ok,
             "Файл \"" + promo + " \" не существует!"},
            {"undecodable",
             promo,
             TProbeVerdict::Fail,
             "Файл \"" + promo + "\" неизвестного формата!"},
            {"partly decodable",
             promo,
             TProbeVerdict::Partial,
             "Файл \"" + promo + "\" неизвестного формата!"},
            {"not answering",
             promo,
             TProbeVerdict::NoAnswer,
             FileCheckText(promo, TFileVerdict::NoAnswer)},
            {"a device",
             "/dev/null",
             TProbeVerdict::Ok,
             FileCheckText("/dev/null", TFileVerdict::NotRegular)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TMessages messages;
        TFileParamsOptions options;
        options.Ask = messages.Ask();
        // The duration is a plausible second in each case, so a refusal stems from the verdict and
        // not from a missing length.
        TScriptedProbe probe([&c](const QString &) {
            return Probed(c.Probe, 1000);
        });
        options.Probe = &probe;
        TClip params = NewClip();
        params.Caption = "Своё название";
        const TClip before = params;
        // Preset to half a day, far from the probe's 1000 ms, so that any overwrite on the refused
        // path would show.
        TFileCheck measured{TFileVerdict::Playable, 0.5};
        bool openAfterOk = false;
        WhenShown([&](TFileParamsForm &form) {
            // This renames the caption in the dialog as well, which gives the later check that
            // params.Caption is unchanged something to catch.
            Child<QLineEdit>(form, "eFileName")->setText(c.Typed);
            Child<QPushButton>(form, "bOK")->click();
            // Ask answers at once, so when click returns the message has been dismissed and the
            // dialog must still be there.
            openAfterOk = form.isVisible();
            Child<QPushButton>(form, "bCancel")->click();
        });
        EXPECT_FALSE(EditFileParams(params, options, &measured));
        EXPECT_TRUE(openAfterOk);
        // Has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(messages.Requests.size(), 1u);
        const TMsgRequest &request = messages.Requests.front();
        EXPECT_EQ(request.Text, c.Message);
        EXPECT_EQ(request.Kind, mkError);
        // OK is the only button, so it also has to serve as the default and the cancel button.
        EXPECT_EQ(request.Buttons, TMsgButtons({mbOK}));
        EXPECT_EQ(request.DefaultButton, mbOK);
        EXPECT_EQ(request.CancelButton, mbOK);
        EXPECT_EQ(params.FileName, before.FileName);
        EXPECT_EQ(params.Caption, before.Caption);
        EXPECT_EQ(measured.Duration, 0.5) << "only OK stores the measure";
    }
}

TEST(FileParams, OkReturnsEveryValueAndTheMeasureOfTheFile)
{
    const TClipFolder clips;
    const QString promo = clips.FilePath("promo.avi");
    // Atomic, so that the count holds whichever thread the probe is called on.
    std::atomic<int> probes{0};
    TFileParamsOptions options;
    TScriptedProbe probe([&](const QString &fileName) {
        ++probes;
        EXPECT_EQ(fileName, promo);
        return Probed(TProbeVerdict::Ok, 90'000);
    });
    options.Probe = &probe;
    TClip params = NewClip();
    params.FileName = clips.FilePath("news.avi");
    params.Caption = "Новости";
    TFileCheck measured;

    WhenShown([&](TFileParamsForm &form) {
        Child<QCheckBox>(form, "cbActive")->click();
        // The file name goes in before the caption, since changing it replaces the caption with
        // "promo". In the other order "Реклама" would be lost.
        Child<QLineEdit>(form, "eFileName")->setText(promo);
        Child<QLineEdit>(form, "eCaption")->setText("Реклама");
        // Must come before the fields below, which are disabled and cannot take the focus while
        // the schedule is off.
        Child<QCheckBox>(form, "cbSchedule")->click();
        Child<QTimeEdit>(form, "eFirstRun")->setTime(QTime(18, 30, 15));
        // Only the first element spells out std::pair; the braces of the second take their type
        // from it.
        for (const auto &[name, typed] : {std::pair{"eRepCount", "12"}, {"eInterval", "45"}}) {
            auto *edit = Child<QSpinBox>(form, name);
            edit->setFocus();
            // Without the selection the typed digits would be added to the old number instead of
            // replacing it.
            edit->selectAll();
            // After the second pass the focus is still in eInterval, and click() on OK does not
            // move it. The 45 therefore has to be returned although the field was never left.
            QTest::keyClicks(QApplication::focusWidget(), typed);
        }
        // OK straight from the field being typed in.
        Child<QPushButton>(form, "bOK")->click();
    });
    ASSERT_TRUE(EditFileParams(params, options, &measured));

    EXPECT_FALSE(params.Active);
    EXPECT_EQ(params.FileName, promo);
    EXPECT_EQ(params.Caption, "Реклама");
    EXPECT_TRUE(params.Schedule);
    // 18:30:15 is 66615 seconds, divided by the 86400 of a day. The comparison is exact, so the
    // dialog has to arrive at the very same double.
    EXPECT_EQ(params.FirstRun, (18 * 3600 + 30 * 60 + 15) / 86400.0);
    EXPECT_EQ(params.RepCount, 12);
    EXPECT_EQ(params.Interval, 45);
    // The file is probed once, on OK, and not each time its name changes.
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(measured.Verdict, TFileVerdict::Playable);
    // The probe answers in milliseconds and the measure is kept in days: 90 seconds over the
    // 86,400,000 ms of a day.
    EXPECT_EQ(measured.Duration, 90'000 / 86'400'000.0);
}

// Switching the schedule off disables its fields but does not clear them, so the values are still
// there when it is switched on again.
TEST(FileParams, ScheduleSwitchedOffStillReturnsItsValues)
{
    const TClipFolder clips;
    TClip params = NewClip();
    params.FileName = clips.FilePath("promo.avi");
    params.Caption = "promo";
    params.Schedule = true;
    // The whole part is a date and is dropped: 0.75 of a day is 18:00:00, and 0.75 is what comes
    // back.
    params.FirstRun = 1.75;
    params.RepCount = 5;
    params.Interval = 30;
    QString shown;
    WhenShown([&](TFileParamsForm &form) {
        shown = Child<QTimeEdit>(form, "eFirstRun")->text();
        Child<QCheckBox>(form, "cbSchedule")->click();
        for (const char *name :
             {"lFirstRun", "eFirstRun", "lRepCount", "eRepCount", "lInterval", "eInterval"})
            EXPECT_FALSE(Child<QWidget>(form, name)->isEnabled()) << name;
        Child<QPushButton>(form, "bOK")->click();
    });
    ASSERT_TRUE(EditFileParams(params, TFileParamsOptions()));
    EXPECT_EQ(shown, "18:00:00");
    EXPECT_FALSE(params.Schedule);
    EXPECT_EQ(params.FirstRun, 0.75);
    EXPECT_EQ(params.RepCount, 5);
    EXPECT_EQ(params.Interval, 30);
}

TEST(FileParams, TheTimeOfDayToTheSecondAndCountsInRange)
{
    // Plain truncation would show the hair before noon, 43199.9999999 seconds, as 11:59:59, so
    // tiny errors have to be rounded away first. Just before midnight the rounding reaches a full
    // day and wraps to 0. For a negative value the time is the size of the fraction: -1.25 gives
    // 0.25, or 06:00:00, not 18:00:00.
    const struct
    {
        const char *Case;
        double FirstRun;
        const char *Shown;
        double Returned;
    } times[] = {
            {"a date and 18:00", 1.75, "18:00:00", 0.75},
            {"midnight", 0, "00:00:00", 0},
            {"milliseconds are dropped", 0.5 + 400 / 86'400'000.0, "12:00:00", 0.5},
            {"a hair before noon reads as noon", 0.5 - 1e-12, "12:00:00", 0.5},
            {"a hair before midnight is midnight", 1 - 1e-12, "00:00:00", 0},
            {"one second", 1 / 86400.0, "00:00:01", 1 / 86400.0},
            {"a date before the epoch", -1.25, "06:00:00", 0.25},
    };
    for (const auto &t : times) {
        SCOPED_TRACE(t.Case);
        TFileParamsForm form{TFileParamsOptions()};
        TClip params = NewClip();
        params.FirstRun = t.FirstRun;
        // The form is never shown here; SetParams and Params work without an event loop.
        form.SetParams(params);
        EXPECT_EQ(Child<QTimeEdit>(form, "eFirstRun")->text(), t.Shown);
        EXPECT_EQ(form.Params().FirstRun, t.Returned);
    }

    // Out-of-range counts go to the nearest limit. 123456 becomes 999 and not 123, unlike typed
    // digits, which are cut at three characters.
    const struct
    {
        qint32 Given;
        qint32 Shown;
    } counts[] = {{0, 0}, {999, 999}, {1000, 999}, {123456, 999}, {-1, 0}};
    for (const auto &c : counts) {
        TFileParamsForm form{TFileParamsOptions()};
        TClip params = NewClip();
        params.RepCount = c.Given;
        params.Interval = c.Given;
        form.SetParams(params);
        EXPECT_EQ(Child<QSpinBox>(form, "eRepCount")->text(), QString::number(c.Shown)) << c.Given;
        EXPECT_EQ(form.Params().RepCount, c.Shown) << c.Given;
        EXPECT_EQ(form.Params().Interval, c.Shown) << c.Given;
    }
}

TEST(FileParams, CancelEscapeAndTheCloseBoxChangeNothing)
{
    const TClipFolder clips;
    const struct
    {
        const char *Case;
        std::function<void(TFileParamsForm &)> Leave;
    } cases[] = {
            {"Отмена",
             [](TFileParamsForm &form) {
                 Child<QPushButton>(form, "bCancel")->click();
             }},
            {"Escape in a field",
             [](TFileParamsForm &form) {
                 Press(form, Qt::Key_Escape);
             }},
            {"Escape in a spin edit",
             [](TFileParamsForm &form) {
                 // A spin field gets the key first and has to let Escape through to the dialog.
                 Child<QWidget>(form, "eRepCount")->setFocus();
                 Press(form, Qt::Key_Escape);
             }},
            {"close box",
             [](TFileParamsForm &form) {
                 form.close();
             }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        int probes = 0;
        TFileParamsOptions options;
        TScriptedProbe probe([&](const QString &) {
            ++probes;
            return Probed(TProbeVerdict::Ok);
        });
        options.Probe = &probe;
        TClip params = NewClip();
        params.FileName = clips.FilePath("news.avi");
        params.Caption = "Новости";
        params.FirstRun = 0.25;
        params.RepCount = 2;
        const TClip before = params;
        // Preset to a verdict the probe here would not give, so a stored measure would be noticed.
        TFileCheck measured{TFileVerdict::NoAnswer, 0.5};
        int result = -1;
        WhenShown([&](TFileParamsForm &form) {
            // EditFileParams returns only true or false, so the exact result is caught from the
            // signal. It starts at -1 to tell a dialog that never finished from one that was
            // cancelled.
            QObject::connect(&form, &QDialog::finished, [&](int r) { result = r; });
            // Values are changed first, so that finding the clip as it was really means the edits
            // were thrown away.
            Child<QCheckBox>(form, "cbActive")->click();
            Child<QLineEdit>(form, "eFileName")->setText(clips.FilePath("promo.avi"));
            // Switches the schedule on, without which eRepCount could not take the focus for the
            // spin edit case.
            Child<QCheckBox>(form, "cbSchedule")->click();
            Child<QSpinBox>(form, "eRepCount")->setValue(7);
            // Puts the focus in a text field, where the plain Escape case expects it.
            Child<QLineEdit>(form, "eCaption")->setFocus();
            c.Leave(form);
        });
        EXPECT_FALSE(EditFileParams(params, options, &measured));
        EXPECT_EQ(result, int(mrCancel));
        // Leaving without OK must not probe the file, even though its name was changed.
        EXPECT_EQ(probes, 0);
        EXPECT_EQ(params.Active, before.Active);
        EXPECT_EQ(params.FileName, before.FileName);
        EXPECT_EQ(params.Caption, before.Caption);
        EXPECT_EQ(params.Schedule, before.Schedule);
        EXPECT_EQ(params.FirstRun, before.FirstRun);
        EXPECT_EQ(params.RepCount, before.RepCount);
        EXPECT_EQ(measured.Verdict, TFileVerdict::NoAnswer);
    }
}

// The operator sees where the keys go from the start: the field that has the focus on opening
// wears its focus frame, as it does once Tab or Enter has moved the focus.
TEST(FileParams, TheFieldThatHasTheFocusOnOpeningShowsIt)
{
    const TClipFolder clips;
    TThemeGuard guard;
    for (const QString &theme : guard.Themes().Names()) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_TRUE(guard.Themes().SwitchTo(theme));
        TClip params = NewClip();
        params.FileName = clips.FilePath("news.avi");
        WhenShown([&](TFileParamsForm &form) {
            QWidget *active = Child<QWidget>(form, "cbActive");
            EXPECT_EQ(QApplication::focusWidget(), active);
            // Draws the box as it looks with the focus it got on opening. Nothing but the focus
            // changes before the second picture, so equal pictures mean the frame was not drawn at
            // first.
            const QImage focused = active->grab().toImage();
            Child<QWidget>(form, "eCaption")->setFocus(Qt::OtherFocusReason);
            EXPECT_NE(active->grab().toImage(), focused) << "no focus frame at first";
            Child<QPushButton>(form, "bCancel")->click();
        });
        EXPECT_FALSE(EditFileParams(params, TFileParamsOptions()));
    }
}

// A click puts the cursor into a part of the time, as in any time field, and the digits typed
// then replace that part; reached by Tab or Enter, the first part is taken.
TEST(FileParams, DigitsTypedAfterAClickIntoTheTimeReplaceThePartClicked)
{
    const struct
    {
        const char *Case;
        int Part;   // 0 hours, 1 minutes, 2 seconds
        int Offset; // where in the part's two digits the click lands
        const char *Typed;
        QTime Expected;
    } cases[] = {
            {"hours, between the digits", 0, 1, "07", QTime(7, 30, 15)},
            {"minutes, before the digits", 1, 0, "45", QTime(18, 45, 15)},
            {"seconds, after the digits", 2, 2, "09", QTime(18, 30, 9)},
            {"minutes, a single digit", 1, 1, "5", QTime(18, 5, 15)},
    };
    const TClipFolder clips;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TClip params = NewClip();
        params.FileName = clips.FilePath("news.avi");
        params.Schedule = true;
        params.FirstRun = DayTime::EncodeTime(18, 30, 15);
        TClip returned = params;
        WhenShown([&](TFileParamsForm &form) {
            auto *time = Child<QTimeEdit>(form, "eFirstRun");
            auto *editor = time->findChild<QLineEdit *>();
            // A failed ASSERT here leaves only the lambda; the dialog stays open until the timer
            // in WhenShown closes it, and the ASSERT on the result then fails too.
            ASSERT_NE(editor, nullptr);
            // Each part takes two digits and a colon, three characters. In 18:30:15 the place
            // before the minutes is 1 * 3 + 0 = 3, and after the seconds it is 2 * 3 + 2 = 8, the
            // end of the text.
            const int position = c.Part * 3 + c.Offset;
            std::optional<QPoint> at;
            // Tries the pixels from the left until one maps to the wanted cursor position, so the
            // click lands correctly with any font or margin.
            for (int x = 0; x < editor->width() && !at; ++x) {
                const QPoint p(x, editor->height() / 2);
                if (editor->cursorPositionAt(p) == position)
                    at = p;
            }
            ASSERT_TRUE(at) << "no place for the cursor at " << position;
            QTest::mouseClick(editor, Qt::LeftButton, {}, *at);
            // The keys below are sent straight to the editor, so this makes sure that the click
            // itself gave the field the focus.
            ASSERT_EQ(FocusName(), "eFirstRun");
            QTest::keyClicks(editor, QString::fromLatin1(c.Typed));
            // Leaving the field ends the part typed, as the time field does with one digit.
            Press(form, Qt::Key_Return);
            EXPECT_EQ(time->time(), c.Expected) << time->text().toStdString();
            Child<QPushButton>(form, "bOK")->click();
        });
        ASSERT_TRUE(EditFileParams(returned, TFileParamsOptions()));
        // Both sides go through EncodeTime, so the exact comparison is not upset by a different
        // order of divisions.
        EXPECT_EQ(returned.FirstRun,
                  DayTime::EncodeTime(c.Expected.hour(), c.Expected.minute(), c.Expected.second()));
    }
}

TEST(SpinEdit, TakesThreeDigitsReadsANonNumberAsZeroAndComesIntoRangeOnLeaving)
{
    QWidget window;
    auto *edit = new TSpinEdit(&window);
    auto *next = new QLineEdit(&window);
    // Keeps the second field from covering the first; it is there only to take the focus away.
    next->move(0, 40);
    window.show();
    // Fields take the focus only in an active window, and the cases below rely on gaining and
    // losing it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(edit->minimum(), 0);
    EXPECT_EQ(edit->maximum(), 999);

    const struct
    {
        const char *Case;
        const char *Typed;   // after the field is emptied
        int WhileTyping;     // Value() before the field is left
        const char *OnLeave; // the text once the focus has gone
    } cases[] = {
            {"a number", "42", 42, "42"},
            {"at most three characters", "12345", 123, "123"},
            {"emptied", "", 0, "0"},
            {"letters are not taken", "7x", 7, "7"},
            {"the largest", "999", 999, "999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // A value that no case expects, so a result left over from the previous case cannot pass.
        edit->setValue(555);
        edit->setFocus();
        edit->selectAll();
        // Removes the selected 555 and leaves the field empty, which is the state the "emptied"
        // case goes on to read as 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), c.Typed);
        // Value() has to be right while the text is still being typed, and an empty field counts
        // as 0.
        EXPECT_EQ(edit->Value(), c.WhileTyping);
        // Losing the focus is what completes the text: an emptied field then shows "0".
        next->setFocus();
        EXPECT_EQ(edit->text(), c.OnLeave);
        // Qt's own value() is compared only after leaving, when it has to agree with Value().
        EXPECT_EQ(edit->value(), c.WhileTyping);
        EXPECT_EQ(edit->Value(), c.WhileTyping);
    }

    // Text that no key could type, put in from elsewhere.
    edit->findChild<QLineEdit *>()->setText("x");
    // setText on the inner editor bypasses the check that keeps letters out, so Value() has to
    // cope with text that is not a number.
    EXPECT_EQ(edit->Value(), 0);
    // A number set by code is brought to the nearest limit at once, without waiting for the focus
    // to leave.
    edit->setValue(5000);
    EXPECT_EQ(edit->Value(), 999);
    edit->setValue(-3);
    EXPECT_EQ(edit->Value(), 0);
}
