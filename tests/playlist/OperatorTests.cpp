/*
 * Checks two operators, the objects that put questions, problems, choosers and progress to whoever
 * runs the program. One answers on its own without a person and passes texts to a callback. The
 * other holds two operators and a predicate, and picks between them when a call arrives. Scripted
 * operators stand on both sides of that switch and record what reaches them, so a test can tell
 * which side was addressed.
 */
#include "QtPrinters.h"
#include "ScriptedOperator.h"
#include "playlist/Operator.h"

#include <gtest/gtest.h>

namespace {

// Nobody is there: each question comes back as its cancel button would, and its text goes to
// the report.
TEST(UnattendedOperator, AnswersWithTheCancelButtonAndReportsTheText)
{
    QStringList reported;
    TUnattendedOperator op([&](const QString &text) { reported << text; });
    struct TCase
    {
        TMsgButtons Buttons;
        // The result expected follows this button. With mbNone, no cancel button is named and the
        // answer is mrCancel, even though only Yes and No were offered.
        TMsgButton Cancel;
        int Result;
    };
    for (const TCase &c : {TCase{{mbOK}, mbOK, mrOk},
                           TCase{{mbYes, mbNo}, mbNo, mrNo},
                           TCase{{mbYes, mbNo, mbCancel}, mbCancel, mrCancel},
                           TCase{{mbAbort, mbRetry, mbIgnore}, mbIgnore, mrIgnore},
                           TCase{{mbYes, mbNo}, mbNone, mrCancel}}) {
        reported.clear();
        // The default is mbYes in each case, so an answer taken from the default instead of the
        // cancel button would show up as mrYes.
        EXPECT_EQ(op.Ask({"вопрос", mkConfirmation, c.Buttons, mbYes, c.Cancel, {}}), c.Result)
                << int(c.Cancel);
        EXPECT_EQ(reported, QStringList({"вопрос"}));
    }
    reported.clear();
    // Caption and check hold known values beforehand, so that a refused edit that still wrote to
    // them would be noticed.
    TClip clip;
    clip.Caption = "как было";
    TFileCheck check{TFileVerdict::Playable, 1};
    EXPECT_FALSE(op.ChooseOpenFile({}).has_value());
    EXPECT_FALSE(op.ChooseSaveFile({}).has_value());
    EXPECT_TRUE(op.ChooseMediaFiles({}).isEmpty());
    EXPECT_FALSE(op.EditClip(clip, &check));
    EXPECT_EQ(clip.Caption, "как было");
    EXPECT_EQ(check, (TFileCheck{TFileVerdict::Playable, 1}));
    op.ShowProgress("баннер");
    op.HideProgress();
    EXPECT_TRUE(reported.isEmpty()) << "no banner, nothing reported";
    op.TellProblem("сбой");
    EXPECT_EQ(reported, QStringList({"сбой"}));
}

class SwitchedOperator : public ::testing::Test
{
protected:
    SwitchedOperator()
    {
        Person.OnAsk = [](const TMsgRequest &) {
            return int(mrYes);
        };
        Nobody.OnAsk = [](const TMsgRequest &) {
            return int(mrCancel);
        };
    }

    TScriptedOperator Person;
    TScriptedOperator Nobody;
    bool NobodyThere = false;
    // Declared last because members are built in order and this one takes the two operators above.
    // The predicate reads NobodyThere through this, so a test flips the flag without rebuilding
    // Op.
    TSwitchedOperator Op{Person, Nobody, [this] {
                             return NobodyThere;
                         }};
};

TEST_F(SwitchedOperator, AsksWhoeverIsThereAtEachCall)
{
    const TMsgRequest question{"?", mkConfirmation, {mbYes, mbCancel}, mbYes, mbCancel, {}};
    EXPECT_EQ(Op.Ask(question), mrYes);
    NobodyThere = true;
    EXPECT_EQ(Op.Ask(question), mrCancel);
    Op.TellProblem("сбой");
    EXPECT_EQ(Nobody.Problems, QStringList({"сбой"}));
    EXPECT_TRUE(Person.Problems.isEmpty());
}

// The banner asks nothing: an unattended load shows it too, and one shown before the program
// came to close without questions is still hidden.
TEST_F(SwitchedOperator, TheBannerShowsWhetherSomeoneIsThereOrNot)
{
    Op.ShowProgress("1");
    NobodyThere = true;
    Op.UpdateProgress("2");
    Op.HideProgress();
    Op.ShowProgress("3");
    Op.HideProgress();
    // Updates 2 and 3 came while NobodyThere was true and still went to Person, so progress does
    // not consult the predicate.
    EXPECT_EQ(Person.Progress, QStringList({"show 1", "update 2", "hide", "show 3", "hide"}));
    EXPECT_TRUE(Nobody.Progress.isEmpty());
}

} // namespace
