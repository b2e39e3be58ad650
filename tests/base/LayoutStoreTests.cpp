/*
 * Checks how window layouts become text, how that text is kept in an ini file and how it finds its
 * way back. RenderLayoutText turns a layout into nested object text and WriteLayoutLines stores it
 * as numbered Line keys of one section; ReadLayoutLines and ApplyLayoutText go the other way. The
 * first tests fix these steps one by one, mostly with exact bytes, and the LayoutStoreTest fixture
 * then runs the whole path through TLayoutStore and a real file. Two stores on one file must leave
 * each other's section alone, and a failed read must leave the target layout as it was.
 */
#include "QtPrinters.h"
#include "base/LayoutStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

TMainFormLayout MainLayout(QStringList recentFiles)
{
    return {{10, 20, 900, 602}, 96, std::move(recentFiles)};
}

QByteArray MainFormSectionText(const TMainFormLayout &layout)
{
    TIniFile ini;
    WriteLayoutLines(ini, MainFormSection, RenderLayoutText(layout));
    return ini.ToBytes();
}

TEST(LayoutTextTest, RendersTheMainFormWithItsRecentFilesChain)
{
    EXPECT_EQ(RenderLayoutText(MainLayout({u"C:\\Show\\a.apl"_s, u"/srv/b.apl"_s})),
              "object MainForm: TMainForm\r\n"
              "  Height = 602\r\n"
              "  Left = 10\r\n"
              "  PixelsPerInch = 96\r\n"
              "  Top = 20\r\n"
              "  Width = 900\r\n"
              "  object DockTop: TTBXDock\r\n"
              "    object TBXToolbar: TTBXToolbar\r\n"
              "      object mFile: TTBXSubmenuItem\r\n"
              "        object mfOpen: TTBXSubmenuItem\r\n"
              "          object mfReopenStr: TTBXStringList\r\n"
              "            Strings.Strings = (\r\n"
              "              'C:\\Show\\a.apl'\r\n"
              "              '/srv/b.apl')\r\n"
              "          end\r\n"
              "        end\r\n"
              "      end\r\n"
              "    end\r\n"
              "  end\r\n"
              "end\r\n");
}

// An empty list is still written, because reading tells it from an absent one: () clears the
// recent files, whereas no list leaves them as they are.
TEST(LayoutTextTest, WritesAnEmptyListAsEmptyParentheses)
{
    const QByteArray text = RenderLayoutText(MainLayout({}));
    EXPECT_TRUE(text.contains("\r\n            Strings.Strings = ()\r\n          end\r\n"))
            << text.toStdString();
}

TEST(LayoutTextTest, RendersTheVideoForm)
{
    const TVideoFormLayout layout{TVideoBorderStyle::None, {-5, 0, 640, 480}, 120};
    EXPECT_EQ(RenderLayoutText(layout),
              "object VideoForm: TVideoForm\r\n"
              "  BorderStyle = bsNone\r\n"
              "  Height = 480\r\n"
              "  Left = -5\r\n"
              "  PixelsPerInch = 120\r\n"
              "  Top = 0\r\n"
              "  Width = 640\r\n"
              "end\r\n");
}

// Keys are numbered from 0, one for each CRLF line. The indentation stays inside the quotes, and
// the ini itself ends its lines with a bare LF.
TEST(LayoutLinesTest, WritesOneQuotedLineKeyPerLine)
{
    TIniFile ini;
    WriteLayoutLines(
            ini,
            VideoSection,
            RenderLayoutText(TVideoFormLayout{TVideoBorderStyle::SizeToolWin, {1, 2, 3, 4}, 96}));
    EXPECT_EQ(ini.ToBytes(),
              "[Video]\n"
              "Line0='object VideoForm: TVideoForm'\n"
              "Line1='  BorderStyle = bsSizeToolWin'\n"
              "Line2='  Height = 4'\n"
              "Line3='  Left = 1'\n"
              "Line4='  PixelsPerInch = 96'\n"
              "Line5='  Top = 2'\n"
              "Line6='  Width = 3'\n"
              "Line7='end'\n");
}

// Three files give 21 lines, Line0 to Line20, and Other makes 22 keys. Two files need only 20
// lines, so Line20 must go and 21 keys remain, Other among them.
TEST(LayoutLinesTest, AShorterTextRemovesTheStaleLineKeys)
{
    const QStringList three = {u"/a.apl"_s, u"/b.apl"_s, u"/c.apl"_s};
    TIniFile ini;
    WriteLayoutLines(ini, MainFormSection, RenderLayoutText(MainLayout(three)));
    ini.WriteString(MainFormSection, u"Other"_s, u"kept"_s);
    const qsizetype longCount = ini.ReadSectionKeys(MainFormSection).size();

    WriteLayoutLines(ini, MainFormSection, RenderLayoutText(MainLayout(three.first(2))));
    const QStringList keys = ini.ReadSectionKeys(MainFormSection);
    EXPECT_EQ(keys.size(), longCount - 1);
    // longCount includes Other and the numbering starts at 0, hence minus 2 for the last old line:
    // 22 - 2 = 20.
    EXPECT_FALSE(ini.ValueExists(MainFormSection, u"Line"_s + QString::number(longCount - 2)));
    ini.DeleteKey(MainFormSection, u"Other"_s);
    EXPECT_EQ(ini.ToBytes(), MainFormSectionText(MainLayout(three.first(2))));
}

// The new text needs only Line0. Line1 and Line2 are then removed in turn, and the search ends at
// the absent Line3, so Line4 survives behind the gap.
TEST(LayoutLinesTest, DeletionStopsAtTheFirstMissingIndex)
{
    TIniFile ini = TIniFile::FromBytes("[Video]\nLine0=x\nLine1=x\nLine2=x\nLine4=x\n");
    WriteLayoutLines(ini, VideoSection, "end\r\n");
    EXPECT_EQ(ini.ToBytes(), "[Video]\nLine0='end'\nLine4=x\n");
}

// Lines are fetched by number, so it does no harm that Line1 stands before Line0. Stray adds to
// the count, but its value is not used. A section that does not exist gives nullopt, not an empty
// text.
TEST(LayoutLinesTest, RebuildsOneLinePerKeyOfTheSection)
{
    // Four keys, so four lines; the missing Line2 becomes an empty line.
    const TIniFile ini = TIniFile::FromBytes("[Video]\n"
                                             "Line1='  Width = 7'\n"
                                             "Line0='object VideoForm: TVideoForm'\n"
                                             "Stray=1\n"
                                             "Line3='end'\n");
    EXPECT_EQ(ReadLayoutLines(ini, VideoSection),
              "object VideoForm: TVideoForm\r\n  Width = 7\r\n\r\nend\r\n");
    EXPECT_EQ(ReadLayoutLines(ini, MainFormSection), std::nullopt);
}

// The recent files mix Cyrillic letters, a text of 162 characters with apostrophes, an empty text
// and backslashes, which all have to survive the quoting and the conversion to bytes.
TEST(LayoutReadTest, RoundTripsBothSectionsThroughTheIniText)
{
    const TMainFormLayout main = MainLayout({u"/srv/Плейлисты/утро.apl"_s,
                                             QString(150, u'x') + u"'quoted'.apl"_s,
                                             u""_s,
                                             u"C:\\Show\\вечер.apl"_s});
    const TVideoFormLayout video{TVideoBorderStyle::None, {-1920, 0, 1920, 1080}, 96};
    TIniFile ini;
    WriteLayoutLines(ini, MainFormSection, RenderLayoutText(main));
    WriteLayoutLines(ini, VideoSection, RenderLayoutText(video));
    const TIniFile back = TIniFile::FromBytes(ini.ToBytes());

    TMainFormLayout mainBack;
    TVideoFormLayout videoBack;
    ASSERT_TRUE(ApplyLayoutText(*ReadLayoutLines(back, MainFormSection), mainBack));
    ASSERT_TRUE(ApplyLayoutText(*ReadLayoutLines(back, VideoSection), videoBack));
    // Applying a text keeps the density of the target, so this also relies on a new
    // TMainFormLayout starting at 96 pixels per inch.
    EXPECT_EQ(mainBack, main);
    EXPECT_EQ(videoBack, video);
}

// Bounds are multiplied by the target's density and divided by the stored one: 602 * 96 / 120 =
// 481.6 gives 482. With a stored density of 0 or below there is nothing to scale by, and the
// bounds are taken over unchanged.
TEST(LayoutReadTest, ScalesTheBoundsToTheScreensDensity)
{
    const struct
    {
        int StoredPixelsPerInch;
        int PixelsPerInch;
        TWindowBounds Expected;
    } cases[] = {
            {96, 120, {13, 25, 1125, 753}}, // 10*1.25=12.5 and 602*1.25=752.5 round up
            {120, 96, {8, 16, 720, 482}},
            {96, 96, {10, 20, 900, 602}},
            {0, 120, {10, 20, 900, 602}},
            {-96, 120, {10, 20, 900, 602}},
    };
    for (const auto &c : cases) {
        TMainFormLayout stored = MainLayout({});
        stored.PixelsPerInch = c.StoredPixelsPerInch;
        TMainFormLayout layout;
        layout.PixelsPerInch = c.PixelsPerInch;
        ASSERT_TRUE(ApplyLayoutText(RenderLayoutText(stored), layout));
        EXPECT_EQ(layout.Bounds, c.Expected) << c.StoredPixelsPerInch << " " << c.PixelsPerInch;
        EXPECT_EQ(layout.PixelsPerInch, c.PixelsPerInch);
    }
}

// Halves move away from zero whatever the signs: 5 * 1 / -2 = -2.5 gives -3. The product may
// exceed 32 bits as long as the quotient fits, as in 2147483647 * 2 / 2.
TEST(LayoutReadTest, MulDivRoundsHalfAwayFromZero)
{
    const struct
    {
        int Value, Numerator, Denominator;
        // Empty if the denominator is 0 or the result leaves the int range. The lowest int divided
        // by -1 is such a case, being one more than the highest int.
        std::optional<int> Expected;
    } cases[] = {
            {900, 120, 96, 1125},
            {1, 3, 2, 2},
            {-1, 3, 2, -2},
            {1, -3, 2, -2},
            {5, 1, -2, -3},
            {4, 1, 3, 1},
            {-4, 1, 3, -1},
            {2147483647, 2, 2, 2147483647},
            {2147483647, 144, 96, std::nullopt},
            {-2147483647 - 1, 1, -1, std::nullopt},
            {1, 1, 0, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.Value, c.Numerator, c.Denominator), c.Expected)
                << c.Value << "*" << c.Numerator << "/" << c.Denominator;
}

// Only Left is usable here. The border style, the text given for Width and the Height beyond the
// int range leave the old values in place without failing the read. Panel's Left = 1 belongs to a
// child and must not replace the form's 5.
TEST(LayoutReadTest, AppliesWhatItKnowsAndSkipsTheRest)
{
    const QByteArray text = "object VideoForm: TVideoForm\r\n"
                            "  Caption = 'gone'\r\n"
                            "  BorderStyle = bsSizeable\r\n"
                            "  Width = 'wide'\r\n"
                            "  Height = 99999999999\r\n"
                            "  Left = 5\r\n"
                            "  object Panel: TPanel\r\n"
                            "    Left = 1\r\n"
                            "  end\r\n"
                            "end\r\n";
    TVideoFormLayout layout{TVideoBorderStyle::None, {1, 2, 3, 4}, 96};
    ASSERT_TRUE(ApplyLayoutText(text, layout));
    EXPECT_EQ(layout, (TVideoFormLayout{TVideoBorderStyle::None, {5, 2, 3, 4}, 96}));

    ASSERT_TRUE(ApplyLayoutText("object VideoForm: TVideoForm\n BorderStyle = BSSIZETOOLWIN\nend",
                                layout));
    EXPECT_EQ(layout.BorderStyle, TVideoBorderStyle::SizeToolWin);
}

// The list is replaced only if the whole path of objects is found and its values are all texts.
// The broken chain lacks TBXToolbar and ('a' 1) holds a number, so both keep the current list
// although the call succeeds. In the last case the names differ in case but still match, and the
// empty list clears the recent files.
TEST(LayoutReadTest, KeepsTheRecentFilesUnlessTheSectionHoldsAList)
{
    const QStringList current = {u"/kept.apl"_s};
    const struct
    {
        const char *Name;
        QByteArray Text;
        QStringList Expected;
    } cases[] = {
            {"no chain", "object MainForm: TMainForm\n  Width = 1\nend", current},
            {"a broken chain",
             "object MainForm: TMainForm\n object DockTop: TTBXDock\n object mFile: "
             "TTBXSubmenuItem\n end\n end\nend",
             current},
            {"not a list of texts",
             "object MainForm: TMainForm\n object DockTop: TTBXDock\n object TBXToolbar: "
             "TTBXToolbar\n object mFile: TTBXSubmenuItem\n object mfOpen: TTBXSubmenuItem\n "
             "object mfReopenStr: TTBXStringList\n Strings.Strings = ('a' 1)\n end\n end\n "
             "end\n end\n end\nend",
             current},
            {"an empty list",
             "object MainForm: TMainForm\n object docktop: TTBXDock\n object TBXToolbar: "
             "TTBXToolbar\n object mFile: TTBXSubmenuItem\n object mfOpen: TTBXSubmenuItem\n "
             "object mfReopenStr: TTBXStringList\n strings.strings = ()\n end\n end\n "
             "end\n end\n end\nend",
             {}},
    };
    for (const auto &c : cases) {
        TMainFormLayout layout;
        layout.RecentFiles = current;
        ASSERT_TRUE(ApplyLayoutText(c.Text, layout)) << c.Name;
        EXPECT_EQ(layout.RecentFiles, c.Expected) << c.Name;
    }
}

// All or nothing: some of these texts hold a good Width = 5 before the fault, yet it must not
// reach the layout. Fields may therefore be set only after the whole object has been read.
TEST(LayoutReadTest, ADamagedTextChangesNothing)
{
    const QByteArray texts[] = {
            "",
            "object MainForm: TMainForm\r\n  Width = 5\r\n",
            "object MainForm: TMainForm\r\n  Width = 5\r\n  Height = \r\nend\r\n",
            "object MainForm: TMainForm\r\n  Width = 5\r\n  Left = 'open\r\nend\r\n",
            "garbage",
    };
    for (const QByteArray &text : texts) {
        TMainFormLayout layout = MainLayout({u"/a.apl"_s});
        const TMainFormLayout before = layout;
        EXPECT_FALSE(ApplyLayoutText(text, layout)) << text.toStdString();
        EXPECT_EQ(layout, before) << text.toStdString();
    }
}

// GoogleTest builds a new fixture for each test, so they all start with an empty directory and a
// fresh store. SetUp only names the file; a test that needs it to exist has to write it.
class LayoutStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { FStore.SetFileName(FDir.filePath(u"seansor.ini"_s)); }

    QTemporaryDir FDir;
    TLayoutStore FStore{MainFormSection};
};

TEST_F(LayoutStoreTest, ReadsNothingWithoutAFileOrSection)
{
    TMainFormLayout layout = MainLayout({u"/a.apl"_s});
    EXPECT_FALSE(FStore.ReadSection(layout));
    EXPECT_EQ(layout, MainLayout({u"/a.apl"_s}));

    TLayoutStore video(VideoSection);
    video.SetFileName(FStore.FileName());
    ASSERT_TRUE(video.WriteSection(TVideoFormLayout()));
    EXPECT_FALSE(FStore.ReadSection(layout));
}

TEST_F(LayoutStoreTest, BothSectionsShareTheFileWithTheSettings)
{
    QFile file(FStore.FileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Setup]\r\nHLTime=0\r\n");
    file.close();

    TLayoutStore video(VideoSection);
    video.SetFileName(FStore.FileName());
    const TMainFormLayout main = MainLayout({u"/a.apl"_s});
    const TVideoFormLayout shown{TVideoBorderStyle::None, {100, 100, 320, 240}, 96};
    ASSERT_TRUE(FStore.WriteSection(main));
    ASSERT_TRUE(video.WriteSection(shown));

    TMainFormLayout mainBack;
    TVideoFormLayout videoBack;
    ASSERT_TRUE(FStore.ReadSection(mainBack));
    ASSERT_TRUE(video.ReadSection(videoBack));
    EXPECT_EQ(mainBack, main);
    EXPECT_EQ(videoBack, shown);

    const TResult<TIniFile> ini = TIniFile::Load(FStore.FileName());
    ASSERT_TRUE(ini);
    // The default passed is true, so false can only come from the stored 0 and proves that the
    // settings outlived both writes.
    EXPECT_FALSE(ini.Value().ReadBool(u"Setup", u"HLTime", true));
}

// WritesOnCloseQuery wants both arguments true. WritesOnDestroy holds only while nothing has been
// written, so a layout saved earlier is not saved a second time on destruction.
TEST_F(LayoutStoreTest, TheHooksFollowTheSwitchAndTheWrittenFlag)
{
    EXPECT_TRUE(FStore.Active());
    EXPECT_TRUE(FStore.ReadsOnShow());
    EXPECT_TRUE(FStore.WritesOnDestroy());
    EXPECT_TRUE(FStore.WritesOnCloseQuery(true, true));
    EXPECT_FALSE(FStore.WritesOnCloseQuery(false, true));
    EXPECT_FALSE(FStore.WritesOnCloseQuery(true, false));

    ASSERT_TRUE(FStore.WriteSection(MainLayout({})));
    EXPECT_TRUE(FStore.Written());
    EXPECT_FALSE(FStore.WritesOnDestroy());

    TMainFormLayout layout;
    // Reading clears the written flag, so the layout is again due to be written on destruction.
    FStore.ReadSection(layout);
    EXPECT_FALSE(FStore.Written());
    EXPECT_TRUE(FStore.WritesOnDestroy());

    FStore.SetActive(false);
    EXPECT_FALSE(FStore.ReadsOnShow());
    EXPECT_FALSE(FStore.WritesOnCloseQuery(true, true));
    EXPECT_FALSE(FStore.WritesOnDestroy());
}

// An ordinary file named plain stands where the path needs a directory, so the write has to fail
// whatever rights the user has.
TEST_F(LayoutStoreTest, AFailedWriteIsReportedAndNotCountedAsWritten)
{
    QFile file(FDir.filePath(u"plain"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fileName = FDir.filePath(u"plain/seansor.ini"_s);
    FStore.SetFileName(fileName);

    const TStatus status = FStore.WriteSection(MainLayout({}));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Error(), u"Unable to write to "_s + fileName);
    // The failed attempt leaves the flag unset, so destruction still gets its chance to write.
    EXPECT_FALSE(FStore.Written());
    EXPECT_TRUE(FStore.WritesOnDestroy());
}

} // namespace
