#pragma once

#include "playlist/ClipList.h"
#include "playlist/ClipListOwner.h"

// The rows' owner as a bare list: a replacement goes straight into the rows, and is counted.
class TRowsOwner final : public IClipListOwner
{
public:
    explicit TRowsOwner(TClipList &rows)
        : Rows(rows)
    {}

    void ReplaceList(std::vector<TClip> clips) override
    {
        ++Replacements;
        Rows.ReplaceAll(clips);
    }

    TClipList &Rows;
    int Replacements = 0;
};
