/*
 * Links the playlist document to the follower that watches its file, and shows a bar when a change
 * on disk has to wait for the operator. The window reports loads, saves and name changes, which
 * decide the file followed. The follower's signals come back as notices, as the bar, or as a pair
 * around changed rows that keeps the document's modified state right.
 */
#include "ui/mainwindow/ContentSync.h"

#include "playlist/PlayListDocument.h"
#include "schedule/ContentFollower.h"
#include "ui/mainwindow/PlayListPanes.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TContentSync::TContentSync(TShow &show,
                           TPlayListDocument &document,
                           IMediaProbe *probe,
                           TPlayListPanes &panes,
                           std::function<void(const QString &)> tell,
                           QObject *parent)
    : QObject(parent)
    , FDocument(document)
    , FFollower(std::make_unique<TContentFollower>(show, probe, TContentFollower::TOptions{}))
{
    FBar = new QFrame;
    FBar->setObjectName(QStringLiteral("ListChangedBar"));
    FBar->setFrameShape(QFrame::StyledPanel);
    FBar->setAutoFillBackground(true);
    FBar->setBackgroundRole(QPalette::ToolTipBase);
    FBar->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(FBar);
    layout->setContentsMargins(6, 3, 3, 3);
    FText = new QLabel(ChangedText(), FBar);
    FText->setForegroundRole(QPalette::ToolTipText);
    FLoad = new QPushButton(QStringLiteral("Загрузить"), FBar);
    FKeep = new QPushButton(QStringLiteral("Оставить мои изменения"), FBar);
    layout->addWidget(FText, 1);
    layout->addWidget(FLoad);
    layout->addWidget(FKeep);
    FBar->hide();
    panes.PutAboveFileGrid(FBar);

    connect(FLoad, &QPushButton::clicked, this, &TContentSync::Load);
    connect(FKeep, &QPushButton::clicked, FBar, &QWidget::hide);

    // Asked by the follower as a callback, so it sees the document's state at that moment; a
    // running load holds a reload back just as unsaved changes do.
    FFollower->SetHold([this] { return FDocument.Modified() || FDocument.Loading(); });
    connect(FFollower.get(), &TContentFollower::ChangedWhileHeld, FBar, &QWidget::show);
    connect(FFollower.get(), &TContentFollower::Problem, this, tell);
    connect(FFollower.get(), &TContentFollower::Reloaded, this, tell);
    // The rows a reload brings are what the file holds: the document stays unmodified.
    connect(FFollower.get(), &TContentFollower::AboutToChangeRows, this, [this] {
        // Noted before the rows change, so that a mark left by the reload itself is not mistaken
        // for the operator's own edit.
        FWasModified = FDocument.Modified();
    });
    connect(FFollower.get(), &TContentFollower::RowsChanged, this, [this] {
        if (!FWasModified)
            FDocument.SetUnmodified();
    });
}

TContentSync::~TContentSync() = default;

void TContentSync::SetReloadAt(TReloadAt at)
{
    FFollower->SetReloadAt(at);
}

void TContentSync::DocumentChanged()
{
    // The name may be in transition during a load; DocumentLoaded sets the file to follow
    // afterwards.
    if (FDocument.Loading())
        return;
    const QString file = FDocument.HasFileName()
                                 ? QFileInfo(FDocument.FileName()).absoluteFilePath()
                                 : QString();
    // With the same file, the bar and the follower are left alone, so an ordinary edit doesn't
    // hide an unanswered notice.
    if (file != FFollower->ListFile()) {
        FBar->hide();
        FFollower->Follow(file);
    }
}

void TContentSync::DocumentLoaded()
{
    FBar->hide();
    FFollower->Follow(FDocument.FileName());
}

void TContentSync::DocumentSaved()
{
    FBar->hide();
    // This comes before ListSaved: after a save under a new name the follower must already be on
    // the new file when it is told of the save.
    DocumentChanged();
    FFollower->ListSaved();
}

void TContentSync::Load()
{
    FBar->hide();
    // The operator chose the file's list over the changes: nothing is asked.
    FDocument.LoadPlayList(FFollower->ListFile());
}
