#pragma once

#include "playlist/PlayListTables.h"

// Empties the schedule and fills it again from the file list: one row for every repetition of
// every active scheduled file, in order of start time, with gap rows for the stretches the
// constant list fills. The display of both tables is suspended meanwhile and the current row
// numbers are kept. Arming the alarm afterwards is the caller's business (TScheduler).
// A hand-edited RepCount whose 32-bit minute count k × Interval wraps may give fewer rows
// than walking every repetition would: past the 1,440th, wrapped repetitions are not walked.
void RebuildSchedule(TFileListTable &fileList, TScheduleTable &schedule);
