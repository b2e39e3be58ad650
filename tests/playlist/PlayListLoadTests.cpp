/*
 * Runs LoadPlayListRows on real files in a temporary folder and checks which clips become rows,
 * which messages are reported and which files reach the probe. Each test saves a list through the
 * fixture, loads it by way of the owner and compares the captions and reports, which come in list
 * order. The probe's names are sorted first, because several probes run at once. The last test
 * loads a good list before the bad ones, so that a failed load has rows it could damage.
 */
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "RowsOwner.h"
#include "ScriptedProbe.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wires the load to scripted parts: Checks points at Probe and appends messages to Reports, and
// Owner writes into Rows. A test only has to make files, save a list and load it.
class PlayListLoad : public ::testing::Test
{
protected:
    PlayListLoad()
    {
        // The verdict hangs on the name alone, so empty files will do. The suffix is tested first:
        // a name ending in .txt fails even if it also contains "stalled". The lambda captures
        // nothing, so probes running at once share no state through it.
        Probe.Answer = [](const QString &name) {
            if (name.endsWith(".txt"))
                return TScriptedProbe::Result(TProbeVerdict::Fail);
            if (name.contains("stalled"))
                return TScriptedProbe::Result(TProbeVerdict::NoAnswer);
            return TScriptedProbe::Result(TProbeVerdict::Ok);
        };
        Checks.Probe = &Probe;
        Checks.Report = [this](const QString &message) {
            Reports << message;
        };
    }

    QString Touch(const QString &name) const
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // Writes to list.apl each time, so a second call in one test replaces the first list. An empty
    // name is saved as an item with an empty caption.
    QString Save(const QStringList &fileNames) const
    {
        TPlayList playList;
        for (const QString &name : fileNames) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = QFileInfo(name).fileName();
            item.FileName = name;
        }
        const QString path = Dir.filePath("list.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Rows.Count(); ++row)
            captions << Rows.At(row).Caption;
        return captions;
    }

    QTemporaryDir Dir;
    TClipList Rows;
    // Holds a reference to Rows, so it has to be declared after it.
    TRowsOwner Owner{Rows};
    TPlayListLoadChecks Checks;
    QStringList Reports;
    TScriptedProbe Probe;
};

// The files asked of the probe, which asks several at once, in name order.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

TEST_F(PlayListLoad, LeavesOutMissingAndUnplayableFilesEachWithItsMessage)
{
    const QString a = Touch("a.avi");
    const QString missing = Dir.filePath("gone.avi");
    const QString text = Touch("notes.txt");
    const QString b = Touch("b.avi");
    // Six items, of which two survive. The empty name and the folder itself are both reported as
    // files that do not exist.
    const QString list = Save({a, missing, text, "", Dir.path(), b});

    ASSERT_TRUE(LoadPlayListRows(list, Owner, Checks));
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi"}));
    // b.avi is the sixth item of the list but the second row kept, so its number is 2 and not 6.
    EXPECT_EQ(Rows.IdAt(1), 2) << "numbered afresh";
    EXPECT_EQ(Reports,
              QStringList({"Файл \"" + missing + "\" не существует!",
                           "Файл \"" + text + "\" неизвестного формата!",
                           "Файл \"\" не существует!",
                           "Файл \"" + Dir.path() + "\" не существует!"}));
    EXPECT_EQ(Sorted(Probe.Probed()), QStringList({"a.avi", "b.avi", "notes.txt"}))
            << "only files that exist";
}

TEST_F(PlayListLoad, LeavesOutWhatIsNotARegularFileAndWhatDoesNotAnswer)
{
    // The pipe is named .avi, so its name gives no reason to refuse it; only the kind of file
    // does.
    const HostileFiles::TFifo fifo(Dir.filePath("pipe.avi"));
    const QString a = Touch("a.avi");
    const QString stalled = Touch("stalled.avi");
    const QString b = Touch("b.avi");
    const QString list = Save({a, fifo.Path(), "/dev/zero", stalled, b});

    ASSERT_TRUE(LoadPlayListRows(list, Owner, Checks));
    EXPECT_EQ(Captions(), QStringList({"a.avi", "b.avi"}));
    EXPECT_EQ(Reports,
              QStringList({"Файл \"" + fifo.Path() + "\" не является обычным файлом!",
                           "Файл \"/dev/zero\" не является обычным файлом!",
                           "Файл \"" + stalled + "\" не отвечает!"}));
    EXPECT_EQ(Sorted(Probe.Probed()), QStringList({"a.avi", "b.avi", "stalled.avi"}))
            << "only regular files are probed";
}

TEST_F(PlayListLoad, AFailedLoadLeavesTheRowsAsTheyWere)
{
    ASSERT_TRUE(LoadPlayListRows(Save({Touch("a.avi")}), Owner, Checks));
    ASSERT_EQ(Captions(), QStringList({"a.avi"}));

    const QString missing = Dir.filePath("none.apl");
    const QString broken = Dir.filePath("broken.apl");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Begins as a list does, but the item list is never closed, so reading starts and then
        // fails.
        f.write("object TPlayList\n  AVIList = <\n");
    }
    struct TCase
    {
        QString FileName;
        // How many reports the case gives; only the last one is compared by text.
        int Messages;
        QString Last;
    };
    const HostileFiles::TFifo fifo(Dir.filePath("pipe.apl"));
    const QString huge = Dir.filePath("huge.apl");
    // One byte past MaxPlayListBytes, so the size alone has to refuse the file.
    ASSERT_TRUE(HostileFiles::MakeSparseFile(huge, MaxPlayListBytes + 1));
    const QString notRegular = "\" не является обычным файлом!";
    for (const TCase &c : {TCase{missing, 1, "Не найден файл списка \"" + missing + "\"!"},
                           TCase{Dir.path(), 1, "Файл списка \"" + Dir.path() + notRegular},
                           TCase{broken, 2, "Не удается прочитать список !"},
                           TCase{fifo.Path(), 1, "Файл списка \"" + fifo.Path() + notRegular},
                           TCase{"/dev/zero", 1, "Файл списка \"/dev/zero" + notRegular},
                           TCase{huge, 1, "Файл списка \"" + huge + "\" слишком велик!"}}) {
        SCOPED_TRACE(c.FileName.toStdString());
        // Dropped before each case, so that the count below holds that case's messages only.
        Reports.clear();
        EXPECT_FALSE(LoadPlayListRows(c.FileName, Owner, Checks));
        ASSERT_EQ(Reports.size(), c.Messages) << Reports.join('\n').toStdString();
        EXPECT_EQ(Reports.last(), c.Last);
        EXPECT_EQ(Captions(), QStringList({"a.avi"}));
    }
}

} // namespace
