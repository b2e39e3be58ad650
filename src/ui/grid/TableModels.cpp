#include "ui/grid/TableModels.h"

#include "base/DayTime.h"

#include <unordered_map>
#include <utility>

namespace {

QString TimeOfDayWithMSecs(double dateTime)
{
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
    return {};
}

} // namespace

TMemTableModel::TMemTableModel(TMemTable &table, std::vector<TGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , FTable(table)
    , FColumns(std::move(columns))
    , FRowCount(table.RecordCount())
{
    FTable.AddListener(this);
}

TMemTableModel::~TMemTableModel()
{
    FTable.RemoveListener(this);
}

int TMemTableModel::ColumnOfField(int field) const
{
    for (size_t c = 0; c < FColumns.size(); ++c) {
        if (FColumns[c].Field == field)
            return int(c);
    }
    return -1;
}

void TMemTableModel::SetReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    // The check boxes change their flags, which views read when they paint.
    EmitRowsChanged(0, FRowCount - 1);
}

void TMemTableModel::SetRowColor(TRowColorFunc rowColor)
{
    FRowColor = std::move(rowColor);
    EmitRowsChanged(0, FRowCount - 1, {Qt::BackgroundRole});
}

void TMemTableModel::RepaintRows(const std::vector<int> &rows)
{
    for (int row : rows) {
        if (row >= 0 && row < FRowCount)
            EmitRowsChanged(row, row, {Qt::BackgroundRole});
    }
}

void TMemTableModel::EmitRowsChanged(int first, int last, const QList<int> &roles)
{
    if (first > last || FColumns.empty())
        return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1), roles);
}

bool TMemTableModel::IsCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < FRowCount
           && index.column() < columnCount();
}

int TMemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TMemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QString TMemTableModel::DisplayText(int row, const TGridColumn &column) const
{
    const QVariant &value = FTable.ValueAt(row, column.Field);
    if (!value.isValid())
        return {};
    switch (column.Kind) {
    case TColumnKind::Text:
        return TMemTable::ToString(value);
    case TColumnKind::Number:
        return QString::number(TMemTable::ToInteger(value));
    case TColumnKind::Check:
        return {};
    case TColumnKind::TimeOfDay:
        return DayTime::FormatTimeOfDay(TMemTable::ToDateTime(value));
    case TColumnKind::TimeOfDayMSec:
        return TimeOfDayWithMSecs(TMemTable::ToDateTime(value));
    case TColumnKind::Length:
        return DayTime::FormatLength(TMemTable::ToDateTime(value));
    }
    return {};
}

QVariant TMemTableModel::data(const QModelIndex &index, int role) const
{
    if (!IsCell(index))
        return {};
    const TGridColumn &column = FColumns[size_t(index.column())];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(row, column);
    case Qt::CheckStateRole:
        if (column.Kind != TColumnKind::Check)
            return {};
        return TMemTable::ToBoolean(FTable.ValueAt(row, column.Field)) ? Qt::Checked
                                                                       : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (column.Kind == TColumnKind::Number)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::BackgroundRole:
        if (FRowColor) {
            if (const std::optional<QColor> color = FRowColor(row))
                return *color;
        }
        return {};
    default:
        return {};
    }
}

bool TMemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (FReadOnly || role != Qt::CheckStateRole || !IsCell(index))
        return false;
    const TGridColumn &column = FColumns[size_t(index.column())];
    if (column.Kind != TColumnKind::Check)
        return false;
    // The table edits its current row only, and the row the operator ticks is the one the
    // commands act on next anyway.
    if (FTable.RecNo() != index.row() + 1)
        FTable.SetRecNo(index.row() + 1);
    if (FTable.RecNo() != index.row() + 1)
        return false;
    if (FTable.State() == TDataSetState::Browse)
        FTable.Edit();
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    if (!FTable.SetAsBoolean(column.Field, checked))
        return false;
    FTable.Post();
    return true;
}

Qt::ItemFlags TMemTableModel::flags(const QModelIndex &index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!FReadOnly && FColumns[size_t(index.column())].Kind == TColumnKind::Check)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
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

void TMemTableModel::AfterPost(TMemTable &)
{
    if (FTable.ControlsDisabled())
        FChangedWhileDisabled = true;
}

void TMemTableModel::AfterCancel(TMemTable &table)
{
    AfterPost(table);
}

void TMemTableModel::DataChange(TMemTable &, int)
{
    if (FChangedWhileDisabled && !FTable.ControlsDisabled()) {
        FChangedWhileDisabled = false;
        EmitRowsChanged(0, FRowCount - 1);
    }
}

void TMemTableModel::BeginInsertRow(TMemTable &, int row)
{
    ++FRestructuring;
    beginInsertRows({}, row, row);
}

void TMemTableModel::EndInsertRow(TMemTable &)
{
    FRowCount = FTable.RecordCount();
    endInsertRows();
    --FRestructuring;
}

void TMemTableModel::BeginRemoveRow(TMemTable &, int row)
{
    ++FRestructuring;
    beginRemoveRows({}, row, row);
}

void TMemTableModel::EndRemoveRow(TMemTable &)
{
    FRowCount = FTable.RecordCount();
    endRemoveRows();
    --FRestructuring;
}

void TMemTableModel::BeginLayoutChange(TMemTable &)
{
    ++FRestructuring;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    FLayoutIndexes = persistentIndexList();
    FLayoutBookmarks.clear();
    FLayoutBookmarks.reserve(size_t(FLayoutIndexes.size()));
    for (const QModelIndex &index : std::as_const(FLayoutIndexes))
        FLayoutBookmarks.push_back(FTable.BookmarkAt(index.row()));
}

void TMemTableModel::EndLayoutChange(TMemTable &)
{
    // Each remembered place follows its row to where the row stands now.
    std::unordered_map<TBookmark, int> rows;
    rows.reserve(size_t(FTable.RecordCount()));
    for (int row = 0; row < FTable.RecordCount(); ++row)
        rows.emplace(FTable.BookmarkAt(row), row);
    QModelIndexList moved;
    moved.reserve(FLayoutIndexes.size());
    for (qsizetype i = 0; i < FLayoutIndexes.size(); ++i) {
        const auto found = rows.find(FLayoutBookmarks[size_t(i)]);
        moved.append(found == rows.end() ? QModelIndex()
                                         : index(found->second, FLayoutIndexes[i].column()));
    }
    changePersistentIndexList(FLayoutIndexes, moved);
    FLayoutIndexes.clear();
    FLayoutBookmarks.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    --FRestructuring;
}

void TMemTableModel::BeginReset(TMemTable &)
{
    ++FRestructuring;
    beginResetModel();
}

void TMemTableModel::EndReset(TMemTable &)
{
    FRowCount = FTable.RecordCount();
    FChangedWhileDisabled = false;
    endResetModel();
    --FRestructuring;
}

void TMemTableModel::RowChanged(TMemTable &, int row)
{
    if (row >= 0 && row < FRowCount)
        EmitRowsChanged(row, row);
}

TFileListModel::TFileListModel(TFileListTable &table, QObject *parent)
    : TMemTableModel(
            table,
            {
                    {TFileListTable::Active, QStringLiteral("Активен"), 58, TColumnKind::Check},
                    {TFileListTable::Caption, QStringLiteral("Название"), 100, TColumnKind::Text},
                    {TFileListTable::FileName, QStringLiteral("Имя файла"), 150, TColumnKind::Text},
                    {TFileListTable::Schedule,
                     QStringLiteral("По расписанию"),
                     90,
                     TColumnKind::Check},
                    {TFileListTable::FirstRun,
                     QStringLiteral("Первый запуск"),
                     90,
                     TColumnKind::TimeOfDay},
                    {TFileListTable::RepCount,
                     QStringLiteral("Повторений"),
                     80,
                     TColumnKind::Number},
                    {TFileListTable::Interval, QStringLiteral("Интервал"), 80, TColumnKind::Number},
                    {TFileListTable::Duration,
                     QStringLiteral("Длительность"),
                     80,
                     TColumnKind::Length},
            },
            parent)
{
    Q_ASSERT(columnCount() == ColumnCount);
}

TScheduleModel::TScheduleModel(TScheduleTable &table, QObject *parent)
    : TMemTableModel(
            table,
            {
                    {TScheduleTable::Caption, QStringLiteral("Название"), 151, TColumnKind::Text},
                    {TScheduleTable::FromTime,
                     QStringLiteral("Время начала"),
                     80,
                     TColumnKind::TimeOfDayMSec},
                    {TScheduleTable::Duration,
                     QStringLiteral("Длительность"),
                     80,
                     TColumnKind::Length},
            },
            parent)
{
    Q_ASSERT(columnCount() == ColumnCount);
    SetReadOnly(true);
}
