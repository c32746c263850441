// The sample house's doors and windows (see sample_openings.h).
#include "sample_openings.h"

#include <algorithm>
#include <cmath>

#include "lot/wallselection.h"
#include "object_record_builders.h"
#include "sample_object_models.h"
#include "sample_resources.h"
#include "simulator/core/recon.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"

namespace sampledisc {

namespace {

constexpr s16 kOpeningResourceId = 128;   // the lead's definition; the partner's is the next
constexpr s16 kOpeningMainTree = 272;     // the global set's "object main": idles
constexpr s16 kDoorMainTree = 274;        // the global set's "door main": lets people over, then idles
constexpr u32 kDefinitionWord46 = 92;     // byte offsets of the definition's 16-bit words
constexpr u32 kDefinitionWord81 = 162;
constexpr s32 kFinePerTile = 16;
constexpr f32 kOpeningInset = 0.02f;   // tiles between an opening's box and its hole's sides and top
constexpr long long kLastGlobalTree = 4095;
constexpr u32 kPassageEvent = 15;   // the event table's entry a door's passage tree takes
constexpr u32 kScheduledNoSleep = 0x0001FFFFu;
constexpr s32 kFacingField = 1;   // object data: the facing, in eighths of a turn

bool IsOpeningPattern(long long pattern)
{
    return pattern == 3 || pattern == 5 || pattern == 6 || pattern == 15 || pattern == 23;
}

// The room of `house` holding tile (x, y), or -1.
s32 RoomAt(const HouseSource& house, s32 x, s32 y)
{
    for (size_t k = 0; k < house.rooms.size(); ++k) {
        const HouseSource::Room& room = house.rooms[k];
        if (x >= room.x0 && x <= room.x1 && y >= room.y0 && y <= room.y1)
            return s32(k);
    }
    return -1;
}

} // namespace

s32 OpeningObject::AcrossX() const
{
    return x + (edge == TileWalls::kEdge1 ? -1 : edge == TileWalls::kEdge4 ? 1 : 0);
}

s32 OpeningObject::AcrossY() const
{
    return y + (edge == TileWalls::kEdge2 ? -1 : edge == TileWalls::kEdge8 ? 1 : 0);
}

s16 OpeningObject::Facing() const
{
    // A model turned by d eighths has its +y along (-sin, cos) of d x 45 degrees in tile terms.
    switch (edge) {
    case TileWalls::kEdge1: return 2;
    case TileWalls::kEdge2: return 4;
    case TileWalls::kEdge4: return 6;
    default: return 0;
    }
}

bool ReadOpeningObjects(const std::string& sources, const HouseSource& house, const LotSource& lot,
                        const std::vector<ObjectSource>& objects, std::vector<OpeningObject>* out,
                        std::string* problem)
{
    out->clear();
    auto taken = [&](const std::string& name, u32 type) {
        for (const ObjectSource& object : objects)
            if (object.name == name || object.typeId == type || object.typeId == type + 1)
                return true;
        for (const OpeningObject& other : *out)
            if (other.name == name || other.typeId == type || other.typeId + 1 == type || other.typeId == type + 1)
                return true;
        return false;
    };
    bool read = ReadSourceFields(sources + "/objects.txt", problem, [&](const auto& f, const std::string& where) {
        if (f[0] != "opening")
            return true;
        OpeningObject opening;
        long long type = 0, kind = 0, pattern = 0, colour = 0, passage = 0;
        bool good = f.size() == 8 && !f[1].empty() && ParseWhole(f[2], 16, 1, 0xFFFFFFFEll, &type) &&
                    ParseWhole(f[3], 10, 0, WallPiece::kOpeningKinds - 1, &kind) &&
                    ParseWhole(f[4], 10, 1, 255, &pattern) && IsOpeningPattern(pattern) &&
                    ParseReal(f[5], 0.0f, 1.0f, &opening.depth) && opening.depth > 0.0f && opening.depth < 1.0f &&
                    f[6].size() == 6 && ParseWhole(f[6], 16, 0, 0xFFFFFF, &colour) &&
                    ParseWhole(f[7], 10, 0, kLastGlobalTree, &passage) && (passage == 0 || passage >= 256);
        good = good && std::any_of(lot.openings.begin(), lot.openings.end(),
                                   [&](const LotSource::Opening& o) { return o.kind == u32(kind); });
        if (!good) {
            *problem = where + "not \"opening NAME TYPE KIND PATTERN DEPTH COLOUR PASSAGE\" of a kind lot.txt "
                               "gives, an opening wall pattern (3, 5, 6, 15 or 23), a passage tree 0 or 256..4095 "
                               "and each value in its range";
            return false;
        }
        if (taken(f[1], u32(type))) {
            *problem = where + "the name, the type id or the partner's (the next) is another object's";
            return false;
        }
        opening.name = f[1];
        opening.typeId = u32(type);
        opening.kind = u32(kind);
        opening.pattern = u16(pattern);
        opening.passage = s16(passage);
        for (u32 c = 0; c < 3; ++c)
            opening.colour[c] = u8(colour >> (16 - 8 * c));
        out->push_back(opening);
        return true;
    });
    if (!read)
        return false;
    read = ReadSourceFields(sources + "/house.txt", problem, [&](const auto& f, const std::string& where) {
        if (f[0] != "opening")
            return true;
        long long x = 0, y = 0, edge = 0;
        auto named = std::find_if(out->begin(), out->end(), [&](const OpeningObject& o) {
            return f.size() == 5 && o.name == f[1];
        });
        const bool good = named != out->end() && ParseWhole(f[2], 10, 1, house.width - 2, &x) &&
                          ParseWhole(f[3], 10, 1, house.height - 2, &y) && ParseWhole(f[4], 10, 1, 8, &edge) &&
                          (edge == 1 || edge == 2 || edge == 4 || edge == 8);
        if (!good) {
            *problem = where + "not \"opening NAME X Y EDGE\" of an opening of objects.txt, a tile inside the lot "
                               "and an edge 1, 2, 4 or 8";
            return false;
        }
        if (named->edge != 0) {
            *problem = where + "the opening \"" + named->name + "\" is placed twice";
            return false;
        }
        named->x = s32(x);
        named->y = s32(y);
        named->edge = u32(edge);
        const s32 room = RoomAt(house, named->x, named->y);
        if (room < 0 || RoomAt(house, named->AcrossX(), named->AcrossY()) == room) {
            *problem = where + "the edge is no wall of a room";
            return false;
        }
        for (const OpeningObject& other : *out)
            if (&other != &*named && other.edge != 0 &&
                ((other.x == named->x && other.y == named->y) ||
                 (other.AcrossX() == named->x && other.AcrossY() == named->y) ||
                 (other.x == named->AcrossX() && other.y == named->AcrossY()) ||
                 (other.AcrossX() == named->AcrossX() && other.AcrossY() == named->AcrossY()))) {
                *problem = where + "the opening shares a tile with another";
                return false;
            }
        return true;
    });
    if (!read)
        return false;
    for (const OpeningObject& opening : *out)
        if (opening.edge == 0) {
            *problem = sources + "/house.txt: the opening \"" + opening.name + "\" is not placed";
            return false;
        }
    return true;
}

void MarkOpeningWalls(const std::vector<OpeningObject>& openings, RoomManager& rooms)
{
    for (const OpeningObject& opening : openings) {
        const TileLocation tile(opening.x, opening.y, 1);
        TileWalls walls = rooms.GetTileWalls(tile);
        walls.SetEdgePattern(opening.pattern, opening.edge);
        rooms.SetTileWalls(tile, walls);
    }
}

ObjectSource OpeningLook(const OpeningObject& opening, const LotSource& lot)
{
    const LotSource::Opening* hole = nullptr;
    for (const LotSource::Opening& o : lot.openings)
        if (o.kind == opening.kind)
            hole = &o;
    ObjectSource look;
    look.name = opening.name;
    look.typeId = opening.typeId;
    look.x = opening.x;
    look.y = opening.y;
    std::copy(opening.colour, opening.colour + 3, look.colour);
    if (!hole)
        return look;
    // The edge's middle in the part's model space (turned by its facing, the edge lies across +y half a tile
    // out), and the box across it: along the edge the hole's width, across it the thickness.
    const f32 cx = 0.0f, cy = 0.5f;
    // The leaf stands a little inside its hole, its sides and top clear of the hole's own faces, so that no
    // face of it lies in the plane of one of the wall's (whose pixels would go to either by rounding).
    const f32 hx = hole->width / 2.0f - kOpeningInset, hy = opening.depth / 2.0f;
    ObjectSource::Part part;
    const f32 box[6] = {cx - hx, cy - hy, hole->bottom, cx + hx, cy + hy, hole->top - kOpeningInset};
    std::copy(box, box + 6, part.box);
    std::copy(opening.colour, opening.colour + 3, part.colour);
    look.parts = {part};
    // The model's bounds are a box centred on the origin: one that holds the part.
    look.size[0] = 2.0f * std::max(std::fabs(box[0]), std::fabs(box[3]));
    look.size[1] = 2.0f * std::max(std::fabs(box[1]), std::fabs(box[4]));
    look.size[2] = hole->top - kOpeningInset;
    return look;
}

void AddOpeningKins(const std::vector<OpeningObject>& openings, const LotSource& lot, objtest::Kins* kins)
{
    for (const OpeningObject& opening : openings) {
        objtest::Source source;
        source.name = opening.name;
        for (u32 k = 0; k < 2; ++k) {
            objtest::Definition definition;
            definition.typeId = opening.typeId + k;
            definition.kind = Objd::kKindPortal;
            definition.resourceId = s16(kOpeningResourceId + k);
            // A group of its own (the group word names the lead's type), its place in the group, its wall
            // pattern and opening kind.
            // The partner's place in the group's own frame: one tile along +y (x 0 in the high byte).
            definition.halves = {{Objd::kGroupId, u16((opening.typeId & 0x7FFF) | 1)},
                                 {Objd::kGroupPosition, u16(k)},
                                 {kDefinitionWord46, opening.pattern},
                                 {kDefinitionWord81, u16(opening.kind)}};
            definition.name = k == 0 ? opening.name : opening.name + "-across";
            if (k == 0) {
                definition.graphics = true;
                definition.graphicStates = {ObjectGraphicState(OpeningLook(opening, lot))};
            }
            source.definitions.push_back(definition);
            // Its event table: the main tree (entry 1; a door's lets people walk over its parts) and, for a door, the
            // passage tree (entry 15).
            std::vector<s16> events = {0, opening.passage != 0 ? kDoorMainTree : kOpeningMainTree};
            if (opening.passage != 0) {
                events.resize(kPassageEvent + 1, 0);
                events[kPassageEvent] = opening.passage;
            }
            source.functions.push_back({u32(kOpeningResourceId + k), events});
        }
        kins->sources.push_back(source);
    }
}

void AddOpeningTypes(const std::vector<OpeningObject>& openings, s16 firstIndex,
                     std::vector<housetest::TypeEntry>* types)
{
    s16 index = firstIndex;
    for (const OpeningObject& opening : openings)
        for (u32 k = 0; k < 2; ++k)
            types->push_back({opening.typeId + k, index++, Objd::kKindPortal, opening.name.c_str(),
                              ObjectType::kTreeCheckUnset, ObjectType::kTreeCheckUnset});
}

void WriteOpeningRecords(const std::vector<OpeningObject>& openings, s16 firstId, s32 version, Recon& recon)
{
    s16 id = firstId;
    for (const OpeningObject& opening : openings) {
        const s16 lead = id;
        for (u32 k = 0; k < 2; ++k, ++id) {
            const s32 x = k == 0 ? opening.x : opening.AcrossX(), y = k == 0 ? opening.y : opening.AcrossY();
            recordtest::ObjectRecord record;
            record.fields = {{kFacingField, opening.Facing()}};
            record.second = x * kFinePerTile + kFinePerTile / 2;
            record.first = y * kFinePerTile + kFinePerTile / 2;
            record.Write(recon, version);
            // The group fields: the part's tile offset from the lead as placed, then in the group's own frame
            // (before its facing turns it: the partner one tile along +y), and the lead's id.
            s32 placed[3] = {x - opening.x, y - opening.y, 0};
            s32 base[3] = {0, s32(k), 0};
            recon.StreamLongs(placed, 3);
            recon.StreamLongs(base, 3);
            s16 leadId = k == 0 ? 0 : lead;
            recon.StreamShorts(&leadId, 1);
            // No portal scores yet: the game computes them.
            u32 scores = 0;
            recon.StreamWords(&scores, 1);
            u32 state = kScheduledNoSleep;
            recon.StreamWords(&state, 1);
            recon.BeginRecord();
        }
    }
}

} // namespace sampledisc
