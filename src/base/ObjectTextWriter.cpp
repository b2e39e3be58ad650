/*
 * Builds the text in one buffer, FText, with FLevel giving the indentation of the next line. A
 * line's break is written when the following line starts, so a value or closing bracket can still
 * be added to it. Begin and End calls must pair up, as they raise and lower FLevel. With a sink
 * set, a full buffer is handed on when an item or object ends, and a final Flush is needed for the
 * remainder.
 */
#include "base/ObjectText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Counted in UTF-16 units of the source text, so quotes and #codes make the written line longer.
constexpr qsizetype TextLineLength = 64;
} // namespace

namespace {

void AppendLineBreak(QByteArray &out, int level)
{
    out += "\r\n";
    out.append(qsizetype(level) * 2, ' ');
}

void AppendNumber(QByteArray &out, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Stays within one byte, which makes the cast to char in AppendTextValue lossless. The apostrophe
// is left out because it delimits the runs: it's becomes 'it'#39's'.
bool IsQuotable(QChar c)
{
    return c.unicode() >= ' ' && c.unicode() <= 127 && c != u'\'';
}

// The 16 significant digits and the decimal exponent of a value, rounded once, correctly.
struct TDecimal
{
    bool Negative = false;
    char Digits[16] = {};
    int Exponent = 0;
};

// std::to_chars writes what printf's "%.15e" and "%.18f" write in the C locale, with a point
// whatever locale the process runs in: a decimal comma would make the file unreadable.
TDecimal ToDecimal(double value)
{
    char buffer[40];
    const auto written = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 15);
    TDecimal decimal;
    const char *p = buffer;
    decimal.Negative = *p == '-';
    if (decimal.Negative)
        ++p;
    decimal.Digits[0] = *p;
    std::memcpy(decimal.Digits + 1, p + 2, 15);
    // Past the first digit, the point, 15 decimals and the 'e': 1 + 1 + 15 + 1 = 18. The plus sign
    // is stepped over because std::from_chars does not accept one.
    const char *exponent = p + 18;
    if (*exponent == '+')
        ++exponent;
    std::from_chars(exponent, written.ptr, decimal.Exponent);
    return decimal;
}

// An empty text counts as zero too, so WriteDateTimeProperty also leaves out infinities and NaN.
bool ShowsAsZero(const QByteArray &text)
{
    return text.isEmpty()
           || !std::any_of(text.cbegin(), text.cend(), [](char c) { return c >= '1' && c <= '9'; });
}

} // namespace

QByteArray FormatDateTime(double value)
{
    if (!std::isfinite(value))
        return {};
    // Below 1e-3 the 18th decimal comes before the 16th significant digit.
    const TDecimal decimal = ToDecimal(value);
    // At exponent -3 two zeros and 16 digits fill the 18 decimals exactly; at -4 there would be
    // 19. Converting the value itself again, not the 16 digits, avoids rounding twice.
    if (decimal.Exponent < -3) {
        char buffer[40];
        const auto written = std::to_chars(
                buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 18);
        return QByteArray(buffer, written.ptr - buffer);
    }
    const QByteArrayView digits(decimal.Digits, 16);
    QByteArray text;
    text.reserve(decimal.Exponent + 22);
    if (decimal.Negative)
        text += '-';
    qsizetype shown = 0;
    if (decimal.Exponent >= 0) {
        // 45123.5 has exponent 4: five digits go before the point, the other 11 after it, then 7
        // zeros make 18 decimals. From exponent 16 on, zeros fill up the whole part.
        const qsizetype whole = qsizetype(decimal.Exponent) + 1;
        shown = qMin(whole, qsizetype(16));
        text += digits.first(shown);
        text.append(whole - shown, '0');
    } else {
        text += '0';
    }
    text += '.';
    const qsizetype fractionStart = text.size();
    if (decimal.Exponent < 0)
        text.append(-decimal.Exponent - 1, '0');
    text += digits.sliced(shown);
    text.append(18 - (text.size() - fractionStart), '0');
    return text;
}

void AppendTextValue(QByteArray &out, QStringView text, int level)
{
    const qsizetype length = text.size();
    if (length == 0) {
        out += "''";
        return;
    }
    if (length > TextLineLength)
        AppendLineBreak(out, level + 1);
    qsizetype i = 0;
    qsizetype lineStart = 0;
    while (i < length) {
        if (IsQuotable(text[i])) {
            out += '\'';
            do
                out += char(text[i++].unicode());
            while (i < length && IsQuotable(text[i]) && i - lineStart < TextLineLength);
            out += '\'';
        } else {
            out += '#';
            AppendNumber(out, text[i++].unicode());
        }
        // A text of 65 letters gives a quoted run of 64, then " +", then the last letter on the
        // next line. Testing i < length keeps a " +" from trailing the final piece.
        if (i - lineStart >= TextLineLength && i < length) {
            out += " +";
            AppendLineBreak(out, level + 1);
            lineStart = i;
        }
    }
}

void TObjectTextWriter::SetSink(std::function<bool(QByteArrayView)> sink, qsizetype chunk)
{
    FSink = std::move(sink);
    FChunk = chunk;
    FText.reserve(chunk + chunk / 2);
}

bool TObjectTextWriter::Flush()
{
    if (FSink && !FText.isEmpty()) {
        // After one refusal the sink is not called again, yet the buffer is still emptied, so it
        // does not pile up while the caller goes on writing.
        if (!FSinkFailed && !FSink(FText))
            FSinkFailed = true;
        FText.resize(0); // keeps the buffer for the next piece
    }
    return !FSinkFailed;
}

void TObjectTextWriter::FlushIfFull()
{
    if (FSink && FText.size() >= FChunk)
        Flush();
}

void TObjectTextWriter::StartLine()
{
    // Depends on the flag, not on FText, which may be empty after a flush while the last line
    // handed on still lacks its break.
    if (FLineOpen)
        FText += "\r\n";
    FText.append(qsizetype(FLevel) * 2, ' ');
    FLineOpen = true;
}

void TObjectTextWriter::StartProperty(QByteArrayView name)
{
    StartLine();
    FText += name;
    FText += " = ";
}

void TObjectTextWriter::BeginObject(QByteArrayView className, QByteArrayView name)
{
    StartLine();
    FText += "object ";
    if (!name.isEmpty()) {
        FText += name;
        FText += ": ";
    }
    FText += className;
    ++FLevel;
}

void TObjectTextWriter::EndObject()
{
    --FLevel;
    StartLine();
    FText += "end";
    // The outermost object ends its own line, so a following object starts without a break.
    if (FLevel == 0) {
        FText += "\r\n";
        FLineOpen = false;
    }
    FlushIfFull();
}

void TObjectTextWriter::WriteIdentProperty(QByteArrayView name, QByteArrayView ident)
{
    StartProperty(name);
    FText += ident;
}

void TObjectTextWriter::WriteBooleanProperty(QByteArrayView name, bool value)
{
    WriteIdentProperty(name, value ? "True" : "False");
}

void TObjectTextWriter::WriteIntegerProperty(QByteArrayView name, qint64 value)
{
    StartProperty(name);
    AppendNumber(FText, value);
}

void TObjectTextWriter::WriteDateTimeProperty(QByteArrayView name, double value)
{
    const QByteArray text = FormatDateTime(value);
    // A value too small to show a digit would read back as 0 and so not be stored the next
    // time; leaving it out at once keeps a saved file stable from the first save on.
    if (ShowsAsZero(text))
        return;
    StartProperty(name);
    FText += text;
}

void TObjectTextWriter::WriteTextProperty(QByteArrayView name, QStringView text)
{
    if (text.isEmpty())
        return;
    StartProperty(name);
    AppendTextValue(FText, text, FLevel);
}

void TObjectTextWriter::WriteTextListProperty(QByteArrayView name, const QStringList &texts)
{
    StartProperty(name);
    FText += '(';
    for (const QString &text : texts) {
        AppendLineBreak(FText, FLevel + 1);
        AppendTextValue(FText, text, FLevel + 1);
    }
    FText += ')';
}

void TObjectTextWriter::BeginCollectionProperty(QByteArrayView name)
{
    StartProperty(name);
    FText += '<';
    ++FLevel;
}

void TObjectTextWriter::BeginItem()
{
    StartLine();
    FText += "item";
    ++FLevel;
}

void TObjectTextWriter::EndItem()
{
    --FLevel;
    StartLine();
    FText += "end";
    FlushIfFull();
}

void TObjectTextWriter::EndCollection()
{
    --FLevel;
    // No new line here: the bracket directly follows the last item, as "end>".
    FText += '>';
}
