#include "ui/dialogs/AddFilesDialog.h"

#include "playlist/Operator.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

QStringList TypedFileNames(const QString &text)
{
    if (!text.contains(u'"'))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    const QStringList parts = text.split(u'"');
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            names << parts[i];
    }
    return names;
}

TAddFilesDialog::TAddFilesDialog(const TFileChoice &choice, QWidget *parent)
    : QFileDialog(parent, choice.Title)
    , FDefaultSuffix(choice.DefaultSuffix)
{
    setObjectName(QStringLiteral("OpenDialogAdd"));
    // The accept below is that of Qt's own dialog; a desktop's native one keeps its own rules.
    setOption(DontUseNativeDialog);
    setNameFilter(choice.Filter);
    setAcceptMode(AcceptOpen);
    setFileMode(ExistingFiles);
    setDirectory(choice.StartPath);
}

void TAddFilesDialog::accept()
{
    // The name field shows the names selected in the list too, as the operator sees them.
    const auto *nameEdit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QStringList typed = nameEdit ? TypedFileNames(nameEdit->text()) : QStringList();
    const QStringList selected = selectedFiles();
    if (typed.isEmpty() || (selected.size() == 1 && QFileInfo(selected.constFirst()).isDir())) {
        // Nothing typed, or a folder to go into: as Qt's dialog does.
        FFiles = selected;
        QFileDialog::accept();
        return;
    }
    FFiles.clear();
    for (const QString &name : typed)
        FFiles << Resolved(name);
    QDialog::accept();
}

QString TAddFilesDialog::Resolved(const QString &typed) const
{
    QString name = typed;
    if (name == u'~' || name.startsWith(QStringLiteral("~/")))
        name = QDir::homePath() + name.mid(1);
    const QString path = QDir::cleanPath(directory().absoluteFilePath(name));
    if (FDefaultSuffix.isEmpty() || QFileInfo::exists(path)
        || QFileInfo(path).fileName().contains(u'.'))
        return path;
    const QString suffixed = path + u'.' + FDefaultSuffix;
    return QFileInfo::exists(suffixed) ? suffixed : path;
}
