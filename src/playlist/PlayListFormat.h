#pragma once

#include "playlist/PlayList.h"
#include "base/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// The *.apl text: an object-notation description of one TPlayList with its items.

// The whole file text, byte for byte as the program writes it (CRLF line ends, ASCII only).
QByteArray WritePlayListText(const TPlayList &playList);
// The same text written to a device piece by piece; false when the device refuses a write.
bool WritePlayListText(const TPlayList &playList, QIODevice &device);

// A new playlist, or the error message of the first fault found (with its line number where
// the fault is one of syntax). A failed read returns no playlist at all.
TResult<std::unique_ptr<TPlayList>> ReadPlayListText(const QByteArray &text);

enum class TPlayListSaveError {
    None,
    CannotCreate, // the file (or its temporary sibling) could not be created
    WriteFailed,  // created, but writing or replacing the old file failed
    NotRegular,   // a FIFO, a device or a socket stands in the file's place
};

struct TPlayListSaveResult
{
    TPlayListSaveError Error = TPlayListSaveError::None;
    // For CannotCreate: "Cannot create file \"{path}\". {reason}"; for WriteFailed the
    // system's reason; for NotRegular PlayListLoadText::NotRegular. Empty on success.
    QString Message;
    bool Ok() const { return Error == TPlayListSaveError::None; }
};

// Writes to a temporary file in the target's folder and replaces the target only when the
// whole text is on disk, so a failed save never damages the previous file. Something in the
// target's place that is not a file is left alone: replacing it would break whatever reads
// it, and writing into it could wait for ever.
TPlayListSaveResult SavePlayListFile(const QString &fileName, const TPlayList &playList);

enum class TPlayListLoadError {
    None,
    NotFound,   // no such file
    NotRegular, // a folder, a FIFO, a device or a socket: refused without being opened
    TooLarge,   // over MaxPlayListBytes, found before reading or while reading
    CannotOpen, // exists but cannot be opened or read
    Format,     // read, but the text is not a valid playlist; Message holds the reader's text
};

// About 300,000 items, far more than anyone plays in a day. A bigger file is not a playlist,
// and reading it whole could take all the memory there is.
inline constexpr qint64 MaxPlayListBytes = 64 * 1024 * 1024;

struct TPlayListLoadResult
{
    TPlayListLoadError Error = TPlayListLoadError::None;
    QString Message;
    std::unique_ptr<TPlayList> PlayList;
    bool Ok() const { return Error == TPlayListLoadError::None; }
};

TPlayListLoadResult LoadPlayListFile(const QString &fileName);
