/*
 * Checks the reading of version data held as key=value lines: first from bytes in memory, then
 * from what the build embedded, then from paths that cannot be read as a file. The parsing cases
 * sit in a table of inputs and expected texts, and one loop compares them as whole TVersionInfo
 * values. PrintTo lets gtest spell such a value out when a comparison fails.
 */
#include "QtPrinters.h"
#include "Version.h"
#include "ui/dialogs/VersionInfo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// Readable version data in failure messages; found by argument lookup, so not in a namespace.
inline void PrintTo(const TVersionInfo &info, std::ostream *os)
{
    *os << "{" << info.ProductName.toStdString() << " | " << info.FileVersion.toStdString() << " | "
        << info.LegalCopyright.toStdString() << "}";
}

TEST(VersionInfo, Parse)
{
    struct TRow
    {
        const char *Case;
        QByteArray Data;
        TVersionInfo Expected;
    };
    const std::vector<TRow> rows{
            {"all three texts",
             "ProductName=Сеансор\nFileVersion=2.5\nLegalCopyright=© Кто-то\n"
             "FixedFileVersion=2,5,0,0\n",
             {"Сеансор", "2.5", "© Кто-то"}},
            {"the text wins over the fixed version",
             "FileVersion=9.9 beta\nFixedFileVersion=1,2,3,4\n",
             {"", "9.9 beta", ""}},
            {"empty file version spelt from the fixed one",
             "ProductName=Сеансор\nFileVersion=\nFixedFileVersion=1,2,3,4\n",
             {"Сеансор", "1.2.3.4", ""}},
            {"absent file version spelt from the fixed one",
             "FixedFileVersion=1,2,3,4",
             {"", "1.2.3.4", ""}},
            {"the fixed parts reach 65535",
             "FixedFileVersion=65535,0,65535,7",
             {"", "65535.0.65535.7", ""}},
            {"no data: every text empty", "", {}},
            {"data without the fixed version", "ProductName=Сеансор", {"Сеансор", "0.0.0.0", ""}},
            {"a fixed part out of range", "FixedFileVersion=1,65536,3,4", {"", "0.0.0.0", ""}},
            {"too few fixed parts", "FixedFileVersion=1,2,3", {"", "0.0.0.0", ""}},
            {"a fixed part not a number", "FixedFileVersion=1,2,x,4", {"", "0.0.0.0", ""}},
            {"Windows line ends and spaces around the sign",
             "ProductName = Сеансор \r\nLegalCopyright=(c) A\r\nFileVersion=1.0\r\n",
             {"Сеансор", "1.0", "(c) A"}},
            {"a value may hold the sign itself",
             "LegalCopyright=a=b\nFileVersion=1",
             {"", "1", "a=b"}},
            {"comments, blank and keyless lines skipped",
             "# ProductName=no\n\n=orphan\nnoise\nProductName=yes\nFileVersion=1",
             {"yes", "1", ""}},
            {"keys are case-sensitive", "productname=x\nFileVersion=1", {"", "1", ""}},
    };
    for (const TRow &row : rows) {
        // Names the failing case, since every row fails on the same line below.
        SCOPED_TRACE(row.Case);
        EXPECT_EQ(ParseVersionInfo(row.Data), row.Expected);
    }
}

TEST(VersionInfo, ReadsWhatTheBuildEmbedded)
{
    const TVersionInfo info = ReadVersionInfo();
    EXPECT_EQ(info.ProductName, QString::fromUtf8(SEANSOR_PRODUCT_NAME));
    EXPECT_TRUE(info.FileVersion.startsWith(QStringLiteral(SEANSOR_VERSION ".")))
            << info.FileVersion.toStdString();
    EXPECT_FALSE(info.LegalCopyright.isEmpty());
}

TEST(VersionInfo, UnreadableDataGiveEmptyTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(ReadVersionInfo(dir.filePath("missing.txt")), TVersionInfo{});
    EXPECT_EQ(ReadVersionInfo(dir.path()), TVersionInfo{}) << "a folder is no data";
}
