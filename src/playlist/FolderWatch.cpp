/*
 * Turns folder events, a slow poll and two settling timers into one Changed signal per settled
 * change. Each look stamps files by name and hands the stamps to the tracker, which compares what
 * was seen with what is known; TellSettled then takes what has settled, rearms or stops the
 * settling timers and emits. SetFiles keeps the tracker's entries and FFolders in step, and the
 * folder watches are derived from FFolders.
 */
#include "playlist/FolderWatch.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

TFileStamp StampOf(const QString &fileName)
{
    TFileStamp stamp;
    struct stat st
    {};
    // A failed stat gives the default stamp, so a deleted file compares equal at every later look
    // and its disappearance settles like any other change.
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Regular = S_ISREG(st.st_mode);
    stamp.Size = qint64(st.st_size);
    stamp.MTimeNSecs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = quint64(st.st_dev);
    stamp.Inode = quint64(st.st_ino);
    return stamp;
}

qint64 SteadyMSecs()
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
}

void TSettleTracker::SetKnown(const QString &fileName, const TFileStamp &stamp)
{
    // Seen equals Known here, so a change still settling is dropped untold.
    FEntries.insert(fileName, TEntry{stamp, stamp, 0});
}

void TSettleTracker::Forget(const QString &fileName)
{
    FEntries.remove(fileName);
}

void TSettleTracker::Observe(const QString &fileName, const TFileStamp &stamp, qint64 now)
{
    const auto entry = FEntries.find(fileName);
    // An unchanged stamp must leave SeenSince alone, or every look would restart the wait. A file
    // that returns to its known stamp stops being pending.
    if (entry == FEntries.end() || entry->Seen == stamp)
        return;
    entry->Seen = stamp;
    entry->SeenSince = now;
}

QStringList TSettleTracker::TakeSettled(qint64 now)
{
    QStringList settled;
    for (auto entry = FEntries.begin(); entry != FEntries.end(); ++entry) {
        // A change first seen at 1000 is not taken at 2999 but is at 3000.
        if (entry->Seen != entry->Known && now - entry->SeenSince >= SettleMSecs) {
            entry->Known = entry->Seen;
            settled << entry.key();
        }
    }
    // The hash has no fixed order; sorting makes the answer repeatable.
    settled.sort();
    return settled;
}

bool TSettleTracker::Unsettled(const QString &fileName, qint64 now) const
{
    const auto entry = FEntries.constFind(fileName);
    return entry != FEntries.cend() && entry->Seen != entry->Known
           && now - entry->SeenSince < SettleMSecs;
}

qint64 TSettleTracker::NextSettled() const
{
    qint64 next = -1;
    for (const TEntry &entry : FEntries) {
        if (entry.Seen != entry.Known && (next < 0 || entry.SeenSince + SettleMSecs < next))
            next = entry.SeenSince + SettleMSecs;
    }
    return next;
}

QStringList TSettleTracker::Pending() const
{
    QStringList pending;
    for (auto entry = FEntries.cbegin(); entry != FEntries.cend(); ++entry) {
        if (entry->Seen != entry->Known)
            pending << entry.key();
    }
    return pending;
}

namespace {

QString FolderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

} // namespace

TFolderWatch::TFolderWatch(std::function<qint64()> clock, QObject *parent)
    : QObject(parent)
    , FClock(std::move(clock))
{
    if (!FClock)
        FClock = SteadyMSecs;
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &folder) {
        LookInFolder(folder);
        TellSettled();
    });
    FPoll.setInterval(PollMSecs);
    connect(&FPoll, &QTimer::timeout, this, &TFolderWatch::Look);
    // Only pending files are looked at, which keeps the frequent looks cheap.
    const auto lookAtPending = [this] {
        const qint64 now = FClock();
        for (const QString &file : FTracker.Pending())
            LookAt(file, now);
        TellSettled();
    };
    FSettleLook.setInterval(SettleLookMSecs);
    connect(&FSettleLook, &QTimer::timeout, this, lookAtPending);
    FSettleDue.setSingleShot(true);
    // A coarse timer may fire a little early, find the change not yet settled and have to be armed
    // again.
    FSettleDue.setTimerType(Qt::PreciseTimer);
    connect(&FSettleDue, &QTimer::timeout, this, lookAtPending);
}

void TFolderWatch::SetFiles(const QStringList &fileNames)
{
    QHash<QString, QStringList> folders;
    for (const QString &file : fileNames) {
        QStringList &inFolder = folders[FolderOf(file)];
        if (!inFolder.contains(file))
            inFolder << file;
    }
    // Compares with the old FFolders, so this must run before it is replaced below.
    for (auto folder = FFolders.cbegin(); folder != FFolders.cend(); ++folder) {
        for (const QString &file : folder.value()) {
            if (!folders.value(folder.key()).contains(file))
                FTracker.Forget(file);
        }
    }
    for (const QStringList &files : std::as_const(folders)) {
        for (const QString &file : files) {
            if (!FTracker.Tracks(file))
                FTracker.SetKnown(file, StampOf(file));
        }
    }
    FFolders = std::move(folders);
    WatchFolders();
    if (FFolders.isEmpty()) {
        FPoll.stop();
        FSettleLook.stop();
        FSettleDue.stop();
    } else if (!FPoll.isActive()) {
        FPoll.start();
    }
}

QStringList TFolderWatch::Files() const
{
    QStringList files;
    for (const QStringList &inFolder : FFolders)
        files << inFolder;
    files.sort();
    return files;
}

void TFolderWatch::SetKnown(const QString &fileName)
{
    // Without this test a file SetFiles never gave would gain an entry that SetFiles would not
    // forget.
    if (FTracker.Tracks(fileName))
        FTracker.SetKnown(fileName, StampOf(fileName));
}

void TFolderWatch::WatchFolders()
{
    const QStringList watched = FWatcher.directories();
    for (const QString &folder : watched) {
        if (!FFolders.contains(folder)) {
            FWatcher.removePath(folder);
            FWatchedInodes.remove(folder);
        }
    }
    for (auto folder = FFolders.cbegin(); folder != FFolders.cend(); ++folder) {
        const TFileStamp stamp = StampOf(folder.key());
        const bool isWatched = FWatcher.directories().contains(folder.key());
        if (isWatched && stamp.Exists && FWatchedInodes.value(folder.key()) == stamp.Inode)
            continue;
        // addPath refuses a path already watched, so the stale watch goes first.
        if (isWatched)
            FWatcher.removePath(folder.key());
        FWatchedInodes.remove(folder.key());
        // A folder not there (yet) is looked at by the poll alone.
        if (stamp.Exists && FWatcher.addPath(folder.key()))
            FWatchedInodes.insert(folder.key(), stamp.Inode);
    }
}

void TFolderWatch::LookAt(const QString &fileName, qint64 now)
{
    FTracker.Observe(fileName, StampOf(fileName), now);
}

void TFolderWatch::LookInFolder(const QString &folder)
{
    const qint64 now = FClock();
    for (const QString &file : FFolders.value(folder))
        LookAt(file, now);
}

void TFolderWatch::Look()
{
    // Watches are renewed before the files are looked at, so a change made in between is still
    // seen by this look.
    WatchFolders();
    const qint64 now = FClock();
    for (const QStringList &files : std::as_const(FFolders)) {
        for (const QString &file : files)
            LookAt(file, now);
    }
    TellSettled();
}

// An untracked file counts as settled. TellSettled reads the clock no earlier than `now`, so a
// change settled by `now` has been told when true is returned.
bool TFolderWatch::LookSettled(const QString &fileName)
{
    const qint64 now = FClock();
    LookAt(fileName, now);
    TellSettled();
    return !FTracker.Unsettled(fileName, now);
}

void TFolderWatch::TellSettled()
{
    const QStringList settled = FTracker.TakeSettled(FClock());
    // A change that is settling is looked at again soon, not only at the next poll.
    if (const qint64 due = FTracker.NextSettled(); due >= 0) {
        // Restarting a running timer would keep pushing its next look back. FSettleDue is
        // restarted each time because the due moment moves: seen at 10000, a change is due at
        // 12000, so at 10250 it gets 1750 ms.
        if (!FSettleLook.isActive())
            FSettleLook.start();
        FSettleDue.start(int(std::clamp<qint64>(due - FClock(), 0, TSettleTracker::SettleMSecs)));
    } else {
        FSettleLook.stop();
        FSettleDue.stop();
    }
    // Emitted last, with the files already known and the timers set, so a slot may call back into
    // this object.
    if (!settled.isEmpty())
        emit Changed(settled);
}
