/*
 * Holds the day's schedule rows and swaps them whole, with a signal before and after the change so
 * that readers can let go of rows they refer to.
 */
#include "schedule/DaySchedule.h"

QString ConstantListText()
{
    return QStringLiteral("(постоянный список)");
}

TDaySchedule::TDaySchedule(QObject *parent)
    : QObject(parent)
{}

int TDaySchedule::RowOfScheduleID(qint32 scheduleID) const
{
    for (int row = 0; row < Count(); ++row) {
        if (FRows[size_t(row)].ScheduleID == scheduleID)
            return row;
    }
    return -1;
}

void TDaySchedule::Replace(std::vector<TScheduleRow> rows)
{
    emit AboutToBeReplaced();
    FRows = std::move(rows);
    emit Replaced();
}
