#pragma once

#include <QIODevice>
#include <QStringList>

// seansor-cli: checks playlists and video files from a terminal with the same core and media
// probe the player uses. Exit codes: 0 success (`probe` always, whatever the files; `check`
// only when every item's file plays and a constant-list item plays), 1 a playlist that cannot
// be read, the problems `check` found, or no play log for `plays` to report, 2 a usage error.
namespace Cli {

enum ExitCode : int { Success = 0, Unreadable = 1, Problems = 1, NoPlayLog = 1, Usage = 2 };

// `arguments` without the program name. Everything is written as UTF-8 with LF line ends,
// except `format`, which writes exactly the bytes a save would. `probe` writes each file's
// line as soon as it has it, in one write; a file that gives no answer within the probe's
// deadline is a "fail" line with the reason on `err`. `check` writes its lines, its problems and
// its summary on `out`, once every file is checked. A playlist that is not a regular file,
// or is too large, is refused with its message on `err` before it is opened. `plays` reports
// the play log of a span of days: an aligned table for a person, or CSV with CR LF as the log
// itself has.
int Run(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace Cli
