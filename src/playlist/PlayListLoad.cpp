#include "playlist/PlayListLoad.h"

#include "base/RegularFile.h"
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

QString FileMissing(const QString &fileName)
{
    return QStringLiteral("Файл \"%1\" не существует!").arg(fileName);
}

QString FileNotRegular(const QString &fileName)
{
    return QStringLiteral("Файл \"%1\" не является обычным файлом!").arg(fileName);
}

QString UnknownFormat(const QString &fileName)
{
    return QStringLiteral("Файл \"%1\" неизвестного формата!").arg(fileName);
}

QString NotAnswering(const QString &fileName)
{
    return QStringLiteral("Файл \"%1\" не отвечает!").arg(fileName);
}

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

bool LoadPlayListRows(const QString &fileName,
                      TClipList &fileList,
                      const TPlayListLoadChecks &checks)
{
    const auto report = [&checks](const QString &message) {
        if (checks.Report)
            checks.Report(message);
    };
    TPlayListLoadResult loaded = LoadPlayListFile(fileName);
    if (!loaded.Ok()) {
        report(PlayListLoadText::LoadError(fileName, loaded));
        if (loaded.Error == TPlayListLoadError::Format)
            report(PlayListLoadText::CannotRead());
        return false;
    }

    FillFileList(*loaded.PlayList, fileList, [&](const TClip &clip) {
        const QString &name = clip.FileName;
        switch (FileKindOf(name)) {
        case TFileKind::Missing:
        case TFileKind::Folder:
            report(PlayListLoadText::FileMissing(name));
            return false;
        case TFileKind::Other:
            report(PlayListLoadText::FileNotRegular(name));
            return false;
        case TFileKind::Regular:
            break;
        }
        switch (checks.IsPlayable ? checks.IsPlayable(name) : TPlayability::Playable) {
        case TPlayability::Playable:
            return true;
        case TPlayability::Unplayable:
            report(PlayListLoadText::UnknownFormat(name));
            return false;
        case TPlayability::NoAnswer:
            report(PlayListLoadText::NotAnswering(name));
            return false;
        }
        return false;
    });
    return true;
}
