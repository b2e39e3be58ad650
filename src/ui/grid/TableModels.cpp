/*
 * Presents the clip list and the day's schedule to Qt views as flat tables. The shared base class
 * turns a raw value from Cell into text, a check state, an alignment or a colour according to the
 * column's kind, and sends a switched check box back through WriteCheck. The derived models supply
 * the values and translate the lists' signals into Qt's begin and end calls. Those signals must
 * come in pairs, the announcement before the rows change and the other after, because the
 * restructuring counter and Qt's own bookkeeping both depend on it.
 */
#include "ui/grid/TableModels.h"

#include "base/DayTime.h"

#include <unordered_map>
#include <utility>

namespace {

QString TimeOfDayWithMSecs(double dateTime)
{
    // For example, 3723004 ms becomes 01:02:03.004: 1 whole hour, 62 minutes of which 2 remain,
    // 3723 seconds of which 3 remain, and 4 ms.
    const int ms = DayTime::TimeOfDayMSecs(dateTime);
    return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Every digit of the program's fonts is as wide as "0".
QString WidestText(TColumnKind kind)
{
    switch (kind) {
    case TColumnKind::TimeOfDay:
        return QStringLiteral("00:00:00");
    case TColumnKind::TimeOfDayMSec:
    case TColumnKind::Length:
        return QStringLiteral("00:00:00.000");
    case TColumnKind::Text:
    case TColumnKind::Number:
    case TColumnKind::Check:
        break;
    }
    // An empty string marks a kind without a fixed format; headerData turns it into an invalid
    // value.
    return {};
}

} // namespace

TGridModel::TGridModel(std::vector<TGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , FColumns(std::move(columns))
{}

void TGridModel::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    // The check boxes change their flags, which views read when they paint.
    EmitRowsChanged(0, rowCount() - 1);
}

void TGridModel::SetRowColor(TRowColorFunc rowColor)
{
    // The function is called from data() each time a background is asked for, with no caching, so
    // whatever it captures must stay valid as long as it is set here.
    FRowColor = std::move(rowColor);
    EmitRowsChanged(0, rowCount() - 1, {Qt::BackgroundRole});
}

void TGridModel::RepaintRows(const std::vector<int> &rows)
{
    const int count = rowCount();
    // One signal goes out per row, so scattered rows do not cause the rows between them to be
    // repainted.
    for (int row : rows) {
        if (row >= 0 && row < count)
            EmitRowsChanged(row, row, {Qt::BackgroundRole});
    }
}

void TGridModel::EmitRowsChanged(int first, int last, const QList<int> &roles)
{
    // An empty model arrives here as first 0 and last -1 and is skipped, since there are no valid
    // corner indexes to report. An empty roles list tells views that any role may have changed.
    if (first > last || FColumns.empty())
        return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1), roles);
}

bool TGridModel::IsCell(const QModelIndex &index) const
{
    // Cell and FColumns are accessed by plain row and column, so this check must come before them.
    // It turns away indexes of another model, such as a proxy, and stale ones whose row is now
    // past the end.
    return index.isValid() && index.model() == this && index.row() < rowCount()
           && index.column() < columnCount();
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat: a cell has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(FColumns.size());
}

QString TGridModel::DisplayText(int row, int column) const
{
    const QVariant value = Cell(row, column);
    // An invalid value is an empty cell and shows no text, unlike a stored zero, which is
    // formatted as a number or a time.
    if (!value.isValid())
        return {};
    switch (FColumns[size_t(column)].Kind) {
    case TColumnKind::Text:
        return value.toString();
    case TColumnKind::Number:
        return QString::number(value.toInt());
    case TColumnKind::Check:
        return {};
    case TColumnKind::TimeOfDay:
        return DayTime::FormatTimeOfDay(value.toDouble());
    case TColumnKind::TimeOfDayMSec:
        return TimeOfDayWithMSecs(value.toDouble());
    case TColumnKind::Length:
        return DayTime::FormatLength(value.toDouble());
    }
    return {};
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!IsCell(index))
        return {};
    const TGridColumn &column = FColumns[size_t(index.column())];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(row, index.column());
    case Qt::CheckStateRole:
        if (column.Kind != TColumnKind::Check)
            return {};
        return Cell(row, index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (column.Kind == TColumnKind::Number)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        // A row without a colour yields an invalid value, which leaves the background to the view.
        if (FRowColor) {
            if (const std::optional<QColor> color = FRowColor(row))
                return *color;
        }
        return {};
    default:
        return {};
    }
}

bool TGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Text cannot be edited through the model: roles other than the check state are refused, and
    // so is any write while read-only.
    if (FReadOnly || role != Qt::CheckStateRole || !IsCell(index))
        return false;
    if (FColumns[size_t(index.column())].Kind != TColumnKind::Check)
        return false;
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    if (!WriteCheck(index.row(), index.column(), checked))
        return false;
    // Sent after the write has succeeded, so receivers already see the new state. TGridCursorLink
    // uses it to make the row current.
    emit RowChecked(index.row());
    return true;
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Read-only takes away just the permission to switch; data() still reports the check state, so
    // the boxes stay visible.
    if (!FReadOnly && FColumns[size_t(index.column())].Kind == TColumnKind::Check)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows have no titles: their header is the grid's row indicator.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TGridColumn &column = FColumns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.Title;
    case ColumnWidthRole:
        return column.Width;
    case WidestTextRole: {
        const QString widest = WidestText(column.Kind);
        return widest.isEmpty() ? QVariant() : QVariant(widest);
    }
    case FreeTextRole:
        return column.Kind == TColumnKind::Text;
    default:
        return {};
    }
}

TFileListModel::TFileListModel(TClipList &clips, QObject *parent)
    : TGridModel(
            {
                    {QStringLiteral("Активен"), 58, TColumnKind::Check},
                    {QStringLiteral("Название"), 100, TColumnKind::Text},
                    {QStringLiteral("Имя файла"), 150, TColumnKind::Text},
                    {QStringLiteral("По расписанию"), 90, TColumnKind::Check},
                    {QStringLiteral("Первый запуск"), 90, TColumnKind::TimeOfDay},
                    {QStringLiteral("Повторений"), 80, TColumnKind::Number},
                    {QStringLiteral("Интервал"), 80, TColumnKind::Number},
                    {QStringLiteral("Длительность"), 80, TColumnKind::Length},
            },
            parent)
    , FClips(clips)
{
    // The titles above must stand in the order of the Column enum, because Cell and WriteCheck
    // pick fields by that number. The assertion compares the counts and would not notice two
    // swapped columns.
    Q_ASSERT(columnCount() == ColumnCount);
    using L = TClipList;
    connect(&clips, &L::RowsAboutToBeInserted, this, [this](int first, int last) {
        // The counter goes up before Qt's begin call and down after its end call. Views shift
        // their current index inside those calls, and Restructuring() has to be true by then.
        BeginRestructure();
        beginInsertRows({}, first, last);
    });
    connect(&clips, &L::RowsInserted, this, [this] {
        endInsertRows();
        EndRestructure();
    });
    connect(&clips, &L::RowsAboutToBeRemoved, this, [this](int first, int last) {
        BeginRestructure();
        beginRemoveRows({}, first, last);
    });
    connect(&clips, &L::RowsRemoved, this, [this] {
        endRemoveRows();
        EndRestructure();
    });
    // A move is reported as a layout change rather than a row move, so the model remaps the
    // persistent indexes itself in the two methods below.
    connect(&clips, &L::RowsAboutToBeMoved, this, &TFileListModel::RowsAboutToBeMoved);
    connect(&clips, &L::RowsMoved, this, &TFileListModel::RowsMoved);
    connect(&clips, &L::RowChanged, this, [this](int row) { EmitRowsChanged(row, row); });
    connect(&clips, &L::AboutToBeReplaced, this, [this] {
        BeginRestructure();
        beginResetModel();
    });
    connect(&clips, &L::Replaced, this, [this] {
        endResetModel();
        EndRestructure();
    });
}

int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FClips.Count();
}

QVariant TFileListModel::Cell(int row, int column) const
{
    const TClip &clip = FClips.At(row);
    switch (Column(column)) {
    case Active:
        return clip.Active;
    case Caption:
        return clip.Caption;
    case FileName:
        return clip.FileName;
    case Schedule:
        return clip.Schedule;
    case FirstRun:
        return clip.FirstRun;
    case RepCount:
        return clip.RepCount;
    case Interval:
        return clip.Interval;
    case Duration:
        return clip.Duration;
    case ColumnCount:
        break;
    }
    return {};
}

bool TFileListModel::WriteCheck(int row, int column, bool checked)
{
    // The change is made on a copy and handed to the list whole, so the list itself stores it and
    // its answer decides whether setData succeeds.
    TClip clip = FClips.At(row);
    if (column == Active)
        clip.Active = checked;
    else if (column == Schedule)
        clip.Schedule = checked;
    else
        return false;
    return FClips.Update(row, clip);
}

void TFileListModel::RowsAboutToBeMoved()
{
    BeginRestructure();
    // The signal goes first, because views may create persistent indexes in response to it, and
    // those must be in the list taken next. The ids are read while the rows still stand in their
    // old order, as afterwards the row numbers would point at other clips.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    FLayoutIndexes = persistentIndexList();
    FLayoutIds.clear();
    FLayoutIds.reserve(size_t(FLayoutIndexes.size()));
    for (const QModelIndex &index : std::as_const(FLayoutIndexes))
        FLayoutIds.push_back(FClips.IdAt(index.row()));
}

void TFileListModel::RowsMoved()
{
    // Each remembered place follows its row to where the row stands now.
    std::unordered_map<qint32, int> rows;
    rows.reserve(size_t(FClips.Count()));
    // If the clip with id 42 stood on row 1 and now stands on row 4, an index remembered at row 1,
    // column 2 becomes row 4, column 2. The map spares a scan of the whole list for each
    // remembered index.
    for (int row = 0; row < FClips.Count(); ++row)
        rows.emplace(FClips.IdAt(row), row);
    QModelIndexList moved;
    moved.reserve(FLayoutIndexes.size());
    for (qsizetype i = 0; i < FLayoutIndexes.size(); ++i) {
        const auto found = rows.find(FLayoutIds[size_t(i)]);
        // An id no longer in the list gives an invalid index, which drops that remembered place.
        moved.append(found == rows.end() ? QModelIndex()
                                         : index(found->second, FLayoutIndexes[i].column()));
    }
    // The indexes must be remapped before layoutChanged, since views read their selection and
    // current cell again on that signal.
    changePersistentIndexList(FLayoutIndexes, moved);
    FLayoutIndexes.clear();
    FLayoutIds.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    EndRestructure();
}

TScheduleModel::TScheduleModel(TDaySchedule &schedule, QObject *parent)
    : TGridModel(
            {
                    {QStringLiteral("Название"), 151, TColumnKind::Text},
                    {QStringLiteral("Время начала"), 80, TColumnKind::TimeOfDayMSec},
                    {QStringLiteral("Длительность"), 80, TColumnKind::Length},
            },
            parent)
    , FSchedule(schedule)
{
    Q_ASSERT(columnCount() == ColumnCount);
    // This reaches rowCount() of this class and reads FSchedule, which is already bound because
    // the constructor's body runs after the member initialisers.
    SetReadOnly(true);
    // A replaced schedule is reported as a full reset, so views drop their current cell and
    // selection; TGridCursorLink then sets the row anew.
    connect(&schedule, &TDaySchedule::AboutToBeReplaced, this, [this] {
        BeginRestructure();
        beginResetModel();
    });
    connect(&schedule, &TDaySchedule::Replaced, this, [this] {
        endResetModel();
        EndRestructure();
    });
}

int TScheduleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FSchedule.Count();
}

QVariant TScheduleModel::Cell(int row, int column) const
{
    const TScheduleRow &r = FSchedule.At(row);
    switch (Column(column)) {
    case Caption:
        return r.Caption;
    case FromTime:
        return r.FromTime;
    case Duration:
        // A row without a duration gives an invalid value and so an empty cell, not a length of
        // zero.
        return r.Duration ? QVariant(*r.Duration) : QVariant();
    case ColumnCount:
        break;
    }
    return {};
}
