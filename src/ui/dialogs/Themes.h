#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <vector>

class QApplication;
class QWidget;

// The three theme colours the program asks for when it recolours ordinary controls.
struct TThemeColors
{
    QColor Face;      // form and panel backgrounds, grid fixed cells and titles
    QColor DockPanel; // grid cells
    QColor Field;     // edit fields, lists, combo boxes
};

// The themes the operator can choose from, in registration order: "Default", "Полосатая",
// "Офис XP", "Алюминий". Each is a palette and a style sheet for the menu bar, tool bars,
// status bar and push buttons. Switching paints every window of the application in the new
// theme and makes its colours the current ones for ApplyColorScheme.
class TThemeRegistry final
{
public:
    // `system` is the look "Default" follows: the application's palette before any theme.
    explicit TThemeRegistry(const QPalette &system = QPalette());

    int Count() const { return int(FThemes.size()); }
    QString Name(int index) const { return FThemes[size_t(index)].Name; }
    QStringList Names() const;

    int CurrentIndex() const { return FCurrent; }
    QString CurrentName() const { return Name(FCurrent); }
    const TThemeColors &Colors() const { return FThemes[size_t(FCurrent)].Colors; }
    const TThemeColors &Colors(int index) const { return FThemes[size_t(index)].Colors; }
    const QPalette &Palette(int index) const { return FThemes[size_t(index)].Palette; }
    const QString &StyleSheet(int index) const { return FThemes[size_t(index)].StyleSheet; }

    // The theme whose name equals `name`, ignoring the case of the Latin letters A to Z only;
    // -1 when there is none.
    int Find(const QString &name) const;

    // Makes the named theme current and paints the running application in it. An unknown
    // name changes nothing. True when a theme was found.
    bool SwitchTo(const QString &name);

private:
    struct TTheme
    {
        QString Name;
        QPalette Palette;
        QString StyleSheet;
        TThemeColors Colors;
    };

    void Publish() const;

    std::vector<TTheme> FThemes;
    int FCurrent = 0;
};

// The colours of the theme made current last (those of "Default" on the system palette until
// a registry switches). The theme is application-wide, like the look it paints.
const TThemeColors &CurrentThemeColors();

// Recolours a window and the controls in it by class: forms and panels take the face colour,
// table views the dock-panel colour with face-coloured headers, lists, edits, spin boxes,
// combo boxes and time edits the field colour, the clock the face colour. Menu bars, tool bars
// and status bars are left to the theme; so is every other class.
void ApplyColorScheme(QWidget *root, const TThemeColors &colors);
void ApplyColorScheme(QWidget *root);
