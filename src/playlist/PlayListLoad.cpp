/*
 * Turns a playlist file into rows: the text is read, the file of each clip is checked, the
 * playable clips go to the owner and the others become messages. LoadPlayListRows drives these
 * steps and ends at a failed read, before any clip is checked. CheckPlayListClips does the
 * filtering without touching an owner, so it can also be used alone, with options of its own.
 */
#include "playlist/PlayListLoad.h"

#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"

namespace PlayListLoadText {

QString NotFound(const QString &fileName)
{
    return QStringLiteral("Не найден файл списка \"%1\"!").arg(fileName);
}

QString NotRegular(const QString &fileName)
{
    return QStringLiteral("Файл списка \"%1\" не является обычным файлом!").arg(fileName);
}

QString TooLarge(const QString &fileName)
{
    return QStringLiteral("Файл списка \"%1\" слишком велик!").arg(fileName);
}

QString CannotOpen()
{
    return QStringLiteral("Не могу открыть файл списка !");
}

QString CannotRead()
{
    return QStringLiteral("Не удается прочитать список !");
}

// Only a format fault passes on the stored message. For CannotOpen the fixed text is used and the
// system's reason stays in loaded.Message.
QString LoadError(const QString &fileName, const TPlayListLoadResult &loaded)
{
    switch (loaded.Error) {
    case TPlayListLoadError::None:
        break;
    case TPlayListLoadError::NotFound:
        return NotFound(fileName);
    case TPlayListLoadError::NotRegular:
        return NotRegular(fileName);
    case TPlayListLoadError::TooLarge:
        return TooLarge(fileName);
    case TPlayListLoadError::CannotOpen:
        return CannotOpen();
    case TPlayListLoadError::Format:
        return loaded.Message;
    }
    return {};
}

} // namespace PlayListLoadText

std::optional<TCheckedClips> CheckPlayListClips(const TPlayList &playList,
                                                IMediaProbe *probe,
                                                const TCheckFilesOptions &options)
{
    QStringList names;
    // Names are added even when repeated, so that answer i belongs to clip i in the loop below.
    names.reserve(qsizetype(playList.Clips.size()));
    for (const TClip &clip : playList.Clips)
        names.append(clip.FileName);
    const std::optional<std::vector<TFileCheck>> checks = CheckFiles(names, probe, options);
    if (!checks)
        return std::nullopt;
    TCheckedClips checked;
    checked.Checks = *checks;
    // For a playable A and a missing B this gives one clip, one problem and two checks.
    for (size_t i = 0; i < playList.Clips.size(); ++i) {
        const TFileVerdict verdict = (*checks)[i].Verdict;
        if (verdict == TFileVerdict::Playable)
            checked.Clips.push_back(playList.Clips[i]);
        else
            checked.Problems.append(FileCheckText(playList.Clips[i].FileName, verdict));
    }
    return checked;
}

bool LoadPlayListRows(const QString &fileName,
                      IClipListOwner &owner,
                      const TPlayListLoadChecks &checks)
{
    const auto report = [&checks](const QString &message) {
        if (checks.Report)
            checks.Report(message);
    };
    TPlayListLoadResult loaded = LoadPlayListFile(fileName);
    if (!loaded.Ok()) {
        report(PlayListLoadText::LoadError(fileName, loaded));
        // A format fault is reported twice: first the reader's detail, then the general text.
        if (loaded.Error == TPlayListLoadError::Format)
            report(PlayListLoadText::CannotRead());
        return false;
    }
    // Never stopped: it always has an answer.
    std::optional<TCheckedClips> checked = CheckPlayListClips(*loaded.PlayList, checks.Probe);
    // The owner is called even when no clip was kept. It then gets an empty list, and the load
    // still counts as a success.
    owner.ReplaceList(std::move(checked->Clips));
    for (const QString &problem : checked->Problems)
        report(problem);
    return true;
}
