/*
 * Moves the operator's settings between a TSettings object and ini text, and works out where the
 * settings file, the list folder and the report folder lie. Two key tables drive both reading and
 * writing, so a key of "Setup" or a text of "Screen" added to its table is loaded and saved
 * without further code. The remaining keys are handled one by one. The overloads that take a file
 * name wrap those that take a TIniFile, adding file access and error status. The path functions
 * build on ListDirText and ListDirPath, so stored backslashes mean the same in each.
 */
#include "playlist/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <variant>

namespace {

// Ties a key of "Setup" to its member. The type of the member pointer also selects the ini type; a
// TColor is a qint32, so colours go through the integer branch.
struct TSettingKey
{
    QStringView Name;
    std::variant<QString TSettings::*, qint32 TSettings::*, bool TSettings::*> Member;
};

// In the order the keys are written.
const TSettingKey SettingKeys[] = {
        {u"ListDir", &TSettings::ListDir},
        {u"CurrentThemeName", &TSettings::CurrentThemeName},
        {u"MaxFileNames", &TSettings::MaxFileNames},
        {u"HLCurrent", &TSettings::HLCurrent},
        {u"HLCurrentColor", &TSettings::HLCurrentColor},
        {u"HLConstant", &TSettings::HLConstant},
        {u"HLConstantColor", &TSettings::HLConstantColor},
        {u"HLTime", &TSettings::HLTime},
        {u"HLTimeColor", &TSettings::HLTimeColor},
};

// Merges several lambdas into one callable, so that std::visit picks the one matching the pointer
// type held. A new alternative in the variant without a lambda here does not compile.
template<class... F>
struct TOverloaded : F...
{
    using F::operator()...;
};
template<class... F>
TOverloaded(F...) -> TOverloaded<F...>;

// The texts of section "Screen", each reached in the settings.
struct TScreenKey
{
    QStringView Name;
    // A function, since a plain pointer to a member of TSettings cannot reach a nested field such
    // as Monitor.Name.
    QString &(*Member)(TSettings &);
};

const TScreenKey ScreenKeys[] = {
        {u"Monitor", [](TSettings &s) -> QString & { return s.Monitor.Name; }},
        {u"MonitorModel", [](TSettings &s) -> QString & { return s.Monitor.Model; }},
        {u"MonitorSerial", [](TSettings &s) -> QString & { return s.Monitor.Serial; }},
        {u"ScreenOffHours", [](TSettings &s) -> QString & { return s.ScreenOffHours; }},
};

} // namespace

void LoadSettings(TSettings &settings, const TIniFile &ini)
{
    for (const TSettingKey &key : SettingKeys) {
        std::visit(TOverloaded{
                           [&](QString TSettings::*m) {
                               settings.*m = ini.ReadString(SetupSection, key.Name, settings.*m);
                           },
                           [&](qint32 TSettings::*m) {
                               settings.*m = ini.ReadInteger(SetupSection, key.Name, settings.*m);
                           },
                           [&](bool TSettings::*m) {
                               settings.*m = ini.ReadBool(SetupSection, key.Name, settings.*m);
                           },
                   },
                   key.Member);
    }
    // Any text but the two words, compared without regard to case, leaves ReloadAt as it was.
    const QString reloadAt = ini.ReadString(ContentSection, u"ReloadAt", QString()).trimmed();
    if (reloadAt.compare(u"Now", Qt::CaseInsensitive) == 0)
        settings.ReloadAt = TReloadAt::Now;
    else if (reloadAt.compare(u"NextClip", Qt::CaseInsensitive) == 0)
        settings.ReloadAt = TReloadAt::NextClip;
    settings.ReportDir = ini.ReadString(ReportSection, u"ReportDir", settings.ReportDir).trimmed();
    // A negative number becomes 0, so -5 keeps all days of the log.
    settings.PlaysKeepDays
            = std::max(0, ini.ReadInteger(ReportSection, u"PlaysKeepDays", settings.PlaysKeepDays));
    // Clamped likewise: a negative number of minutes turns the saving of pictures off.
    settings.ScreenMinutes
            = std::max(0, ini.ReadInteger(ReportSection, u"ScreenMinutes", settings.ScreenMinutes));
    for (const TScreenKey &key : ScreenKeys) {
        QString &value = key.Member(settings);
        value = ini.ReadString(ScreenSection, key.Name, value).trimmed();
    }
    settings.MonitorFullScreen
            = ini.ReadBool(ScreenSection, u"MonitorFullScreen", settings.MonitorFullScreen);
    // As with ReloadAt, an unknown word changes nothing.
    const QString gone = ini.ReadString(ScreenSection, u"WhenMonitorGone", QString()).trimmed();
    if (gone.compare(u"Primary", Qt::CaseInsensitive) == 0)
        settings.MonitorGoneToPrimary = true;
    else if (gone.compare(u"Hide", Qt::CaseInsensitive) == 0)
        settings.MonitorGoneToPrimary = false;
}

// The keys of "Setup" are written even at their defaults, while those of "Screen" are deleted at
// theirs. ReloadAt and the report settings are not touched, so what was set by hand stays in the
// ini.
void SaveSettings(const TSettings &settings, TIniFile &ini)
{
    for (const TSettingKey &key : SettingKeys) {
        std::visit(TOverloaded{
                           [&](QString TSettings::*m) {
                               ini.WriteString(SetupSection, key.Name, settings.*m);
                           },
                           [&](qint32 TSettings::*m) {
                               ini.WriteInteger(SetupSection, key.Name, settings.*m);
                           },
                           [&](bool TSettings::*m) {
                               ini.WriteBool(SetupSection, key.Name, settings.*m);
                           },
                   },
                   key.Member);
    }
    // Written only when set; a value set back to its default goes.
    TSettings defaults;
    // A copy, because the table's accessors take a non-const TSettings.
    TSettings values = settings;
    for (const TScreenKey &key : ScreenKeys) {
        if (key.Member(values) != key.Member(defaults))
            ini.WriteString(ScreenSection, key.Name, key.Member(values));
        else
            ini.DeleteKey(ScreenSection, key.Name);
    }
    if (settings.MonitorFullScreen != defaults.MonitorFullScreen)
        ini.WriteBool(ScreenSection, u"MonitorFullScreen", settings.MonitorFullScreen);
    else
        ini.DeleteKey(ScreenSection, u"MonitorFullScreen");
    // The default is false, so a difference can only mean true and the word is fixed. Changing the
    // default means changing this branch too.
    if (settings.MonitorGoneToPrimary != defaults.MonitorGoneToPrimary)
        ini.WriteString(ScreenSection, u"WhenMonitorGone", QStringLiteral("Primary"));
    else
        ini.DeleteKey(ScreenSection, u"WhenMonitorGone");
}

TStatus LoadSettings(TSettings &settings, const QString &fileName)
{
    const TResult<TIniFile> ini = TIniFile::Load(fileName);
    if (!ini) {
        // Nothing was read, so the clean file holds the settings as they are; its line ends are
        // those of the files earlier versions wrote.
        TIniFile clean = TIniFile::WithLineBreak(QStringLiteral("\r\n"));
        SaveSettings(settings, clean);
        // A text comes back when the bad file was set aside, and it replaces the read error as the
        // status. Otherwise the read error itself is reported below.
        if (std::optional<QString> setAside = SetAsideBadIniFile(fileName, clean))
            return TStatus::Fail(*setAside);
        return TStatus::Fail(ini.Error());
    }
    LoadSettings(settings, ini.Value());
    return OkStatus();
}

TStatus SaveSettings(const TSettings &settings, const QString &fileName)
{
    // The callback changes just its own keys in the ini it is handed, which is how the other
    // sections survive.
    return UpdateIniFile(fileName, [&](TIniFile &ini) { SaveSettings(settings, ini); });
}

QString ListDirPath(const QString &listDir, const QString &homeDir)
{
    QString path = ListDirText(listDir);
    // Tested after the backslashes are turned, so "\video" counts as absolute too.
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // Only the "~" goes: with home "/home/op", "~/video" becomes "/video", then "/home/op//video",
    // and cleanPath drops the doubled separator.
    if (path == u"~" || path.startsWith(u"~/"))
        path.remove(0, 1);
    return QDir::cleanPath(homeDir + u'/' + path);
}

QString ReportDirPath(const QString &reportDir, const QString &stateHome, const QString &homeDir)
{
    if (!reportDir.isEmpty())
        return ListDirPath(reportDir, homeDir);
    // An unset or relative state folder is passed over in favour of the one under home.
    const QString base = QDir::isAbsolutePath(stateHome)
                                 ? stateHome
                                 : QDir(homeDir).filePath(QStringLiteral(".local/state"));
    return QDir::cleanPath(base + QStringLiteral("/seansor"));
}

bool IsFollowedFolder(const QString &reportDir,
                      const QString &playListFile,
                      const QStringList &clipFiles)
{
    const QString report = QDir::cleanPath(QFileInfo(reportDir).absoluteFilePath());
    auto holds = [&](const QString &file) {
        // Compares the file's immediate folder, so a report folder above or below it does not
        // match. Empty names match nothing.
        return !file.isEmpty() && QDir::cleanPath(QFileInfo(file).absolutePath()) == report;
    };
    return holds(playListFile) || std::any_of(clipFiles.begin(), clipFiles.end(), holds);
}

QString ListDirText(const QString &folder)
{
    QString text = folder;
    text.replace(u'\\', u'/');
    return text;
}

TIniFileEnvironment TIniFileEnvironment::System()
{
    // The values follow the order of the struct's fields. An unset variable gives an empty text,
    // which IniFileName treats as not set.
    return {qEnvironmentVariable("SEANSOR_INI"),
            qEnvironmentVariable("XDG_CONFIG_HOME"),
            QDir::homePath(),
            [](const QString &folder) {
                const QFileInfo info(folder);
                return info.isDir() && info.isWritable();
            }};
}

// Tries three places in turn: the override, the executable's folder if writable, then the
// configuration folder. It only builds the name and creates neither file nor folder.
QString IniFileName(const QString &executablePath, const TIniFileEnvironment &environment)
{
    // A relative override is taken from the process's current folder, not the executable's.
    if (!environment.IniOverride.isEmpty())
        return QFileInfo(environment.IniOverride).absoluteFilePath();

    const QFileInfo executable(executablePath);
    // Named after the executable: everything from the last dot of the name on is replaced, so
    // "player.exe" and "player" both give "player.ini".
    QString name = executable.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    name += QStringLiteral(".ini");

    const QString folder = executable.absolutePath();
    // Without a test function the folder counts as not writable; calling an empty std::function
    // would throw.
    if (environment.IsWritableFolder && environment.IsWritableFolder(folder))
        return QDir(folder).filePath(name);

    QString configHome = environment.ConfigHome;
    if (!QDir::isAbsolutePath(configHome))
        configHome = QDir(environment.HomePath).filePath(QStringLiteral(".config"));
    return QDir::cleanPath(QDir(configHome).filePath(QStringLiteral("seansor/") + name));
}

QString IniFileName(const QString &executablePath)
{
    return IniFileName(executablePath, TIniFileEnvironment::System());
}
