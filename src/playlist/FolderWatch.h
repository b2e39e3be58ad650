#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// What a look at a file by its name sees, without opening it. A file replaced by another of the
// same name (a sync tool writes a temporary file and renames it over the old one) has another
// inode even when its size and time agree.
struct TFileStamp
{
    bool Exists = false;
    bool Regular = false;
    qint64 Size = 0;
    qint64 MTimeNSecs = 0;
    quint64 Device = 0;
    quint64 Inode = 0;

    bool operator==(const TFileStamp &) const = default;
};

// Symbolic links followed; nothing there (or no access) is a stamp that does not exist.
TFileStamp StampOf(const QString &fileName);

// Milliseconds of a clock that never steps back (not the time of day): what settling is
// measured with unless a test hands another clock.
qint64 SteadyMSecs();

// When a file that changed may be used: once what a look sees of it has stayed the same for
// SettleMSecs. A file still being copied changes its size or time at every look; one renamed
// into place settles SettleMSecs after it appeared. Time is any clock that does not step
// (milliseconds); the tracker only compares it.
class TSettleTracker
{
public:
    static constexpr qint64 SettleMSecs = 2000;

    // The file as it is now counts as known: only a change from it is told.
    void SetKnown(const QString &fileName, const TFileStamp &stamp);
    void Forget(const QString &fileName);
    bool Tracks(const QString &fileName) const { return FEntries.contains(fileName); }
    // What a look at `now` saw. A file not tracked is ignored.
    void Observe(const QString &fileName, const TFileStamp &stamp, qint64 now);
    // The files whose last look differs from the known state and has not changed for
    // SettleMSecs by `now`; each becomes known, so each change is told once.
    QStringList TakeSettled(qint64 now);
    // A file tracked whose change is still settling (seen changed, not yet for SettleMSecs).
    bool Unsettled(const QString &fileName, qint64 now) const;
    // The files seen changed and not told yet.
    QStringList Pending() const;
    // When the earliest of them will have settled if nothing changes meanwhile; -1 for none.
    qint64 NextSettled() const;

private:
    struct TEntry
    {
        TFileStamp Known;
        TFileStamp Seen;
        qint64 SeenSince = 0;
    };
    QHash<QString, TEntry> FEntries;
};

// Follows a set of files by name, whatever writes them: a sync tool that renames a temporary
// file over the old one, a copy in progress, a share that sends no change events. It watches
// the files' folders (a watch on a file itself is lost when the file is renamed over), and
// looks at every file every PollMSecs as well: a folder tells of names that come, go or are
// renamed, not of a file written in place, and shares tell nothing at all. A change is told
// once it has settled (see TSettleTracker); other names in the folders (the sync tools'
// temporary files among them) are never looked at. It reads no file and writes nothing.
class TFolderWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFolderWatch)
public:
    static constexpr int PollMSecs = 5000;
    // How often a change that is settling is looked at again.
    static constexpr int SettleLookMSecs = 250;

    // `clock`: milliseconds that never step back; a steady clock when empty. Tests pass a fake
    // one and call Look themselves.
    explicit TFolderWatch(std::function<qint64()> clock = {}, QObject *parent = nullptr);

    // The files to follow, by absolute name. A file already followed keeps its known state; a
    // new one counts as known as it is now.
    void SetFiles(const QStringList &fileNames);
    QStringList Files() const;
    // The file as it is now counts as known (the program itself has just written it).
    void SetKnown(const QString &fileName);
    // Looks at every file now, and tells the changes that have settled.
    void Look();
    // Looks at one file now: false while a change of it is settling. A change that has just
    // settled is told (Changed) before this returns, so whoever follows it is up to date.
    bool LookSettled(const QString &fileName);

    QStringList WatchedFolders() const { return FWatcher.directories(); }

signals:
    // Followed files whose change has settled, each change once.
    void Changed(const QStringList &fileNames);

private:
    void LookAt(const QString &fileName, qint64 now);
    void LookInFolder(const QString &folder);
    void TellSettled();
    // Every folder of a followed file is watched, and watched as the folder that now has its
    // name: a folder replaced by another (renamed over) is watched again.
    void WatchFolders();

    std::function<qint64()> FClock;
    QFileSystemWatcher FWatcher;
    QTimer FPoll;
    QTimer FSettleLook;
    // At the moment the earliest change would settle, so that it is told then, not at the
    // next of the looks above.
    QTimer FSettleDue;
    TSettleTracker FTracker;
    // Folder -> the followed files in it.
    QHash<QString, QStringList> FFolders;
    // Folder -> the inode watched under its name.
    QHash<QString, quint64> FWatchedInodes;
};
