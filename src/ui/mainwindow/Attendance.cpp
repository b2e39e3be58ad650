/*
 * Decides at each moment whether questions and messages reach a person or the unattended operator.
 * FOperator reads the flags through a callback whenever it chooses, so changing a flag redirects
 * callers that already hold the reference.
 */
#include "ui/mainwindow/Attendance.h"

#include "ui/dialogs/DialogOperator.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWidget>

TAttendance::TAttendance(QWidget *window,
                         IMediaProbe *probe,
                         IOperator *person,
                         std::function<void(const QString &text)> tellProblem)
    : FWindow(window)
    , FDialogs(std::make_unique<TDialogOperator>(window, probe, tellProblem))
    , FUnattendedOperator(tellProblem)
    , FOperator(person ? *person : *FDialogs,
                FUnattendedOperator,
                [this] { return FUnattended || FClosingWithoutQuestions; })
{}

// Defined here, where TDialogOperator is a complete type, as the unique_ptr needs to delete it.
TAttendance::~TAttendance() = default;

void TAttendance::Error(const QString &text)
{
    ShowError(FOperator, text);
}

void TAttendance::TellRefusal(const QString &message)
{
    if (FUnattended || FPlayUnattended) {
        FUnattendedOperator.TellProblem(message);
        return;
    }
    QMetaObject::invokeMethod(
            FWindow, [this, message] { Error(message); }, Qt::QueuedConnection);
}

bool TAttendance::AskToClose(const std::function<bool()> &query)
{
    if (FClosingWithoutQuestions)
        return true;
    bool canClose = false;
    {
        // Restored even if `query` throws, so EndWithoutQuestions can rely on it.
        const QScopedValueRollback asking(FInCloseQuery, true);
        canClose = query();
    }
    // The flag is read again because EndWithoutQuestions may have set it while `query` ran its
    // dialog; the unanswered question then no longer stops the close.
    return canClose || FClosingWithoutQuestions;
}

bool TAttendance::EndWithoutQuestions()
{
    FClosingWithoutQuestions = true;
    if (!FInCloseQuery)
        return true;
    if (QWidget *question = QApplication::activeModalWidget())
        question->close();
    return false;
}
