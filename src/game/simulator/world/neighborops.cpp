// The neighbourhood's operations on its neighbour records: each runs the neighbour list's operation of the
// same name (simulator/world/neighbor.h) on the neighbourhood's list. It also hands want/fear events to the
// records: to every other neighbour, to the household's, or to those whose persons are on the lot.
#include <algorithm>

#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Events handed on by the neighbourhood pass on again when they fulfil a visible platinum want.
constexpr u32 kPassOn = 1;

} // namespace

Neighbor* Neighborhood::AddNeighborForType(ObjectType* type)
{
    return NeighborList::AddForType(mNeighbors, type);
}

Neighbor* Neighborhood::FindNeighborByType(const ObjectType* type) const
{
    return NeighborList::FindByType(mNeighbors, type);
}

void Neighborhood::ApplyNeighborToPerson(WorldObjectImpl* person)
{
    NeighborList::ApplyToPerson(mNeighbors, person);
}

Neighbor* Neighborhood::CaptureNeighborFromPerson(WorldObjectImpl* person)
{
    return NeighborList::CaptureFromPerson(mNeighbors, person);
}

void Neighborhood::MarkRelationshipsChanged(Neighbor* neighbor)
{
    if (!neighbor)
        return;
    neighbor->MarkStale();
    if (Family* family = neighbor->GetFamily())
        family->MarkFriendCountStale();
}

void Neighborhood::ForgetNeighbor(Neighbor* neighbor)
{
    NeighborList::Forget(mNeighbors, neighbor);
}

s32 Neighborhood::CreateNeighbor(Neighbor*& neighbor)
{
    return NeighborList::Create(mNeighbors, neighbor);
}

s32 Neighborhood::DeleteNeighbor(Neighbor* neighbor)
{
    return NeighborList::Delete(mNeighbors, neighbor);
}

s32 Neighborhood::LoadNeighbors(ResFile& file)
{
    return NeighborList::Load(mNeighbors, file, nullptr);
}

s32 Neighborhood::SaveNeighbors(ResFile& file, u32 version)
{
    return NeighborList::Save(mNeighbors, file, version);
}

// ---- Want/fear events ----------------------------------------------------------------------------------
// Each pass answers the greatest result of the neighbours it reached (0 nothing matched, 1 a pool entry
// progressed or was fulfilled, 2 a visible entry was fulfilled). A fulfilment may run other code, so the
// records are looked up by id at each step rather than walked through the list itself.

s32 Neighborhood::PassWantFearEvent(const WantFearEvent& event, Neighbor* except)
{
    s32 result = 0;
    for (s32 id = NextNeighborId(0); id != 0; id = NextNeighborId(id)) {
        Neighbor* neighbor = GetNeighborById(id);
        if (neighbor && neighbor != except)
            result = std::max(result, neighbor->SatisfyWantFear(event, kPassOn));
    }
    return result;
}

s32 Neighborhood::PassWantFearEventToHousehold(const WantFearEvent& event, Neighbor* except)
{
    const Family* household = gWorldManager ? gWorldManager->GetActiveHousehold() : nullptr;
    s32 result = 0;
    for (s32 id = NextNeighborId(0); id != 0; id = NextNeighborId(id)) {
        Neighbor* neighbor = GetNeighborById(id);
        if (!neighbor || neighbor == except)
            continue;
        // The game's current family is looked up each time: a fulfilment may change the families.
        const Family* current = GetFamilyByNumber(gGameFlowFlags.currentFamily);
        const u32 personId = neighbor->GetPersonId();
        if ((household && household->HasMember(personId)) || (current && current->HasMember(personId)))
            result = std::max(result, neighbor->SatisfyWantFear(event, kPassOn));
    }
    return result;
}

s32 Neighborhood::PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except)
{
    if (!gObjectModule)
        return 0;
    // The neighbour ids of the live objects, taken first: a fulfilment may add or remove objects.
    const WorldObjectImpl* skipped = except ? except->GetLivePerson() : nullptr;
    std::vector<s32> ids;
    for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject())
        if (object != skipped)
            ids.push_back(object->GetNeighborId());
    s32 result = 0;
    for (s32 id : ids)
        if (Neighbor* neighbor = GetNeighborById(id))
            result = std::max(result, neighbor->SatisfyWantFear(event, kPassOn));
    return result;
}
