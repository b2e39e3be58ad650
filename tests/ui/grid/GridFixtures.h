#pragma once

#include "playlist/PlayListTables.h"

#include <QAbstractItemModel>
#include <QStringList>

// Playlist rows for the grid tests: a file list whose captions tell the rows apart.
namespace GridFixtures {

using F = TFileListTable;

inline void AppendFile(TFileListTable &t, const QString &caption, bool schedule = false)
{
    t.Append();
    t.SetAsBoolean(F::Active, true);
    t.SetAsString(F::Caption, caption);
    t.SetAsString(F::FileName, QStringLiteral("/video/") + caption + QStringLiteral(".avi"));
    t.SetAsBoolean(F::Schedule, schedule);
    t.Post();
}

// An open table with rows captioned "1" .. "count", the cursor on the last.
inline TFileListTable &Numbered(TFileListTable &t, int count)
{
    t.Open();
    for (int i = 1; i <= count; ++i)
        AppendFile(t, QString::number(i));
    return t;
}

inline QStringList TableCaptions(const TFileListTable &t)
{
    QStringList out;
    for (int row = 0; row < t.RecordCount(); ++row)
        out << TMemTable::ToString(t.ValueAt(row, F::Caption));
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
