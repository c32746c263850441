// The object module: making objects and taking them away (see objectmodule.h).
//
// A removal tells the persons, the selections, the focus and every other object that the object has gone,
// kills whatever it holds and takes a whole multi-tile group with it; it runs other code on the way, so the
// loops here restart from the front (or work from a copied list) after each kill.
#include "simulator/world/objectmodule.h"

#include "resource/e_resourceset.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/navigation/door.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/people/person.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/registryselection.h"
#include "simulator/primitives/cameracontrol.h"

namespace {
// Either bit is enough, as KillObject tests the masked word against zero: a word of 4 gives 4 & 6
// = 4, a word of 1 gives 0.
constexpr u32 kFlagWallsOrFloors = 2 | 4;   // definition flag word: killing rebuilds walls and floors
// A maker left unset makes CreateObject fall back to the built-in class for that kind of object.
ObjectModuleImpl::ObjectMakers gMakers;
}

void ObjectModuleImpl::SetObjectMakers(const ObjectMakers& makers) { gMakers = makers; }

// Constructs the object and nothing more: it has no id and is in no list until the caller inserts
// it, and a caller that fails to do so must delete it. Null is a normal answer, so callers have to
// check for it.
WorldObjectImpl* ObjectModuleImpl::CreateObject(ObjectType* type, WorldObjectImpl* lead)
{
    if (!type)
        return nullptr;
    const ObjectDefinition& definition = type->GetDefinition();
    const s16 category = definition.Field16(Objd::kKind);
    if (definition.Field16(Objd::kGroupId) == 0) {
        if (category == Objd::kKindPerson)
            return gMakers.person ? gMakers.person(type, this) : new Person(type, this);
        // Without a group id these two kinds yield no object; a portal is made further down, as
        // part of a group.
        if (category == Objd::kKindPortal || category == Objd::kKindMouse)
            return nullptr;
        return gMakers.generic ? gMakers.generic(type, this) : new WorldObjectImpl(type, this);
    }
    if (category == Objd::kKindPortal)
        return gMakers.door ? gMakers.door(type, lead, this) : new Door(type, MultiTileFacetOf(lead), this);
    return gMakers.multiTile ? gMakers.multiTile(type, lead, this) : new MultiTileWorldObject(type, MultiTileFacetOf(lead), this);
}

// Returns the new id, or 0 when nothing was made. For a group, wantedIds gives one id per part in
// the order they are made, and must end with 0 because one entry past the last part is read: two
// parts with ids 5 and 6 need {5, 6, 0}.
s16 ObjectModuleImpl::NewObject(ObjectType* type, const s16* wantedIds)
{
    if (!type)
        return 0;
    type->GetFile();   // opened once, when the type has no file yet
    s32 wanted = wantedIds ? wantedIds[0] : 0;
    const ObjectDefinition& definition = type->GetDefinition();
    const s16 price = definition.Field16(Objd::kPrice);

    if (definition.Field16(Objd::kGroupId) == 0) {
        WorldObjectImpl* object = CreateObject(type, nullptr);
        if (!object)
            return 0;
        const s16 id = InsertObject(object, wanted);
        if (id == 0) {
            delete object;
            return 0;
        }
        // Runs after InsertObject, so the object already has its id while it sets itself up.
        object->InitAfterCreate();
        RegistrySelection::AttachObjectToLot(object);
        object->StampCreationDate();
        object->SetFlags(WorldObjectImpl::kFlagStarted, 1);
        object->ResetState(true);
        object->SetObjectData(41, price);
        SetIdFlags(id, kIdFlagScheduled, 1);
        // Sent last, so listeners find an object that is started, reset and priced.
        MessageListener::Broadcast(kMsgObjectCreated, u32(id));
        return id;
    }

    // A multi-tile group is made from its lead definition only.
    if (definition.Field16(Objd::kGroupPosition) != -1 || !gObjectDatabase)
        return 0;
    MultiTileWorldObject* lead = nullptr;
    MultiTileWorldObject* last = nullptr;
    bool failed = false;
    const s16* nextWanted = wantedIds ? wantedIds + 1 : nullptr;
    // The anchor is made first so that it becomes the lead handed to the others. The member list
    // may name it again: with anchor A and members A, B, C the loop sees A, A, B, C and skips the
    // second A without using up a wanted id.
    ObjectType* part = gObjectDatabase->FindGroupAnchor(type);
    for (s32 n = 0; part; part = gObjectDatabase->GetGroupMember(type, n++)) {
        if (lead && lead->GetObjectType() == part)
            continue;
        WorldObjectImpl* object = CreateObject(part, lead);
        MultiTileWorldObject* facet = MultiTileFacetOf(object);
        if (!facet) {
            // A failed part does not end the loop; the group is completed as far as possible and
            // then taken away as a whole below.
            failed = true;
            delete object;
        } else if (InsertObject(object, wanted) == 0) {
            failed = true;
            delete object;
        } else {
            object->InitAfterCreate();
            RegistrySelection::AttachObjectToLot(object);
            object->StampCreationDate();
            if (!lead)
                lead = facet;
            last = facet;
        }
        // A 0 stops the reading for good, so later parts are inserted with 0 too.
        if (nextWanted && wanted != 0)
            wanted = *nextWanted++;
    }
    if (!lead)
        return 0;
    if (failed) {
        // Removing the lead takes along the parts already chained to it, so no half-made group
        // stays in the lists.
        RemoveObject(lead->GetObjectId(), 0);
        return 0;
    }
    lead->SetObjectData(41, price);
    // Waits until all parts are inserted, and resets the group once, through the part made last.
    last->ResetState(true);
    for (MultiTileWorldObject* at = lead; at; at = at->GetNextPart()) {
        at->SetFlags(WorldObjectImpl::kFlagStarted, 1);
        SetIdFlags(at->GetObjectId(), kIdFlagScheduled, 1);
    }
    const s16 id = lead->GetObjectId();
    // One message stands for the whole group and carries the lead's id.
    MessageListener::Broadcast(kMsgObjectCreated, u32(id));
    return id;
}

// The full way to destroy an object: occupants are restarted and the object leaves the world
// before RemoveObject deletes it. An id that no longer names an object is ignored, so callers may
// pass ids collected earlier.
void ObjectModuleImpl::KillObject(s32 id)
{
    WorldObjectImpl* object = GetObjectById(id);
    if (!object)
        return;
    // Both values are read now because the object no longer exists when the room message is sent.
    const bool reportRoom = object->GetObjectData(7) != 0;
    const s16 room = object->GetObjectData(29);
    if (MultiTileWorldObject* part = MultiTileFacetOf(object)) {
        for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
            at->RestartOccupants();
    } else {
        object->RestartOccupants();
    }
    object->RemoveFromWorld();
    // Must come before RemoveObject, since the object's definition is still needed here. The
    // offset is halved because GetDefinitionWord counts 16-bit words.
    if (!mKillingAll && (u16(object->GetDefinitionWord(Objd::kWallFlags / 2)) & kFlagWallsOrFloors) != 0 && gLotLevelHooks.rebuildWallsAndFloors)
        gLotLevelHooks.rebuildWallsAndFloors();
    RemoveObject(id, 0);
    if (!mKillingAll && reportRoom)
        MessageListener::Broadcast(kMsgRoomDirty, u32(u16(room)));
}

// With groupMember 0 a part stands for its whole group. For a chain A, B, C, a call for B becomes
// a call for A, which then calls A, B and C with groupMember 1; only those calls delete.
// NotifyPersonsOfDeletion can therefore run more than once for one object.
void ObjectModuleImpl::RemoveObject(s32 id, u32 groupMember)
{
    WorldObjectImpl* object = GetObjectById(id);
    if (!object)
        return;
    NotifyPersonsOfDeletion(object);
    if (groupMember == 0) {
        if (MultiTileWorldObject* part = MultiTileFacetOf(object)) {
            MultiTileWorldObject* lead = part->GetLeadPart();
            if (lead != part) {
                if (lead)
                    RemoveObject(lead->GetObjectId(), 0);
                return;
            }
            std::vector<s16> ids;
            for (MultiTileWorldObject* at = lead; at; at = at->GetNextPart()) {
                // All parts are marked before the first one goes, so code run by an early removal
                // already sees the rest as leaving.
                at->SetFlags(WorldObjectImpl::kFlagRemoving, 1);
                ids.push_back(at->GetObjectId());
            }
            // The chain changes as parts go, so the ids are taken first.
            for (s16 partId : ids)
                RemoveObject(partId, 1);
            return;
        }
    }
    MessageListener::Broadcast(kMsgObjectRemoved, u32(u16(id)));
    object->SetFlags(WorldObjectImpl::kFlagRemoving, 1);
    if (mFocus == object)
        SetFocusObject(nullptr);
    for (s32 player = 0; player < 2; ++player) {
        if (RegistrySelection::GetPlayerSelection(player) == object) {
            RegistrySelection::SelectNextPerson(player);
            // The selection can still be this object after moving on, and would then point at
            // deleted memory.
            if (RegistrySelection::GetPlayerSelection(player) == object)
                RegistrySelection::SetPlayerSelection(player, nullptr);
        }
    }
    NotifyPersonsOfRemoval(object);
    object->Restart(0);
    for (s32 slot = 0; slot < object->GetContainerSlotCount(); ++slot) {
        const s16 held = object->GetContainerSlot(slot)->occupant;
        // KillObject leads back here, so things held by the held object go as well. The second
        // test keeps an object that lists itself from being killed again inside its own removal.
        if (held != 0 && held != id)
            KillObject(held);
    }
    object->Detach();
    // Has to precede the delete, so that neither the table nor the lists keep a pointer to freed
    // memory. From here on only the id may be used.
    UnlinkObject(object);
    delete object;
    RecomputeRatingIfIdle();
    if (id == mInteractionControllerId)
        mInteractionControllerId = 0;
    // Each object may kill or forget others as it hears of the removal: walk a copy of the list.
    std::vector<WorldObjectImpl*> remaining;
    for (WorldObjectImpl* at = mFirst; at; at = at->GetNextObject())
        remaining.push_back(at);
    for (WorldObjectImpl* at : remaining)
        if (ContainsObject(at))
            at->ForgetObject(s16(id));
    MessageListener::Broadcast(kMsgObjectRemovedAfter, u32(u16(id)));
}

void ObjectModuleImpl::UnlinkObject(WorldObjectImpl* object)
{
    if (!object)
        return;
    const s32 id = object->GetObjectId();
    // Ids start at 1, so id 3 lives in mTable[2]. An object that does not own its table entry is
    // left alone, lists included.
    if (id < 1 || id > s32(mTable.size()) || mTable[size_t(id) - 1] != object)
        return;
    mTable[size_t(id) - 1] = nullptr;
    DropFromLists(object);
}

// Takes an object off the list, the kill queue, the persons and portals lists and the registered objects.
void ObjectModuleImpl::DropFromLists(WorldObjectImpl* object)
{
    const s32 id = object->GetObjectId();
    RemoveFromList(object);
    // The index stays put after an erase, so neighbouring duplicates are caught too.
    for (size_t i = 0; i < mKillQueue.size();)
        if (mKillQueue[i] == id)
            mKillQueue.erase(mKillQueue.begin() + std::ptrdiff_t(i));
        else
            ++i;
    auto dropFirst = [](std::vector<ObjectFacet*>& list, void* facet) {
        // A null facet means the object lacks that component, and nothing is dropped.
        for (size_t i = 0; facet && i < list.size(); ++i)
            if (list[i] == facet) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                return;
            }
    };
    dropFirst(mPersons, ObjectComponents::Get(*object, 7));
    dropFirst(mPortals, ObjectComponents::Get(*object, 11));
    // An object may be registered several times, and UnregisterObject changes the list, so the
    // search starts over after each call.
    while (true) {
        size_t i = 0;
        while (i < mRegistered.size() && mRegistered[i] != object)
            ++i;
        if (i == mRegistered.size())
            break;
        UnregisterObject(object);
    }
}

// A special-slot object: not reachable by id, so it is dropped and destroyed without the removal's calls.
void ObjectModuleImpl::DestroyDirectly(WorldObjectImpl* object)
{
    DropFromLists(object);
    for (WorldObjectImpl*& slot : mSpecial)
        if (slot == object)
            slot = nullptr;
    // The pointer is cleared directly instead of through SetFocusObject, which keeps other code
    // from running.
    if (mFocus == object)
        mFocus = nullptr;
    delete object;
}

// Takes the object out of the world at once but leaves its destruction to ProcessKillQueue.
void ObjectModuleImpl::QueueKill(s32 id, u32 keepVisible)
{
    WorldObjectImpl* object = GetObjectById(id);
    if (!object)
        return;
    if (object->IsMultiTile()) {
        MultiTileWorldObject* part = MultiTileFacetOf(object);
        if (!part)
            return;
        // An ordinary part is queued under its lead's id, so a group is queued once whichever part
        // was named. A connectable part keeps its own id and goes alone.
        if (!part->IsConnectable() && part->GetLeadPart()) {
            object = part->GetLeadPart();
            id = object->GetObjectId();
        }
    }
    auto queued = [this](s32 candidate) {
        for (s16 entry : mKillQueue)
            if (entry == candidate)
                return true;
        return false;
    };
    // Every holder up to the outermost; the walk is bounded so that a holder chain that loops ends.
    s32 guard = Count() + 1;
    // A queued holder will kill what it holds, so the object needs no entry of its own.
    for (WorldObjectImpl* holder = object->GetContainer(); holder && guard-- > 0; holder = holder->GetContainer())
        if (queued(holder->GetObjectId()))
            return;
    if (queued(id))
        return;
    object->RemoveFromWorld();
    object->SetFlags(WorldObjectImpl::kFlagQueuedForKill, keepVisible == 0 ? 1 : 0);
    mKillQueue.push_back(s16(id));
}

void ObjectModuleImpl::ProcessKillQueue()
{
    while (!mKillQueue.empty()) {
        const s16 id = mKillQueue.front();
        // Taken off before the kill, because KillObject edits this queue itself and may add to it
        // or drop entries.
        mKillQueue.erase(mKillQueue.begin());
        if (WorldObjectImpl* object = GetObjectById(id))
            if (MultiTileWorldObject* part = MultiTileFacetOf(object))
                if (part->IsConnectable())
                    part->LeaveGroup();
        KillObject(id);
    }
}

void ObjectModuleImpl::KillAllObjects()
{
    for (u32& resource : CameraControlResourceIds) {
        if (resource != 0 && CameraControlResourceSet)
            CameraControlResourceSet->ReleaseById(resource);
        resource = 0;
    }
    // While set, KillObject skips the wall rebuild and the room message for each object.
    mKillingAll = 1;
    // Objects under special ids cannot be found by id, so killing by id alone would never empty the list:
    // they are taken off and destroyed directly.
    while (WorldObjectImpl* first = mFirst) {
        const s32 id = first->GetObjectId();
        if (GetObjectById(id) == first) {
            KillObject(id);
            // If the object still heads the list after its kill, it falls through to
            // DestroyDirectly, so the loop moves on.
            if (mFirst != first)
                continue;
        }
        DestroyDirectly(first);
    }
    mKillingAll = 0;
    ReleaseTables();
    if (gLotLevelHooks.dropStaleObjectModels)
        gLotLevelHooks.dropStaleObjectModels();
    if (InfluenceSources::sInstance)
        InfluenceSources::sInstance->ClearGridIfCurrent();
}

void ObjectModuleImpl::ResetObjectList()
{
    if (mFirst)
        KillAllObjects();
    mKillQueue.clear();
    mFocus = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<RoutingSlot>().swap(mGlobalRoutingSlots);
    if (!mRegistered.empty()) {
        mRegistered.clear();
        // Sent only when something was registered, and after the list is empty.
        MessageListener::Broadcast(kMsgObjectRegistration, 0);
    }
}
