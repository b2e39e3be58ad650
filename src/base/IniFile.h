#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The settings file in the Windows profile format: "[Section]" lines and "key=value" lines.
// Read as the profile functions read it:
// - section and key names are compared without regard to ASCII letter case; the first
//   section of a name and, in it, the first key of a name are the ones read and written;
// - blanks around names and values are dropped, then one matching pair of single or double
//   quotes around a value;
// - a line without "=", a line whose first non-blank character is ";" and a key=value line
//   before the first section are no keys at all.
// Writing changes only the lines it has to: comments, blank lines, unknown lines, other
// sections and the line ends of a loaded file (CRLF or LF) come back as they were. A new key
// goes after the last key of its section, a new section at the end of the file. Files are
// written as UTF-8; a file that is not valid UTF-8 is read as Windows-1251, the code page in
// which earlier versions wrote their files.
class TIniFile final
{
public:
    // The profile functions return at most this many characters of a value.
    static constexpr qsizetype MaxValueLength = 2047;

    TIniFile() = default;
    // An empty file whose lines will end with `lineBreak` ("\r\n", "\n" or "\r"); an empty
    // TIniFile writes "\n".
    static TIniFile WithLineBreak(const QString &lineBreak);

    static TIniFile FromBytes(const QByteArray &bytes);
    QByteArray ToBytes() const;

    // Far beyond any settings file: a bigger one is not read.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // A missing file gives an empty one. Anything else that cannot be read fails, and the
    // error names the file and says why: NotRegularFileMessage for a folder, a FIFO, a device
    // or a socket, which is refused without being opened (opening a FIFO would wait for a
    // writer for ever); TooLargeFileMessage past MaxFileBytes; NotTextMessage for bytes that
    // are no text (see IsIniText); otherwise CannotReadMessage with the system's reason.
    static TResult<TIniFile> Load(const QString &fileName);
    // Writes a temporary file beside the target and renames it over the target, so a failed
    // save leaves the previous file whole. The folder is created when missing. A folder, a
    // FIFO, a device or a socket in the target's place is left as it is and the save fails
    // with NotRegularFileMessage; any other failure is "Unable to write to <file>".
    TStatus Save(const QString &fileName) const;

    bool SectionExists(QStringView section) const;
    bool ValueExists(QStringView section, QStringView key) const;
    // Each key once, in file order, spelt as it first occurs.
    QStringList ReadSectionKeys(QStringView section) const;

    // The value unquoted and cut to MaxValueLength; empty when the key is missing.
    std::optional<QString> ReadValue(QStringView section, QStringView key) const;
    QString ReadString(QStringView section, QStringView key, const QString &defaultValue) const;
    // Decimal with an optional sign, "0x"/"0X" or "$" hexadecimal; 32 bits. A missing key or
    // a value that does not convert gives the default.
    qint32 ReadInteger(QStringView section, QStringView key, qint32 defaultValue) const;
    // An integer by the rule above; anything but 0 is true.
    bool ReadBool(QStringView section, QStringView key, bool defaultValue) const;

    // The value is written unchanged, as the profile functions write it, so blanks around it
    // and enclosing quotes do not survive a read; only a line break, which would end the
    // line, is written as a space. Keys are names of our own and hold no "=" or line break.
    void WriteString(QStringView section, QStringView key, const QString &value);
    void WriteInteger(QStringView section, QStringView key, qint32 value);
    // "1" or "0", never a word.
    void WriteBool(QStringView section, QStringView key, bool value);
    // Removes every line of the key in the section.
    void DeleteKey(QStringView section, QStringView key);

private:
    enum class TLineKind { Other, Entry };

    struct TLine
    {
        TLineKind Kind = TLineKind::Other;
        QString Text;  // as read, or as it will be written
        QString Key;   // Entry only, without blanks
        QString Value; // Entry only, without blanks, quotes kept
    };

    struct TSection
    {
        QString Name;
        QString Header; // the "[Name]" line as read
        std::vector<TLine> Lines;
    };

    static TIniFile FromText(QStringView text);
    const TSection *FindSection(QStringView name) const;
    TSection *FindSection(QStringView name);
    TSection &SectionForWriting(QStringView name);
    static const TLine *FindEntry(const TSection &section, QStringView key);

    // Lines before the first section header.
    std::vector<TLine> FPreamble;
    std::vector<TSection> FSections;
    QString FLineBreak = QStringLiteral("\n");
};

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$", to 32 bits; hex
// values over 7FFFFFFF wrap round to negative numbers as colour constants do. Empty when the
// text does not convert.
std::optional<qint32> ParseIniInteger(QStringView text);

// Whether `bytes` can be a settings file at all: no NUL byte and no control character but the
// tab, the line ends, the vertical tab, the form feed and the end-of-file mark (SUB) of old
// editors. Every file written by this program or its earlier versions is, and so is one edited
// by hand in any encoding it reads; a file zeroed by a crash, or a picture or an archive saved
// under its name, is not. Such a file is neither read nor written over.
bool IsIniText(const QByteArray &bytes);

// "Unable to write to <file>", the message of a failed write.
QString UnableToWriteMessage(const QString &fileName);
// "Файл настроек "<file>" не является обычным файлом!": a folder, a FIFO, a device or a
// socket stands where the settings file should be; it is neither read nor written.
QString NotRegularFileMessage(const QString &fileName);
// "Файл настроек "<file>" слишком велик!"
QString TooLargeFileMessage(const QString &fileName);
// "Файл настроек "<file>" испорчен!": its bytes are no text.
QString NotTextMessage(const QString &fileName);
// "Не удаётся прочитать файл настроек "<file>": <reason>"
QString CannotReadMessage(const QString &fileName, const QString &reason);

// Loads the file, lets `change` edit it and saves it, so whatever else the file holds stays.
// A file that exists but cannot be read is left alone, and the load's error is the update's:
// writing it from scratch would lose its other sections.
TStatus UpdateIniFile(const QString &fileName, const std::function<void(TIniFile &)> &change);

// A settings file that is no text (see IsIniText) cannot be kept as it is, nor lost: it is
// renamed "<file>.bad" ("<file>.2.bad" and so on while that name is taken), and `clean` is
// saved in its place. Gives the message for the operator when the file was no text, whether
// it could be set aside or not; nothing for any other file, which stays where it is.
std::optional<QString> SetAsideBadIniFile(const QString &fileName, const TIniFile &clean);
