#pragma once

#include "playlist/MediaProbe.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// "Can this file play, and how long is it?": one answer for every place that asks it (a load,
// files added to the list, the clip dialog), and one text per answer for the operator.

enum class TFileVerdict {
    Playable,
    Missing, // nothing of that name, a folder or an empty name
    NotRegular,
    Unplayable, // it does not open, or some of its audio or video streams cannot be decoded
    NoAnswer,   // the probe gave up waiting for the file: its share may have stalled
};

struct TFileCheck
{
    TFileVerdict Verdict = TFileVerdict::Missing;
    // The file's length as a time value below one day; 0 when it cannot be measured. A file
    // that opens is measured even when one of its streams cannot be decoded.
    double Duration = 0;

    bool operator==(const TFileCheck &) const = default;
};

// One file, on the calling thread. The probe is asked only of a regular file; without a probe
// every regular file plays and measures 0. A probe that throws makes the file unplayable.
TFileCheck CheckFile(const QString &fileName, IMediaProbe *probe);

struct TCheckFilesOptions
{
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

// Every file, one answer per name in the order given, each name checked once however often it
// is given. The probe is called on worker threads, several at once, so it must allow calls that
// overlap and touch no widget. On a thread with a running Qt application the calling thread's
// event loop keeps turning meanwhile, so timers fire and windows repaint; the operator's input
// waits until the check is done. Nothing when the check was stopped.
std::optional<std::vector<TFileCheck>> CheckFiles(const QStringList &fileNames,
                                                  IMediaProbe *probe,
                                                  const TCheckFilesOptions &options = {});

// The operator's message for a file that cannot go into the list; empty for a playable one.
QString FileCheckText(const QString &fileName, TFileVerdict verdict);

// What a probe's answer makes of a regular file.
TFileCheck FileCheckOf(const TProbeResult &result);

// Runs `work` on a worker thread and returns once it is done. On a thread with a running Qt
// application the event loop keeps turning meanwhile, as during CheckFiles; elsewhere `work`
// simply runs here.
void RunWhileEventsTurn(const std::function<void()> &work);
