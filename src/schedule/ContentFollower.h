#pragma once

#include "playlist/Clip.h"
#include "playlist/FolderWatch.h"
#include "playlist/Settings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IMediaProbe;
class TShow;

// Keeps the show on what its playlist file and clips hold on disk, as a sync tool (rsync, a
// share, a copied stick) changes them while the show runs. The list file and every clip its
// rows name are followed (TFolderWatch); a change counts once it has settled.
//
// A file the list names but the rows left out (it was not there, or did not play) is followed
// too: when it changes, the list is loaded again.
//
// A changed list file is read and its files checked on a worker thread, never on the GUI
// thread. A list that cannot be read is not used: the list that plays stays, and the problem is
// reported once per change. Files the new list names that are not there yet (they are still on
// their way) are waited for up to MissingWaitMSecs while the old list plays; then the list is
// taken without them and each is reported. A list with no constant-list file that plays is not
// taken either. A list that is taken replaces the show's rows (TShow::TakeReloadedList): the
// loop goes on after the file that played last.
//
// A clip replaced in place is measured again, and a copy of it the engine prepared is opened
// again; a clip whose change has not settled when its turn comes is skipped for that pass and
// reported once. The follower reads files and writes none.
class TContentFollower final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TContentFollower)
public:
    static constexpr int MissingWaitMSecs = 60000;

    struct TOptions
    {
        TReloadAt ReloadAt = TReloadAt::NextClip;
        // Milliseconds that never step back (see TFolderWatch); a steady clock when empty.
        std::function<qint64()> Clock;
        // How many files are checked at once.
        int Threads = 4;
    };

    // The show and the probe must outlive the follower; the probe is called on worker threads,
    // several at once (see CheckFiles). A null probe takes every regular file as playable.
    TContentFollower(TShow &show, IMediaProbe *probe, TOptions options, QObject *parent = nullptr);
    // Stops a check under way and waits for it.
    ~TContentFollower() override;

    // Follows this list file (an absolute name) and the files of the show's rows, which are
    // taken to be what the file holds now. Empty follows nothing.
    void Follow(const QString &listFile);
    const QString &ListFile() const { return FListFile; }
    void SetReloadAt(TReloadAt at) { FOptions.ReloadAt = at; }
    // Asked when the list file has changed: true holds the reload back (the operator has
    // changes of the list not saved), and ChangedWhileHeld is told instead.
    void SetHold(std::function<bool()> hold) { FHold = std::move(hold); }
    // The list file as it is now is what the rows hold (the program has just saved it).
    void ListSaved();

    TFolderWatch &Watch() { return FWatch; }
    // Takes the list without the files still awaited once MissingWaitMSecs have passed; a timer
    // calls it every second while files are awaited.
    void CheckWait();
    // The list file is being read and checked.
    bool Reading() const { return FRunning; }
    // A new list waits for files it names to arrive.
    bool Awaiting() const { return FWaitingForFiles; }

signals:
    // Something of the files on disk could not be used: for the status bar and the log, never
    // a box. The show goes on.
    void Problem(const QString &message);
    // A new list from disk has taken over; the message is for the status bar and the log.
    void Reloaded(const QString &message);
    // The list file changed while held (SetHold): nothing was reloaded.
    void ChangedWhileHeld();
    // Around each change the follower makes to the show's rows (a new list, a clip's new
    // length), so that the rows can be told apart from the operator's edits.
    void AboutToChangeRows();
    void RowsChanged();

private:
    struct TOutcome;
    void FilesChanged(const QStringList &fileNames);
    // With namesOnly, only the names of the list's files are read, to be followed.
    void StartReload(bool namesOnly = false);
    void ReloadDone(const std::shared_ptr<TOutcome> &outcome);
    void ClipChanged(const QString &fileName);
    void MeasureDone(const QString &fileName, double duration);
    // The list file, the files of the rows and those still awaited.
    void FollowFiles();
    bool MayStart(const QString &fileName);
    qint64 Now() const;

    TShow &FShow;
    IMediaProbe *FProbe;
    TOptions FOptions;
    std::function<bool()> FHold;
    TFolderWatch FWatch;
    QString FListFile;
    QThreadPool FPool;
    std::atomic<bool> FStop{false};
    // Each reload has a number; an answer of an earlier one is dropped.
    int FGeneration = 0;
    bool FRunning = false;
    bool FAgain = false;
    bool FNamesAgain = false;
    bool FWaitingForFiles = false;
    qint64 FWaitSince = 0;
    // Every file the list file named when it was last read.
    QStringList FListNames;
    QTimer FWaitTimer;
    // Files whose unsettled state at their turn has been reported, until they change.
    QSet<QString> FToldUnsettled;
    // The rows changed under the follower: the files followed are gathered again.
    QTimer FRowsTimer;
};
