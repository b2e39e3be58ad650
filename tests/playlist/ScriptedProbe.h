#pragma once

#include "playlist/MediaProbe.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <mutex>

// A media probe for tests: answers through Answer (unset: every file plays, of unknown length)
// and keeps the bare names of the files it was asked, in the order asked. Safe on the file
// check's worker threads as long as Answer is.
class TScriptedProbe final : public IMediaProbe
{
public:
    TScriptedProbe() = default;
    explicit TScriptedProbe(std::function<TProbeResult(const QString &fileName)> answer)
        : Answer(std::move(answer))
    {}

    TProbeResult Probe(const QString &fileName) override
    {
        {
            const std::lock_guard lock(FMutex);
            FProbed << QFileInfo(fileName).fileName();
        }
        if (Answer)
            return Answer(fileName);
        return {TProbeVerdict::Ok, -1, 1, 1};
    }

    QStringList Probed() const
    {
        const std::lock_guard lock(FMutex);
        return FProbed;
    }

    // A result with only its verdict and length.
    static TProbeResult Result(TProbeVerdict verdict, qint64 durationMSecs = -1)
    {
        return {verdict, durationMSecs, 1, verdict == TProbeVerdict::Ok ? 1 : 0};
    }

    std::function<TProbeResult(const QString &fileName)> Answer;

private:
    mutable std::mutex FMutex;
    QStringList FProbed;
};
