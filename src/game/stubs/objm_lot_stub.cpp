// Stand-in lot presentation pieces (see stubs/objm_lot_stub.h).
#include "stubs/objm_lot_stub.h"

ERing<WorldObjectImpl*> FootprintGeometry::sUpdated;

// The grid is ignored. An object updated twice is pushed twice, so the record keeps repeats as
// well as order.
void FootprintGeometry::UpdateObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sUpdated.push_back(object); }

ERing<WorldObjectImpl*> FootprintGeometry::sRemoved;
void FootprintGeometry::RemoveObjectFootprint(TileObjectGrid*, WorldObjectImpl* object) { sRemoved.push_back(object); }

