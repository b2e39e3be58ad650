/*
 * Turns day-number doubles into whole milliseconds and back, and reads and writes times as text.
 * Splitting and formatting go through ToMSecs first, so rounding happens once and its carry
 * reaches the seconds, minutes and days before any division. ParseTimeOfDay works on integers
 * alone and hands back milliseconds, not a day number.
 */
#include "base/DayTime.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace DayTime {

namespace {
// About 292,000 years of milliseconds: far beyond any schedule, far inside qint64.
constexpr double MaxMSecs = 9.2e15;
} // namespace

qint64 ToMSecs(double dateTime)
{
    const double ms = dateTime * double(MSecsPerDay);
    // NaN compares false with both bounds below, so without this test it would reach the cast to
    // qint64, which is undefined for it.
    if (std::isnan(ms))
        return 0;
    if (ms >= MaxMSecs)
        return qint64(MaxMSecs);
    if (ms <= -MaxMSecs)
        return -qint64(MaxMSecs);
    return qint64(std::nearbyint(ms));
}

double FromMSecs(qint64 msecs)
{
    return double(msecs) / double(MSecsPerDay);
}

int TimeOfDayMSecs(double dateTime)
{
    return int(std::llabs(ToMSecs(dateTime)) % MSecsPerDay);
}

TTimeParts Decode(double dateTime)
{
    const qint64 ms = ToMSecs(dateTime);
    const qint64 a = std::llabs(ms);
    TTimeParts p;
    p.Negative = ms < 0;
    p.Days = a / MSecsPerDay;
    int rest = int(a % MSecsPerDay);
    p.MSec = rest % 1000;
    rest /= 1000;
    p.Second = rest % 60;
    rest /= 60;
    p.Minute = rest % 60;
    p.Hour = rest / 60;
    return p;
}

double EncodeTime(int hour, int minute, int second, int msec)
{
    // Widening the hour first keeps the products in 64 bits. The fields are not range-checked: 25
    // hours give a value above 1.0.
    return FromMSecs(((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec);
}

QString FormatTimeOfDay(double dateTime)
{
    const TTimeParts p = Decode(dateTime);
    return QStringLiteral("%1:%2:%3")
            .arg(p.Hour, 2, 10, QLatin1Char('0'))
            .arg(p.Minute, 2, 10, QLatin1Char('0'))
            .arg(p.Second, 2, 10, QLatin1Char('0'));
}

QString FormatLength(double dateTime)
{
    const TTimeParts p = Decode(dateTime);
    QString s = QStringLiteral("%1:%2:%3.%4")
                        .arg(p.Hour, 2, 10, QLatin1Char('0'))
                        .arg(p.Minute, 2, 10, QLatin1Char('0'))
                        .arg(p.Second, 2, 10, QLatin1Char('0'))
                        .arg(p.MSec, 3, 10, QLatin1Char('0'));
    // The day count stands apart from the hours: 1.5 gives "1d 12:00:00.000".
    if (p.Days > 0)
        s = QString::number(p.Days) + QStringLiteral("d ") + s;
    if (p.Negative)
        s.prepend(QLatin1Char('-'));
    return s;
}

int ParseTimeOfDay(const QString &text)
{
    static const QRegularExpression re(
            QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return -1;
    const int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    int ms = 0;
    if (m.hasCaptured(4)) {
        QString frac = m.captured(4);
        // The digits are a decimal fraction, not a count: ".5" is padded to "500" and means 500
        // ms, not 5.
        while (frac.size() < 3)
            frac += QLatin1Char('0');
        ms = frac.toInt();
    }
    if (h > 23 || mi > 59 || s > 59)
        return -1;
    return ((h * 60 + mi) * 60 + s) * 1000 + ms;
}

} // namespace DayTime
