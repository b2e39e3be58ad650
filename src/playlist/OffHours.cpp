/*
 * Turns a text of daily intervals into ranges in seconds of the day and back, and works out from
 * them whether a moment is dark and when that changes. The end of the day is stored as 0, so
 * "18:00-24:00" becomes 64800 and 0; the range test then runs it up to midnight, and Text writes
 * the 0 as "24:00". The queries take milliseconds while the ranges hold seconds.
 */
#include "playlist/OffHours.h"


#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace {

constexpr int DaySecs = 86400;

// "HH:MM" or "HH:MM:SS", 00:00 .. 23:59:59, or "24:00" for the end of the day.
std::optional<int> SecondsOf(QStringView text, bool end)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.capturedView(1).toInt(), min = m.capturedView(2).toInt(),
              s = m.capturedView(3).isEmpty() ? 0 : m.capturedView(3).toInt();
    // Only an end may be 24:00; as a start it falls through to the hour check and is refused.
    if (end && h == 24 && min == 0 && s == 0)
        return 0;
    if (h > 23 || min > 59 || s > 59)
        return std::nullopt;
    return (h * 60 + min) * 60 + s;
}

QString TextOf(int secs)
{
    const QTime time = QTime::fromMSecsSinceStartOfDay(secs * 1000);
    return time.toString(time.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

bool InRange(const TOffHours::TRange &r, int secs)
{
    // When the end is not after the start the range wraps: 23:00-07:00 is 82800 and 25200, dark
    // from 82800 on or before 25200.
    return r.FromSecs < r.ToSecs ? secs >= r.FromSecs && secs < r.ToSecs
                                 : secs >= r.FromSecs || secs < r.ToSecs;
}

} // namespace

TResult<TOffHours> TOffHours::Parse(QStringView text)
{
    TOffHours hours;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString &part : text.toString().split(separators, Qt::SkipEmptyParts)) {
        // Blanks separate ranges, so "23:00 - 07:00" is split into three parts and fails at the
        // first, which has no dash.
        const qsizetype dash = part.indexOf(u'-');
        const std::optional<int> from = dash > 0 ? SecondsOf(QStringView(part).left(dash), false)
                                                 : std::nullopt;
        const std::optional<int> to = dash > 0 ? SecondsOf(QStringView(part).mid(dash + 1), true)
                                               : std::nullopt;
        if (!from || !to)
            return TResult<TOffHours>::Fail(
                    QStringLiteral("Неверный интервал «%1»: нужно ЧЧ:ММ-ЧЧ:ММ, например "
                                   "23:00-07:00.")
                            .arg(part));
        // InRange would take equal ends as the whole day. "00:00-24:00" ends here too, as both its
        // ends are 0.
        if (*from == *to)
            return TResult<TOffHours>::Fail(
                    QStringLiteral("Интервал «%1» начинается там же, где кончается.").arg(part));
        hours.FRanges.push_back({*from, *to});
    }
    return TResult<TOffHours>::Ok(std::move(hours));
}

QString TOffHours::Text() const
{
    QStringList parts;
    for (const TRange &r : FRanges)
        parts << TextOf(r.FromSecs) + u'-' + (r.ToSecs == 0 ? QStringLiteral("24:00") : TextOf(r.ToSecs));
    return parts.join(QStringLiteral(", "));
}

bool TOffHours::IsDark(int msecsOfDay) const
{
    const int secs = msecsOfDay / 1000;
    return std::any_of(FRanges.begin(), FRanges.end(), [&](const TRange &r) { return InRange(r, secs); });
}

int TOffHours::MSecsToChange(int msecsOfDay) const
{
    if (FRanges.empty())
        return -1;
    // The state changes only at a range's edge: the first edge ahead whose state differs.
    const bool dark = IsDark(msecsOfDay);
    std::vector<int> edges;
    for (const TRange &r : FRanges)
        edges.insert(edges.end(), {r.FromSecs, r.ToSecs});
    const int now = msecsOfDay;
    int best = -1;
    for (const int edge : edges) {
        int ahead = edge * 1000 - now;
        // An edge at or before this moment comes round tomorrow. At 08:00 with 23:00-07:00, 23:00
        // is 54,000,000 ms ahead and 07:00, an hour past, is 82,800,000 ms ahead.
        if (ahead <= 0)
            ahead += DaySecs * 1000;
        // An edge where ranges meet or overlap changes nothing: with 22:00-23:00 and 23:00-07:00,
        // at 22:30 the answer runs to 07:00. If no edge differs, -1 stays.
        if (IsDark(edge * 1000) != dark && (best < 0 || ahead < best))
            best = ahead;
    }
    return best;
}
