#pragma once

#include <QString>
#include <QtGlobal>

// One row of the playlist: the eight values a playlist file stores for each item, in the order
// the file lists them. A clip read from a file carries what the file says; the list applies its
// text rules (TClipList) when the clip enters it.
struct TClip
{
    bool Active = false;
    QString Caption;
    QString FileName;
    bool Schedule = false;
    double FirstRun = 0; // time of day, a fraction of a day
    qint32 RepCount = 0;
    qint32 Interval = 0; // minutes
    double Duration = 0; // a fraction of a day, as the media probe measured it

    bool operator==(const TClip &) const = default;
};

// The longest caption a row keeps, in characters.
inline constexpr int MaxCaptionLength = 255;

// The clip as the list keeps it: every text cut at a NUL character, the caption cut at
// MaxCaptionLength (never inside a surrogate pair). File names are kept whole: cutting one
// would make the row name a file that does not exist.
TClip WithListTextRules(TClip clip);
