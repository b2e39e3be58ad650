/*
 * Drives a playlist document through loading, saving, the recent list and the questions asked
 * before changes are lost. A fake host takes the place of the windows: a test queues answers and
 * chosen files in it, runs a command, then reads back what was asked. Playlists are real files in
 * a test folder, so results are checked on disk as well as in the rows. Queued answers have to be
 * set before the command that uses them, and the record of questions is cleared where a test
 * compares the whole of it.
 */
#include "DocumentRig.h"

#include <sys/resource.h>

#include <csignal>

namespace {

// ConfirmSave and closing ask about saving in different words, so the tests can tell from the text
// which path put the question.
const QString SaveQuestion = "Сохранить изменения ?";
const QString CloseQuestion = "Вы действительно хотите закрыть приложение?";
const QString CloseSaveQuestion = "Сохранить изменения в списке проигрывания?";

class PlayListDocument : public DocumentRig
{
protected:
    // A named, clean document of two rows, a.avi and b.avi, then changed by a third.
    QString LoadAndModify()
    {
        const QString list = SaveList("list.apl", {Touch("a.avi"), Touch("b.avi")});
        EXPECT_TRUE(Doc->LoadPlayList(list));
        AddRow("c.avi");
        EXPECT_TRUE(Doc->Modified());
        // Drops what loading and adding may have recorded, so a test can compare the host's whole
        // list with what its own command asked.
        Host.Asked.clear();
        return list;
    }
};

TEST_F(PlayListDocument, StartsUntitledAndClean)
{
    EXPECT_EQ(Doc->FileName(), "playlist.apl");
    EXPECT_FALSE(Doc->HasFileName());
    EXPECT_FALSE(Doc->Modified());
    EXPECT_FALSE(Doc->Loading());
}

TEST_F(PlayListDocument, LoadingNamesTheDocumentCleanWithItsRowsInFileOrder)
{
    const QString list
            = SaveList("list.apl", {Touch("a.avi"), Dir.filePath("gone.avi"), Touch("b.avi")});

    ASSERT_TRUE(Doc->LoadPlayList(list));
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi"}));
    // Numbers are given to rows that were kept. The file's second item is missing from disk, so
    // b.avi, third in the file, gets 2 and not 3.
    EXPECT_EQ(Rows.IdAt(1), 2);
    EXPECT_EQ(Host.Texts(),
              QStringList({"Файл \"" + Dir.filePath("gone.avi") + "\" не существует!"}));
    EXPECT_EQ(Host.Asked[0].Kind, mkError);
    EXPECT_EQ(Doc->FileName(), list);
    EXPECT_TRUE(Doc->HasFileName());
    EXPECT_FALSE(Doc->Modified()) << "clean although rows were appended and an item left out";
    EXPECT_EQ(Doc->RecentFiles(), QStringList({list}));
    EXPECT_EQ(Owner.Replacements, 1);

    // Saving at once writes the two rows.
    ASSERT_TRUE(Doc->SavePlayList());
    // The list held three items before this save, so the one left out while loading is now gone
    // from the file too.
    EXPECT_EQ(ReadListCaptions(list), QStringList({"a.avi", "b.avi"}));
}

TEST_F(PlayListDocument, InsertingEditingMovingOrDeletingMarksItModified)
{
    // Insert and Update touch nothing but Rows, so the document has to learn of them from the
    // list. Moving and deleting are represented by the direct call to SetModified.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
            {"append",
             [&] {
                 AddRow("x.avi");
             }},
            {"insert",
             [&] {
                 Rows.Insert(0, TClip());
             }},
            {"edit",
             [&] {
                 TClip clip = Rows.At(0);
                 clip.Caption = "edited";
                 Rows.Update(0, clip);
             }},
            {"move or delete",
             [&] {
                 Doc->SetModified();
             }},
    };
    const QString list = SaveList("list.apl", {Touch("a.avi")});
    for (const auto &[name, change] : changes) {
        // Loading again gives each pass a clean start. LoadPlayList asks no save question itself,
        // so the changes of the pass before are simply dropped.
        ASSERT_TRUE(Doc->LoadPlayList(list));
        ASSERT_FALSE(Doc->Modified()) << name;
        const int changesBefore = Host.Changes;
        change();
        EXPECT_TRUE(Doc->Modified()) << name;
        // Greater rather than exactly one more, since a single change may notify the host several
        // times.
        EXPECT_GT(Host.Changes, changesBefore) << name << ": the window refreshes";
    }
}

TEST_F(PlayListDocument, TheSaveQuestionDefaultsToYesAndEscapeCancels)
{
    AddRow("a.avi");
    Host.Answers = {mrNo};
    EXPECT_EQ(Doc->ConfirmSave(), mrNo);
    ASSERT_EQ(Host.Asked.size(), 1u);
    const TFakeDocumentHost::TAsked &asked = Host.Asked[0];
    EXPECT_EQ(asked.Text, SaveQuestion);
    EXPECT_EQ(asked.Kind, mkConfirmation);
    EXPECT_EQ(asked.Buttons, (TMsgButtons{mbYes, mbNo, mbCancel}));
    EXPECT_EQ(asked.Default, mbYes);
    EXPECT_EQ(asked.Cancel, mbCancel);
    EXPECT_TRUE(asked.Caption.isEmpty());
}

TEST_F(PlayListDocument, ConfirmSaveAsksNothingWhenClean)
{
    // A clean document answers mrNo, the same as a declined save: in both cases there is nothing
    // to wait for and the caller goes on.
    EXPECT_EQ(Doc->ConfirmSave(), mrNo);
    EXPECT_TRUE(Host.Asked.empty());
}

// New, Open and reopening go on after a save asked for only when the save happened.
TEST_F(PlayListDocument, ConfirmSaveAnswersCancelUnlessTheSaveItAskedForHappened)
{
    struct TCase
    {
        const char *Name;
        int Answer;
        std::optional<QString> Chosen; // the save chooser's answer, when it is shown
        // mrYes is expected only where the file was written. A Yes whose save came to nothing
        // turns into mrCancel, so a caller needs to test for that one value to know it must stop.
        int Expected;
        bool Saved;
    };
    const QString good = Dir.filePath("good.apl");
    // The parent folder does not exist, and saving is expected to fail rather than create it.
    const QString uncreatable = Dir.filePath("no-such-folder/list.apl");
    const std::vector<TCase> cases = {
            {"No", mrNo, std::nullopt, mrNo, false},
            {"Cancel", mrCancel, std::nullopt, mrCancel, false},
            {"closed without an answer", mrCancel, std::nullopt, mrCancel, false},
            {"Yes, chooser cancelled", mrYes, std::nullopt, mrCancel, false},
            {"Yes, file cannot be created", mrYes, uncreatable, mrCancel, false},
            {"Yes, saved", mrYes, good, mrYes, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TClipList rows;
        TRowsOwner owner(rows);
        TFakeDocumentHost host;
        // A fresh document in each case has no file name, so answering Yes leads through the save
        // chooser.
        TPlayListDocument doc(rows, owner, host, nullptr, Settings, Home());
        // Appending is what marks the document modified; without it ConfirmSave would ask nothing.
        rows.Append(TClip());
        host.Answers = {c.Answer};
        if (c.Answer == mrYes)
            host.SaveChoices = {c.Chosen};

        EXPECT_EQ(doc.ConfirmSave(), c.Expected);
        EXPECT_EQ(doc.Modified(), !c.Saved);
        // An empty optional does not equal a string, so just the case with the uncreatable file
        // gets here. Its two entries are the save question and then the error.
        if (c.Chosen == uncreatable) {
            ASSERT_EQ(host.Asked.size(), 2u);
            EXPECT_TRUE(
                    host.Asked[1].Text.startsWith("Cannot create file \"" + uncreatable + "\". "))
                    << host.Asked[1].Text.toStdString();
            EXPECT_EQ(host.Asked[1].Kind, mkError);
            EXPECT_EQ(host.Asked[1].Buttons, TMsgButtons{mbOK});
        }
        QFile::remove(good);
    }
}

TEST_F(PlayListDocument, NewOpenAndReopenStopWhenTheSaveIsNotMade)
{
    const QString other = SaveList("other.apl", {Touch("z.avi")});
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
            {"New",
             [&] {
                 Doc->NewPlayList();
             }},
            {"Open",
             [&] {
                 // A valid choice is queued although the chooser must not appear. If the command
                 // went on regardless, z.avi would replace the rows and the captions below would
                 // differ.
                 Host.OpenChoices = {other};
                 Doc->OpenPlayList();
             }},
            {"Reopen",
             [&] {
                 Doc->ReopenPlayList(other);
             }},
    };
    struct TAnswer
    {
        const char *Name;
        int Answer;
        std::optional<QString> Chosen;
    };
    const std::vector<TAnswer> answers = {
            {"Cancel", mrCancel, std::nullopt},
            {"Yes, then no file chosen", mrYes, std::nullopt},
            {"Yes, then a file that cannot be created", mrYes, Dir.filePath("none/x.apl")},
    };
    AddRow("a.avi");
    AddRow("b.avi");
    // Taken once before the loops: none of the nine combinations may replace the rows, so the
    // number has to hold throughout.
    const int replacements = Owner.Replacements;
    for (const auto &[name, command] : commands) {
        for (const TAnswer &a : answers) {
            SCOPED_TRACE(std::string(name) + ", " + a.Name);
            // The same document serves all passes. That works because a stopped command leaves it
            // as it was, modified and untitled, so the next one asks again.
            Host.Answers = {a.Answer};
            Host.SaveChoices = {a.Chosen};
            Host.OpenChoices.clear();
            Host.OpenRequests.clear();
            command();
            EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi"}));
            EXPECT_TRUE(Doc->Modified());
            // Even after a file that could not be created was chosen, the document stays untitled
            // here, unlike after SavePlayListAs.
            EXPECT_FALSE(Doc->HasFileName());
            EXPECT_TRUE(Host.OpenRequests.empty()) << "the open chooser is not shown";
            EXPECT_EQ(Owner.Replacements, replacements);
        }
    }
}

TEST_F(PlayListDocument, NewEmptiesTheListWhenTheChangesMayGo)
{
    LoadAndModify();
    Host.Answers = {mrNo};
    Doc->NewPlayList();
    EXPECT_TRUE(Captions().isEmpty());
    EXPECT_EQ(Doc->FileName(), "playlist.apl");
    EXPECT_FALSE(Doc->HasFileName());
    EXPECT_FALSE(Doc->Modified());
    // One replacement comes from the load in LoadAndModify, the second from the new list.
    EXPECT_EQ(Owner.Replacements, 2);
    AddRow("again.avi");
    EXPECT_EQ(Rows.IdAt(0), 1) << "numbering restarts";
}

TEST_F(PlayListDocument, TheChoosersAskForPlaylistFilesAndSaveAddsTheAplSuffix)
{
    AddRow("a.avi");
    Host.SaveChoices = {std::nullopt};
    EXPECT_FALSE(Doc->SavePlayList());
    // The cancelled save left the row unsaved, so opening asks about it first; No lets it go on to
    // the open chooser.
    Host.Answers = {mrNo};
    Host.OpenChoices = {std::nullopt};
    Doc->OpenPlayList();

    ASSERT_EQ(Host.SaveRequests.size(), 1u);
    const TFileChoice &save = Host.SaveRequests[0];
    EXPECT_EQ(save.Title, "Сохранение файла проекта");
    EXPECT_EQ(save.Filter, "Файлы проектов (*.apl);;Все файлы (*)");
    EXPECT_EQ(save.DefaultSuffix, "apl");
    EXPECT_FALSE(save.MustExist) << "a new file could never be saved";
    EXPECT_TRUE(save.ConfirmOverwrite);

    ASSERT_EQ(Host.OpenRequests.size(), 1u);
    const TFileChoice &open = Host.OpenRequests[0];
    EXPECT_EQ(open.Title, "Открытие файла списка");
    EXPECT_EQ(open.Filter, "Файлы списка (*.apl);;Все файлы (*)");
    EXPECT_TRUE(open.DefaultSuffix.isEmpty());
    EXPECT_TRUE(open.MustExist);
}

TEST_F(PlayListDocument, ChoosersStartInTheListFolderThenWhereTheLastChoiceWas)
{
    // ListDir is relative to the home folder, with the separators of earlier versions.
    Settings.ListDir = "Списки\\";
    // Without the configured folder the path falls back to the home folder itself.
    EXPECT_EQ(Doc->OpenStartPath(), Home() + "/Playlist") << "the folder does not exist yet";
    QDir(Home()).mkpath("Списки");
    // The backslash has become a slash and the folder is now used, with no new document made: the
    // path is worked out again at each call. "Списки\" gives the home folder, then
    // "/Списки/Playlist".
    EXPECT_EQ(Doc->OpenStartPath(), Home() + "/Списки/Playlist");
    EXPECT_EQ(Doc->SaveStartPath(), Home() + "/Списки/Playlist");

    const QString saved = Dir.filePath("saved/first.apl");
    QDir().mkpath(QFileInfo(saved).path());
    AddRow("a.avi");
    Host.SaveChoices = {saved};
    ASSERT_TRUE(Doc->SavePlayList());
    EXPECT_EQ(Host.SaveRequests[0].StartPath, Home() + "/Списки/Playlist");
    // The start path is now the full name of the chosen file, not just its folder.
    EXPECT_EQ(Doc->SaveStartPath(), saved);
    EXPECT_EQ(Doc->OpenStartPath(), Home() + "/Списки/Playlist") << "each chooser its own";

    Host.OpenChoices = {saved};
    // Saving left the document clean, so no answer has to be queued. The second opening is
    // cancelled and is there for the start path it asks with, found at index 1.
    Doc->OpenPlayList();
    Host.OpenChoices = {std::nullopt};
    Doc->OpenPlayList();
    EXPECT_EQ(Host.OpenRequests[1].StartPath, saved);
}

TEST_F(PlayListDocument, SavingUntitledWithTheChooserCancelledWritesNothing)
{
    AddRow("a.avi");
    Host.SaveChoices = {std::nullopt};
    EXPECT_FALSE(Doc->SavePlayList());
    EXPECT_TRUE(Doc->Modified());
    EXPECT_FALSE(Doc->HasFileName());
    EXPECT_EQ(Doc->FileName(), "playlist.apl");
    // Cancelling the chooser is not reported as an error, whereas a file that cannot be created
    // is.
    EXPECT_TRUE(Host.Asked.empty());
}

TEST_F(PlayListDocument, SaveAsWhereTheFileCannotBeCreatedKeepsTheNewNameModified)
{
    AddRow("a.avi");
    const QString target = Dir.filePath("missing-folder/list.apl");
    Host.SaveChoices = {target};
    Doc->SavePlayListAs();
    ASSERT_EQ(Host.Asked.size(), 1u);
    EXPECT_TRUE(Host.Asked[0].Text.startsWith("Cannot create file \"" + target + "\". "));
    EXPECT_EQ(Host.Asked[0].Kind, mkError);
    EXPECT_EQ(Host.Asked[0].Buttons, TMsgButtons{mbOK});
    // Save As keeps the chosen name although nothing was written, so the title and the modified
    // mark together say that this file is still to be saved.
    EXPECT_TRUE(Doc->HasFileName());
    EXPECT_EQ(Doc->FileName(), target);
    EXPECT_TRUE(Doc->Modified());
    // A name enters the recent list after a successful save, not when it is chosen.
    EXPECT_TRUE(Doc->RecentFiles().isEmpty());
}

// A write that fails part-way, as on a full disk: the old file must survive whole.
TEST_F(PlayListDocument, AFailedWriteLeavesThePreviousFileWhole)
{
    const QString list = LoadAndModify();
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Captions of over 40 characters, 2000 times, make more than 80,000 characters, far beyond the
    // limit set below, so the write is bound to hit it.
    for (int i = 0; i < 2000; ++i)
        AddRow(QString("clip number %1 with a long enough caption.avi").arg(i));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the document can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Some bytes still fit, so the failure comes during writing and not at creation: an old file
    // of 500 bytes would give a limit of 4596. Only the soft limit is lowered, since a process may
    // raise that again up to the hard one.
    small.rlim_cur = rlim_t(before.size() + 4096);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit and the signal setting hold for the
    // whole process and have to be restored before an assertion can leave the test or write
    // output.
    const bool ok = Doc->SavePlayList();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(Host.Texts(), QStringList({"Не удается сохранить список !"}));
    EXPECT_TRUE(Doc->Modified());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The pattern also matches names that merely begin with "list", which would catch a temporary
    // file named after the target.
    EXPECT_EQ(QDir(Dir.path()).entryList({"list*"}, QDir::Files), QStringList({"list.apl"}))
            << "no temporary file left behind";
}

TEST_F(PlayListDocument, AnUnreadableListShowsTheReadErrorUnderTheProgramTitleThenItsOwnMessage)
{
    LoadAndModify();
    const QStringList recent = Doc->RecentFiles();
    const QString broken = Dir.filePath("broken.apl");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text breaks off inside the opened AVIList collection, so reading gets under way
        // before it fails.
        f.write("object TPlayList\n  AVIList = <\n");
    }
    const int replacements = Owner.Replacements;

    EXPECT_FALSE(Doc->LoadPlayList(broken));
    // Both entries are errors. No save question is among them although the document is modified:
    // asking is left to the commands that call LoadPlayList, such as Open and Reopen.
    ASSERT_EQ(Host.Asked.size(), 2u);
    EXPECT_FALSE(Host.Asked[0].Text.isEmpty());
    EXPECT_EQ(Host.Asked[0].Caption, "Сеансор");
    EXPECT_EQ(Host.Asked[0].Buttons, TMsgButtons{mbOK});
    EXPECT_EQ(Host.Asked[1].Text, "Не удается прочитать список !");
    EXPECT_EQ(Host.Asked[1].Kind, mkError);
    EXPECT_TRUE(Host.Asked[1].Caption.isEmpty());
    // The row added after loading is still there, so the rows are replaced only once the new file
    // has been read in full.
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi", "c.avi"}));
    EXPECT_TRUE(Doc->Modified());
    EXPECT_EQ(Doc->RecentFiles(), recent);
    EXPECT_EQ(Owner.Replacements, replacements) << "the rows are not replaced";
}

TEST_F(PlayListDocument, AMissingListIsReportedAndChangesNothingElse)
{
    const QString list = LoadAndModify();
    const int replacements = Owner.Replacements;
    const QString missing = Dir.filePath("none.apl");
    EXPECT_FALSE(Doc->LoadPlayList(missing));
    EXPECT_EQ(Host.Texts(), QStringList({"Не найден файл списка \"" + missing + "\"!"}));
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi", "c.avi"}));
    // The name is kept along with the rows, so a later save still goes to the old list.
    EXPECT_EQ(Doc->FileName(), list);
    EXPECT_EQ(Owner.Replacements, replacements);
}

TEST_F(PlayListDocument, AListThatIsAFolderIsNoRegularFileAndKeepsItsRecentEntry)
{
    const QString list = LoadAndModify();
    const QString folder = Dir.filePath("folder.apl");
    ASSERT_TRUE(QDir().mkpath(folder));
    Doc->SetRecentFiles({folder, list});
    EXPECT_FALSE(Doc->LoadPlayList(folder));
    EXPECT_EQ(Host.Texts(),
              QStringList({"Файл списка \"" + folder + "\" не является обычным файлом!"}));
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi", "c.avi"}));
    EXPECT_EQ(Doc->FileName(), list);
    // The path exists, so its entry stays. An entry whose file is missing is removed when loading
    // it fails.
    EXPECT_EQ(Doc->RecentFiles(), QStringList({folder, list}));
}

TEST_F(PlayListDocument, RecentFilesFoldOnlyLatinLettersForDuplicates)
{
    // The Latin pair differs in case in both folder and file name, the Cyrillic pair in the file
    // name alone. All four are separate files, which needs a file system that tells case apart.
    const QString latinOld = Touch("Lists/a.apl");
    const QString latinNew = Touch("lists/A.apl");
    const QString cyrA = Touch("Списки/Я.apl");
    const QString cyrB = Touch("Списки/я.apl");
    Doc->AddRecentFile(latinOld);
    Doc->AddRecentFile(cyrA);
    Doc->AddRecentFile(latinNew);
    Doc->AddRecentFile(cyrB);
    // Newest first. Adding "lists/A.apl" takes out "Lists/a.apl" as the same name, while Я and я
    // stay as two entries: four additions leave three.
    EXPECT_EQ(Doc->RecentFiles(), QStringList({cyrB, latinNew, cyrA}));
}

TEST_F(PlayListDocument, RecentFilesDropMissingFilesAndKeepToTheLimit)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << Touch(QString("l%1.apl").arg(i));
    for (const QString &f : files)
        Doc->AddRecentFile(f);
    // Twelve files were added at the front, so l0 and l1, the oldest, fell off the end and l11
    // down to l2 remain.
    ASSERT_EQ(Doc->RecentFiles().size(), 10);
    EXPECT_EQ(Doc->RecentFiles().front(), files[11]);
    EXPECT_EQ(Doc->RecentFiles().back(), files[2]);

    QFile::remove(files[5]);
    // An empty name adds no entry, but the call still drops files that no longer exist: ten
    // entries become nine.
    Doc->AddRecentFile({});
    EXPECT_EQ(Doc->RecentFiles().size(), 9);
    EXPECT_FALSE(Doc->RecentFiles().contains(files[5]));

    // With a limit of zero, the next load empties the list of its nine entries as well as leaving
    // out the new one. Loading and saving themselves still work.
    Settings.MaxFileNames = 0;
    const QString list = SaveList("list.apl", {});
    ASSERT_TRUE(Doc->LoadPlayList(list));
    EXPECT_TRUE(Doc->RecentFiles().isEmpty());
    AddRow("a.avi");
    ASSERT_TRUE(Doc->SavePlayList());
    EXPECT_TRUE(Doc->RecentFiles().isEmpty());
}

TEST_F(PlayListDocument, AMissingListLeavesTheRecentListWhateverTheCaseOfItsLetters)
{
    const QString broken = Touch("broken.apl");
    // The entry is in capitals and the load below uses small letters. Removing a missing file
    // ignores case in Cyrillic too, whereas adding folds Latin letters alone.
    const QString gone = Dir.filePath("СПИСОК.apl");
    Doc->SetRecentFiles({Dir.filePath("other.apl"), gone, broken});

    EXPECT_FALSE(Doc->LoadPlayList(Dir.filePath("список.apl")));
    EXPECT_EQ(Doc->RecentFiles(), QStringList({Dir.filePath("other.apl"), broken}));

    Host.Asked.clear();
    EXPECT_FALSE(Doc->LoadPlayList(broken)) << "an empty file is no playlist";
    EXPECT_EQ(Host.Texts().last(), "Не удается прочитать список !");
    // The file exists and merely cannot be read, so unlike the missing one it keeps its entry.
    EXPECT_EQ(Doc->RecentFiles(), QStringList({Dir.filePath("other.apl"), broken}));
}

TEST_F(PlayListDocument, ReopenDropsTheFirstAmpersandOfTheEntry)
{
    // Just the first ampersand is taken out: "A&B&C.apl" is looked up as "AB&C.apl", with the
    // second one kept as part of the name.
    const QString entry = Dir.filePath("A&B&C.apl");
    Doc->SetRecentFiles({entry});
    Doc->ReopenPlayList(entry);
    EXPECT_EQ(Host.Texts(),
              QStringList({"Не найден файл списка \"" + Dir.filePath("AB&C.apl") + "\"!"}));
    EXPECT_EQ(Doc->RecentFiles(), QStringList({entry})) << "the entry names another file";

    // Once a file with the shortened name exists, the same unchanged entry opens it.
    const QString list = SaveList("AB&C.apl", {Touch("a.avi")});
    Doc->ReopenPlayList(entry);
    EXPECT_EQ(Doc->FileName(), list);
    EXPECT_EQ(Captions(), QStringList({"a.avi"}));
}

TEST_F(PlayListDocument, CloseQuestions)
{
    struct TCase
    {
        const char *Name;
        bool Playing;
        bool Modified;
        // Given in the order the questions appear: first whether to close while playing, then
        // whether to save.
        std::vector<int> Answers;
        std::optional<QString> Chosen; // the save chooser's answer, when it is shown
        bool CanClose;
        // Confirmations expected, in order. Answering No to closing while playing ends the matter,
        // so the save question does not follow even when the list is modified.
        QStringList Asked;
    };
    const QString good = Dir.filePath("closing.apl");
    const QString uncreatable = Dir.filePath("no-such-folder/list.apl");
    const std::vector<TCase> cases = {
            {"stopped and clean", false, false, {}, {}, true, {}},
            {"playing, No", true, true, {mrNo}, {}, false, {CloseQuestion}},
            {"playing, closed without answer", true, false, {mrCancel}, {}, false, {CloseQuestion}},
            {"playing, Yes, clean", true, false, {mrYes}, {}, true, {CloseQuestion}},
            {"modified, No", false, true, {mrNo}, {}, true, {CloseSaveQuestion}},
            {"modified, Cancel", false, true, {mrCancel}, {}, false, {CloseSaveQuestion}},
            {"modified, Yes, no file",
             false,
             true,
             {mrYes},
             std::nullopt,
             false,
             {CloseSaveQuestion}},
            {"modified, Yes, saved", false, true, {mrYes}, good, true, {CloseSaveQuestion}},
            {"playing and modified, Yes, Yes, cannot create",
             true,
             true,
             {mrYes, mrYes},
             uncreatable,
             false,
             {CloseQuestion, CloseSaveQuestion}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TClipList rows;
        TRowsOwner owner(rows);
        TFakeDocumentHost host;
        TPlayListDocument doc(rows, owner, host, nullptr, Settings, Home());
        // Marked directly without adding rows, so the case that saves writes an empty list.
        if (c.Modified)
            doc.SetModified();
        host.Answers.assign(c.Answers.begin(), c.Answers.end());
        // A final Yes leads to the chooser only when there is something to save. In "playing, Yes,
        // clean" that Yes answers the closing question, so no file is queued.
        if (!c.Answers.empty() && c.Answers.back() == mrYes && c.Modified)
            host.SaveChoices = {c.Chosen};

        EXPECT_EQ(doc.FormCloseQuery(c.Playing), c.CanClose);
        QStringList questions;
        for (const TFakeDocumentHost::TAsked &a : host.Asked) {
            // The uncreatable file also produces an error message, which is not a question and
            // would otherwise spoil the comparison.
            if (a.Kind == mkConfirmation)
                questions << a.Text;
        }
        EXPECT_EQ(questions, c.Asked);
        for (const TFakeDocumentHost::TAsked &a : host.Asked) {
            if (a.Text == CloseQuestion) {
                EXPECT_EQ(a.Buttons, (TMsgButtons{mbYes, mbNo}));
                // The two questions differ in their default: No keeps a playing program open,
                // while Yes saves the changes. Neither default loses anything.
                EXPECT_EQ(a.Default, mbNo);
                EXPECT_EQ(a.Cancel, mbNo);
            } else if (a.Text == CloseSaveQuestion) {
                EXPECT_EQ(a.Buttons, (TMsgButtons{mbYes, mbNo, mbCancel}));
                EXPECT_EQ(a.Default, mbYes);
                EXPECT_EQ(a.Cancel, mbCancel);
            }
        }
        // Removes the list written by the saving case, so the following cases do not find it.
        QFile::remove(good);
    }
}

} // namespace
