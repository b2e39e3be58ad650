/*
 * Turns message buttons into result codes and answers for an absent person: the text is reported,
 * and the question gets the code of its cancel button. Callers therefore need no separate path for
 * an unattended program.
 */
#include "playlist/Operator.h"

#include <utility>

int ResultOfButton(TMsgButton button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    // Buttons without a case of their own, mbCancel among them, count as a cancel.
    default:
        return mrCancel;
    }
}

void ShowError(IOperator &op, const QString &text)
{
    op.Ask({text, mkError, {mbOK}, mbOK, mbOK, {}});
}

TUnattendedOperator::TUnattendedOperator(std::function<void(const QString &text)> report)
    : FReport(std::move(report))
{}

int TUnattendedOperator::Ask(const TMsgRequest &request)
{
    TellProblem(request.Text);
    return ResultOfButton(request.CancelButton);
}

void TUnattendedOperator::TellProblem(const QString &text)
{
    // The report function may be empty; calling an empty std::function would throw.
    if (FReport)
        FReport(text);
}

// `nobody` must hold a function, since Current calls it without a check.
TSwitchedOperator::TSwitchedOperator(IOperator &person,
                                     IOperator &unattended,
                                     std::function<bool()> nobody)
    : FPerson(person)
    , FUnattended(unattended)
    , FNobody(std::move(nobody))
{}
