/*
 * Defines the columns of two in-memory tables and copies clips between the file list table and a
 * playlist. The two copying functions mirror each other over the same eight values, so a value
 * added to one must be added to the other or it is lost on the way there and back. FillPlayList
 * reads by row number, while FillFileList writes each new record between Append and Post.
 */
#include "playlist/PlayListTables.h"

namespace {
// Paths are kept whole: cutting one would make the row name a file that does not exist.
constexpr int WholeText = 0;
constexpr int CaptionSize = 255;

// The first eight fields are the values of a clip. FileID and ParentID belong to the table alone:
// they have no title, and the copying functions below neither read nor set them.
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

// FileID is a plain integer here, set by whoever adds the row, while ScheduleID is the number this
// table counts up itself.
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
    // Compares only the number of fields, and only in builds with assertions on; two definitions
    // in the wrong order would pass.
    Q_ASSERT(FieldCount() == FieldTotal);
}

TScheduleTable::TScheduleTable()
    : TMemTable(ScheduleFields())
{
    Q_ASSERT(FieldCount() == FieldTotal);
}

// Searches from the top and returns the lowest matching row, or -1 when there is none, so the
// result must be tested before it is used as a row number.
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

// Replaces the clips but leaves the playlist's Name and FileName as they were. Every row is
// copied, active or not.
void FillPlayList(const TFileListTable &fileList, TPlayList &playList)
{
    playList.Clips.clear();
    for (int row = 0; row < fileList.RecordCount(); ++row) {
        TClip clip;
        clip.Active = fileList.IsActiveAt(row);
        clip.Caption = fileList.CaptionAt(row);
        clip.FileName = fileList.FileNameAt(row);
        clip.Schedule = fileList.IsScheduledAt(row);
        clip.FirstRun = fileList.FirstRunAt(row);
        clip.RepCount = fileList.RepCountAt(row);
        clip.Interval = fileList.IntervalAt(row);
        clip.Duration = fileList.DurationAt(row);
        playList.Clips.push_back(clip);
    }
}

void FillFileList(const TPlayList &playList,
                  TFileListTable &fileList,
                  const std::function<bool(const TClip &)> &accept)
{
    using F = TFileListTable;
    // Paired with EnableControls at the end. The loop has no early return, and one added here
    // would have to enable the controls first.
    fileList.DisableControls();
    fileList.EmptyTable();
    for (const TClip &clip : playList.Clips) {
        // An unset accept takes every clip. The test comes before Append, so a refused clip leaves
        // no half-filled record behind.
        if (accept && !accept(clip))
            continue;
        fileList.Append();
        fileList.SetAsBoolean(F::Active, clip.Active);
        fileList.SetAsString(F::Caption, clip.Caption);
        fileList.SetAsString(F::FileName, clip.FileName);
        fileList.SetAsBoolean(F::Schedule, clip.Schedule);
        fileList.SetAsDateTime(F::FirstRun, clip.FirstRun);
        fileList.SetAsInteger(F::RepCount, clip.RepCount);
        fileList.SetAsInteger(F::Interval, clip.Interval);
        fileList.SetAsDateTime(F::Duration, clip.Duration);
        fileList.Post();
    }
    fileList.First();
    fileList.EnableControls();
}
