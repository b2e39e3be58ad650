/*
 * Pins down the text form of a playlist from both sides, the exact bytes the writer gives and what
 * the reader accepts or refuses with which message, then does the same through real files.
 * WorkedExample builds the clips and WorkedExampleText holds their bytes; the writer, reader, file
 * and locale tests compare against that pair. Describe turns clips into strings, so that two
 * playlists can be compared and a mismatch printed. Tables of cases cover the single rules, while
 * TRandomPlayList supplies seeded playlists for rounds of write, read and write again. The file
 * tests create what they need in a temporary directory made anew for each test.
 */
#include "CommaLocale.h"
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "base/ObjectText.h"
#include "base/RegularFile.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Ends each line with CR LF, the last one included, so an expected text built here also demands a
// line break after the final "end".
QByteArray Lines(std::initializer_list<QByteArray> lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

// One line per item: the eight properties, date-times as the writer shows them.
QStringList Describe(const TPlayList &playList)
{
    // Covers the clips alone: the playlist's own Name and FileName are not in the result, so tests
    // that care about them compare them separately.
    QStringList items;
    for (const TClip &item : playList.Clips) {
        // Date-times go through FormatDateTime and so compare by their 18 decimals; two doubles
        // that differ further down count as equal here, as they do in the file.
        items << QStringList{item.Active ? u"True"_s : u"False"_s,
                             item.Caption,
                             item.FileName,
                             item.Schedule ? u"True"_s : u"False"_s,
                             QString::fromLatin1(FormatDateTime(item.FirstRun)),
                             QString::number(item.RepCount),
                             QString::number(item.Interval),
                             QString::fromLatin1(FormatDateTime(item.Duration))}
                         .join(u'|');
    }
    return items;
}

// Reads a text that is expected to be valid. A failure is recorded without stopping the test,
// because ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<TPlayList> Read(const QByteArray &text)
{
    auto result = ReadPlayListText(text);
    EXPECT_TRUE(result.IsOk()) << result.Error().toStdString();
    // After a failed read the caller still gets a playlist, an empty one, so that it can
    // dereference the pointer.
    return result ? result.TakeValue() : std::make_unique<TPlayList>();
}

// Chosen to meet two writer rules at once: its 80 characters exceed the 64 that fit on a property
// line, and the apostrophe has to be written as #39 outside the quotes.
const QString LongFileName
        = u"D:\\Video\\Today's news\\morning edition 2008-05-12, studio camera 2, final cut.avi"_s;

// Date-times are counted in days: 30.0 / 86400 is thirty seconds, 5.0 / 1440 is five minutes, and
// 0.375 is 9:00, since 0.375 * 24 = 9. The first clip leaves its schedule fields at their defaults
// to show how those are written.
std::unique_ptr<TPlayList> WorkedExample()
{
    auto playList = std::make_unique<TPlayList>();
    TClip &intro = playList->Clips.emplace_back();
    intro.Active = true;
    intro.Caption = u"Заставка"_s;
    intro.FileName = u"D:\\Video\\intro.avi"_s;
    intro.Duration = 30.0 / 86400;
    TClip &news = playList->Clips.emplace_back();
    news.Active = true;
    news.Caption = u"Новости 9:00"_s;
    news.FileName = LongFileName;
    news.Schedule = true;
    news.FirstRun = 0.375;
    news.RepCount = 4;
    news.Interval = 60;
    news.Duration = 5.0 / 1440;
    return playList;
}

// The first item has no FirstRun line because a zero date-time is left out, while False and 0 are
// written. Cyrillic letters appear as decimal UTF-16 codes, such as #1047 for З, which keeps the
// text pure ASCII. The long name breaks after 64 characters, counted in the string itself and not
// in its quoted form, leaving 16 for the second piece.
const QByteArray WorkedExampleText = Lines({
        "object TPlayList",
        "  AVIList = <",
        "    item",
        "      Active = True",
        "      Caption = #1047#1072#1089#1090#1072#1074#1082#1072",
        "      FileName = 'D:\\Video\\intro.avi'",
        "      Schedule = False",
        "      RepCount = 0",
        "      Interval = 0",
        "      Duration = 0.000347222222222222",
        "    end",
        "    item",
        "      Active = True",
        "      Caption = #1053#1086#1074#1086#1089#1090#1080' 9:00'",
        "      FileName = ",
        "        'D:\\Video\\Today'#39's news\\morning edition 2008-05-12, studio camera ' +",
        "        '2, final cut.avi'",
        "      Schedule = True",
        "      FirstRun = 0.375000000000000000",
        "      RepCount = 4",
        "      Interval = 60",
        "      Duration = 0.003472222222222222",
        "    end>",
        "end",
});

TEST(PlayListWriterTest, WritesTheWorkedExampleByteForByte)
{
    // The expected text has the break after character 64 built in, so a changed name must be
    // noticed here before the byte comparison becomes puzzling.
    ASSERT_EQ(LongFileName.size(), 80);
    const auto playList = WorkedExample();
    EXPECT_EQ(WritePlayListText(*playList), WorkedExampleText);
}

// Goes the other way from the same text, then writes the result again, so that reader and writer
// are held to one and the same form.
TEST(PlayListReaderTest, ReadsTheWorkedExampleBack)
{
    const auto read = Read(WorkedExampleText);
    EXPECT_EQ(Describe(*read), Describe(*WorkedExample()));
    EXPECT_EQ(read->Clips[1].FileName, LongFileName);
    // 0.375 is a sum of powers of two (1/4 + 1/8), so the decimal text gives back exactly the same
    // double and plain equality is right.
    EXPECT_EQ(read->Clips[1].FirstRun, 0.375);
    EXPECT_EQ(WritePlayListText(*read), WorkedExampleText);
}

TEST(PlayListWriterTest, WritesAnEmptyPlayListOnThreeLines)
{
    EXPECT_EQ(WritePlayListText(TPlayList()), Lines({"object TPlayList", "  AVIList = <>", "end"}));
}

// The root property must follow the closing ">" whether the list is empty or not, so both forms
// are checked. The second also shows a clip left at its defaults: four lines, with no Caption,
// FileName, FirstRun or Duration.
TEST(PlayListWriterTest, WritesTheRootFileNameAfterTheListWhenSet)
{
    TPlayList playList;
    playList.FileName = u"x.apl"_s;
    EXPECT_EQ(WritePlayListText(playList),
              Lines({"object TPlayList", "  AVIList = <>", "  FileName = 'x.apl'", "end"}));
    playList.Clips.emplace_back();
    EXPECT_EQ(WritePlayListText(playList),
              Lines({"object TPlayList",
                     "  AVIList = <",
                     "    item",
                     "      Active = False",
                     "      Schedule = False",
                     "      RepCount = 0",
                     "      Interval = 0",
                     "    end>",
                     "  FileName = 'x.apl'",
                     "end"}));
}

// Builds the properties of a clip that is at its defaults except for the inserted lines. Caption
// and FileName belong after Active, FirstRun after Schedule; Duration comes after Interval, so a
// caller appends it to the result. Inserted text must bring its own indentation and line breaks.
QByteArray ItemProperties(const QByteArray &afterActive, const QByteArray &afterSchedule = {})
{
    return "      Active = False\r\n" + afterActive + "      Schedule = False\r\n" + afterSchedule
           + "      RepCount = 0\r\n      Interval = 0\r\n";
}

// Each case starts from a new clip, changes one thing and states the property lines that must
// result. The pair of 64 and 65 characters marks the boundary: 64 stay beside the name, one more
// moves the whole value to the following lines, cut after 64.
TEST(PlayListWriterTest, WritesEachItemPropertyByItsRule)
{
    // Some setters capture this by reference, so it has to outlive the table below.
    const QByteArray x64(64, 'x');
    const struct
    {
        const char *Name;
        // A std::function, because each lambda has its own type and some of them capture while
        // others do not.
        std::function<void(TClip &)> Set;
        QByteArray Properties;
    } cases[] = {
            {"a new item writes only Booleans and integers", [](TClip &) {}, ItemProperties({})},
            {"64 characters stay on the property line",
             [&](TClip &i) { i.Caption = QString::fromLatin1(x64); },
             ItemProperties("      Caption = '" + x64 + "'\r\n")},
            {"65 characters move to the next lines",
             [&](TClip &i) { i.Caption = QString::fromLatin1(x64 + "y"); },
             ItemProperties("      Caption = \r\n        '" + x64 + "' +\r\n        'y'\r\n")},
            {"65 Cyrillic letters",
             [](TClip &i) { i.Caption = QString(65, u'Я'); },
             ItemProperties("      Caption = \r\n        " + "#1071"_ba.repeated(64)
                            + " +\r\n        #1071\r\n")},
            {"an apostrophe",
             [](TClip &i) { i.Caption = u"It's"_s; },
             ItemProperties("      Caption = 'It'#39's'\r\n")},
            {"a tab",
             [](TClip &i) { i.FileName = u"a\tb"_s; },
             ItemProperties("      FileName = 'a'#9'b'\r\n")},
            {"exactly one half",
             [](TClip &i) { i.FirstRun = 0.5; },
             ItemProperties({}, "      FirstRun = 0.500000000000000000\r\n")},
            {"a negative date-time",
             [](TClip &i) { i.FirstRun = -1.25; },
             ItemProperties({}, "      FirstRun = -1.250000000000000000\r\n")},
            {"negative zero and values too small to show count as zero",
             [](TClip &i) {
                 // Negative zero equals zero, and 1e-19 rounds to nothing at 18 decimals. Writing
                 // either would give a line of zeros, so both lines are dropped just as for a
                 // plain zero.
                 i.FirstRun = -0.0;
                 i.Duration = 1e-19;
             },
             ItemProperties({})},
            {"the Duration line comes last",
             [](TClip &i) { i.Duration = 1.0; },
             ItemProperties({}) + "      Duration = 1.000000000000000000\r\n"},
    };
    // Puts the case's properties into the fixed frame of a list with one item; the whole text is
    // compared, so a stray line anywhere fails too.
    for (const auto &c : cases) {
        TPlayList playList;
        c.Set(playList.Clips.emplace_back());
        EXPECT_EQ(WritePlayListText(playList),
                  "object TPlayList\r\n  AVIList = <\r\n    item\r\n" + c.Properties
                          + "    end>\r\nend\r\n")
                << c.Name;
    }
}

// The lowest 32-bit value is the delicate one: its magnitude, 2147483648, does not fit in a
// qint32, so code that negates first and then prints would go wrong.
TEST(PlayListWriterTest, WritesEveryIntegerInDecimal)
{
    TPlayList playList;
    TClip &item = playList.Clips.emplace_back();
    item.RepCount = std::numeric_limits<qint32>::min();
    item.Interval = std::numeric_limits<qint32>::max();
    const QByteArray text = WritePlayListText(playList);
    EXPECT_TRUE(text.contains("      RepCount = -2147483648\r\n      Interval = 2147483647\r\n"));
}

// Reading.

QByteArray PlayListWith(const QByteArray &body)
{
    return "object TPlayList\r\n" + body + "end\r\n";
}

// The reader is deliberately wider than the writer: it takes texts in other layouts, cases and
// notations, and these cases fix what they mean.
TEST(PlayListReaderTest, AcceptsWhatTheWriterWouldNotProduce)
{
    // What Describe gives for a clip with no property set. Cases that expect it show that the
    // value they read is the same as leaving the property out.
    const QString defaults = u"False|||False|0.000000000000000000|0|0|0.000000000000000000"_s;
    const struct
    {
        const char *Name;
        // A QByteArray and not a char pointer, since one case contains NUL bytes and passes its
        // length, 33, explicitly; a C string would stop after "object".
        QByteArray Text;
        // One Describe line per clip in file order; an empty list means that the text is accepted
        // and yields no clips. The largest 64-bit integer shows up as 9223372036854776000 because
        // the nearest double is 2^63 and is printed with 16 significant digits followed by zeros.
        QStringList Items;
    } cases[] = {
            {"keywords and names in any case",
             "OBJECT tplaylist\r\n  avilist = < ITEM active = true CAPTION = 'a' END >\r\nEND",
             {u"True|a||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"inherited", "inherited TPlayList\r\n  AVIList = <item end>\r\nend", {defaults}},
            {"inline with a component name",
             "inline List: TPlayList\r\n  AVIList = <item end>\r\nend",
             {defaults}},
            {"zero as integer and as hexadecimal",
             PlayListWith("  AVIList = <item Duration = 0 FirstRun = $0 end>\r\n"),
             {defaults}},
            {"integers of any size as date-times",
             PlayListWith("  AVIList = <item FirstRun = 2 Duration = 9223372036854775807 end>\r\n"),
             {u"False|||False|2.000000000000000000|0|0|9223372036854776000.000000000000000000"_s}},
            {"exponents",
             PlayListWith("  AVIList = <item FirstRun = 25E-2 end>\r\n"),
             {u"False|||False|0.250000000000000000|0|0|0.000000000000000000"_s}},
            {"the 32-bit limits",
             PlayListWith(
                     "  AVIList = <item RepCount = -2147483648 Interval = 2147483647 end>\r\n"),
             {u"False|||False|0.000000000000000000|-2147483648|2147483647|0.000000000000000000"_s}},
            {"a text joined across lines",
             PlayListWith("  AVIList = <\r\n    item\r\n      Caption = 'ab' \r\n  +\r\n 'cd'\r\n  "
                          "  end>\r\n"),
             {u"False|abcd||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"item indexes are ignored and file order kept",
             PlayListWith("  AVIList = <\r\n    item [3] Caption = 'a' end\r\n    item [1] Caption "
                          "= 'b' end>\r\n"),
             {u"False|a||False|0.000000000000000000|0|0|0.000000000000000000"_s,
              u"False|b||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"the later of two values wins",
             PlayListWith("  AVIList = <item RepCount = 1 Active = True RepCount = 2 active = "
                          "false end>\r\n"),
             {u"False|||False|0.000000000000000000|2|0|0.000000000000000000"_s}},
            {"a second non-empty list replaces the first",
             PlayListWith("  AVIList = <item RepCount = 1 end item end>\r\n  AVIList = <item "
                          "RepCount = 2 end>\r\n"),
             {u"False|||False|0.000000000000000000|2|0|0.000000000000000000"_s}},
            {"an empty list keeps the items read before it",
             PlayListWith("  AVIList = <item RepCount = 1 end>\r\n  AVIList = <>\r\n"),
             {u"False|||False|0.000000000000000000|1|0|0.000000000000000000"_s}},
            {"the component's own properties",
             PlayListWith("  Tag = -5\r\n  Left = 100\r\n  Top = $10\r\n  Name = 'List'\r\n  "
                          "AVIList = <>\r\n"),
             {}},
            {"Windows-1251 bytes inside quotes",
             PlayListWith(
                     "  AVIList = <item Caption = '\xC7\xE0\xF1\xF2\xE0\xE2\xEA\xE0' end>\r\n"),
             {u"False|Заставка||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"codes of UTF-16",
             PlayListWith("  AVIList = <item Caption = #1047#1072'!' end>\r\n"),
             {u"False|За!||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"a code above 127 makes the quoted bytes Latin-1",
             PlayListWith("  AVIList = <item Caption = '\xC7'#1047 + '\xC7' end>\r\n"),
             {u"False|\u00C7ЗЗ||False|0.000000000000000000|0|0|0.000000000000000000"_s}},
            {"a nested object is checked and skipped",
             PlayListWith(
                     "  AVIList = <>\r\n  object Child: TUnknown\r\n    Foo = [a, b]\r\n  end\r\n"),
             {}},
            {"a NUL byte is a blank", QByteArray("object\0TPlayList AVIList = <>\0end", 33), {}},
            {"a line of 4095 bytes",
             PlayListWith("  AVIList = <>" + QByteArray(4095 - 14, ' ') + "\r\n"),
             {}},
            {"whatever follows the final end",
             PlayListWith("  AVIList = <item end>\r\n") + "'broken\r\n" + QByteArray(5000, '?'),
             {defaults}},
            {"a second object after the final end",
             PlayListWith("  AVIList = <>\r\n") + "object TForm\r\n  Foo = 1\r\nend\r\n",
             {}},
    };
    // Two kinds of case are easy to misread. Byte C7 is З in Windows-1251 but Ç in Latin-1, and a
    // code above 127 switches only the piece it stands in: '\xC7'#1047 gives ÇЗ, while the '\xC7'
    // after the plus is again З. A second non-empty list replaces the earlier clips, but an empty
    // one leaves them in place.
    for (const auto &c : cases) {
        auto result = ReadPlayListText(c.Text);
        // Fatal on purpose: the next line dereferences the value, which a failed result does not
        // have.
        ASSERT_TRUE(result.IsOk()) << c.Name << ": " << result.Error().toStdString();
        EXPECT_EQ(Describe(*result.Value()), c.Items) << c.Name;
    }
}

// A component name can come from the header, before the colon, or from a Name property; the second
// text has no name in its header, so the property supplies it.
TEST(PlayListReaderTest, KeepsTheNamesItIsGiven)
{
    EXPECT_EQ(Read("object List: TPlayList\r\n  AVIList = <>\r\nend")->Name, u"List"_s);
    const auto named = Read(PlayListWith("  Name = 'Other'\r\n  FileName = 'x.apl'\r\n"));
    EXPECT_EQ(named->Name, u"Other"_s);
    EXPECT_EQ(named->FileName, u"x.apl"_s);
}

// Reading has two stages. Syntax is checked over the whole text first, and its messages give a
// line number or the bad number itself; then classes and properties are matched in file order, and
// those messages give a path instead.
TEST(PlayListReaderTest, FailsWithTheMessageOfTheFirstFault)
{
    const QByteArray item = "  AVIList = <\r\n    item\r\n";
    const struct
    {
        QByteArray Text;
        QString Error;
    } cases[] = {
            // Syntax, found in a first pass over the whole text.
            {"", u"OBJECT expected on line 1"_s},
            {"\xEF\xBB\xBFobject TPlayList\r\nend", u"OBJECT expected on line 1"_s},
            {"TPF0\tTPlayList\0\0"_ba, u"OBJECT expected on line 1"_s},
            {PlayListWith("  AVIList = <\r\n    element\r\n    end>\r\n"),
             u"item expected on line 3"_s},
            {PlayListWith("  AVIList <>\r\n"), u"''='' expected on line 2"_s},
            {PlayListWith("  AVIList = < item [3 end>\r\n"), u"'']'' expected on line 2"_s},
            {PlayListWith("  AVIList = < item [x] end>\r\n"), u"Number expected on line 2"_s},
            {PlayListWith(item + "      5 = 1\r\n    end>\r\n"),
             u"Identifier expected on line 4"_s},
            {"object TPlayList\r\n  AVIList = <\r\n    item\r\n      Active = True\r\n",
             u"Identifier expected on line 5"_s},
            {PlayListWith(item + "      Caption = 'a' +\r\n      RepCount = 1\r\n    end>\r\n"),
             u"String expected on line 5"_s},
            {PlayListWith(item + "      Caption = 'a\r\n    end>\r\n"),
             u"Invalid string constant on line 4"_s},
            {PlayListWith(item + "      Caption = >\r\n    end>\r\n"),
             u"Invalid property value on line 4"_s},
            {PlayListWith("  Data = {0}\r\n"), u"Invalid binary value on line 2"_s},
            {PlayListWith("  AVIList = <>" + QByteArray(4096 - 14, ' ') + "\r\n"),
             u"Line too long on line 2"_s},
            {PlayListWith(item + "      Duration = 1.2.3\r\n    end>\r\n"),
             u"'1.2.3' is not a valid floating point value"_s},
            {PlayListWith(item + "      RepCount = -\r\n    end>\r\n"),
             u"'-' is not a valid integer value"_s},
            // Matching, in file order.
            {"object tform\r\nend", u"Class tform not found"_s},
            {"object List: TPlayLists\r\nend", u"Class TPlayLists not found"_s},
            {PlayListWith("  Foo = 1\r\n"),
             u"Error reading TPlayList.Foo: Property Foo does not exist"_s},
            {PlayListWith("  AVIList.Count = 1\r\n"),
             u"Error reading TPlayList.AVIList.Count: Property AVIList.Count does not exist"_s},
            {PlayListWith("  avilist = <item Foo = 1 end>\r\n"),
             u"Error reading TPlayList.avilist: Error reading TAVIItem.Foo: Property Foo does not exist"_s},
            {"object List: TPlayList\r\n  AVIList = <item Foo = 1 end>\r\nend",
             u"Error reading List.AVIList: Error reading TAVIItem.Foo: Property Foo does not exist"_s},
            {PlayListWith("  Name = 'Other'\r\n  Foo = 1\r\n"),
             u"Error reading Other.Foo: Property Foo does not exist"_s},
            {PlayListWith("  AVIList = 5\r\n"),
             u"Error reading TPlayList.AVIList: Invalid property value"_s},
            {PlayListWith("  AVIList = ('a')\r\n"),
             u"Error reading TPlayList.AVIList: Invalid property value"_s},
            {PlayListWith("  FileName = x\r\n"),
             u"Error reading TPlayList.FileName: Invalid property value"_s},
            {PlayListWith("  Name = 5\r\n"),
             u"Error reading TPlayList.Name: Invalid property value"_s},
            {PlayListWith("  Tag = 3000000000\r\n"),
             u"Error reading TPlayList.Tag: Invalid property value"_s},
            {PlayListWith("  Left = 'x'\r\n"),
             u"Error reading TPlayList.Left: Invalid property value"_s},
            {PlayListWith("  Top = 1.5\r\n"),
             u"Error reading TPlayList.Top: Invalid property value"_s},
            // The first fault in the file wins; syntax beats matching wherever it stands.
            {PlayListWith("  Foo = 1\r\n  Bar = 1\r\n"),
             u"Error reading TPlayList.Foo: Property Foo does not exist"_s},
            {PlayListWith("  Foo = 1\r\n  Bar = =\r\n"), u"Invalid property value on line 3"_s},
            {"object TForm\r\n  AVIList = <item Foo = 1.2.3 end>\r\nend",
             u"'1.2.3' is not a valid floating point value"_s},
    };
    // The text itself is the label of a failing case, since the table has no names. Messages are
    // compared whole, including the doubled quotes in ''='' expected.
    for (const auto &c : cases) {
        const auto result = ReadPlayListText(c.Text);
        ASSERT_FALSE(result.IsOk()) << c.Text.toStdString();
        EXPECT_EQ(result.Error(), c.Error) << c.Text.toStdString();
    }
}

// These values are all well formed, so they pass the syntax stage and are refused only when
// matched with the property. That is why the message names the property and has no line number.
TEST(PlayListReaderTest, RejectsValuesOfTheWrongKindForItemProperties)
{
    const struct
    {
        const char *Property;
        // The integers lie just or far outside 32 bits: -2147483649 is one below the lowest value,
        // and 3000000000 is above 2147483647. Date-times take plain numbers, so a suffix letter,
        // as in 0.5d or 5d, is refused.
        const char *Value;
    } cases[] = {
            {"Active", "1"},
            {"Active", "'True'"},
            {"Active", "nil"},
            {"Active", "Yes"},
            {"Active", "True.x"},
            {"Schedule", "[True]"},
            {"Caption", "Foo"},
            {"Caption", "5"},
            {"FileName", "(1)"},
            {"RepCount", "3000000000"},
            {"RepCount", "-2147483649"},
            {"RepCount", "1.5"},
            {"Interval", "True"},
            {"Duration", "0.5d"},
            {"Duration", "0.5s"},
            {"Duration", "0.5c"},
            {"Duration", "5d"},
            {"FirstRun", "'0.5'"},
            {"FirstRun", "{00}"},
            {"FirstRun", "<>"},
    };
    for (const auto &c : cases) {
        // A single item with a single property, so the value under test is the one thing that can
        // be refused.
        const QByteArray text = PlayListWith(QByteArray("  AVIList = <item ") + c.Property + " = "
                                             + c.Value + " end>\r\n");
        const auto result = ReadPlayListText(text);
        ASSERT_FALSE(result.IsOk()) << c.Property << " = " << c.Value;
        EXPECT_EQ(result.Error(),
                  QStringLiteral(
                          "Error reading TPlayList.AVIList: Error reading TAVIItem.%1: Invalid "
                          "property value")
                          .arg(QLatin1String(c.Property)))
                << c.Property << " = " << c.Value;
    }
}

// Write, read and write again: the same bytes and the same items, for playlists that use
// every kind of character and number the writer has a rule for.
class TRandomPlayList
{
public:
    // The seed fixes the whole sequence, so a failing round comes back on the next run. The
    // standard leaves the distributions' algorithms open, so another standard library may produce
    // other playlists from the same seed.
    explicit TRandomPlayList(unsigned seed)
        : FRandom(seed)
    {}

    // Makes the next playlist of the sequence. With 0 to 8 clips the empty list turns up as well.
    std::unique_ptr<TPlayList> Make()
    {
        auto playList = std::make_unique<TPlayList>();
        const int count = Pick(0, 8);
        for (int i = 0; i < count; ++i) {
            TClip &item = playList->Clips.emplace_back();
            item.Active = Pick(0, 1);
            item.Caption = Text();
            item.FileName = Text();
            item.Schedule = Pick(0, 1);
            item.FirstRun = DateTime();
            item.RepCount = Integer();
            item.Interval = Integer();
            item.Duration = DateTime();
        }
        // About one list in ten gets a root file name, so the property is tried both present and
        // absent; Text may also return an empty one.
        if (Pick(0, 9) == 0)
            playList->FileName = Text();
        return playList;
    }

private:
    // Both ends are included, so Pick(0, 9) has ten outcomes and Pick(0, 1) is a coin toss.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    // Mixes the character classes that the writer treats differently: control characters,
    // apostrophes, Cyrillic, other UTF-16 units and, for half of the picks, printable ASCII.
    QString Text()
    {
        static const QString Cyrillic
                = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"_s;
        // One text in four is long, 60 to 300 picks, so that values fall on both sides of the
        // 64-character limit and break into several lines.
        const int length = Pick(0, 3) == 0 ? Pick(60, 300) : Pick(0, 20);
        QString text;
        for (int i = 0; i < length; ++i) {
            switch (Pick(0, 9)) {
            case 0:
                text += QChar(char16_t(Pick(0, 31)));
                break;
            case 1:
                text += u'\'';
                break;
            case 2:
                text += Cyrillic[Pick(0, int(Cyrillic.size()) - 1)];
                break;
            case 3:
                // The range takes in D800 to DFFF, so unpaired surrogates occur. Reader and writer
                // must therefore carry each UTF-16 unit as it is and not pass the text through a
                // conversion that replaces invalid ones.
                text += QChar(char16_t(Pick(127, 0xFFFF)));
                break;
            case 4:
                // Appends two UTF-16 units, a surrogate pair, so a text can end up longer than the
                // length picked, and a line break can fall between the two halves.
                text += u"\U0001F600"_s;
                break;
            default:
                text += QChar(char16_t(Pick(32, 126)));
            }
        }
        return text;
    }

    qint32 Integer()
    {
        return std::uniform_int_distribution<qint32>(std::numeric_limits<qint32>::min(),
                                                     std::numeric_limits<qint32>::max())(FRandom);
    }

    // Each branch aims at another part of the number format: the zero that is left out, whole
    // seconds of a day, small values of either sign, a sweep over powers of ten, and arbitrary
    // doubles.
    double DateTime()
    {
        switch (Pick(0, 4)) {
        case 0:
            return 0;
        case 1:
            return Pick(0, 86399) / 86400.0;
        case 2:
            return std::uniform_real_distribution<double>(-10, 10)(FRandom);
        case 3:
            // Runs from about 1e-22, which shows as zero at 18 decimals and so loses its line, up
            // to about 1e23, beyond the range where doubles hold each integer exactly.
            return std::pow(10.0, Pick(-22, 22))
                   * std::uniform_real_distribution<double>(1, 10)(FRandom);
        default:
            // For non-negative doubles the bit patterns are ordered like the values, so an integer
            // between the patterns of 0 and 1e300 is always a finite number in that range. Drawing
            // patterns rather than values spreads the picks over the exponents, down to the
            // tiniest.
            return std::bit_cast<double>(std::uniform_int_distribution<quint64>(
                    0, std::bit_cast<quint64>(1e300))(FRandom));
        }
    }

    // One generator serves all the helpers, and each draw moves it on. Adding, removing or
    // reordering draws therefore changes the playlists that follow.
    std::mt19937 FRandom;
};

// The text is the measure: the second writing must repeat the first byte for byte. The clips are
// compared through Describe because digits beyond the 18 decimals never reach the file.
TEST(PlayListRoundTripTest, WritesTheSameBytesAfterReading)
{
    TRandomPlayList random(20080512);
    for (int round = 0; round < 300; ++round) {
        const auto original = random.Make();
        const QByteArray first = WritePlayListText(*original);
        auto read = ReadPlayListText(first);
        ASSERT_TRUE(read.IsOk()) << read.Error().toStdString() << "\n" << first.toStdString();
        // Refers into the result, which has to stay alive until the comparisons are done.
        const TPlayList &copy = *read.Value();
        ASSERT_EQ(WritePlayListText(copy), first);
        EXPECT_EQ(Describe(copy), Describe(*original));
        EXPECT_EQ(copy.FileName, original->FileName);
    }
}

// The overload that writes to a device must deliver the same bytes as the one that returns them,
// also when the text is too large for one piece, and must report a device that refuses.
TEST(PlayListWriterTest, WritesTheSameTextToADeviceInPieces)
{
    TPlayList big;
    for (int i = 0; i < 2000; ++i) { // far more than one piece
        TClip &item = big.Clips.emplace_back();
        item.Active = true;
        item.Caption = QStringLiteral("Ролик %1").arg(i);
        item.FileName = QStringLiteral("/srv/video/%1/").arg(i) + QString(70, u'x');
        item.Duration = i / 86400.0;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WritePlayListText(big, buffer));
    // Makes sure that the list really is large: 2000 clips at more than 100 bytes each. Shrinking
    // the clips could otherwise turn this quietly into a test of a single piece.
    EXPECT_GT(buffer.data().size(), 200000);
    EXPECT_EQ(buffer.data(), WritePlayListText(big));

    QBuffer refusing; // open for reading only: every write fails
    refusing.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WritePlayListText(big, refusing));
}

// Files.

class PlayListFileTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works with paths in a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString &name) const { return FDir.filePath(name); }
    // The file is flushed and closed when the QFile leaves scope, so the bytes are there for the
    // call under test. The assertion ends just this helper, not the test that called it.
    void WriteFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty file, so compare with
    // expected content that is not empty.
    QByteArray ReadFile(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Removed together with its contents when the fixture is destroyed. Each test has its own
    // fixture object, so names such as list.apl can be reused between tests.
    QTemporaryDir FDir;
};

TEST_F(PlayListFileTest, SavesTheTextAndReplacesAnOlderFile)
{
    // Longer than the new text on purpose: if the file were overwritten without being cut, the
    // remaining x characters would show in the comparison.
    WriteFile(u"list.apl"_s, QByteArray(5000, 'x'));
    const auto playList = WorkedExample();
    const TPlayListSaveResult result = SavePlayListFile(Path(u"list.apl"_s), *playList);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Error, TPlayListSaveError::None);
    EXPECT_TRUE(result.Message.isEmpty());
    EXPECT_EQ(ReadFile(u"list.apl"_s), WorkedExampleText);
    // A single visible entry shows that saving leaves no second file beside the playlist.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{u"list.apl"_s});
}

// Three obstacles lead to the same error: a plain file where a folder is needed, a folder that
// does not exist, and a folder in the target's own place.
TEST_F(PlayListFileTest, ReportsAFileThatCannotBeCreated)
{
    WriteFile(u"plain"_s, "not a folder");
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"folder"_s));
    for (const QString &name : {u"plain/list.apl"_s, u"missing/list.apl"_s, u"folder"_s}) {
        const TPlayListSaveResult result = SavePlayListFile(Path(name), TPlayList());
        EXPECT_EQ(result.Error, TPlayListSaveError::CannotCreate) << name.toStdString();
        // The message names the absolute path in native form, whatever form the caller used. What
        // follows the prefix is required to be there, but its wording is left open.
        const QString prefix = u"Cannot create file \"%1\". "_s.arg(
                QDir::toNativeSeparators(QFileInfo(Path(name)).absoluteFilePath()));
        EXPECT_TRUE(result.Message.startsWith(prefix)) << result.Message.toStdString();
        EXPECT_GT(result.Message.size(), prefix.size()) << result.Message.toStdString();
    }
    // The failed attempts must not have damaged what stood in the way.
    EXPECT_EQ(ReadFile(u"plain"_s), "not a folder");
    EXPECT_TRUE(QFileInfo(Path(u"folder"_s)).isDir());
}

TEST_F(PlayListFileTest, LoadsWhatWasSaved)
{
    ASSERT_TRUE(SavePlayListFile(Path(u"list.apl"_s), *WorkedExample()).Ok());
    const TPlayListLoadResult result = LoadPlayListFile(Path(u"list.apl"_s));
    ASSERT_TRUE(result.Ok()) << result.Message.toStdString();
    // Checked before the pointer is dereferenced; a list is present when the result is Ok and null
    // in the error cases tested below.
    ASSERT_NE(result.PlayList, nullptr);
    EXPECT_EQ(Describe(*result.PlayList), Describe(*WorkedExample()));
}

// The operators' desktops write numbers with a decimal comma; a playlist saved there must be
// the file any other machine writes, and must load back.
TEST_F(PlayListFileTest, SavesAndLoadsTheSameUnderACommaDecimalLocale)
{
    TRandomPlayList random(19450509);
    std::vector<std::unique_ptr<TPlayList>> lists;
    // Taken before the comma locale is set up, these texts are the reference that the later
    // writings must match.
    std::vector<QByteArray> textsInC;
    for (int i = 0; i < 200; ++i) {
        lists.push_back(random.Make());
        textsInC.push_back(WritePlayListText(*lists.back()));
    }

    // Given a name so that it lives until the end of the test, past the file calls and the loop; a
    // temporary would be gone at the end of its own statement.
    const TCommaLocale russian;
    // If the locale did not take effect, the rest would repeat the earlier tests and pass without
    // proving anything, so the test stops here instead.
    ASSERT_TRUE(russian.Active()) << TCommaLocale::Missing;
    ASSERT_TRUE(SavePlayListFile(Path(u"list.apl"_s), *WorkedExample()).Ok());
    EXPECT_EQ(ReadFile(u"list.apl"_s), WorkedExampleText);
    const TPlayListLoadResult loaded = LoadPlayListFile(Path(u"list.apl"_s));
    ASSERT_TRUE(loaded.Ok()) << loaded.Message.toStdString();
    EXPECT_EQ(Describe(*loaded.PlayList), Describe(*WorkedExample()));

    for (size_t i = 0; i < lists.size(); ++i) {
        const QByteArray text = WritePlayListText(*lists[i]);
        // Comparing with the earlier bytes is what catches a comma; a writer and a reader that
        // both used commas would still agree with each other in the round trip below.
        ASSERT_EQ(text, textsInC[i]);
        auto read = ReadPlayListText(text);
        ASSERT_TRUE(read.IsOk()) << read.Error().toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(Describe(*read.Value()), Describe(*lists[i]));
    }
}

// The two errors let a caller treat a playlist that does not exist yet differently from a damaged
// one. Neither gives a partly filled list.
TEST_F(PlayListFileTest, TellsAMissingFileFromABadOne)
{
    const TPlayListLoadResult missing = LoadPlayListFile(Path(u"missing.apl"_s));
    EXPECT_EQ(missing.Error, TPlayListLoadError::NotFound);
    EXPECT_EQ(missing.PlayList, nullptr);

    WriteFile(u"bad.apl"_s, "object TPlayList\r\n  AVIList = <\r\n");
    const TPlayListLoadResult result = LoadPlayListFile(Path(u"bad.apl"_s));
    EXPECT_EQ(result.Error, TPlayListLoadError::Format);
    EXPECT_EQ(result.Message, u"item expected on line 3"_s);
    EXPECT_EQ(result.PlayList, nullptr);
}

// The kind of file has to be settled first: opening a FIFO to read blocks until someone opens it
// to write, and /dev/zero never comes to an end. A loader that just opened and read would hang
// here rather than fail.
TEST_F(PlayListFileTest, RefusesWhatIsNotARegularFileWithoutOpeningIt)
{
    using namespace HostileFiles;
    const TFifo fifo(Path(u"pipe.apl"_s));
    ASSERT_TRUE(MakeSocket(Path(u"socket.apl"_s)));
    // The link is judged by what it points to, so a FIFO behind a link is refused like the FIFO
    // itself.
    ASSERT_TRUE(QFile::link(fifo.Path(), Path(u"link.apl"_s)));
    // A folder exists too: it is no list, but no missing one either.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(u"folder.apl"_s));
    for (const QString &name : {fifo.Path(),
                                Path(u"link.apl"_s),
                                Path(u"socket.apl"_s),
                                u"/dev/zero"_s,
                                Path(u"folder.apl"_s)}) {
        const TPlayListLoadResult result = LoadPlayListFile(name);
        EXPECT_EQ(result.Error, TPlayListLoadError::NotRegular) << name.toStdString();
        EXPECT_EQ(result.PlayList, nullptr);
    }

    // A link to a playlist is that playlist.
    ASSERT_TRUE(SavePlayListFile(Path(u"list.apl"_s), *WorkedExample()).Ok());
    // The counterpart to the refused link above: links as such are not rejected.
    ASSERT_TRUE(QFile::link(Path(u"list.apl"_s), Path(u"shortcut.apl"_s)));
    const TPlayListLoadResult linked = LoadPlayListFile(Path(u"shortcut.apl"_s));
    ASSERT_TRUE(linked.Ok()) << linked.Message.toStdString();
    EXPECT_EQ(Describe(*linked.PlayList), Describe(*WorkedExample()));
}

// The limit is inclusive: a file of MaxPlayListBytes gets as far as the parser, and one byte more
// is refused as TooLarge. The two different errors show on which side of the check each file ended
// up.
TEST_F(PlayListFileTest, RefusesAPlayListOverTheSizeLimitBeforeReadingIt)
{
    ASSERT_TRUE(HostileFiles::MakeSparseFile(Path(u"huge.apl"_s), MaxPlayListBytes + 1));
    const TPlayListLoadResult huge = LoadPlayListFile(Path(u"huge.apl"_s));
    EXPECT_EQ(huge.Error, TPlayListLoadError::TooLarge);
    EXPECT_EQ(huge.PlayList, nullptr);

    // At the limit the file is read, and found to be no playlist.
    ASSERT_TRUE(HostileFiles::MakeSparseFile(Path(u"full.apl"_s), MaxPlayListBytes));
    const TPlayListLoadResult full = LoadPlayListFile(Path(u"full.apl"_s));
    EXPECT_EQ(full.Error, TPlayListLoadError::Format) << full.Message.toStdString();
}

// Saving must neither write into the FIFO, which could block without a reader, nor put a regular
// file in its place, and the same holds when the path is a link to it.
TEST_F(PlayListFileTest, LeavesAFifoInTheTargetsPlaceAlone)
{
    const HostileFiles::TFifo fifo(Path(u"pipe.apl"_s));
    ASSERT_TRUE(QFile::link(fifo.Path(), Path(u"link.apl"_s)));
    for (const QString &name : {fifo.Path(), Path(u"link.apl"_s)}) {
        const TPlayListSaveResult result = SavePlayListFile(name, *WorkedExample());
        EXPECT_EQ(result.Error, TPlayListSaveError::NotRegular) << name.toStdString();
        // Saving and loading share this wording, and it names the path as the caller gave it, so
        // for a link it is the link's path and not the target's.
        EXPECT_EQ(result.Message, PlayListLoadText::NotRegular(name));
    }
    EXPECT_EQ(FileKindOf(fifo.Path()), TFileKind::Other) << "still the FIFO";
    // QDir::System is needed because Qt leaves FIFOs out of a listing without it. The entries come
    // sorted by name, so the link stands first.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({u"link.apl"_s, u"pipe.apl"_s}))
            << "nothing written beside it";
}

} // namespace
