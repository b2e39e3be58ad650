#pragma once

#include "playlist/ClipList.h"
#include "schedule/DaySchedule.h"

#include <vector>

// The day's schedule made from the clip list: one row for every repetition of every active
// scheduled clip, in order of start time, with gap rows for the stretches the constant list
// fills. Rows are numbered (ScheduleID) 1, 2, ... in the order they are made: scheduled rows in
// list and repetition order, then the gaps between them, the leading gap, the trailing gap.
// Arming the alarm afterwards is the caller's business (TSequencer::RebuildSchedule).
// A hand-edited RepCount whose 32-bit minute count k × Interval wraps may give fewer rows
// than walking every repetition would: past the 1,440th, wrapped repetitions are not walked.
std::vector<TScheduleRow> BuildSchedule(const TClipList &clips);
