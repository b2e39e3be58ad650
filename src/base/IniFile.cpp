/*
 * Reads, edits and writes settings files while keeping the lines it does not understand. Bytes are
 * decoded and split into a preamble and sections, where each line holds its raw text and, for an
 * entry, a parsed key and value as well. Lookups use the parsed parts and ToBytes writes the raw
 * text, so a write has to change both together. Typed reads all pass through ReadValue and typed
 * writes through WriteString. UpdateIniFile joins load, change and save into one step, and
 * SetAsideBadIniFile moves a file that is not text out of the way.
 */
#include "base/IniFile.h"

#include "base/AsciiCase.h"
#include "base/RegularFile.h"
#include "base/Windows1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The line feed is absent because FromText has already split on it. Other Unicode spaces, such as
// the no-break space, stay part of a key or value.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QStringView Trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// Takes off one matching pair only. The length test keeps a value that is a single quote mark from
// counting as both ends of a pair. Blanks inside the quotes survive, since trimming came earlier.
QStringView Unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QString DecodeFileText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence makes the whole file read as Windows-1251, never a mixture of the
    // two. As ToBytes writes UTF-8, such a file changes encoding when it is next saved.
    if (utf8.hasError())
        return Windows1251::Decode(bytes);
    return text;
}

// A folder, a FIFO, a device or a socket: nothing to read or write over.
bool IsNotRegular(const QString &fileName)
{
    const TFileKind kind = FileKindOf(fileName);
    return kind == TFileKind::Folder || kind == TFileKind::Other;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Accepts decimal with an optional sign, or hexadecimal after "$" or "0x"; the whole text must be
// digits, so a blank or a trailing letter gives nullopt. A bare "0x" falls through to the decimal
// branch and fails there at the "x".
std::optional<qint32> ParseIniInteger(QStringView text)
{
    if (text.startsWith(u'$')
        || ((text.startsWith(u"0x") || text.startsWith(u"0X")) && text.size() > 2)) {
        const QStringView digits = text.sliced(text.startsWith(u'$') ? 1 : 2);
        if (digits.isEmpty())
            return std::nullopt;
        quint64 value = 0;
        for (const QChar c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + quint64(digit);
            // Tested after each digit, so the 64-bit value cannot overflow however long the text
            // is.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Hexadecimal names a 32-bit pattern, not a magnitude: $FFFFFFFF is -1 and $80000000 is
        // the lowest qint32.
        return qint32(quint32(value));
    }
    QStringView digits = text;
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

TIniFile TIniFile::WithLineBreak(const QString &lineBreak)
{
    TIniFile ini;
    ini.FLineBreak = lineBreak;
    return ini;
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes)
{
    return FromText(DecodeFileText(bytes));
}

TIniFile TIniFile::FromText(QStringView text)
{
    TIniFile ini;
    bool lineBreakSeen = false;
    // Where the next plain line goes: the preamble until the first header, then the section read
    // last.
    std::vector<TLine> *lines = &ini.FPreamble;
    qsizetype start = 0;
    // A break at the very end of the text starts no further line. ToBytes puts a break after every
    // line, so a file without a final one gains it when saved.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView raw = text.sliced(start, end - start);
        qsizetype next = end;
        if (next < text.size()) {
            const bool crlf
                    = text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n';
            if (!lineBreakSeen) {
                // The first break found decides for the whole file, so a file with mixed breaks is
                // saved with one kind. A lone carriage return counts as a break too.
                ini.FLineBreak = crlf ? QStringLiteral("\r\n") : text.sliced(next, 1).toString();
                lineBreakSeen = true;
            }
            next += crlf ? 2 : 1;
        }
        start = next;

        const QStringView line = Trimmed(raw);
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the name runs to the end of the line: "[Main" and "[Main]
            // text" both give "Main". The raw header is kept, so whatever follows the bracket is
            // not lost on saving.
            const QStringView name = line.sliced(1, (close < 0 ? line.size() : close) - 1);
            ini.FSections.push_back({Trimmed(name).toString(), raw.toString(), {}});
            // Adding a section may move the earlier ones in memory, so the pointer is taken afresh
            // here before it is used again.
            lines = &ini.FSections.back().Lines;
            continue;
        }
        TLine entry{TLineKind::Other, raw.toString(), {}, {}};
        const qsizetype equals = line.indexOf(u'=');
        // The first "=" divides the line: "a=b=c" is key "a" with value "b=c". A line that begins
        // with "=" or ";" stays Other, kept for saving but invisible to lookups.
        if (equals > 0 && !line.startsWith(u';')) {
            const QStringView key = Trimmed(line.first(equals));
            if (!key.isEmpty()) {
                entry.Kind = TLineKind::Entry;
                entry.Key = key.toString();
                entry.Value = Trimmed(line.sliced(equals + 1)).toString();
            }
        }
        lines->push_back(std::move(entry));
    }
    return ini;
}

QByteArray TIniFile::ToBytes() const
{
    QString text;
    const auto append = [&](const QString &line) {
        text += line;
        text += FLineBreak;
    };
    for (const TLine &line : FPreamble)
        append(line.Text);
    for (const TSection &section : FSections) {
        append(section.Header);
        for (const TLine &line : section.Lines)
            append(line.Text);
    }
    return text.toUtf8();
}

// A missing file is an empty set of settings, not an error, which lets UpdateIniFile create one.
// Every other failure returns a message for the user.
TResult<TIniFile> TIniFile::Load(const QString &fileName)
{
    using TLoadResult = TResult<TIniFile>;
    const TFileReadResult file = ReadRegularFile(fileName, MaxFileBytes);
    switch (file.Error) {
    case TFileReadError::None:
        // Tested on the raw bytes, before decoding: the Windows-1251 fallback would otherwise take
        // damaged data for text.
        if (!IsIniText(file.Bytes))
            return TLoadResult::Fail(NotTextMessage(fileName));
        return TLoadResult::Ok(FromBytes(file.Bytes));
    case TFileReadError::Missing:
        return TLoadResult::Ok({});
    case TFileReadError::Folder:
    case TFileReadError::NotRegular:
        return TLoadResult::Fail(NotRegularFileMessage(fileName));
    case TFileReadError::TooLarge:
        return TLoadResult::Fail(TooLargeFileMessage(fileName));
    case TFileReadError::Failed:
        break;
    }
    return TLoadResult::Fail(CannotReadMessage(fileName, file.Reason));
}

TStatus TIniFile::Save(const QString &fileName) const
{
    // Comes before any writing, as the commit below puts a new file in place of whatever has this
    // name.
    if (IsNotRegular(fileName))
        return TStatus::Fail(NotRegularFileMessage(fileName));
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return TStatus::Fail(UnableToWriteMessage(fileName));
    QSaveFile file(fileName);
    const QByteArray bytes = ToBytes();
    // QSaveFile writes to a temporary file and renames it on commit, so a failure at any of these
    // steps leaves the old settings whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return TStatus::Fail(UnableToWriteMessage(fileName));
    return OkStatus();
}

// The first section of that name wins; reads and writes both come through here, so they agree on
// which one when a name is repeated.
const TIniFile::TSection *TIniFile::FindSection(QStringView name) const
{
    const auto it = std::find_if(FSections.begin(), FSections.end(), [&](const TSection &s) {
        return SameIgnoringAsciiCase(s.Name, name);
    });
    return it == FSections.end() ? nullptr : &*it;
}

TIniFile::TSection *TIniFile::FindSection(QStringView name)
{
    // Casting const away is sound because this overload runs only on an object that is not const.
    return const_cast<TSection *>(std::as_const(*this).FindSection(name));
}

// Finds the section or appends it at the end of the file. The reference holds only until another
// section is added, which may move them all.
TIniFile::TSection &TIniFile::SectionForWriting(QStringView name)
{
    if (TSection *section = FindSection(name))
        return *section;
    // A blank line between sections, as people lay these files out by hand.
    std::vector<TLine> &last = FSections.empty() ? FPreamble : FSections.back().Lines;
    const bool fileEmpty = FSections.empty() && FPreamble.empty();
    // Skipped when the file is empty or already ends in a blank line, so repeated additions do not
    // pile up blanks. A section with a header alone still gets one after it.
    if (!fileEmpty && (last.empty() || !Trimmed(last.back().Text).isEmpty()))
        last.push_back({});
    FSections.push_back({name.toString(), u'[' + name.toString() + u']', {}});
    return FSections.back();
}

const TIniFile::TLine *TIniFile::FindEntry(const TSection &section, QStringView key)
{
    const auto it = std::find_if(section.Lines.begin(), section.Lines.end(), [&](const TLine &l) {
        return l.Kind == TLineKind::Entry && SameIgnoringAsciiCase(l.Key, key);
    });
    return it == section.Lines.end() ? nullptr : &*it;
}

bool TIniFile::SectionExists(QStringView section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(QStringView section, QStringView key) const
{
    const TSection *s = FindSection(section);
    return s && FindEntry(*s, key);
}

// Lists keys in file order. A key repeated in another case appears once, in its first spelling,
// which is also the entry that ReadValue finds.
QStringList TIniFile::ReadSectionKeys(QStringView section) const
{
    QStringList keys;
    const TSection *s = FindSection(section);
    if (!s)
        return keys;
    for (const TLine &line : s->Lines) {
        if (line.Kind != TLineKind::Entry)
            continue;
        const bool seen = std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) {
            return SameIgnoringAsciiCase(k, line.Key);
        });
        if (!seen)
            keys.append(line.Key);
    }
    return keys;
}

std::optional<QString> TIniFile::ReadValue(QStringView section, QStringView key) const
{
    const TSection *s = FindSection(section);
    const TLine *entry = s ? FindEntry(*s, key) : nullptr;
    if (!entry)
        return std::nullopt;
    // Quotes come off before the length is measured, so they do not count towards the limit.
    QStringView value = Unquoted(entry->Value);
    if (value.size() > MaxValueLength) {
        value.truncate(MaxValueLength);
        // Half a surrogate pair would decode to a replacement character.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    // An entry with nothing after "=" gives an empty string, not nullopt, so ReadString falls back
    // to its default only when the key is absent.
    return value.toString();
}

QString TIniFile::ReadString(QStringView section,
                             QStringView key,
                             const QString &defaultValue) const
{
    return ReadValue(section, key).value_or(defaultValue);
}

qint32 TIniFile::ReadInteger(QStringView section, QStringView key, qint32 defaultValue) const
{
    const std::optional<QString> value = ReadValue(section, key);
    if (!value)
        return defaultValue;
    // A value that is not a number, or does not fit 32 bits, gives the default just as a missing
    // key does. ReadBool inherits this: "2" is true, while the word "true" yields the default.
    return ParseIniInteger(*value).value_or(defaultValue);
}

bool TIniFile::ReadBool(QStringView section, QStringView key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(QStringView section, QStringView key, const QString &value)
{
    QString written = value;
    // A break inside the value would become a separate line at the next load. The pair is replaced
    // first, so that it turns into one space rather than two.
    written.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(u'\r', u' ')
            .replace(u'\n', u' ');
    const QString trimmedValue = Trimmed(written).toString();

    TSection &s = SectionForWriting(section);
    for (TLine &line : s.Lines) {
        if (line.Kind == TLineKind::Entry && SameIgnoringAsciiCase(line.Key, key)) {
            // Value gets the trimmed form that a reload would give, while Text keeps the outer
            // blanks as passed. The key keeps the spelling the file already has.
            line.Value = trimmedValue;
            line.Text = line.Key + u'=' + written;
            return;
        }
    }
    const auto lastEntry = std::find_if(s.Lines.rbegin(), s.Lines.rend(), [](const TLine &l) {
        return l.Kind == TLineKind::Entry;
    });
    // A new key goes right after the last entry, ahead of any blank lines or comments that close
    // the section; base() of the reverse iterator is the position just past that entry. In a
    // section without entries it goes directly under the header.
    const auto at = lastEntry == s.Lines.rend() ? s.Lines.begin() : lastEntry.base();
    s.Lines.insert(
            at, {TLineKind::Entry, key.toString() + u'=' + written, key.toString(), trimmedValue});
}

void TIniFile::WriteInteger(QStringView section, QStringView key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(QStringView section, QStringView key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(QStringView section, QStringView key)
{
    TSection *s = FindSection(section);
    if (!s)
        return;
    // Removes every repeat of the key, not just the first: a remaining one would otherwise surface
    // as the value at the next read. The section's header stays even when nothing is left under
    // it.
    std::erase_if(s->Lines, [&](const TLine &l) {
        return l.Kind == TLineKind::Entry && SameIgnoringAsciiCase(l.Key, key);
    });
}

QString UnableToWriteMessage(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(fileName));
}

QString NotRegularFileMessage(const QString &fileName)
{
    return QStringLiteral("Файл настроек \"%1\" не является обычным файлом!")
            .arg(QDir::toNativeSeparators(fileName));
}

QString TooLargeFileMessage(const QString &fileName)
{
    return QStringLiteral("Файл настроек \"%1\" слишком велик!")
            .arg(QDir::toNativeSeparators(fileName));
}

QString NotTextMessage(const QString &fileName)
{
    return QStringLiteral("Файл настроек \"%1\" испорчен!").arg(QDir::toNativeSeparators(fileName));
}

QString CannotReadMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Не удаётся прочитать файл настроек \"%1\": %2")
            .arg(QDir::toNativeSeparators(fileName), reason);
}

bool IsIniText(const QByteArray &bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
        // unsigned they pass, which both UTF-8 and Windows-1251 letters need. A zero byte fails,
        // so UTF-16 text with Latin letters is refused.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\v' && u != '\f' && u != '\r'
               && u != 0x1A;
    });
}

TStatus UpdateIniFile(const QString &fileName, const std::function<void(TIniFile &)> &change)
{
    if (IsNotRegular(fileName))
        return TStatus::Fail(NotRegularFileMessage(fileName));
    TResult<TIniFile> ini = TIniFile::Load(fileName);
    // The change is not even tried when loading fails, so a file that could not be read is never
    // overwritten with a nearly empty one.
    if (!ini)
        return TStatus::Fail(ini.Error());
    change(ini.Value());
    return ini.Value().Save(fileName);
}

// Returns nullopt when there is nothing to set aside: the file is missing, unreadable or proper
// text. Otherwise the result is a message for the user, whether or not the rename worked.
std::optional<QString> SetAsideBadIniFile(const QString &fileName, const TIniFile &clean)
{
    const TFileReadResult file = ReadRegularFile(fileName, TIniFile::MaxFileBytes);
    if (!file.Ok() || IsIniText(file.Bytes))
        return std::nullopt;
    QString badName = fileName + QStringLiteral(".bad");
    // Earlier copies are never overwritten: "a.ini.bad" is tried first, then "a.ini.2.bad",
    // "a.ini.3.bad" and so on. The link test is needed because exists() follows links and reports
    // a dangling one as absent.
    for (int n = 2; QFileInfo::exists(badName) || QFileInfo(badName).isSymLink(); ++n)
        badName = fileName + QStringLiteral(".%1.bad").arg(n);
    // A rename in the same folder: the bytes stay as they were, and a crash leaves the file
    // under one name or the other.
    if (!QFile::rename(fileName, badName))
        return NotTextMessage(fileName);
    // Should the clean file fail, the next write tells why.
    clean.Save(fileName);
    return QStringLiteral("Файл настроек \"%1\" испорчен и сохранён как \"%2\"; настройки "
                          "взяты по умолчанию.")
            .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(badName));
}
