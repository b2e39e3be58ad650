#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

// Things in a file's place that a player must not trust: a FIFO, a socket, a file whose open
// stalls as one on a dead network share does, a file far too large. For tests of the code that
// refuses or outwaits them.
namespace HostileFiles {

// A FIFO that nobody writes to. Code under test must refuse it without opening it. Should it
// open it after all, the open would wait for a writer for ever; a watchdog then keeps opening
// and closing the other end, so the open returns (and reads an empty file), the test fails and
// the suite goes on.
class TFifo final
{
public:
    explicit TFifo(const QString &path, std::chrono::seconds patience = std::chrono::seconds(10))
        : FPath(path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << name.constData() << ": " << std::strerror(errno);
            return;
        }
        FWatchdog = std::thread([this, name, patience] {
            std::unique_lock lock(FMutex);
            if (FChanged.wait_for(lock, patience, [this] { return FDone; }))
                return;
            FOpened = true;
            while (!FChanged.wait_for(
                    lock, std::chrono::milliseconds(50), [this] { return FDone; })) {
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        });
    }

    ~TFifo()
    {
        if (!FWatchdog.joinable())
            return;
        {
            const std::lock_guard lock(FMutex);
            FDone = true;
        }
        FChanged.notify_all();
        FWatchdog.join();
        if (FOpened)
            ADD_FAILURE() << "the FIFO " << FPath.toStdString() << " was opened and waited on";
    }

    TFifo(const TFifo &) = delete;
    TFifo &operator=(const TFifo &) = delete;

    const QString &Path() const { return FPath; }

private:
    QString FPath;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FDone = false;
    bool FOpened = false;
    std::thread FWatchdog;
};

// A Unix socket's name in the file system; nothing listens on it.
inline bool MakeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound
            = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A file of `size` bytes that takes no room on disk: every byte reads as zero.
inline bool MakeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A regular file whose open() stalls, as one on a network share that stopped answering does:
// a write lease held here makes every other open of it wait until Release(), or until the
// kernel breaks the lease (/proc/sys/fs/lease-break-time, 45 s by default). stat still answers.
// Where the file system grants no lease, IsStalled() is false and the test should be skipped.
class TStalledFile final
{
public:
    TStalledFile(const QString &path, const QByteArray &bytes)
        : FPath(path)
    {
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                ADD_FAILURE() << "cannot write " << path.toStdString();
                return;
            }
        }
        // Breaking the lease signals its holder, and SIGIO would end the test program.
        std::signal(SIGIO, SIG_IGN);
        // Close-on-exec: a child process holding the descriptor would hold the lease too.
        FFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (FFd >= 0 && ::fcntl(FFd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TStalledFile() { Release(); }

    TStalledFile(const TStalledFile &) = delete;
    TStalledFile &operator=(const TStalledFile &) = delete;

    bool IsStalled() const { return FFd >= 0; }
    const QString &Path() const { return FPath; }
    // Whether something has tried to open it meanwhile, and waits: its lease is being broken.
    bool OpenTried() const { return FFd >= 0 && ::fcntl(FFd, F_GETLEASE) != F_WRLCK; }

    // Waiting opens go on.
    void Release()
    {
        if (FFd < 0)
            return;
        ::fcntl(FFd, F_SETLEASE, F_UNLCK);
        ::close(FFd);
        FFd = -1;
    }

private:
    QString FPath;
    int FFd = -1;
};

} // namespace HostileFiles
