// The level's light grid (see scene/e_lightgrid.h).
#include "scene/e_lightgrid.h"

#include <cstring>

#include "containers/e_list.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "scene/e_light.h"
#include "scene/e_roomqueries.h"
#include "scene/e_timeofday.h"
#include "sdk_mtx.h"
#include "text/e_log.h"

namespace {

// Works out which lights reach which spot of the level and hands them to the drawing and shadow
// code. Update drives it: Rebuild refills the shared light table and picks table indexes for the
// marked cells, while Refresh rereads values from the same lights and leaves the cells as they
// are. GatherLights then copies a room's lights into a set, which LoadLightSet packs for the
// device. Cells have to be marked with AddRoomToCell first, because Rebuild assigns lights to
// marked cells only. Both passes read room and point lights before portal colours, which are
// computed from them.
const u16 kEmptyIds[4] = {ELightGrid::kNoLight, ELightGrid::kNoLight, ELightGrid::kNoLight, ELightGrid::kNoLight};

// Stands in for a squared distance of exactly zero, to avoid a division by zero. A light with
// range 3 right on the spot scores 9 / 0.0001 = 90000.
constexpr f32 kZeroDistance = 0.0001f;
constexpr f32 kMaxPointColour = 2.0f;
constexpr f32 kShadowBias = 0.8f;
constexpr f32 kFlatShadowZ = -0.2f;

s32 RoomOf(const EInstance* instance)
{
    s16 floor = 0, room = 0;
    instance->Locate(0, &floor, &room);
    return room;
}

// The three weights add up to 1, so white (1, 1, 1) gives 1 and pure green gives 0.59.
f32 CellLuminance(const f32* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

void ClearRgb(f32* v) { v[0] = v[1] = v[2] = 0.0f; }

} // namespace

// ---- Loading into the device ---------------------------------------------------------------------------

namespace {

// Offsets of the light block: the ambient colour, then up to four directional lights of 24 bytes (colour,
// direction), then up to four point lights of 32 bytes (position, range, colour, a spare word).
constexpr u32 kBlockDirectional = 16, kDirectionalBytes = 24;
constexpr u32 kBlockPoints = 112, kPointBytes = 32;
constexpr u32 kMaxBlockLights = 4;

void Put3(u8* block, u32 offset, const f32* v) { std::memcpy(block + offset, v, 3 * sizeof(f32)); }

} // namespace

// The block is zeroed first, so a set without a directional light leaves count at 0, and unused
// places and spare words stay zero.
void ELightGrid::ToLightBlock(const ELightSet& lights, ELightBlock* out)
{
    *out = ELightBlock{};
    Put3(out->lights, 0, lights.ambient);
    if (lights.hasDirectional) {
        Put3(out->lights, kBlockDirectional, lights.directionalColour);
        Put3(out->lights, kBlockDirectional + 12, lights.direction);
        out->count = 1;
    }
    // Points beyond the fourth are dropped, since a larger count would write past the space the
    // block has for them.
    const u32 points = lights.pointCount < kMaxBlockLights ? lights.pointCount : kMaxBlockLights;
    for (u32 i = 0; i < points; ++i) {
        const ELightEntry& p = lights.points[i];
        // For i = 2 the base is 112 + 64 = 176: position at 176, range at 188, colour at 192.
        const u32 base = kBlockPoints + kPointBytes * i;
        Put3(out->lights, base, p.position);
        std::memcpy(out->lights + base + 12, &p.range, sizeof(f32));
        Put3(out->lights, base + 16, p.colour);
    }
    out->secondCount = s32(points);
    static_assert(kBlockDirectional + kMaxBlockLights * kDirectionalBytes == kBlockPoints,
                  "the point lights follow the four directional lights");
    static_assert(kBlockPoints + kMaxBlockLights * kPointBytes <= sizeof(ELightBlock::lights),
                  "four point lights fit the block");
}

// A null set is passed on to the device as null, which is different from sending a block that
// holds no lights.
void ELightGrid::LoadLightSet(ERenderDevice* device, const ELightSet* lights)
{
    if (!device)
        return;
    if (!lights) {
        device->SetLights(nullptr);
        return;
    }
    ELightBlock block;
    ToLightBlock(*lights, &block);
    device->SetLights(&block);
}

// ---- Marks and queries --------------------------------------------------------------------------------

void ELightGrid::Clear()
{
    for (auto& column : mCells)
        for (Cell& cell : column) {
            std::memset(cell.rooms, kEmptySlot, sizeof cell.rooms);
            // Filling the bytes with 0xFF makes each 16-bit id 0xFFFF, which is kNoLight.
            std::memset(cell.ids, 0xFF, sizeof cell.ids);
        }
    std::memset(mLights, 0, sizeof mLights);
    std::memset(mPortalSources, 0, sizeof mPortalSources);
    std::memset(&mOutdoorLights, 0, sizeof mOutdoorLights);
    mRoomCount = 0;
    ResetRooms();
    mPortalFirst = mPortalEnd = 0;
    mPointFirst = mPointEnd = kPointFirst;
    settled = rebuildCount = quietFrames = 0;
    dirty = 1;
}

// Zeroed portal ranges are already empty at 0, but point ranges must start and end at 256. Left at
// 0..0 they would still be empty, yet lie in the portal half.
void ELightGrid::ResetRooms()
{
    for (RoomLights& r : mRooms) {
        std::memset(&r, 0, sizeof r);
        r.pointRange[0] = r.pointRange[1] = kPointFirst;
    }
}

// Slots fill from the front and are not freed one by one, so a free slot means the room is not in
// a later one. Marking a room again reuses its slot and drops its ids until the next rebuild,
// which dirty requests.
void ELightGrid::AddRoomToCell(s32 x, s32 y, s32 room)
{
    // The unsigned casts turn a negative coordinate into a huge value, so one comparison per axis
    // covers both ends.
    if (u32(x) >= u32(kCells) || u32(y) >= u32(kCells))
        return;
    Cell& cell = mCells[x][y];
    dirty = 1;
    for (u32 slot = 0; slot < 4; ++slot)
        if (cell.rooms[slot] == u8(room) || cell.rooms[slot] == kEmptySlot) {
            cell.rooms[slot] = u8(room);
            for (u16& id : cell.ids[slot])
                id = kNoLight;
            return;
        }
}

// Tests against the full room count, not the rebuilt one: a room numbered 40 or more can be found
// here although it gets no lights.
bool ELightGrid::IsRoomInCell(const f32* position, s32 room) const
{
    if (room < 0 || room >= mRoomCount)
        return false;
    const s32 x = ELightTile(position[0]), y = ELightTile(position[1]);
    if (u32(x) >= u32(kCells) || u32(y) >= u32(kCells))
        return false;
    for (u8 r : mCells[x][y].rooms)
        if (r == u8(room))
            return true;
    return false;
}

const u16* ELightGrid::CellLights(const f32* position, s32 room) const
{
    s32 x = ELightTile(position[0]), y = ELightTile(position[1]);
    // Unlike IsRoomInCell, a position off the grid takes the nearest edge cell, so x = -3 reads
    // column 0 and x = 70 reads column 62.
    x = x < 0 ? 0 : x >= kCells ? kCells - 1 : x;
    y = y < 0 ? 0 : y >= kCells ? kCells - 1 : y;
    const Cell& cell = mCells[x][y];
    // Room 255 must be kept out: it equals kEmptySlot and would match a free slot.
    if (room >= 0 && room < s32(kEmptySlot))
        for (u32 slot = 0; slot < 4; ++slot)
            if (cell.rooms[slot] == u8(room))
                return cell.ids[slot];
    return kEmptyIds;
}

s32 ELightGrid::GetRebuiltRooms() const { return mRoomCount < s32(kMaxRooms) ? mRoomCount : s32(kMaxRooms); }

// The set is cleared before the room is checked, so the caller gets a valid empty set on the early
// return too. The reserved and modelWords fields are left as they were.
void ELightGrid::GatherLights(const EInstance* instance, const f32* position, ELightSet* out, bool second) const
{
    s16 floor = 0, room = 0;
    if (second)
        instance->Locate2(0, &floor, &room);
    else
        instance->Locate(0, &floor, &room);
    const s32 r = room < 0 ? 0 : room;
    ClearRgb(out->ambient);
    ClearRgb(out->directionalColour);
    ClearRgb(out->direction);
    out->hasDirectional = 0;
    out->pointCount = 0;
    if (r >= GetRebuiltRooms())
        return;
    const RoomLights& lights = mRooms[r];
    if (lights.ambientLight)
        std::memcpy(out->ambient, lights.ambientColour, sizeof out->ambient);
    if (lights.directionalLight) {
        std::memcpy(out->directionalColour, lights.directionalColour, sizeof out->directionalColour);
        std::memcpy(out->direction, lights.direction, sizeof out->direction);
        out->hasDirectional = 1;
    }
    // Empty ids are skipped and the rest packed together, so points[0..pointCount) has no gaps and
    // keeps the cell's best-first order. Entries are copied by value, so a later refresh does not
    // alter a gathered set.
    const u16* ids = CellLights(position, r);
    for (u32 i = 0; i < 4; ++i)
        if (ids[i] != kNoLight && ids[i] < kTableSize)
            out->points[out->pointCount++] = mLights[ids[i]];
}

void ELightGrid::GetOutdoorLight(f32* ambient, f32* directionalColour, f32* direction) const
{
    std::memcpy(ambient, mOutdoorLights.ambient, 12);
    std::memcpy(directionalColour, mOutdoorLights.directionalColour, 12);
    std::memcpy(direction, mOutdoorLights.direction, 12);
}

// Only the light objects are tinted. The colours in the table stay as they are until RefreshEntry
// reads the lights again.
void ELightGrid::SetRoomPointColour(s32 room, const f32* colour)
{
    if (room < 0 || room >= GetRebuiltRooms())
        return;
    const RoomLights& r = mRooms[room];
    for (s32 i = r.pointRange[0]; i < r.pointRange[1]; ++i)
        if (mLights[i].light)
            mLights[i].light->SetTint(colour);
}

// ---- Choosing lights ----------------------------------------------------------------------------------

f32 ELightGrid::Strength(s32 index, f32 x, f32 y) const
{
    // Falls off with the square of the distance in the floor plane; height is ignored. Range 4 at
    // distance 2 scores 16 / 4 = 4, and a score of 1 means the spot lies exactly at the light's
    // range.
    const ELightEntry& e = mLights[index];
    const f32 dx = x - e.position[0], dy = y - e.position[1];
    f32 d2 = dx * dx + dy * dy;
    if (d2 == 0.0f)
        d2 = kZeroDistance;
    return e.range * e.range / d2;
}

// Keeps a short list sorted while scanning the range once. With scores 5 and 3 held and n = 3, a
// new 4 goes into the second place and the 3 moves to the third. An empty range leaves every id at
// -1.
void ELightGrid::Strongest(s32 first, s32 end, f32 x, f32 y, u32 n, s32* ids, f32* scores) const
{
    for (u32 i = 0; i < n; ++i) {
        ids[i] = -1;
        // Strengths are not negative, so -1 loses to any real light, even one with range 0 that
        // scores 0.
        scores[i] = -1.0f;
    }
    for (s32 index = first; index < end; ++index) {
        const f32 score = Strength(index, x, y);
        // Before the first strictly weaker slot: an equal score keeps the earlier light first.
        for (u32 slot = 0; slot < n; ++slot)
            if (scores[slot] < score) {
                // Shifts from the back so that no entry is overwritten before it is copied; the
                // weakest one falls off the end.
                for (u32 k = n - 1; k > slot; --k) {
                    ids[k] = ids[k - 1];
                    scores[k] = scores[k - 1];
                }
                ids[slot] = index;
                scores[slot] = score;
                break;
            }
    }
}

// Chooses the ids for one room's slot of a cell, scoring lights at the cell's corner point (x, y).
// The old ids are cleared first, so a room without a record ends up with none.
void ELightGrid::AssignCell(s32 x, s32 y, u32 slot)
{
    Cell& cell = mCells[x][y];
    const s32 room = cell.rooms[slot];
    u16* out = cell.ids[slot];
    for (u32 i = 0; i < 4; ++i)
        out[i] = kNoLight;
    if (room >= GetRebuiltRooms())
        return;
    const RoomLights& r = mRooms[room];
    const f32 fx = f32(x), fy = f32(y);
    s32 ids[4];
    f32 scores[4];
    Strongest(r.pointRange[0], r.pointRange[1], fx, fy, 4, ids, scores);
    // Two point lights stay; the other two places go to the strongest of the remaining point lights and the
    // room's portal lights, a portal light taking a place only from a weaker point light.
    for (s32 index = r.portalRange[0]; index < r.portalRange[1]; ++index) {
        // With point scores 9, 7, 3, 1, a portal light of 5 gives 9, 7, 5, 3. A later, stronger
        // portal light can also push out one placed earlier.
        const f32 score = Strength(index, fx, fy);
        for (u32 place = 2; place < 4; ++place)
            if (scores[place] < score) {
                // The light losing the third place is still better than the fourth, so it moves
                // down instead of being lost.
                if (place == 2) {
                    ids[3] = ids[2];
                    scores[3] = scores[2];
                }
                ids[place] = index;
                scores[place] = score;
                break;
            }
    }
    // Best first, empty places last (a stable insertion sort keeps equal scores in their order).
    for (u32 i = 1; i < 4; ++i)
        for (u32 k = i; k > 0 && scores[k - 1] < scores[k]; --k) {
            // Needed because a portal light enters at the third place even when it beats the
            // second: 9, 7, 8, 3 becomes 9, 8, 7, 3.
            const s32 id = ids[k];
            const f32 score = scores[k];
            ids[k] = ids[k - 1];
            scores[k] = scores[k - 1];
            ids[k - 1] = id;
            scores[k - 1] = score;
        }
    u32 count = 0;
    for (u32 i = 0; i < 4; ++i)
        if (ids[i] >= 0)
            out[count++] = u16(ids[i]);
}

// ---- Rebuild and refresh ------------------------------------------------------------------------------

void ELightGrid::RefreshEntry(s32 index, bool point)
{
    // Reads the light's current values into its table entry. The direction is not kept, and only
    // point-light colours are clamped.
    ELightEntry& e = mLights[index];
    if (!e.light)
        return;
    f32 direction[3];
    e.light->GetLightParams(direction, &e.range, e.position, e.colour);
    if (point)
        for (f32& c : e.colour)
            c = c < 0.0f ? 0.0f : c > kMaxPointColour ? kMaxPointColour : c;
}

// Colours are cleared first, so a room without an ambient or directional light reads as black and
// not as its previous value.
void ELightGrid::RefreshRoom(s32 room)
{
    RoomLights& r = mRooms[room];
    f32 position[3];
    ClearRgb(r.ambientColour);
    ClearRgb(r.directionalColour);
    ClearRgb(r.direction);
    if (r.ambientLight)
        r.ambientLight->GetLightParams(r.ambientDirection, &r.ambientRange, position, r.ambientColour);
    if (r.directionalLight)
        r.directionalLight->GetLightParams(r.direction, &r.directionalRange, position, r.directionalColour);
    // These fields only served as places for GetLightParams to write to. Zeroing them has to
    // follow the calls, or the values just written would remain.
    ClearRgb(r.ambientDirection);
    r.ambientRange = 0.0f;
    r.directionalRange = 0.0f;
}

// Locate2 gives the room on the light's other side, where RoomOf uses Locate. Callers must handle
// -1 before indexing mRooms with the result.
s32 ELightGrid::FarRoom(const EILight* light) const
{
    s16 floor = 0, room = 0;
    light->Locate2(0, &floor, &room);
    return room >= 0 && room < GetRebuiltRooms() ? room : -1;
}

void ELightGrid::RefreshPortalColour(s32 index)
{
    // Mixes the far room's light into the portal light and writes the result to the light object
    // itself. It reads room colours and the entries in mPortalSources, so those must be up to date
    // before the call.
    ELightEntry& e = mLights[index];
    EIPortalPointLight* light = static_cast<EIPortalPointLight*>(e.light);
    if (!light)
        return;
    const s32 far = FarRoom(light);
    f32 c[3] = {0.0f, 0.0f, 0.0f};
    if (light->lightRoom == 0 && far > 0)
        for (u32 i = 0; i < 3; ++i)
            c[i] += mRooms[far].ambientColour[i];
    // With the outdoors on the far side, its directional colour is added in full, without any
    // falloff.
    if (far == 0)
        for (u32 i = 0; i < 3; ++i)
            c[i] += mRooms[0].directionalColour[i];
    for (const ELightEntry* source : mPortalSources[index]) {
        if (!source)
            continue;
        f32 d2 = 0.0f;
        for (u32 i = 0; i < 3; ++i) {
            const f32 d = source->position[i] - e.position[i];
            d2 += d * d;
        }
        if (d2 == 0.0f)
            d2 = kZeroDistance;
        // The weight is capped at 1, so a source within its own range of the opening adds its full
        // colour and no more. With range 2 at distance 4 it adds 4 / 16 = 0.25 of it. Height
        // counts here, unlike in Strength.
        f32 weight = source->range * source->range / d2;
        weight = weight < 1.0f ? weight : 1.0f;
        for (u32 i = 0; i < 3; ++i)
            c[i] += source->colour[i] * weight;
    }
    // Starting at 1 means colours are only ever scaled down: (2, 1, 0.5) becomes (1, 0.5, 0.25),
    // which keeps the hue, while (0.5, 0.2, 0.1) stays as it is.
    f32 largest = 1.0f;
    for (f32 v : c)
        largest = v > largest ? v : largest;
    for (u32 i = 0; i < 3; ++i)
        light->colour[i] = c[i] / largest;
    // The table entry still holds the values from before the new colour, so it is read from the
    // light again.
    RefreshEntry(index, false);
}

// Works in three steps: fill the table and room records, then derive what depends on other rooms,
// then assign the cells. Room marks in the cells are kept; only their ids are chosen anew.
void ELightGrid::Rebuild(const EList& lights, s32 levelRoomCount)
{
    dirty = 0;
    EILight::sLightsMoved = 0;
    quietFrames = 0;
    ++rebuildCount;
    // The table keeps pointers to the lights: a grid without lights or rooms keeps none, so that nothing
    // reads a light that has left the level.
    mPortalFirst = mPortalEnd = 0;
    mPointFirst = mPointEnd = kPointFirst;
    std::memset(mLights, 0, sizeof mLights);
    std::memset(mPortalSources, 0, sizeof mPortalSources);
    ResetRooms();
    mRoomCount = 0;
    // The outdoor set is renewed even here. It then copies the reset room 0 and turns black
    // instead of keeping the last level's colours.
    if (!lights.head || levelRoomCount <= 0) {
        RenewOutdoorLights();
        return;
    }
    mRoomCount = levelRoomCount;
    if (levelRoomCount > s32(kMaxRooms))
        ELog("ELightGrid: %d rooms; the rooms from %u on get no lights\n", levelRoomCount, kMaxRooms);
    const s32 rooms = GetRebuiltRooms();

    // The whole list is walked once per room so that each room's lights lie next to each other and
    // a first and end index can describe them. If room 0 has three point lights and room 1 has
    // two, their ranges are 256..259 and 259..261, end excluded.
    for (s32 r = 0; r < rooms; ++r) {
        RoomLights& record = mRooms[r];
        record.portalRange[0] = mPortalEnd;
        record.pointRange[0] = mPointEnd;
        for (const EListNode* node = lights.head; node; node = node->next) {
            EInstance* instance = reinterpret_cast<EInstance*>(node->value);
            EILight* light = EStorableCast<EILight>(instance);
            if (!light || RoomOf(light) != r)
                continue;
            switch (light->GetLightType()) {
            // A room holds one ambient and one directional light; when the list has several, the
            // last one wins.
            case EILight::kKindAmbient: record.ambientLight = static_cast<EIAmbLight*>(light); break;
            case EILight::kKindDirectional: record.directionalLight = static_cast<EIDirLight*>(light); break;
            case EILight::kKindPoint:
                // Once the point half is full, further point lights are left out of the table.
                if (mPointEnd < kTableSize)
                    mLights[mPointEnd++].light = light;
                break;
            case EILight::kKindPortal: {
                // A portal light counts only when it joins two different rebuilt rooms, since its
                // colour comes from the far one.
                const s32 far = FarRoom(light);
                if (mPortalEnd < kPortalCapacity && far >= 0 && far != r)
                    mLights[mPortalEnd++].light = light;
                break;
            }
            default: break;
            }
        }
        record.portalRange[1] = mPortalEnd;
        record.pointRange[1] = mPointEnd;
        for (s32 i = record.pointRange[0]; i < record.pointRange[1]; ++i)
            RefreshEntry(i, true);
        for (s32 i = record.portalRange[0]; i < record.portalRange[1]; ++i)
            RefreshEntry(i, false);
        RefreshRoom(r);
    }

    // A second pass is needed because a portal's far room may have a higher index; its lights and
    // colours are complete only once the first loop has ended.
    for (s32 r = 0; r < rooms; ++r) {
        RoomLights& record = mRooms[r];
        f32 openings = 0.0f;
        for (s32 i = record.portalRange[0]; i < record.portalRange[1]; ++i) {
            const EIPortalPointLight* portal = static_cast<const EIPortalPointLight*>(mLights[i].light);
            const s32 far = FarRoom(portal);
            // Sums the strength of this room's openings to the outdoors, which sets its
            // outdoorShare below.
            if (far == 0 && RoomOf(portal) != 0)
                openings += portal->GetStrength();
            s32 ids[kSourcesPerPortal];
            f32 scores[kSourcesPerPortal];
            // A far side that is no longer a rebuilt room lends no lights.
            const RoomLights& farRecord = mRooms[far < 0 ? 0 : far];
            // Picks up to eight point lights of the far room by strength at the opening. For a far
            // side of -1, first and end are the same, so all sources become null.
            Strongest(farRecord.pointRange[0], far < 0 ? farRecord.pointRange[0] : farRecord.pointRange[1],
                      mLights[i].position[0], mLights[i].position[1], kSourcesPerPortal, ids, scores);
            // The pointers lead into mLights, so Refresh can update the source entries in place
            // without choosing them again.
            for (u32 k = 0; k < kSourcesPerPortal; ++k)
                mPortalSources[i][k] = ids[k] >= 0 ? &mLights[ids[k]] : nullptr;
        }
        if (r == 0) {
            record.outdoorShare = 1.0f;
        } else {
            // A room the game gives no area (none known, or an empty room) takes the whole share when an
            // opening lets the outdoors in, rather than dividing by zero.
            const s32 area = ESceneRoomArea(r);
            // Openings of total strength 3 in a room of area 12 give 0.25. The cap at 1 comes
            // before the level's outdoor factor is applied.
            f32 share = area > 0 ? openings / f32(area) : (openings > 0.0f ? 1.0f : 0.0f);
            share = share < 1.0f ? share : 1.0f;
            record.outdoorShare = share * gLevelLightSettings.outdoorFactor;
        }
        for (s32 i = record.portalRange[0]; i < record.portalRange[1]; ++i)
            RefreshPortalColour(i);
    }

    // The two outer rings of cells keep no lights.
    for (s32 x = 2; x <= kCells - 2; ++x)
        for (s32 y = 2; y <= kCells - 2; ++y)
            for (u32 slot = 0; slot < 4; ++slot)
                if (mCells[x][y].rooms[slot] != kEmptySlot)
                    AssignCell(x, y, slot);
    RenewOutdoorLights();
}

// Keeps the choice of lights and updates only their values. Table entries and room colours come
// first, because RefreshPortalColour reads both.
void ELightGrid::Refresh()
{
    for (s32 i = mPointFirst; i < mPointEnd; ++i)
        RefreshEntry(i, true);
    for (s32 i = mPortalFirst; i < mPortalEnd; ++i)
        RefreshEntry(i, false);
    const s32 rooms = GetRebuiltRooms();
    for (s32 r = 0; r < rooms; ++r)
        RefreshRoom(r);
    for (s32 i = mPortalFirst; i < mPortalEnd; ++i)
        RefreshPortalColour(i);
    RenewOutdoorLights();
    // Counts refreshes since the last rebuild, once there have been at least two rebuilds. The
    // first two raise quietFrames to 2 and the third sets settled. Rebuild restarts the count but
    // does not reset settled; Clear does.
    if (rebuildCount >= 2) {
        if (quietFrames < 2)
            ++quietFrames;
        else
            settled = 1;
    }
}

void ELightGrid::Update(const EList& lights, s32 levelRoomCount)
{
    if (dirty || EILight::sLightsMoved)
        Rebuild(lights, levelRoomCount);
    else
        Refresh();
}

// Copies room 0's record, so it has to run after RefreshRoom(0). Both passes call it last.
void ELightGrid::RenewOutdoorLights()
{
    ELightSet& out = mOutdoorLights;
    const RoomLights& r = mRooms[0];
    std::memcpy(out.ambient, r.ambientColour, sizeof out.ambient);
    std::memcpy(out.directionalColour, r.directionalColour, sizeof out.directionalColour);
    std::memcpy(out.direction, r.direction, sizeof out.direction);
    // Set whether or not room 0 has a directional light; without one, the colour and direction are
    // zero.
    out.hasDirectional = 1;
    out.pointCount = 0;
}

// ---- Blending and shadows -----------------------------------------------------------------------------

u32 ELightGrid::BlendLights(f32 x, f32 y, s32 room, u16* ids, f32* weights) const
{
    // The caller's arrays need room for kMaxBlend entries. Three corners with four ids each give
    // twelve at most, so none is dropped for lack of space.
    const s32 ix = ELightTile(x), iy = ELightTile(y);
    if (u32(ix) >= u32(kCells) || u32(iy) >= u32(kCells))
        return 0;
    const f32 fx = x - f32(ix), fy = y - f32(iy);
    struct Corner {
        s32 x, y;
        f32 weight;
    } corners[3];
    // The tile splits along its diagonal; the three corners of the half the point lies in weigh by the
    // point's barycentric coordinates.
    if (1.0f - fx - fy > 0.0f) {
        corners[0] = {ix, iy, 1.0f - fx - fy};
        corners[1] = {ix + 1, iy, fx};
        corners[2] = {ix, iy + 1, fy};
    } else {
        corners[0] = {ix + 1, iy + 1, fx + fy - 1.0f};
        corners[1] = {ix + 1, iy, 1.0f - fy};
        corners[2] = {ix, iy + 1, 1.0f - fx};
    }
    u32 count = 0;
    for (const Corner& c : corners) {
        // The grid has no row or column 63: such corners hold no lights.
        if (c.x >= kCells || c.y >= kCells)
            continue;
        const f32 at[2] = {f32(c.x), f32(c.y)};
        const u16* cell = CellLights(at, room);
        for (u32 i = 0; i < 4; ++i) {
            if (cell[i] == kNoLight)
                continue;
            u32 k = 0;
            while (k < count && ids[k] != cell[i])
                ++k;
            // A light listed at several corners keeps one entry and adds up their weights, so one
            // found at all three weighs 1.
            if (k < count) {
                weights[k] += c.weight;
            } else if (count < kMaxBlend) {
                ids[count] = cell[i];
                weights[count] = c.weight;
                ++count;
            }
        }
    }
    return count;
}

// Adds up vectors pointing away from the lights, leans the sum down and normalises it. With no
// lights at all the result is straight down, (0, 0, -1).
void ELightGrid::SumShadow(const EInstance* instance, f32* out, s32 room, bool blend) const
{
    if (room < 0 || room >= GetRebuiltRooms())
        return;
    const RoomLights& r = mRooms[room];
    Vec sum{0.0f, 0.0f, 0.0f};
    // A directional light decides alone; the room's point and portal lights are then ignored.
    if (r.directionalLight) {
        const f32 strength = r.directionalLight->intensity;
        sum = {r.direction[0] * strength, r.direction[1] * strength, r.direction[2] * strength};
    } else {
        // Measures from the middle of the bounds at height 0, not from the instance's own height.
        const f32* box = instance->GetBounds();
        const f32 point[3] = {(box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, 0.0f};
        u16 ids[kMaxBlend];
        f32 weights[kMaxBlend];
        u32 count = 0;
        if (blend) {
            count = BlendLights(point[0], point[1], room, ids, weights);
        } else {
            const u16* cell = CellLights(point, room);
            for (u32 i = 0; i < 4; ++i)
                if (cell[i] != kNoLight) {
                    ids[count] = cell[i];
                    weights[count++] = 1.0f;
                }
        }
        for (u32 i = 0; i < count; ++i) {
            if (ids[i] >= kTableSize)
                continue;
            const ELightEntry& e = mLights[ids[i]];
            // Lights below the floor plane are skipped, as they would push the shadow upwards.
            if (e.position[2] < 0.0f)
                continue;
            const f32 d[3] = {point[0] - e.position[0], point[1] - e.position[1], point[2] - e.position[2]};
            const f32 d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (d2 <= 0.0f)
                continue;
            // The offset d is not normalised, so dividing by the squared distance makes a light's
            // pull fall off linearly: twice as far away counts half as much.
            const f32 scale = CellLuminance(e.colour) * e.range / d2 * weights[i];
            sum.x += d[0] * scale;
            sum.y += d[1] * scale;
            sum.z += d[2] * scale;
        }
    }
    // Lean every shadow downwards, so that a light level with the instance still casts one on the floor.
    sum.z -= kShadowBias;
    // A zero vector has no direction to normalise. A sideways pull of (1, 0, 0) has become (1, 0,
    // -0.8) here and turns into about (0.78, 0, -0.62).
    if (sum.x != 0.0f || sum.y != 0.0f || sum.z != 0.0f)
        PSVECNormalize(&sum, &sum);
    // Reached only when an upward pull cancels the bias exactly. The result is then slightly
    // longer than one unit.
    if (sum.z == 0.0f)
        sum.z = kFlatShadowZ;
    out[0] = sum.x;
    out[1] = sum.y;
    out[2] = sum.z;
}

void ELightGrid::GetShadowLightDirection(const EInstance* instance, f32* out, s32 room) const
{
    // A lightMode of zero takes the lights of a single cell at full weight; other modes blend the
    // surrounding corners.
    SumShadow(instance, out, room, instance->lightMode != 0);
}

void ELightGrid::GetShadowLightDirectionBlend(const EInstance* instance, f32* out, s32 room) const
{
    SumShadow(instance, out, room, true);
}
