/*
 * Builds the two pixel-sized dialog fonts and hands the plain one to a finished dialog, sparing
 * the child widgets that set a font themselves.
 */
#include "ui/dialogs/DialogFont.h"

#include <QWidget>

QFont DialogFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

QFont CondensedFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(pixelSize);
    return font;
}

void SetDialogFont(QWidget *dialog)
{
    const QFont font = DialogFont();
    dialog->setFont(font);
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(font);
    }
}
