/*
 * Lets a test state files as short specs and compare a built schedule as lines of text. Each spec
 * becomes a clip through ClipOf, with At turning its times into fractions of a day, and FillFiles
 * puts the clips into the list in one replacement. Rows turns the resulting schedule back into
 * text. TListSignals records what the list signals from the moment it is constructed, so create it
 * after filling the list unless the filling itself is under test.
 */
#pragma once

#include "QtPrinters.h"
#include "base/DayTime.h"
#include "playlist/ClipList.h"
#include "schedule/DaySchedule.h"

#include <QStringList>

#include <optional>
#include <vector>

// A file row as a test states it: times as "HH:MM:SS[.zzz]".
struct TFileSpec
{
    const char *FirstRun = "00:00:00";
    int RepCount = 1;
    int Interval = 0;
    // nullopt leaves the clip's duration as TClip sets it, which is not the same as stating a zero
    // length.
    std::optional<const char *> Duration = "00:00:00";
    bool Active = true;
    bool Schedule = true;
    const char *Caption = "clip";
};

inline double At(const char *text)
{
    // "12:00:00" gives 0.5, half a day.
    return DayTime::FromMSecs(DayTime::ParseTimeOfDay(QString::fromLatin1(text)));
}

inline TClip ClipOf(const TFileSpec &f)
{
    TClip clip;
    clip.Active = f.Active;
    clip.Schedule = f.Schedule;
    clip.Caption = QString::fromUtf8(f.Caption);
    // Made from the caption, so files that share a caption share a path too.
    clip.FileName = QStringLiteral("/srv/%1.mp4").arg(QString::fromUtf8(f.Caption));
    clip.FirstRun = At(f.FirstRun);
    clip.RepCount = f.RepCount;
    clip.Interval = f.Interval;
    if (f.Duration)
        clip.Duration = At(*f.Duration);
    return clip;
}

inline void FillFiles(TClipList &t, const std::vector<TFileSpec> &files)
{
    std::vector<TClip> clips;
    for (const TFileSpec &f : files)
        clips.push_back(ClipOf(f));
    t.ReplaceAll(clips);
}

// "FromTime Duration FileID" per row, times as the command-line companion prints them.
inline QStringList Rows(const std::vector<TScheduleRow> &s)
{
    QStringList out;
    for (const TScheduleRow &row : s) {
        // A row without a duration prints "-": a trailing gap reads "10:05:00.001 - 0".
        out << QStringLiteral("%1 %2 %3")
                        .arg(DayTime::FormatLength(row.FromTime),
                             row.Duration ? DayTime::FormatLength(*row.Duration)
                                          : QStringLiteral("-"))
                        .arg(row.FileID);
    }
    return out;
}

inline QStringList Rows(const TDaySchedule &s)
{
    return Rows(s.Rows());
}

// Every signal of a clip list, in order, as a grid's model would hear them.
struct TListSignals
{
    // The slots capture this and no context object ends the connections, so the recorder must not
    // be moved or copied, and the list must not signal after it is gone.
    explicit TListSignals(TClipList &list)
    {
        using L = TClipList;
        // Makes a slot without parameters for each name; Qt drops the signal's arguments, so only
        // the order of signals is recorded.
        const auto heard = [this](const char *name) {
            return [this, name] {
                Heard << QString::fromLatin1(name);
            };
        };
        QObject::connect(&list, &L::RowsAboutToBeInserted, heard("AboutToInsert"));
        QObject::connect(&list, &L::RowsInserted, heard("Inserted"));
        QObject::connect(&list, &L::RowsAboutToBeRemoved, heard("AboutToRemove"));
        QObject::connect(&list, &L::RowsRemoved, heard("Removed"));
        QObject::connect(&list, &L::RowsAboutToBeMoved, heard("AboutToMove"));
        QObject::connect(&list, &L::RowsMoved, heard("Moved"));
        QObject::connect(&list, &L::RowChanged, heard("Changed"));
        QObject::connect(&list, &L::AboutToBeReplaced, heard("AboutToReplace"));
        QObject::connect(&list, &L::Replaced, heard("Replaced"));
    }
    QStringList Heard;
};
