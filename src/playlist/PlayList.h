#pragma once

#include <QString>

#include <memory>
#include <vector>

// The playlist as it travels to and from an *.apl file. A TPlayList exists only for one save
// or one load; the rows the operator edits live in the file list table.

class TAVIList;

class TAVIItem final
{
public:
    explicit TAVIItem(TAVIList *collection)
        : FCollection(collection)
    {}

    TAVIList *Collection() const { return FCollection; }

    // The published properties, in the order a playlist file lists them.
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value) { FCaption = value; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    bool Schedule() const { return FSchedule; }
    void SetSchedule(bool value) { FSchedule = value; }
    double FirstRun() const { return FFirstRun; }
    void SetFirstRun(double value) { FFirstRun = value; }
    qint32 RepCount() const { return FRepCount; }
    void SetRepCount(qint32 value) { FRepCount = value; }
    qint32 Interval() const { return FInterval; }
    void SetInterval(qint32 value) { FInterval = value; }
    double Duration() const { return FDuration; }
    void SetDuration(double value) { FDuration = value; }

private:
    friend class TAVIList;

    TAVIList *FCollection;
    QString FFileName;
    QString FCaption;
    bool FActive = false;
    double FFirstRun = 0;
    qint32 FRepCount = 0;
    qint32 FInterval = 0;
    bool FSchedule = false;
    double FDuration = 0;
};

class TPlayList;

class TAVIList final
{
public:
    explicit TAVIList(TPlayList *owner)
        : FOwner(owner)
    {}
    TAVIList(const TAVIList &) = delete;
    TAVIList &operator=(const TAVIList &) = delete;

    TPlayList *GetOwner() const { return FOwner; }

    TAVIItem *Add();
    TAVIItem *Items(int index) const { return FItems[size_t(index)].get(); }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Takes over the items of another list, replacing these; used when a reader meets a
    // second, non-empty item list for the same property.
    void Assign(TAVIList &&other);

private:
    TPlayList *FOwner;
    std::vector<std::unique_ptr<TAVIItem>> FItems;
};

class TPlayList final
{
public:
    TPlayList()
        : FAVIList(this)
    {}
    TPlayList(const TPlayList &) = delete;
    TPlayList &operator=(const TPlayList &) = delete;

    // The name a file may give the list: it only labels error messages.
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }

    TAVIList &AVIList() { return FAVIList; }
    const TAVIList &AVIList() const { return FAVIList; }

    // Never set by the program; a value read from a file is kept but not used.
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }

private:
    QString FName;
    TAVIList FAVIList;
    QString FFileName;
};
