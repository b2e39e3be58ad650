#pragma once

#include "playlist/Operator.h"

#include <functional>
#include <memory>

class IMediaProbe;
class QWidget;
class TDialogOperator;

// Whether someone is at the screen to be asked, and the operator that answers accordingly: the
// person through the dialogs, or, during an unattended start and once the program closes
// without questions, the unattended operator, whose texts go to the status bar and the log.
class TAttendance final
{
public:
    // The dialogs open over `window` and the clip dialog checks its file with `probe`; `person`,
    // when given, answers in their place (tests hand a stand-in, which must outlive this).
    // `tellProblem` puts a text in the status bar and the log.
    TAttendance(QWidget *window,
                IMediaProbe *probe,
                IOperator *person,
                std::function<void(const QString &text)> tellProblem);
    ~TAttendance();

    // Whoever is asked now; the window hands it to the document and the list editor.
    IOperator &Operator() { return FOperator; }
    // An error message with "OK" for whoever is asked now.
    void Error(const QString &text);

    // Nobody is at the screen from here to SetUnattended(false): an unattended start.
    void SetUnattended(bool unattended) { FUnattended = unattended; }
    bool Unattended() const { return FUnattended; }
    // A Play starts: its refusals, even those that come a moment after the start returned,
    // go where the start's messages go.
    void PlayStarting() { FPlayUnattended = FUnattended; }
    // The running show refused to play a file. A box waits for the event loop: opened inside
    // the engine's news, its own event loop would run the engine's next news before this has
    // returned.
    void TellRefusal(const QString &message);

    // The close's questions (`query`), asked unless the program closes without them; false
    // when the close is called off. The system may ask the program to end while a question is
    // open: the close goes on then.
    bool AskToClose(const std::function<bool()> &query);
    // The system asks the program to end: no more questions. True when the window is to close
    // now; false when a close waits for the answer to its question, which is closed unanswered
    // instead (Qt takes a second close of a closing window as done and destroys it under the
    // first, which then never gets to its end).
    bool EndWithoutQuestions();

private:
    QWidget *FWindow;
    std::unique_ptr<TDialogOperator> FDialogs;
    TUnattendedOperator FUnattendedOperator;
    TSwitchedOperator FOperator;
    bool FUnattended = false;
    bool FPlayUnattended = false;
    bool FClosingWithoutQuestions = false;
    bool FInCloseQuery = false;
};
