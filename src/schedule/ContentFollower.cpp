#include "schedule/ContentFollower.h"

#include "base/RegularFile.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"
#include "schedule/Show.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

QString NotTakenText(const QString &listFile, const QString &why)
{
    return QStringLiteral("Список \"%1\" изменен на диске, но не загружен (играет прежний): %2")
            .arg(listFile, why);
}

QString NoConstantListText()
{
    return QStringLiteral("в нем нет ни одного файла постоянного списка, который можно "
                          "воспроизвести.");
}

TContentFollower::TOptions WithClock(TContentFollower::TOptions options)
{
    if (!options.Clock)
        options.Clock = SteadyMSecs;
    return options;
}

} // namespace

struct TContentFollower::TOutcome
{
    int Generation = 0;
    // Why the list file could not be read; empty when it was.
    QString Error;
    // Every file the list names, as absolute names.
    QStringList Names;
    // Files the list names that are not there (yet); nothing was checked then.
    QStringList Missing;
    // Only the names were asked for.
    bool NamesOnly = false;
    std::optional<TCheckedClips> Checked;
};

TContentFollower::TContentFollower(TShow &show,
                                   IMediaProbe *probe,
                                   TOptions options,
                                   QObject *parent)
    : QObject(parent)
    , FShow(show)
    , FProbe(probe)
    , FOptions(WithClock(std::move(options)))
    , FWatch(FOptions.Clock)
{
    FPool.setMaxThreadCount(1);
    connect(&FWatch, &TFolderWatch::Changed, this, &TContentFollower::FilesChanged);
    FWaitTimer.setInterval(1000);
    connect(&FWaitTimer, &QTimer::timeout, this, &TContentFollower::CheckWait);
    // The operator's edits change which files the rows name: gathered once they are done.
    FRowsTimer.setSingleShot(true);
    FRowsTimer.setInterval(0);
    connect(&FRowsTimer, &QTimer::timeout, this, &TContentFollower::FollowFiles);
    const TClipList &rows = FShow.FileList();
    for (auto signal : {&TClipList::RowsInserted, &TClipList::RowsRemoved}) {
        connect(&rows, signal, &FRowsTimer, qOverload<>(&QTimer::start));
    }
    connect(&rows, &TClipList::RowChanged, &FRowsTimer, qOverload<>(&QTimer::start));
    connect(&rows, &TClipList::Replaced, &FRowsTimer, qOverload<>(&QTimer::start));
    FShow.Sequencer().SetFileGate([this](const QString &fileName) { return MayStart(fileName); });
}

TContentFollower::~TContentFollower()
{
    FShow.Sequencer().SetFileGate({});
    FStop = true;
    FPool.waitForDone();
}

qint64 TContentFollower::Now() const
{
    return FOptions.Clock();
}

void TContentFollower::Follow(const QString &listFile)
{
    // What was under way belongs to the list followed before.
    ++FGeneration;
    FAgain = false;
    FWaitingForFiles = false;
    FWaitTimer.stop();
    FToldUnsettled.clear();
    FListFile = listFile.isEmpty() ? QString() : QFileInfo(listFile).absoluteFilePath();
    FListNames.clear();
    // Followed anew, so that the state of every file now counts as known.
    FWatch.SetFiles({});
    FollowFiles();
    // The files the list names that are not among the rows (not there when it was loaded) are
    // followed too: when they arrive, the list is loaded again.
    if (!FListFile.isEmpty())
        StartReload(true);
}

void TContentFollower::ListSaved()
{
    FWatch.SetKnown(FListFile);
}

void TContentFollower::FollowFiles()
{
    if (FListFile.isEmpty()) {
        FWatch.SetFiles({});
        return;
    }
    QStringList files{FListFile};
    const TClipList &rows = FShow.FileList();
    for (int row = 0; row < rows.Count(); ++row) {
        const QString &file = rows.At(row).FileName;
        if (!file.isEmpty())
            files << QFileInfo(file).absoluteFilePath();
    }
    files << FListNames;
    FWatch.SetFiles(files);
}

void TContentFollower::FilesChanged(const QStringList &fileNames)
{
    bool listChanged = false;
    QSet<QString> rowFiles;
    const TClipList &rows = FShow.FileList();
    for (int row = 0; row < rows.Count(); ++row)
        rowFiles.insert(QFileInfo(rows.At(row).FileName).absoluteFilePath());
    for (const QString &file : fileNames) {
        FToldUnsettled.remove(file);
        if (file == FListFile) {
            // Another version of the list: its own files get their own wait.
            listChanged = true;
            FWaitingForFiles = false;
        } else if (rowFiles.contains(file)) {
            ClipChanged(file);
        } else {
            // A file the list names and the rows left out (it was not there, or did not play).
            listChanged = true;
        }
    }
    if (!listChanged)
        return;
    if (FHold && FHold()) {
        emit ChangedWhileHeld();
        return;
    }
    StartReload();
}

void TContentFollower::StartReload(bool namesOnly)
{
    if (FListFile.isEmpty())
        return;
    if (FRunning) {
        (namesOnly ? FNamesAgain : FAgain) = true;
        return;
    }
    FRunning = true;
    FAgain = false;
    FNamesAgain = false;
    auto outcome = std::make_shared<TOutcome>();
    outcome->Generation = ++FGeneration;
    outcome->NamesOnly = namesOnly;
    const bool waitForMissing = !FWaitingForFiles || Now() - FWaitSince < MissingWaitMSecs;
    const QString listFile = FListFile;
    const int threads = FOptions.Threads;
    FPool.start([this, outcome, listFile, waitForMissing, threads] {
        TPlayListLoadResult loaded = LoadPlayListFile(listFile);
        if (!loaded.Ok()) {
            outcome->Error = PlayListLoadText::LoadError(listFile, loaded);
        } else {
            for (const TClip &clip : loaded.PlayList->Clips) {
                if (!clip.FileName.isEmpty())
                    outcome->Names << QFileInfo(clip.FileName).absoluteFilePath();
            }
            outcome->Names.removeDuplicates();
            if (outcome->NamesOnly) {
                // Nothing more is asked.
            } else if (waitForMissing) {
                for (const TClip &clip : loaded.PlayList->Clips) {
                    if (FileKindOf(clip.FileName) == TFileKind::Missing
                        && !outcome->Missing.contains(clip.FileName))
                        outcome->Missing << clip.FileName;
                }
            }
            if (!outcome->NamesOnly && outcome->Missing.isEmpty()) {
                TCheckFilesOptions options;
                options.Threads = threads;
                options.Stop = &FStop;
                outcome->Checked = CheckPlayListClips(*loaded.PlayList, FProbe, options);
            }
        }
        QMetaObject::invokeMethod(
                this, [this, outcome] { ReloadDone(outcome); }, Qt::QueuedConnection);
    });
}

void TContentFollower::CheckWait()
{
    if (FWaitingForFiles && !FRunning && Now() - FWaitSince >= MissingWaitMSecs)
        StartReload();
}

void TContentFollower::ReloadDone(const std::shared_ptr<TOutcome> &outcome)
{
    FRunning = false;
    if (outcome->Generation != FGeneration || FAgain || FNamesAgain) {
        // Another change came meanwhile, or another list is followed: only what was asked
        // since counts.
        if (FAgain)
            StartReload();
        else if (FNamesAgain)
            StartReload(true);
        return;
    }
    if (outcome->NamesOnly) {
        FListNames = outcome->Names;
        FollowFiles();
        return;
    }
    FListNames = outcome->Names;
    if (!outcome->Error.isEmpty()) {
        FWaitingForFiles = false;
        FWaitTimer.stop();
        FollowFiles();
        emit Problem(NotTakenText(FListFile, outcome->Error));
        return;
    }
    if (!outcome->Missing.isEmpty()) {
        // Files on their way: the list is taken once they are there, or when the wait is over.
        if (!FWaitingForFiles) {
            FWaitingForFiles = true;
            FWaitSince = Now();
        }
        FollowFiles();
        if (!FWaitTimer.isActive())
            FWaitTimer.start();
        return;
    }
    FWaitingForFiles = false;
    FWaitTimer.stop();
    if (!outcome->Checked) // stopped: the program is closing
        return;
    if (FHold && FHold()) {
        // The operator began to change the list meanwhile: nothing of it is replaced.
        FollowFiles();
        emit ChangedWhileHeld();
        return;
    }
    TCheckedClips &checked = *outcome->Checked;
    const bool hasConstant
            = std::any_of(checked.Clips.cbegin(), checked.Clips.cend(), [](const TClip &clip) {
                  return clip.Active && !clip.Schedule;
              });
    if (!hasConstant) {
        FollowFiles();
        for (const QString &problem : std::as_const(checked.Problems))
            emit Problem(problem);
        emit Problem(NotTakenText(FListFile, NoConstantListText()));
        return;
    }
    emit AboutToChangeRows();
    FShow.TakeReloadedList(std::move(checked.Clips), FOptions.ReloadAt);
    emit RowsChanged();
    // The new rows' files are followed as they are now.
    FollowFiles();
    for (const QString &problem : std::as_const(checked.Problems))
        emit Problem(problem);
    emit Reloaded(
            QStringLiteral("Список \"%1\" изменен на диске и загружен заново.").arg(FListFile));
}

void TContentFollower::ClipChanged(const QString &fileName)
{
    FShow.Sequencer().FileReplaced(fileName);
    const int generation = FGeneration;
    FPool.start([this, fileName, generation] {
        const TFileCheck check = FStop ? TFileCheck{} : CheckFile(fileName, FProbe);
        QMetaObject::invokeMethod(
                this,
                [this, fileName, generation, check] {
                    if (generation == FGeneration && check.Verdict == TFileVerdict::Playable)
                        MeasureDone(fileName, check.Duration);
                },
                Qt::QueuedConnection);
    });
}

void TContentFollower::MeasureDone(const QString &fileName, double duration)
{
    TClipList &rows = FShow.FileList();
    bool changed = false;
    for (int row = 0; row < rows.Count(); ++row) {
        TClip clip = rows.At(row);
        if (QFileInfo(clip.FileName).absoluteFilePath() != fileName || clip.Duration == duration)
            continue;
        if (!changed)
            emit AboutToChangeRows();
        changed = true;
        clip.Duration = duration;
        rows.Update(row, clip);
    }
    if (!changed)
        return;
    FShow.RebuildSchedule();
    emit RowsChanged();
}

bool TContentFollower::MayStart(const QString &fileName)
{
    if (FListFile.isEmpty())
        return true;
    const QString file = QFileInfo(fileName).absoluteFilePath();
    if (FWatch.LookSettled(file))
        return true;
    if (!FToldUnsettled.contains(file)) {
        FToldUnsettled.insert(file);
        emit Problem(QStringLiteral("Файл \"%1\" еще копируется: пропущен.").arg(fileName));
    }
    return false;
}
