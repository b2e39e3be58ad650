#pragma once

#include <QStringView>

#include <algorithm>

// Names of fields, keys and themes are compared as identifiers: the Latin letters A to Z
// without regard to case, every other character exactly (so two names that differ only in the
// case of Cyrillic letters stay different).
inline char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

inline bool SameIgnoringAsciiCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](QChar x, QChar y) {
               return AsciiLower(x.unicode()) == AsciiLower(y.unicode());
           });
}
