/*
 * Checks the operations behind the list's commands: adding files or one clip, editing, deleting
 * and moving rows. The editor changes the rows shared with the rig's document, and each test looks
 * at the captions, the row returned as current and whether the document counts as modified.
 * Questions, file choices and the clip dialog go to a scripted operator passed with the call, not
 * to the document's host. Tests that check the modified mark save the document first, since only a
 * clean one can show who marked it.
 */
#include "DocumentRig.h"
#include "ScriptedOperator.h"
#include "playlist/ListEditor.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The editor over the document rig's rows, asking a scripted operator. Files whose name ends
// in ".txt" do not play (the rig's probe); the others measure 7 s.
class ListEditorTest : public DocumentRig
{
protected:
    // The base constructor has already run, so this replaces the rig's probe answer with one that
    // also states a length.
    ListEditorTest()
    {
        Probe.Answer = [](const QString &fileName) {
            return TScriptedProbe::Result(
                    fileName.endsWith(".txt") ? TProbeVerdict::Fail : TProbeVerdict::Ok, 7000);
        };
        Op.OnAsk = [this](const TMsgRequest &request) {
            Asked << request.Text;
            // An empty queue answers OK, which is what plain messages such as those of
            // TellProblems need. A test that expects a question queues its answer first.
            if (Answers.empty())
                return int(mrOk);
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        Op.OnChooseFiles = [this](const TFileChoice &choice) {
            Choices.push_back(choice);
            return Chosen;
        };
    }

    void AddRows(const QStringList &captions)
    {
        for (const QString &caption : captions)
            AddRow(caption);
    }

    TScriptedOperator Op;
    // Takes *Doc, which exists by now because the rig's constructor has finished before the
    // members of this class are built.
    TListEditor Editor{Rows, *Doc, &Probe, Home()};
    QStringList Asked;
    std::deque<int> Answers;
    QStringList Chosen;
    std::vector<TFileChoice> Choices;
};

TEST_F(ListEditorTest, AddedFilesGoInAsOneBlockUnderTheBannerAndTheProblemsWait)
{
    struct TCase
    {
        const char *Name;
        int Answer;
        int CurrentRow;
        QStringList Captions;
        int NewCurrent;
    };
    // Of the four files chosen only a.avi and b.avi go in. With Yes at row 1 they land above "R"
    // in reverse order, and row 1, now "b", becomes current. With No they follow "R" as rows 2 and
    // 3, and the last one becomes current.
    for (const TCase &c :
         {TCase{"Yes: above the current row, reversed", mrYes, 1, {"P", "b", "a", "R"}, 1},
          TCase{"Yes without a current row: at the top", mrYes, -1, {"b", "a", "P", "R"}, 0},
          TCase{"No: appended in the order chosen", mrNo, 1, {"P", "R", "a", "b"}, 3}}) {
        SCOPED_TRACE(c.Name);
        Rows.Clear();
        AddRows({"P", "R"});
        Op.Progress.clear();
        Asked.clear();
        Chosen = {Touch("a.avi"), Touch("notes.txt"), Dir.filePath("gone.avi"), Touch("b.avi")};
        Answers = {c.Answer};
        int inserted = 0;
        const auto counting
                = QObject::connect(&Rows, &TClipList::RowsInserted, [&] { ++inserted; });

        const TListEditor::TAdded added = Editor.AddFiles(Op, c.CurrentRow);
        // The lambda refers to a local of this pass, while Rows lives on into the next one, so the
        // connection must end here.
        QObject::disconnect(counting);

        EXPECT_EQ(Captions(), c.Captions);
        EXPECT_EQ(inserted, 1) << "one block";
        EXPECT_EQ(added.CurrentRow, c.NewCurrent);
        // Durations are fractions of a day, so the 7 s from the probe read as 7 / 86400.
        EXPECT_EQ(Rows.At(added.CurrentRow.value_or(0)).Duration, 7.0 / 86400);
        EXPECT_EQ(Asked, QStringList({"Вставить в текущее место курсора?"}))
                << "the problems are the caller's to tell";
        EXPECT_EQ(added.Problems,
                  QStringList({FileCheckText(Dir.filePath("notes.txt"), TFileVerdict::Unplayable),
                               FileCheckText(Dir.filePath("gone.avi"), TFileVerdict::Missing)}));
        // Stops the test before front and back are called on a list that might be empty.
        ASSERT_GE(Op.Progress.size(), 2);
        EXPECT_EQ(Op.Progress.front(), "show Добавление файлов...");
        EXPECT_EQ(Op.Progress.back(), "hide");
        EXPECT_TRUE(Doc->Modified());

        Editor.TellProblems(Op, added.Problems);
        // The first entry is the question about the place, so the problems start at index 1.
        EXPECT_EQ(Asked.mid(1), added.Problems);
    }
}

TEST_F(ListEditorTest, NothingChosenOrCancelledAddsNothingAndShowsNoBanner)
{
    AddRows({"P"});
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "Cancel at the question" : "no file chosen");
        Asked.clear();
        Chosen = chosen ? QStringList{Touch("a.avi")} : QStringList{};
        // In the pass without files this answer stays unused; the next pass assigns the queue
        // anew, so nothing is carried over.
        Answers = {mrCancel};
        const TListEditor::TAdded added = Editor.AddFiles(Op, 0);
        EXPECT_FALSE(added.CurrentRow.has_value());
        EXPECT_TRUE(added.Problems.isEmpty());
        EXPECT_EQ(Captions(), QStringList({"P"}));
        EXPECT_EQ(Asked.size(), chosen ? 1 : 0) << "no question without files";
        EXPECT_TRUE(Op.Progress.isEmpty());
    }
}

TEST_F(ListEditorTest, TheFileDialogStartsWhereTheLastFilesWereTakenElseAtTheCurrentRow)
{
    AddRow("P"); // its file lies in the test's folder
    QDir(Dir.path()).mkpath("other");
    // With nothing chosen the first two calls leave no folder to remember, so they show the two
    // fallbacks. The third takes a file from "other", and the fourth must start there even though
    // row 0 is current again.
    Chosen = {};
    Editor.AddFiles(Op, -1);
    Editor.AddFiles(Op, 0);
    Chosen = {Touch("other/a.avi")};
    Answers = {mrNo};
    Editor.AddFiles(Op, 0);
    Chosen = {};
    Editor.AddFiles(Op, 0);
    ASSERT_EQ(Choices.size(), 4u);
    EXPECT_EQ(Choices[0].StartPath, Home()) << "no row: the home folder";
    EXPECT_EQ(Choices[1].StartPath, Dir.path()) << "the current row's folder";
    EXPECT_EQ(Choices[3].StartPath, Dir.filePath("other")) << "where files were last taken";
    EXPECT_EQ(Choices[0].Title, "Добавление файлов");
}

TEST_F(ListEditorTest, OneClipComesFromTheDialogWithItsMeasureAndBecomesCurrent)
{
    AddRows({"P"});
    Host.SaveChoices = {Dir.filePath("list.apl")};
    // Saving clears the modified mark left by AddRows, so the mark seen later can only come from
    // AddClip.
    Doc->SavePlayListAs();
    ASSERT_FALSE(Doc->Modified());
    std::optional<TClip> got;
    Op.OnEditClip = [&](TClip &clip, TFileCheck *checked) {
        // Copied before the clip is changed, to see what the dialog was given to start with.
        got = clip;
        clip.Caption = "new";
        clip.FileName = Touch("new.avi");
        *checked = {TFileVerdict::Playable, 3.0 / 86400};
        return true;
    };
    EXPECT_EQ(Editor.AddClip(Op), 1);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->Active) << "a new clip starts active";
    EXPECT_EQ(Captions(), QStringList({"P", "new"}));
    EXPECT_EQ(Rows.At(1).Duration, 3.0 / 86400);
    EXPECT_TRUE(Doc->Modified());

    // False stands for a cancelled dialog: no row is added and no current row is returned.
    Op.OnEditClip = [](TClip &, TFileCheck *) {
        return false;
    };
    EXPECT_FALSE(Editor.AddClip(Op).has_value());
    EXPECT_EQ(Rows.Count(), 2);
}

// The show runs on while the clip dialog is open: the row edited is found again by its id.
TEST_F(ListEditorTest, AnEditedRowIsFoundAgainByItsIdAfterTheDialog)
{
    AddRows({"P", "R", "S"});
    // The dialog inserts a row at the top while it is open, so "R" moves from row 1 to row 2. A
    // write by the old index would overwrite "P"; the edit must go to row 2, which is also the row
    // returned.
    Op.OnEditClip = [&](TClip &clip, TFileCheck *checked) {
        TClip above;
        above.Caption = "above";
        Rows.Insert(0, above);
        clip.Caption = "R2";
        *checked = {TFileVerdict::Playable, 4.0 / 86400};
        return true;
    };
    EXPECT_EQ(Editor.EditRow(Op, 1), 2);
    EXPECT_EQ(Captions(), QStringList({"above", "P", "R2", "S"}));
    EXPECT_EQ(Rows.At(2).Duration, 4.0 / 86400);

    // A row gone meanwhile is not written, nor one out of range asked about.
    Op.OnEditClip = [&](TClip &clip, TFileCheck *) {
        // Removes the very row being edited and then accepts the dialog. The changed clip has
        // nowhere to go, so it is dropped and not written to a neighbour.
        Rows.RemoveRows({Rows.IdAt(3)});
        clip.Caption = "lost";
        return true;
    };
    EXPECT_FALSE(Editor.EditRow(Op, 3).has_value());
    EXPECT_EQ(Captions(), QStringList({"above", "P", "R2"}));
    // Three rows are left, so index 3 is now past the end.
    Op.OnEditClip = {};
    EXPECT_FALSE(Editor.EditRow(Op, 3).has_value());
}

TEST_F(ListEditorTest, DeletingLeavesTheRowBelowTheFirstDeletedCurrentAndMarksTheDocument)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Selected;
        QStringList Left;
        std::optional<int> Current;
    };
    // Deleting rows 3 and 1 removes "D" and "B", and "C", which stood below "B", is now row 1.
    // When nothing is left below, the last remaining row is current. An emptied list gives -1,
    // while no value at all means that nothing was deleted.
    for (const TCase &c : {TCase{"two rows", {3, 1}, {"A", "C", "E"}, 1},
                           TCase{"the last rows", {3, 4}, {"A", "B", "C"}, 2},
                           TCase{"every row", {0, 1, 2, 3, 4}, {}, -1},
                           TCase{"out of range only", {5, -1}, {"A", "B", "C", "D", "E"}, {}}}) {
        SCOPED_TRACE(c.Name);
        Rows.Clear();
        AddRows({"A", "B", "C", "D", "E"});
        Host.SaveChoices = {Dir.filePath("list.apl")};
        // Each pass fills the rows anew, which marks the document, so it has to be saved again
        // before the deletion.
        Doc->SavePlayListAs();
        ASSERT_FALSE(Doc->Modified());
        EXPECT_EQ(Editor.DeleteRows(c.Selected), c.Current);
        EXPECT_EQ(Captions(), c.Left);
        EXPECT_EQ(Doc->Modified(), c.Current.has_value());
    }
}

TEST_F(ListEditorTest, AMoveMarksTheDocumentAndAskingWhetherItCanDoesNot)
{
    AddRows({"A", "B", "C"});
    Host.SaveChoices = {Dir.filePath("list.apl")};
    Doc->SavePlayListAs();
    ASSERT_FALSE(Doc->Modified());
    // The last argument true only asks whether the move is possible: it gives the same answer as
    // the move but touches neither the rows nor the mark.
    EXPECT_TRUE(Editor.MoveRows({0}, 2, true));
    EXPECT_FALSE(Doc->Modified());
    EXPECT_EQ(Captions(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(Editor.MoveRows({0}, 2, false));
    EXPECT_TRUE(Doc->Modified());
    EXPECT_EQ(Captions(), QStringList({"B", "C", "A"}));
    EXPECT_FALSE(Editor.MoveRows({7}, 0, false)) << "no row to move";
}

} // namespace
