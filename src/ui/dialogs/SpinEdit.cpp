#include "ui/dialogs/SpinEdit.h"

#include <QLineEdit>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(0, 999);
    lineEdit()->setMaxLength(MaxDigits);
    // A field left empty or out of range takes the nearest value in range rather than the one
    // it had before the operator cleared it.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int typed = locale().toInt(cleanText(), &ok);
    return ok ? std::clamp(typed, minimum(), maximum()) : 0;
}
