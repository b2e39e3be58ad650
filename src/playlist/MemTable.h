#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// An in-memory table in the manner of a classic data set: a cursor, a browse/edit/insert state,
// an edit buffer that is posted or cancelled, auto-increment keys and change notifications.
// The playlist and the day's schedule are kept in two of these; Qt models adapt them for the
// grids by listening to the notifications.

enum class TFieldType { Boolean, Integer, String, DateTime, AutoInc };

struct TFieldDef
{
    QString Name;
    TFieldType Type = TFieldType::String;
    int Size = 0; // longest text kept, in characters; 0 keeps texts whole
    QString DisplayLabel;
    int DisplayWidth = 0;
    QString DisplayFormat;
};

enum class TDataSetState { Inactive, Browse, Edit, Insert };

using TBookmark = quint64;

class TMemTable;

// Dataset events (After*) are always delivered. Display events (DataChange and the row
// notifications) are held back while controls are disabled; enabling them again delivers one
// Reset, when rows were added, removed or reordered meanwhile, and one DataChange(-1).
class TMemTableListener
{
public:
    virtual ~TMemTableListener() = default;

    virtual void AfterOpen(TMemTable &) {}
    virtual void AfterInsert(TMemTable &) {}
    virtual void AfterEdit(TMemTable &) {}
    virtual void AfterPost(TMemTable &) {}
    virtual void AfterCancel(TMemTable &) {}
    virtual void AfterDelete(TMemTable &) {}
    virtual void AfterScroll(TMemTable &) {}
    // Every row is gone and the numbering starts again: what was known of the rows no longer
    // holds.
    virtual void AfterEmpty(TMemTable &) {}

    // A field of the current row changed (field index), or the record or cursor did (-1).
    virtual void DataChange(TMemTable &, int /*field*/) {}
    virtual void BeginInsertRow(TMemTable &, int /*row*/) {}
    virtual void EndInsertRow(TMemTable &) {}
    virtual void BeginRemoveRow(TMemTable &, int /*row*/) {}
    virtual void EndRemoveRow(TMemTable &) {}
    // Rows are put in another order all at once; no row comes or goes.
    virtual void BeginLayoutChange(TMemTable &) {}
    virtual void EndLayoutChange(TMemTable &) {}
    virtual void BeginReset(TMemTable &) {}
    virtual void EndReset(TMemTable &) {}
    virtual void RowChanged(TMemTable &, int /*row*/) {}
};

class TMemTable
{
public:
    explicit TMemTable(std::vector<TFieldDef> fields);
    virtual ~TMemTable() = default;
    TMemTable(const TMemTable &) = delete;
    TMemTable &operator=(const TMemTable &) = delete;

    // Fields.
    int FieldCount() const { return int(FFields.size()); }
    const TFieldDef &FieldDef(int field) const { return FFields[size_t(field)]; }
    int FindField(const QString &name) const;   // ASCII case-insensitive; -1 when unknown
    int FieldByName(const QString &name) const; // as FindField, asserting the field exists

    // Lifetime and state.
    void Open();
    bool Active() const { return FState != TDataSetState::Inactive; }
    TDataSetState State() const { return FState; }
    void EmptyTable(); // deletes every row; auto-increment numbering restarts at 1

    // Navigation. Moving the cursor posts a pending edit first.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FRows.empty(); }
    int RecordCount() const { return int(FRows.size()); }
    int RecNo() const { return FCurrent + 1; } // 1-based; 0 when empty
    void SetRecNo(int recNo);                  // out of range: ignored
    bool Locate(int field, const QVariant &value);
    bool Locate(const QString &field, const QVariant &value)
    {
        return Locate(FieldByName(field), value);
    }

    TBookmark GetBookmark() const; // 0 when empty
    bool BookmarkValid(TBookmark bookmark) const { return IndexOf(bookmark) >= 0; }
    bool GotoBookmark(TBookmark bookmark);

    // Editing.
    void Append(); // a new blank row at the end, in insert state
    void Insert(); // a new blank row before the current one, in insert state
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Appends and posts a whole row at once: the quick way to fill a table that is rebuilt
    // from scratch. An auto-increment value given here is kept, and numbering goes on after it.
    void AppendRecord(std::vector<QVariant> values);

    // Field values of the current row. Writing needs edit or insert state; an auto-increment
    // field cannot be written. Texts are cut at a NUL character and at the field's size.
    const QVariant &Value(int field) const;
    bool SetValue(int field, const QVariant &value);
    bool IsNull(int field) const { return !Value(field).isValid(); }
    bool AsBoolean(int field) const { return ToBoolean(Value(field)); }
    qint32 AsInteger(int field) const { return ToInteger(Value(field)); }
    QString AsString(int field) const { return ToString(Value(field)); }
    double AsDateTime(int field) const { return ToDateTime(Value(field)); }
    bool SetAsBoolean(int field, bool value) { return SetValue(field, value); }
    bool SetAsInteger(int field, qint32 value) { return SetValue(field, value); }
    bool SetAsString(int field, const QString &value) { return SetValue(field, value); }
    bool SetAsDateTime(int field, double value) { return SetValue(field, value); }
    bool Clear(int field) { return SetValue(field, QVariant()); }

    const QVariant &Value(const QString &field) const { return Value(FieldByName(field)); }
    bool SetValue(const QString &field, const QVariant &value)
    {
        return SetValue(FieldByName(field), value);
    }

    // Reading any row without moving the cursor (for views and quick scans).
    const QVariant &ValueAt(int row, int field) const;
    // The first row whose field equals `value` as Locate compares them, without moving the
    // cursor or posting an edit: 0-based, -1 when there is none.
    int FindRow(int field, const QVariant &value) const;
    TBookmark BookmarkAt(int row) const;
    int IndexOf(TBookmark bookmark) const; // 0-based row, -1 when gone

    // An empty field (an invalid variant) reads as false, 0, empty text or time 0. Stored
    // values always have their field's type, so these take the quick path of value<T>().
    static bool ToBoolean(const QVariant &v) { return v.isValid() && v.value<bool>(); }
    static qint32 ToInteger(const QVariant &v) { return v.isValid() ? v.value<qint32>() : 0; }
    static QString ToString(const QVariant &v)
    {
        return v.isValid() ? v.value<QString>() : QString();
    }
    static double ToDateTime(const QVariant &v) { return v.isValid() ? v.value<double>() : 0.0; }

    // Stable ascending sort by one field, nulls first; the cursor stays on its row.
    void SortByField(int field);

    // Moves the rows named by the bookmarks so that they keep their relative order: a block
    // moved up starts at `targetRecNo`, one moved down ends there. With checkOnly nothing
    // moves; the result tells whether the move can be made.
    bool MoveRecords(const std::vector<TBookmark> &bookmarks, int targetRecNo, bool checkOnly);

    // Display notifications.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    void AddListener(TMemTableListener *listener);
    void RemoveListener(TMemTableListener *listener);

private:
    struct TRecord
    {
        TBookmark Bookmark = 0;
        std::vector<QVariant> Values;
    };

    // Gives a value its field's type (and a text its field's limits).
    void Coerce(int field, QVariant &value) const;
    QVariant Coerced(int field, QVariant value) const;
    void CheckBrowseMode();
    void MoveTo(int index); // sets the cursor and reports the scroll
    void InsertBlankAt(int index);
    void NotifyScroll();

    template<class... P, class... A>
    void NotifyDataset(void (TMemTableListener::*event)(TMemTable &, P...), A... args);
    template<class... P, class... A>
    void NotifyDisplay(void (TMemTableListener::*event)(TMemTable &, P...), A... args);
    void NotifyStructureChanged();

    std::vector<TFieldDef> FFields;
    std::vector<TRecord> FRows;
    std::vector<QVariant> FOldValues; // the row as it was when Edit began
    std::vector<TMemTableListener *> FListeners;
    TDataSetState FState = TDataSetState::Inactive;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
    qint32 FNextAutoInc = 1;
    TBookmark FNextBookmark = 1;
    int FDisableCount = 0;
    bool FStructureChangedWhileDisabled = false;
};
