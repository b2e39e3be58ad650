#pragma once

#include "base/IniFile.h"
#include "base/Result.h"
#include "playlist/MonitorBinding.h"

#include <QString>

#include <functional>

// A Windows colour value, $00BBGGRR: red in the lowest byte.
using TColor = qint32;

// When a playlist that changed on disk takes over from the one that plays.
enum class TReloadAt {
    NextClip, // at the end of the clip on screen
    Now,      // at once, cutting the clip on screen
};

// The operator's settings, each initialised to its built-in default. This is the one place
// that lists them; the key table in Settings.cpp names their keys in the order they are saved.
struct TSettings
{
    QString ListDir = QStringLiteral("Списки\\");
    QString CurrentThemeName = QStringLiteral("Aluminum");
    qint32 MaxFileNames = 10;
    bool HLCurrent = true;
    TColor HLCurrentColor = 0x00BBDDFF;
    bool HLConstant = true;
    TColor HLConstantColor = 0x00AEFFFF;
    bool HLTime = true;
    TColor HLTimeColor = 0x00B0FFB0;
    // In section "Content", key "ReloadAt" ("NextClip" or "Now"): set by hand in the file and
    // never written, so the section "Setup" stays as it always was.
    TReloadAt ReloadAt = TReloadAt::NextClip;
    // In section "Report", set by hand and never written, as ReloadAt: the report folder (empty:
    // the default, see ReportDirPath), how many days of the play log are kept (0: all), and
    // every how many minutes the picture on screen is saved there (0: never).
    QString ReportDir;
    qint32 PlaysKeepDays = 90;
    qint32 ScreenMinutes = 5;
    // In section "Screen", set in the options dialog and written only when they differ from
    // these defaults, so that a settings file that never used them stays as it was: the monitor
    // the video window is bound to (none: placed by the "Video" section's coordinates alone),
    // full screen on it, whether the window moves to the primary monitor while that one is gone
    // (or waits hidden), and the hours the screen is dark (TOffHours' text; empty: never).
    TMonitorId Monitor;
    bool MonitorFullScreen = false;
    bool MonitorGoneToPrimary = false;
    QString ScreenOffHours;

    bool operator==(const TSettings &) const = default;
};

// The section that holds the settings.
inline constexpr QStringView SetupSection = u"Setup";
// The section of the settings of the content that follows the files on disk.
inline constexpr QStringView ContentSection = u"Content";
// The section of the report folder's settings.
inline constexpr QStringView ReportSection = u"Report";
// The section of the screen's settings: its monitor and its dark hours.
inline constexpr QStringView ScreenSection = u"Screen";

// Each key is read with the value in `settings` as its default, so a missing key or one that
// does not convert leaves that value as it is.
void LoadSettings(TSettings &settings, const TIniFile &ini);
void SaveSettings(const TSettings &settings, TIniFile &ini);

// The same on the file, once at the start of a run. A missing file changes nothing and is no
// error; a file that cannot be read (a FIFO or a folder in its place among others) changes
// nothing either, and the status says why, for the caller to report. A file that is no text at
// all is set aside (SetAsideBadIniFile) for a clean one with CR LF line ends that holds the
// settings as they are, and the status says so.
TStatus LoadSettings(TSettings &settings, const QString &fileName);
// Rewrites the file with section "Setup" replaced and everything else kept. Fails with
// "Unable to write to <file>"; an existing file that cannot be read is not overwritten.
TStatus SaveSettings(const TSettings &settings, const QString &fileName);

// The folder that ListDir names, as an absolute, clean path. Values from earlier versions, the
// default among them, separate folders with a backslash, which on Linux would be part of a
// file name: here it separates folders as "/" does. A relative folder lies in `homeDir` (an
// empty text is `homeDir` itself); "~" alone or before a separator stands for `homeDir`, as
// in a shell, while "~name" is a name like any other. Every place that turns ListDir into a
// real folder goes through this.
QString ListDirPath(const QString &listDir, const QString &homeDir);

// The folder of the play log: `reportDir` made absolute against `homeDir` as ListDirPath does,
// or, when empty, $XDG_STATE_HOME/seansor (`stateHome`, when absolute) or
// ~/.local/state/seansor.
QString ReportDirPath(const QString &reportDir, const QString &stateHome, const QString &homeDir);

// Whether `reportDir` is the folder of the playlist file or of one of `clipFiles`: one of the
// folders the player follows, and a sync tool may fill or empty, so never one it writes into.
// Paths are compared as they are written, made absolute and clean.
bool IsFollowedFolder(const QString &reportDir,
                      const QString &playListFile,
                      const QStringList &clipFiles);

// The text stored in ListDir for a folder the operator chose or typed: "/" between folders.
QString ListDirText(const QString &folder);

// What the settings file's location depends on besides the executable's path.
struct TIniFileEnvironment
{
    QString IniOverride; // SEANSOR_INI
    QString ConfigHome;  // XDG_CONFIG_HOME
    QString HomePath;
    std::function<bool(const QString &folder)> IsWritableFolder;

    // The process's environment and the file system.
    static TIniFileEnvironment System();
};

// The settings file for an executable: beside it, named after it with the extension
// replaced by ".ini" (seansor -> seansor.ini). Programs are often installed where the user
// cannot write, and the settings are written at every close, so when the executable's folder
// is not writable the file is $XDG_CONFIG_HOME/seansor/<name>.ini instead (~/.config when
// the variable is unset or not absolute). SEANSOR_INI, when set, names the file outright, so
// tests and several screens can share one installation.
QString IniFileName(const QString &executablePath, const TIniFileEnvironment &environment);
QString IniFileName(const QString &executablePath);
