#pragma once

#include "playlist/Clip.h"
#include "playlist/FileCheck.h"
#include "playlist/MessageKinds.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a file chooser is asked to show. The dialog is built from it.
struct TFileChoice
{
    QString Title;
    QString Filter;        // Qt's syntax: "Name (*.apl);;Other (*)"
    QString DefaultSuffix; // appended to a name typed without one; empty for none
    bool MustExist = false;
    bool ConfirmOverwrite = false;
    // The full path the dialog starts with: a folder and the name proposed in it.
    QString StartPath;
};

// What the program asks of a person or tells him: its questions and messages, the file
// choosers, the clip dialog and the progress banner. The person at the screen answers through
// the dialogs; when nobody is there, TUnattendedOperator answers instead.
class IOperator
{
public:
    virtual ~IOperator() = default;

    // A message or question; returns the result code of the answer (mrCancel when it was
    // closed without one).
    virtual int Ask(const TMsgRequest &request) = 0;
    // The playlist file choosers: the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> ChooseOpenFile(const TFileChoice &choice) = 0;
    virtual std::optional<QString> ChooseSaveFile(const TFileChoice &choice) = 0;
    // The chooser of several media files: those chosen, in the order chosen; none when
    // cancelled.
    virtual QStringList ChooseMediaFiles(const TFileChoice &choice) = 0;
    // The clip dialog on `clip`: true, with the clip changed and the check of its file in
    // `checked` (when given), when the operator accepted it.
    virtual bool EditClip(TClip &clip, TFileCheck *checked) = 0;
    // The progress banner of a long task: shown, updated with new texts, hidden.
    virtual void ShowProgress(const QString &text) = 0;
    virtual void UpdateProgress(const QString &text) = 0;
    virtual void HideProgress() = 0;
    // A problem for nobody's box: the status bar and the log.
    virtual void TellProblem(const QString &text) = 0;
};

// The result code a button gives when it is pressed.
int ResultOfButton(TMsgButton button);

// An error message with "OK" alone.
void ShowError(IOperator &op, const QString &text);

// Nobody is at the screen, or the program is ending and no box may hold it up: every question
// is answered with its cancel button, nothing is chosen or edited, no banner shows, and each
// text goes to the report function (the window's status bar and log).
class TUnattendedOperator final : public IOperator
{
public:
    explicit TUnattendedOperator(std::function<void(const QString &text)> report);

    int Ask(const TMsgRequest &request) override;
    std::optional<QString> ChooseOpenFile(const TFileChoice &) override { return std::nullopt; }
    std::optional<QString> ChooseSaveFile(const TFileChoice &) override { return std::nullopt; }
    QStringList ChooseMediaFiles(const TFileChoice &) override { return {}; }
    bool EditClip(TClip &, TFileCheck *) override { return false; }
    void ShowProgress(const QString &) override {}
    void UpdateProgress(const QString &) override {}
    void HideProgress() override {}
    void TellProblem(const QString &text) override;

private:
    std::function<void(const QString &text)> FReport;
};

// The person's operator while someone may be asked, the unattended one while not (`nobody`
// says which, at each call): the window hands this one to whoever asks. The progress banner is
// always the person's: it asks nothing and holds nothing up, so an unattended start shows the
// progress of its load as any other load does, and a banner shown before the program came to
// close without questions is still hidden by the load that showed it.
class TSwitchedOperator final : public IOperator
{
public:
    // Both operators must outlive this one.
    TSwitchedOperator(IOperator &person, IOperator &unattended, std::function<bool()> nobody);

    int Ask(const TMsgRequest &request) override { return Current().Ask(request); }
    std::optional<QString> ChooseOpenFile(const TFileChoice &choice) override
    {
        return Current().ChooseOpenFile(choice);
    }
    std::optional<QString> ChooseSaveFile(const TFileChoice &choice) override
    {
        return Current().ChooseSaveFile(choice);
    }
    QStringList ChooseMediaFiles(const TFileChoice &choice) override
    {
        return Current().ChooseMediaFiles(choice);
    }
    bool EditClip(TClip &clip, TFileCheck *checked) override
    {
        return Current().EditClip(clip, checked);
    }
    void ShowProgress(const QString &text) override { FPerson.ShowProgress(text); }
    void UpdateProgress(const QString &text) override { FPerson.UpdateProgress(text); }
    void HideProgress() override { FPerson.HideProgress(); }
    void TellProblem(const QString &text) override { Current().TellProblem(text); }

    IOperator &Current() { return FNobody() ? FUnattended : FPerson; }

private:
    IOperator &FPerson;
    IOperator &FUnattended;
    std::function<bool()> FNobody;
};
