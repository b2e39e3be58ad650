/*
 * Gives each file name a verdict by looking first at what stands at the path and then, for a
 * regular file, asking the caller's callback. Both batch calls reduce their input to distinct
 * names, make one result slot per name and give RunOnWorkers a lambda that fills the slot of its
 * index, so no two workers write to the same slot. RunOnWorkers returns only when its pool is
 * idle, which is what lets those lambdas refer to the callers' local variables. The slots are then
 * read on the calling thread, into a hash by name or back into the order of the input.
 */
#include "playlist/PlayListFileCheck.h"

#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

constexpr int ProgressIntervalMs = 100;

TFileVerdict CheckFile(const QString &fileName, const TFileCheckOptions &options)
{
    switch (FileKindOf(fileName)) {
    case TFileKind::Missing:
    case TFileKind::Folder:
        return TFileVerdict::Missing;
    case TFileKind::Other:
        return TFileVerdict::NotRegular;
    case TFileKind::Regular:
        break;
    }
    switch (options.IsPlayable ? options.IsPlayable(fileName) : TPlayability::Playable) {
    case TPlayability::Playable:
        return TFileVerdict::Playable;
    case TPlayability::Unplayable:
        return TFileVerdict::Unplayable;
    case TPlayability::NoAnswer:
        return TFileVerdict::NoAnswer;
    }
    // Reached only when the callback returns a value outside the enumerators, which then counts as
    // unplayable.
    return TFileVerdict::Unplayable;
}

// False without an application as well as on another thread. RunOnWorkers then makes no event
// loop, calls no progress and simply blocks until the workers finish.
bool OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

namespace {

// Runs work(i) for every i below `total` on up to `threads` workers, each taking the next index
// and writing only its own results; on the application thread the event loop turns meanwhile
// and `progress` is called with the count done.
// `stop`, when set, ends the run early: no index is begun after it is seen.
void RunOnWorkers(int total,
                  int threads,
                  const std::function<void(int)> &work,
                  const std::function<void(int done, int total)> &progress,
                  int progressDelayMs,
                  const std::atomic<bool> *stop)
{
    // With nothing to do no worker would ever bring the done count to the total, so the event loop
    // would not be told to quit; std::clamp below also needs a total of at least 1.
    if (total <= 0)
        return;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    const auto stopped = [stop] {
        return stop && stop->load();
    };
    // Made only where it can run: without an application it would complain.
    std::optional<QEventLoop> loop;
    if (OnApplicationThread())
        loop.emplace();
    // Declared after the counters and the loop, so it is destroyed before them: its workers use
    // all three by reference.
    QThreadPool pool;
    // Never more workers than indices and never fewer than one: 4 threads for 2 names give 2
    // workers, 0 threads give 1.
    const int workers = std::clamp(threads, 1, total);
    pool.setMaxThreadCount(workers);
    for (int t = 0; t < workers; ++t) {
        pool.start([&] {
            // The index is taken before the stop flag is looked at, so an index taken after a stop
            // is dropped and its result stays unset.
            for (int i = next++; i < total && !stopped(); i = next++) {
                work(i);
                // The increment returns the new count, so exactly one worker sees the total. The
                // quit is queued because the loop lives on the calling thread; if the work ends
                // before exec begins, the queued call waits for it, where a direct quit would be
                // lost.
                if (++done == total && loop)
                    QMetaObject::invokeMethod(&*loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        });
    }

    if (loop) {
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer timer;
        timer.setInterval(ProgressIntervalMs);
        QObject::connect(&timer, &QTimer::timeout, &*loop, [&] {
            // Whoever stops the check runs inside this loop, so the loop looks for it itself.
            if (stopped()) {
                loop->quit();
                return;
            }
            // With a delay of 500 ms reports begin at about the fifth tick, and a shorter run
            // reports nothing. The loop may quit between ticks, so a last call with the full count
            // is not guaranteed.
            if (progress && elapsed.elapsed() >= progressDelayMs)
                progress(done.load(), total);
        });
        timer.start();
        // The operator's clicks and keys wait: a command started meanwhile would act on rows
        // that are about to change.
        loop->exec(QEventLoop::ExcludeUserInputEvents);
    }
    // After a stop the files under way finish here. The wait also makes the workers' plain writes
    // visible to the caller, so the results need no lock.
    pool.waitForDone();
}

// Each name once, in the order first given.
QStringList DistinctNames(const QStringList &fileNames)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &name : fileNames) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

TFileMeasure MeasureFile(const QString &fileName, const TFileMeasureOptions &options)
{
    switch (FileKindOf(fileName)) {
    case TFileKind::Missing:
    case TFileKind::Folder:
        return {TFileVerdict::Missing, 0};
    case TFileKind::Other:
        return {TFileVerdict::NotRegular, 0};
    case TFileKind::Regular:
        break;
    }
    // Without a probe a regular file counts as playable with length 0.
    if (!options.Probe)
        return {TFileVerdict::Playable, 0};
    const TProbeResult result = options.Probe(fileName);
    switch (PlayabilityOf(result)) {
    case TPlayability::Playable:
        return {TFileVerdict::Playable, DurationOf(result)};
    case TPlayability::Unplayable:
        // An unplayable file keeps whatever length the probe found; only one that gave no answer
        // is forced to 0.
        return {TFileVerdict::Unplayable, DurationOf(result)};
    case TPlayability::NoAnswer:
        return {TFileVerdict::NoAnswer, 0};
    }
    return {TFileVerdict::Unplayable, 0};
}

} // namespace

QHash<QString, TFileVerdict> CheckPlayListFiles(const QStringList &fileNames,
                                                const TFileCheckOptions &options)
{
    const QStringList names = DistinctNames(fileNames);
    // An empty optional marks a name that a stop kept from being checked, which no verdict could
    // express.
    std::vector<std::optional<TFileVerdict>> results(size_t(names.size()));
    RunOnWorkers(
            int(names.size()),
            options.Threads,
            [&](int i) { results[size_t(i)] = CheckFile(names[i], options); },
            options.Progress,
            options.ProgressDelayMs,
            options.Stop);
    QHash<QString, TFileVerdict> verdicts;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (results[size_t(i)])
            verdicts.insert(names[i], *results[size_t(i)]);
    }
    return verdicts;
}

std::vector<TFileMeasure> MeasureMediaFiles(const QStringList &fileNames,
                                            const TFileMeasureOptions &options)
{
    const QStringList names = DistinctNames(fileNames);
    // Plain values are enough here: no stop flag is passed below, so every slot is filled.
    std::vector<TFileMeasure> results(size_t(names.size()));
    RunOnWorkers(
            int(names.size()),
            options.Threads,
            [&](int i) { results[size_t(i)] = MeasureFile(names[i], options); },
            options.Progress,
            options.ProgressDelayMs,
            nullptr);
    // Leads from a name back to its slot, to undo the removal of duplicates: for A, B, A the slots
    // are A and B, and the answer takes slots 0, 1, 0.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < names.size(); ++i)
        index.insert(names[i], i);
    std::vector<TFileMeasure> measures;
    measures.reserve(size_t(fileNames.size()));
    for (const QString &name : fileNames)
        measures.push_back(results[size_t(index.value(name))]);
    return measures;
}

QString FileVerdictText(const QString &fileName, TFileVerdict verdict)
{
    switch (verdict) {
    case TFileVerdict::Playable:
        break;
    case TFileVerdict::Missing:
        return PlayListLoadText::FileMissing(fileName);
    case TFileVerdict::NotRegular:
        return PlayListLoadText::FileNotRegular(fileName);
    case TFileVerdict::Unplayable:
        return PlayListLoadText::UnknownFormat(fileName);
    case TFileVerdict::NoAnswer:
        return PlayListLoadText::NotAnswering(fileName);
    }
    return {};
}
