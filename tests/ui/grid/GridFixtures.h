#pragma once

#include "playlist/ClipList.h"

#include <QAbstractItemModel>
#include <QStringList>

// Playlist rows for the grid tests: a clip list whose captions tell the rows apart.
namespace GridFixtures {

inline TClip FileClip(const QString &caption, bool schedule = false)
{
    TClip clip;
    clip.Active = true;
    clip.Caption = caption;
    clip.FileName = QStringLiteral("/video/") + caption + QStringLiteral(".avi");
    clip.Schedule = schedule;
    return clip;
}

inline void AppendFile(TClipList &t, const QString &caption, bool schedule = false)
{
    t.Append(FileClip(caption, schedule));
}

// Rows captioned "1" .. "count" in place of the list's.
inline TClipList &Numbered(TClipList &t, int count)
{
    std::vector<TClip> clips;
    for (int i = 1; i <= count; ++i)
        clips.push_back(FileClip(QString::number(i)));
    t.ReplaceAll(clips);
    return t;
}

inline QStringList TableCaptions(const TClipList &t)
{
    QStringList out;
    for (int row = 0; row < t.Count(); ++row)
        out << t.At(row).Caption;
    return out;
}

inline QStringList ModelColumn(const QAbstractItemModel &model, int column)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, column).data().toString();
    return out;
}

} // namespace GridFixtures
