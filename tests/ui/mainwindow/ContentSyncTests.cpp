#include "MainFormRig.h"
#include "QtPrinters.h"
#include "schedule/ContentFollower.h"
#include "ui/mainwindow/ContentSync.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>

// The window follows its playlist file on disk: a list changed there is taken while the
// document has no unsaved changes; with unsaved changes, a bar asks, and no box opens.
namespace {

class ContentSyncTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        Make();
        ListFile = PlayList("show.apl", {{"red"}, {"green"}});
        ASSERT_TRUE(Form->Document().LoadPlayList(ListFile));
        ASSERT_EQ(Captions(), QStringList({"red", "green"}));
    }

    // Another list renamed over the file, as a sync tool writes it.
    void ReplaceOnDisk(const std::vector<TItem> &items)
    {
        const QString made = PlayList("made.apl", items);
        ASSERT_EQ(std::rename(QFile::encodeName(made).constData(),
                              QFile::encodeName(ListFile).constData()),
                  0);
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Show.FileList().Count(); ++row)
            captions << Show.FileList().At(row).Caption;
        return captions;
    }
    QFrame &Bar() const { return Form->Content().Bar(); }

    QString ListFile;
};

TEST_F(ContentSyncTest, AListChangedOnDiskIsTakenAndTheDocumentStaysUnmodified)
{
    ReplaceOnDisk({{"one"}, {"two"}, {"three"}});
    // Settling takes two seconds of the real clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Captions().size() == 3; }, 10000))
            << Captions().join(",").toStdString();
    EXPECT_EQ(Captions(), QStringList({"one", "two", "three"}));
    EXPECT_FALSE(Form->Document().Modified());
    EXPECT_EQ(Form->StatusPanel(0).text(), QString());
    EXPECT_TRUE(Form->StatusPanel(2).text().contains("изменен на диске и загружен заново"))
            << Form->StatusPanel(2).text().toStdString();
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_TRUE(Asked.empty());
}

TEST_F(ContentSyncTest, WithUnsavedChangesABarAsksAndNothingIsReloadedUntilTheOperatorSaysSo)
{
    EditFirstRow();
    ASSERT_TRUE(Form->Document().Modified());
    ReplaceOnDisk({{"one"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().isVisible(); }, 10000));
    EXPECT_TRUE(Bar().findChild<QLabel *>()->text() == "Файл списка изменен на диске.");
    EXPECT_EQ(Captions(), QStringList({"другое", "green"}));
    EXPECT_TRUE(Form->Document().Modified());

    // "Оставить мои изменения": the bar goes, the rows stay.
    Form->Content().KeepButton().click();
    EXPECT_FALSE(Bar().isVisible());
    QTest::qWait(300);
    EXPECT_EQ(Captions(), QStringList({"другое", "green"}));

    // Changed again: the bar comes back; "Загрузить" takes the file's list.
    ReplaceOnDisk({{"one"}, {"two"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().isVisible(); }, 10000));
    EXPECT_EQ(Form->Content().LoadButton().text(), "Загрузить");
    EXPECT_EQ(Form->Content().KeepButton().text(), "Оставить мои изменения");
    Form->Content().LoadButton().click();
    EXPECT_EQ(Captions(), QStringList({"one", "two"}));
    EXPECT_FALSE(Form->Document().Modified());
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_TRUE(Asked.empty()) << "no box";
}

TEST_F(ContentSyncTest, TheOperatorsOwnSaveIsNoChangeFromDisk)
{
    EditFirstRow();
    ASSERT_TRUE(Form->Document().SavePlayList());
    QTest::qWait(3000);
    Form->Content().Follower().Watch().Look();
    QTest::qWait(300);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_FALSE(Form->Content().Follower().Reading());
    EXPECT_FALSE(Form->StatusPanel(2).text().contains("загружен заново"))
            << Form->StatusPanel(2).text().toStdString();
    EXPECT_EQ(Captions(), QStringList({"другое", "green"}));
}

} // namespace
