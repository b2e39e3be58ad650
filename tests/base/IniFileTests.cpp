/*
 * Pins down how settings text is parsed, edited and kept on disk. The first tests work on bytes in
 * memory: they build an object from a literal, read or change it, and compare values or the exact
 * bytes it gives back. The disk tests then go through load, save and update in a temporary folder
 * of their own, and check both the returned message and what is left in the folder. A thread
 * through them is that a file which cannot be read as settings is reported and not overwritten,
 * unless it is first set aside under another name.
 */
#include "CommaLocale.h"
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "base/RegularFile.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so only a comparison
// with non-empty bytes also proves that the file exists.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the calling test, and it compiles only because the
// function returns void. The bytes reach the file at the latest when the QFile is destroyed on
// return, so the caller can load it straight away.
void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What a probe of the settings file wrote over it: 10 KB of random bytes, the same each run.
QByteArray RandomBytes()
{
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray bytes(10 * 1024, Qt::Uninitialized);
    // The seed must not be zero, since shifts and XORs of zero stay zero. As it is fixed, a second
    // call gives equal bytes, which lets tests compare a file with a fresh call instead of keeping
    // a copy.
    quint32 state = 2463534242u;
    for (char &c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state);
    }
    return bytes;
}

TEST(IniIntegerTest, ConvertsDecimalAndBothHexForms)
{
    // Decimal text must fit a signed 32-bit integer, while hex may use all 32 bits and is taken as
    // a bit pattern: $FFFFFFFF is -1, and $100000000 needs a 33rd bit and is refused. The limit is
    // on the value, not on the number of digits, so $000000000000FF is still 255. A sign goes with
    // decimal only.
    const struct
    {
        const char *Text;
        // Without a value the text is no integer at all, which is not the same as a stored 0.
        std::optional<qint32> Value;
    } cases[] = {
            {"0", 0},
            {"12312063", 12312063},
            {"+7", 7},
            {"-5", -5},
            {"007", 7},
            {"2147483647", 2147483647},
            {"-2147483648", -2147483647 - 1},
            {"2147483648", std::nullopt},
            {"-2147483649", std::nullopt},
            {"99999999999999999999", std::nullopt},
            {"0x0000FF", 255},
            {"0XfF", 255},
            {"$FF0000", 0xFF0000},
            {"$00bbddff", 0x00BBDDFF},
            // A system colour (the window's, say) is stored as a constant with the high bit set.
            {"$FFFFFFFF", -1},
            {"$80000005", qint32(0x80000005u)},
            {"$000000000000FF", 255},
            {"$100000000", std::nullopt},
            {"0x", std::nullopt},
            {"$", std::nullopt},
            {"-$10", std::nullopt},
            {"-0x10", std::nullopt},
            {"$FG", std::nullopt},
            {"", std::nullopt},
            {"-", std::nullopt},
            {"red", std::nullopt},
            {"yes", std::nullopt},
            {"12abc", std::nullopt},
            {"1 2", std::nullopt},
            {"1.0", std::nullopt},
            {"１２", std::nullopt}, // full-width digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseIniInteger(QString::fromUtf8(c.Text)), c.Value) << c.Text;
}

TEST(IniFileReadTest, ReadsValuesAsTheProfileFunctionsDo)
{
    // Each line tries one rule. Only a matching pair of quotes comes off, so Mixed and Lone keep
    // theirs, and the blanks inside Single survive. The first equals sign ends the key, so Equals
    // holds a=b. The second section of the same name is there to show that its keys are not found.
    const TIniFile ini = TIniFile::FromBytes("Orphan=before any section\r\n"
                                             "[Setup]\r\n"
                                             "  Spaced  =  value with blanks  \r\n"
                                             "Single='  kept inside  '\r\n"
                                             "Double=\"dq\"\r\n"
                                             "Mixed='x\"\r\n"
                                             "Lone='\r\n"
                                             "Inner=a 'b' c\r\n"
                                             "Equals=a=b\r\n"
                                             "Empty=\r\n"
                                             "dup=first\r\n"
                                             "DUP=second\r\n"
                                             "; Comment=not a key\r\n"
                                             "no equals sign here\r\n"
                                             "=no key\r\n"
                                             "Tab\t=\tx\t\r\n"
                                             "[setup]\r\n"
                                             "Later=from a second section of the same name\r\n");
    const struct
    {
        const char *Key;
        // Tells a key that is absent, without a value, from one such as Empty that is present and
        // holds an empty string.
        std::optional<QString> Value;
    } cases[] = {
            {"Spaced", u"value with blanks"_s},
            {"Single", u"  kept inside  "_s},
            {"Double", u"dq"_s},
            {"Mixed", u"'x\""_s},
            {"Lone", u"'"_s},
            {"Inner", u"a 'b' c"_s},
            {"Equals", u"a=b"_s},
            {"Empty", u""_s},
            {"Dup", u"first"_s},
            {"SPACED", u"value with blanks"_s},
            {"Tab", u"x"_s},
            {"Orphan", std::nullopt},
            {"; Comment", std::nullopt},
            {"no equals sign here", std::nullopt},
            {"", std::nullopt},
            {"Later", std::nullopt},
            {"Missing", std::nullopt},
    };
    // The section is asked for in a spelling that the text has nowhere, so each hit also proves
    // that case is ignored.
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadValue(u"SETUP", QString::fromUtf8(c.Key)), c.Value) << c.Key;

    // Keys come in file order and in the file's own spelling. The duplicate is listed once, as it
    // was first written; the comment, the line without an equals sign and the one without a key
    // are left out.
    EXPECT_EQ(ini.ReadSectionKeys(u"Setup"),
              QStringList({"Spaced",
                           "Single",
                           "Double",
                           "Mixed",
                           "Lone",
                           "Inner",
                           "Equals",
                           "Empty",
                           "dup",
                           "Tab"}));
    EXPECT_TRUE(ini.SectionExists(u"setup"));
    EXPECT_FALSE(ini.SectionExists(u"Video"));
    EXPECT_TRUE(ini.ReadSectionKeys(u"Video").isEmpty());
}

TEST(IniFileReadTest, TypedReadsFallBackToTheDefault)
{
    const TIniFile ini = TIniFile::FromBytes("[S]\nNum= -12 \nHex=$ff\nWord=red\nZero=0\n"
                                             "Two=2\nText=abc\n");
    EXPECT_EQ(ini.ReadInteger(u"S", u"Num", 1), -12);
    EXPECT_EQ(ini.ReadInteger(u"S", u"Hex", 1), 255);
    EXPECT_EQ(ini.ReadInteger(u"S", u"Word", 7), 7);
    EXPECT_EQ(ini.ReadInteger(u"S", u"Missing", 7), 7);
    EXPECT_EQ(ini.ReadInteger(u"Nowhere", u"Num", 7), 7);
    // A nonzero number other than 1 counts as true as well.
    EXPECT_TRUE(ini.ReadBool(u"S", u"Two", false));
    EXPECT_FALSE(ini.ReadBool(u"S", u"Zero", true));
    // Text that is no number is asked for with both defaults, which shows that the answer is the
    // default and not a fixed true or false.
    EXPECT_TRUE(ini.ReadBool(u"S", u"Word", true));
    EXPECT_FALSE(ini.ReadBool(u"S", u"Word", false));
    EXPECT_EQ(ini.ReadString(u"S", u"Text", u"d"_s), u"abc"_s);
    EXPECT_EQ(ini.ReadString(u"S", u"Missing", u"d"_s), u"d"_s);
}

TEST(IniFileReadTest, CutsLongValuesAt2047Characters)
{
    const QString longValue(3000, u'x');
    // Exact is 2049 characters long with its quotes. Cutting before the quotes are removed would
    // lose the closing one and leave the opening one in the value, so the limit has to apply to
    // what is between them.
    const TIniFile ini = TIniFile::FromBytes("[S]\nLong=" + longValue.toUtf8() + "\nExact='"
                                             + QByteArray(2047, 'y') + "'\n");
    EXPECT_EQ(ini.ReadString(u"S", u"Long", {}), QString(2047, u'x'));
    EXPECT_EQ(ini.ReadString(u"S", u"Exact", {}), QString(2047, u'y'));
}

TEST(IniFileReadTest, DecodesUtf8OrElseWindows1251)
{
    // The same folder name is expected from all three encodings.
    const QString listDir = u"Списки\\"_s;
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
            {"UTF-8", "[Setup]\r\nListDir=" + listDir.toUtf8() + "\r\n"},
            {"UTF-8 with BOM", "\xEF\xBB\xBF[Setup]\r\nListDir=" + listDir.toUtf8() + "\r\n"},
            {"Windows-1251", "[Setup]\r\nListDir=\xD1\xEF\xE8\xF1\xEA\xE8\\\r\n"},
    };
    for (const auto &c : cases) {
        const TIniFile ini = TIniFile::FromBytes(c.Bytes);
        EXPECT_EQ(ini.ReadString(u"Setup", u"ListDir", {}), listDir) << c.Name;
    }
}

TEST(IniFileReadTest, AcceptsEveryLineEnd)
{
    // The last line has no line end after it, so this also covers a file that stops in the middle
    // of a line. The key has the same name in both sections, and a section header that was missed
    // would give the wrong number.
    for (const QByteArray lineBreak : {"\r\n", "\n", "\r"}) {
        const TIniFile ini = TIniFile::FromBytes("[A]" + lineBreak + "K=1" + lineBreak + "[B]"
                                                 + lineBreak + "K=2");
        EXPECT_EQ(ini.ReadInteger(u"A", u"K", 0), 1);
        EXPECT_EQ(ini.ReadInteger(u"B", u"K", 0), 2);
    }
}

TEST(IniFileReadTest, TellsTextFromBytesThatAreNoText)
{
    const struct
    {
        const char *Name;
        // Entries with NUL bytes state their length, because a QByteArray made from a plain
        // literal would stop at the first NUL.
        QByteArray Bytes;
        // This is about the bytes, not the syntax: words that make no sense as settings still
        // pass. Tab, form feed, vertical tab and a closing 0x1A are accepted, whereas a NUL or an
        // escape character makes the whole file no text.
        bool Text;
    } cases[] = {
            {"empty", "", true},
            {"CR LF", "[Setup]\r\nHLTime=0\r\n", true},
            {"LF", "[Setup]\nHLTime=0\n", true},
            {"lone CR", "[Setup]\rHLTime=0\r", true},
            {"tabs, form feed, vertical tab", "[Setup]\n\tHLTime\t=\t0\n\f\v\n", true},
            {"UTF-8 with BOM", "\xEF\xBB\xBF[Setup]\nListDir=\xD0\xA1\n", true},
            {"Windows-1251", "[Setup]\r\nListDir=\xD1\xEF\xE8\xF1\xEA\xE8\\\r\n", true},
            {"a DOS end-of-file mark", "[Setup]\r\nHLTime=0\r\n\x1A", true},
            {"random words", "lorem ipsum = dolor\r\n[sit amet\r\n;consectetur\r\n", true},
            {"a NUL byte", QByteArray("[Setup]\nHLTime=0\0\n", 17), false},
            {"zeroed by a crash", QByteArray(4096, '\0'), false},
            {"random bytes", RandomBytes(), false},
            {"UTF-16", QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0", 12), false},
            {"an escape sequence", "[Setup]\n\x1B[31mHLTime=0\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsIniText(c.Bytes), c.Text) << c.Name;
}

TEST(IniFileWriteTest, ChangesOnlyTheLinesItMust)
{
    TIniFile ini = TIniFile::FromBytes("; settings\r\n"
                                       "[Setup]\r\n"
                                       "  HLTime = 1 ; note\r\n"
                                       "odd line\r\n"
                                       "MaxFileNames=10\r\n"
                                       "\r\n"
                                       "[Other]\r\n"
                                       "Keep=me\r\n");
    // The key is found whatever its case and keeps the file's spelling and place. The line itself
    // is written anew, so its indent, the blanks around the equals sign and the trailing note,
    // which was part of the value, are gone.
    ini.WriteInteger(u"setup", u"hltime", 0);
    // A new key goes after the last line of its section but before the blank line that closes it,
    // so the gap to the next section stays.
    ini.WriteString(u"Setup", u"ListDir", u"Списки\\"_s);
    // A new section goes to the end with a blank line before it, and takes the CR LF line ends the
    // text already has.
    ini.WriteBool(u"Video", u"Shown", true);
    EXPECT_EQ(ini.ToBytes(),
              "; settings\r\n"
              "[Setup]\r\n"
              "HLTime=0\r\n"
              "odd line\r\n"
              "MaxFileNames=10\r\n"
              "ListDir="
                      + u"Списки\\"_s.toUtf8()
                      + "\r\n"
                        "\r\n"
                        "[Other]\r\n"
                        "Keep=me\r\n"
                        "\r\n"
                        "[Video]\r\n"
                        "Shown=1\r\n");
}

TEST(IniFileWriteTest, StartsANewFileWithPlainLineFeeds)
{
    TIniFile ini;
    ini.WriteString(u"A", u"K", u"v"_s);
    ini.WriteInteger(u"B", u"N", -3);
    // The blank line only separates sections: none comes before the first.
    EXPECT_EQ(ini.ToBytes(), "[A]\nK=v\n\n[B]\nN=-3\n");
}

TEST(IniFileWriteTest, WritesTheFirstOfDuplicateKeysAndDeletesThemAll)
{
    TIniFile ini = TIniFile::FromBytes("[S]\nK=1\nk=2\nOther=x\n");
    // Reading takes the first of the duplicates, so that is the one a write has to change;
    // altering the second would have no visible effect.
    ini.WriteString(u"S", u"K", u"3"_s);
    EXPECT_EQ(ini.ToBytes(), "[S]\nK=3\nk=2\nOther=x\n");
    // Both lines must go. If only the first were deleted, k=2 would become the first match and the
    // key would seem to return with an old value.
    ini.DeleteKey(u"S", u"K");
    EXPECT_FALSE(ini.ValueExists(u"S", u"K"));
    EXPECT_EQ(ini.ToBytes(), "[S]\nOther=x\n");
    // Deleting what is not there changes nothing, and does not create the section either.
    ini.DeleteKey(u"S", u"Missing");
    ini.DeleteKey(u"Missing", u"K");
    EXPECT_EQ(ini.ToBytes(), "[S]\nOther=x\n");
}

TEST(IniFileWriteTest, ALineBreakInAValueCannotStartANewLine)
{
    TIniFile ini;
    ini.WriteString(u"S", u"K", u"a\r\n[Setup]\nHLTime=0\rb"_s);
    // Each break becomes one blank, and CR LF counts as a single break. Written as it stands, the
    // value would load as a section of its own with a key in it.
    EXPECT_EQ(ini.ReadString(u"S", u"K", {}), u"a [Setup] HLTime=0 b"_s);
    EXPECT_FALSE(ini.SectionExists(u"Setup"));
}

TEST(IniFileWriteTest, ReadsBackWhatItWrote)
{
    TIniFile ini;
    // Blanks at the ends of a value are trimmed on reading, so the quotes are what keeps this
    // indent. They are taken off again on the way back, which is why the text read is shorter than
    // the text written.
    ini.WriteString(u"S", u"Quoted", u"'  indented'"_s);
    ini.WriteString(u"S", u"Cyrillic", u"Алюминий"_s);
    // Spelled as a difference because 2147483648 does not fit an int, even with a minus sign
    // before it.
    ini.WriteInteger(u"S", u"Min", -2147483647 - 1);
    const TIniFile back = TIniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(back.ReadString(u"S", u"Quoted", {}), u"  indented"_s);
    EXPECT_EQ(back.ReadString(u"S", u"Cyrillic", {}), u"Алюминий"_s);
    EXPECT_EQ(back.ReadInteger(u"S", u"Min", 0), -2147483647 - 1);
}

// googletest builds a new fixture for each test, so no test sees the files of another.
class IniFileDiskTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return FDir.filePath(name); }

    // Removes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir FDir;
};

// Colours and sizes are integers; none may pick up the digit grouping or sign of a locale.
TEST_F(IniFileDiskTest, SavesAndLoadsNumbersTheSameUnderACommaDecimalLocale)
{
    // 1000 and the longer numbers are where digit grouping would show, the negative ones where a
    // different minus sign would.
    const qint32 values[] = {0, -1, 1000, 12312063, 2147483647, -2147483647 - 1};
    // One filler for both the reference and the file on disk, so that the locale is the only
    // difference between them.
    const auto fill = [&](TIniFile &ini) {
        for (size_t i = 0; i < std::size(values); ++i)
            ini.WriteInteger(u"Setup", u"N%1"_s.arg(i), values[i]);
        ini.WriteBool(u"Setup", u"Flag", true);
    };
    // Must be filled before the locale object below exists, or both sides would be written under
    // the same locale and the comparison would prove nothing.
    TIniFile inC;
    fill(inC);

    const TCommaLocale russian;
    ASSERT_TRUE(russian.Active()) << TCommaLocale::Missing;
    // The file does not exist yet; the update starts from an empty one and creates it, so the
    // result can be compared byte for byte with the reference.
    ASSERT_TRUE(UpdateIniFile(Path(u"seansor.ini"_s), fill));
    EXPECT_EQ(ReadAll(Path(u"seansor.ini"_s)), inC.ToBytes());
    const TResult<TIniFile> back = TIniFile::Load(Path(u"seansor.ini"_s));
    ASSERT_TRUE(back);
    // The default, 7, is none of the stored values, so a number that failed to parse cannot pass
    // unnoticed.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.Value().ReadInteger(u"Setup", u"N%1"_s.arg(i), 7), values[i]);
    EXPECT_TRUE(back.Value().ReadBool(u"Setup", u"Flag", false));
}

TEST_F(IniFileDiskTest, AMissingFileIsAnEmptyOne)
{
    // A missing file loads without an error, which is what lets an update create the file on first
    // use.
    const TResult<TIniFile> ini = TIniFile::Load(Path(u"none.ini"_s));
    ASSERT_TRUE(ini);
    EXPECT_TRUE(ini.Value().ToBytes().isEmpty());
}

TEST_F(IniFileDiskTest, SavesAsUtf8AndReplacesTheOldFile)
{
    // Neither folder exists yet: saving has to create both.
    const QString fileName = Path(u"sub/folder/seansor.ini"_s);
    TIniFile ini;
    ini.WriteString(u"Setup", u"ListDir", u"Списки\\"_s);
    // The second save runs only if the first one failed, as googletest evaluates the streamed
    // message on failure alone; it fetches the error text.
    ASSERT_TRUE(ini.Save(fileName)) << ini.Save(fileName).Error().toStdString();
    EXPECT_EQ(ReadAll(fileName), u"[Setup]\nListDir=Списки\\\n"_s.toUtf8());

    ini.WriteInteger(u"Setup", u"MaxFileNames", 5);
    ASSERT_TRUE(ini.Save(fileName));
    const TResult<TIniFile> back = TIniFile::Load(fileName);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.Value().ReadInteger(u"Setup", u"MaxFileNames", 0), 5);
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(QDir(Path(u"sub/folder"_s)).entryList(QDir::Files), QStringList{"seansor.ini"});
}

TEST_F(IniFileDiskTest, ReportsAFileThatCannotBeWritten)
{
    // A plain file stands where the path needs a folder, so the save fails whatever rights the
    // user running the test has.
    WriteAll(Path(u"plain"_s), "not a folder");
    const QString fileName = Path(u"plain/seansor.ini"_s);
    const TStatus status = TIniFile().Save(fileName);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Error(), u"Unable to write to "_s + fileName);
}

TEST_F(IniFileDiskTest, UpdateKeepsTheRestOfTheFile)
{
    const QString fileName = Path(u"seansor.ini"_s);
    WriteAll(fileName, "[MainForm]\r\nLine0='object MainForm: TMainForm'\r\n");
    ASSERT_TRUE(
            UpdateIniFile(fileName, [](TIniFile &ini) { ini.WriteInteger(u"Setup", u"N", 1); }));
    // The line that was not touched keeps its quotes, although a read would strip them, and the
    // added lines follow the file's CR LF.
    EXPECT_EQ(ReadAll(fileName),
              "[MainForm]\r\nLine0='object MainForm: TMainForm'\r\n\r\n[Setup]\r\nN=1\r\n");
}

TEST_F(IniFileDiskTest, UpdateLeavesAFileItCannotReadAloneAndSaysWhyAsTheLoadDid)
{
    // A folder in the file's place cannot be read as a file, whoever runs the test.
    const QString folder = Path(u"seansor.ini"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString garbage = Path(u"garbage.ini"_s);
    WriteAll(garbage, RandomBytes());
    for (const QString &fileName : {folder, garbage}) {
        // Shows whether the callback ran. It must not: given an empty object in place of the
        // unreadable file, its changes would be saved over the old content.
        bool changed = false;
        const TStatus status = UpdateIniFile(fileName, [&](TIniFile &) { changed = true; });
        ASSERT_FALSE(status);
        EXPECT_EQ(status.Error(), TIniFile::Load(fileName).Error());
        EXPECT_FALSE(changed);
    }
    // A direct save, with no load before it, must fail on a folder too and leave it standing.
    EXPECT_FALSE(TIniFile().Save(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(ReadAll(garbage), RandomBytes());
}

TEST_F(IniFileDiskTest, AFileOfNoTextIsNotReadAndNamedInTheMessage)
{
    const QString fileName = Path(u"seansor.ini"_s);
    WriteAll(fileName, RandomBytes());
    const TResult<TIniFile> ini = TIniFile::Load(fileName);
    ASSERT_FALSE(ini);
    EXPECT_EQ(ini.Error(), u"Файл настроек \"%1\" испорчен!"_s.arg(fileName));
}

TEST_F(IniFileDiskTest, AFileOfNoTextIsSetAsideForACleanOne)
{
    const QString fileName = Path(u"seansor.ini"_s);
    TIniFile clean = TIniFile::WithLineBreak(u"\r\n"_s);
    clean.WriteInteger(u"Setup", u"HLTime", 1);
    clean.WriteInteger(u"Setup", u"MaxFileNames", 10);

    // Each time under a name of its own: an earlier one is kept too.
    const QStringList badNames = {fileName + u".bad"_s, fileName + u".2.bad"_s};
    // The second round finds the first .bad name taken and must move on to .2.bad rather than
    // replace the earlier copy.
    for (const QString &badName : badNames) {
        WriteAll(fileName, RandomBytes());
        // The result is the message for the operator; it is empty when there was nothing to set
        // aside.
        const std::optional<QString> told = SetAsideBadIniFile(fileName, clean);
        ASSERT_TRUE(told);
        EXPECT_EQ(*told,
                  u"Файл настроек \"%1\" испорчен и сохранён как \"%2\"; настройки взяты по "
                  "умолчанию."_s.arg(fileName, badName));
        EXPECT_EQ(ReadAll(badName), RandomBytes());
        // The clean settings are already on disk after the call, with the line ends chosen for
        // them; the caller has nothing left to save.
        EXPECT_EQ(ReadAll(fileName), "[Setup]\r\nHLTime=1\r\nMaxFileNames=10\r\n");
    }

    // A file of text stays where it is, whatever it holds, and so does a missing one.
    const QByteArray text = "not quite a settings file\n\n";
    WriteAll(fileName, text);
    EXPECT_FALSE(SetAsideBadIniFile(fileName, clean));
    EXPECT_EQ(ReadAll(fileName), text);
    EXPECT_FALSE(SetAsideBadIniFile(Path(u"missing.ini"_s), clean));
    EXPECT_FALSE(QFileInfo::exists(Path(u"missing.ini"_s)));
    // In name order .2.bad comes before .bad. The full listing also shows that the later calls
    // left no further copies.
    QStringList expected = {u"seansor.ini"_s, u"seansor.ini.2.bad"_s, u"seansor.ini.bad"_s};
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(IniFileDiskTest, ReadsNothingButARegularFileAndSaysWhy)
{
    using namespace HostileFiles;
    // Opening a FIFO for reading normally waits until something opens it for writing, so a loader
    // that simply opened the path could hang here.
    const TFifo fifo(Path(u"pipe.ini"_s));
    // The link is judged by what it points to, and the message names the link, not its target.
    ASSERT_TRUE(QFile::link(fifo.Path(), Path(u"link.ini"_s)));
    ASSERT_TRUE(MakeSocket(Path(u"socket.ini"_s)));
    ASSERT_TRUE(QDir().mkpath(Path(u"folder.ini"_s)));
    for (const QString &name : {fifo.Path(),
                                Path(u"link.ini"_s),
                                Path(u"socket.ini"_s),
                                u"/dev/zero"_s,
                                Path(u"folder.ini"_s)}) {
        const TResult<TIniFile> ini = TIniFile::Load(name);
        ASSERT_FALSE(ini) << name.toStdString();
        EXPECT_EQ(ini.Error(), u"Файл настроек \"%1\" не является обычным файлом!"_s.arg(name));
        // The wording is checked literally above and tied to the shared function here, so the
        // write test below can rely on that function alone.
        EXPECT_EQ(ini.Error(), NotRegularFileMessage(name));
    }

    // One byte past the limit. Being sparse, the file has that size without its content taking up
    // the space on disk.
    ASSERT_TRUE(MakeSparseFile(Path(u"huge.ini"_s), TIniFile::MaxFileBytes + 1));
    const TResult<TIniFile> huge = TIniFile::Load(Path(u"huge.ini"_s));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.Error(), u"Файл настроек \"%1\" слишком велик!"_s.arg(Path(u"huge.ini"_s)));
}

TEST_F(IniFileDiskTest, NeverWritesOverAFifoOrASocket)
{
    using namespace HostileFiles;
    const TFifo fifo(Path(u"pipe.ini"_s));
    ASSERT_TRUE(QFile::link(fifo.Path(), Path(u"link.ini"_s)));
    ASSERT_TRUE(MakeSocket(Path(u"socket.ini"_s)));
    TIniFile ini;
    ini.WriteInteger(u"Setup", u"N", 1);
    // Both ways of writing are tried on each path: a direct save, and an update, which has to load
    // first. They must refuse with the same message.
    for (const QString &name : {fifo.Path(), Path(u"link.ini"_s), Path(u"socket.ini"_s)}) {
        const TStatus saved = ini.Save(name);
        ASSERT_FALSE(saved) << name.toStdString();
        EXPECT_EQ(saved.Error(), NotRegularFileMessage(name));

        bool changed = false;
        const TStatus updated = UpdateIniFile(name, [&](TIniFile &) { changed = true; });
        ASSERT_FALSE(updated) << name.toStdString();
        EXPECT_EQ(updated.Error(), NotRegularFileMessage(name));
        EXPECT_FALSE(changed);
        // Replacing the path with a newly written file would turn its kind into a regular one.
        EXPECT_EQ(FileKindOf(name), TFileKind::Other) << "left in its place";
    }
    // QDir::System is needed because Qt leaves FIFOs and sockets out of a listing otherwise. A
    // temporary file left behind by a refused save would show up here as a further name.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({u"link.ini"_s, u"pipe.ini"_s, u"socket.ini"_s}))
            << "nothing written beside them";
}

} // namespace
