/*
 * Creates items owned by the list, or takes over another list's, repointing their FCollection to
 * the new owner.
 */
#include "playlist/PlayList.h"

TAVIItem *TAVIList::Add()
{
    FItems.push_back(std::make_unique<TAVIItem>(this));
    return FItems.back().get();
}

void TAVIList::Assign(TAVIList &&other)
{
    FItems = std::move(other.FItems);
    other.FItems.clear();
    for (auto &item : FItems)
        item->FCollection = this;
}
