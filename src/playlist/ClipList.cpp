/*
 * Keeps the playlist rows in one vector and gives each new row its id from a counter, with signals
 * sent around the changes. Calls that name rows by id go through RowsOfIds first, which turns the
 * ids into sorted row numbers that removal and moving rely on. Replacing the list, directly,
 * through FillFileList or by removing every row, ends in ReplaceAll, which sets the counter back
 * to 1.
 */
#include "playlist/ClipList.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

TClipList::TClipList(QObject *parent)
    : QObject(parent)
{}

int TClipList::RowOfId(qint32 id) const
{
    for (int row = 0; row < Count(); ++row) {
        if (FRows[size_t(row)].Id == id)
            return row;
    }
    return -1;
}

int TClipList::RowOfFileName(const QString &fileName) const
{
    for (int row = 0; row < Count(); ++row) {
        if (FRows[size_t(row)].Clip.FileName == fileName)
            return row;
    }
    return -1;
}

int TClipList::FirstConstantRow() const
{
    for (int row = 0; row < Count(); ++row) {
        if (IsConstantRow(row))
            return row;
    }
    return -1;
}

std::vector<TClip> TClipList::Clips() const
{
    std::vector<TClip> clips;
    clips.reserve(FRows.size());
    for (const TRow &row : FRows)
        clips.push_back(row.Clip);
    return clips;
}

qint32 TClipList::Insert(int row, const TClip &clip)
{
    return InsertRows(row, {clip}).front();
}

std::vector<qint32> TClipList::InsertRows(int row,
                                          const std::vector<TClip> &clips,
                                          const std::vector<int> &idOrder)
{
    // Leaves before any signal: with no clips, the last row announced would lie above the first.
    if (clips.empty())
        return {};
    // The order must name each index exactly once; a repeated index would leave some other row
    // with id 0.
    Q_ASSERT(idOrder.empty() || idOrder.size() == clips.size());
    row = std::clamp(row, 0, Count());
    std::vector<TRow> block(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
        block[i].Clip = WithListTextRules(clips[i]);
    std::vector<qint32> ids(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        // With idOrder {2, 0, 1} and 5 as the next id, clip 2 gets 5, clip 0 gets 6 and clip 1
        // gets 7, so the ids returned, in clip order, are {6, 7, 5}.
        const size_t index = idOrder.empty() ? i : size_t(idOrder[i]);
        block[index].Id = ids[index] = FNextId++;
    }
    const int last = row + int(clips.size()) - 1;
    emit RowsAboutToBeInserted(row, last);
    FRows.insert(FRows.begin() + row,
                 std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
    emit RowsInserted(row, last);
    return ids;
}

bool TClipList::Update(int row, const TClip &clip)
{
    if (row < 0 || row >= Count())
        return false;
    // Only the clip is replaced; the row keeps its id, so whatever refers to it by id still finds
    // it.
    FRows[size_t(row)].Clip = WithListTextRules(clip);
    emit RowChanged(row);
    return true;
}

std::vector<int> TClipList::RowsOfIds(const std::vector<qint32> &ids) const
{
    // Where each row stands, looked up once: a drag may carry thousands of rows.
    std::unordered_map<qint32, int> where;
    where.reserve(FRows.size());
    for (int row = 0; row < Count(); ++row)
        where.emplace(FRows[size_t(row)].Id, row);
    std::vector<int> rows;
    for (const qint32 id : ids) {
        if (const auto found = where.find(id); found != where.end())
            rows.push_back(found->second);
    }
    // Sorting also brings repeated ids' rows together, as unique drops only neighbouring
    // duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TClipList::RemoveRows(const std::vector<qint32> &ids)
{
    const std::vector<int> rows = RowsOfIds(ids);
    const int count = int(rows.size());
    if (count == 0)
        return 0;
    if (count == Count()) {
        Clear();
        return count;
    }
    // From the last run of neighbouring rows to the first, so the rows still to go keep
    // their numbers.
    auto end = rows.end();
    while (end != rows.begin()) {
        auto begin = end - 1;
        // Rows 1, 2 and 5 go as two runs: 5 to 5 first, then 1 to 2, each with its own pair of
        // signals.
        while (begin != rows.begin() && *(begin - 1) == *begin - 1)
            --begin;
        const int first = *begin;
        const int last = *(end - 1);
        emit RowsAboutToBeRemoved(first, last);
        FRows.erase(FRows.begin() + first, FRows.begin() + last + 1);
        emit RowsRemoved(first, last);
        end = begin;
    }
    return count;
}

bool TClipList::MoveRows(const std::vector<qint32> &ids, int target, bool checkOnly)
{
    const int count = Count();
    if (target < 0 || target >= count)
        return false;
    const std::vector<int> rows = RowsOfIds(ids);
    if (rows.empty())
        return false;
    // A check ends before any signal. A real move is announced even when the rows already stand
    // where they should go.
    if (checkOnly)
        return true;
    // The new order, worked out on row numbers: from the last selected row to the first, each
    // goes to the position; each after the first that stands above the position pulls it up by
    // one, so the block keeps its order.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    int position = target;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto from = std::find(order.begin(), order.end(), *it);
        // Of five rows, moving 0 and 1 to target 3: row 1 goes to 3, then row 0 stands above that,
        // so the position drops to 2 and the order is 2, 3, 0, 1, 4. Moving 3 and 4 to target 1
        // leaves the position at 1, where 3 pushes 4 down: 0, 3, 4, 1, 2.
        if (it != rows.rbegin() && from - order.begin() < position)
            --position;
        const auto to = order.begin() + position;
        if (from < to)
            std::rotate(from, from + 1, to + 1);
        else
            std::rotate(to, from, from + 1);
    }
    // Then the rows are put in that order at once, with a single notice.
    emit RowsAboutToBeMoved();
    std::vector<TRow> moved;
    moved.reserve(size_t(count));
    // The order holds each row number once, so no row is moved from twice; ids travel with their
    // clips.
    for (const int from : order)
        moved.push_back(std::move(FRows[size_t(from)]));
    FRows = std::move(moved);
    emit RowsMoved();
    return true;
}

void TClipList::ReplaceAll(const std::vector<TClip> &clips)
{
    emit AboutToBeReplaced();
    FRows.clear();
    FRows.reserve(clips.size());
    // An id kept from before may now name a different row, or none.
    FNextId = 1;
    for (const TClip &clip : clips)
        FRows.push_back({FNextId++, WithListTextRules(clip)});
    emit Replaced();
}

void FillPlayList(const TClipList &clips, TPlayList &playList)
{
    playList.Clips = clips.Clips();
}

void FillFileList(const TPlayList &playList,
                  TClipList &clips,
                  const std::function<bool(const TClip &)> &accept)
{
    // Calling an empty std::function would throw, so this case is handled before the loop.
    if (!accept) {
        clips.ReplaceAll(playList.Clips);
        return;
    }
    std::vector<TClip> accepted;
    accepted.reserve(playList.Clips.size());
    for (const TClip &clip : playList.Clips) {
        if (accept(clip))
            accepted.push_back(clip);
    }
    clips.ReplaceAll(accepted);
}
