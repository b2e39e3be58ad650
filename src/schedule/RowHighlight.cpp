/*
 * Chooses a grid row's colour in two steps: the current-row colour if something is playing and
 * that highlight is on, otherwise the colour of the row's kind from KindColor. A kind whose
 * highlight is off gives no colour.
 */
#include "schedule/RowHighlight.h"

namespace {

std::optional<TColor> KindColor(bool scheduled, const TSettings &settings)
{
    if (scheduled)
        return settings.HLTime ? std::optional(settings.HLTimeColor) : std::nullopt;
    return settings.HLConstant ? std::optional(settings.HLConstantColor) : std::nullopt;
}

} // namespace

std::optional<TColor> FileRowColor(int fileID,
                                   bool schedule,
                                   const TPlaybackMark &playback,
                                   const TSettings &settings)
{
    if (playback.Playing && settings.HLCurrent && fileID == playback.CurFileID)
        return settings.HLCurrentColor;
    return KindColor(schedule, settings);
}

std::optional<TColor> ScheduleRowColor(int scheduleID,
                                       int fileID,
                                       const TPlaybackMark &playback,
                                       const TSettings &settings)
{
    // Matched by schedule ID, not file ID: a file repeated through the day has many rows, and just
    // one is current.
    if (playback.Playing && settings.HLCurrent && scheduleID == playback.CurScheduleID)
        return settings.HLCurrentColor;
    return KindColor(fileID != 0, settings);
}
