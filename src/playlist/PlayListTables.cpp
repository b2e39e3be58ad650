#include "playlist/PlayListTables.h"

namespace {
// Paths are kept whole: cutting one would make the row name a file that does not exist.
constexpr int WholeText = 0;
constexpr int CaptionSize = 255;

std::vector<TFieldDef> FileListFields()
{
    using T = TFieldType;
    return {
            {QStringLiteral("Active"), T::Boolean, 0, QStringLiteral("Активен"), 12, {}},
            {QStringLiteral("FileName"),
             T::String,
             WholeText,
             QStringLiteral("Имя файла"),
             255,
             {}},
            {QStringLiteral("Caption"),
             T::String,
             CaptionSize,
             QStringLiteral("Название"),
             255,
             {}},
            {QStringLiteral("Schedule"), T::Boolean, 0, QStringLiteral("По расписанию"), 5, {}},
            {QStringLiteral("FirstRun"), T::DateTime, 0, QStringLiteral("Первый запуск"), 10, {}},
            {QStringLiteral("RepCount"), T::Integer, 0, QStringLiteral("Повторений"), 10, {}},
            {QStringLiteral("Interval"), T::Integer, 0, QStringLiteral("Интервал"), 10, {}},
            {QStringLiteral("Duration"),
             T::DateTime,
             0,
             QStringLiteral("Длительность"),
             10,
             QStringLiteral("HH:nn:ss.zzz")},
            {QStringLiteral("FileID"), T::AutoInc, 0, {}, 0, {}},
            {QStringLiteral("ParentID"), T::Integer, 0, {}, 0, {}},
    };
}

std::vector<TFieldDef> ScheduleFields()
{
    using T = TFieldType;
    const QString hms = QStringLiteral("HH:nn:ss.zzz");
    return {
            {QStringLiteral("Caption"), T::String, CaptionSize, QStringLiteral("Название"), 0, {}},
            {QStringLiteral("FileName"), T::String, WholeText, QStringLiteral("Имя файла"), 0, {}},
            {QStringLiteral("FromTime"), T::DateTime, 0, QStringLiteral("Время начала"), 0, hms},
            {QStringLiteral("Duration"), T::DateTime, 0, QStringLiteral("Длительность"), 0, hms},
            {QStringLiteral("FileID"), T::Integer, 0, {}, 0, {}},
            {QStringLiteral("ScheduleID"), T::AutoInc, 0, {}, 0, {}},
            {QStringLiteral("FromTimeText"), T::String, 20, {}, 0, {}},
    };
}
} // namespace

TFileListTable::TFileListTable()
    : TMemTable(FileListFields())
{
    Q_ASSERT(FieldCount() == FieldTotal);
}

TScheduleTable::TScheduleTable()
    : TMemTable(ScheduleFields())
{
    Q_ASSERT(FieldCount() == FieldTotal);
}

int TFileListTable::FirstConstantRow() const
{
    for (int row = 0; row < RecordCount(); ++row) {
        if (IsConstantRow(row))
            return row;
    }
    return -1;
}

QString ConstantListText()
{
    return QStringLiteral("(постоянный список)");
}

void FillPlayList(const TFileListTable &fileList, TPlayList &playList)
{
    TAVIList &items = playList.AVIList();
    items.Clear();
    for (int row = 0; row < fileList.RecordCount(); ++row) {
        TAVIItem *item = items.Add();
        item->SetActive(fileList.IsActiveAt(row));
        item->SetCaption(fileList.CaptionAt(row));
        item->SetFileName(fileList.FileNameAt(row));
        item->SetSchedule(fileList.IsScheduledAt(row));
        item->SetFirstRun(fileList.FirstRunAt(row));
        item->SetRepCount(fileList.RepCountAt(row));
        item->SetInterval(fileList.IntervalAt(row));
        item->SetDuration(fileList.DurationAt(row));
    }
}

void FillFileList(const TPlayList &playList,
                  TFileListTable &fileList,
                  const std::function<bool(const TAVIItem &)> &accept)
{
    using F = TFileListTable;
    fileList.DisableControls();
    fileList.EmptyTable();
    const TAVIList &items = playList.AVIList();
    for (int i = 0; i < items.Count(); ++i) {
        const TAVIItem &item = *items.Items(i);
        if (accept && !accept(item))
            continue;
        fileList.Append();
        fileList.SetAsBoolean(F::Active, item.Active());
        fileList.SetAsString(F::Caption, item.Caption());
        fileList.SetAsString(F::FileName, item.FileName());
        fileList.SetAsBoolean(F::Schedule, item.Schedule());
        fileList.SetAsDateTime(F::FirstRun, item.FirstRun());
        fileList.SetAsInteger(F::RepCount, item.RepCount());
        fileList.SetAsInteger(F::Interval, item.Interval());
        fileList.SetAsDateTime(F::Duration, item.Duration());
        fileList.Post();
    }
    fileList.First();
    fileList.EnableControls();
}
