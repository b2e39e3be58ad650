#include "schedule/ReportWriter.h"

#include "base/RegularFile.h"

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
#include <map>
#include <mutex>
#include <set>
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
    QByteArray tail(qsizetype(st.st_size - from), '\0');
    if (::pread(fd, tail.data(), size_t(tail.size()), from) != tail.size())
        return false;
    if (tail.endsWith('\n'))
        return true;
    const qsizetype lastEnd = tail.lastIndexOf('\n');
    return ::ftruncate(fd, from + (lastEnd < 0 ? 0 : lastEnd + 1)) == 0;
}

// The records of a log file of ours; nothing for one that is missing, not a regular file (a
// device put in its place) or far larger than a day's plays make.
std::vector<TPlayRecord> ReadLog(const QString &path)
{
    const TFileReadResult file = ReadRegularFile(path, PlayLog::MaxFileBytes);
    return file.Ok() ? PlayLog::ParseText(file.Bytes) : std::vector<TPlayRecord>{};
}

} // namespace

struct TReportWriter::TShared
{
    struct TLine
    {
        QDate Day;
        QByteArray Bytes;
        // The planned second of a scheduled run; -1 for a loop play.
        int Planned = -1;
        // A missed run: dropped when its day has a line for its second already.
        bool UnlessPlanned = false;
        TPlayEnd End = TPlayEnd::Completed;
    };
    // What each day's file holds as written, under the mutex: the planned seconds it has a
    // line for, and its counts. A day is read from its file the first time a line goes to it
    // (today's at the start); only the days around the latest are kept.
    struct TDay
    {
        QSet<int> Planned;
        TDayCounts Counts;
    };
    std::map<QDate, TDay> Days;

    // Read and changed by the writing thread only; MoveTo hands it NewFolder.
    QString Folder;
    std::optional<QString> NewFolder;
    int KeepDays = 0;
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<TLine> Queue;
    // Files to replace, the newest content for each name, and files to touch.
    std::map<QString, std::function<QByteArray()>> Files;
    std::set<QString> Touches;
    bool PlayingDue = false;
    std::optional<QByteArray> Playing;
    bool Busy = false;
    // What a killed run left behind has been looked at.
    bool Recovered = false;
    bool Quit = false;
    bool Finished = false;
    bool Failing = false;
    QStringList Problems;
    QDate PrunedOn;
    // The day files appended to in this run, their tails already looked at.
    QSet<QDate> Opened;

    bool Due() const { return !Queue.empty() || PlayingDue || !Files.empty() || !Touches.empty(); }
    bool IdleNow() const { return Recovered && !Due() && !Busy; }
    QString PathOf(const QString &name) const { return QDir(Folder).filePath(name); }

    void Run();
    // False with the reason when it cannot.
    bool Write(const TLine &line, QString &reason);
    // The counts of a day's file as it stands, read unlocked, kept locked.
    // Days[day] read from its file unless known, the file read unlocked.
    void KnowDay(const QDate &day, std::unique_lock<std::mutex> &lock);
    bool WritePlaying(const std::optional<QByteArray> &line, QString &reason);
    bool Replace(const QString &name, const QByteArray &bytes, QString &reason);
    bool TouchFile(const QString &name, QString &reason);
    // The lines of a play that a killed run left in "playing.csv" and its day does not have.
    std::vector<TLine> RecoverPlaying();
    void Prune(const QDate &today);
};

void TReportWriter::TShared::KnowDay(const QDate &day, std::unique_lock<std::mutex> &lock)
{
    if (Days.count(day))
        return;
    lock.unlock();
    TDay known;
    for (const TPlayRecord &r : ReadLog(PathOf(PlayLog::FileName(day)))) {
        known.Counts.Add(r.End);
        if (r.Kind == TPlayKind::Scheduled && r.PlannedSecond >= 0)
            known.Planned.insert(r.PlannedSecond);
    }
    lock.lock();
    for (auto it = Days.begin(); it != Days.end();)
        it = qAbs(it->first.daysTo(day)) > 2 ? Days.erase(it) : std::next(it);
    Days[day] = known;
}

bool TReportWriter::TShared::Write(const TLine &line, QString &reason)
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

bool TReportWriter::TShared::WritePlaying(const std::optional<QByteArray> &line, QString &reason)
{
    const QString path = PathOf(PlayingFileName());
    if (!line) {
        if (QFile::remove(path) || !QFile::exists(path))
            return true;
        reason = QStringLiteral("не удается удалить %1").arg(path);
        return false;
    }
    return Replace(PlayingFileName(), PlayLog::Header() + *line, reason);
}

bool TReportWriter::TShared::Replace(const QString &name, const QByteArray &bytes, QString &reason)
{
    if (!QDir().mkpath(Folder)) {
        reason = QStringLiteral("не удается создать папку");
        return false;
    }
    const QString path = PathOf(name);
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = ErrnoText(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok)
        reason = ErrnoText(errno);
    ::close(fd);
    if (ok && ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        reason = ErrnoText(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temporaryName.constData());
    return ok;
}

bool TReportWriter::TShared::TouchFile(const QString &name, QString &reason)
{
    if (!QDir().mkpath(Folder)) {
        reason = QStringLiteral("не удается создать папку");
        return false;
    }
    const QByteArray path = QFile::encodeName(PathOf(name));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::futimens(fd, nullptr) != 0) {
        reason = ErrnoText(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

std::vector<TReportWriter::TShared::TLine> TReportWriter::TShared::RecoverPlaying()
{
    std::vector<TLine> lines;
    for (TPlayRecord record : ReadLog(PathOf(PlayingFileName()))) {
        const QDate day = PlayLog::LocalDay(record);
        // Killed between the play's line and letting it go: it is in its day already.
        bool recorded = false;
        for (const TPlayRecord &done : ReadLog(PathOf(PlayLog::FileName(day))))
            recorded = recorded || PlayLog::SamePlay(done, record);
        if (recorded)
            continue;
        record.End = TPlayEnd::Aborted;
        lines.push_back({day, PlayLog::Line(record), record.PlannedSecond, false, record.End});
    }
    return lines;
}

void TReportWriter::TShared::Prune(const QDate &today)
{
    if (PrunedOn == today)
        return;
    PrunedOn = today;
    if (KeepDays <= 0)
        return;
    const QStringList files = QDir(Folder).entryList({QStringLiteral("plays-*.csv")}, QDir::Files);
    for (const QString &name : files) {
        const QDate day = PlayLog::DayOfFileName(name);
        if (day.isValid() && day.daysTo(today) > KeepDays)
            QFile::remove(PathOf(name));
    }
}

void TReportWriter::TShared::Run()
{
    std::unique_lock lock(Mutex);
    lock.unlock();
    std::vector<TLine> recovered = RecoverPlaying();
    lock.lock();
    Queue.insert(Queue.begin(), recovered.begin(), recovered.end());
    // The file left behind goes once its lines are in their day: written behind them. A play
    // that started meanwhile replaces it anyway.
    if (!PlayingDue) {
        PlayingDue = true;
        Playing.reset();
    }
    KnowDay(QDate::currentDate(), lock);
    Recovered = true;
    for (;;) {
        Wake.wait(lock, [this] { return Quit || Due(); });
        if (NewFolder) {
            Folder = *NewFolder;
            NewFolder.reset();
            Opened.clear();
            Days.clear();
            PrunedOn = QDate();
        }
        if (Quit && (!Due() || Failing))
            break;
        Busy = true;
        bool ok = true;
        QString reason;
        if (!Queue.empty()) {
            const TLine line = Queue.front();
            KnowDay(line.Day, lock);
            // A missed run its day has a line for already is not written again.
            if (line.UnlessPlanned && Days[line.Day].Planned.contains(line.Planned)) {
                Queue.pop_front();
            } else {
                lock.unlock();
                Prune(QDate::currentDate());
                ok = Write(line, reason);
                lock.lock();
                if (ok) {
                    Queue.pop_front();
                    TDay &day = Days[line.Day];
                    day.Counts.Add(line.End);
                    if (line.Planned >= 0)
                        day.Planned.insert(line.Planned);
                }
            }
        } else if (PlayingDue) {
            const std::optional<QByteArray> playing = Playing;
            PlayingDue = false;
            lock.unlock();
            ok = WritePlaying(playing, reason);
            lock.lock();
            if (!ok && !PlayingDue) {
                PlayingDue = true;
                Playing = playing;
            }
        } else if (!Files.empty()) {
            auto [name, content] = *Files.begin();
            Files.erase(Files.begin());
            lock.unlock();
            ok = Replace(name, content ? content() : QByteArray(), reason);
            lock.lock();
            // Tried again unless a newer content came meanwhile.
            if (!ok)
                Files.try_emplace(name, std::move(content));
        } else {
            const QString name = *Touches.begin();
            Touches.erase(Touches.begin());
            lock.unlock();
            ok = TouchFile(name, reason);
            lock.lock();
            if (!ok)
                Touches.insert(name);
        }
        Busy = false;
        if (ok) {
            Failing = false;
        } else {
            if (!Failing) {
                Failing = true;
                Problems << QStringLiteral("Отчеты в \"%1\" не записываются: %2. Показ "
                                           "продолжается, запись будет повторена.")
                                    .arg(Folder, reason);
            }
            if (Quit)
                break;
            Wake.wait_for(lock, std::chrono::milliseconds(RetryMSecs), [this] { return Quit; });
        }
        if (IdleNow())
            Idle.notify_all();
    }
    Finished = true;
    Idle.notify_all();
}

TReportWriter::TReportWriter(const QString &folder, int keepDays, QObject *parent)
    : QObject(parent)
    , FShared(std::make_shared<TShared>())
{
    FShared->Folder = folder;
    FShared->KeepDays = keepDays;
    std::thread([shared = FShared] { shared->Run(); }).detach();
    FProblems.setInterval(500);
    connect(&FProblems, &QTimer::timeout, this, &TReportWriter::TellProblems);
    FProblems.start();
}

TReportWriter::~TReportWriter()
{
    std::unique_lock lock(FShared->Mutex);
    FShared->Quit = true;
    FShared->Wake.notify_all();
    // A write that never returns (a share gone) keeps its thread, not the program.
    FShared->Idle.wait_for(lock, std::chrono::seconds(1), [this] { return FShared->Finished; });
}

void TReportWriter::Append(const TPlayRecord &record, const QDate &day)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->Queue.push_back({day, PlayLog::Line(record), record.PlannedSecond, false, record.End});
    FShared->Wake.notify_all();
}

void TReportWriter::AppendMissed(const TPlayRecord &record, const QDate &day)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->Queue.push_back({day, PlayLog::Line(record), record.PlannedSecond, true, record.End});
    FShared->Wake.notify_all();
}

void TReportWriter::SetPlaying(const std::optional<TPlayRecord> &record)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->PlayingDue = true;
    FShared->Playing = record ? std::optional<QByteArray>(PlayLog::Line(*record)) : std::nullopt;
    FShared->Wake.notify_all();
}

void TReportWriter::ReplaceFile(const QString &name, std::function<QByteArray()> content)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->Files.insert_or_assign(name, std::move(content));
    FShared->Wake.notify_all();
}

void TReportWriter::Touch(const QString &name)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->Touches.insert(name);
    FShared->Wake.notify_all();
}

void TReportWriter::MoveTo(const QString &folder)
{
    const std::lock_guard lock(FShared->Mutex);
    FShared->NewFolder = folder;
    FShared->Wake.notify_all();
}

std::function<TReportWriter::TDayCounts(const QDate &)> TReportWriter::CountsReader() const
{
    return [shared = FShared](const QDate &day) {
        const std::lock_guard lock(shared->Mutex);
        const auto it = shared->Days.find(day);
        return it == shared->Days.end() ? TDayCounts() : it->second.Counts;
    };
}

void TReportWriter::TDayCounts::Add(TPlayEnd end)
{
    if (end == TPlayEnd::Missed) {
        ++Missed;
    } else if (end != TPlayEnd::Playing) {
        ++Plays;
        Failures += end == TPlayEnd::Failed;
    }
}

QString TReportWriter::Folder() const
{
    const std::lock_guard lock(FShared->Mutex);
    return FShared->NewFolder.value_or(FShared->Folder);
}

bool TReportWriter::Flush(int msecs)
{
    std::unique_lock lock(FShared->Mutex);
    return FShared->Idle.wait_for(
            lock, std::chrono::milliseconds(msecs), [this] { return FShared->IdleNow(); });
}

void TReportWriter::TellProblems()
{
    QStringList problems;
    {
        const std::lock_guard lock(FShared->Mutex);
        problems.swap(FShared->Problems);
    }
    for (const QString &problem : std::as_const(problems))
        emit Problem(problem);
}
