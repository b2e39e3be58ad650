#pragma once

#include "playlist/ClipList.h"
#include "playlist/PlayListFormat.h"

#include <QString>

#include <functional>

// What the media probe makes of a file.
enum class TPlayability {
    Playable,
    Unplayable,
    NoAnswer, // the probe gave up waiting for the file: its share may have stalled
};

// What loading a playlist file into the file rows asks of the world outside the core.
struct TPlayListLoadChecks
{
    // Asked only of regular files. Unset, every regular file counts as playable.
    std::function<TPlayability(const QString &fileName)> IsPlayable;
    // Each message for the operator, in the order they arise.
    std::function<void(const QString &message)> Report;
};

// Reads a playlist file into the file rows: items whose file is missing, is not a regular
// file, cannot be played or does not answer the probe are left out, each with its message. On
// failure the rows are left as they were and the reasons have been reported. The schedule is
// the caller's to rebuild.
bool LoadPlayListRows(const QString &fileName,
                      TClipList &fileList,
                      const TPlayListLoadChecks &checks);

// The messages, for callers that report them differently.
namespace PlayListLoadText {
// The playlist file.
QString NotFound(const QString &fileName);
QString NotRegular(const QString &fileName);
QString TooLarge(const QString &fileName);
QString CannotOpen();
QString CannotRead();
// An item's file.
QString FileMissing(const QString &fileName);
QString FileNotRegular(const QString &fileName);
QString UnknownFormat(const QString &fileName);
QString NotAnswering(const QString &fileName);
// Why a playlist file could not be read: the message of its load error (for a text that is
// no playlist, the reader's own). Empty when it was read.
QString LoadError(const QString &fileName, const TPlayListLoadResult &loaded);
} // namespace PlayListLoadText
