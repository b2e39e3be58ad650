#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a name refers to, asked with stat and symbolic links followed. Asking never opens the
// file: opening a FIFO waits for a writer, and opening a device may start it.
enum class TFileKind {
    Missing, // nothing of that name (a dangling link too), an empty name, or no access to it
    Regular,
    Folder,
    Other, // a FIFO, a device or a socket
};

TFileKind FileKindOf(const QString &fileName);

inline bool IsRegularFile(const QString &fileName)
{
    return FileKindOf(fileName) == TFileKind::Regular;
}

enum class TFileReadError {
    None,
    Missing,
    Folder,
    NotRegular, // refused without being opened
    TooLarge,   // over the limit at the start, or grown past it while being read
    Failed,     // it could not be opened or read; Reason says why
};

struct TFileReadResult
{
    TFileReadError Error = TFileReadError::None;
    QByteArray Bytes;
    QString Reason;
    bool Ok() const { return Error == TFileReadError::None; }
};

// The whole of a regular file of at most `maxBytes` bytes. The file is looked at before it is
// opened and again once it is open, so one put in its place in between is refused as well;
// nothing past the limit is ever held in memory.
TFileReadResult ReadRegularFile(const QString &fileName, qint64 maxBytes);
