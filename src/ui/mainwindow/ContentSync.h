#pragma once

#include "playlist/Settings.h"

#include <QFrame>
#include <QObject>

#include <functional>
#include <memory>

class IMediaProbe;
class QLabel;
class QPushButton;
class TContentFollower;
class TPlayListDocument;
class TPlayListPanes;
class TShow;

// The window's side of following the playlist file on disk (TContentFollower): the file
// followed is the document's; a new list from disk is taken while the document has no unsaved
// changes, and leaves it unmodified; with unsaved changes, nothing is reloaded and a bar above
// the file grid says so, with the operator's two answers. No box opens and the show goes on.
class TContentSync final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TContentSync)
public:
    static QString ChangedText() { return QStringLiteral("Файл списка изменен на диске."); }

    // `tell` shows a notice in the status bar and the log. Everything handed in must outlive
    // the sync.
    TContentSync(TShow &show,
                 TPlayListDocument &document,
                 IMediaProbe *probe,
                 TPlayListPanes &panes,
                 std::function<void(const QString &)> tell,
                 QObject *parent = nullptr);
    ~TContentSync() override;

    void SetReloadAt(TReloadAt at);
    // The document's name may have changed (a load, New, Save as).
    void DocumentChanged();
    void DocumentLoaded();
    void DocumentSaved();

    TContentFollower &Follower() { return *FFollower; }
    QFrame &Bar() { return *FBar; }
    QPushButton &LoadButton() { return *FLoad; }
    QPushButton &KeepButton() { return *FKeep; }

private:
    void Load();

    TPlayListDocument &FDocument;
    std::unique_ptr<TContentFollower> FFollower;
    QFrame *FBar = nullptr;
    QLabel *FText = nullptr;
    QPushButton *FLoad = nullptr;
    QPushButton *FKeep = nullptr;
    bool FWasModified = false;
};
