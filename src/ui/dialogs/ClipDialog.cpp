#include "ui/dialogs/ClipDialog.h"

#include "base/DayTime.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/SpinEdit.h"
#include "ui/dialogs/Themes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <initializer_list>
#include <iterator>

namespace {

const int Left = 8;
const int EditHeight = 21;
const int CheckBoxHeight = 17;
// A label names the field below it, its top this far above the field's.
const int LabelRise = 16;
const int FieldWidth = 117;
const int BottomHeight = 33;

QLabel *CreateLabel(const char *name, const QString &text, QPoint at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QLineEdit *CreateEdit(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

TSpinEdit *CreateSpinEdit(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *edit = new TSpinEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

QCheckBox *CreateCheckBox(const char *name,
                          const QString &text,
                          const QRect &geometry,
                          QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

// The time of day of a time value, whatever its date, to the millisecond; the field shows it to
// the second.
QTime TimeOfDayOf(double value)
{
    return QTime::fromMSecsSinceStartOfDay(DayTime::TimeOfDayMSecs(value));
}

// Whole seconds, as the field shows them: 18:00:00 is exactly 0.75.
double TimeValueOf(const QTime &time)
{
    if (!time.isValid())
        return 0;
    return DayTime::EncodeTime(time.hour(), time.minute(), time.second());
}

} // namespace

TFileParamsForm::TFileParamsForm(const TFileParamsOptions &options, QWidget *parent)
    : TDialogForm(parent,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , FOptions(options)
{
    setObjectName(QStringLiteral("FileParamsForm"));
    setWindowTitle(QStringLiteral("Параметры проигрывания"));
    setFixedSize(ClientWidth, ClientHeight);

    cbActive = CreateCheckBox(
            "cbActive", QStringLiteral("Активен"), {Left, 8, 105, CheckBoxHeight}, this);

    eFileName = CreateEdit("eFileName", {Left, 48, 349, EditHeight}, this);
    lFileName
            = CreateLabel("lFileName", QStringLiteral("Имя файла:"), {Left, 48 - LabelRise}, this);
    lFileName->setBuddy(eFileName);
    connect(eFileName, &QLineEdit::textChanged, this, &TFileParamsForm::eFileNameChange);

    sbSelectFile = new QToolButton(this);
    sbSelectFile->setObjectName(QStringLiteral("sbSelectFile"));
    sbSelectFile->setText(QStringLiteral("..."));
    sbSelectFile->setGeometry(364, 48, 21, EditHeight);
    // Reached by the mouse only: the keyboard path through the dialog goes from field to field.
    sbSelectFile->setFocusPolicy(Qt::NoFocus);
    connect(sbSelectFile, &QToolButton::clicked, this, &TFileParamsForm::sbSelectFileClick);

    eCaption = CreateEdit("eCaption", {Left, 92, 377, EditHeight}, this);
    lCaption = CreateLabel("lCaption", QStringLiteral("Название:"), {Left, 92 - LabelRise}, this);
    lCaption->setBuddy(eCaption);

    gbSchedule = new QGroupBox(this);
    gbSchedule->setObjectName(QStringLiteral("gbSchedule"));
    gbSchedule->setGeometry(Left, 120, 377, 65);

    // The check box is the frame's title: a sibling laid over the frame's top edge, above the
    // frame and on a background of its own so that the edge does not run through its text. Its
    // width follows its text once it has the dialog font (FormShow).
    cbSchedule = CreateCheckBox(
            "cbSchedule", QStringLiteral("По расписанию"), {16, 118, 105, CheckBoxHeight}, this);
    cbSchedule->setAutoFillBackground(true);
    cbSchedule->raise();
    connect(cbSchedule, &QCheckBox::toggled, this, &TFileParamsForm::cbScheduleClick);

    lFirstRun = CreateLabel("lFirstRun", QStringLiteral("Первый запуск:"), {8, 20}, gbSchedule);
    eFirstRun = new QTimeEdit(gbSchedule);
    eFirstRun->setObjectName(QStringLiteral("eFirstRun"));
    eFirstRun->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    eFirstRun->setGeometry(8, 36, FieldWidth, EditHeight);
    lFirstRun->setBuddy(eFirstRun);
    // Its editor takes the clicks: see eventFilter.
    if (auto *editor = eFirstRun->findChild<QLineEdit *>())
        editor->installEventFilter(this);

    lRepCount
            = CreateLabel("lRepCount", QStringLiteral("Кол-во повторений:"), {128, 20}, gbSchedule);
    eRepCount = CreateSpinEdit("eRepCount", {128, 36, FieldWidth, EditHeight}, gbSchedule);
    lRepCount->setBuddy(eRepCount);

    lInterval = CreateLabel("lInterval", QStringLiteral("Интервал (мин):"), {248, 20}, gbSchedule);
    eInterval = CreateSpinEdit("eInterval", {248, 36, FieldWidth, EditHeight}, gbSchedule);
    lInterval->setBuddy(eInterval);

    pBottom = new QFrame(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setFrameShape(QFrame::NoFrame);
    pBottom->setGeometry(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight);

    bOK = CreateDialogButton("bOK", QStringLiteral("OK"), QStyle::SP_DialogOkButton, 220, pBottom);
    bCancel = CreateDialogButton(
            "bCancel", QStringLiteral("Отмена"), QStyle::SP_DialogCancelButton, 306, pBottom);
    connect(bOK, &QPushButton::clicked, this, &TFileParamsForm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &TFileParamsForm::bCancelClick);
    SetCancelButton(bCancel);

    QWidget *const order[] = {cbActive,
                              eFileName,
                              eCaption,
                              cbSchedule,
                              eFirstRun,
                              eRepCount,
                              eInterval,
                              bOK,
                              bCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The editors of the time and spin fields take the keys while their field has the focus.
    for (QWidget *w : order) {
        w->installEventFilter(this);
        if (QWidget *proxy = w->focusProxy())
            proxy->installEventFilter(this);
    }

    UpdateScheduleControls();
}

void TFileParamsForm::SetParams(const TClip &params)
{
    cbActive->setChecked(params.Active);
    eFileName->setText(params.FileName);
    // After the file name, which has just put its own caption here.
    eCaption->setText(params.Caption);
    cbSchedule->setChecked(params.Schedule);
    eFirstRun->setTime(TimeOfDayOf(params.FirstRun));
    // The spin edits bring the numbers into their range.
    eRepCount->setValue(params.RepCount);
    eInterval->setValue(params.Interval);
    // The check box's signal does not come when its state stays as it was.
    cbScheduleClick();
}

TClip TFileParamsForm::Params() const
{
    TClip params;
    params.Active = cbActive->isChecked();
    params.Caption = eCaption->text();
    params.FileName = eFileName->text();
    params.Schedule = cbSchedule->isChecked();
    params.FirstRun = TimeValueOf(eFirstRun->time());
    params.RepCount = eRepCount->Value();
    params.Interval = eInterval->Value();
    params.Duration = FFileCheck.Duration;
    return params;
}

void TFileParamsForm::reject()
{
    done(mrCancel);
}

void TFileParamsForm::FormShow()
{
    ApplyColorScheme(this);
    // The title's background is the dialog's face, whatever the scheme made of the rest.
    QPalette title = cbSchedule->palette();
    title.setColor(QPalette::Window, palette().color(QPalette::Window));
    cbSchedule->setPalette(title);
    // Sized by their texts once they have the dialog font: a theme's style sheet keeps the
    // dialog's font from reaching them while they are made.
    cbSchedule->resize(cbSchedule->sizeHint().width(), CheckBoxHeight);
    for (QLabel *label : findChildren<QLabel *>())
        label->adjustSize();
    // Adding a file starts with no name, and the name is what the operator came to give; a row
    // being edited already has one, and its fields are gone through from the top.
    if (eFileName->text().isEmpty())
        eFileName->setFocus(Qt::OtherFocusReason);
    else
        cbActive->setFocus(Qt::OtherFocusReason);
    // Qt's styles frame a focused check box only once the keyboard has moved the focus: the
    // operator would not see where the first key goes.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TFileParamsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click puts the cursor into a part of the time, where Qt's time field would take a digit
    // typed as a third one and refuse it. The part clicked is selected instead, so that the
    // digits replace it, as they do when Tab or Enter brings the focus.
    if (event->type() == QEvent::MouseButtonRelease && watched->parent() == eFirstRun) {
        if (auto *editor = qobject_cast<QLineEdit *>(watched); editor && !editor->hasSelectedText())
            eFirstRun->setSelectedSection(eFirstRun->currentSection());
    }
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event))) {
        event->accept();
        // A focused button is pressed by Enter as by Space; neither is ever a default button.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->click();
        else
            FocusNextAsTab();
        return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

void TFileParamsForm::sbSelectFileClick()
{
    const QString home = QDir::homePath();
    const QFileInfo current(eFileName->text());
    const QString start
            = !eFileName->text().isEmpty() && current.isAbsolute() && current.absoluteDir().exists()
                      ? current.absolutePath()
                      : home;
    std::optional<QString> chosen;
    if (FOptions.ChooseFile) {
        chosen = FOptions.ChooseFile(start);
    } else {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        // Qt's own dialog: a desktop's native one may ignore the default suffix and could open
        // beneath this dialog, which stays on top.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Все файлы (*)"));
        dialog.setDefaultSuffix(QStringLiteral("avi"));
        dialog.setDirectory(start);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return;
    eFileName->setText(*chosen);
    eCaption->setFocus(Qt::OtherFocusReason);
    eCaption->selectAll();
}

void TFileParamsForm::eFileNameChange(const QString &text)
{
    eCaption->setText(CaptionOfFileName(text));
}

void TFileParamsForm::cbScheduleClick()
{
    UpdateScheduleControls();
}

void TFileParamsForm::UpdateScheduleControls()
{
    const bool on = cbSchedule->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
                 lFirstRun, eFirstRun, lRepCount, eRepCount, lInterval, eInterval})
        w->setEnabled(on);
}

void TFileParamsForm::bOKClick()
{
    const QString fileName = eFileName->text();
    // On a worker thread: the video keeps playing while a slow share answers.
    FFileCheck = CheckFiles({fileName}, FOptions.Probe)->front();
    // The window manager's close box is not held back while the file is measured.
    if (!isVisible())
        return;
    if (FFileCheck.Verdict != TFileVerdict::Playable) {
        // A missing file and one of unknown format have their own words; a device or a file on
        // a share that does not answer get clearer ones than "unknown format".
        TMsgRequest request;
        request.Text = FileCheckText(fileName, FFileCheck.Verdict);
        request.Kind = mkError;
        request.Buttons = {mbOK};
        request.DefaultButton = mbOK;
        request.CancelButton = mbOK;
        Ask(request);
        return;
    }
    done(mrOk);
}

void TFileParamsForm::bCancelClick()
{
    done(mrCancel);
}

int TFileParamsForm::Ask(const TMsgRequest &request) const
{
    if (FOptions.Ask)
        return FOptions.Ask(request);
    return ShowMsg(request.Text,
                   request.Kind,
                   request.Buttons,
                   request.DefaultButton,
                   request.CancelButton);
}

bool EditFileParams(TClip &params, const TFileParamsOptions &options, TFileCheck *checked)
{
    TFileParamsForm form(options);
    form.SetParams(params);
    if (form.exec() != mrOk)
        return false;
    params = form.Params();
    if (checked)
        *checked = form.FileCheck();
    return true;
}
