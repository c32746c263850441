// Where the lot's wall faces find their doors and windows: the opening source wall piece selection asks
// (lot/wallselection.h), answered from the simulation objects standing on a face's tile.
//
// An object is an opening when it has the door component (component kind 6); its opening kind is its
// definition's word 81. A single-tile opening is the first such object on the tile. A wide opening (one that
// spans two tiles across the edge) is the first such object on the tile with a partner across the edge: an
// object with the door component and the same definition id there; without a pair the last object examined
// on the tile answers (found when it is an opening, else no opening). The opening value a table row hands
// back is not kept: nothing in the game reads it yet. Application thread only.
#pragma once

#include "lot/wallselection.h"

namespace WallOpenings {

WallPiece::OpeningAnswer Find(const TileLocation& tile, u32 edge, bool wide);
// The source to hand `WallPiece::SetOpeningSource`: `Find` over the live objects.
WallPiece::OpeningSource Source();

} // namespace WallOpenings
