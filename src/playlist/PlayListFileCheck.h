#pragma once

#include "playlist/FileCheck.h"
#include "playlist/MediaProbe.h"
#include "playlist/PlayListLoad.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

struct TFileCheckOptions
{
    // Asked only of regular files, on worker threads, several at once. Unset, every regular
    // file counts as playable.
    std::function<TPlayability(const QString &fileName)> IsPlayable;
    // Called on the calling thread about every tenth of a second once the check has taken
    // ProgressDelayMs: how many names have been checked, of how many.
    std::function<void(int checked, int total)> Progress;
    int ProgressDelayMs = 500;
    int Threads = 4;
    // Set on the calling thread while the check runs (the program is closing): no file is begun
    // after it, and the check returns within a tenth of a second of it once the files under
    // way have answered. Null: the check always runs to its end.
    const std::atomic<bool> *Stop = nullptr;
};

// Checks every name once, however often it is given, on worker threads. On a thread with a
// running Qt application the calling thread's event loop keeps turning meanwhile, so timers
// fire and windows repaint; the operator's input waits until the check is done. A check that
// was stopped leaves the names it did not check out of the answer.
QHash<QString, TFileVerdict> CheckPlayListFiles(const QStringList &fileNames,
                                                const TFileCheckOptions &options);

// A file about to be added to the list: what it is, and its length as a time value (0 when it
// cannot be measured).
struct TFileMeasure
{
    TFileVerdict Verdict = TFileVerdict::Missing;
    double Duration = 0;
};

struct TFileMeasureOptions
{
    // Asked only of regular files, on worker threads, several at once.
    std::function<TProbeResult(const QString &fileName)> Probe;
    // As TFileCheckOptions::Progress.
    std::function<void(int measured, int total)> Progress;
    int ProgressDelayMs = 500;
    int Threads = 4;
};

// Whether each file can be played and how long it is, one answer per name in the order given,
// each name probed once however often it is given. Runs as CheckPlayListFiles does: on worker
// threads, with the calling thread's events turning and the operator's input waiting.
std::vector<TFileMeasure> MeasureMediaFiles(const QStringList &fileNames,
                                            const TFileMeasureOptions &options);

// The operator's message for a file left out of a load; empty for a playable one.
QString FileVerdictText(const QString &fileName, TFileVerdict verdict);
