#include "base/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

TFileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return TFileKind::Regular;
    if (S_ISDIR(mode))
        return TFileKind::Folder;
    return TFileKind::Other;
}

TFileReadResult Refusal(TFileReadError error, const QString &reason = {})
{
    TFileReadResult result;
    result.Error = error;
    result.Reason = reason;
    return result;
}

TFileReadResult Failure(int error)
{
    return Refusal(TFileReadError::Failed, qt_error_string(error));
}

TFileReadError ErrorOf(TFileKind kind)
{
    switch (kind) {
    case TFileKind::Missing:
        return TFileReadError::Missing;
    case TFileKind::Folder:
        return TFileReadError::Folder;
    case TFileKind::Other:
        return TFileReadError::NotRegular;
    case TFileKind::Regular:
        break;
    }
    return TFileReadError::None;
}

class TDescriptor final
{
public:
    explicit TDescriptor(int fd)
        : FFd(fd)
    {}
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

} // namespace

TFileKind FileKindOf(const QString &fileName)
{
    if (fileName.isEmpty())
        return TFileKind::Missing;
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return TFileKind::Missing;
    return KindOf(info.st_mode);
}

TFileReadResult ReadRegularFile(const QString &fileName, qint64 maxBytes)
{
    const TFileReadError refused = ErrorOf(FileKindOf(fileName));
    if (refused != TFileReadError::None)
        return Refusal(refused);

    // Without O_NONBLOCK a FIFO put in the file's place after the look above would hold the
    // open until someone writes to it.
    const TDescriptor file(
            ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return Failure(errno);
    struct stat info;
    if (::fstat(file.Get(), &info) != 0)
        return Failure(errno);
    const TFileReadError opened = ErrorOf(KindOf(info.st_mode));
    if (opened != TFileReadError::None)
        return Refusal(opened);
    if (info.st_size > maxBytes)
        return Refusal(TFileReadError::TooLarge);
    // Reads of a regular file wait for the disk whatever the flag says; a file system that
    // honoured it would answer "try again" instead.
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);

    // The size is only a hint: the file may grow or shrink while it is read, and files such as
    // those under /proc say 0 and have more. One byte past the limit tells a file that grew.
    constexpr qint64 Piece = 64 * 1024;
    TFileReadResult result;
    result.Bytes.reserve(qsizetype(std::min(qint64(info.st_size), maxBytes) + 1));
    for (;;) {
        const qsizetype start = result.Bytes.size();
        const qint64 room = maxBytes + 1 - start;
        result.Bytes.resize(start + qsizetype(std::min(room, Piece)));
        const ssize_t read = ::read(
                file.Get(), result.Bytes.data() + start, size_t(result.Bytes.size() - start));
        if (read < 0) {
            result.Bytes.resize(start);
            if (errno == EINTR)
                continue;
            return Failure(errno);
        }
        result.Bytes.resize(start + read);
        if (read == 0)
            return result;
        if (result.Bytes.size() > maxBytes)
            return Refusal(TFileReadError::TooLarge);
    }
}
