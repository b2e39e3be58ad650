#pragma once

#include "base/Result.h"
#include "playlist/Settings.h"

#include <QSet>
#include <QString>

// The operator's settings and the file they live in. A problem of the file (a folder in its
// place, a folder that cannot be written) comes back at every read and write of it, while the
// operator wants to hear of it once a run: the file keeps which problems have been told.
class TSettingsFile final
{
public:
    explicit TSettingsFile(QString fileName)
        : FFileName(std::move(fileName))
    {}

    const QString &FileName() const { return FFileName; }
    TSettings &Settings() { return FSettings; }
    const TSettings &Settings() const { return FSettings; }

    // See LoadSettings and SaveSettings on a file.
    TStatus Load() { return LoadSettings(FSettings, FFileName); }
    TStatus Save() const { return SaveSettings(FSettings, FFileName); }

    // Whether `text` has not been told yet this run; it counts as told from now on.
    bool NewProblem(const QString &text)
    {
        if (FToldProblems.contains(text))
            return false;
        FToldProblems.insert(text);
        return true;
    }

private:
    QString FFileName;
    TSettings FSettings;
    QSet<QString> FToldProblems;
};
