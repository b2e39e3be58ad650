#pragma once

#include "playlist/Settings.h"

#include <optional>

// The background colours of the rows of the two grids, from the row's own fields and what is
// playing. Empty: the grid's ordinary background.

// What the sequencer has on screen, as far as the colours care.
struct TPlaybackMark
{
    bool Playing = false;
    int CurFileID = 0;
    int CurScheduleID = 0;
};

// A row of the file list: the playing row first, then scheduled or constant-list rows.
std::optional<TColor> FileRowColor(int fileID,
                                   bool schedule,
                                   const TPlaybackMark &playback,
                                   const TSettings &settings);

// A row of the schedule: the row in effect while playing first, then scheduled rows (a file)
// or gap rows (FileID 0).
std::optional<TColor> ScheduleRowColor(int scheduleID,
                                       int fileID,
                                       const TPlaybackMark &playback,
                                       const TSettings &settings);
