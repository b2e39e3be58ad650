#include "ScheduleBuilder.h"

#include "playlist/DayTime.h"

#include <vector>

namespace {

using S = TScheduleTable;
using F = TFileListTable;

// "HH:MM:SS" of a time of day in whole seconds, built by hand: it is made for every repetition.
QString SecondsText(int seconds)
{
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    const QChar text[8] = {QChar(u'0' + h / 10),
                           QChar(u'0' + h % 10),
                           QChar(u':'),
                           QChar(u'0' + m / 10),
                           QChar(u'0' + m % 10),
                           QChar(u':'),
                           QChar(u'0' + s / 10),
                           QChar(u'0' + s % 10)};
    return QString(text, 8);
}

void AppendGap(TScheduleTable &schedule, qint64 fromMSecs, const QVariant &duration)
{
    schedule.Append();
    schedule.SetAsString(S::Caption, ConstantListText());
    schedule.SetAsString(S::FileName, ConstantListText());
    schedule.SetAsDateTime(S::FromTime, DayTime::FromMSecs(fromMSecs));
    schedule.SetValue(S::Duration, duration);
    schedule.SetAsInteger(S::FileID, 0);
    schedule.Post();
}

// Repetitions of every active scheduled file. Two starts in the same second give one row, the
// first in file and repetition order; starts that pass midnight and land before the file's
// first run of the day are dropped.
void AppendRepetitions(const TFileListTable &fileList, TScheduleTable &schedule)
{
    std::vector<bool> taken(DayTime::MSecsPerDay / 1000, false);
    for (int row = 0; row < fileList.RecordCount(); ++row) {
        if (!TMemTable::ToBoolean(fileList.ValueAt(row, F::Active))
            || !TMemTable::ToBoolean(fileList.ValueAt(row, F::Schedule)))
            continue;
        const qint32 repCount = TMemTable::ToInteger(fileList.ValueAt(row, F::RepCount));
        if (repCount <= 0)
            continue;
        const double firstRun = TMemTable::ToDateTime(fileList.ValueAt(row, F::FirstRun));
        const quint32 interval = quint32(TMemTable::ToInteger(fileList.ValueAt(row, F::Interval)));
        const int firstSecond = DayTime::TimeOfDaySeconds(firstRun);
        const QVariant caption = fileList.ValueAt(row, F::Caption);
        const QVariant fileName = fileList.ValueAt(row, F::FileName);
        const QVariant fileID = fileList.ValueAt(row, F::FileID);
        const double duration = TMemTable::ToDateTime(fileList.ValueAt(row, F::Duration));
        for (qint32 k = 0; k < repCount; ++k) {
            // The product is a 32-bit count of minutes and wraps as one.
            const qint32 minutes = qint32(quint32(k) * interval);
            const double start = firstRun + double(minutes) * DayTime::OneMinute;
            const int second = DayTime::TimeOfDaySeconds(start);
            if (taken[size_t(second)] || second < firstSecond)
                continue;
            taken[size_t(second)] = true;
            schedule.Append();
            schedule.SetValue(S::Caption, caption);
            schedule.SetValue(S::FileName, fileName);
            schedule.SetAsDateTime(S::FromTime, start);
            schedule.SetAsString(S::FromTimeText, SecondsText(second));
            schedule.SetAsDateTime(S::Duration, duration);
            schedule.SetValue(S::FileID, fileID);
            schedule.Post();
        }
    }
}

// Ends and starts are compared in whole milliseconds: rows meant to meet exactly may differ in
// the last bits of a double, and must not get a gap of about -1 ms between them.
void AppendGaps(TScheduleTable &schedule)
{
    const int n = schedule.RecordCount();
    for (int i = 0; i + 1 < n; ++i) {
        const qint64 end
                = DayTime::ToMSecs(TMemTable::ToDateTime(schedule.ValueAt(i, S::FromTime))
                                   + TMemTable::ToDateTime(schedule.ValueAt(i, S::Duration)));
        const qint64 next
                = DayTime::ToMSecs(TMemTable::ToDateTime(schedule.ValueAt(i + 1, S::FromTime)));
        if (end < next)
            AppendGap(schedule, end + 1, DayTime::FromMSecs(next - end - 1));
    }
}

void AppendLeadingGap(TScheduleTable &schedule)
{
    if (schedule.IsEmpty())
        return;
    for (int i = 0; i < schedule.RecordCount(); ++i) {
        if (DayTime::ToMSecs(TMemTable::ToDateTime(schedule.ValueAt(i, S::FromTime))) == 0)
            return;
    }
    const double first = TMemTable::ToDateTime(schedule.ValueAt(0, S::FromTime));
    AppendGap(schedule, 0, first);
}

// Only a last row that lies within the first day, lasts, and ends before midnight is followed
// by a trailing gap; it has no end of its own.
void AppendTrailingGap(TScheduleTable &schedule)
{
    if (schedule.IsEmpty())
        return;
    const int last = schedule.RecordCount() - 1;
    const double from = TMemTable::ToDateTime(schedule.ValueAt(last, S::FromTime));
    const double end = from + TMemTable::ToDateTime(schedule.ValueAt(last, S::Duration));
    if (DayTime::TimeOfDayMSecs(end) > DayTime::ToMSecs(from))
        AppendGap(schedule, DayTime::ToMSecs(end) + 1, QVariant());
}

} // namespace

void RebuildSchedule(TFileListTable &fileList, TScheduleTable &schedule)
{
    fileList.DisableControls();
    schedule.DisableControls();
    const int fileRecNo = fileList.RecNo();
    const int scheduleRecNo = schedule.RecNo();

    schedule.EmptyTable();
    AppendRepetitions(fileList, schedule);
    schedule.SortByField(S::FromTime);
    AppendGaps(schedule);
    AppendLeadingGap(schedule);
    schedule.SortByField(S::FromTime);
    AppendTrailingGap(schedule);

    schedule.SetRecNo(scheduleRecNo);
    fileList.SetRecNo(fileRecNo);
    schedule.EnableControls();
    fileList.EnableControls();
}
