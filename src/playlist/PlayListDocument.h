#pragma once

#include "playlist/ClipList.h"
#include "playlist/ClipListOwner.h"
#include "playlist/MessageKinds.h"
#include "playlist/Operator.h"
#include "playlist/PlayListLoad.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

struct TSettings;

// The window around a playlist document: the operator it asks, and the refresh of its
// commands and status.
class IDocumentHost
{
public:
    virtual ~IDocumentHost() = default;

    // Whoever answers the document's questions and choosers and sees its banner now: the
    // person at the screen, or nobody (see TUnattendedOperator).
    virtual IOperator &Operator() = 0;
    // The name, the modified mark or the busy state changed: refresh the commands and the
    // status bar.
    virtual void DocumentChanged() = 0;
    // The list was written to its file / read from it: what the file holds is what the rows
    // hold. After the refresh of DocumentChanged.
    virtual void DocumentSaved() {}
    virtual void DocumentLoaded() {}
};

// The one playlist of the main window: its file name, whether it has unsaved changes, the
// commands that replace or store it, the recent-files list and the questions asked before
// changes would be lost. It listens to the file rows to notice changes, and hands a list it
// loads (or New's empty one) to the rows' owner, which replaces the rows.
class TPlayListDocument final
{
public:
    // `probe` checks the files a load brings in, on worker threads, several at once, while the
    // GUI thread runs its event loop (see CheckFiles); null, every regular file plays.
    // `settings` are read at each use, so changes made in the options dialog apply; they, the
    // list, its owner, the probe and the host must outlive the document. `homeDir` is where a
    // relative ListDir lies and where the choosers start while that folder does not exist.
    TPlayListDocument(const TClipList &fileList,
                      IClipListOwner &owner,
                      IDocumentHost &host,
                      IMediaProbe *probe,
                      const TSettings &settings,
                      const QString &homeDir);
    ~TPlayListDocument();
    TPlayListDocument(const TPlayListDocument &) = delete;
    TPlayListDocument &operator=(const TPlayListDocument &) = delete;

    const QString &FileName() const { return FFileName; }
    bool HasFileName() const { return FHasFileName; }
    bool Modified() const { return FModified; }
    // A load is under way: the event loop runs while the files are probed, and the commands
    // of the document refuse to start. The window keeps the rows from being edited meanwhile.
    bool Loading() const { return FLoading; }

    // Most recent first; restored from and stored to the window's layout.
    const QStringList &RecentFiles() const { return FRecentFiles; }
    void SetRecentFiles(const QStringList &files) { FRecentFiles = files; }

    // Where each chooser would start now, for the window to show or keep.
    QString OpenStartPath() const;
    QString SaveStartPath() const;

    // Moving or deleting rows, which neither inserts nor edits one.
    void SetModified();
    // The rows hold again what the file holds: they were just read from it anew.
    void SetUnmodified();

    // Asks whether to save unsaved changes: mrNo without asking when there are none, mrCancel
    // when the operator cancels or the save he asked for did not happen.
    int ConfirmSave();
    void NewPlayList();
    void OpenPlayList();
    void ReopenPlayList(const QString &entry);
    bool LoadPlayList(const QString &fileName);
    // Ends a load under way as soon as it can, keeping nothing of it: the rows stay as they
    // were and nothing is reported (the program is closing). Called from the event loop that
    // the load turns.
    void StopLoad() { FStopLoad = true; }
    // Replaces the rows with the items whose files exist and play, through the rows' owner;
    // each item left out is reported once the rows are in.
    void FillFileList(const TPlayList &playList);
    bool SavePlayList();
    void SavePlayListAs();
    void FillPlayList(TPlayList &playList);
    void AddRecentFile(const QString &fileName);
    // The questions asked when the window is asked to close; true when it may.
    bool FormCloseQuery(bool playing);

    // The bare name of an untitled document.
    static QString UntitledName() { return QStringLiteral("playlist.apl"); }
    // How long a load runs before the progress banner shows.
    static constexpr int ProgressDelayMs = 500;

private:
    int Message(const QString &text,
                TMsgKind kind,
                TMsgButtons buttons,
                TMsgButton defaultButton,
                TMsgButton cancelButton,
                const QString &caption = {});
    void Error(const QString &text);
    // ListDir, or the home folder while it does not exist, with the name "Playlist".
    QString FirstStartPath() const;
    TFileChoice OpenChoice() const;
    TFileChoice SaveChoice() const;
    std::optional<QString> ChooseSaveFile();
    // Hands the playlist's playable items to the rows' owner and returns the messages for the
    // items left out; empty, with the rows as they were, when the load was stopped.
    std::optional<QStringList> FillRows(const TPlayList &playList);
    void ShowMessages(const QStringList &messages);
    void MarkModified();

    const TClipList &FFileList;
    // The list's signals heard, let go with the document.
    std::vector<QMetaObject::Connection> FConnections;
    IClipListOwner &FOwner;
    IDocumentHost &FHost;
    IMediaProbe *FProbe;
    const TSettings &FSettings;
    QString FHomeDir;

    QString FFileName = UntitledName();
    bool FHasFileName = false;
    bool FModified = false;
    bool FLoading = false;
    // Read by the workers that check the files.
    std::atomic<bool> FStopLoad{false};
    QStringList FRecentFiles;
    // The name last chosen in each chooser; empty until one was.
    QString FLastOpenChoice;
    QString FLastSaveChoice;
};
