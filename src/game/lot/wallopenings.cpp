// The lot's wall openings (see lot/wallopenings.h).
#include "lot/wallopenings.h"

#include "simulator/navigation/door.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"

namespace WallOpenings {

namespace {

constexpr s32 kOpeningComponent = 6;
constexpr s32 kDefinitionIdHigh = 14;
constexpr s32 kDefinitionIdLow = 15;

IDoor* OpeningOf(WorldObjectImpl* object)
{
    // The cast is unchecked and relies on component 6 being an IDoor. Callers test the result for
    // null to tell openings from other objects.
    return static_cast<IDoor*>(ObjectComponents::Get(*object, kOpeningComponent));
}

u32 DefinitionIdOf(const WorldObjectImpl* object)
{
    // Each half is narrowed to u16 before widening, so a negative low word cannot spread its sign
    // over the high half: high 1 and low -1 give 0x0001FFFF.
    return (u32(u16(object->GetDefinitionWord(kDefinitionIdHigh))) << 16) |
           u16(object->GetDefinitionWord(kDefinitionIdLow));
}

WallPiece::OpeningAnswer Found(WorldObjectImpl* object, IDoor* opening)
{
    WallPiece::OpeningAnswer answer;
    answer.result = WallPiece::OpeningAnswer::kFound;
    answer.kind = u32(u16(opening->GetDefinitionWord81()));
    answer.object = object;
    return answer;
}

// An opening across `edge` from `tile` with the definition id `id`.
bool HasPartnerAcross(const TileLocation& tile, u32 edge, u32 id)
{
    // Steps a copy, because StepAcrossEdge moves the location it is given.
    TileLocation across = tile;
    TileWalls::StepAcrossEdge(edge, across);
    ObjectIterator objects;
    for (WorldObjectImpl* object = objects.Begin(across, 0); object; object = objects.Next())
        if (OpeningOf(object) && DefinitionIdOf(object) == id)
            return true;
    return false;
}

} // namespace

WallPiece::OpeningAnswer Find(const TileLocation& tile, u32 edge, bool wide)
{
    WallPiece::OpeningAnswer answer;
    ObjectIterator objects;
    WorldObjectImpl* last = nullptr;
    for (WorldObjectImpl* object = objects.Begin(tile, 0); object; object = objects.Next()) {
        // Recorded for every object, opening or not, because the wide fallback below depends on
        // whichever came last.
        last = object;
        IDoor* opening = OpeningOf(object);
        if (opening && (!wide || HasPartnerAcross(tile, edge, DefinitionIdOf(object))))
            return Found(object, opening);
    }
    // An empty tile returns the answer as constructed, without marking it kNoOpening.
    if (!last)
        return answer;
    // Only a wide search can still meet an opening here, since a single-tile search returns at its
    // first one. With an unpaired window followed by a chair the answer is kNoOpening; in the
    // opposite order the window is found.
    if (wide)
        if (IDoor* opening = OpeningOf(last))
            return Found(last, opening);
    answer.result = WallPiece::OpeningAnswer::kNoOpening;
    return answer;
}

WallPiece::OpeningSource Source()
{
    WallPiece::OpeningSource source;
    source.find = Find;
    return source;
}

} // namespace WallOpenings
