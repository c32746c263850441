// The sample house's doors and windows: the opening objects of objects.txt ("opening" lines: a type, its
// opening kind, the wall pattern it stands in, its thickness, colour and passage tree) placed on the walls of house.txt
// ("opening" lines: a name, a tile and one of its edges). Each is a group of two door parts, one on either side
// of the wall: the lead (the type id of objects.txt) on the tile house.txt names and its partner (the type id
// plus one) on the tile across the edge. The lead's model is a box filling the hole of its kind's wall pieces
// (lot.txt), centred on the wall's line; the partner shows nothing. The edge takes the opening's wall pattern, so
// the faces on both sides take the opening kind's pieces.
#pragma once

#include <string>
#include <vector>

#include "house_builders.h"
#include "objectdata_builders.h"
#include "sample_lot.h"
#include "sample_neighborhood.h"
#include "sample_objects.h"

class Recon;
class RoomManager;

namespace sampledisc {

struct OpeningObject {
    std::string name;
    u32         typeId = 0;      // the lead's; the partner's is one more
    u32         kind = 0;        // its opening kind (a kind lot.txt gives)
    u16         pattern = 0;     // the wall pattern of its edge: 3, 5, 6, 15 or 23
    f32         depth = 0.0f;    // its thickness across the wall, in tiles (0 < DEPTH < 1)
    u8          colour[3] = {};
    s16         passage = 0;     // the global tree a person passing through runs (event 15); 0: a window
    s32         x = 0, y = 0;    // the lead's tile (house.txt)
    u32         edge = 0;        // the wall edge of that tile it stands in: 1, 2, 4 or 8
    s32 AcrossX() const;         // the partner's tile
    s32 AcrossY() const;
    // The facing both parts are saved with (eighths of a turn): the one that turns the model's +y, the side
    // the game's portal code calls its front, across the edge toward the partner's tile, so that the two sides
    // of the opening find the two rooms its wall divides (facing 0 looks along +y: an edge 8 opening).
    s16 Facing() const;
};

// Reads the "opening" lines of `sources`/objects.txt and house.txt: false (with the reason) when a line is
// malformed or out of range, a name or a type id (or its partner's) is given twice or is another object's of
// `objects`, the kind has no "opening" line in `lot`, an opening is not placed exactly once, or its edge is not
// a wall between a room of `house` and a tile outside that room.
bool ReadOpeningObjects(const std::string& sources, const HouseSource& house, const LotSource& lot,
                        const std::vector<ObjectSource>& objects, std::vector<OpeningObject>* out,
                        std::string* problem);

// Gives each opening's edge its wall pattern in the room manager's walls (both faces read it).
void MarkOpeningWalls(const std::vector<OpeningObject>& openings, RoomManager& rooms);

// What the lead looks like, as an object of objects.txt (its model and shader are written the same way): one box
// in the model space of its part (origin at the tile's centre, turned by its facing: the edge lies across
// +y, half a tile out), so that it stands in the same place whichever edge holds it.
ObjectSource OpeningLook(const OpeningObject& opening, const LotSource& lot);

// The object-data sources of the openings (one each, holding the lead's and the partner's definitions).
void AddOpeningKins(const std::vector<OpeningObject>& openings, const LotSource& lot, objtest::Kins* kins);

// The type index entries of the openings' parts, lead then partner, from save index `firstIndex` on.
void AddOpeningTypes(const std::vector<OpeningObject>& openings, s16 firstIndex,
                     std::vector<housetest::TypeEntry>* types);

// The saved records of the openings' parts (lead then partner, each followed by its id state word and a record
// marker), the leads taking object ids `firstId`, `firstId` + 2, ...
void WriteOpeningRecords(const std::vector<OpeningObject>& openings, s16 firstId, s32 version, Recon& recon);

} // namespace sampledisc
