/*
 * Routes the questions of IOperator to functions that a test may set. A question with no function
 * set records a failure and gives a declining answer, so the code under test still runs to its
 * end. Both single-file choosers share one function; progress and problem texts need none and are
 * just collected.
 */
#pragma once

#include "playlist/Operator.h"

#include <gtest/gtest.h>

#include <functional>

// An operator whose answers the test gives as functions; what it was told without a box, and
// the banner's texts, are written down. A dialog the test did not expect fails the test.
class TScriptedOperator : public IOperator
{
public:
    int Ask(const TMsgRequest &request) override
    {
        if (OnAsk)
            return OnAsk(request);
        ADD_FAILURE() << "unexpected message: " << request.Text.toStdString();
        // ADD_FAILURE does not leave the function, so an answer is still needed.
        return mrCancel;
    }
    std::optional<QString> ChooseOpenFile(const TFileChoice &choice) override
    {
        return ChooseFile(choice, false);
    }
    std::optional<QString> ChooseSaveFile(const TFileChoice &choice) override
    {
        return ChooseFile(choice, true);
    }
    QStringList ChooseMediaFiles(const TFileChoice &choice) override
    {
        if (OnChooseFiles)
            return OnChooseFiles(choice);
        ADD_FAILURE() << "unexpected file chooser: " << choice.Title.toStdString();
        return {};
    }
    bool EditClip(TClip &clip, TFileCheck *checked) override
    {
        if (OnEditClip)
            return OnEditClip(clip, checked);
        ADD_FAILURE() << "unexpected clip dialog";
        return false;
    }
    // The three progress calls go into one list with the kind of call in front, so a test can
    // check their order as well as their texts.
    void ShowProgress(const QString &text) override { Progress << "show " + text; }
    void UpdateProgress(const QString &text) override { Progress << "update " + text; }
    void HideProgress() override { Progress << "hide"; }
    void TellProblem(const QString &text) override { Problems << text; }

    std::function<int(const TMsgRequest &request)> OnAsk;
    // `save` for the save chooser.
    std::function<std::optional<QString>(const TFileChoice &choice, bool save)> OnChooseFile;
    std::function<QStringList(const TFileChoice &choice)> OnChooseFiles;
    // Gets the clip by reference and may change it in place.
    std::function<bool(TClip &clip, TFileCheck *checked)> OnEditClip;
    QStringList Progress;
    QStringList Problems;

private:
    // The flag tells OnChooseFile which of the two choosers was called.
    std::optional<QString> ChooseFile(const TFileChoice &choice, bool save)
    {
        if (OnChooseFile)
            return OnChooseFile(choice, save);
        ADD_FAILURE() << "unexpected file chooser: " << choice.Title.toStdString();
        return std::nullopt;
    }
};
