#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// Object text: the notation of an object and its properties ("object Name: TClass", property
// lines, "end"). Playlist files and window layouts use it.
// This module knows the notation only; what the properties mean is up to its users.

// A fault in the text. Syntax faults read "... on line n"; a number token that does not
// convert carries no line. These are the texts earlier versions gave for the same faults.
class EObjectTextError final : public std::exception
{
public:
    explicit EObjectTextError(QString message)
        : FMessage(std::move(message))
    {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return "object text error"; }

private:
    QString FMessage;
};

enum class TObjectToken { Eof, Symbol, String, Integer, Float, Char };

// The tokenizer. Every member that reads on or converts may throw EObjectTextError.
class TObjectTextParser final
{
public:
    // Keeps a (shared) copy of the text, so the views it hands out live as long as the parser.
    explicit TObjectTextParser(QByteArray text);

    TObjectToken NextToken();
    TObjectToken Token() const { return FToken; }
    // The token as written, a float's suffix letter included.
    QByteArrayView TokenText() const;
    // The byte of a Char token; 0 for other tokens.
    char TokenChar() const;
    // The decoded text of a String token.
    const QString &TokenString() const { return FString; }
    qint64 TokenInteger() const;
    double TokenFloat() const;
    // 0, or 's', 'c' or 'd' (lower case) for a single, currency or date float.
    char FloatSuffix() const { return FFloatSuffix; }
    // The line the reader stands on, counted from 1; only LF counts.
    int Line() const { return FLine; }

    bool TokenCharIs(char c) const { return FToken == TObjectToken::Char && *FTokenStart == c; }
    // Letter case ignored (ASCII).
    bool TokenSymbolIs(QByteArrayView symbol) const;
    // Extends the current symbol over ".Name" parts that follow it without blanks; the view
    // points into the text.
    QByteArrayView TokenComponentIdent();

    // For a Symbol, String, Integer or Float token.
    void CheckToken(TObjectToken token) const;
    void CheckChar(char c) const;
    // The message names the symbol as given: "OBJECT expected".
    void CheckSymbol(QByteArrayView symbol) const;
    // Called on the "{" token: reads hexadecimal pairs up to "}" and leaves the "}" as the
    // current token.
    QByteArray ReadBinary();

    [[noreturn]] void Error(const QString &message) const;

private:
    void SkipBlanks();
    void EnterLine(const char *lineStart);
    void ReadText();
    void ReadNumber();
    QByteArrayView NumberText() const;

    QByteArray FText;
    const char *FEnd;
    const char *FPos;
    const char *FTokenStart;
    TObjectToken FToken = TObjectToken::Eof;
    char FFloatSuffix = 0;
    bool FStarted = false;
    int FLine = 1;
    QString FString;
};

// The syntax tree. Identifiers are kept as written (ASCII).

enum class TObjectValueKind { Ident, String, Integer, Float, Collection, List, Set, Binary };

struct TObjectItem;

// One value of the tree, kept small: a collection of thousands of items holds one per line.
class TObjectValue final
{
public:
    using TItems = std::vector<TObjectItem>;
    using TValues = std::vector<TObjectValue>;
    using TNames = QList<QByteArray>;
    // QByteArray for Ident and Binary, double for Float.
    using TData = std::variant<QByteArray, QString, qint64, double, TItems, TValues, TNames>;

    TObjectValue() = default;
    TObjectValue(TObjectValueKind kind, TData data, char floatSuffix = 0);

    TObjectValueKind Kind() const { return FKind; }
    // Each accessor answers for its own kind and gives an empty value for the others.
    // Dotted identifiers included; True, False, nil and Null are identifiers too.
    const QByteArray &Ident() const;
    const QString &Text() const;
    qint64 Integer() const;
    double Float() const;
    // 0, or 's', 'c' or 'd' for a single, currency or date float.
    char FloatSuffix() const { return FFloatSuffix; }
    const TItems &Items() const;
    const TValues &Values() const;
    const TNames &Names() const;
    const QByteArray &Binary() const;

private:
    template<class T>
    const T &Get(TObjectValueKind kind) const;

    TObjectValueKind FKind = TObjectValueKind::Ident;
    char FFloatSuffix = 0;
    TData FData;
};

struct TObjectProperty
{
    QByteArray Name; // "Font.Style" for a dotted path
    TObjectValue Value;
    int Line = 0;
};

using TObjectProperties = std::vector<TObjectProperty>;

struct TObjectItem
{
    std::optional<qint64> Index; // "item [n]"
    TObjectProperties Properties;
    int Line = 0;
};

enum class TObjectKeyword { Object, Inherited, Inline };

struct TObjectNode
{
    TObjectKeyword Keyword = TObjectKeyword::Object;
    QByteArray Name; // empty when the object has none
    QByteArray ClassName;
    std::optional<qint64> Index; // "object Name: TClass [n]"
    TObjectProperties Properties;
    std::vector<TObjectNode> Children;
    int Line = 0;
};

// The value's members need the item type complete, so they are defined only here.

inline TObjectValue::TObjectValue(TObjectValueKind kind, TData data, char floatSuffix)
    : FKind(kind)
    , FFloatSuffix(floatSuffix)
    , FData(std::move(data))
{}

template<class T>
const T &TObjectValue::Get(TObjectValueKind kind) const
{
    static const T Empty{};
    const T *value = FKind == kind ? std::get_if<T>(&FData) : nullptr;
    return value ? *value : Empty;
}

inline const QByteArray &TObjectValue::Ident() const
{
    return Get<QByteArray>(TObjectValueKind::Ident);
}
inline const QString &TObjectValue::Text() const
{
    return Get<QString>(TObjectValueKind::String);
}
inline qint64 TObjectValue::Integer() const
{
    return Get<qint64>(TObjectValueKind::Integer);
}
inline double TObjectValue::Float() const
{
    return Get<double>(TObjectValueKind::Float);
}
inline const TObjectValue::TItems &TObjectValue::Items() const
{
    return Get<TItems>(TObjectValueKind::Collection);
}
inline const TObjectValue::TValues &TObjectValue::Values() const
{
    return Get<TValues>(TObjectValueKind::List);
}
inline const TObjectValue::TNames &TObjectValue::Names() const
{
    return Get<TNames>(TObjectValueKind::Set);
}
inline const QByteArray &TObjectValue::Binary() const
{
    return Get<QByteArray>(TObjectValueKind::Binary);
}

// Parses the object that starts the text, with everything nested in it. The whole object is
// checked before anything is returned, so the caller's own checks of classes and properties
// come after every syntax fault. Whatever follows the object's final "end" is not read.
// Lists, collections and objects nested over 1000 deep fail with "Stack overflow", well before
// the reader's recursion could use up the stack.
TResult<TObjectNode> ParseObjectText(const QByteArray &text);

// Identifiers are compared without regard to ASCII letter case.
bool SameIdent(QByteArrayView a, QByteArrayView b);

// Returns the property, the last of that name when it is given twice; letter case ignored.
const TObjectProperty *FindProperty(const TObjectProperties &properties, QByteArrayView name);

// Writing.

// Fixed-point text with 18 digits after the point: 16 significant digits, or 18 decimals when
// that gives fewer; "." whatever the locale. Empty for a value that is not finite.
QByteArray FormatDateTime(double value);

// Appends a text value ('...' runs and #codes) as it continues the line of a property at
// nesting level `level`: texts over 64 characters start on a new line one level deeper and
// break after every 64 characters. The empty text is written as ''.
void AppendTextValue(QByteArray &out, QStringView text, int level);

// Builds object text with two-space indentation and CRLF line ends. Property writers leave out
// a value at its default, an empty text or a date-time that shows as zero, as earlier versions
// did: their files and ours compare line for line.
class TObjectTextWriter final
{
public:
    void Reserve(qsizetype size) { FText.reserve(size); }
    // Hands the text to `sink` in pieces of about `chunk` bytes as it is built, instead of
    // keeping all of it: a large playlist then never sits in memory whole. Text() holds only
    // what has not been handed on yet.
    void SetSink(std::function<bool(QByteArrayView)> sink, qsizetype chunk = 64 * 1024);
    // Hands what is buffered to the sink; false once the sink has refused anything.
    bool Flush();

    void BeginObject(QByteArrayView className, QByteArrayView name = {});
    void EndObject();

    void WriteIdentProperty(QByteArrayView name, QByteArrayView ident);
    void WriteBooleanProperty(QByteArrayView name, bool value);
    void WriteIntegerProperty(QByteArrayView name, qint64 value);
    void WriteDateTimeProperty(QByteArrayView name, double value);
    void WriteTextProperty(QByteArrayView name, QStringView text);
    // "Name = (" with one text per line and ")" after the last; empty texts are kept.
    void WriteTextListProperty(QByteArrayView name, const QStringList &texts);

    // "Name = <", then items, then ">": an empty collection gives "Name = <>".
    void BeginCollectionProperty(QByteArrayView name);
    void BeginItem();
    void EndItem();
    void EndCollection();

    const QByteArray &Text() const { return FText; }

private:
    void StartLine();
    void StartProperty(QByteArrayView name);
    void FlushIfFull();

    QByteArray FText;
    std::function<bool(QByteArrayView)> FSink;
    qsizetype FChunk = 0;
    bool FSinkFailed = false;
    int FLevel = 0;
    bool FLineOpen = false;
};
