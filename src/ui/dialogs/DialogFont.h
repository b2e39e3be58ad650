#pragma once

#include <QFont>

class QWidget;

// The dialogs are laid out in pixels for DejaVu Sans, and for its condensed face (Debian's
// fonts-dejavu-extra) where a caption must fit a narrow button or a heading one line. Pixel
// sizes rather than points keep the fixed layouts intact on every screen resolution.
QFont DialogFont(); // DejaVu Sans, 11 px
QFont CondensedFont(int pixelSize);

// Gives `dialog` the dialog font, and every widget in it that has no font of its own. Under a
// style sheet (a dialog's own or a theme's) Qt passes no font from a widget to its children, so
// a button or a caption inside a panel would otherwise be drawn in the application's font,
// wider than the layout allows. Call it once the dialog's widgets are made; a widget added
// later sets its font itself.
void SetDialogFont(QWidget *dialog);
