#pragma once

#include "playlist/PlayListTables.h"

// Empties the schedule and fills it again from the file list: one row for every repetition of
// every active scheduled file, in order of start time, with gap rows for the stretches the
// constant list fills. The file list is only read: its cursor, its state (an edit the operator
// has not posted stays unposted) and its listeners are left alone. The schedule's display is
// suspended meanwhile and its cursor comes back to the same row number. Arming the alarm
// afterwards is the caller's business (TSequencer::RebuildSchedule).
// A hand-edited RepCount whose 32-bit minute count k × Interval wraps may give fewer rows
// than walking every repetition would: past the 1,440th, wrapped repetitions are not walked.
void RebuildSchedule(const TFileListTable &fileList, TScheduleTable &schedule);
