/*
 * Pins down the object text format from three sides: its tokens, its syntax tree and the exact
 * bytes the writer produces. Token tests drive TObjectTextParser by hand: NextToken moves on and
 * tells the kind, then TokenString, TokenInteger or TokenFloat converts the token it stands on, so
 * a conversion needs a NextToken before it. Faults at this level are thrown as EObjectTextError.
 * Tree tests go through ParseObjectText, which hands the same kind of message back as a failed
 * result. Writer tests compare whole outputs, blanks and line breaks included, and the last one
 * feeds the output to the parser again.
 */
#include "CommaLocale.h"
#include "QtPrinters.h"
#include "base/ObjectText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using K = TObjectToken;

// One input with the tokens expected from it. Text is a QByteArray, not a C string, because one
// case contains a NUL byte.
struct TTokenCase
{
    const char *Name;
    QByteArray Text;
    std::vector<std::pair<TObjectToken, QByteArray>> Tokens;
};

// Collects kind and text of the tokens up to the end, which itself is not listed. The token text
// is copied because the list outlives the parser.
std::vector<std::pair<TObjectToken, QByteArray>> Tokenize(const QByteArray &text)
{
    std::vector<std::pair<TObjectToken, QByteArray>> tokens;
    TObjectTextParser parser(text);
    while (parser.NextToken() != K::Eof)
        tokens.emplace_back(parser.Token(), parser.TokenText().toByteArray());
    return tokens;
}

// Tokens are split by their characters alone, before anyone asks whether they mean something. So
// 1-2 is a single Float token and a lone minus an Integer; both fail only when converted. Blanks
// matter for texts: 'b'#65 is one token since its parts touch, while 'a' 'b' are two. Of the
// control bytes, those below the space act as blanks, but 7F is a character token.
TEST(ObjectTextParserTest, SplitsTextIntoTokens)
{
    const TTokenCase cases[] = {
            {"header",
             "object Foo: TBar",
             {{K::Symbol, "object"}, {K::Symbol, "Foo"}, {K::Char, ":"}, {K::Symbol, "TBar"}}},
            {"identifiers",
             "_a1 b_2 Z",
             {{K::Symbol, "_a1"}, {K::Symbol, "b_2"}, {K::Symbol, "Z"}}},
            {"integers",
             "12 -5 $1F 007",
             {{K::Integer, "12"}, {K::Integer, "-5"}, {K::Integer, "$1F"}, {K::Integer, "007"}}},
            {"floats",
             "1.5 1e3 -0.5e-2",
             {{K::Float, "1.5"}, {K::Float, "1e3"}, {K::Float, "-0.5e-2"}}},
            {"suffixes make floats, even of plain digits",
             "5d 0.5S 2c",
             {{K::Float, "5d"}, {K::Float, "0.5S"}, {K::Float, "2c"}}},
            {"a number ends where its characters end",
             "12abc 1-2 $12G",
             {{K::Integer, "12"},
              {K::Symbol, "abc"},
              {K::Float, "1-2"},
              {K::Integer, "$12"},
              {K::Symbol, "G"}}},
            {"a lone minus or dollar is still a number token",
             "- $",
             {{K::Integer, "-"}, {K::Integer, "$"}}},
            {"punctuation",
             "=<>[](){}+,.:",
             {{K::Char, "="},
              {K::Char, "<"},
              {K::Char, ">"},
              {K::Char, "["},
              {K::Char, "]"},
              {K::Char, "("},
              {K::Char, ")"},
              {K::Char, "{"},
              {K::Char, "}"},
              {K::Char, "+"},
              {K::Char, ","},
              {K::Char, "."},
              {K::Char, ":"}}},
            {"bytes above 127 are characters of their own",
             "\xEF\xBB\xBF"
             "a",
             {{K::Char, "\xEF"}, {K::Char, "\xBB"}, {K::Char, "\xBF"}, {K::Symbol, "a"}}},
            {"every control byte, NUL included, is a blank",
             QByteArray("a\0b\tc\x1F\x7F", 7),
             {{K::Symbol, "a"}, {K::Symbol, "b"}, {K::Symbol, "c"}, {K::Char, "\x7F"}}},
            {"texts are separated by blanks, not joined",
             "'a' 'b'#65",
             {{K::String, "'a'"}, {K::String, "'b'#65"}}},
    };
    for (const TTokenCase &c : cases)
        EXPECT_EQ(Tokenize(c.Text), c.Tokens) << c.Name;
}

// A text token is a run of quoted parts and # codes that touch each other. Inside quotes a doubled
// apostrophe stands for one, and a # without digits counts as code 0. Codes are UTF-16 units, so
// #55357#56832 forms a surrogate pair and yields the single character U+1F600.
TEST(ObjectTextParserTest, DecodesTexts)
{
    const struct
    {
        QByteArray Text;
        QString Expected;
    } cases[] = {
            {"'abc'", u"abc"_s},
            {"''", QString()},
            {"'It''s'", u"It's"_s},
            {"''''", u"'"_s},
            {"#65#66", u"AB"_s},
            {"#", QString(QChar(0))},
            {"'a'#13#10'b'", u"a\r\nb"_s},
            {"#1047#1072", u"За"_s},
            {"#55357#56832", u"\U0001F600"_s},
            // Without a code above 127 the bytes are Windows-1251, coded ones included.
            {"'\xC7\xE0'", u"За"_s},
            {"'a'#65'\xE0'", u"aAа"_s},
            // One code above 127 makes the whole sequence UTF-16, quoted bytes Latin-1.
            {"'\xC7'#1047", u"\u00C7З"_s},
            {"#199", u"\u00C7"_s},
            {"#256", u"\u0100"_s},
            {"#65601", u"A"_s},              // above 127, then cut to 16 bits
            {"#4294967361", u"A"_s},         // wraps round 32 bits to 65: stays a byte
            {"#4294967296'\xE0'", u"\0а"_s}, // wraps to 0
            {"'\0'"_ba, QString(QChar(0))},
    };
    for (const auto &c : cases) {
        TObjectTextParser parser(c.Text);
        ASSERT_EQ(parser.NextToken(), K::String) << c.Text.toStdString();
        EXPECT_EQ(parser.TokenString(), c.Expected) << c.Text.toStdString();
        // The end must follow at once, which shows that the quoted parts and codes were taken as
        // one token.
        EXPECT_EQ(parser.NextToken(), K::Eof) << c.Text.toStdString();
    }
}

// Decimal numbers must fit a signed 64-bit value, both limits included. Hexadecimal digits give
// the bit pattern instead, so sixteen F are accepted and mean -1.
TEST(ObjectTextParserTest, ConvertsIntegers)
{
    const struct
    {
        QByteArray Text;
        qint64 Value;
    } cases[] = {
            {"0", 0},
            {"-0", 0},
            {"$0", 0},
            {"$fF", 255},
            {"3000000000", 3000000000},
            {"9223372036854775807", std::numeric_limits<qint64>::max()},
            {"-9223372036854775808", std::numeric_limits<qint64>::min()},
            {"$7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()},
            {"$FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto &c : cases) {
        TObjectTextParser parser(c.Text);
        ASSERT_EQ(parser.NextToken(), K::Integer) << c.Text.toStdString();
        EXPECT_EQ(parser.TokenInteger(), c.Value) << c.Text.toStdString();
    }
}

// The tokenizer accepts all of these as integers, and the fault shows only in TokenInteger. The
// last one is worth just 1 but has more than 16 hexadecimal digits, so its length alone rules it
// out. The message quotes the token and, unlike a syntax fault, names no line.
TEST(ObjectTextParserTest, RejectsIntegersThatDoNotConvert)
{
    for (const QByteArray &text : {"9223372036854775808"_ba,
                                   "-9223372036854775809"_ba,
                                   "99999999999999999999"_ba,
                                   "-"_ba,
                                   "$"_ba,
                                   "$00000000000000001"_ba}) {
        TObjectTextParser parser(text);
        ASSERT_EQ(parser.NextToken(), K::Integer) << text.toStdString();
        try {
            parser.TokenInteger();
            // Reached only if nothing was thrown. It records a failure and lets the loop go on to
            // the next text.
            ADD_FAILURE() << text.toStdString();
        } catch (const EObjectTextError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
}

// A trailing s, c or d in either case is cut off before the conversion and reported in lower case
// by FloatSuffix: 0.5S gives 0.5 and 's'. Without such a letter the suffix is 0. Values are
// compared exactly, so the conversion has to hit the nearest double.
TEST(ObjectTextParserTest, ConvertsFloats)
{
    const struct
    {
        QByteArray Text;
        double Value;
        char Suffix;
    } cases[] = {
            {"1.5", 1.5, 0},
            {"1.", 1.0, 0},
            {"-0.25", -0.25, 0},
            {"1e3", 1000.0, 0},
            {"1E+3", 1000.0, 0},
            {"25e-2", 0.25, 0},
            {"0.375000000000000000", 0.375, 0},
            {"5d", 5.0, 'd'},
            {"0.5S", 0.5, 's'},
            {"2.5c", 2.5, 'c'},
            {"1e-400", 0.0, 0}, // underflow is no error
    };
    for (const auto &c : cases) {
        TObjectTextParser parser(c.Text);
        ASSERT_EQ(parser.NextToken(), K::Float) << c.Text.toStdString();
        EXPECT_EQ(parser.TokenFloat(), c.Value) << c.Text.toStdString();
        EXPECT_EQ(parser.FloatSuffix(), c.Suffix) << c.Text.toStdString();
    }
}

// Too large is an error, although too small quietly becomes 0. A digit must follow the sign, so
// -.5 fails even though 1. with nothing after the dot is fine. In 1es the s is taken as the suffix
// first, which leaves 1e, an exponent without digits.
TEST(ObjectTextParserTest, RejectsFloatsThatDoNotConvert)
{
    const struct
    {
        QByteArray Text;
        const char *Shown; // the suffix letter is not part of the number
    } cases[] = {
            {"1.2.3", "1.2.3"},
            {"1e", "1e"},
            {"1e+", "1e+"},
            {"1e999", "1e999"},
            {"-1e999", "-1e999"},
            {"--1", "--1"},
            {"1-2", "1-2"},
            {"-.5", "-.5"},
            {"1.2.3d", "1.2.3"},
            {"1es", "1e"},
    };
    for (const auto &c : cases) {
        TObjectTextParser parser(c.Text);
        ASSERT_EQ(parser.NextToken(), K::Float) << c.Shown;
        try {
            parser.TokenFloat();
            ADD_FAILURE() << c.Shown;
        } catch (const EObjectTextError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("'%1' is not a valid floating point value").arg(c.Shown));
        }
    }
}

// Runs through the whole text and returns the first message, or a null string if there was none.
// Numbers are not converted here, so only faults raised by NextToken itself can appear.
QString FirstTokenizerError(const QByteArray &text)
{
    TObjectTextParser parser(text);
    try {
        while (parser.NextToken() != K::Eof) {
        }
    } catch (const EObjectTextError &e) {
        return e.Message();
    }
    return {};
}

TEST(ObjectTextParserTest, ReportsBadTextsAndLongLinesWithTheirLine)
{
    const QByteArray longLine(4096, 'a');
    const struct
    {
        const char *Name;
        QByteArray Text;
        QString Error;
    } cases[] = {
            {"text cut by LF", "a\n'abc\ndef'", u"Invalid string constant on line 2"_s},
            {"text cut by CR", "'abc\rdef'", u"Invalid string constant on line 1"_s},
            {"text cut by the end", "a\r\n\r\nb #1'abc", u"Invalid string constant on line 3"_s},
            {"only LF counts", "a\r\r\r'x", u"Invalid string constant on line 1"_s},
            {"4095 bytes are allowed", longLine.chopped(1) + "\r\n", QString()},
            {"4096 bytes are not", longLine + "\r\n", u"Line too long on line 1"_s},
            {"the line end does not count", "a\r\n" + longLine.chopped(1) + "\r\nb", QString()},
            {"the last line needs no end", "a\r\nb\r\n" + longLine, u"Line too long on line 3"_s},
            {"blank lines count", "a\n\n" + QByteArray(4096, ' '), u"Line too long on line 3"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstTokenizerError(c.Text), c.Error) << c.Name;
}

TEST(ObjectTextParserTest, ChecksALongLineWhenItIsEntered)
{
    // The fault of line 1 is met before the reader gets to line 2.
    EXPECT_EQ(FirstTokenizerError("'abc\n" + QByteArray(5000, 'x')),
              u"Invalid string constant on line 1"_s);
    TObjectTextParser parser("a\n" + QByteArray(5000, 'x'));
    EXPECT_EQ(parser.NextToken(), K::Symbol);
}

// NextToken stops at Font, and TokenComponentIdent then stretches the current token to Font.Style,
// so the next call goes on behind it. The blank before the second dot prevents any stretching,
// which leaves that dot a token of its own. A dot that touches the name must be followed by
// another identifier, so the final a. throws.
TEST(ObjectTextParserTest, ExtendsASymbolOverTouchingDots)
{
    const QByteArray text = "Font.Style . x a.";
    TObjectTextParser parser(text);
    parser.NextToken();
    EXPECT_EQ(parser.TokenComponentIdent(), "Font.Style");
    parser.NextToken();
    EXPECT_TRUE(parser.TokenCharIs('.'));
    parser.NextToken();
    EXPECT_EQ(parser.TokenComponentIdent(), "x");
    parser.NextToken();
    try {
        parser.TokenComponentIdent();
        ADD_FAILURE();
    } catch (const EObjectTextError &e) {
        EXPECT_EQ(e.Message(), u"Identifier expected on line 1"_s);
    }
}

// Syntax tree.

TObjectNode Parse(const QByteArray &text)
{
    auto result = ParseObjectText(text);
    EXPECT_TRUE(result.IsOk()) << result.Error().toStdString();
    // After a fault the caller gets an empty node. The tests check sizes with ASSERT before they
    // index, so they stop there and do not read past the end.
    return result ? result.TakeValue() : TObjectNode();
}

// One object with all the value kinds, listed in the order of the checks below. The properties are
// looked up by position, and the Line checks count the CRLFs of this text, so a line added in the
// middle shifts the numbers that follow.
TEST(ObjectTextTreeTest, ReadsObjectsPropertiesAndEveryKindOfValue)
{
    const TObjectNode root = Parse("inherited MainForm: TMainForm [2]\r\n"
                                   "  Left = -12\r\n"
                                   "  BorderStyle = bsNone\r\n"
                                   "  Font.Style = [fsBold, fsItalic]\r\n"
                                   "  Anchors = []\r\n"
                                   "  Caption = 'ab' +\r\n"
                                   "    #1047\r\n"
                                   "  Ratio = 1.5\r\n"
                                   "  When = 0.5d\r\n"
                                   "  Owner = Form1.Panel\r\n"
                                   "  Strings.Strings = (\r\n"
                                   "    'a'\r\n"
                                   "    ''\r\n"
                                   "    (1 x))\r\n"
                                   "  Data = {\r\n"
                                   "    0AFF 10\r\n"
                                   "    }\r\n"
                                   "  Columns = <\r\n"
                                   "    item [3]\r\n"
                                   "      Width = 10\r\n"
                                   "    end\r\n"
                                   "    item\r\n"
                                   "    end>\r\n"
                                   "  object Panel: TPanel\r\n"
                                   "    inline Inner: TFrame\r\n"
                                   "    end\r\n"
                                   "  end\r\n"
                                   "  object Bare: TLabel end\r\n"
                                   "end\r\n");
    EXPECT_EQ(root.Keyword, TObjectKeyword::Inherited);
    EXPECT_EQ(root.Name, "MainForm");
    EXPECT_EQ(root.ClassName, "TMainForm");
    EXPECT_EQ(root.Index, 2);
    EXPECT_EQ(root.Line, 1);

    const TObjectProperties &p = root.Properties;
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0].Value.Kind(), TObjectValueKind::Integer);
    EXPECT_EQ(p[0].Value.Integer(), -12);
    EXPECT_EQ(p[1].Value.Kind(), TObjectValueKind::Ident);
    EXPECT_EQ(p[1].Value.Ident(), "bsNone");
    EXPECT_EQ(p[2].Name, "Font.Style");
    EXPECT_EQ(p[2].Value.Kind(), TObjectValueKind::Set);
    EXPECT_EQ(p[2].Value.Names(), QList<QByteArray>({"fsBold", "fsItalic"}));
    EXPECT_EQ(p[3].Value.Kind(), TObjectValueKind::Set);
    // Empty brackets are still a set, not a missing value.
    EXPECT_TRUE(p[3].Value.Names().isEmpty());
    EXPECT_EQ(p[4].Value.Kind(), TObjectValueKind::String);
    // The plus joins text tokens, even across a line break; without it #1047 would not belong to
    // the value.
    EXPECT_EQ(p[4].Value.Text(), u"abЗ"_s);
    EXPECT_EQ(p[5].Value.Kind(), TObjectValueKind::Float);
    EXPECT_EQ(p[5].Value.Float(), 1.5);
    EXPECT_EQ(p[5].Value.FloatSuffix(), 0);
    EXPECT_EQ(p[6].Value.FloatSuffix(), 'd');
    EXPECT_EQ(p[7].Value.Ident(), "Form1.Panel");
    EXPECT_EQ(p[7].Line, 10);

    const TObjectValue &list = p[8].Value;
    EXPECT_EQ(p[8].Name, "Strings.Strings");
    ASSERT_EQ(list.Kind(), TObjectValueKind::List);
    ASSERT_EQ(list.Values().size(), 3u);
    EXPECT_EQ(list.Values()[0].Text(), u"a"_s);
    EXPECT_EQ(list.Values()[1].Kind(), TObjectValueKind::String);
    EXPECT_TRUE(list.Values()[1].Text().isEmpty());
    ASSERT_EQ(list.Values()[2].Kind(), TObjectValueKind::List);
    EXPECT_EQ(list.Values()[2].Values().size(), 2u);

    EXPECT_EQ(p[9].Value.Kind(), TObjectValueKind::Binary);
    // Blanks may stand between pairs of digits, so 0AFF 10 makes the three bytes 0A, FF and 10.
    EXPECT_EQ(p[9].Value.Binary(), QByteArray("\x0A\xFF\x10", 3));

    const TObjectValue &columns = p[10].Value;
    ASSERT_EQ(columns.Kind(), TObjectValueKind::Collection);
    ASSERT_EQ(columns.Items().size(), 2u);
    EXPECT_EQ(columns.Items()[0].Index, 3);
    EXPECT_EQ(columns.Items()[0].Line, 19);
    ASSERT_EQ(columns.Items()[0].Properties.size(), 1u);
    EXPECT_EQ(columns.Items()[0].Properties[0].Name, "Width");
    // An item without brackets has no index at all, which is not the same as index 0.
    EXPECT_FALSE(columns.Items()[1].Index.has_value());
    EXPECT_TRUE(columns.Items()[1].Properties.empty());

    ASSERT_EQ(root.Children.size(), 2u);
    const TObjectNode &panel = root.Children[0];
    EXPECT_EQ(panel.Name, "Panel");
    EXPECT_EQ(panel.ClassName, "TPanel");
    EXPECT_EQ(panel.Line, 24);
    ASSERT_EQ(panel.Children.size(), 1u);
    EXPECT_EQ(panel.Children[0].Keyword, TObjectKeyword::Inline);
    EXPECT_EQ(panel.Children[0].Name, "Inner");
    EXPECT_TRUE(root.Children[1].Properties.empty());
    EXPECT_EQ(root.Children[1].ClassName, "TLabel");
}

// Without a colon the single identifier is the class, and Name stays empty. Keywords match in any
// case, while names keep the spelling of the text, as tLabel shows.
TEST(ObjectTextTreeTest, ReadsKeywordsInAnyCaseAndNamelessObjects)
{
    const TObjectNode root = Parse("OBJECT TForm\r\n  Width = 1\r\n  Object tLabel END\r\nEnD");
    EXPECT_EQ(root.Keyword, TObjectKeyword::Object);
    EXPECT_TRUE(root.Name.isEmpty());
    EXPECT_EQ(root.ClassName, "TForm");
    EXPECT_FALSE(root.Index.has_value());
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].ClassName, "tLabel");
}

// Parsing ends with the end that closes the first object, and what follows is not even split into
// tokens. Otherwise the open text and the line of 5000 bytes would be reported as faults.
TEST(ObjectTextTreeTest, StopsAtTheEndOfTheFirstObject)
{
    for (const QByteArray &tail : {"\r\n'unterminated"_ba,
                                   " garbage \x01 ((("_ba,
                                   "\r\nobject Second: TForm\r\n  X = 1\r\nend\r\n"_ba,
                                   "\r\n" + QByteArray(5000, 'x')}) {
        auto result = ParseObjectText("object TForm\r\nend" + tail);
        EXPECT_TRUE(result.IsOk()) << result.Error().toStdString();
    }
}

// The line is that of the token found, not of the place where something is missing: A without a
// value is noticed at B, one line further down. A missing end reads as "Identifier expected",
// since another property could follow. Once a child object has been read only more objects or end
// may come, so the same lack then reads as "OBJECT expected".
TEST(ObjectTextTreeTest, ReportsSyntaxFaultsWithTheLineOfTheOffendingToken)
{
    const struct
    {
        QByteArray Text;
        // Numbers that do not convert keep their own message without a line. The doubled
        // apostrophes around expected signs belong to the message.
        QString Error;
    } cases[] = {
            {"", u"OBJECT expected on line 1"_s},
            {"\xEF\xBB\xBFobject X\r\nend", u"OBJECT expected on line 1"_s},
            {"\r\n\r\nobjects X end", u"OBJECT expected on line 3"_s},
            {"object\r\n=", u"Identifier expected on line 2"_s},
            {"object A: 5 end", u"Identifier expected on line 1"_s},
            {"object X [1.5] end", u"Number expected on line 1"_s},
            {"object X [1 end", u"'']'' expected on line 1"_s},
            {"object X [-] end", u"'-' is not a valid integer value"_s},
            {"object X\r\n  A\r\n  B = 1\r\nend", u"''='' expected on line 3"_s},
            {"object X\r\n  5 = 1\r\nend", u"Identifier expected on line 2"_s},
            {"object X\r\n  A = 1\r\n", u"Identifier expected on line 3"_s},
            {"object X\r\n  A. = 1\r\nend", u"Identifier expected on line 2"_s},
            {"object X\r\n  A = B.\r\nend", u"Identifier expected on line 2"_s},
            {"object X\r\n  A = 'a' +\r\n  B = 1\r\nend", u"String expected on line 3"_s},
            {"object X\r\n  A = 'abc\r\nend", u"Invalid string constant on line 2"_s},
            {"object X\r\n  A = =\r\nend", u"Invalid property value on line 2"_s},
            {"object X\r\n  A = ", u"Invalid property value on line 2"_s},
            {"object X\r\n  A = (1\r\n 2", u"Invalid property value on line 3"_s},
            {"object X\r\n  A = 1.2.3\r\nend", u"'1.2.3' is not a valid floating point value"_s},
            {"object X\r\n  A = 99999999999999999999\r\nend",
             u"'99999999999999999999' is not a valid integer value"_s},
            {"object X\r\n  A = [a b]\r\nend", u"'','' expected on line 2"_s},
            {"object X\r\n  A = [1]\r\nend", u"Identifier expected on line 2"_s},
            {"object X\r\n  A = [a,]\r\nend", u"Identifier expected on line 2"_s},
            {"object X\r\n  A = <\r\n    foo\r\n  >\r\nend", u"item expected on line 3"_s},
            {"object X\r\n  A = <\r\n    item\r\n      B = 1\r\n",
             u"Identifier expected on line 5"_s},
            {"object X\r\n  A = < item [x] end >\r\nend", u"Number expected on line 2"_s},
            {"object X\r\n  A = {0}\r\nend", u"Invalid binary value on line 2"_s},
            {"object X\r\n  A = {ABC}\r\nend", u"Invalid binary value on line 2"_s},
            {"object X\r\n  A = {0G}\r\nend", u"Invalid binary value on line 2"_s},
            {"object X\r\n  A = {A B}\r\nend", u"Invalid binary value on line 2"_s},
            {"object X\r\n  A = {\r\n  0A\r\n", u"Invalid binary value on line 4"_s},
            {"object X\r\n  object Y: TY\r\n", u"Identifier expected on line 3"_s},
            {"object X\r\n  object Y: TY\r\n  end\r\n", u"OBJECT expected on line 4"_s},
    };
    for (const auto &c : cases) {
        const auto result = ParseObjectText(c.Text);
        ASSERT_FALSE(result.IsOk()) << c.Text.toStdString();
        EXPECT_EQ(result.Error(), c.Error) << c.Text.toStdString();
    }
}

// Nesting is cut off with an error before the recursion can exhaust the real stack. The exact
// limit is left open: 900 lists and 300 collections must pass, 100000 levels must not. In the last
// text the objects are never closed, and the depth has to be noticed before the missing ends.
TEST(ObjectTextTreeTest, LimitsNestingInsteadOfRunningOutOfStack)
{
    // Builds depth openings, a 1 and as many closings. A line break after each bracket keeps the
    // lines short; 100000 brackets in one line would fail as too long and say nothing about the
    // depth.
    const auto nested = [](int depth, const char *open, const char *close) {
        return "object X\r\n  A = " + (QByteArray(open) + "\r\n").repeated(depth) + "1"
               + (QByteArray(close) + "\r\n").repeated(depth) + "end";
    };
    EXPECT_TRUE(ParseObjectText(nested(900, "(", ")")).IsOk());
    EXPECT_TRUE(ParseObjectText(nested(300, "<item A = ", " end>")).IsOk());

    for (const QByteArray &text :
         {nested(100000, "(", ")"),
          nested(100000, "<item A = ", " end>"),
          "object X: T\r\n" + QByteArray("object Y: T\r\n").repeated(100000)}) {
        const auto result = ParseObjectText(text);
        ASSERT_FALSE(result.IsOk());
        EXPECT_EQ(result.Error(), u"Stack overflow"_s);
    }
}

// When a name occurs twice the later one wins, as if the properties were applied in order: LEFT =
// 3 overrides Left = 1. A name that does not occur gives a null pointer.
TEST(ObjectTextTreeTest, FindsTheLastPropertyOfANameInAnyCase)
{
    const TObjectNode root = Parse("object X\r\n  Left = 1\r\n  Top = 2\r\n  LEFT = 3\r\nend");
    const TObjectProperty *left = FindProperty(root.Properties, "left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Value.Integer(), 3);
    EXPECT_EQ(FindProperty(root.Properties, "Width"), nullptr);
}

// Writing.

TEST(ObjectTextWriterTest, FormatsDateTimesWithEighteenDecimals)
{
    // The value is rounded to 16 significant digits and then shown with exactly 18 decimals. For
    // 1/3 that means sixteen threes and two zeros; for 123456789012345678 the digits after the
    // sixteenth turn to zeros even before the decimal point. What lies below the 18th decimal is
    // lost, though a negative value keeps its sign. NaN and infinity give an empty text.
    const struct
    {
        double Value;
        QByteArray Text;
    } cases[] = {
            {0.375, "0.375000000000000000"},
            {1.0 / 3, "0.333333333333333300"},
            {2.0 / 3, "0.666666666666666600"},
            {0.7, "0.700000000000000000"},
            {5.0 / 1440, "0.003472222222222222"},
            {30.0 / 86400, "0.000347222222222222"},
            {5.0 / 86400, "0.000057870370370370"},
            {0.5, "0.500000000000000000"},
            {-0.375, "-0.375000000000000000"},
            {1.0, "1.000000000000000000"},
            {0.001, "0.001000000000000000"},
            {0.000999999999999999, "0.000999999999999999"},
            {12345.678, "12345.678000000000000000"},
            {123456789012345678.0, "123456789012345700.000000000000000000"},
            {1e20, "100000000000000000000.000000000000000000"},
            {0.0, "0.000000000000000000"},
            {1e-19, "0.000000000000000000"},
            {-1e-19, "-0.000000000000000000"},
            {std::numeric_limits<double>::quiet_NaN(), ""},
            {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.Value), c.Text) << c.Value;

    // The cases run a second time while this object is alive, because the decimal point must not
    // follow the locale. If the locale is not active the second pass would prove nothing, so the
    // test fails instead.
    const TCommaLocale russian;
    ASSERT_TRUE(russian.Active()) << TCommaLocale::Missing;
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(c.Value), c.Text) << c.Value << " under " << TCommaLocale::Name;
}

// Up to 64 characters stay behind the equals sign. A longer text starts on a new line and is split
// after every 64, where a code such as #39 counts as one character however long it looks: 63 x and
// an apostrophe fill a line. Control characters, apostrophes and everything above 127 become
// codes, so quoted parts hold only bytes that read the same in Windows-1251 and Latin-1. No plus
// follows the last piece, as 128 characters show.
TEST(ObjectTextWriterTest, WritesTextsAsRunsAndCodesBrokenEvery64Characters)
{
    const QString x64(64, u'x');
    const QByteArray q64 = "'" + QByteArray(64, 'x') + "'";
    const struct
    {
        const char *Name;
        QString Text;
        // Depth of the property. Continued lines are indented by two blanks for each level plus
        // one more, so level 3 gives 8 blanks.
        int Level;
        QByteArray Expected;
    } cases[] = {
            {"plain", u"abc"_s, 1, "'abc'"},
            {"empty", QString(), 1, "''"},
            {"apostrophe", u"It's"_s, 1, "'It'#39's'"},
            {"tab", u"a\tb"_s, 1, "'a'#9'b'"},
            {"127 is quoted, 128 coded", u"\u007F\u0080"_s, 1, "'\x7F'#128"},
            {"Cyrillic", u"Зa"_s, 1, "#1047'a'"},
            {"outside the basic plane", u"\U0001F600"_s, 1, "#55357#56832"},
            {"64 characters stay on the line", x64, 1, q64},
            {"65 start on a new line", x64 + u"y"_s, 1, "\r\n    " + q64 + " +\r\n    'y'"},
            {"the deeper level follows the property's",
             x64 + u"y"_s,
             0,
             "\r\n  " + q64 + " +\r\n  'y'"},
            {"128 break once", x64 + x64, 1, "\r\n    " + q64 + " +\r\n    " + q64},
            {"129 break twice",
             x64 + x64 + u"y"_s,
             1,
             "\r\n    " + q64 + " +\r\n    " + q64 + " +\r\n    'y'"},
            {"65 Cyrillic letters",
             QString(65, u'Ж'),
             3,
             "\r\n        " + "#1046"_ba.repeated(64) + " +\r\n        #1046"},
            {"a code counts one",
             QString(63, u'x') + u"'yy"_s,
             1,
             "\r\n    '" + QByteArray(63, 'x') + "'#39 +\r\n    'yy'"},
            {"a run is closed at the break",
             QString(63, u'x') + u"ab"_s,
             1,
             "\r\n    '" + QByteArray(63, 'x') + "a' +\r\n    'b'"},
    };
    for (const auto &c : cases) {
        QByteArray out = "Name = ";
        AppendTextValue(out, c.Text, c.Level);
        EXPECT_EQ(out, "Name = " + c.Expected) << c.Name;
    }
}

TEST(ObjectTextWriterTest, WritesNestedObjectsListsAndCollections)
{
    // Begin and End calls must pair up, the innermost closed first, because the writer derives the
    // indentation from them. Properties go before child objects, since the parser accepts no
    // property after the first child.
    TObjectTextWriter writer;
    writer.BeginObject("TMainForm", "MainForm");
    writer.WriteIntegerProperty("Left", -12);
    writer.WriteIdentProperty("BorderStyle", "bsNone");
    // This property and the three date properties after it leave no trace in the output: an empty
    // text, a zero, a value that rounds to zero in 18 decimals and NaN are all left out.
    writer.WriteTextProperty("Caption", QString());
    writer.WriteDateTimeProperty("When", 0.0);
    writer.WriteDateTimeProperty("Tiny", 1e-19);
    writer.WriteDateTimeProperty("Nothing", std::numeric_limits<double>::quiet_NaN());
    // Inside a list an empty text is kept as '', as leaving it out would shift the entries after
    // it. The 66 characters are split into 64 and 2, and the break before them leaves a line of
    // four blanks.
    writer.WriteTextListProperty("Strings.Strings", {u"a"_s, QString(), QString(66, u'x')});
    writer.WriteTextListProperty("Empty", {});
    writer.BeginCollectionProperty("Columns");
    // Closing a collection without items puts both brackets on one line. Otherwise the closing
    // bracket is attached to the last item's end.
    writer.EndCollection();
    writer.BeginCollectionProperty("Rows");
    writer.BeginItem();
    writer.WriteIntegerProperty("Height", 5);
    writer.EndItem();
    writer.BeginItem();
    writer.EndItem();
    writer.EndCollection();
    writer.BeginObject("TPanel", "Panel");
    writer.WriteBooleanProperty("Visible", false);
    writer.WriteDateTimeProperty("Shown", 0.5);
    writer.EndObject();
    writer.EndObject();

    EXPECT_EQ(writer.Text(),
              "object MainForm: TMainForm\r\n"
              "  Left = -12\r\n"
              "  BorderStyle = bsNone\r\n"
              "  Strings.Strings = (\r\n"
              "    'a'\r\n"
              "    ''\r\n"
              "    \r\n"
              "      '"
                      + QByteArray(64, 'x')
                      + "' +\r\n"
                        "      'xx')\r\n"
                        "  Empty = ()\r\n"
                        "  Columns = <>\r\n"
                        "  Rows = <\r\n"
                        "    item\r\n"
                        "      Height = 5\r\n"
                        "    end\r\n"
                        "    item\r\n"
                        "    end>\r\n"
                        "  object Panel: TPanel\r\n"
                        "    Visible = False\r\n"
                        "    Shown = 0.500000000000000000\r\n"
                        "  end\r\n"
                        "end\r\n");
    // What is written reads back.
    EXPECT_TRUE(ParseObjectText(writer.Text()).IsOk());
}

} // namespace
