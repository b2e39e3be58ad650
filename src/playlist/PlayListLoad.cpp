#include "PlayListLoad.h"

#include "PlayList.h"
#include "PlayListFormat.h"
#include "RegularFile.h"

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

} // namespace PlayListLoadText

bool LoadPlayListRows(const QString &fileName,
                      TFileListTable &fileList,
                      const TPlayListLoadChecks &checks)
{
    const auto report = [&checks](const QString &message) {
        if (checks.Report)
            checks.Report(message);
    };
    TPlayListLoadResult loaded = LoadPlayListFile(fileName);
    switch (loaded.Error) {
    case TPlayListLoadError::None:
        break;
    case TPlayListLoadError::NotFound:
        report(PlayListLoadText::NotFound(fileName));
        return false;
    case TPlayListLoadError::NotRegular:
        report(PlayListLoadText::NotRegular(fileName));
        return false;
    case TPlayListLoadError::TooLarge:
        report(PlayListLoadText::TooLarge(fileName));
        return false;
    case TPlayListLoadError::CannotOpen:
        report(PlayListLoadText::CannotOpen());
        return false;
    case TPlayListLoadError::Format:
        report(loaded.Message);
        report(PlayListLoadText::CannotRead());
        return false;
    }

    FillFileList(*loaded.PlayList, fileList, [&](const TAVIItem &item) {
        const QString &name = item.FileName();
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
