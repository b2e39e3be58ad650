#pragma once

#include "ui/dialogs/Themes.h"

#include <QApplication>

// Leaves the application in "Default" whatever the test switched to.
class TThemeGuard final
{
public:
    TThemeGuard()
        : FThemes(QApplication::palette())
    {}
    ~TThemeGuard() { FThemes.SwitchTo(QStringLiteral("Default")); }
    TThemeRegistry &Themes() { return FThemes; }

private:
    TThemeRegistry FThemes;
};
