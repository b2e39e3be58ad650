#pragma once

#include "playlist/Clip.h"

#include <QString>

#include <vector>

// The playlist as it travels to and from an *.apl file. A TPlayList exists only for one save
// or one load; the rows the operator edits live in the clip list (TClipList).
struct TPlayList
{
    // A name read from a file only labels error messages.
    QString Name;
    // The items, in file order, as the file gives them (the list's text rules not applied).
    std::vector<TClip> Clips;
    // Never set by the program; a value read from a file is kept but not used.
    QString FileName;
};
