#pragma once

#include "playlist/MediaProbe.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <mutex>

// Answers by the file's base name; a file it was not told of plays. A load asks it on several
// worker threads at once.
class TFakeProbe final : public IMediaProbe
{
public:
    QHash<QString, TProbeVerdict> Verdicts;
    // Base name: the length it measures, in milliseconds; a file not told of does not say.
    // Set with SetDuration while a check may run.
    QHash<QString, qint64> Durations;
    void SetDuration(const QString &name, qint64 msecs)
    {
        const std::lock_guard lock(FMutex);
        Durations[name] = msecs;
    }

    // The base names asked, in name order.
    QStringList Probed() const
    {
        const std::lock_guard lock(FMutex);
        QStringList names = FProbed;
        names.sort();
        return names;
    }

    TProbeResult Probe(const QString &fileName) override
    {
        const QString name = QFileInfo(fileName).completeBaseName();
        {
            const std::lock_guard lock(FMutex);
            FProbed << name;
        }
        TProbeResult result;
        result.Verdict = Verdicts.value(name, TProbeVerdict::Ok);
        {
            const std::lock_guard lock(FMutex);
            result.DurationMSecs = Durations.value(name, -1);
        }
        return result;
    }

private:
    mutable std::mutex FMutex;
    QStringList FProbed;
};
