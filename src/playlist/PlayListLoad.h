#pragma once

#include "playlist/ClipListOwner.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayListFormat.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The items of a playlist whose files can be played, in item order, and the message for each
// one left out (its file missing, not a regular file, unplayable or not answering), in the
// same order. The files are checked with CheckFiles, each once; nothing when the check was
// stopped.
struct TCheckedClips
{
    std::vector<TClip> Clips;
    QStringList Problems;
    // Every item's answer, kept or not, in item order.
    std::vector<TFileCheck> Checks;
};
std::optional<TCheckedClips> CheckPlayListClips(const TPlayList &playList,
                                                IMediaProbe *probe,
                                                const TCheckFilesOptions &options = {});

// What loading a playlist file asks of the world outside the core.
struct TPlayListLoadChecks
{
    // Asked of every regular file the list names (see CheckFiles); null, every regular file
    // counts as playable.
    IMediaProbe *Probe = nullptr;
    // Each message for the operator, in the order they arise.
    std::function<void(const QString &message)> Report;
};

// Reads a playlist file and hands the items CheckPlayListClips keeps to the rows' owner; each
// item left out is reported once the owner has them (it rebuilds what follows the rows first,
// so a report never meets the old rows). On failure the owner is not called and the reasons
// have been reported.
bool LoadPlayListRows(const QString &fileName,
                      IClipListOwner &owner,
                      const TPlayListLoadChecks &checks);

// The messages, for callers that report them differently.
namespace PlayListLoadText {
// The playlist file.
QString NotFound(const QString &fileName);
QString NotRegular(const QString &fileName);
QString TooLarge(const QString &fileName);
QString CannotOpen();
QString CannotRead();
// Why a playlist file could not be read: the message of its load error (for a text that is
// no playlist, the reader's own). Empty when it was read.
QString LoadError(const QString &fileName, const TPlayListLoadResult &loaded);
} // namespace PlayListLoadText
