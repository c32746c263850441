// One entry of the lot's floor tile table: a floor tile texture from the "floortiles" set and a list of
// 32-bit values that the floor building fills.
//
// The floor presentation fills an entry and empties it with Release, after which it can be filled again.
// Release gives the texture reference back once (a second Release finds none); destroying an entry only
// empties its list and leaves a texture reference alone, because the presentation releases the table's
// entries itself before it goes.
#pragma once

#include "containers/e_list.h"

class EResource;

class FloorTileEntry {
public:
    FloorTileEntry() = default;
    FloorTileEntry(const FloorTileEntry&) = delete;
    FloorTileEntry& operator=(const FloorTileEntry&) = delete;

    void    Release();                  // empties the list, then drops the texture reference if any

    EResource* texture = nullptr;       // one reference held, or null
    EList   list;                       // 32-bit values; its nodes are freed when it is emptied
};
