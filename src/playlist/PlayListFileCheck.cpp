#include "PlayListFileCheck.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
    return TFileVerdict::Unplayable;
}

bool OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

} // namespace

QHash<QString, TFileVerdict> CheckPlayListFiles(const QStringList &fileNames,
                                                const TFileCheckOptions &options)
{
    QStringList names;
    QHash<QString, TFileVerdict> verdicts;
    for (const QString &name : fileNames) {
        if (!verdicts.contains(name)) {
            verdicts.insert(name, TFileVerdict::Missing);
            names.append(name);
        }
    }
    const int total = int(names.size());
    if (total == 0)
        return verdicts;

    // Each worker takes the next unchecked name and writes only its own slot, so the slots
    // need no lock; `checked` tells the waiting thread when all are written.
    std::vector<TFileVerdict> results(size_t(total), TFileVerdict::Missing);
    std::atomic<int> next{0};
    std::atomic<int> checked{0};
    // Made only where it can run: without an application it would complain.
    std::optional<QEventLoop> loop;
    if (OnApplicationThread())
        loop.emplace();
    {
        QThreadPool pool;
        const int threads = std::clamp(options.Threads, 1, total);
        pool.setMaxThreadCount(threads);
        for (int t = 0; t < threads; ++t) {
            pool.start([&] {
                for (int i = next++; i < total; i = next++) {
                    results[size_t(i)] = CheckFile(names[i], options);
                    if (++checked == total && loop)
                        QMetaObject::invokeMethod(&*loop, &QEventLoop::quit, Qt::QueuedConnection);
                }
            });
        }

        if (loop) {
            QElapsedTimer elapsed;
            elapsed.start();
            QTimer progress;
            progress.setInterval(ProgressIntervalMs);
            QObject::connect(&progress, &QTimer::timeout, &*loop, [&] {
                if (options.Progress && elapsed.elapsed() >= options.ProgressDelayMs)
                    options.Progress(checked.load(), total);
            });
            progress.start();
            // The operator's clicks and keys wait: a command started in the middle of a load
            // would act on rows that are about to be replaced.
            loop->exec(QEventLoop::ExcludeUserInputEvents);
        }
        pool.waitForDone();
    }

    for (int i = 0; i < total; ++i)
        verdicts[names[i]] = results[size_t(i)];
    return verdicts;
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
