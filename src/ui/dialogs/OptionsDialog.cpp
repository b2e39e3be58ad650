/*
 * Lets the operator edit the list folder, the colour theme and three highlight switches with their
 * colours. The constructor only builds the widgets; the first show applies the colour scheme and
 * then fills them from the settings. While the dialog is open the controls themselves hold the
 * edited values, a highlight colour living in its panel's palette. ShowOptions copies them back
 * after OK, so Cancel leaves the caller's settings alone. An event filter turns Enter into a move
 * of the focus, Alt+Down in the folder edit into the folder browser, and a click on a panel into
 * the colour picker.
 */
#include "ui/dialogs/OptionsDialog.h"

#include "ui/dialogs/Themes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <initializer_list>

namespace {

// Dynamic property that marks a widget as a colour panel; its value is the panel's index in
// FPanels.
const char *const TagProperty = "Tag";

const int Left = 8;
const int ControlWidth = 333;
const int EditHeight = 21;
const int BrowseWidth = 19;
const int ListHeight = 90;
const int ListItemHeight = 13;
const int CheckBoxHeight = 17;
const int PanelWidth = 337;
const int PanelHeight = 41;
const int BottomHeight = 33;

// The caption sits on whatever colour the operator picks; black on a dark colour could not be
// read.
QColor CaptionColor(const QColor &background)
{
    // Weighted brightness; the weights add up to 1000, so the result stays within 0..255. Pure
    // blue gives 114 * 255 / 1000 = 29 and a white caption, yellow gives 225 and a black one.
    const int luma
            = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

QLabel *CreateLabel(const char *name, const QString &text, int top, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(Left, top);
    label->adjustSize();
    return label;
}

QCheckBox *CreateCheckBox(const char *name, const QString &text, int top, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(Left, top, ControlWidth, CheckBoxHeight);
    return box;
}

} // namespace

// A TColor keeps red in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue
// 255. Bits above the third byte are ignored.
QColor ColorFromTColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The reverse of ColorFromTColor: red 0, green 128, blue 255 gives 0xFF8000 again. Alpha is
// dropped.
TColor TColorFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

TFormSetup::TFormSetup(const TSettings &settings, const TThemeRegistry &themes, QWidget *parent)
    : TDialogForm(parent,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , FSettings(settings)
    , FThemeNames(themes.Names())
{
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("Опции"));
    setFixedSize(ClientWidth, ClientHeight);

    // The pickers are replaceable functions, and these are the defaults. Both are tested before
    // use, so an empty one merely turns its action off.
    ColorPicker = [this](QColor &color) {
        return RunColorDialog(color);
    };
    FolderPicker = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Списки:"), start);
    };

    Label5 = CreateLabel("Label5", QStringLiteral("Папка для списков:"), 8, this);

    eListDir = new QLineEdit(this);
    eListDir->setObjectName(QStringLiteral("eListDir"));
    eListDir->setGeometry(Left, 24, ControlWidth, EditHeight);
    // The browse button sits inside the edit's frame, so the edit keeps its full width; it is
    // reached by the mouse or by Alt+Down, never by Tab.
    eListDirButton = new QToolButton(eListDir);
    eListDirButton->setObjectName(QStringLiteral("eListDirButton"));
    eListDirButton->setFocusPolicy(Qt::NoFocus);
    eListDirButton->setCursor(Qt::ArrowCursor);
    eListDirButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    eListDirButton->setIconSize(QSize(14, 14));
    // Leaves 2 pixels for the edit's frame at the right, top and bottom: x is 333 - 2 - 19 = 312
    // and the height 21 - 4 = 17.
    eListDirButton->setGeometry(ControlWidth - 2 - BrowseWidth, 2, BrowseWidth, EditHeight - 4);
    // Keeps a long path from running underneath the button.
    eListDir->setTextMargins(0, 0, BrowseWidth, 0);
    connect(eListDirButton, &QToolButton::clicked, this, &TFormSetup::eListDirButtonClick);

    Label1 = CreateLabel("Label1", QStringLiteral("Цветовая схема:"), 52, this);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setGeometry(Left, 68, ControlWidth, ListHeight);
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox->setUniformItemSizes(true);
    ListBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A list box always has its line: Ctrl+click must not leave the theme unchosen.
    connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // Selecting the line again fires this signal once more, but the selection is then no
        // longer empty and it ends there. While the list is being cleared there is no current
        // item, and nothing is done.
        if (ListBox->selectedItems().isEmpty() && ListBox->currentItem())
            ListBox->currentItem()->setSelected(true);
    });

    cbHLCurrent
            = CreateCheckBox("cbHLCurrent", QStringLiteral("Подсветка текущего файла"), 164, this);
    pHLCurrent = CreateColorPanel("pHLCurrent", 0, 184);
    cbHLConstant = CreateCheckBox(
            "cbHLConstant", QStringLiteral("Подсветка постоянного списка"), 232, this);
    pHLConstant = CreateColorPanel("pHLConstant", 1, 252);
    cbHLTime = CreateCheckBox("cbHLTime", QStringLiteral("Подсветка списка по времени"), 300, this);
    pHLTime = CreateColorPanel("pHLTime", 2, 320);
    // The order must match the tags 0, 1 and 2 given above, because PanelColor and pHLCurrentClick
    // use a tag as an index here.
    FPanels = {pHLCurrent, pHLConstant, pHLTime};

    pBottom = new QFrame(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setFrameShape(QFrame::NoFrame);
    pBottom->setGeometry(0, ClientHeight - BottomHeight, ClientWidth, BottomHeight);

    bOK = CreateDialogButton("bOK", QStringLiteral("OK"), QStyle::SP_DialogOkButton, 175, pBottom);
    bCancel = CreateDialogButton(
            "bCancel", QStringLiteral("Отмена"), QStyle::SP_DialogCancelButton, 261, pBottom);
    // OK only closes the dialog; ShowOptions stores the values once exec() has returned.
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Escape is the cancel button's, so that it does exactly what pressing it does.
    SetCancelButton(bCancel);

    // The browse button and the colour panels take no focus, so they have no place in this chain.
    setTabOrder(eListDir, ListBox);
    setTabOrder(ListBox, cbHLCurrent);
    setTabOrder(cbHLCurrent, cbHLConstant);
    setTabOrder(cbHLConstant, cbHLTime);
    setTabOrder(cbHLTime, bOK);
    setTabOrder(bOK, bCancel);

    // The filter sees Enter before the control can use it for itself. An Enter that a bottom
    // button leaves unhandled arrives at keyPressEvent instead.
    const std::initializer_list<QWidget *> enterMovesOn{
            eListDir, ListBox, cbHLCurrent, cbHLConstant, cbHLTime};
    for (QWidget *w : enterMovesOn)
        w->installEventFilter(this);
}

QFrame *TFormSetup::CreateColorPanel(const char *name, int tag, int top)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setProperty(TagProperty, tag);
    panel->setGeometry(Left, top, PanelWidth, PanelHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setAutoFillBackground(true);
    // Clicks arrive through the form's eventFilter, so a plain QFrame is enough and needs no
    // subclass.
    panel->installEventFilter(this);

    // SetPanelColor finds this caption as the panel's first QLabel child, so another label put
    // into the panel could be recoloured in its place.
    auto *caption = new QLabel(QStringLiteral("Кликните для изменения цвета"), panel);
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(panel->contentsRect());
    // Clicks on the caption are clicks on the panel.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    return panel;
}

// Stores the colour as well as showing it: PanelColor later reads the same Window role, so
// anything else that changes this role changes what OK saves.
void TFormSetup::SetPanelColor(QFrame *panel, const QColor &color)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    // Set on the caption itself: under a style sheet a label does not follow its parent's
    // palette.
    if (auto *caption = panel->findChild<QLabel *>()) {
        QPalette text = caption->palette();
        text.setColor(QPalette::WindowText, CaptionColor(color));
        caption->setPalette(text);
    }
}

// The tag is not checked here and must be a valid index into FPanels.
QColor TFormSetup::PanelColor(int tag) const
{
    return FPanels[size_t(tag)]->palette().color(QPalette::Window);
}

// Writes only the values this dialog edits and leaves the other settings as they were. It must run
// after the dialog has been shown, because the controls are not filled before FormShow.
void TFormSetup::CopyToSettings(TSettings &settings) const
{
    // With no themes in the list there is no current item, and the stored name is kept.
    if (const QListWidgetItem *item = ListBox->currentItem())
        settings.CurrentThemeName = item->text();
    // An untouched folder is stored as it was read, so that the file keeps what an earlier
    // version wrote; a new one is stored with "/".
    const QString listDir = eListDir->text();
    settings.ListDir = listDir == FSettings.ListDir ? listDir : ListDirText(listDir);
    settings.HLCurrent = cbHLCurrent->isChecked();
    settings.HLCurrentColor = TColorFromColor(PanelColor(0));
    settings.HLConstant = cbHLConstant->isChecked();
    settings.HLConstantColor = TColorFromColor(PanelColor(1));
    settings.HLTime = cbHLTime->isChecked();
    settings.HLTimeColor = TColorFromColor(PanelColor(2));
}

// Receives the keys the focused control did not take. Escape goes on to the base class, which
// presses the cancel button.
void TFormSetup::keyPressEvent(QKeyEvent *event)
{
    if (IsEnter(event)) {
        eKeyPress(event);
        return;
    }
    TDialogForm::keyPressEvent(event);
}

bool TFormSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the event from the watched widget; whatever is not handled here goes to
    // it as usual.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsEnter(key)) {
            eKeyPress(key);
            return true;
        }
        if (watched == eListDir && key->key() == Qt::Key_Down
            && key->modifiers() == Qt::AltModifier) {
            eListDirButtonClick();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease
               && watched->property(TagProperty).isValid()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *panel = static_cast<QWidget *>(watched);
        // The click counts on release and only inside the panel, so dragging off it before letting
        // go cancels the click. Only the colour panels carry the tag, which is what makes the cast
        // to QWidget valid.
        if (mouse->button() == Qt::LeftButton
            && panel->rect().contains(mouse->position().toPoint())) {
            pHLCurrentClick(watched);
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TFormSetup::FormShow()
{
    // The scheme first: it gives every panel the face colour, which the colour panels then
    // trade for their highlight colours.
    ApplyColorScheme(this);
    FillFromSettings();
    eListDir->setFocus(Qt::OtherFocusReason);
}

void TFormSetup::FillFromSettings()
{
    eListDir->setText(FSettings.ListDir);

    // Emptying the list first keeps a repeated fill from doubling the themes.
    ListBox->clear();
    for (const QString &name : FThemeNames) {
        auto *item = new QListWidgetItem(name, ListBox);
        // Only the height matters here: it fixes each row at 13 pixels whatever the style would
        // choose.
        item->setSizeHint(QSize(0, ListItemHeight));
    }
    // The whole name, folding case in every alphabet: "алюминий" finds "Алюминий".
    const QList<QListWidgetItem *> matches
            = ListBox->findItems(FSettings.CurrentThemeName, Qt::MatchFixedString);
    // A stored name that matches no theme falls back to the first row, and OK then saves that
    // theme's name. A match that differs only in case is saved in the list's spelling.
    if (!matches.isEmpty())
        ListBox->setCurrentItem(matches.first());
    else if (ListBox->count() > 0)
        ListBox->setCurrentRow(0);

    cbHLCurrent->setChecked(FSettings.HLCurrent);
    SetPanelColor(pHLCurrent, ColorFromTColor(FSettings.HLCurrentColor));
    cbHLConstant->setChecked(FSettings.HLConstant);
    SetPanelColor(pHLConstant, ColorFromTColor(FSettings.HLConstantColor));
    cbHLTime->setChecked(FSettings.HLTime);
    SetPanelColor(pHLTime, ColorFromTColor(FSettings.HLTimeColor));
}

// Shared by the event filter and keyPressEvent. Accepting the event stops it from travelling on to
// a parent widget.
void TFormSetup::eKeyPress(QKeyEvent *event)
{
    event->accept();
    FocusNextAsTab();
}

void TFormSetup::eListDirButtonClick()
{
    if (!FolderPicker)
        return;
    // The folder may not exist yet (the default names one in the home folder that nobody has
    // made): the browser then starts at home rather than in whatever the working folder is.
    const QString home = QDir::homePath();
    const QString current = ListDirPath(eListDir->text(), home);
    const QString folder = FolderPicker(QFileInfo(current).isDir() ? current : home);
    // A cancelled folder dialog returns an empty string, and the edit then keeps its text.
    if (!folder.isEmpty())
        eListDir->setText(ListDirText(folder));
}

void TFormSetup::pHLCurrentClick(QObject *sender)
{
    // A missing property would read as 0 and pass for the first panel; eventFilter rules that out
    // by checking isValid() before it calls this.
    const int tag = sender->property(TagProperty).toInt();
    if (tag < 0 || tag >= int(FPanels.size()))
        return;
    QColor color = PanelColor(tag);
    if (PickColor(color))
        SetPanelColor(FPanels[size_t(tag)], color);
}

bool TFormSetup::PickColor(QColor &color)
{
    if (!ColorPicker)
        return false;
    // The picker works on a copy, so a cancelled or invalid choice leaves the caller's colour
    // untouched.
    QColor picked = color;
    if (!ColorPicker(picked) || !picked.isValid())
        return false;
    color = picked;
    return true;
}

bool TFormSetup::RunColorDialog(QColor &color)
{
    // Made on first use and then kept as a child of the form, so all three panels share one dialog
    // and each call only has to set the starting colour.
    if (!ColorDialog) {
        ColorDialog = new QColorDialog(this);
        ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
        // Qt's own dialog always shows the custom colours beside the full picker; a desktop's
        // native one may hide them. No alpha channel: the settings hold solid colours only.
        ColorDialog->setOptions(QColorDialog::DontUseNativeDialog);
        ColorDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    ColorDialog->setCurrentColor(color);
    if (ColorDialog->exec() != QDialog::Accepted)
        return false;
    color = ColorDialog->selectedColor();
    return true;
}

// Runs the dialog modally. True means OK was pressed and `settings` has been updated in memory;
// saving it is left to the caller.
bool ShowOptions(TSettings &settings, const TThemeRegistry &themes, QWidget *parent)
{
    TFormSetup form(settings, themes, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.CopyToSettings(settings);
    return true;
}
