/*
 * Writes play records to disk on a thread of its own, so that Append and SetPlaying do not wait
 * for the disk. Both only change TShared under its mutex and wake Run, which writes queued lines
 * in order and, once none are left, brings the file of the play on screen up to date. A line
 * leaves the queue only after it is written; a failure is retried after a pause. A play found in
 * that file at the start is queued for its day as aborted. Problems travel back through a list
 * that a timer empties on the object's own thread.
 */
#include "schedule/PlayLogWriter.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// All of `bytes` in one write; false with errno set when it fails or falls short.
bool WriteAll(int fd, const QByteArray &bytes)
{
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    if (written == bytes.size())
        return true;
    // A short write does not set errno, and the callers build their message from it, so it is
    // reported as a full disk.
    if (written >= 0)
        errno = ENOSPC;
    return false;
}

// A file that does not end with a line end lost its last line to a power cut: what follows the
// last line end goes.
bool CutBrokenTail(int fd)
{
    struct stat st
    {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (st.st_size == 0)
        return true;
    // Lines are short; a tail of 64 KiB without a line end is no log of ours anyway.
    const off_t from = st.st_size > 65536 ? st.st_size - 65536 : 0;
    // Only the end of the file is read. For 100000 bytes, `from` is 34464; with the last line end
    // at index 65000 of the tail, the file is cut to 34464 + 65001 = 99465 bytes.
    QByteArray tail(qsizetype(st.st_size - from), '\0');
    if (::pread(fd, tail.data(), size_t(tail.size()), from) != tail.size())
        return false;
    if (tail.endsWith('\n'))
        return true;
    const qsizetype lastEnd = tail.lastIndexOf('\n');
    return ::ftruncate(fd, from + (lastEnd < 0 ? 0 : lastEnd + 1)) == 0;
}

} // namespace

// Owned jointly by the writer and its thread, so it stays valid for a thread that is still stuck
// in a write after the writer is gone.
struct TPlayLogWriter::TShared
{
    struct TLine
    {
        QDate Day;
        QByteArray Bytes;
    };

    // Folder and KeepDays are set before the thread starts and not changed afterwards, so they are
    // read without the lock.
    QString Folder;
    int KeepDays = 0;
    // Guards the queue, the playing state, the flags and Problems. It is not held during file
    // work.
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<TLine> Queue;
    // Set when the playing file is out of date. Playing then holds the line to write, or nothing
    // when the file is to be removed.
    bool PlayingDue = false;
    std::optional<QByteArray> Playing;
    // PlayingDue is cleared before the file is written, so without this flag IdleNow would report
    // idle in the middle of that write.
    bool Busy = false;
    bool Quit = false;
    bool Finished = false;
    // Set from the first failure until a write succeeds, so that a lasting fault is reported once
    // and not at each retry.
    bool Failing = false;
    QStringList Problems;
    // PrunedOn and Opened are used only by the worker thread, and without the lock.
    QDate PrunedOn;
    // The day files appended to in this run, their tails already looked at.
    QSet<QDate> Opened;

    bool IdleNow() const { return Queue.empty() && !PlayingDue && !Busy; }
    QString PathOf(const QString &name) const { return QDir(Folder).filePath(name); }

    void Run();
    bool Write(const TLine &line, QString &reason);
    bool WritePlaying(const std::optional<QByteArray> &line, QString &reason);
    void RecoverPlaying();
    void Prune(const QDate &today);
};

bool TPlayLogWriter::TShared::Write(const TLine &line, QString &reason)
{
    if (!QDir().mkpath(Folder)) {
        reason = QStringLiteral("не удается создать папку");
        return false;
    }
    const QByteArray path = QFile::encodeName(PathOf(PlayLog::FileName(line.Day)));
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = ErrnoText(errno);
        return false;
    }
    // The tail is checked until a first append to that day succeeds. This comes before fstat
    // because the cut can leave the file empty, and it then needs its header again.
    bool ok = Opened.contains(line.Day) || CutBrokenTail(fd);
    struct stat st
    {};
    ok = ok && ::fstat(fd, &st) == 0;
    // A new file gets its header in the same write as its first line.
    ok = ok && WriteAll(fd, st.st_size == 0 ? PlayLog::Header() + line.Bytes : line.Bytes);
    if (!ok)
        reason = ErrnoText(errno);
    ::close(fd);
    if (ok)
        Opened.insert(line.Day);
    return ok;
}

bool TPlayLogWriter::TShared::WritePlaying(const std::optional<QByteArray> &line, QString &reason)
{
    const QString path = PathOf(PlayingFileName());
    if (!line) {
        // A file that is already gone counts as removed.
        if (QFile::remove(path) || !QFile::exists(path))
            return true;
        reason = QStringLiteral("не удается удалить %1").arg(path);
        return false;
    }
    if (!QDir().mkpath(Folder)) {
        reason = QStringLiteral("не удается создать папку");
        return false;
    }
    // Written under another name and then renamed over the old file, so a program killed midway
    // leaves either the old content or the whole new one, not a half-written line.
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray name = QFile::encodeName(temporary);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = ErrnoText(errno);
        return false;
    }
    bool ok = WriteAll(fd, PlayLog::Header() + *line);
    if (!ok)
        reason = ErrnoText(errno);
    ::close(fd);
    if (ok && ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        reason = ErrnoText(errno);
        ok = false;
    }
    return ok;
}

// Runs in the constructor before the thread exists, which is why it touches the queue without the
// lock.
void TPlayLogWriter::TShared::RecoverPlaying()
{
    QFile file(PathOf(PlayingFileName()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::vector<TPlayRecord> records = PlayLog::ParseText(file.readAll());
    file.close();
    for (TPlayRecord record : records) {
        const QDate day = PlayLog::LocalDay(record);
        // Killed between the play's line and letting it go: it is in its day already.
        QFile dayFile(PathOf(PlayLog::FileName(day)));
        bool recorded = false;
        if (dayFile.open(QIODevice::ReadOnly)) {
            for (const TPlayRecord &done : PlayLog::ParseText(dayFile.readAll()))
                recorded = recorded
                           || (done.StartedUtc == record.StartedUtc && done.File == record.File);
        }
        if (recorded)
            continue;
        record.End = TPlayEnd::Aborted;
        Queue.push_back({day, PlayLog::Line(record)});
    }
    // Removed only once the line is in its day's file: queued behind it.
    PlayingDue = true;
    Playing.reset();
}

void TPlayLogWriter::TShared::Prune(const QDate &today)
{
    if (PrunedOn == today)
        return;
    // Noted before the work, so the folder is gone through at most once per day, ahead of a line
    // being written.
    PrunedOn = today;
    if (KeepDays <= 0)
        return;
    const QStringList files = QDir(Folder).entryList({QStringLiteral("plays-*.csv")}, QDir::Files);
    for (const QString &name : files) {
        const QDate day = PlayLog::DayOfFileName(name);
        // With KeepDays 30, a file of 1 January is 30 days old on 31 January and stays; on 1
        // February it goes. Zero or less keeps everything.
        if (day.isValid() && day.daysTo(today) > KeepDays)
            QFile::remove(PathOf(name));
    }
}

void TPlayLogWriter::TShared::Run()
{
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Quit || !Queue.empty() || PlayingDue; });
        // On quitting, the queue is still written out unless writing already fails; a playing
        // state that is due gets one more round.
        if (Quit && (Queue.empty() || Failing) && !PlayingDue)
            break;
        Busy = true;
        bool ok = true;
        QString reason;
        if (!Queue.empty()) {
            // Copied because the lock is released for the write. Appends meanwhile go to the back
            // and only this thread removes lines, so the front is still this line afterwards.
            const TLine line = Queue.front();
            lock.unlock();
            Prune(QDate::currentDate());
            ok = Write(line, reason);
            lock.lock();
            if (ok)
                Queue.pop_front();
        } else {
            const std::optional<QByteArray> playing = Playing;
            // Cleared before the lock is released, so that a SetPlaying during the write sets it
            // again and is not lost.
            PlayingDue = false;
            lock.unlock();
            ok = WritePlaying(playing, reason);
            lock.lock();
            // The failed state is put back for a retry unless a newer one has arrived, which then
            // takes its place.
            if (!ok && !PlayingDue) {
                PlayingDue = true;
                Playing = playing;
            }
        }
        Busy = false;
        if (ok) {
            Failing = false;
        } else {
            if (!Failing) {
                Failing = true;
                Problems << QStringLiteral("Журнал показов в \"%1\" не записывается: %2. Показ "
                                           "продолжается, запись будет повторена.")
                                    .arg(Folder, reason);
            }
            if (Quit)
                break;
            // Only Quit ends the pause early; new lines do not, so a failing disk is not tried
            // again on every Append.
            Wake.wait_for(lock, std::chrono::milliseconds(RetryMSecs), [this] { return Quit; });
        }
        if (IdleNow())
            Idle.notify_all();
    }
    Finished = true;
    Idle.notify_all();
}

TPlayLogWriter::TPlayLogWriter(const QString &folder, int keepDays, QObject *parent)
    : QObject(parent)
    , FFolder(folder)
    , FShared(std::make_shared<TShared>())
{
    FShared->Folder = folder;
    FShared->KeepDays = keepDays;
    // Must come before the thread starts: the recovered lines then stand ahead of anything
    // appended later.
    FShared->RecoverPlaying();
    std::thread([shared = FShared] { shared->Run(); }).detach();
    FProblems.setInterval(500);
    connect(&FProblems, &QTimer::timeout, this, &TPlayLogWriter::TellProblems);
    FProblems.start();
}

TPlayLogWriter::~TPlayLogWriter()
{
    // The wait releases the mutex, which lets the worker drain the queue and set Finished.
    std::unique_lock lock(FShared->Mutex);
    FShared->Quit = true;
    FShared->Wake.notify_all();
    // A write that never returns (a share gone) keeps its thread, not the program.
    FShared->Idle.wait_for(lock, std::chrono::seconds(1), [this] { return FShared->Finished; });
}

void TPlayLogWriter::Append(const TPlayRecord &record, const QDate &day)
{
    const std::lock_guard lock(FShared->Mutex);
    // The caller chooses the day, and with it the file; it is not worked out from the record here.
    FShared->Queue.push_back({day, PlayLog::Line(record)});
    FShared->Wake.notify_all();
}

void TPlayLogWriter::SetPlaying(const std::optional<TPlayRecord> &record)
{
    const std::lock_guard lock(FShared->Mutex);
    // Only the latest state is kept: one that has not been written yet is simply replaced.
    FShared->PlayingDue = true;
    FShared->Playing = record ? std::optional<QByteArray>(PlayLog::Line(*record)) : std::nullopt;
    FShared->Wake.notify_all();
}

bool TPlayLogWriter::Flush(int msecs)
{
    // False means that time ran out with work left, as happens while writing fails, since the
    // lines stay queued.
    std::unique_lock lock(FShared->Mutex);
    return FShared->Idle.wait_for(
            lock, std::chrono::milliseconds(msecs), [this] { return FShared->IdleNow(); });
}

void TPlayLogWriter::TellProblems()
{
    QStringList problems;
    {
        const std::lock_guard lock(FShared->Mutex);
        // Taken out under the lock but emitted after it is released, so a slot may call Append
        // without locking the mutex twice.
        problems.swap(FShared->Problems);
    }
    for (const QString &problem : std::as_const(problems))
        emit Problem(problem);
}
