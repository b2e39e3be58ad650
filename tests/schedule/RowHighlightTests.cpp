/*
 * Checks the background colour chosen for a file row and for a schedule row against one table of
 * cases. For each case the loop turns its switch into settings, asks both colour functions with
 * the same playback mark, and compares the answers with the expected colours. An expected colour
 * without a value stands for a row that gets no highlight. The table also pins the order of the
 * rules: the playing colour wins over the colour of the row's kind.
 */
#include "schedule/RowHighlight.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Colours that cannot be mistaken for one another or for the defaults.
TSettings Colours()
{
    TSettings s;
    s.HLCurrentColor = 0x000001;
    s.HLTimeColor = 0x000002;
    s.HLConstantColor = 0x000003;
    return s;
}

// The same numbers as Colours sets; change both together, or each expectation on that colour
// fails.
constexpr TColor Current = 0x000001;
constexpr TColor Time = 0x000002;
constexpr TColor Constant = 0x000003;

// All leaves the three highlights on; each other value turns off just one.
enum class TSwitch { All, NoCurrent, NoTime, NoConstant };

TSettings With(TSwitch off)
{
    TSettings s = Colours();
    // Each flag is true unless its own switch was named: NoTime gives HLCurrent true, HLTime
    // false, HLConstant true.
    s.HLCurrent = off != TSwitch::NoCurrent;
    s.HLTime = off != TSwitch::NoTime;
    s.HLConstant = off != TSwitch::NoConstant;
    return s;
}

struct TCase
{
    const char *Name;
    TSwitch Off;
    TPlaybackMark Playback;
    // File row: FileID, Schedule. Schedule row: ScheduleID, FileID (0 for a gap).
    int FileID;
    bool Schedule;
    std::optional<TColor> FileColour;
    int ScheduleID;
    int ScheduleFileID;
    std::optional<TColor> ScheduleColour;
};

TEST(RowHighlight, FirstMatchingRuleGivesTheBackground)
{
    // The numbers are matched with the FileID and ScheduleID columns: under playing, file 5 and
    // schedule row 9 get the playing colour, while file 6 and row 10 keep their kind's.
    const TPlaybackMark stopped{false, 5, 9};
    const TPlaybackMark playing{true, 5, 9};
    const TPlaybackMark startedNoAlarm{true, 5, 0};
    const auto none = std::nullopt;
    // Columns: switch off, playback; file row FileID, Schedule, colour; schedule row
    // ScheduleID, FileID, colour.
    // clang-format off
    const std::vector<TCase> cases = {
        {"stopped: a constant row and a gap",               TSwitch::All, stopped,        5, false, Constant, 9,  0, Constant},
        {"stopped: the last clip's rows keep their kind",   TSwitch::All, stopped,        5, true,  Time,     9,  5, Time},
        {"playing: the playing rows",                       TSwitch::All, playing,        5, false, Current,  9,  0, Current},
        {"playing: a scheduled clip's rows",                TSwitch::All, playing,        5, true,  Current,  9,  5, Current},
        {"playing: other scheduled rows by kind",           TSwitch::All, playing,        6, true,  Time,     10, 6, Time},
        {"playing: other constant rows and gaps by kind",   TSwitch::All, playing,        4, false, Constant, 8,  0, Constant},
        {"before the first alarm no schedule row plays",    TSwitch::All, startedNoAlarm, 5, false, Current,  1,  0, Constant},
        {"HLCurrent off: playing rows show their kind",     TSwitch::NoCurrent,  playing, 5, true,  Time,     9,  0, Constant},
        {"HLTime off: scheduled rows plain",                TSwitch::NoTime,     playing, 6, true,  none,     10, 6, none},
        {"HLTime off: the playing colour stays",            TSwitch::NoTime,     playing, 5, true,  Current,  9,  5, Current},
        {"HLTime off: constant rows and gaps keep theirs",  TSwitch::NoTime,     stopped, 6, false, Constant, 10, 0, Constant},
        {"HLConstant off: constant rows and gaps plain",    TSwitch::NoConstant, stopped, 6, false, none,     10, 0, none},
        {"HLConstant off: scheduled rows keep theirs",      TSwitch::NoConstant, stopped, 6, true,  Time,     10, 6, Time},
        {"HLConstant off: the playing colour stays",        TSwitch::NoConstant, playing, 5, false, Current,  9,  0, Current},
    };
    // clang-format on
    for (const TCase &c : cases) {
        // All cases share one test body, so the name is what tells which of them failed.
        SCOPED_TRACE(c.Name);
        const TSettings settings = With(c.Off);
        EXPECT_EQ(FileRowColor(c.FileID, c.Schedule, c.Playback, settings), c.FileColour);
        EXPECT_EQ(ScheduleRowColor(c.ScheduleID, c.ScheduleFileID, c.Playback, settings),
                  c.ScheduleColour);
    }
}

} // namespace
