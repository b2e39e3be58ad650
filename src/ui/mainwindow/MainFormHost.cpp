#include "ui/mainwindow/MainForm.h"

// The main window as the playlist document's host.

void TMainForm::DocumentChanged()
{
    UpdateActions();
    UpdateStatus();
}

void TMainForm::Error(const QString &text)
{
    Operator().Ask({text, mkError, {mbOK}, mbOK, mbOK, {}});
}
