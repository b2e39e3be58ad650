/*
 * Shows the time source's time of day as text in a fixed-height label. The owner must call Refresh
 * regularly, as the label has no timer.
 */
#include "ui/mainwindow/DigitalClock.h"

#include "schedule/AlarmClock.h"

TDigitalClock::TDigitalClock(const ITimeSource &time, QWidget *parent)
    : QLabel(parent)
    , FTime(time)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    setFont(font);
    setAlignment(Qt::AlignCenter);
    setFixedHeight(DesignedHeight);
    // Black on the theme's face colour, whatever the theme does to labels.
    setStyleSheet(QStringLiteral("color: black;"));
    Refresh();
}

void TDigitalClock::Refresh()
{
    const QString text = ClockText(FTime.TimeOfDayMSecs());
    // Refresh may run many times a second; the label is touched only when the shown second
    // changes.
    if (text != this->text())
        setText(text);
}

QString ClockText(int timeOfDayMSecs)
{
    // Drops the part of a second: 3723999 ms gives 3723 s and "01:02:03". A full 86400000 wraps to
    // "00:00:00".
    const int seconds = timeOfDayMSecs / 1000;
    return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
