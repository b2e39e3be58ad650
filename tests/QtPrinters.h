/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
 * namespace, where Qt declares its types.
 */
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt strings in GoogleTest's failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{\n";
    for (const QString &s : list)
        *os << "  \"" << s.toStdString() << "\"\n";
    *os << '}';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// A negative coordinate brings its own minus, so only the plus is added: QRect(-5, 10, 320, 240)
// prints as 320x240-5+10.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.width() << 'x' << r.height() << (r.x() < 0 ? "" : "+") << r.x()
        << (r.y() < 0 ? "" : "+") << r.y();
}

inline void PrintTo(const QSize &s, std::ostream *os)
{
    *os << s.width() << 'x' << s.height();
}
