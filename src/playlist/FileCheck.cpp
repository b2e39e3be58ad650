#include "playlist/FileCheck.h"

#include "base/DayTime.h"
#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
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

bool OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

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
    QThreadPool pool;
    const int workers = std::clamp(threads, 1, total);
    pool.setMaxThreadCount(workers);
    for (int t = 0; t < workers; ++t) {
        pool.start([&] {
            for (int i = next++; i < total && !stopped(); i = next++) {
                work(i);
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
            if (progress && elapsed.elapsed() >= progressDelayMs)
                progress(done.load(), total);
        });
        timer.start();
        // The operator's clicks and keys wait: a command started meanwhile would act on rows
        // that are about to change.
        loop->exec(QEventLoop::ExcludeUserInputEvents);
    }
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

} // namespace

TFileCheck FileCheckOf(const TProbeResult &result)
{
    switch (result.Verdict) {
    case TProbeVerdict::Ok:
        return {TFileVerdict::Playable, MSecToTime(result.DurationMSecs).value_or(0)};
    case TProbeVerdict::Partial:
        return {TFileVerdict::Unplayable, MSecToTime(result.DurationMSecs).value_or(0)};
    case TProbeVerdict::Fail:
        break;
    case TProbeVerdict::NoAnswer:
        return {TFileVerdict::NoAnswer, 0};
    }
    return {TFileVerdict::Unplayable, 0};
}

TFileCheck CheckFile(const QString &fileName, IMediaProbe *probe)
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
    if (!probe)
        return {TFileVerdict::Playable, 0};
    try {
        return FileCheckOf(probe->Probe(fileName));
    } catch (...) {
        return {TFileVerdict::Unplayable, 0};
    }
}

std::optional<std::vector<TFileCheck>> CheckFiles(const QStringList &fileNames,
                                                  IMediaProbe *probe,
                                                  const TCheckFilesOptions &options)
{
    const QStringList names = DistinctNames(fileNames);
    std::vector<TFileCheck> results(size_t(names.size()));
    std::atomic<int> checked{0};
    RunOnWorkers(
            int(names.size()),
            options.Threads,
            [&](int i) {
                results[size_t(i)] = CheckFile(names[i], probe);
                ++checked;
            },
            options.Progress,
            options.ProgressDelayMs,
            options.Stop);
    if (checked.load() < names.size())
        return std::nullopt;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < names.size(); ++i)
        index.insert(names[i], i);
    std::vector<TFileCheck> checks;
    checks.reserve(size_t(fileNames.size()));
    for (const QString &name : fileNames)
        checks.push_back(results[size_t(index.value(name))]);
    return checks;
}

void RunWhileEventsTurn(const std::function<void()> &work)
{
    if (!OnApplicationThread()) {
        work();
        return;
    }
    QEventLoop loop;
    QThreadPool pool;
    pool.start([&] {
        work();
        // Queued, so it ends the loop even when the work is done before the loop begins.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    pool.waitForDone();
}

QString FileCheckText(const QString &fileName, TFileVerdict verdict)
{
    switch (verdict) {
    case TFileVerdict::Playable:
        break;
    case TFileVerdict::Missing:
        return QStringLiteral("Файл \"%1\" не существует!").arg(fileName);
    case TFileVerdict::NotRegular:
        return QStringLiteral("Файл \"%1\" не является обычным файлом!").arg(fileName);
    case TFileVerdict::Unplayable:
        return QStringLiteral("Файл \"%1\" неизвестного формата!").arg(fileName);
    case TFileVerdict::NoAnswer:
        return QStringLiteral("Файл \"%1\" не отвечает!").arg(fileName);
    }
    return {};
}
