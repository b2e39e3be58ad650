/*
 * Runs the commands that create, load and save the playlist, and asks before unsaved changes are
 * lost. A load has two steps: the file is read on a worker, then FillRows checks its clips and
 * hands the good ones to the rows' owner. Events are handled during both, so FLoading stays set
 * across them and keeps other commands from starting, while StopLoad can end the load from the
 * event loop. The host is told of the new state before the messages about clips left out are
 * shown.
 */
#include "playlist/PlayListDocument.h"

#include "base/AsciiCase.h"
#include "base/FileExists.h"
#include "playlist/PlayListFormat.h"
#include "playlist/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <Version.h>

#include <algorithm>

namespace {

const TMsgButtons OkOnly{mbOK};
const TMsgButtons YesNo{mbYes, mbNo};
const TMsgButtons YesNoCancel{mbYes, mbNo, mbCancel};

QString ApplicationTitle()
{
    return QStringLiteral(SEANSOR_PRODUCT_NAME);
}

QString ProgressText(int checked, int total)
{
    return QStringLiteral("Проверка файлов списка: %1 из %2").arg(checked).arg(total);
}

} // namespace

TPlayListDocument::TPlayListDocument(const TClipList &fileList,
                                     IClipListOwner &owner,
                                     IDocumentHost &host,
                                     IMediaProbe *probe,
                                     const TSettings &settings,
                                     const QString &homeDir)
    : FFileList(fileList)
    , FOwner(owner)
    , FHost(host)
    , FProbe(probe)
    , FSettings(settings)
    , FHomeDir(homeDir)
{
    // A row added or changed marks the document modified; so does a list filled from
    // elsewhere (a load marks itself unmodified afterwards). Moves and deletions are marked by
    // whoever makes them (SetModified).
    FConnections = {
            QObject::connect(&FFileList, &TClipList::RowsInserted, [this] { MarkModified(); }),
            QObject::connect(&FFileList, &TClipList::RowChanged, [this] { MarkModified(); }),
            QObject::connect(&FFileList,
                             &TClipList::Replaced,
                             [this] {
                                 // Replacing the rows with none, as New does, is no change worth
                                 // saving.
                                 if (!FFileList.IsEmpty())
                                     MarkModified();
                             }),
    };
}

TPlayListDocument::~TPlayListDocument()
{
    // The list outlives the document and the lambdas hold `this`, so a connection left in place
    // would call into a destroyed object.
    for (const QMetaObject::Connection &connection : FConnections)
        QObject::disconnect(connection);
}

int TPlayListDocument::Message(const QString &text,
                               TMsgKind kind,
                               TMsgButtons buttons,
                               TMsgButton defaultButton,
                               TMsgButton cancelButton,
                               const QString &caption)
{
    return FHost.Operator().Ask({text, kind, buttons, defaultButton, cancelButton, caption});
}

void TPlayListDocument::Error(const QString &text)
{
    Message(text, mkError, OkOnly, mbOK, mbOK);
}

void TPlayListDocument::SetModified()
{
    MarkModified();
}

void TPlayListDocument::SetUnmodified()
{
    FModified = false;
    FHost.DocumentChanged();
}

void TPlayListDocument::MarkModified()
{
    FModified = true;
    // A load appends every row; the refresh comes once at its end.
    if (!FLoading)
        FHost.DocumentChanged();
}

QString TPlayListDocument::FirstStartPath() const
{
    const QString folder = ListDirPath(FSettings.ListDir, FHomeDir);
    return QDir(QFileInfo(folder).isDir() ? folder : FHomeDir).filePath(QStringLiteral("Playlist"));
}

QString TPlayListDocument::OpenStartPath() const
{
    return FLastOpenChoice.isEmpty() ? FirstStartPath() : FLastOpenChoice;
}

QString TPlayListDocument::SaveStartPath() const
{
    return FLastSaveChoice.isEmpty() ? FirstStartPath() : FLastSaveChoice;
}

TFileChoice TPlayListDocument::OpenChoice() const
{
    TFileChoice choice;
    choice.Title = QStringLiteral("Открытие файла списка");
    choice.Filter = QStringLiteral("Файлы списка (*.apl);;Все файлы (*)");
    choice.MustExist = true;
    choice.StartPath = OpenStartPath();
    return choice;
}

TFileChoice TPlayListDocument::SaveChoice() const
{
    TFileChoice choice;
    choice.Title = QStringLiteral("Сохранение файла проекта");
    choice.Filter = QStringLiteral("Файлы проектов (*.apl);;Все файлы (*)");
    choice.DefaultSuffix = QStringLiteral("apl");
    choice.ConfirmOverwrite = true;
    choice.StartPath = SaveStartPath();
    return choice;
}

std::optional<QString> TPlayListDocument::ChooseSaveFile()
{
    std::optional<QString> chosen = FHost.Operator().ChooseSaveFile(SaveChoice());
    // A cancelled chooser keeps the earlier choice as the next starting point.
    if (chosen)
        FLastSaveChoice = *chosen;
    return chosen;
}

int TPlayListDocument::ConfirmSave()
{
    // Callers stop only on mrCancel, so mrNo lets them go on as if the operator had declined to
    // save.
    if (!FModified)
        return mrNo;
    // Escape answers Cancel: a question closed without an answer must not throw the changes
    // away.
    const int answer = Message(
            QStringLiteral("Сохранить изменения ?"), mkConfirmation, YesNoCancel, mbYes, mbCancel);
    // A save that failed, or whose chooser was cancelled, counts as Cancel, so the caller does not
    // replace rows that were never stored.
    if (answer == mrYes && !SavePlayList())
        return mrCancel;
    return answer;
}

void TPlayListDocument::NewPlayList()
{
    if (FLoading)
        return;
    if (ConfirmSave() != mrCancel) {
        FOwner.ReplaceList({});
        FHasFileName = false;
        FFileName = UntitledName();
        // Cleared after the replacement, so that no signal from it leaves the new document marked.
        FModified = false;
    }
    FHost.DocumentChanged();
}

void TPlayListDocument::OpenPlayList()
{
    if (FLoading || ConfirmSave() == mrCancel)
        return;
    const std::optional<QString> chosen = FHost.Operator().ChooseOpenFile(OpenChoice());
    if (!chosen)
        return;
    // Remembered before the load, so the chooser starts here next time even if the file cannot be
    // read.
    FLastOpenChoice = *chosen;
    LoadPlayList(*chosen);
}

void TPlayListDocument::ReopenPlayList(const QString &entry)
{
    if (FLoading || ConfirmSave() == mrCancel)
        return;
    QString fileName = entry;
    // Only the first ampersand is dropped; later ones stay in the name: "&/a/b&c.apl" gives
    // "/a/b&c.apl".
    const qsizetype amp = fileName.indexOf(u'&');
    if (amp >= 0)
        fileName.remove(amp, 1);
    LoadPlayList(fileName);
}

bool TPlayListDocument::LoadPlayList(const QString &fileName)
{
    if (FLoading)
        return false;
    // Reading a long playlist takes tens of milliseconds, long enough for the video to miss
    // frames: it is read on a worker, and the load is under way from here.
    FLoading = true;
    // A stop asked of an earlier load must not end this one.
    FStopLoad = false;
    FHost.DocumentChanged();
    TPlayListLoadResult loaded;
    RunWhileEventsTurn([&] { loaded = LoadPlayListFile(fileName); });
    // After a good read FLoading stays set, so no command can start between the reading and
    // FillRows.
    if (!loaded.Ok() || FStopLoad) {
        FLoading = false;
        FHost.DocumentChanged();
        // A stop outranks a read error: nothing is reported and the recent files stay as they are.
        if (FStopLoad)
            return false;
    }
    if (loaded.Error == TPlayListLoadError::NotFound) {
        Error(PlayListLoadText::NotFound(fileName));
        // Here the list finds the entry with its own comparison, which ignores the case of
        // every letter, Cyrillic ones too; only AddRecentFile's duplicate check is narrower.
        const auto found
                = std::find_if(FRecentFiles.begin(), FRecentFiles.end(), [&](const QString &entry) {
                      return entry.compare(fileName, Qt::CaseInsensitive) == 0;
                  });
        if (found != FRecentFiles.end())
            FRecentFiles.erase(found);
        return false;
    }

    QStringList messages;
    if (loaded.Ok()) {
        // FillRows clears FLoading whether it succeeds or is stopped, so neither path below does
        // it.
        std::optional<QStringList> filled = FillRows(*loaded.PlayList);
        if (!filled) {
            FHost.DocumentChanged();
            return false;
        }
        messages = std::move(*filled);
        // The name is taken only once the rows are in; a stopped or failed load leaves the old
        // name with the old rows.
        FHasFileName = true;
        FFileName = fileName;
        AddRecentFile(fileName);
    } else if (loaded.Error == TPlayListLoadError::Format) {
        // A format error gives two messages in turn: the details under the application's title,
        // then the general one.
        Message(PlayListLoadText::LoadError(fileName, loaded),
                mkError,
                OkOnly,
                mbOK,
                mbOK,
                ApplicationTitle());
        Error(PlayListLoadText::CannotRead());
    } else {
        Error(PlayListLoadText::LoadError(fileName, loaded));
    }
    FHost.DocumentChanged();
    if (loaded.Ok())
        FHost.DocumentLoaded();
    // Only now, with the schedule built from the new rows (ReplaceList): alarms go on firing while
    // a message is open and must not meet the old schedule's file numbers.
    ShowMessages(messages);
    return loaded.Ok();
}

std::optional<QStringList> TPlayListDocument::FillRows(const TPlayList &playList)
{
    // LoadPlayList comes here with the flag set and the host told; FillFileList does not, so its
    // load is announced here.
    if (!FLoading) {
        FLoading = true;
        FHost.DocumentChanged();
    }

    bool progressShown = false;
    TCheckFilesOptions options;
    options.ProgressDelayMs = ProgressDelayMs;
    options.Stop = &FStopLoad;
    options.Progress = [&](int checked, int total) {
        // The first report shows the banner and later ones only change its text. A check that
        // never reports shows no banner, and then there is none to hide.
        if (progressShown) {
            FHost.Operator().UpdateProgress(ProgressText(checked, total));
        } else {
            FHost.Operator().ShowProgress(ProgressText(checked, total));
            progressShown = true;
        }
    };
    std::optional<TCheckedClips> checked = CheckPlayListClips(playList, FProbe, options);
    // Comes before the stop is looked at, so a stopped load does not leave its banner on the
    // screen.
    if (progressShown)
        FHost.Operator().HideProgress();
    // The flag is read again because a stop may come when the check has already finished; the rows
    // must stay as they were then too.
    if (!checked || FStopLoad) {
        FLoading = false;
        return std::nullopt;
    }

    // The order matters. While FLoading is set, the signals of the replacement mark the document
    // modified without refreshing the host each time; clearing FModified afterwards drops those
    // marks, since the rows now match what was loaded.
    FOwner.ReplaceList(std::move(checked->Clips));
    FLoading = false;
    FModified = false;
    return std::move(checked->Problems);
}

void TPlayListDocument::ShowMessages(const QStringList &messages)
{
    for (const QString &message : messages)
        Error(message);
}

void TPlayListDocument::FillFileList(const TPlayList &playList)
{
    if (FLoading)
        return;
    // LoadPlayList resets this flag before it reads the file; this path skips that reading, so it
    // resets the flag itself.
    FStopLoad = false;
    const std::optional<QStringList> messages = FillRows(playList);
    FHost.DocumentChanged();
    if (messages)
        ShowMessages(*messages);
}

bool TPlayListDocument::SavePlayList()
{
    if (FLoading)
        return false;
    if (!FHasFileName) {
        const std::optional<QString> chosen = ChooseSaveFile();
        if (!chosen)
            return false;
        // FHasFileName waits until the file is written, so after a failed first save the next one
        // asks for a name again.
        FFileName = *chosen;
    }

    TPlayList playList;
    FillPlayList(playList);
    const TPlayListSaveResult saved = SavePlayListFile(FFileName, playList);
    switch (saved.Error) {
    case TPlayListSaveError::None:
        // The mark goes only on success; after an error the changes still count as unsaved and
        // ConfirmSave asks about them again.
        FModified = false;
        FHasFileName = true;
        AddRecentFile(FFileName);
        break;
    // These two failures bring their own text, while a failed write gets a fixed one.
    case TPlayListSaveError::CannotCreate:
    case TPlayListSaveError::NotRegular:
        Error(saved.Message);
        break;
    case TPlayListSaveError::WriteFailed:
        Error(QStringLiteral("Не удается сохранить список !"));
        break;
    }
    FHost.DocumentChanged();
    // Told after the refresh, as IDocumentHost promises, and only when the file was written.
    if (saved.Ok())
        FHost.DocumentSaved();
    return saved.Ok();
}

void TPlayListDocument::SavePlayListAs()
{
    if (FLoading)
        return;
    const std::optional<QString> chosen = ChooseSaveFile();
    if (!chosen)
        return;
    // Set before the save, or SavePlayList would open the chooser a second time.
    FHasFileName = true;
    FFileName = *chosen;
    SavePlayList();
}

// The member hides the free function of the same name, so the call inside needs its `::`.
void TPlayListDocument::FillPlayList(TPlayList &playList)
{
    ::FillPlayList(FFileList, playList);
}

void TPlayListDocument::AddRecentFile(const QString &fileName)
{
    // An empty name adds nothing, but the list is still pruned and cut to length below.
    if (!fileName.isEmpty()) {
        const auto same
                = std::find_if(FRecentFiles.begin(), FRecentFiles.end(), [&](const QString &entry) {
                      // The old entry goes and the new spelling comes first: "LIST.apl" replaces
                      // "List.apl", while names differing in the case of a Cyrillic letter both
                      // stay.
                      return SameIgnoringAsciiCase(entry, fileName);
                  });
        if (same != FRecentFiles.end())
            FRecentFiles.erase(same);
        FRecentFiles.prepend(fileName);
    }
    // Pruned before the cut, so vanished files do not take places from those that still exist. A
    // file just loaded or saved is dropped as well if it is already gone.
    FRecentFiles.removeIf([](const QString &entry) { return !FileExists(entry); });
    // A negative setting counts as 0, which empties the list; resize would not accept a negative
    // length.
    const qsizetype limit = std::max<qsizetype>(FSettings.MaxFileNames, 0);
    if (FRecentFiles.size() > limit)
        FRecentFiles.resize(limit);
}

bool TPlayListDocument::FormCloseQuery(bool playing)
{
    // The rows are about to be replaced; closing now would lose the load half done.
    if (FLoading)
        return false;
    // Asked first, and only during playback. Closing the box or having nobody to ask gives No, so
    // the window stays open and the question about changes is not reached.
    if (playing
        && Message(QStringLiteral("Вы действительно хотите закрыть приложение?"),
                   mkConfirmation,
                   YesNo,
                   mbNo,
                   mbNo)
                   != mrYes)
        return false;
    if (!FModified)
        return true;
    switch (Message(QStringLiteral("Сохранить изменения в списке проигрывания?"),
                    mkConfirmation,
                    YesNoCancel,
                    mbYes,
                    mbCancel)) {
    case mrNo:
        return true;
    case mrYes:
        // The window may close only if the file was written; a cancelled chooser or a failed save
        // keeps it open with its changes.
        return SavePlayList();
    // Cancel, or a box closed without an answer, keeps the window open.
    default:
        return false;
    }
}
