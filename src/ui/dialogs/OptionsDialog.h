#pragma once

#include "playlist/Settings.h"
#include "ui/dialogs/DialogForm.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QColorDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TThemeRegistry;

// The settings keep colours as Windows values, $00BBGGRR; Qt has them the other way round.
QColor ColorFromTColor(TColor color);
// The alpha channel is dropped: the settings hold plain RGB only.
TColor TColorFromColor(const QColor &color);

// The options dialog. It is filled from a copy of the settings when first shown and changes
// nothing by itself: ShowOptions copies its values back when the operator presses OK.
class TFormSetup final : public TDialogForm
{
    Q_OBJECT

public:
    // The dialog's fixed client size, in pixels.
    static constexpr int ClientWidth = 349;
    static constexpr int ClientHeight = 396;

    TFormSetup(const TSettings &settings, const TThemeRegistry &themes, QWidget *parent = nullptr);

    // Asks the operator for a colour, preset to the argument; true and the colour in the
    // argument when one was confirmed. Replaceable so that tests need no real colour dialog.
    std::function<bool(QColor &color)> ColorPicker;
    // Asks for a folder starting at the given one, which exists: the folder ListDir names, or
    // the home folder while that does not exist. An empty result means cancelled.
    std::function<QString(const QString &start)> FolderPicker;

    // What OK stores: the dialog's values over `settings`; MaxFileNames is not in the dialog.
    void CopyToSettings(TSettings &settings) const;

    // The colour a panel shows, by its tag (0 current file, 1 constant list, 2 by time).
    QColor PanelColor(int tag) const;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFromSettings();
    void eKeyPress(QKeyEvent *event);
    void eListDirButtonClick();
    void pHLCurrentClick(QObject *sender);
    bool PickColor(QColor &color);
    bool RunColorDialog(QColor &color);

    QFrame *CreateColorPanel(const char *name, int tag, int top);
    void SetPanelColor(QFrame *panel, const QColor &color);

    QLabel *Label5 = nullptr;
    QLineEdit *eListDir = nullptr;
    QToolButton *eListDirButton = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *ListBox = nullptr;
    QCheckBox *cbHLCurrent = nullptr;
    QFrame *pHLCurrent = nullptr;
    QCheckBox *cbHLConstant = nullptr;
    QFrame *pHLConstant = nullptr;
    QCheckBox *cbHLTime = nullptr;
    QFrame *pHLTime = nullptr;
    QFrame *pBottom = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;
    // Made on first use, so that the colour scheme of the form never reaches into it, and kept
    // for the life of the form so that its custom colours stay between picks.
    QColorDialog *ColorDialog = nullptr;

    std::array<QFrame *, 3> FPanels{};
    TSettings FSettings;
    QStringList FThemeNames;
};

// Runs the options dialog modally. On OK the dialog's values are copied into `settings` and
// the result is true; Cancel, Escape and the close box leave `settings` as it was.
bool ShowOptions(TSettings &settings, const TThemeRegistry &themes, QWidget *parent = nullptr);
