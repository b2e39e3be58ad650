#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// One row of the day's schedule: a run of a scheduled clip, or a gap that the constant list
// fills between them.
struct TScheduleRow
{
    QString Caption;
    QString FileName;
    double FromTime = 0; // start, a fraction of a day
    // The trailing gap runs to the end of the day and has no length of its own.
    std::optional<double> Duration;
    qint32 FileID = 0; // the clip's id in the list; 0 for a gap
    qint32 ScheduleID = 0;
    QString FromTimeText; // "HH:MM:SS" of a run's start; empty for a gap

    // A stretch that the constant list fills, between scheduled rows.
    bool IsGap() const { return FileID == 0; }
    bool operator==(const TScheduleRow &) const = default;
};

// Text shown in both columns of a gap row, where the constant list plays.
QString ConstantListText();

// The day's schedule as the show keeps it: built anew from the clip list after every change,
// and replaced whole. The grid's model and the scheduler read it.
class TDaySchedule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDaySchedule)

public:
    explicit TDaySchedule(QObject *parent = nullptr);

    const std::vector<TScheduleRow> &Rows() const { return FRows; }
    int Count() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    // `row` 0-based and in range.
    const TScheduleRow &At(int row) const { return FRows[size_t(row)]; }
    // 0-based, -1 when no row carries the number.
    int RowOfScheduleID(qint32 scheduleID) const;

    void Replace(std::vector<TScheduleRow> rows);

signals:
    void AboutToBeReplaced();
    void Replaced();

private:
    std::vector<TScheduleRow> FRows;
};
