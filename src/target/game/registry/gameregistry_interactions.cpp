// The game registry's interaction collection: what a player's selected person may do with an object, for the
// interaction menu. A part of a multi-tile group may stand for itself, for the parts that share its group
// value, or for every part that offers the group's interactions (negative group values).
#include "registry/gameregistry.h"

#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "stubs/registry_lot_stub.h"
#include "stubs/world_treeobject_stub.h"

namespace {

constexpr s32 kActorValues = 8;

// Whether the part answers for itself (with its group value's parts when that is negative) rather than for
// every part with a negative group value.
bool PartStandsForItself(const WorldObjectImpl* object, MultiTileWorldObject* part)
{
    const ObjectType* type = object->GetObjectType();
    const u32 typeId = type ? type->GetTypeId() : 0;
    return part->IsDetachable() || typeId == GameRegistry::kGroupTypeA || typeId == GameRegistry::kGroupTypeB ||
           BuyCatalog::GetRecordFlag(type) != 0;
}

} // namespace

void GameRegistry::GatherInteractions(WorldObjectImpl* actor, WorldObjectImpl* object, ActionList& list, s32 limit)
{
    // The availability tests may leave their marks in the actor's values; they are put back afterwards.
    s16 saved[kActorValues];
    for (s32 i = 0; i < kActorValues; ++i)
        saved[i] = actor->GetTemporary(i);
    ActionContext context;
    context.person = actor;
    context.target = object;
    ActionTest::BuildInteractionMenu(context, list, limit);
    for (s32 i = 0; i < kActorValues; ++i)
        actor->SetTemporary(i, saved[i]);
}

void GameRegistry::CollectInteractions(WorldObjectImpl* object, ActionList& list, s32 player, s32 count)
{
    WorldObjectImpl* actor = GetPlayerSelection(player);
    if (!object || !actor)
        return;
    MultiTileWorldObject* part = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr;
    if (!part) {
        GatherInteractions(actor, object, list, count);
        return;
    }
    const s16 group = object->GetDefinitionField(Objd::kTileRole);
    const bool standsForItself = PartStandsForItself(object, part);
    if (standsForItself && group >= 0) {
        GatherInteractions(actor, object, list, count);
        return;
    }
    const s32 start = list.Count();
    for (MultiTileWorldObject* at = part->GetLead(); at; at = at->GetNextPart()) {
        const s32 grown = list.Count() - start;
        if (grown >= count)
            break;
        const s16 value = at->GetDefinitionField(Objd::kTileRole);
        // With the part standing for itself only the parts of its own (negative) group value; else all.
        if (value < 0 && (!standsForItself || value == group))
            GatherInteractions(actor, at, list, count - grown);
    }
}
