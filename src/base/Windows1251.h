#pragma once

#include <QByteArray>
#include <QString>

// The Cyrillic 8-bit code page of the playlist and settings files that earlier versions wrote.
// Our own table, so nothing depends on the system's iconv having the code page.
namespace Windows1251 {

QChar ToUnicode(unsigned char byte);
QString Decode(const QByteArray &bytes);
QString Decode(const char *data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray Encode(const QString &text);

} // namespace Windows1251
