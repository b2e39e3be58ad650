#include "QtPrinters.h"
#include "ThemeGuard.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/DialogFont.h"
#include "ui/dialogs/ClipDialog.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/Themes.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every dialog of the program as the operator gets it, the message dialog with all its buttons,
// shown in every theme.
void ForEveryDialogInEveryTheme(const std::function<void(const QDialog &)> &check)
{
    using TMake = std::function<std::unique_ptr<QDialog>(const TThemeRegistry &)>;
    const struct
    {
        const char *Name;
        TMake Make;
    } dialogs[] = {
            {"message dialog",
             [](const TThemeRegistry &) {
                 return std::make_unique<TShowMsgForm>("Файл занят другой программой.",
                                                       mkWarning,
                                                       TMsgButtons::FromBits(0xFFFF),
                                                       mbRetry,
                                                       mbCancel);
             }},
            {"options dialog",
             [](const TThemeRegistry &themes) {
                 return std::make_unique<TFormSetup>(TSettings(), themes);
             }},
            {"about dialog",
             [](const TThemeRegistry &) {
                 return std::make_unique<TAboutForm>();
             }},
            {"clip parameters dialog",
             [](const TThemeRegistry &) {
                 return std::make_unique<TFileParamsForm>(TFileParamsOptions());
             }},
    };
    TThemeGuard guard;
    for (const QString &theme : guard.Themes().Names()) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_TRUE(guard.Themes().SwitchTo(theme));
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.Name);
            const std::unique_ptr<QDialog> dialog = d.Make(guard.Themes());
            dialog->show();
            check(*dialog);
        }
    }
}

// Where the style draws a push button's icon and caption.
QRect LabelArea(const QPushButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// The icon and the caption side by side, 4 pixels apart, as Qt's styles draw them.
int LabelWidth(const QPushButton &button)
{
    int width = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
    if (!button.icon().isNull())
        width += button.iconSize().width() + 4;
    return width;
}

} // namespace

TEST(DialogFonts, TheCondensedFaceIsInstalledAndNarrower)
{
    const QFont condensed = CondensedFont(10);
    ASSERT_EQ(QFontInfo(condensed).family(), "DejaVu Sans Condensed")
            << "the dialogs need Debian's fonts-dejavu-extra";
    QFont regular = DialogFont();
    regular.setPixelSize(10);
    ASSERT_EQ(QFontInfo(regular).family(), "DejaVu Sans")
            << "the dialogs need Debian's fonts-dejavu-core";
    const QString widest = "Игнорировать";
    EXPECT_LT(QFontMetrics(condensed).horizontalAdvance(widest),
              QFontMetrics(regular).horizontalAdvance(widest));
}

// Each widget is drawn in the face and size it asks for, and that is one the dialogs are laid
// out for: none falls back to the application's font.
TEST(DialogFonts, EveryWidgetGetsTheDialogFacesInEveryTheme)
{
    const QStringList faces{"DejaVu Sans", "DejaVu Sans Condensed"};
    ForEveryDialogInEveryTheme([&](const QDialog &dialog) {
        QList<const QWidget *> widgets{&dialog};
        for (const QWidget *w : dialog.findChildren<QWidget *>())
            widgets << w;
        for (const QWidget *w : widgets) {
            const QString name
                    = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
            const QFont asked = w->font();
            const QFontInfo got(asked);
            EXPECT_TRUE(faces.contains(asked.family()))
                    << name.toStdString() << " asks for " << asked.family().toStdString();
            EXPECT_EQ(got.family(), asked.family()) << name.toStdString();
            EXPECT_EQ(got.pixelSize(), asked.pixelSize()) << name.toStdString();
        }
    });
}

// A caption that reaches the button's frame reads as clipped: each one, with its icon, lies
// inside the area the style draws it in, with room to spare on either side.
TEST(DialogButtons, EveryCaptionFitsItsButtonInEveryTheme)
{
    const int spare = 2;
    ForEveryDialogInEveryTheme([&](const QDialog &dialog) {
        const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
        EXPECT_FALSE(buttons.isEmpty());
        for (const QPushButton *b : buttons) {
            const QRect area = LabelArea(*b);
            EXPECT_TRUE(b->rect().contains(area)) << b->objectName().toStdString();
            EXPECT_LE(LabelWidth(*b) + 2 * spare, area.width())
                    << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\" in "
                    << QFontInfo(b->font()).family().toStdString() << ' '
                    << QFontInfo(b->font()).pixelSize() << " px";
            EXPECT_LE(b->fontMetrics().height(), area.height()) << b->objectName().toStdString();
        }
    });
}
