#pragma once

#include <QIODevice>
#include <QStringList>

// seansor-cli: checks playlists and video files from a terminal with the same core and media
// probe the player uses. Exit codes: 0 success (`probe` always, whatever the files), 1 a
// playlist that cannot be read, 2 a usage error.
namespace Cli {

enum ExitCode : int { Success = 0, Unreadable = 1, Usage = 2 };

// `arguments` without the program name. Everything is written as UTF-8 with LF line ends,
// except `format`, which writes exactly the bytes a save would.
int Run(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace Cli
