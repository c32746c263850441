// Room scoring (see roomscorer.h).
#include "simulator/navigation/roomscorer.h"

#include <new>

#include "foundation/debugstream.h"
#include "foundation/tilemath.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/tuningtable.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Keeps a record for each room and works out its light and score from the walls, floors and
// objects on its tiles. The helpers at the top copy world data into plain facts, which Room counts
// and turns into a score. Changes only mark a room and the scorer dirty; Update then rescores the
// dirty rooms, sums up indoor area and outdoor score, and has the world manager update the worth.
// The active scorer, the obstacle filler and the tuning are shared by the whole file. Tiles cut by
// a diagonal are kept apart in a map that names the room on either side.
RoomScorer*      sActive = nullptr;
Room::RegionFill sRegionFill = nullptr;
RoomTuning       sTuning;
// Set before the table is read, so a failed read is not tried again until ForgetTuning clears it.
bool             sTuningRead = false;

// ---- What the scorer reads of the world ---------------------------------------------------------------
// The room manager's tile data, the objects' fields and the people list are read here and nowhere else.

constexpr s16 kPersonFlagsField = 74;   // person data: flag 4 keeps a person out of the room's count
constexpr s16 kPersonUncounted = 4;
constexpr u8  kOutdoorTileFlag = 0x4;
constexpr f32 kLightHeight = 5.0f;      // a point light hangs this far above its object

u16 RoomOfTile(const TileLocation& tile)
{
    return gRoomManager ? gRoomManager->GetRoomId(tile) : 0;
}

u8 TileFlags(const TileLocation& tile)
{
    // GetTileFlags has no range test, so the grid is asked first; RoomOfTile can do without
    // because GetRoomId answers 0 off the grid.
    return gRoomManager && !gRoomManager->IsOffGrid(tile) ? gRoomManager->GetTileFlags(tile) : 0;
}

bool HasFloorCovering(const TileLocation& tile)
{
    return gRoomManager && !gRoomManager->IsOffGrid(tile) && gRoomManager->GetFloor(tile) != 0;
}

// The tile's wall record in the form the count reads: kinds and faces toward this tile of the straight
// edges, the diagonal's kind, its faces toward each side and the floors of its halves.
RoomTileWalls TileWallsOf(const TileLocation& tile)
{
    RoomTileWalls walls;
    if (!gRoomManager)
        return walls;
    const TileWalls record = gRoomManager->GetTileWalls(tile);
    walls.edges = record.edges;
    for (u32 slot = 0; slot < 4; ++slot) {
        const u32 bit = 1u << slot;
        // Slots without an edge keep the defaults of RoomTileWalls.
        if (record.edges & bit) {
            walls.edgePattern[slot] = record.GetEdgePattern(bit);
            walls.secondSide[slot] = record.GetSidePattern(bit, 0);
        }
    }
    for (const u32 diagonal : {TileWalls::kDiagonal16, TileWalls::kDiagonal32}) {
        if (!record.HasEdges(diagonal))
            continue;
        walls.diagonalPattern = record.GetEdgePattern(diagonal);
        // kDiagonal16 has sides 2 and 4, kDiagonal32 sides 1 and 3. Sides are stored one lower, in
        // slots 1 and 3 or 0 and 2, which is where CountTileWalls looks for them.
        const u32 first = diagonal == TileWalls::kDiagonal16 ? 2 : 1;
        for (const u32 side : {first, first + 2}) {
            walls.diagonalSide[side - 1] = record.GetSidePattern(diagonal, side);
            walls.floorForSide[side - 1] = record.GetPatternForSide(side);
        }
    }
    return walls;
}

RoomObjectFacts FactsOf(WorldObjectImpl& object)
{
    RoomObjectFacts facts;
    facts.category = object.GetCategory();
    facts.lightFlags = object.GetObjectData(40);
    facts.lightAmount = object.GetObjectData(51);
    facts.lightType = object.GetObjectData(16);
    facts.field39 = object.GetObjectData(39);
    facts.impact = object.GetObjectData(7);
    facts.kind = object.GetObjectData(59);
    const FinePoint* fine = object.GetPosition();
    facts.lightPosition = TileMath::TileCoordToWorld(fine->first, fine->second, object.GetLevel());
    facts.lightPosition.y += kLightHeight;
    return facts;
}

bool IsPortalAt(const TileLocation& tile)
{
    if (!gObjectModule)
        return false;
    const WorldObjectImpl* object = gObjectModule->GetObjectById(gObjectModule->GetTileObjectId(tile));
    return object && object->GetCategory() == WorldObjectImpl::kCategoryPortal;
}

// Whether a person of the people list counts as in the room: its room is the room and its flags allow it.
bool PersonIsIn(const WorldObjectImpl& person, u16 room)
{
    Person* facet = PersonFacetOf(&person);
    // A person without a Person facet has no flags and so is counted by room id alone.
    const s16 flags = facet ? facet->GetPersonData(kPersonFlagsField) : 0;
    return person.GetRoomId() == room && (flags & kPersonUncounted) == 0;
}

s16 TimeOfDayPhase()
{
    // Without world globals the phase is 0, which GetDaylight takes as full daylight.
    return gWorldGlobals ? gWorldGlobals->GetGlobal(kGlobalPeriod) : 0;
}

f32 OutdoorLightIntensity()
{
    return gSimulatorLightState ? gSimulatorLightState->outdoorLightIntensity : 0.0f;
}

// ---- Arithmetic ---------------------------------------------------------------------------------------

// A count over a count, or 0 when there is nothing to divide by.
f32 Fraction(f32 part, f32 whole)
{
    return whole != 0.0f ? part / whole : 0.0f;
}

f32 Clamp(f32 value, f32 low, f32 high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// Decides which wall kinds enter the wall score. An edge of another kind adds to neither the walls
// nor the covered walls, so it cannot lower the score by being bare.
bool IsWallKind(u16 pattern)
{
    switch (pattern) {
    case 1: case 3: case 5: case 6: case 7: case 8: case 9: case 15: case 22: case 23:
        return true;
    default:
        return false;
    }
}

// Side 1 to 4 as a slot, -1 otherwise.
s32 SideSlot(u32 side)
{
    return side >= 1 && side <= 4 ? s32(side) - 1 : -1;
}

// Sides run from 1 to 4, so the opposite one is two further on. AddSplitTile uses this to fill in
// the second side before a second room is known.
u32 OppositeSide(u32 side)
{
    switch (side) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

// The tuning table read through the tuning table class, by name, each with its default.
void ReadTuning()
{
    TuningTable* table = TuningTable::New();
    if (!table)
        return;
    // The reference is held for as long as values are read and given back by the Release below.
    table->AddRef();
    const s32 file = GetGlobalResFileIndex();
    // With no global file nothing is loaded, and the lookups below still run with their fallbacks.
    if (file != -1)
        table->Load(u32(file), RoomScorer::kTuningTableId);
    RoomTuning t;
    auto value = [table](const char* name, f32 fallback) { return table->GetValue(name, fallback); };
    t.lightFactor = value("object light contribution factor", 30.0f);
    t.areaClip = value("area clip to score", 60.0f);
    t.areaLow = value("area score for zero tiles", -30.0f);
    // Scores are kept as a low end and a span, so the low end has to be read first. With the
    // defaults the span is 30 - (-30) = 60, and half the clip area scores 0.5 * 60 - 30 = 0.
    t.areaSpan = value("area score for clip tile", 30.0f) - t.areaLow;
    t.lightLow = value("light score for 0.0", -20.0f);
    t.lightSpan = value("light score for 1.0", 20.0f) - t.lightLow;
    t.impactAreaMin = value("room impact effective area min", 10.0f);
    t.impactAreaMax = value("room impact effective area max", 45.0f);
    t.impactMultiplier = value("room impact multiplier", 10.0f);
    t.outdoorImpactFactor = value("outdoor room impact factor", 2.0f);
    t.outdoorGoodFactor = value("outdoor good object count factor", 1.0f);
    t.outdoorDivisor = value("outdoor object divisor", 3.0f);
    t.daylightBonus = value("outdoor daylight bonus", 0.0f);
    t.dawnDuskBonus = value("outdoor dawn/dusk bonus", -20.0f);
    t.nightBonus = value("outdoor nighttime bonus", -50.0f);
    t.floorLow = value("floor score for 0%", -40.0f);
    t.floorSpan = value("floor score for 100%", 0.0f) - t.floorLow;
    t.wallLow = value("wall score for 0%", -40.0f);
    t.wallSpan = value("wall score for 100%", 0.0f) - t.wallLow;
    table->Release();
    sTuning = t;
}

} // namespace

// ---- Room ---------------------------------------------------------------------------------------------

Room::Room(u16 id, RoomScorer* owner) : mId(id), mOwner(owner)
{
}

void Room::SetRegionFill(RegionFill fill) { sRegionFill = fill; }

// Clears what counting and scoring produce, but keeps the tiles, group, colour, occupancy and
// obstacle list. The room is left unused and dirty, so a caller that wants to keep it must set it
// used again.
void Room::Reset()
{
    mDirty = 1;
    mUsed = 0;
    mLightAdjust = 0.0f;
    mCounts = RoomCounts{};
    mScore = 0.0f;
    mLight = 0.0f;
    // Forgotten so that IsOutdoors reads the tile flag afresh, since a rebuild may have changed
    // it.
    mOutdoorKnown = 0;
    mOutdoor = 0;
    mLightPositions.clear();
}

// Drops the counts gathered so far, as they no longer fit the tiles. A tile added twice is stored
// and later counted twice. The scorer's own dirty flag is not touched, so Update takes up the room
// only once the scorer is marked as well.
void Room::AddTile(const TileLocation& tile)
{
    Reset();
    mTiles.push_back(tile);
    mDirty = 1;
    mUsed = 1;
}

bool Room::ContainsTile(const TileLocation& tile) const
{
    for (const TileLocation& mine : mTiles)
        if (mine.SameTile(tile))
            return true;
    return false;
}

bool Room::IsOutdoors()
{
    if (!mUsed)
        return false;
    if (mOutdoorKnown)
        return mOutdoor != 0;
    // The first tile that carries the room's own id decides. Split tiles carry another id and are
    // passed over; when no tile matches, a room of exactly one tile counts as outdoors and a
    // larger one as indoors.
    bool outdoor = mTiles.size() == 1;
    for (const TileLocation& tile : mTiles)
        if (RoomOfTile(tile) == mId) {
            outdoor = (TileFlags(tile) & kOutdoorTileFlag) != 0;
            break;
        }
    mOutdoor = outdoor ? 1 : 0;
    mOutdoorKnown = 1;
    return outdoor;
}

f32 Room::GetObjectDensity() const
{
    // Measured per floor half, not per tile: 4 objects in a room of 8 whole tiles give 4 / 16 =
    // 0.25.
    return Fraction(f32(mCounts.objectCount), f32(mCounts.floorHalves));
}

f32 Room::GetPortalFactor() const
{
    s32 portals = 0;
    for (const TileLocation& tile : mTiles)
        if (IsPortalAt(tile))
            ++portals;
    // Ranges from 1.0 to 1.25. Two portal tiles in an area of 10 give 1 + 0.2 * 0.25 = 1.05.
    return 1.0f + Clamp(Fraction(f32(portals), f32(GetAreaInTiles())), 0.0f, 1.0f) * 0.25f;
}

f32 Room::GetEffectiveLight() const
{
    // The minimum is applied when the light is read and never stored in mLight, so it goes away as
    // soon as the room is empty or gets a light source of its own.
    if (mOccupied && mCounts.lightSources == 0 && mCounts.people > 0 && mLight < kOccupiedLight)
        return kOccupiedLight;
    return mLight;
}

void Room::SetOccupied(u32 flag)
{
    if (IsOutdoors() || flag == mOccupied)
        return;
    mOccupied = flag;
    // Nothing is rescored here, since GetEffectiveLight takes the flag into account by itself.
    // Listeners are told only where the minimum could matter: no light source, and light below it.
    if (mCounts.lightSources == 0 && mLight < kOccupiedLight)
        MessageListener::Broadcast(kMsgRoomChanged, mId);
}

s32 Room::CountPeople() const
{
    if (!gObjectModule)
        return 0;
    // Walks the people list as it is now, whereas mCounts.people dates from the last rescoring.
    s32 count = 0;
    for (s32 i = 0; i < gObjectModule->PersonCount(); ++i)
        if (const WorldObjectImpl* person = gObjectModule->GetPerson(i))
            if (PersonIsIn(*person, mId))
                ++count;
    return count;
}

const RegionRectList& Room::GetRegionRects()
{
    // An empty list stands for not built yet, so a filler that adds nothing is asked again each
    // time. After a change to walls or rooms ClearRegionCache has to run, or the old rectangles
    // stay in use.
    if (mRegionCache.IsEmpty() && sRegionFill)
        sRegionFill(*this, mRegionCache);
    return mRegionCache;
}

void Room::SetColour(s32 channel, f32 value)
{
    if (channel < 0 || channel >= 3)
        return;
    mColour[channel] = value;
    mColourSet = 1;
}

void Room::CountTileWalls(const RoomTileWalls& walls, bool floorCovered)
{
    const u32 diagonal = (walls.edges & RoomTileWalls::kDiagonal16) ? RoomTileWalls::kDiagonal16
                         : (walls.edges & RoomTileWalls::kDiagonal32) ? RoomTileWalls::kDiagonal32
                                                                       : 0;
    // An undivided tile counts as two floor halves. With a floor and two edges of a wall kind, one
    // of them with a pattern on this side, it adds 2 halves, 2 covered halves, 2 walls and 1
    // covered wall.
    if (diagonal == 0) {
        mCounts.floorHalves += 2;
        if (floorCovered)
            mCounts.coveredFloorHalves += 2;
        for (s32 slot = 0; slot < 4; ++slot)
            if ((walls.edges & (1u << slot)) && IsWallKind(walls.edgePattern[slot])) {
                ++mCounts.walls;
                if (walls.secondSide[slot] != 0)
                    ++mCounts.coveredWalls;
            }
        return;
    }
    // A diagonal cuts the tile: this room has one half, seen from the diagonal's two sides.
    const s32 first = diagonal == RoomTileWalls::kDiagonal16 ? SideSlot(2) : SideSlot(1);
    // A divided tile ignores its straight edges and the floorCovered argument: its floor is read
    // per side from the wall record. A pattern on either side is enough to count as covered.
    const s32 second = diagonal == RoomTileWalls::kDiagonal16 ? SideSlot(4) : SideSlot(3);
    mCounts.floorHalves += 1;
    if (IsWallKind(walls.diagonalPattern)) {
        ++mCounts.walls;
        if (walls.diagonalSide[first] != 0 || walls.diagonalSide[second] != 0)
            ++mCounts.coveredWalls;
    }
    if (walls.floorForSide[first] != 0 || walls.floorForSide[second] != 0)
        mCounts.coveredFloorHalves += 1;
}

void Room::CountObject(const RoomObjectFacts& object)
{
    ++mCounts.objectCount;
    if (object.kind == 4)
        ++mCounts.kind4Count;
    else if (object.kind >= 5 && object.kind <= 7)
        ++mCounts.kind5to7Count;
    if (object.category == WorldObjectImpl::kCategoryPerson)
        ++mCounts.people;
    // Portals feed the window light and are not light sources, so a room lit by windows alone can
    // still get the occupied minimum.
    if (object.lightFlags & 0x400) {
        const bool portal = object.category == WorldObjectImpl::kCategoryPortal;
        if (!portal)
            ++mCounts.lightSources;
        if (object.lightAmount != 0)
            (portal ? mCounts.windowLight : mCounts.lampLight) += object.lightAmount;
        if (object.lightType == 1)
            mLightPositions.push_back(object.lightPosition);
    }
    mCounts.field39Sum += object.field39;
    mCounts.impact += object.impact;
    // An impact of 0 counts as good, so neutral objects raise the outdoor score too.
    if (object.impact >= 0)
        ++mCounts.goodObjects;
}

void Room::Score()
{
    const RoomTuning& t = sTuning;
    const f32 daylight = RoomScorer::GetDaylight();
    const s32 area = GetAreaInTiles();

    // Outdoor rooms take the daylight as it is, and their score is not clamped here;
    // RescoreDirtyRooms clamps the sum instead. With the default factors, 5 good objects and an
    // impact of 10 give 5 * 1 + 10 * 2 = 25.
    if (IsOutdoors()) {
        mLight = daylight;
        mScore = f32(mCounts.goodObjects) * t.outdoorGoodFactor + f32(mCounts.impact) * t.outdoorImpactFactor;
        return;
    }

    // Windows let in at most the daylight; lamps add their own.
    const f32 perTile = Fraction(1.0f, f32(area));
    // Light thins out with the area. At full daylight and the default factor 30, an area of 20
    // with window light 20 and lamp light 40 gets 0.2 / 20 * 30 = 0.3 and 0.4 / 20 * 30 = 0.6,
    // together 0.9.
    const f32 windows = f32(mCounts.windowLight) / 100.0f * perTile * daylight * t.lightFactor;
    const f32 lamps = f32(mCounts.lampLight) / 100.0f * perTile * t.lightFactor;
    f32 light = (windows < daylight ? windows : daylight) + lamps;
    // Values close to either end snap to it, which also caps at 1 what strong lamps add up to.
    if (light < 0.01f)
        light = 0.0f;
    else if (light > 0.99f)
        light = 1.0f;
    mLight = light;

    const f32 clipped = f32(area) < t.areaClip ? f32(area) : t.areaClip;
    const f32 areaScore = Fraction(clipped, t.areaClip) * t.areaSpan + t.areaLow;
    const f32 lightScore = light * t.lightSpan + t.lightLow;
    // The area is held between two bounds so that an object does not weigh too much in a tiny room
    // or vanish in a huge one. With the defaults an impact of 9 scores 90 / 10 = 9 in 5 tiles and
    // 90 / 45 = 2 in 90.
    const f32 effectiveArea = Clamp(f32(area), t.impactAreaMin, t.impactAreaMax);
    const f32 impactScore = Fraction(f32(mCounts.impact) * t.impactMultiplier, effectiveArea);
    const f32 floorFraction = Fraction(f32(mCounts.coveredFloorHalves), f32(mCounts.floorHalves));
    const f32 floorScore = floorFraction * t.floorSpan + t.floorLow;
    // A room without counted walls has a fraction of 0 and so gets the full low score, -40 by
    // default.
    const f32 wallScore = Fraction(f32(mCounts.coveredWalls), f32(mCounts.walls)) * t.wallSpan + t.wallLow;
    mScore = Clamp(areaScore + lightScore + impactScore + floorScore + wallScore, -100.0f, 100.0f);
}

// ---- RoomScorer ---------------------------------------------------------------------------------------

RoomScorer::RoomScorer()
{
    // The scorer made last is the active one.
    sActive = this;
}

RoomScorer::~RoomScorer()
{
    mRooms.clear();
    // Clears the pointer only if it still names this scorer, so a newer one stays active.
    if (sActive == this)
        sActive = nullptr;
}

RoomScorer* RoomScorer::GetActive() { return sActive; }

const RoomTuning& RoomScorer::GetTuning() { return sTuning; }

// Puts the built-in values back at once; the table is read again at the next RescoreDirtyRooms.
// Rooms are not marked, so their scores stay until something else makes them dirty.
void RoomScorer::ForgetTuning()
{
    sTuning = RoomTuning();
    sTuningRead = false;
}

f32 RoomScorer::GetDaylight()
{
    f32 phase = 1.0f;
    // Phases 1 and 3 give half the outdoor intensity, phase 2 none and the others all of it: phase
    // 1 at an intensity of 0.8 gives 0.4.
    switch (TimeOfDayPhase()) {
    case 1: case 3: phase = 0.5f; break;
    case 2: phase = 0.0f; break;
    default: break;
    }
    return phase * OutdoorLightIntensity();
}

Room* RoomScorer::FindRoom(s32 id) const
{
    // Tested before the id is narrowed to 16 bits; otherwise 65541 would find room 5.
    if (id < 0 || id > kLastRoomId)
        return nullptr;
    const auto found = mRooms.find(u16(id));
    return found != mRooms.end() ? found->second.get() : nullptr;
}

// Meant for building, not for looking up: a room that exists loses its counts and score, though it
// keeps its tiles. Use FindRoom to read. Answers null when memory runs out.
Room* RoomScorer::GetOrCreateRoom(u16 id)
{
    const auto found = mRooms.find(id);
    if (found != mRooms.end()) {
        found->second->Reset();
        found->second->SetUsed(true);
        return found->second.get();
    }
    Room* room = new (std::nothrow) Room(id, this);
    if (!room)
        return nullptr;
    room->SetUsed(true);
    mRooms.emplace(id, std::unique_ptr<Room>(room));
    return room;
}

// An unknown id is ignored and leaves the scorer clean as well.
void RoomScorer::MarkRoomDirty(s32 id)
{
    if (Room* room = FindRoom(id)) {
        room->SetDirty(true);
        mDirty = 1;
    }
}

void RoomScorer::MarkAllRoomsDirty()
{
    for (auto& [id, room] : mRooms)
        if (room->IsUsed())
            room->SetDirty(true);
    mDirty = 1;
}

void RoomScorer::RescoreRoom(Room& room)
{
    // Read before the reset, which sets the light to 0.
    const f32 before = room.GetEffectiveLight();
    room.Reset();
    // Has to follow Reset, which clears the used mark, and come before IsOutdoors, which answers
    // false for an unused room.
    room.SetUsed(true);
    room.SetDirty(false);
    const bool outdoor = room.IsOutdoors();
    for (const TileLocation& tile : room.GetTiles()) {
        // Outdoors only the ground counts of the tile itself; the objects count everywhere.
        if (outdoor)
            room.GetCounts().floorHalves += 2;
        else
            room.CountTileWalls(TileWallsOf(tile), HasFloorCovering(tile));
        ObjectIterator objects;
        for (WorldObjectImpl* object = objects.Begin(tile, 0); object; object = objects.Next())
            room.CountObject(FactsOf(*object));
    }
    room.Score();
    // Sent once the new counts, light and score are all in place, so a listener can read them. It
    // is the last use of the room here, because a listener may remove it.
    if (room.GetEffectiveLight() != before)
        MessageListener::Broadcast(kMsgRoomChanged, room.GetId());
}

void RoomScorer::RescoreDirtyRooms()
{
    if (!sTuningRead) {
        sTuningRead = true;
        ReadTuning();
    }
    // Walked by id, looking each next room up again: what hears message 237 may add or remove rooms.
    for (auto it = mRooms.begin(); it != mRooms.end();) {
        const u16 id = it->first;
        if (it->second->IsUsed() && it->second->IsDirty())
            RescoreRoom(*it->second);
        // Goes to the next higher id that exists now, even if the room just scored is gone. A room
        // added during the walk with a lower id is not visited in this round.
        it = mRooms.upper_bound(id);
    }

    s32 indoorArea = 0;
    f32 outdoorSum = 0.0f;
    for (auto& [id, room] : mRooms) {
        if (!room->IsUsed())
            continue;
        if (room->IsOutdoors())
            outdoorSum += room->GetScore();
        else
            indoorArea += room->GetAreaInTiles();
    }
    f32 bonus = 0.0f;
    switch (TimeOfDayPhase()) {
    case 0: bonus = sTuning.daylightBonus; break;
    case 1: case 3: bonus = sTuning.dawnDuskBonus; break;
    case 2: bonus = sTuning.nightBonus; break;
    default: break;
    }
    mOutdoorScoreSum = outdoorSum;
    // With the default divisor 3, an outdoor sum of 60 in phase 2 gives 60 / 3 - 50 = -30.
    mOutdoorScore = Clamp(Fraction(outdoorSum, sTuning.outdoorDivisor) + bonus, -100.0f, 100.0f);

    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(kGlobalIndoorArea, s16(indoorArea));
    mDirty = 0;
}

// Cheap to call when nothing has changed. The worth is updated after the rescoring, so it is
// worked out with the new scores in place.
void RoomScorer::Update()
{
    if (!mDirty)
        return;
    RescoreDirtyRooms();
    if (gWorldManager)
        gWorldManager->UpdateWorthUnlessMode1();
}

// Called once for each room that reaches the tile. Room 5 from side 2 stores sides 2 and 4 with no
// second room; room 7 from side 4 then completes the pair. If room 5 comes again instead, the same
// room lies on both sides, so the entry is erased and the answer is 0.
u32 RoomScorer::AddSplitTile(const TileLocation& tile, u16 room, u32 side)
{
    const auto found = mSplitTiles.find(tile);
    if (found == mSplitTiles.end()) {
        mSplitTiles.emplace(tile, SplitTile{room, side, kNoSecondRoom, OppositeSide(side)});
        return 1;
    }
    if (found->second.roomA == room) {
        mSplitTiles.erase(found);
        return 0;
    }
    found->second.roomB = room;
    found->second.sideB = side;
    return 1;
}

bool RoomScorer::GetSplitTileRooms(const TileLocation& tile, u16* roomA, u16* roomB, u32* sideA,
                                   u32* sideB) const
{
    const auto found = mSplitTiles.find(tile);
    // An unsplit tile answers zeros and false. A tile reached from one side so far hands out
    // kNoSecondRoom as its second room, which is no valid id for FindRoom.
    const SplitTile entry = found != mSplitTiles.end() ? found->second : SplitTile{0, 0, 0, 0};
    if (roomA)
        *roomA = entry.roomA;
    if (roomB)
        *roomB = entry.roomB;
    if (sideA)
        *sideA = entry.sideA;
    if (sideB)
        *sideB = entry.sideB;
    return found != mSplitTiles.end();
}

bool RoomScorer::GetRoomsAtTile(const TileLocation& tile, Room** roomA, Room** roomB, u32* sideA, u32* sideB) const
{
    Room* a = nullptr;
    Room* b = nullptr;
    u32 first = 0, second = 0;
    const auto found = mSplitTiles.find(tile);
    const bool split = found != mSplitTiles.end();
    if (split) {
        a = FindRoom(found->second.roomA);
        // With only one room registered, both results name that room and the sides stay 0, yet the
        // answer is still true. Either room can be null when FindRoom does not know its id.
        if (found->second.roomB > kLastRoomId) {
            b = a;
        } else {
            b = FindRoom(found->second.roomB);
            first = found->second.sideA;
            second = found->second.sideB;
        }
    } else {
        a = b = FindRoom(RoomOfTile(tile));
    }
    if (roomA)
        *roomA = a;
    if (roomB)
        *roomB = b;
    if (sideA)
        *sideA = first;
    if (sideB)
        *sideB = second;
    return split;
}

// A rebuild hands every room its tiles anew, so the old tile lists go with the reset; kept, they would
// count each tile again after every rebuild.
void RoomScorer::ResetAllRooms()
{
    for (auto& [id, room] : mRooms)
        if (room->IsUsed()) {
            // Reset also drops the used mark, so a room the rebuild does not claim again stays in
            // the map unused and is passed over by scoring and totals.
            room->Reset();
            room->ClearTiles();
        }
    mSplitTiles.clear();
}

void RoomScorer::DeleteAllRooms()
{
    // The map owns the rooms, so pointers from FindRoom or GetRoomsAtTile are dead after this.
    mRooms.clear();
}

void RoomScorer::ClearRegionCaches()
{
    for (auto& [id, room] : mRooms)
        room->ClearRegionCache();
}

void RoomScorer::RelabelGroup(s32 id, u16 group)
{
    const Room* named = FindRoom(id);
    if (!named)
        return;
    // Copied before the loop, which changes the named room's own group along the way. Rooms
    // sharing the old group move together, so this merges two groups.
    const u16 old = named->GetGroup();
    for (auto& [key, room] : mRooms)
        if (room->GetGroup() == old)
            room->SetGroup(group);
}

s32 RoomScorer::GetGroupRoot(s32 id) const
{
    const Room* room = FindRoom(id);
    // A group number is itself a room id: room 7 in group 3 answers 3 if room 3 exists, and 7
    // otherwise.
    const Room* root = room ? FindRoom(room->GetGroup()) : nullptr;
    return root ? root->GetId() : id;
}

void RoomScorer::SetRoomColour(s32 id, u32 allOthers, f32 value)
{
    for (s32 channel = 0; channel < 3; ++channel)
        SetRoomColourChannel(id, allOthers, channel, value);
}

void RoomScorer::SetRoomColourChannel(s32 id, u32 allOthers, s32 channel, f32 value)
{
    for (auto& [key, room] : mRooms) {
        if (!room->IsUsed())
            continue;
        const bool named = s32(key) == id;
        // With allOthers not 0 the named room is the one left alone; otherwise it is the only one
        // changed. SetColour ignores a channel outside 0 to 2.
        if (allOthers ? !named : named)
            room->SetColour(channel, value);
    }
}

void RoomScorer::DumpStatistics() const
{
    gDebugStream.Write("\n\nRoom Statistics\n");
    // Rooms come out by rising id. A split tile shows up in the tile count of each room it was
    // added to.
    for (const auto& [id, room] : mRooms) {
        if (!room->IsUsed())
            continue;
        gDebugStream.Write("------------ Room #");
        gDebugStream.WriteInt(id);
        gDebugStream.Write("\n");
        gDebugStream.Write("ID = ");
        gDebugStream.WriteInt(id);
        gDebugStream.Write(", Used: ");
        gDebugStream.Write(room->IsUsed() ? " YES" : " NO");
        gDebugStream.Write(", TileCount = ");
        gDebugStream.WriteInt(s32(room->GetTiles().size()));
        gDebugStream.Write("\n");
    }
}
