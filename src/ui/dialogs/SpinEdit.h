#pragma once

#include <QSpinBox>

// The dialogs' integer field: 0 to 999, at most three characters. A text that is not a number
// (an emptied field) reads as 0, and the field shows the value it holds once it loses the focus.
class TSpinEdit final : public QSpinBox
{
    Q_OBJECT

public:
    static constexpr int MaxDigits = 3;

    explicit TSpinEdit(QWidget *parent = nullptr);

    // The number the field shows, in range, or 0 when its text is not a number: what it holds
    // even while the operator is still typing in it.
    int Value() const;
};
