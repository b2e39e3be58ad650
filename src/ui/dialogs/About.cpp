#include "ui/dialogs/About.h"

#include "ui/dialogs/DialogFont.h"
#include "ui/dialogs/Themes.h"
#include "ui/dialogs/VersionInfo.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// Decoded as UTF-8 when the label is made; its line breaks survive because that label is set to
// plain text.
const char *const Description
        = "Программа воспроизводит видеофайлы AVI, MPG, WMV и других форматов. В паузах между "
          "файлами расписания она показывает по очереди файлы постоянного списка.\n"
          "\n"
          "Программа предназначена для непрерывных видеодемонстраций, рекламных акций и других "
          "мероприятий, где нужен один видеопоток без перерывов. Его можно выводить на обычные "
          "мониторы и на любое рекламное видеооборудование.";

// A label that paints its text a second time underneath, offset and in the shadow colour.
class TShadowLabel final : public QLabel
{
public:
    TShadowLabel(const QColor &shadow, QWidget *parent)
        : QLabel(parent)
        , FShadowColor(shadow)
    {}

protected:
    // Replaces QLabel's own painting entirely, so only text is drawn: a frame, a pixmap or rich
    // text set on this label would not appear.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        const QRect r = contentsRect();
        // drawText takes alignment and wrapping in one int, so the label's two separate settings
        // are merged here.
        const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
        painter.setPen(FShadowColor);
        // The shadow goes first so that the text proper covers it. For a 293 by 30 label without
        // margins the shadow's rectangle starts at (1, 1) and the text's at (0, 0).
        painter.drawText(r.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r, flags, text());
    }

private:
    QColor FShadowColor;
};

// A narrow bold face keeps long product names and versions on their one line.
QFont HeadingFont(int pixelSize)
{
    QFont font = CondensedFont(pixelSize);
    font.setBold(true);
    return font;
}

QLabel *MakeHeading(QWidget *parent,
                    const char *name,
                    const QRect &geometry,
                    int pixelSize,
                    const QColor &colour)
{
    auto *label = new TShadowLabel(QColor(0x80, 0x80, 0x80), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(HeadingFont(pixelSize));
    // Changes a copy and sets it back, which keeps the other palette roles. WindowText is the role
    // paintEvent reads for the upper layer of text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *MakeLine(QWidget *parent, const char *name, QPoint pos, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Without this QLabel would guess the format, and text that looks like markup would be
    // interpreted instead of shown.
    label->setTextFormat(Qt::PlainText);
    label->move(pos);
    label->adjustSize();
    return label;
}

} // namespace

// The dialog is not made see-through: no pixel of it is painted in a key colour, so a colour
// key would change nothing on screen.
TAboutForm::TAboutForm(QWidget *parent)
    : TDialogForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , FVersionInfoPath(QString::fromLatin1(OwnVersionInfoPath))
    , FOpenUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе ..."));
    setFixedSize(ClientWidth, ClientHeight);

    // Both headings have fixed rectangles and centred text, so the texts set later need no
    // resizing.
    lProductName = MakeHeading(this, "lProductName", {4, 12, 293, 30}, 19, QColor(0x80, 0, 0));
    lProdVersion = MakeHeading(this, "lProdVersion", {4, 40, 293, 21}, 16, QColor(0, 0, 0x80));

    RxLabel1 = new QLabel(QString::fromUtf8(Description), this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setTextFormat(Qt::PlainText);
    RxLabel1->setWordWrap(true);
    RxLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RxLabel1->setGeometry(4, 68, 293, 149);

    lCopyright = MakeLine(this, "lCopyright", {4, 232});
    lEMail = MakeLine(this, "lEMail", {4, 252}, QString::fromLatin1(AboutEMail));

    lwww = MakeLine(this, "lwww", {228, 252}, QString::fromLatin1(AboutWww));
    QFont link = DialogFont();
    link.setUnderline(true);
    lwww->setFont(link);
    QPalette linkPalette = lwww->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    lwww->setPalette(linkPalette);
    lwww->setCursor(Qt::PointingHandCursor);
    // MakeLine sized the label before it had the underlined font; its size must fit the new font
    // because the click test uses the label's rectangle.
    lwww->adjustSize();
    // QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
    lwww->installEventFilter(this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    // The panel fills the bottom strip: its top is 309 - 33 = 276 and it is as wide as the dialog.
    Panel1->setGeometry(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);

    bClose = new QPushButton(QStringLiteral("Закрыть"), Panel1);
    bClose->setObjectName(QStringLiteral("bClose"));
    // Centred in the 302 pixel width: 111 on the left, 80 for the button, 111 on the right.
    bClose->setGeometry(111, 4, 80, 25);
    bClose->setDefault(true);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // Escape belongs to the close button, as Enter does, so both end the dialog the same way.
    SetCancelButton(bClose);
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lwww && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the label that was pressed even if the pointer has left it, so
        // the position is checked: dragging off the link before letting go cancels the click. Both
        // the rectangle and the position are in the label's own coordinates.
        if (mouse->button() == Qt::LeftButton
            && lwww->rect().contains(mouse->position().toPoint())) {
            lwwwClick();
            // True ends the event here, so the label does not handle the release as well.
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TAboutForm::FormShow()
{
    const TVersionInfo info = ReadVersionInfo(FVersionInfoPath);
    lProductName->setText(info.ProductName);
    lProdVersion->setText(info.FileVersion);
    lCopyright->setText(info.LegalCopyright);
    lCopyright->adjustSize();
    ApplyColorScheme(this);
}

// The address as shown has no scheme; the browser is given it as a web address.
void TAboutForm::lwwwClick()
{
    // Calling an empty std::function throws, so with no opener set a click does nothing.
    if (FOpenUrl)
        FOpenUrl(QUrl::fromUserInput(lwww->text()));
}

void ShowAbout()
{
    // Lives on the stack without a parent, so nothing else deletes it; exec returns only once the
    // dialog is closed, and its result is not needed.
    TAboutForm form;
    form.exec();
}
