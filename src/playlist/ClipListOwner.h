#pragma once

#include "playlist/Clip.h"

#include <vector>

// Whoever owns the file rows and what follows them (the show: its schedule and its sequencer).
// A load or New hands its clips here instead of filling the rows itself, so that the rows,
// the schedule and the running show change together, in one place.
class IClipListOwner
{
public:
    virtual ~IClipListOwner() = default;

    // Every row replaced by these clips, numbered 1, 2, ... afresh, and whatever depends on
    // the rows brought up to date before this returns.
    virtual void ReplaceList(std::vector<TClip> clips) = 0;
};
