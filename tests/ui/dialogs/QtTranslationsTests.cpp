#include "QtPrinters.h"
#include "ui/dialogs/QtTranslations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a dialog shows in words: its buttons' captions and tool tips and its labels. A
// shortcut after a tab is a key name, not a word.
QStringList Words(const QWidget &root)
{
    QStringList words;
    for (const QAbstractButton *b : root.findChildren<QAbstractButton *>())
        words << b->text() << b->toolTip();
    for (const QLabel *l : root.findChildren<QLabel *>())
        words << l->text();
    for (QString &w : words)
        w = w.section(u'\t', 0, 0).trimmed();
    words.removeAll(QString());
    return words;
}

bool HasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

QStringList ColourDialogWords()
{
    QColorDialog dialog;
    dialog.setOptions(QColorDialog::DontUseNativeDialog);
    return Words(dialog);
}

QStringList FolderBrowserWords()
{
    QFileDialog dialog(nullptr, QStringLiteral("Списки:"), QDir::homePath());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    return Words(dialog);
}

QStringList SaveDialogWords()
{
    QFileDialog dialog(nullptr, QString(), QDir::homePath(), QStringLiteral("Списки (*.apl)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return Words(dialog);
}

QStringList EditMenuWords()
{
    QLineEdit edit(QStringLiteral("Списки"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList words;
    for (const QAction *a : menu->actions())
        words << a->text().section(u'\t', 0, 0);
    words.removeAll(QString());
    return words;
}

} // namespace

// Qt's own words come in Russian once the translations are in, whatever the locale; before,
// and after they are taken out again, in English. The colour dialog keeps "OK" and "&HTML:",
// which are the same in Russian.
TEST(QtTranslations, StandardDialogsAndEditMenusSpeakRussian)
{
    const struct
    {
        const char *Case;
        std::function<QStringList()> Words;
    } cases[] = {
            {"colour dialog", ColourDialogWords},
            {"folder browser", FolderBrowserWords},
            {"save dialog", SaveDialogWords},
            {"edit box menu", EditMenuWords},
    };
    const QStringList sameInRussian{"OK", "&HTML:"};
    const auto checkEnglish = [&] {
        for (const auto &c : cases) {
            const QStringList words = c.Words();
            EXPECT_GE(words.size(), 5) << c.Case;
            for (const QString &w : words)
                EXPECT_FALSE(HasCyrillic(w)) << c.Case << ": " << w.toStdString();
        }
    };
    {
        SCOPED_TRACE("before");
        checkEnglish();
    }

    // The system's locale must not choose the language: a box may run with LANG=C.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QTranslator *translator = InstallQtTranslations();
    QLocale::setDefault(before);
    ASSERT_NE(translator, nullptr)
            << "qtbase_ru.qm is missing from "
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
            << ": install Debian's qt6-translations-l10n";
    EXPECT_EQ(translator->parent(), QCoreApplication::instance());
    for (const auto &c : cases) {
        const QStringList words = c.Words();
        EXPECT_GE(words.size(), 5) << c.Case;
        for (const QString &w : words) {
            EXPECT_TRUE(HasCyrillic(w) || sameInRussian.contains(w))
                    << c.Case << ": " << w.toStdString();
        }
    }
    EXPECT_TRUE(FolderBrowserWords().contains("&Выбрать"));
    EXPECT_TRUE(ColourDialogWords().contains("&Основные цвета"));

    QCoreApplication::removeTranslator(translator);
    delete translator;
    SCOPED_TRACE("after");
    checkEnglish();
}
