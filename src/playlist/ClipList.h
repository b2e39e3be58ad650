#pragma once

#include "playlist/Clip.h"
#include "playlist/PlayList.h"

#include <QObject>

#include <functional>
#include <vector>

// The playlist's rows as the operator edits them. Each row has an id, numbered 1, 2, ... in
// the order rows enter the list and restarting at 1 when the whole list is replaced; the day's
// schedule and the sequencer name a row by it (FileID). Every change is one explicit operation,
// announced before and after by a typed signal, which is what a view's model needs. A clip's
// texts are cut by WithListTextRules as it enters the list.
class TClipList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClipList)

public:
    explicit TClipList(QObject *parent = nullptr);

    int Count() const { return int(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    // `row` 0-based and in range.
    const TClip &At(int row) const { return FRows[size_t(row)].Clip; }
    qint32 IdAt(int row) const { return FRows[size_t(row)].Id; }
    // The row carrying the id; -1 when none does.
    int RowOfId(qint32 id) const;
    // The first row whose file is this one; -1 when none is.
    int RowOfFileName(const QString &fileName) const;
    // A row of the constant list, which plays in a loop: active and not scheduled.
    bool IsConstantRow(int row) const { return At(row).Active && !At(row).Schedule; }
    int FirstConstantRow() const; // -1 when there is none
    std::vector<TClip> Clips() const;

    // A new row at `row` (clamped to 0 .. Count()), the rows from there on moving down one;
    // returns its id.
    qint32 Insert(int row, const TClip &clip);
    qint32 Append(const TClip &clip) { return Insert(Count(), clip); }
    // New rows at `row` (clamped), in the order given, numbered in `idOrder` order: each entry
    // an index into `clips`; empty numbers them top to bottom. One announcement for the block.
    std::vector<qint32> InsertRows(int row,
                                   const std::vector<TClip> &clips,
                                   const std::vector<int> &idOrder = {});
    // False when the row is out of range.
    bool Update(int row, const TClip &clip);
    // Removes the rows with these ids (those still there); returns how many went. Removing
    // every row replaces the list with an empty one, so the numbering starts again.
    int RemoveRows(const std::vector<qint32> &ids);
    // Moves the rows with these ids so that they keep their relative order: a block moved up
    // starts at `target` (0-based), one moved down ends there. With checkOnly nothing moves;
    // the result tells whether the move can be made (a target in range and a row to move).
    bool MoveRows(const std::vector<qint32> &ids, int target, bool checkOnly);
    // Every row replaced by these clips, numbered 1, 2, ... afresh.
    void ReplaceAll(const std::vector<TClip> &clips);
    void Clear() { ReplaceAll({}); }

signals:
    void RowsAboutToBeInserted(int first, int last);
    void RowsInserted(int first, int last);
    void RowsAboutToBeRemoved(int first, int last);
    void RowsRemoved(int first, int last);
    // Rows change their order, none comes or goes: a row is followed by its id.
    void RowsAboutToBeMoved();
    void RowsMoved();
    void RowChanged(int row);
    // Every row is gone and the numbering starts again: what was known of the rows no longer
    // holds.
    void AboutToBeReplaced();
    void Replaced();

private:
    struct TRow
    {
        qint32 Id = 0;
        TClip Clip;
    };

    // The rows that carry these ids (those still there), each once, top to bottom.
    std::vector<int> RowsOfIds(const std::vector<qint32> &ids) const;

    std::vector<TRow> FRows;
    qint32 FNextId = 1;
};

// Copies every row, in list order, into the playlist's items (which are cleared first).
void FillPlayList(const TClipList &clips, TPlayList &playList);

// Replaces the list with the items that `accept` lets through (every item when it is empty),
// in item order, so the rows are numbered 1, 2, ... afresh.
void FillFileList(const TPlayList &playList,
                  TClipList &clips,
                  const std::function<bool(const TClip &)> &accept = {});
