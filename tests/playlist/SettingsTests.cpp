/*
 * Checks how settings travel between TSettings and an INI file, first in memory and then through
 * real files, and how the folders and names around them are worked out. LoadSettings lays what the
 * INI holds over the values already in the object, so a missing or unusable key keeps the present
 * value. SaveSettings changes the INI in place and leaves other sections and the order of present
 * keys alone. The file tests add a FIFO, garbage and a folder that cannot be written; the last
 * ones cover the lists' folder and the choice of the INI file itself.
 */
#include "HostileFiles.h"
#include "QtPrinters.h"
#include "playlist/Settings.h"
#include "playlist/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Starts from fresh settings, so the result is the defaults plus what the bytes change.
TSettings LoadFrom(const QByteArray &bytes)
{
    TSettings settings;
    LoadSettings(settings, TIniFile::FromBytes(bytes));
    return settings;
}

TEST(SettingsTest, DefaultColoursAreTheirRgbValues)
{
    const TSettings settings;
    // Red sits in the lowest byte: 187 * 65536 + 221 * 256 + 255 = 12312063, which is 0xBBDDFF.
    EXPECT_EQ(settings.HLCurrentColor, 12312063); // red 255, green 221, blue 187
    // By the same layout 0xAEFFFF: red 255, green 255, blue 174.
    EXPECT_EQ(settings.HLConstantColor, 11468799);
    // 0xB0FFB0: red 176, green 255, blue 176.
    EXPECT_EQ(settings.HLTimeColor, 11599792);
    EXPECT_EQ(settings.ListDir, u"Списки\\"_s);
}

TEST(LoadSettingsTest, AFileWithOnlyHLTimeChangesOnlyHLTime)
{
    TSettings expected;
    expected.HLTime = false;
    EXPECT_EQ(LoadFrom("[Setup]\r\nHLTime=0\r\n"), expected);
}

TEST(LoadSettingsTest, TheSectionsSetByHandAreReadAndNeverWritten)
{
    TSettings expected;
    expected.ReloadAt = TReloadAt::Now;
    expected.ReportDir = u"/srv/отчеты"_s;
    expected.PlaysKeepDays = 7;
    expected.ScreenMinutes = 0;
    // The spaces around the folder are trimmed. A ScreenMinutes of 0 is a value of its own and is
    // taken as it stands.
    EXPECT_EQ(LoadFrom("[Content]\r\nReloadAt=now\r\n[Report]\r\nReportDir= /srv/отчеты \r\n"
                       "PlaysKeepDays=7\r\nScreenMinutes=0\r\n"),
              expected);
    // A value that means nothing keeps the default; days below 0 keep everything.
    TSettings kept;
    kept.PlaysKeepDays = 0;
    kept.ScreenMinutes = 0;
    // "later" is no known word, so ReloadAt stays as it was, while -5 and -1 both become 0.
    EXPECT_EQ(LoadFrom("[Content]\r\nReloadAt=later\r\n[Report]\r\nPlaysKeepDays=-5\r\n"
                       "ScreenMinutes=-1\r\n"),
              kept);

    // Saves values that differ from the defaults into an empty INI. Had the keys been written,
    // reading them back would bring those values and not the defaults.
    TIniFile ini = TIniFile::FromBytes("");
    SaveSettings(expected, ini);
    TSettings reread;
    LoadSettings(reread, ini);
    EXPECT_EQ(reread.ReloadAt, TReloadAt::NextClip);
    EXPECT_EQ(reread.ReportDir, QString());
}

TEST(SettingsTest, TheReportFolderIsTheOneSetOrTheStateFolder)
{
    // The folder set by hand wins, and a tilde or a relative name in it is taken from the home
    // folder. Otherwise an absolute state home gets the program's folder below it; an empty or
    // relative one gives way to .local/state in the home folder.
    const struct
    {
        const char *Set, *StateHome, *Expected;
    } cases[] = {
            {"", "", "/home/op/.local/state/seansor"},
            {"", "relative/state", "/home/op/.local/state/seansor"},
            {"", "/var/lib/screen", "/var/lib/screen/seansor"},
            {"/srv/report/", "/var/lib/screen", "/srv/report"},
            {"~/отчет", "", "/home/op/отчет"},
            {"отчет\\экран1", "", "/home/op/отчет/экран1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
                ReportDirPath(QString::fromUtf8(c.Set), QString::fromUtf8(c.StateHome), "/home/op"),
                QString::fromUtf8(c.Expected))
                << c.Set << " " << c.StateHome;
    }
}

TEST(SettingsTest, TheScreenSectionIsWrittenOnlyWithWhatIsSet)
{
    TSettings set;
    // In the order connector, model, serial.
    set.Monitor = {"HDMI-1", "DELL P2419H", "ABC123"};
    set.MonitorFullScreen = true;
    set.MonitorGoneToPrimary = true;
    set.ScreenOffHours = "23:00-07:00";
    // A key the settings do not know, placed in the very section that is rewritten, to show that
    // neither save drops it.
    TIniFile ini = TIniFile::FromBytes("[Screen]\r\nOther=kept\r\n");
    SaveSettings(set, ini);
    TSettings reread;
    LoadSettings(reread, ini);
    EXPECT_EQ(reread, set);
    // The flag is stored as a word and not as a number.
    EXPECT_EQ(ini.ReadString(u"Screen", u"WhenMonitorGone", {}), "Primary");

    // Back to the defaults: the keys go, and what else the section holds stays.
    SaveSettings(TSettings(), ini);
    // ReadString gives back its last argument for a key that is not there, so "none" tells a
    // removed key from one left empty.
    for (const char *key : {"Monitor", "MonitorModel", "MonitorSerial", "MonitorFullScreen",
                            "WhenMonitorGone", "ScreenOffHours"})
        EXPECT_EQ(ini.ReadString(u"Screen", QString(key), "none"), "none") << key;
    EXPECT_EQ(ini.ReadString(u"Screen", u"Other", {}), "kept");
    // A settings file that never used them gets no such section.
    TIniFile fresh = TIniFile::FromBytes("");
    SaveSettings(TSettings(), fresh);
    EXPECT_EQ(fresh.ReadString(u"Screen", u"Monitor", "none"), "none");
    // Asks for the section's header too, since an empty section would pass the check of the key
    // above.
    EXPECT_FALSE(fresh.ToBytes().contains("[Screen]")) << fresh.ToBytes().toStdString();
}

TEST(SettingsTest, TheReportFolderIsNeverAFolderThePlayerFollows)
{
    // A folder is followed when the playlist or a clip lies directly in it. Of these clips, the
    // first makes /srv/show/clips followed and the second /mnt/ads, while /srv/show comes from the
    // playlist's own name.
    const QStringList clips = {"/srv/show/clips/a.mp4", "/mnt/ads/b.mp4", "relative.mp4"};
    const struct
    {
        const char *Report;
        bool Followed;
    } cases[] = {
            {"/srv/show", true},           // the playlist's
            {"/srv/show/", true},          // written with a slash
            {"/srv/show/clips/../", true}, // or a detour
            {"/mnt/ads", true},            // a clip's
            {"/srv/show/report", false},   // below a followed folder: not followed itself
            {"/srv", false},               // above one
            {"/home/op/.local/state/seansor", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsFollowedFolder(c.Report, "/srv/show/show.apl", clips), c.Followed) << c.Report;
    // A relative clip name lies in the working folder.
    EXPECT_TRUE(IsFollowedFolder(QDir::currentPath(), QString(), clips));
    // With no playlist and no clips there is nothing to follow.
    EXPECT_FALSE(IsFollowedFolder("/srv/show", QString(), {}));
}

TEST(LoadSettingsTest, NothingToReadKeepsEveryValue)
{
    // Values other than the defaults, so that keeping them can be told from resetting them.
    TSettings changed;
    changed.MaxFileNames = 3;
    changed.CurrentThemeName = u"Default"_s;
    // In turn: no text at all, the key in a foreign section, the right section without keys, and
    // the key before any section header. None of them sets HLTime.
    for (const QByteArray bytes : {"", "[Other]\nHLTime=0\n", "[Setup]\n", "HLTime=0\n"}) {
        TSettings settings = changed;
        LoadSettings(settings, TIniFile::FromBytes(bytes));
        EXPECT_EQ(settings, changed) << bytes.toStdString();
    }
}

TEST(LoadSettingsTest, ConvertsColoursAndBooleansOrKeepsTheDefault)
{
    // Each line sets one key, and the other column then shows that key's default.
    const struct
    {
        const char *Line;
        // Hexadecimal with 0x or $ and plain decimal are all read, and the number is taken as it
        // stands: 0x0000FF is 255, pure red, because red is the lowest byte. A colour's name does
        // not convert and leaves 0x00BBDDFF.
        TColor HLCurrentColor;
        // Any number but zero means true, so 2 and -1 both do, and $0 is a hexadecimal zero. "yes"
        // is not a number and keeps the default, true.
        bool HLCurrent;
    } cases[] = {
            {"HLCurrentColor=0x0000FF", 0x000000FF, true}, // pure red
            {"HLCurrentColor=$FF0000", 0x00FF0000, true},  // pure blue
            {"HLCurrentColor=red", 0x00BBDDFF, true},
            {"HLCurrentColor=255", 0x000000FF, true},
            {"HLCurrent=2", 0x00BBDDFF, true},
            {"HLCurrent=yes", 0x00BBDDFF, true},
            {"HLCurrent=0", 0x00BBDDFF, false},
            {"HLCurrent=-1", 0x00BBDDFF, true},
            {"HLCurrent=$0", 0x00BBDDFF, false},
    };
    for (const auto &c : cases) {
        const TSettings settings = LoadFrom(QByteArray("[Setup]\n") + c.Line + '\n');
        EXPECT_EQ(settings.HLCurrentColor, c.HLCurrentColor) << c.Line;
        EXPECT_EQ(settings.HLCurrent, c.HLCurrent) << c.Line;
    }
}

TEST(LoadSettingsTest, TheDefaultOfAnUnconvertibleValueIsThePresentValue)
{
    // Both values differ from the defaults, true and 10, so falling back to those instead of the
    // present values would fail the checks below.
    TSettings settings;
    settings.HLConstant = false;
    settings.MaxFileNames = 4;
    LoadSettings(settings, TIniFile::FromBytes("[Setup]\nHLConstant=yes\nMaxFileNames=ten\n"));
    EXPECT_FALSE(settings.HLConstant);
    EXPECT_EQ(settings.MaxFileNames, 4);
}

TEST(SaveSettingsTest, WritesTheNineKeysInOrderWithNumbersForBooleans)
{
    TIniFile ini;
    SaveSettings(TSettings(), ini);
    // These keys are written even when they hold the defaults, unlike those of the Screen section.
    // An INI that starts empty gets plain LF line ends.
    EXPECT_EQ(QString::fromUtf8(ini.ToBytes()),
              u"[Setup]\n"
              "ListDir=Списки\\\n"
              "CurrentThemeName=Aluminum\n"
              "MaxFileNames=10\n"
              "HLCurrent=1\n"
              "HLCurrentColor=12312063\n"
              "HLConstant=1\n"
              "HLConstantColor=11468799\n"
              "HLTime=1\n"
              "HLTimeColor=11599792\n"_s);
}

TEST(SaveSettingsTest, RoundTripsEveryValue)
{
    TSettings saved;
    saved.ListDir = u"/srv/плейлисты/"_s;
    saved.CurrentThemeName = u"Офис XP"_s;
    // A negative number has to survive as well; nothing raises it to 0 on the way.
    saved.MaxFileNames = -1;
    saved.HLCurrent = false;
    saved.HLCurrentColor = 0x000000FF;
    saved.HLConstant = false;
    saved.HLConstantColor = 0;
    saved.HLTime = false;
    // The lowest 32-bit number, written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    saved.HLTimeColor = -2147483647 - 1;
    TIniFile ini;
    SaveSettings(saved, ini);
    TSettings loaded;
    // Goes through the bytes rather than the same object, so the encoding of the Cyrillic values
    // is tested too.
    LoadSettings(loaded, TIniFile::FromBytes(ini.ToBytes()));
    EXPECT_EQ(loaded, saved);
}

TEST(SaveSettingsTest, UpdatesAFileWrittenByAnEarlierVersionInPlace)
{
    // Windows-1251, CRLF, the keys in another order and a layout section to keep.
    TIniFile ini = TIniFile::FromBytes("[MainForm]\r\n"
                                       "Line0='object MainForm: TMainForm'\r\n"
                                       "\r\n"
                                       "[Setup]\r\n"
                                       "HLTime=0\r\n"
                                       "ListDir=\xD1\xEF\xE8\xF1\xEA\xE8\\\r\n");
    TSettings settings;
    // The folder's name is stored in Windows-1251 and has to be decoded here, since the save below
    // writes it as UTF-8.
    LoadSettings(settings, ini);
    settings.MaxFileNames = 5;
    SaveSettings(settings, ini);
    // HLTime and ListDir keep their places, and the seven keys that were missing follow them in
    // the usual order. The CRLF line ends and the layout section stay as they were.
    EXPECT_EQ(QString::fromUtf8(ini.ToBytes()),
              u"[MainForm]\r\n"
              "Line0='object MainForm: TMainForm'\r\n"
              "\r\n"
              "[Setup]\r\n"
              "HLTime=0\r\n"
              "ListDir=Списки\\\r\n"
              "CurrentThemeName=Aluminum\r\n"
              "MaxFileNames=5\r\n"
              "HLCurrent=1\r\n"
              "HLCurrentColor=12312063\r\n"
              "HLConstant=1\r\n"
              "HLConstantColor=11468799\r\n"
              "HLTimeColor=11599792\r\n"_s);
}

TEST(SettingsFileTest, SavesAndLoadsThroughTheFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"seansor.ini"_s);
    TSettings settings;
    // Nothing has made the file yet: loading from it leaves the defaults.
    LoadSettings(settings, fileName);
    EXPECT_EQ(settings, TSettings());

    settings.HLTime = false;
    ASSERT_TRUE(SaveSettings(settings, fileName));
    TSettings loaded;
    LoadSettings(loaded, fileName);
    EXPECT_EQ(loaded, settings);
}

// A FIFO in the settings file's place would hold the start-up for ever if it were opened.
TEST(SettingsFileTest, AFifoInTheFilesPlaceKeepsTheDefaultsAndSaysWhy)
{
    QTemporaryDir dir;
    const HostileFiles::TFifo fifo(dir.filePath(u"seansor.ini"_s));
    const QString message = u"Файл настроек \"%1\" не является обычным файлом!"_s.arg(fifo.Path());

    TSettings settings;
    // Not the default of 10, so a failed load that reset the settings would be noticed.
    settings.MaxFileNames = 3;
    const TStatus loaded = LoadSettings(settings, fifo.Path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error(), message);
    TSettings expected;
    expected.MaxFileNames = 3;
    EXPECT_EQ(settings, expected);

    // Saving has to refuse the FIFO as well, with the same message as loading.
    const TStatus saved = SaveSettings(settings, fifo.Path());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.Error(), message);
    EXPECT_TRUE(LoadSettings(settings, dir.filePath(u"missing.ini"_s)))
            << "a missing file is no error";
}

TEST(SettingsFileTest, AFileOfNoTextIsKeptAsideForACleanOneWithTheDefaults)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"seansor.ini"_s);
    QByteArray garbage(10 * 1024, '\0');
    // A fixed pattern, so that each run sees the same bytes: 13, then (7919 + 13) % 251 = 151. As
    // 251 is prime and does not divide 7919, any 251 bytes in a row take all the values from 0 to
    // 250, control characters included.
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    {
        // The block closes the file, which flushes the bytes to disk before they are loaded.
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }

    TSettings settings;
    const TStatus loaded = LoadSettings(settings, fileName);
    // The status reports a failure although the settings are usable: it carries the message for
    // the operator.
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error(),
              u"Файл настроек \"%1\" испорчен и сохранён как \"%1.bad\"; настройки взяты по "
              "умолчанию."_s.arg(fileName));
    EXPECT_EQ(settings, TSettings());
    QFile bad(fileName + u".bad"_s);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The copy kept aside holds the very bytes that were found, so nothing of the spoiled file is
    // lost.
    EXPECT_EQ(bad.readAll(), garbage);

    // In its place a clean file with CR LF line ends, which a later save keeps.
    settings.HLTime = false;
    ASSERT_TRUE(SaveSettings(settings, fileName));
    QFile clean(fileName);
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    const QByteArray text = clean.readAll();
    // Ten lines: the section header and nine keys. The same count of bare LF characters below
    // shows that no line ends without its CR.
    EXPECT_EQ(text.count("\r\n"), 10) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 10) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[Setup]\r\nListDir=")) << text.toStdString();
    TSettings back;
    // The file loads without a complaint now, so the spoiled one is reported only once.
    EXPECT_TRUE(LoadSettings(back, fileName));
    EXPECT_EQ(back, settings);
}

TEST(SettingsFileTest, ReportsAnUnwritableFolder)
{
    QTemporaryDir dir;
    // A plain file where the path needs a folder makes the write fail for any user; permission
    // bits would not stop root.
    const QString notAFolder = dir.filePath(u"seansor"_s);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fileName = notAFolder + u"/seansor.ini"_s;

    const TStatus status = SaveSettings(TSettings(), fileName);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Error(), u"Unable to write to "_s + fileName);
}

// The same problem comes back at the start's read and at every write: it is told once a run,
// while another problem is still told.
TEST(SettingsFileTest, TellsEachProblemOfTheFileOnce)
{
    QTemporaryDir dir;
    const HostileFiles::TFifo fifo(dir.filePath(u"seansor.ini"_s));
    // Keeps the file name together with the settings, so Load and Save take no arguments.
    TSettingsFile file(fifo.Path());
    file.Settings().MaxFileNames = 3;

    const TStatus loaded = file.Load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(file.Settings().MaxFileNames, 3);
    // Gives true the first time it is told a text and false when the same text comes again. Load
    // and Save give equal messages for the FIFO, so the second one counts as known, while the
    // different text below is new.
    EXPECT_TRUE(file.NewProblem(loaded.Error()));
    const TStatus saved = file.Save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.Error(), loaded.Error());
    EXPECT_FALSE(file.NewProblem(saved.Error()));
    EXPECT_TRUE(file.NewProblem(u"Unable to write to "_s + fifo.Path()));

    TSettingsFile fresh(dir.filePath(u"other.ini"_s));
    fresh.Settings().HLTime = false;
    ASSERT_TRUE(fresh.Save());
    // A second object on the same name, so the values it holds can only have come from the file.
    TSettingsFile back(fresh.FileName());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.Settings(), fresh.Settings());
}

TEST(ListDirTest, NamesAFolderWithBackslashesAsSeparatorsRelativeToHome)
{
    // Backslashes count as separators, and a tilde means home only when it stands alone or before
    // a separator. What is not absolute then hangs below the home folder, and the result is
    // cleaned: "..\shared" from /home/op gives /home/shared, and the separator at the end goes.
    const struct
    {
        const char *Name;
        QString ListDir;
        QString Home;
        QString Expected;
    } cases[] = {
            {"the default", u"Списки\\"_s, u"/home/op"_s, u"/home/op/Списки"_s},
            {"the default with a slash", u"Списки/"_s, u"/home/op"_s, u"/home/op/Списки"_s},
            {"no separator at the end", u"Списки"_s, u"/home/op"_s, u"/home/op/Списки"_s},
            {"nested with backslashes", u"a\\b\\"_s, u"/home/op"_s, u"/home/op/a/b"_s},
            {"mixed separators", u"a\\b/c"_s, u"/home/op"_s, u"/home/op/a/b/c"_s},
            {"absolute", u"/srv/плейлисты/"_s, u"/home/op"_s, u"/srv/плейлисты"_s},
            {"absolute with backslashes", u"\\srv\\lists"_s, u"/home/op"_s, u"/srv/lists"_s},
            {"cleaned", u"/srv//lists/./x/.."_s, u"/home/op"_s, u"/srv/lists"_s},
            {"empty is the home folder", u""_s, u"/home/op"_s, u"/home/op"_s},
            {"tilde is the home folder", u"~"_s, u"/home/op"_s, u"/home/op"_s},
            {"tilde before a folder",
             u"~\\Видео\\Списки"_s,
             u"/home/op"_s,
             u"/home/op/Видео/Списки"_s},
            {"tilde before a name is a name", u"~op"_s, u"/home/op"_s, u"/home/op/~op"_s},
            {"tilde inside is a name", u"a/~"_s, u"/home/op"_s, u"/home/op/a/~"_s},
            {"up from home", u"..\\shared"_s, u"/home/op"_s, u"/home/shared"_s},
            {"a drive letter is a name", u"C:\\Списки"_s, u"/home/op"_s, u"/home/op/C:/Списки"_s},
            {"home is the root", u"Списки\\"_s, u"/"_s, u"/Списки"_s},
            {"home with a slash at the end", u"Списки\\"_s, u"/root/"_s, u"/root/Списки"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListDirPath(c.ListDir, c.Home), c.Expected) << c.Name;
}

TEST(ListDirTest, StoredTextSeparatesWithSlashesAndNamesTheSameFolder)
{
    for (const QString &folder : {u"Списки\\"_s, u"a\\b\\c"_s, u"/srv/lists"_s, u"~"_s, u""_s}) {
        // The text may differ from the folder as typed, but both must lead to the same path. The
        // tilde and the empty name are included because a changed spelling could easily give them
        // another meaning.
        const QString text = ListDirText(folder);
        EXPECT_FALSE(text.contains(u'\\')) << folder.toStdString();
        EXPECT_EQ(ListDirPath(text, u"/home/op"_s), ListDirPath(folder, u"/home/op"_s))
                << folder.toStdString();
    }
    // The separator at the end stays in the stored text, though ListDirPath drops it from the
    // path.
    EXPECT_EQ(ListDirText(u"Видео\\Списки\\"_s), u"Видео/Списки/"_s);
}

TEST(IniFileNameTest, DependsOnTheExecutableTheFolderAndTheEnvironment)
{
    // The choice goes in this order: the override, then a file beside the executable if that
    // folder can be written, then the config home if it is absolute, and last .config in the home
    // folder. Beside the executable the file takes the executable's name with its last extension
    // replaced, so a renamed copy has settings of its own.
    const struct
    {
        const char *Name;
        QString Executable;
        QString Override;
        QString ConfigHome;
        // What the scripted folder check answers; no real folder is looked at.
        bool Writable;
        QString Expected;
    } cases[] = {
            {"beside the executable",
             u"/opt/show/seansor"_s,
             {},
             {},
             true,
             u"/opt/show/seansor.ini"_s},
            {"the last extension replaced",
             u"/opt/show/player.v2.exe"_s,
             {},
             {},
             true,
             u"/opt/show/player.v2.ini"_s},
            {"renamed executable",
             u"/opt/show/screen2"_s,
             {},
             u"/cfg"_s,
             true,
             u"/opt/show/screen2.ini"_s},
            {"unwritable folder, XDG_CONFIG_HOME set",
             u"/usr/bin/seansor"_s,
             {},
             u"/cfg"_s,
             false,
             u"/cfg/seansor/seansor.ini"_s},
            {"unwritable folder, XDG_CONFIG_HOME unset",
             u"/usr/bin/seansor"_s,
             {},
             {},
             false,
             u"/home/op/.config/seansor/seansor.ini"_s},
            {"a relative XDG_CONFIG_HOME is ignored",
             u"/usr/bin/seansor"_s,
             {},
             u"cfg"_s,
             false,
             u"/home/op/.config/seansor/seansor.ini"_s},
            {"the override wins",
             u"/opt/show/seansor"_s,
             u"/srv/screen1.ini"_s,
             u"/cfg"_s,
             true,
             u"/srv/screen1.ini"_s},
            {"the override wins over an unwritable folder",
             u"/usr/bin/seansor"_s,
             u"/srv/screen1.ini"_s,
             {},
             false,
             u"/srv/screen1.ini"_s},
    };
    for (const auto &c : cases) {
        QStringList asked;
        // Given in the order override, config home, home folder, folder check. The check also
        // writes down the folders it is asked about.
        const TIniFileEnvironment environment{
                c.Override, c.ConfigHome, u"/home/op"_s, [&](const QString &folder) {
                    asked.append(folder);
                    return c.Writable;
                }};
        EXPECT_EQ(IniFileName(c.Executable, environment), c.Expected) << c.Name;
        // Without an override the check is asked exactly once, about the executable's own folder.
        // With one, the number of questions is left open.
        if (c.Override.isEmpty()) {
            EXPECT_EQ(asked, QStringList{QFileInfo(c.Executable).absolutePath()}) << c.Name;
        }
    }
}

TEST(IniFileNameTest, ARelativeOverrideIsFixedAtOnce)
{
    // No folder check is given, so the override has to be settled without one. The result is
    // absolute, so a later change of the working folder does not move the settings.
    const TIniFileEnvironment environment{u"screen.ini"_s, {}, {}, {}};
    EXPECT_EQ(IniFileName(u"/opt/show/seansor"_s, environment),
              QDir::current().absoluteFilePath(u"screen.ini"_s));
}

TEST(IniFileNameTest, TheSystemCheckTellsWritableFoldersFromOthers)
{
    QTemporaryDir dir;
    // A plain file that can be written but is no folder, so the check has to look at the kind as
    // well as the permissions.
    const QString notAFolder = dir.filePath(u"file"_s);
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const TIniFileEnvironment environment = TIniFileEnvironment::System();
    EXPECT_TRUE(environment.IsWritableFolder(dir.path()));
    EXPECT_FALSE(environment.IsWritableFolder(notAFolder));
    EXPECT_FALSE(environment.IsWritableFolder(dir.filePath(u"missing"_s)));

    // Takes the system's folder check but replaces the override and the config home, so the
    // variables of the machine running the test do not steer the result.
    TIniFileEnvironment fallback = environment;
    fallback.IniOverride.clear();
    fallback.ConfigHome = dir.filePath(u"config"_s);
    // The executable's folder is the plain file from above, so the config home is used. Nothing
    // has created that folder; only the name is worked out here.
    EXPECT_EQ(IniFileName(notAFolder + u"/seansor"_s, fallback),
              dir.filePath(u"config/seansor/seansor.ini"_s));
    // With a writable folder the file goes beside the executable, although a config home is set.
    EXPECT_EQ(IniFileName(dir.filePath(u"seansor"_s), fallback), dir.filePath(u"seansor.ini"_s));
}

} // namespace
