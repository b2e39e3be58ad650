/*
 * Checks how names are classified by file kind and how a file is read under a byte limit, against
 * real entries in a temporary folder: plain files, links, a FIFO and a socket. The fixture's
 * helpers create an entry and return its full path, which the tests pass straight to FileKindOf,
 * IsRegularFile and ReadRegularFile. The PrintTo overloads let failure messages show enum values
 * as words.
 */
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "base/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace HostileFiles;

const char *Name(TFileKind kind)
{
    // There is no default branch, so a compiler that checks enum switches can report a value left
    // out. The last case breaks to the return below, which also gives an out-of-range value a
    // name.
    switch (kind) {
    case TFileKind::Missing:
        return "Missing";
    case TFileKind::Regular:
        return "Regular";
    case TFileKind::Folder:
        return "Folder";
    case TFileKind::Other:
        break;
    }
    return "Other";
}

const char *Name(TFileReadError error)
{
    switch (error) {
    case TFileReadError::None:
        return "None";
    case TFileReadError::Missing:
        return "Missing";
    case TFileReadError::Folder:
        return "Folder";
    case TFileReadError::NotRegular:
        return "NotRegular";
    case TFileReadError::TooLarge:
        return "TooLarge";
    case TFileReadError::Failed:
        break;
    }
    return "Failed";
}

class RegularFileTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return FDir.filePath(name); }
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed by its destructor on return, so the bytes are on disk before the
        // caller uses the path. EXPECT is used because ASSERT needs a function that returns void.
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString Link(const QString &name, const QString &target) const
    {
        EXPECT_TRUE(QFile::link(target, Path(name)));
        return Path(name);
    }

    QTemporaryDir FDir;
};

} // namespace

// GoogleTest finds PrintTo through the namespace of the printed type, so both overloads stay
// outside the unnamed namespace.
void PrintTo(TFileKind kind, std::ostream *os)
{
    *os << Name(kind);
}

void PrintTo(TFileReadError error, std::ostream *os)
{
    *os << Name(error);
}

TEST_F(RegularFileTest, TellsEveryKindOfNameWithoutOpeningIt)
{
    // Opening a FIFO to read blocks until a writer comes, so a check that opened the name would
    // hang here.
    const TFifo fifo(Path("pipe"));
    ASSERT_TRUE(MakeSocket(Path("socket")));
    const QString plain = Write("plain.apl", "text");
    // A link answers for its target: link.apl is Regular, pipe.apl is Other, and dangling.apl is
    // Missing. A path that goes on below a plain file counts as Missing too.
    const struct
    {
        QString Name;
        TFileKind Kind;
    } cases[] = {
            {plain, TFileKind::Regular},
            {Write("empty.apl", {}), TFileKind::Regular},
            {Link("link.apl", plain), TFileKind::Regular},
            {Path("missing.apl"), TFileKind::Missing},
            {Link("dangling.apl", Path("missing.apl")), TFileKind::Missing},
            {Path("plain.apl/below"), TFileKind::Missing},
            {QString(), TFileKind::Missing},
            {FDir.path(), TFileKind::Folder},
            {fifo.Path(), TFileKind::Other},
            {Link("pipe.apl", fifo.Path()), TFileKind::Other},
            {Path("socket"), TFileKind::Other},
            {"/dev/zero", TFileKind::Other},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileKindOf(c.Name), c.Kind) << c.Name.toStdString();
        EXPECT_EQ(IsRegularFile(c.Name), c.Kind == TFileKind::Regular) << c.Name.toStdString();
    }
}

TEST_F(RegularFileTest, ReadsARegularFileWholeUpToTheLimit)
{
    const QByteArray text(100000, 'x');
    const QString path = Write("list.apl", text);
    // The limit is inclusive: 100000 bytes pass at 100000 and are TooLarge at 99999. The second
    // limit, 2 to the 40th, would become 0 if it were cut to 32 bits.
    for (const qint64 limit : {qint64(100000), qint64(1) << 40}) {
        const TFileReadResult read = ReadRegularFile(path, limit);
        EXPECT_EQ(read.Error, TFileReadError::None) << limit;
        EXPECT_EQ(read.Bytes, text) << limit;
    }
    const TFileReadResult over = ReadRegularFile(path, 99999);
    EXPECT_EQ(over.Error, TFileReadError::TooLarge);
    EXPECT_TRUE(over.Bytes.isEmpty());

    const TFileReadResult empty = ReadRegularFile(Write("empty.apl", {}), 0);
    EXPECT_EQ(empty.Error, TFileReadError::None);
    EXPECT_TRUE(empty.Bytes.isEmpty());
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileBeforeOpeningIt)
{
    const TFifo fifo(Path("pipe"));
    ASSERT_TRUE(MakeSocket(Path("socket")));
    const struct
    {
        QString Name;
        TFileReadError Error;
    } cases[] = {
            {Path("missing"), TFileReadError::Missing},
            {FDir.path(), TFileReadError::Folder},
            {fifo.Path(), TFileReadError::NotRegular},
            {Link("pipe.apl", fifo.Path()), TFileReadError::NotRegular},
            {Path("socket"), TFileReadError::NotRegular},
            {"/dev/zero", TFileReadError::NotRegular},
    };
    for (const auto &c : cases) {
        const TFileReadResult read = ReadRegularFile(c.Name, 1024);
        EXPECT_EQ(read.Error, c.Error) << c.Name.toStdString();
        EXPECT_TRUE(read.Bytes.isEmpty()) << c.Name.toStdString();
    }
}

// A file that says it is empty and has more, as those under /proc do, stands in for one that
// grows while it is read: the limit holds for the bytes read, not only for the size first seen.
TEST_F(RegularFileTest, StopsAtTheLimitWhateverTheSizeSaid)
{
    const QString grown = "/proc/self/maps";
    ASSERT_EQ(FileKindOf(grown), TFileKind::Regular);
    const TFileReadResult whole = ReadRegularFile(grown, 1 << 24);
    ASSERT_EQ(whole.Error, TFileReadError::None);
    // The second read cuts at 100 bytes, which proves nothing unless the file holds more.
    ASSERT_GT(whole.Bytes.size(), 100);

    const TFileReadResult cut = ReadRegularFile(grown, 100);
    EXPECT_EQ(cut.Error, TFileReadError::TooLarge);
    EXPECT_TRUE(cut.Bytes.isEmpty());
}
