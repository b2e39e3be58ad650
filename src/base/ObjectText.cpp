/*
 * Parses object text, the nested "object Name: Class ... end" form, into a tree of TObjectNode.
 * TObjectTextParser cuts the bytes into tokens and holds one current token; TTreeReader looks at
 * that token, converts it and moves on with NextToken, descending recursively through objects,
 * lists and collections. A token's value has to be taken before the next NextToken call, which
 * overwrites it. Faults in either class are thrown as EObjectTextError, which ParseObjectText
 * turns into a failed result. SameIdent and FindProperty serve callers that search the finished
 * tree.
 */
#include "base/ObjectText.h"

#include "base/Windows1251.h"

#include <QHash>

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// A longer line fails to read: a text that earlier versions refused is refused here too.
constexpr qsizetype MaxLineLength = 4096;
// Lists, collections and nested objects are read recursively; the depth stops well before the
// stack would.
constexpr int MaxNesting = 1000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a hex digit. Setting bit 0x20 folds capitals to small letters: 'F' becomes 'f', and 'f'
// - 'a' + 10 is 15.
int HexValue(char c)
{
    return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool IsIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || IsDigit(c);
}

bool IsFloatChar(char c)
{
    return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Gives the suffix in lower case, or 0 for any other character, so the result also serves as a
// condition.
char FloatSuffixOf(char c)
{
    const char lower = char(c | 0x20);
    return lower == 's' || lower == 'c' || lower == 'd' ? lower : 0;
}

// Reads the digits after '#' into 32 bits and lets them wrap, so that an overlong code gives
// the character it always gave.
quint32 ReadCharCode(const char *&p, const char *end)
{
    // No digits at all give 0, and 4294967297 wraps to 1.
    quint32 code = 0;
    while (p < end && IsDigit(*p)) {
        code = code * 10 + quint32(*p - '0');
        ++p;
    }
    return code;
}

std::optional<qint64> ParseDecimal(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    // A negative number may reach 2^63, one more than a positive one.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 magnitude = 0;
    for (const char c : text) {
        const quint64 digit = quint64(c - '0');
        // Tested before multiplying, so the magnitude cannot wrap. With 922337203685477580 read so
        // far, a 7 still fits a positive number and an 8 is refused.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Negating as unsigned also works for 2^63, which has no positive qint64 counterpart.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<qint64> ParseHex(QByteArrayView digits)
{
    // Sixteen digits fill the 64 bits, leading zeros included. The top bit becomes the sign, so
    // $FFFFFFFFFFFFFFFF is -1.
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    quint64 value = 0;
    for (const char c : digits)
        value = value << 4 | quint64(HexValue(c));
    return qint64(value);
}

// -?\d+(\.\d*)?([eE][+-]?\d+)? : the float tokens that convert; any other is a fault.
bool IsPlainFloat(QByteArrayView text)
{
    qsizetype i = text.startsWith('-') ? 1 : 0;
    // Moves i past a run of digits and returns its length, so each caller decides whether an empty
    // run is allowed: "1." passes, "1e" does not.
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i - start;
    };
    if (digits() == 0)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // ReadNumber gathers float characters in any order, so a token such as "1-2" gets this far;
    // the scan stops at the second sign and the leftover refuses it.
    return i == text.size();
}

std::optional<double> ParseFloat(QByteArrayView text)
{
    if (!IsPlainFloat(text))
        return std::nullopt;
    // Qt sets the process locale from the environment, so plain strtod could expect a comma.
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // The view points into the middle of the text and has no terminator, which strtod_l needs; the
    // copy supplies one.
    const QByteArray terminated = text.toByteArray();
    const double value = strtod_l(terminated.constData(), nullptr, CLocale);
    // Too large an exponent, as in 1e999, converts to infinity and is refused.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString LatinText(QByteArrayView text)
{
    return QString::fromLatin1(text.data(), text.size());
}

} // namespace

// Tokenizer.

TObjectTextParser::TObjectTextParser(QByteArray text)
    : FText(std::move(text))
    , FEnd(FText.constData() + FText.size())
    , FPos(FText.constData())
    , FTokenStart(FText.constData())
{}

// The token is whatever lies between FTokenStart and FPos, so moving FPos lengthens it;
// TokenComponentIdent depends on that. The view points into FText and copies nothing.
QByteArrayView TObjectTextParser::TokenText() const
{
    return QByteArrayView(FTokenStart, FPos - FTokenStart);
}

char TObjectTextParser::TokenChar() const
{
    return FToken == TObjectToken::Char ? *FTokenStart : 0;
}

// Always throws, so code after a call is not reached; ReadBracketedValue's default case relies on
// this. FLine is the line the scan has reached.
void TObjectTextParser::Error(const QString &message) const
{
    throw EObjectTextError(QStringLiteral("%1 on line %2").arg(message, QString::number(FLine)));
}

// Checks a whole line when the scan enters it, before any of its tokens is read, so an overlong
// line fails whatever it holds.
void TObjectTextParser::EnterLine(const char *lineStart)
{
    if (lineStart == FEnd)
        return;
    const auto *lf = static_cast<const char *>(std::memchr(lineStart, '\n', FEnd - lineStart));
    const char *lineEnd = lf ? lf : FEnd;
    qsizetype length = lineEnd - lineStart;
    if (length > 0 && lineEnd[-1] == '\r')
        --length;
    // The line end is not counted: 4095 bytes pass and 4096 fail.
    if (length >= MaxLineLength)
        Error(QStringLiteral("Line too long"));
}

void TObjectTextParser::SkipBlanks()
{
    // Control characters count as blanks too. The cast matters where char is signed: bytes from
    // 0x80 up would be negative and be skipped as well.
    while (FPos < FEnd && static_cast<unsigned char>(*FPos) <= ' ') {
        // Line feeds are passed nowhere else, since no token contains one, so FLine stays exact.
        // It is raised before EnterLine so that an error there names the new line.
        if (*FPos++ == '\n') {
            ++FLine;
            EnterLine(FPos);
        }
    }
}

TObjectToken TObjectTextParser::NextToken()
{
    // No line feed leads into the first line, so SkipBlanks would never have it checked.
    if (!FStarted) {
        FStarted = true;
        EnterLine(FPos);
    }
    SkipBlanks();
    FTokenStart = FPos;
    // A suffix left from the previous number would make NumberText cut a character off the next
    // one.
    FFloatSuffix = 0;
    // FPos stays at the end, so further calls keep returning Eof.
    if (FPos == FEnd) {
        FToken = TObjectToken::Eof;
        return FToken;
    }
    const char c = *FPos;
    if (IsIdentStart(c)) {
        do
            ++FPos;
        while (FPos < FEnd && IsIdentChar(*FPos));
        FToken = TObjectToken::Symbol;
    } else if (c == '#' || c == '\'') {
        ReadText();
    } else if (c == '$') {
        // A lone "$" is also an Integer token; it fails later, when ParseHex gets no digits.
        do
            ++FPos;
        while (FPos < FEnd && IsHexDigit(*FPos));
        FToken = TObjectToken::Integer;
    } else if (c == '-' || IsDigit(c)) {
        ReadNumber();
    } else {
        // Any other single byte becomes a Char token; whether it is allowed is for the tree reader
        // to decide.
        ++FPos;
        FToken = TObjectToken::Char;
    }
    return FToken;
}

// A text is read twice: the first pass finds its length and whether any code is above 127,
// which decides how every piece of the sequence is to be decoded.
void TObjectTextParser::ReadText()
{
    bool wide = false;
    qsizetype length = 0;
    const char *p = FPos;
    for (;;) {
        if (p < FEnd && *p == '#') {
            ++p;
            // ReadCharCode has to come first in the expression: with wide in front, the call would
            // be skipped once wide is true and p would stay on the digits.
            wide = ReadCharCode(p, FEnd) > 127 || wide;
            ++length;
        } else if (p < FEnd && *p == '\'') {
            ++p;
            for (;; ++p, ++length) {
                if (p == FEnd || *p == '\r' || *p == '\n')
                    Error(QStringLiteral("Invalid string constant"));
                // At an apostrophe p steps on by one. A second apostrophe there stands for one
                // character and the loop goes on; anything else means the piece has ended. 'it''s'
                // thus counts 4 characters.
                if (*p == '\'' && (++p == FEnd || *p != '\''))
                    break;
            }
        } else {
            break;
        }
    }

    // In a wide text each quoted byte is a UTF-16 unit of its own; otherwise it is a Windows-1251
    // character. Byte CF alone gives U+041F, the same letter as #1055, but in one sequence with
    // #1055 it gives U+00CF.
    const auto decode = [wide](quint32 code) {
        return wide ? QChar(char16_t(code & 0xFFFF))
                    : Windows1251::ToUnicode(static_cast<unsigned char>(code & 0xFF));
    };
    // The second pass writes through a bare pointer, so it must produce exactly the length counted
    // above; both loops have to change together.
    FString.resize(length);
    QChar *out = FString.data();
    for (const char *q = FPos; q < p;) {
        if (*q == '#') {
            ++q;
            *out++ = decode(ReadCharCode(q, p));
            continue;
        }
        // No check for the end or a line break is needed here, because the first pass has already
        // found a closing apostrophe for each piece before p.
        for (++q;; ++q) {
            if (*q == '\'' && (++q == p || *q != '\''))
                break;
            *out++ = decode(static_cast<unsigned char>(*q));
        }
    }
    FPos = p;
    FToken = TObjectToken::String;
}

void TObjectTextParser::ReadNumber()
{
    // The caller has seen a digit or a minus sign here. A minus alone still becomes an Integer
    // token and fails on conversion.
    ++FPos;
    while (FPos < FEnd && IsDigit(*FPos))
        ++FPos;
    FToken = TObjectToken::Integer;
    // Takes float characters in any order and leaves the syntax to IsPlainFloat. "12" stays an
    // Integer, while "1.5" and "12c" become Floats, the latter through its suffix.
    while (FPos < FEnd && IsFloatChar(*FPos)) {
        ++FPos;
        FToken = TObjectToken::Float;
    }
    if (FPos < FEnd && FloatSuffixOf(*FPos)) {
        FFloatSuffix = FloatSuffixOf(*FPos);
        ++FPos;
        FToken = TObjectToken::Float;
    }
}

QByteArrayView TObjectTextParser::NumberText() const
{
    const QByteArrayView text = TokenText();
    return FFloatSuffix ? text.chopped(1) : text;
}

// Thrown directly and not through Error, so the message has no line number; the same holds for
// TokenFloat.
qint64 TObjectTextParser::TokenInteger() const
{
    const QByteArrayView text = TokenText();
    const auto value = text.startsWith('$') ? ParseHex(text.sliced(1)) : ParseDecimal(text);
    if (!value)
        throw EObjectTextError(
                QStringLiteral("'%1' is not a valid integer value").arg(LatinText(text)));
    return *value;
}

double TObjectTextParser::TokenFloat() const
{
    const QByteArrayView text = NumberText();
    const auto value = ParseFloat(text);
    if (!value)
        throw EObjectTextError(
                QStringLiteral("'%1' is not a valid floating point value").arg(LatinText(text)));
    return *value;
}

// The kind is tested as well, so a quoted 'END' does not close an object.
bool TObjectTextParser::TokenSymbolIs(QByteArrayView symbol) const
{
    return FToken == TObjectToken::Symbol && SameIdent(TokenText(), symbol);
}

// Extends the current symbol over directly following ".Name" parts, so "Form1.Button1" is returned
// as one identifier. It works on the bytes, so blanks around the dot are not accepted.
QByteArrayView TObjectTextParser::TokenComponentIdent()
{
    CheckToken(TObjectToken::Symbol);
    while (FPos < FEnd && *FPos == '.') {
        ++FPos;
        if (FPos == FEnd || !IsIdentStart(*FPos))
            Error(QStringLiteral("Identifier expected"));
        do
            ++FPos;
        while (FPos < FEnd && IsIdentChar(*FPos));
    }
    return TokenText();
}

void TObjectTextParser::CheckToken(TObjectToken token) const
{
    if (FToken == token)
        return;
    if (token == TObjectToken::Symbol)
        Error(QStringLiteral("Identifier expected"));
    if (token == TObjectToken::String)
        Error(QStringLiteral("String expected"));
    // Every kind other than Symbol and String gets this message, so the method suits only checks
    // for those two and numbers.
    Error(QStringLiteral("Number expected"));
}

void TObjectTextParser::CheckChar(char c) const
{
    if (!TokenCharIs(c))
        Error(QStringLiteral("''%1'' expected").arg(QLatin1Char(c)));
}

void TObjectTextParser::CheckSymbol(QByteArrayView symbol) const
{
    if (!TokenSymbolIs(symbol))
        Error(QStringLiteral("%1 expected").arg(LatinText(symbol)));
}

QByteArray TObjectTextParser::ReadBinary()
{
    QByteArray bytes;
    SkipBlanks();
    // The end of the text also enters the loop: no digits can be read there, so the check below
    // reports an unclosed block. Blanks may separate bytes but not the two digits of one: "AB CD"
    // is two bytes, "A B" is an error.
    while (FPos == FEnd || *FPos != '}') {
        const char *start = FPos;
        while (FEnd - FPos >= 2 && IsHexDigit(FPos[0]) && IsHexDigit(FPos[1])) {
            bytes.append(char(HexValue(FPos[0]) << 4 | HexValue(FPos[1])));
            FPos += 2;
        }
        if (FPos == start)
            Error(QStringLiteral("Invalid binary value"));
        SkipBlanks();
    }
    // Makes the closing brace the current token, which ReadValue then steps over as it does for
    // the other brackets.
    NextToken();
    return bytes;
}

// Syntax tree.

bool SameIdent(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; all other bytes must be equal.
        const char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

const TObjectProperty *FindProperty(const TObjectProperties &properties, QByteArrayView name)
{
    // Searched from the back, so of several properties with one name the last counts.
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        if (SameIdent(it->Name, name))
            return &*it;
    }
    return nullptr;
}

namespace {

// Recursive descent over the grammar of object text, token for token, so that a faulty text
// fails with the message, and at the place, that earlier versions gave.
class TTreeReader final
{
public:
    explicit TTreeReader(const QByteArray &text)
        : FParser(text)
    {}

    TObjectNode ReadRoot()
    {
        FParser.NextToken();
        return ReadObject(true);
    }

private:
    // Counts one level for as long as it lives, also when an exception unwinds the stack. Objects,
    // lists and collections share the counter, so a mixture of them is limited as a whole.
    class TNesting final
    {
    public:
        explicit TNesting(int &depth)
            : FDepth(depth)
        {
            if (++FDepth > MaxNesting)
                throw EObjectTextError(QStringLiteral("Stack overflow"));
        }
        ~TNesting() { --FDepth; }

    private:
        int &FDepth;
    };

    TObjectNode ReadObject(bool root);
    void ReadHeader(TObjectNode &node);
    bool AtPropertiesEnd() const;
    std::optional<qint64> ReadIndex();
    TObjectProperty ReadProperty();
    TObjectValue ReadValue();
    TObjectValue ReadBracketedValue();
    TObjectValue ReadTextValue();
    // This and the next two readers start on the opening bracket and leave the closing one
    // current, for ReadValue to step over.
    TObjectValue::TNames ReadSet();
    TObjectValue::TValues ReadList();
    TObjectValue::TItems ReadCollection();

    QByteArray Intern(QByteArrayView name);

    TObjectTextParser FParser;
    int FDepth = 0;
    // The same few property names come back in every item; sharing one copy of each saves an
    // allocation per property line. The keys point into the text being read.
    QHash<QByteArrayView, QByteArray> FNames;
    // Items of one collection usually have the same properties.
    size_t FItemSizeHint = 0;
};

// The lookup is exact, so "Left" and "LEFT" are stored separately and each keeps its spelling.
QByteArray TTreeReader::Intern(QByteArrayView name)
{
    const auto found = FNames.constFind(name);
    if (found != FNames.cend())
        return *found;
    return *FNames.insert(name, name.toByteArray());
}

TObjectNode TTreeReader::ReadObject(bool root)
{
    const TNesting nesting(FDepth);
    TObjectNode node;
    node.Line = FParser.Line();
    if (FParser.TokenSymbolIs("INHERITED"))
        node.Keyword = TObjectKeyword::Inherited;
    else if (FParser.TokenSymbolIs("INLINE"))
        node.Keyword = TObjectKeyword::Inline;
    else
        FParser.CheckSymbol("OBJECT");
    FParser.NextToken();
    ReadHeader(node);
    // Properties come before child objects: once a child has been read, a property fails as
    // "OBJECT expected". The end of the text fails in either loop, so an unclosed object cannot
    // keep them running.
    while (!AtPropertiesEnd())
        node.Properties.push_back(ReadProperty());
    while (!FParser.TokenSymbolIs("END"))
        node.Children.push_back(ReadObject(false));
    // The root's "end" is the last token read: whatever follows it is no business of ours.
    if (!root)
        FParser.NextToken();
    return node;
}

void TTreeReader::ReadHeader(TObjectNode &node)
{
    FParser.CheckToken(TObjectToken::Symbol);
    node.ClassName = FParser.TokenText().toByteArray();
    FParser.NextToken();
    if (FParser.TokenCharIs(':')) {
        FParser.NextToken();
        FParser.CheckToken(TObjectToken::Symbol);
        // The first identifier was taken for the class; a colon shows that it was the name.
        // "MainForm: TMainForm" moves MainForm to Name, while a header without a colon leaves Name
        // empty.
        node.Name = std::exchange(node.ClassName, FParser.TokenText().toByteArray());
        FParser.NextToken();
    }
    node.Index = ReadIndex();
}

bool TTreeReader::AtPropertiesEnd() const
{
    return FParser.TokenSymbolIs("END") || FParser.TokenSymbolIs("OBJECT")
           || FParser.TokenSymbolIs("INHERITED") || FParser.TokenSymbolIs("INLINE");
}

std::optional<qint64> TTreeReader::ReadIndex()
{
    // The index is optional; without a bracket the current token is left for the caller.
    if (!FParser.TokenCharIs('['))
        return std::nullopt;
    FParser.NextToken();
    FParser.CheckToken(TObjectToken::Integer);
    const qint64 index = FParser.TokenInteger();
    FParser.NextToken();
    FParser.CheckChar(']');
    FParser.NextToken();
    return index;
}

TObjectProperty TTreeReader::ReadProperty()
{
    TObjectProperty property;
    FParser.CheckToken(TObjectToken::Symbol);
    property.Line = FParser.Line();
    property.Name = Intern(FParser.TokenText());
    FParser.NextToken();
    while (FParser.TokenCharIs('.')) {
        FParser.NextToken();
        FParser.CheckToken(TObjectToken::Symbol);
        // Appending detaches the byte array from the shared copy, so the entry in FNames keeps the
        // undotted name.
        property.Name += '.';
        property.Name += FParser.TokenText();
        FParser.NextToken();
    }
    FParser.CheckChar('=');
    FParser.NextToken();
    property.Value = ReadValue();
    return property;
}

TObjectValue TTreeReader::ReadValue()
{
    // To see whether a "+" follows, ReadTextValue already reads past the text. It therefore
    // returns directly, as the NextToken at the end would swallow a token.
    if (FParser.Token() == TObjectToken::String)
        return ReadTextValue();
    TObjectValue value;
    switch (FParser.Token()) {
    case TObjectToken::Symbol:
        value = {TObjectValueKind::Ident, Intern(FParser.TokenComponentIdent())};
        break;
    case TObjectToken::Integer:
        value = {TObjectValueKind::Integer, FParser.TokenInteger()};
        break;
    case TObjectToken::Float:
        value = {TObjectValueKind::Float, FParser.TokenFloat(), FParser.FloatSuffix()};
        break;
    case TObjectToken::Char:
        value = ReadBracketedValue();
        break;
    default:
        FParser.Error(QStringLiteral("Invalid property value"));
    }
    FParser.NextToken();
    return value;
}

TObjectValue TTreeReader::ReadBracketedValue()
{
    switch (FParser.TokenChar()) {
    case '[':
        return {TObjectValueKind::Set, ReadSet()};
    case '(':
        return {TObjectValueKind::List, ReadList()};
    case '{':
        return {TObjectValueKind::Binary, FParser.ReadBinary()};
    case '<':
        return {TObjectValueKind::Collection, ReadCollection()};
    default:
        FParser.Error(QStringLiteral("Invalid property value"));
    }
}

TObjectValue TTreeReader::ReadTextValue()
{
    QString text = FParser.TokenString();
    // Joins 'a' + 'b' into one text. Each piece is decoded by itself, so a wide code in one does
    // not affect the bytes of another.
    while (FParser.NextToken() == TObjectToken::Char && FParser.TokenCharIs('+')) {
        FParser.NextToken();
        FParser.CheckToken(TObjectToken::String);
        text += FParser.TokenString();
    }
    return {TObjectValueKind::String, std::move(text)};
}

TObjectValue::TNames TTreeReader::ReadSet()
{
    TObjectValue::TNames names;
    FParser.NextToken();
    if (FParser.TokenCharIs(']'))
        return names;
    // Each comma must be followed by a name: "[]" is an empty set, but "[a,]" fails with
    // "Identifier expected".
    for (;;) {
        FParser.CheckToken(TObjectToken::Symbol);
        names.append(FParser.TokenText().toByteArray());
        FParser.NextToken();
        if (FParser.TokenCharIs(']'))
            return names;
        FParser.CheckChar(',');
        FParser.NextToken();
    }
}

TObjectValue::TValues TTreeReader::ReadList()
{
    const TNesting nesting(FDepth);
    TObjectValue::TValues values;
    FParser.NextToken();
    // Values are separated by blanks alone; a comma, like the end of the text, fails in ReadValue
    // as an invalid value.
    while (!FParser.TokenCharIs(')'))
        values.push_back(ReadValue());
    return values;
}

TObjectValue::TItems TTreeReader::ReadCollection()
{
    const TNesting nesting(FDepth);
    TObjectValue::TItems items;
    FParser.NextToken();
    while (!FParser.TokenCharIs('>')) {
        FParser.CheckSymbol("item");
        // The reference stays valid while the item is read, because nested collections fill
        // vectors of their own.
        TObjectItem &item = items.emplace_back();
        item.Line = FParser.Line();
        item.Properties.reserve(FItemSizeHint);
        FParser.NextToken();
        item.Index = ReadIndex();
        while (!FParser.TokenSymbolIs("END"))
            item.Properties.push_back(ReadProperty());
        // A nested collection may have changed the hint meanwhile; it affects only how much is
        // reserved, not the result.
        FItemSizeHint = item.Properties.size();
        FParser.NextToken();
    }
    return items;
}

} // namespace

TResult<TObjectNode> ParseObjectText(const QByteArray &text)
{
    try {
        // The tree holds copies of its names and texts, so it outlives both the reader and the
        // input.
        return TResult<TObjectNode>::Ok(TTreeReader(text).ReadRoot());
    } catch (const EObjectTextError &error) {
        return TResult<TObjectNode>::Fail(error.Message());
    }
}
