#pragma once

#include "QtPrinters.h"
#include "base/DayTime.h"
#include "playlist/PlayListTables.h"

#include <QStringList>

#include <optional>
#include <vector>

// A file row as a test states it: times as "HH:MM:SS[.zzz]".
struct TFileSpec
{
    const char *FirstRun = "00:00:00";
    int RepCount = 1;
    int Interval = 0;
    std::optional<const char *> Duration = "00:00:00";
    bool Active = true;
    bool Schedule = true;
    const char *Caption = "clip";
};

inline double At(const char *text)
{
    return DayTime::FromMSecs(DayTime::ParseTimeOfDay(QString::fromLatin1(text)));
}

inline void FillFiles(TFileListTable &t, const std::vector<TFileSpec> &files)
{
    using F = TFileListTable;
    t.Open();
    t.EmptyTable();
    for (const TFileSpec &f : files) {
        t.Append();
        t.SetAsBoolean(F::Active, f.Active);
        t.SetAsBoolean(F::Schedule, f.Schedule);
        t.SetAsString(F::Caption, QString::fromUtf8(f.Caption));
        t.SetAsString(F::FileName, QStringLiteral("/srv/%1.mp4").arg(QString::fromUtf8(f.Caption)));
        t.SetAsDateTime(F::FirstRun, At(f.FirstRun));
        t.SetAsInteger(F::RepCount, f.RepCount);
        t.SetAsInteger(F::Interval, f.Interval);
        if (f.Duration)
            t.SetAsDateTime(F::Duration, At(*f.Duration));
        t.Post();
    }
}

// "FromTime Duration FileID" per row, times as the command-line companion prints them.
inline QStringList Rows(const TScheduleTable &s)
{
    QStringList out;
    for (int i = 0; i < s.RecordCount(); ++i) {
        out << QStringLiteral("%1 %2 %3")
                        .arg(DayTime::FormatLength(s.FromTimeAt(i)),
                             s.HasDurationAt(i) ? DayTime::FormatLength(s.DurationAt(i))
                                                : QStringLiteral("-"))
                        .arg(s.FileIDAt(i));
    }
    return out;
}

// Everything a listener of a table hears, as a grid would, in order.
struct TTableEvents final : TMemTableListener
{
    QStringList Heard;

    void AfterInsert(TMemTable &) override { Heard << "AfterInsert"; }
    void AfterEdit(TMemTable &) override { Heard << "AfterEdit"; }
    void AfterPost(TMemTable &) override { Heard << "AfterPost"; }
    void AfterCancel(TMemTable &) override { Heard << "AfterCancel"; }
    void AfterDelete(TMemTable &) override { Heard << "AfterDelete"; }
    void AfterScroll(TMemTable &) override { Heard << "AfterScroll"; }
    void DataChange(TMemTable &, int field) override
    {
        Heard << QStringLiteral("DataChange(%1)").arg(field);
    }
    void BeginInsertRow(TMemTable &, int) override { Heard << "BeginInsertRow"; }
    void BeginRemoveRow(TMemTable &, int) override { Heard << "BeginRemoveRow"; }
    void BeginLayoutChange(TMemTable &) override { Heard << "BeginLayoutChange"; }
    void BeginReset(TMemTable &) override { Heard << "BeginReset"; }
    void RowChanged(TMemTable &, int) override { Heard << "RowChanged"; }
};
