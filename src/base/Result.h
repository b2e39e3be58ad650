#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// A value or the text of what went wrong. Parsing and I/O return it; only the ui turns the
// text into a message box.
template<class T>
class TResult final
{
public:
    static TResult Ok(T value)
    {
        TResult r;
        r.FValue.emplace(std::move(value));
        return r;
    }
    static TResult Fail(QString error)
    {
        TResult r;
        r.FError = std::move(error);
        return r;
    }

    bool IsOk() const { return FValue.has_value(); }
    explicit operator bool() const { return IsOk(); }

    const T &Value() const & { return *FValue; }
    T &Value() & { return *FValue; }
    T TakeValue() { return std::move(*FValue); }

    const QString &Error() const { return FError; }

private:
    TResult() = default;

    std::optional<T> FValue;
    QString FError;
};

using TStatus = TResult<std::monostate>;

inline TStatus OkStatus()
{
    return TStatus::Ok({});
}
