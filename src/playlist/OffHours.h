#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringView>

#include <vector>

// The hours of the day when the screen is dark ("23:00-07:00, 12:00-12:30"): ranges of local
// time, each from its first minute up to (not including) its last; a range whose end comes
// before its start runs across midnight. No ranges: the screen is never dark.
class TOffHours final
{
public:
    struct TRange
    {
        int FromSecs = 0; // seconds of the day, 0 .. 86,399
        int ToSecs = 0;
        bool operator==(const TRange &) const = default;
    };

    TOffHours() = default;
    // Ranges "HH:MM-HH:MM" (seconds allowed: "HH:MM:SS"), separated by commas, semicolons or
    // blanks. Fails with a text for the operator on anything else, or on a range that starts
    // where it ends.
    static TResult<TOffHours> Parse(QStringView text);

    const std::vector<TRange> &Ranges() const { return FRanges; }
    bool IsEmpty() const { return FRanges.empty(); }
    // As Parse reads it back: "HH:MM-HH:MM" (with seconds where a range has them), ", " between.
    QString Text() const;

    // Whether the moment of the day falls in a range.
    bool IsDark(int msecsOfDay) const;
    // How long from that moment until dark turns light or light turns dark; -1 for never (no
    // ranges, or ranges that cover the whole day).
    int MSecsToChange(int msecsOfDay) const;

    bool operator==(const TOffHours &) const = default;

private:
    std::vector<TRange> FRanges;
};
