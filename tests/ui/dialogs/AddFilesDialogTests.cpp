/*
 * Checks what names the add-files dialog returns for typed text and for a selection, and how
 * TypedFileNames() splits a text into names. TypeAndAccept() queues the typing on a timer, then
 * enters exec(); a second timer clears away message boxes that would otherwise hold the typing up.
 * The folder is made anew for each fixture test, so expected paths are built with Path().
 */
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "playlist/PlayListDocument.h"
#include "ui/dialogs/AddFilesDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A folder of clips as an operator's might hold: names with and without an extension, one with
// spaces, a FIFO and a subfolder.
class AddFilesDialogTest : public ::testing::Test
{
protected:
    // The members are built first, so pipe.avi exists before these empty files are added; mkpath()
    // creates sub for sub/x.avi.
    AddFilesDialogTest()
    {
        for (const char *name : {"a.avi", "news", "clip2.avi", "two words.avi", "sub/x.avi"}) {
            const QString path = Path(name);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
    }

    QString Path(const char *name) const { return FDir.filePath(QString::fromUtf8(name)); }

    TFileChoice Choice() const
    {
        TFileChoice choice;
        choice.Title = QStringLiteral("Добавление файлов");
        choice.Filter = QStringLiteral("Все файлы (*)");
        // The suffix turns clip2 into clip2.avi; a name that exists as typed, such as news, and
        // one found neither way, such as gone, are expected back without it.
        choice.DefaultSuffix = QStringLiteral("avi");
        choice.MustExist = true;
        choice.StartPath = FDir.path();
        return choice;
    }

    // Types each text into the dialog's name field and presses Enter, as the operator does;
    // returns what the dialog gave, or nothing when it stayed open.
    QStringList TypeAndAccept(TAddFilesDialog &dialog, const QStringList &texts)
    {
        // The captures by reference hold because exec() below keeps this function from returning
        // while the typing runs.
        QTimer::singleShot(0, &dialog, [&] {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "the dialog has no name field";
                dialog.reject();
                return;
            }
            // The field keeps what is typed only while it has the focus: else the dialog writes
            // the names its list selects over it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            for (const QString &text : texts) {
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, text);
                QTest::keyClick(name, Qt::Key_Return);
            }
            // Checked after the last text: an earlier one, such as a folder name, may rightly
            // leave the dialog open.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.reject();
            }
        });
        // Qt's own dialog would stop at a name it cannot find with a box of its own.
        QTimer boxes;
        // A box opened by Return runs its own loop inside keyClick(), so the typing code cannot go
        // on to close it; this timer still fires there and does.
        QObject::connect(&boxes, &QTimer::timeout, &dialog, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog said: " << box->text().toStdString();
                box->reject();
            }
        });
        boxes.start(100);
        return dialog.exec() == QDialog::Accepted ? dialog.Files() : QStringList{"(cancelled)"};
    }

    // Must come before FFifo, whose initialiser calls Path(); it is also destroyed after it.
    QTemporaryDir FDir;
    // Opening a FIFO to read blocks until a writer appears, so a dialog that did so would hang.
    const HostileFiles::TFifo FFifo{Path("pipe.avi")};
};

TEST_F(AddFilesDialogTest, EveryTypedNameComesBackAsTypedInTheOrderTyped)
{
    const struct
    {
        const char *Case;
        QString Typed;
        QStringList Expected;
    } cases[] = {
            {"a name without an extension", "news", {Path("news")}},
            {"a name that is there only with the default extension", "clip2", {Path("clip2.avi")}},
            {"a name that is not there", "gone", {Path("gone")}},
            {"a FIFO", "pipe.avi", {Path("pipe.avi")}},
            {"a name with spaces", "two words.avi", {Path("two words.avi")}},
            {"a full path", Path("sub/x.avi"), {Path("sub/x.avi")}},
            {"several between quotes",
             R"("pipe.avi" "a.avi" "gone.avi" "news" "clip2" "two words.avi")",
             {Path("pipe.avi"),
              Path("a.avi"),
              Path("gone.avi"),
              Path("news"),
              Path("clip2.avi"),
              Path("two words.avi")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TAddFilesDialog dialog(Choice());
        EXPECT_EQ(TypeAndAccept(dialog, {c.Typed}), c.Expected);
    }
}

TEST_F(AddFilesDialogTest, AFolderTypedIsOpenedAndTheNamesAfterAreTakenFromIt)
{
    TAddFilesDialog dialog(Choice());
    // Enter on sub opens the folder and leaves the dialog up; x.avi is then found there, since the
    // top folder has no such file.
    EXPECT_EQ(TypeAndAccept(dialog, {"sub", "x.avi"}), QStringList{Path("sub/x.avi")});
}

TEST_F(AddFilesDialogTest, FilesSelectedInTheListComeBackAsSelected)
{
    TAddFilesDialog dialog(Choice());
    dialog.selectFile(QStringLiteral("a.avi"));
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Files(), QStringList{Path("a.avi")});
}

TEST(TypedFileNames, OneNameOrEachBetweenQuotes)
{
    // Unquoted text is one name, spaces included. Among quoted names, a pair with nothing in it is
    // skipped and a missing last quote is tolerated: "a.avi" "" "b.avi gives a.avi and b.avi.
    const struct
    {
        QString Text;
        QStringList Names;
    } cases[] = {
            {"", {}},
            {"news", {"news"}},
            {"two words.avi", {"two words.avi"}},
            {R"("a.avi" "b c.avi")", {"a.avi", "b c.avi"}},
            {R"("a.avi""b.avi")", {"a.avi", "b.avi"}},
            {R"("a.avi" "" "b.avi)", {"a.avi", "b.avi"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TypedFileNames(c.Text), c.Names) << c.Text.toStdString();
}

} // namespace
