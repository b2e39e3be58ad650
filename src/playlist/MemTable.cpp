/*
 * Keeps rows of variants in memory under one cursor and lets the current row be edited in place
 * until the change is posted or cancelled. Edit, Insert and Append open a row, SetValue writes to
 * it, and Post or Cancel closes it; navigation, sorting and row moves post a pending edit first.
 * Listeners hear of changes over two channels: dataset events go out at once, while display events
 * are dropped while controls are disabled and made up for by EnableControls. Each row carries a
 * bookmark number that is not reused, which is how the cursor finds its row again after a reorder.
 */
#include "playlist/MemTable.h"

#include "base/AsciiCase.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {
// Value and ValueAt return references, so they need an object that outlives the call when there is
// no such row or field.
const QVariant NullValue;

// Sizes count UTF-16 units. With size 3, a text of "ab" and one emoji has 4 units; the cut would
// fall inside the emoji's pair, so only "ab" is kept.
QString CutText(QString text, int size)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (size > 0 && text.size() > size) {
        qsizetype keep = size;
        // Never leave half of a surrogate pair behind.
        if (text[keep - 1].isHighSurrogate())
            --keep;
        text.truncate(keep);
    }
    return text;
}
} // namespace

TMemTable::TMemTable(std::vector<TFieldDef> fields)
    : FFields(std::move(fields))
{}

int TMemTable::FindField(const QString &name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        if (SameIgnoringAsciiCase(FFields[size_t(i)].Name, name))
            return i;
    }
    return -1;
}

// The assertion is gone in release builds, and an unknown name then yields -1, which Value,
// SetValue and Locate reject by their range checks.
int TMemTable::FieldByName(const QString &name) const
{
    const int field = FindField(name);
    Q_ASSERT_X(field >= 0, "TMemTable::FieldByName", qPrintable(name));
    return field;
}

// The two parameter packs are deduced apart, one from the event's signature and one from the
// arguments, so an argument may convert to the type the event declares.
template<class... P, class... A>
void TMemTable::NotifyDataset(void (TMemTableListener::*event)(TMemTable &, P...), A... args)
{
    // The loop runs over a copy because a handler may add or remove listeners, which would
    // invalidate iterators into the member list. Such a change takes effect with the next event.
    const auto listeners = FListeners;
    for (TMemTableListener *l : listeners)
        (l->*event)(*this, args...);
}

template<class... P, class... A>
void TMemTable::NotifyDisplay(void (TMemTableListener::*event)(TMemTable &, P...), A... args)
{
    if (FDisableCount > 0)
        return;
    const auto listeners = FListeners;
    for (TMemTableListener *l : listeners)
        (l->*event)(*this, args...);
}

void TMemTable::NotifyScroll()
{
    NotifyDataset(&TMemTableListener::AfterScroll);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

// Must accompany every insertion, removal or reorder of rows: the row events are dropped while
// controls are disabled, and this flag is all that remains of them for EnableControls.
void TMemTable::NotifyStructureChanged()
{
    if (FDisableCount > 0)
        FStructureChangedWhileDisabled = true;
}

void TMemTable::AddListener(TMemTableListener *listener)
{
    if (std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
        FListeners.push_back(listener);
}

void TMemTable::RemoveListener(TMemTableListener *listener)
{
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), listener), FListeners.end());
}

void TMemTable::DisableControls()
{
    ++FDisableCount;
}

// Calls nest: only the one that brings the count back to 0 reports anything, and a surplus call
// does nothing. The rows have changed long before the reset pair goes out here, so it only tells
// listeners to read everything anew.
void TMemTable::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    if (FStructureChangedWhileDisabled) {
        FStructureChangedWhileDisabled = false;
        NotifyDisplay(&TMemTableListener::BeginReset);
        NotifyDisplay(&TMemTableListener::EndReset);
    }
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

void TMemTable::Open()
{
    if (Active())
        return;
    FState = TDataSetState::Browse;
    FCurrent = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    NotifyDataset(&TMemTableListener::AfterOpen);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

void TMemTable::EmptyTable()
{
    if (!Active())
        return;
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginReset);
    FState = TDataSetState::Browse;
    FRows.clear();
    FOldValues.clear();
    FCurrent = -1;
    FBof = FEof = true;
    // Only the auto-increment numbering restarts. FNextBookmark runs on, so a bookmark taken
    // before the table was emptied cannot match a row added later.
    FNextAutoInc = 1;
    NotifyDisplay(&TMemTableListener::EndReset);
    NotifyDataset(&TMemTableListener::AfterEmpty);
    NotifyScroll();
}

void TMemTable::CheckBrowseMode()
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Post();
}

void TMemTable::MoveTo(int index)
{
    FCurrent = index;
    NotifyScroll();
}

void TMemTable::First()
{
    if (!Active())
        return;
    CheckBrowseMode();
    FBof = true;
    FEof = FRows.empty();
    MoveTo(FRows.empty() ? -1 : 0);
}

void TMemTable::Last()
{
    if (!Active())
        return;
    CheckBrowseMode();
    FEof = true;
    FBof = FRows.empty();
    MoveTo(int(FRows.size()) - 1);
}

// Running past the last row leaves the cursor there and only sets FEof, without a scroll event.
// With 3 rows, starting on the first, two calls reach the third and the next one sets FEof, which
// is what ends a loop that tests Eof.
void TMemTable::Next()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (FCurrent + 1 >= RecordCount()) {
        FEof = true;
        return;
    }
    FBof = false;
    FEof = false;
    MoveTo(FCurrent + 1);
}

void TMemTable::Prior()
{
    if (!Active())
        return;
    CheckBrowseMode();
    if (FCurrent <= 0) {
        FBof = true;
        return;
    }
    FBof = false;
    FEof = false;
    MoveTo(FCurrent - 1);
}

void TMemTable::SetRecNo(int recNo)
{
    if (!Active() || recNo < 1 || recNo > RecordCount())
        return;
    CheckBrowseMode();
    // Both flags are cleared even when the target is the first or last row: they tell that a move
    // ran into an end, not where the cursor stands.
    FBof = FEof = false;
    MoveTo(recNo - 1);
}

int TMemTable::FindRow(int field, const QVariant &value) const
{
    if (field < 0 || field >= FieldCount())
        return -1;
    // The wanted value gets the same conversion as stored ones, so the text "5" finds the integer
    // 5, and a text too long for the field is cut before it is compared. An invalid variant finds
    // the first empty field.
    const QVariant wanted = Coerced(field, value);
    for (int i = 0; i < RecordCount(); ++i) {
        const QVariant &v = FRows[size_t(i)].Values[size_t(field)];
        if (v.isValid() != wanted.isValid())
            continue;
        if (!v.isValid() || v == wanted)
            return i;
    }
    return -1;
}

bool TMemTable::Locate(int field, const QVariant &value)
{
    if (!Active() || field < 0 || field >= FieldCount())
        return false;
    // Posting comes before the search because it can fill in auto-increment values and run
    // listeners. The edit therefore stays posted even when nothing is found and the cursor does
    // not move.
    CheckBrowseMode();
    const int row = FindRow(field, value);
    if (row < 0)
        return false;
    FBof = FEof = false;
    MoveTo(row);
    return true;
}

TBookmark TMemTable::GetBookmark() const
{
    return FCurrent >= 0 ? FRows[size_t(FCurrent)].Bookmark : 0;
}

TBookmark TMemTable::BookmarkAt(int row) const
{
    return row >= 0 && row < RecordCount() ? FRows[size_t(row)].Bookmark : 0;
}

int TMemTable::IndexOf(TBookmark bookmark) const
{
    if (bookmark == 0)
        return -1;
    for (int i = 0; i < RecordCount(); ++i) {
        if (FRows[size_t(i)].Bookmark == bookmark)
            return i;
    }
    return -1;
}

bool TMemTable::GotoBookmark(TBookmark bookmark)
{
    const int index = IndexOf(bookmark);
    if (!Active() || index < 0)
        return false;
    CheckBrowseMode();
    FBof = FEof = false;
    // The row is looked up again because posting runs listeners, which may have moved rows since
    // the first lookup.
    MoveTo(IndexOf(bookmark));
    return true;
}

// The new row is empty in every field, its auto-increment ones included, until Post numbers them.
// The Begin event goes out while the old rows still stand, and the End event only once row, cursor
// and state agree, since a listener may read the table from it.
void TMemTable::InsertBlankAt(int index)
{
    TRecord record;
    record.Bookmark = FNextBookmark++;
    record.Values.resize(FFields.size());
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginInsertRow, index);
    FRows.insert(FRows.begin() + index, std::move(record));
    FCurrent = index;
    FState = TDataSetState::Insert;
    FBof = FEof = false;
    NotifyDisplay(&TMemTableListener::EndInsertRow);
    NotifyDataset(&TMemTableListener::AfterInsert);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

void TMemTable::Append()
{
    if (!Active())
        return;
    CheckBrowseMode();
    InsertBlankAt(RecordCount());
}

void TMemTable::Insert()
{
    if (!Active())
        return;
    CheckBrowseMode();
    // An empty table has its cursor at -1, so the first row goes in at 0.
    InsertBlankAt(FCurrent < 0 ? 0 : FCurrent);
}

void TMemTable::Edit()
{
    if (FState != TDataSetState::Browse || FCurrent < 0)
        return;
    // SetValue writes straight into the row, so readers see an edit before it is posted; this copy
    // is what Cancel puts back.
    FOldValues = FRows[size_t(FCurrent)].Values;
    FState = TDataSetState::Edit;
    NotifyDataset(&TMemTableListener::AfterEdit);
}

void TMemTable::Post()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return;
    // Numbers are given out here and not when the row is created, so a cancelled insert uses none
    // up.
    if (FState == TDataSetState::Insert) {
        for (int f = 0; f < FieldCount(); ++f) {
            if (FFields[size_t(f)].Type == TFieldType::AutoInc)
                FRows[size_t(FCurrent)].Values[size_t(f)] = FNextAutoInc++;
        }
    }
    // The state changes before the events go out: a listener that moves the cursor from AfterPost
    // would otherwise find the edit still pending and post it again.
    FState = TDataSetState::Browse;
    FOldValues.clear();
    NotifyDisplay(&TMemTableListener::RowChanged, FCurrent);
    NotifyDataset(&TMemTableListener::AfterPost);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

void TMemTable::Cancel()
{
    if (FState == TDataSetState::Insert) {
        const int index = FCurrent;
        NotifyStructureChanged();
        NotifyDisplay(&TMemTableListener::BeginRemoveRow, index);
        FRows.erase(FRows.begin() + index);
        FState = TDataSetState::Browse;
        // The row that followed slides into the gap and becomes current. Removing index 4 of 5
        // rows gives min(4, 3) = 3, the new last row; removing the only row gives -1.
        FCurrent = std::min(index, RecordCount() - 1);
        FBof = FEof = FRows.empty();
        NotifyDisplay(&TMemTableListener::EndRemoveRow);
    } else if (FState == TDataSetState::Edit) {
        FRows[size_t(FCurrent)].Values = FOldValues;
        FOldValues.clear();
        FState = TDataSetState::Browse;
        NotifyDisplay(&TMemTableListener::RowChanged, FCurrent);
    } else {
        return;
    }
    NotifyDataset(&TMemTableListener::AfterCancel);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

void TMemTable::Delete()
{
    if (!Active() || FCurrent < 0)
        return;
    // A row not yet posted is withdrawn through Cancel, so listeners get AfterCancel for it and
    // not AfterDelete.
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, since its row is about to go.
    FState = TDataSetState::Browse;
    FOldValues.clear();
    const int index = FCurrent;
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginRemoveRow, index);
    FRows.erase(FRows.begin() + index);
    FCurrent = std::min(index, RecordCount() - 1);
    FBof = FEof = FRows.empty();
    NotifyDisplay(&TMemTableListener::EndRemoveRow);
    NotifyDataset(&TMemTableListener::AfterDelete);
    NotifyScroll();
}

void TMemTable::AppendRecord(std::vector<QVariant> values)
{
    if (!Active())
        return;
    CheckBrowseMode();
    // Missing trailing values become empty fields and surplus ones are cut off, so every row has
    // exactly one value per field.
    values.resize(FFields.size());
    for (int f = 0; f < FieldCount(); ++f) {
        QVariant &v = values[size_t(f)];
        if (FFields[size_t(f)].Type != TFieldType::AutoInc) {
            Coerce(f, v);
        } else if (v.isValid()) {
            Coerce(f, v);
            // Numbering only moves forward. With 4 next, a given 10 makes the next number 11,
            // while a given 2 leaves it at 4.
            FNextAutoInc = std::max(FNextAutoInc, ToInteger(v) + 1);
        } else {
            v = FNextAutoInc++;
        }
    }
    const int index = RecordCount();
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginInsertRow, index);
    FRows.push_back({FNextBookmark++, std::move(values)});
    FCurrent = index;
    FBof = FEof = false;
    NotifyDisplay(&TMemTableListener::EndInsertRow);
    NotifyDataset(&TMemTableListener::AfterInsert);
    NotifyDataset(&TMemTableListener::AfterPost);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

// The static To... readers and the comparison in FindRow rely on every stored value having exactly
// its field's type. An empty value stays empty, but one that cannot be converted becomes the
// type's zero: the text "abc" in an integer field is stored as 0, not as null.
void TMemTable::Coerce(int field, QVariant &value) const
{
    if (!value.isValid())
        return;
    const TFieldDef &def = FFields[size_t(field)];
    switch (def.Type) {
    case TFieldType::Boolean:
        if (value.metaType() != QMetaType::fromType<bool>())
            value = QVariant(value.toBool());
        return;
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        if (value.metaType() != QMetaType::fromType<qint32>())
            value = QVariant(qint32(value.toLongLong()));
        return;
    case TFieldType::DateTime:
        if (value.metaType() != QMetaType::fromType<double>())
            value = QVariant(value.toDouble());
        return;
    case TFieldType::String: {
        if (value.metaType() != QMetaType::fromType<QString>())
            value = QVariant(value.toString());
        // The text is looked at in place, and a new one is built only when it has to be cut, so a
        // text that fits costs no copy here.
        const QString &text = *static_cast<const QString *>(value.constData());
        if ((def.Size > 0 && text.size() > def.Size) || text.contains(QChar(0)))
            value = QVariant(CutText(text, def.Size));
        return;
    }
    }
}

QVariant TMemTable::Coerced(int field, QVariant value) const
{
    Coerce(field, value);
    return value;
}

const QVariant &TMemTable::Value(int field) const
{
    if (FCurrent < 0 || field < 0 || field >= FieldCount())
        return NullValue;
    return FRows[size_t(FCurrent)].Values[size_t(field)];
}

const QVariant &TMemTable::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return NullValue;
    return FRows[size_t(row)].Values[size_t(field)];
}

bool TMemTable::SetValue(int field, const QVariant &value)
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        return false;
    if (field < 0 || field >= FieldCount() || FFields[size_t(field)].Type == TFieldType::AutoInc)
        return false;
    // The cursor needs no check, because the Edit and Insert states exist only while there is a
    // current row.
    FRows[size_t(FCurrent)].Values[size_t(field)] = Coerced(field, value);
    NotifyDisplay(&TMemTableListener::RowChanged, FCurrent);
    NotifyDisplay(&TMemTableListener::DataChange, field);
    return true;
}

void TMemTable::SortByField(int field)
{
    if (!Active() || field < 0 || field >= FieldCount())
        return;
    CheckBrowseMode();
    // The cursor is a row number, which the sort makes meaningless, so the row is remembered by
    // bookmark and looked up afterwards.
    const TBookmark current = GetBookmark();
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginReset);

    // Keys are taken out of the variants once: converting inside the comparison would cost a
    // conversion per comparison on the schedule's tens of thousands of rows.
    struct TKey
    {
        bool Null;
        double Number;
        QString Text;
        // Where the record stood before the sort; it is fetched from there once the keys are in
        // order.
        int Row;
    };
    const size_t f = size_t(field);
    const bool textual = FFields[f].Type == TFieldType::String;
    std::vector<TKey> keys;
    keys.reserve(FRows.size());
    for (size_t i = 0; i < FRows.size(); ++i) {
        const QVariant &v = FRows[i].Values[f];
        const bool null = !v.isValid();
        keys.push_back({null,
                        textual || null ? 0.0 : v.toDouble(),
                        textual ? ToString(v) : QString(),
                        int(i)});
    }
    std::stable_sort(keys.begin(), keys.end(), [textual](const TKey &a, const TKey &b) {
        // Two nulls must compare as equal, hence false both ways, or the ordering would be invalid
        // for the sort. Texts compare by UTF-16 code unit, so "Z" comes before "a".
        if (a.Null || b.Null)
            return a.Null && !b.Null;
        return textual ? a.Text < b.Text : a.Number < b.Number;
    });
    std::vector<TRecord> sorted;
    sorted.reserve(FRows.size());
    for (const TKey &k : keys)
        sorted.push_back(std::move(FRows[size_t(k.Row)]));
    FRows = std::move(sorted);

    FCurrent = FRows.empty() ? -1 : std::max(0, IndexOf(current));
    NotifyDisplay(&TMemTableListener::EndReset);
    NotifyDisplay(&TMemTableListener::DataChange, -1);
}

bool TMemTable::MoveRecords(const std::vector<TBookmark> &bookmarks,
                            int targetRecNo,
                            bool checkOnly)
{
    if (!Active() || targetRecNo < 1 || targetRecNo > RecordCount())
        return false;
    const int count = RecordCount();
    // Where each row stands, looked up once: a drag may carry thousands of rows.
    std::unordered_map<TBookmark, int> where;
    where.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        where.emplace(FRows[size_t(i)].Bookmark, i);
    // Bookmarks of rows that are gone are skipped, and duplicates fall out after sorting. The
    // order in which the caller lists them does not matter, only where the rows stand.
    std::vector<int> rows;
    for (const TBookmark b : bookmarks) {
        if (const auto found = where.find(b); found != where.end())
            rows.push_back(found->second);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;
    // A check returns before the pending edit is posted, so asking during a drag changes nothing
    // and sends no events.
    if (checkOnly)
        return true;
    CheckBrowseMode();
    const TBookmark current = GetBookmark();
    // The new order, worked out on row numbers: from the last selected row to the first, each
    // goes to the position; each after the first that stands above the position pulls it up by
    // one, so the block keeps its order.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    int position = targetRecNo - 1;
    // For rows A B C D E, moving B and C to 4 starts at position 3: C goes there, giving A B D C
    // E; B stands above, so the position drops to 2, giving A D B C E. Moving D and E to 2 keeps
    // position 1: first A E B C D, then A D E B C.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto from = std::find(order.begin(), order.end(), *it);
        if (it != rows.rbegin() && from - order.begin() < position)
            --position;
        const auto to = order.begin() + position;
        // Rotating shifts the rows in between by one place and keeps their order. The direction
        // depends on which side the row comes from; a row already in place is left alone.
        if (from < to)
            std::rotate(from, from + 1, to + 1);
        else
            std::rotate(to, from, from + 1);
    }
    // Then the rows are put in that order at once, with a single notice.
    NotifyStructureChanged();
    NotifyDisplay(&TMemTableListener::BeginLayoutChange);
    std::vector<TRecord> moved;
    moved.reserve(size_t(count));
    for (const int from : order)
        moved.push_back(std::move(FRows[size_t(from)]));
    FRows = std::move(moved);
    // The current row keeps the cursor whether it was moved itself or only pushed aside.
    FCurrent = IndexOf(current);
    NotifyDisplay(&TMemTableListener::EndLayoutChange);
    NotifyScroll();
    return true;
}
