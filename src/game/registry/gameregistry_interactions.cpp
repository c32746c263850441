// The game registry's interactions: what a player's selected person may do with an object, collected for the
// interaction menus, and the player's cursor in fine units.
//
// A single-tile object offers its own interactions. A multi-tile group offers those of the parts that stand
// for the group (a negative tile role): when the group is detachable (its parts' type-resource test 8), or
// its type is one of the two whose parts act alone (1079, 1081), or its definition's catalogue (extension)
// record has a nonzero flag byte, a part with a negative role gathers every
// part of the same role and any other part only itself; otherwise every part with a negative role is
// gathered. Each gathering keeps the actor's eight temporaries safe: the tests may change them, and they are
// written back when it ends.
#include "registry/gameregistry.h"

#include "interactors/interactormanager.h"
#include "simulator/actionlist.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objectstateguard.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr f32 kFinePerTile = 16.0f;
constexpr u32 kCursorPlayer = 0;
constexpr s32 kTileLimit = 2047;   // the most whole tiles a signed 16-bit fine coordinate holds

} // namespace

void GameRegistry::CollectInteractions(WorldObjectImpl* object, ActionList& list, s32 player, s32 count) const
{
    WorldObjectImpl* actor = GetPlayerSelection(player);
    if (!object || !actor || count <= 0)
        return;
    const s32 start = list.Count();
    auto remaining = [&] { return count - (list.Count() - start); };
    auto gather = [&](WorldObjectImpl* target) {
        ObjectStateGuard guard(actor, actor);
        guard.Save(actor, nullptr);
        ActionTest::BuildInteractionMenu(ActionContext{actor, target}, list, remaining());
    };

    MultiTileWorldObject* part = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr;
    if (!part) {
        gather(object);
        return;
    }
    const s16 role = object->GetDefinitionWord(Objd::kTileRole / 2);
    const ObjectType* type = object->GetObjectType();
    const u32 typeId = type ? type->GetTypeId() : 0;
    const bool partsAlone = part->IsConnectable() || typeId == kGroupTypeA || typeId == kGroupTypeB ||
                            part->HasExtensionFlag();
    if (partsAlone && role >= 0) {
        gather(object);
        return;
    }
    for (MultiTileWorldObject* p = part->GetLeadPart(); p && remaining() > 0; p = p->GetNextPart()) {
        const s16 pRole = p->GetDefinitionWord(Objd::kTileRole / 2);
        if (pRole < 0 && (!partsAlone || pRole == role))
            gather(p);
    }
}

bool GameRegistry::OffersInteractions(WorldObjectImpl* object, s32 player) const
{
    constexpr s32 kFieldHidden = 34;
    if (!object || object->GetObjectData(kFieldHidden) != 0)
        return false;
    // Whether the list is empty is all that is asked: one entry answers it.
    ActionList list;
    CollectInteractions(object, list, player, 1);
    return list.Count() > 0;
}

s16 GameRegistry::CursorToFine(f32 cursor, f32 origin)
{
    const f32 offset = cursor - origin;
    // Whole tiles, rounded half up; a cursor beyond the tiles a fine coordinate can hold is clamped to them.
    const f32 clamped = offset != offset ? 0.0f : (offset < -f32(kTileLimit) ? -f32(kTileLimit)
                                                   : (offset > f32(kTileLimit) ? f32(kTileLimit) : offset));
    s32 tiles = s32(clamped);
    if (clamped - f32(tiles) >= 0.5f)
        ++tiles;
    if (tiles > kTileLimit)
        tiles = kTileLimit;
    return s16(tiles * s32(kFinePerTile));
}

void GameRegistry::GetCursorFineCoords(s16 out[2]) const
{
    out[0] = out[1] = 0;
    const Interactor* cursor = InteractorManager::Instance()->GetInteractor(kCursorPlayer, -1);
    if (!cursor)
        return;
    out[0] = CursorToFine(cursor->position[0], mLotOrigin[0]);
    out[1] = CursorToFine(cursor->position[1], mLotOrigin[1]);
}
