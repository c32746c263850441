// The object module's lot-wide services: the tick and day steps, messages, the focus object, registered
// objects, persons and selections, pushed interactions, trees run on objects, relationship memories, rooms,
// routing, footprints, lot totals and the balloon records (see objectmodule.h).
#include "simulator/world/objectmodule.h"

#include "balloons/balloonloader.h"
#include "foundation/debugstream.h"
#include "simulator/action.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/navigation/portalscores.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/people/person.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/registryselection.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {
constexpr s16 kModuleSlotInstance = 100;
constexpr s16 kInteractionPriority = 100;
// The comparison against this is strict, so a tick count of 91 is still unsettled and 92 is the
// first settled one.
constexpr u32 kSettledTickCount = 91;
// Position, in a pair's relationship values, of the word that packs eight 3-bit memories; a table
// must hold at least three values to reach it.
constexpr s32 kRelationshipMemoryValue = 2;
constexpr s32 kEntryAfterRooming = 7;
} // namespace

// ---- steps ---------------------------------------------------------------------------------------------

s32 ObjectModuleImpl::Tick(u32 passUnfinished)
{
    // Queued kills wait while a pass is unfinished; only a tick that passes 0 carries them out.
    if (passUnfinished == 0)
        ProcessKillQueue();
    // Checked on every tick, finished pass or not, so player 0 gets a person again soon after
    // losing the selection. Player 1 is not given one here.
    if (RegistrySelection::GetPlayerSelection(0) == nullptr)
        RegistrySelection::SelectNextPerson(0);
    return 0;
}

void ObjectModuleImpl::DailyUpdate()
{
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        object->UpdateValueAndAge();
}

// Answers 1 for a message it handles and 0 for the rest. A room change counts as handled even when
// nothing is broadcast.
u32 ObjectModuleImpl::HandleMessage(u32 message, u32 argument)
{
    switch (message) {
    case kMsgObjectRoomChanged:
        // Only the low 16 bits carry the id, and they are sign-extended: 0xFFFF looks up object
        // -1. An object that no longer exists, or one that is outside, causes no room broadcast.
        if (WorldObjectImpl* object = GetObjectById(s32(s16(argument))))
            if (object->GetRoomId() != u16(kRoomOutside))
                MessageListener::Broadcast(kMsgRoomChanged, u32(u16(object->GetRoomId())));
        return 1;
    case kMsgRefreshFlagged:
        RefreshFlaggedObjects();
        return 1;
    default:
        return 0;
    }
}

// ---- focus and registered objects ------------------------------------------------------------------

u32 ObjectModuleImpl::SetFocusObject(WorldObjectImpl* object)
{
    // The focus must be released with null before anyone can take it, and even the present holder
    // is refused. With A focused, setting A or B returns 0; setting null returns 1 and broadcasts;
    // setting null again returns 1 silently.
    if (mFocus && object)
        return 0;
    if (mFocus != object) {
        // Stored before the broadcast, so listeners that ask for the focus see the new one.
        mFocus = object;
        MessageListener::Broadcast(kMsgFocusObject, 0);
    }
    return 1;
}

void ObjectModuleImpl::RegisterObject(WorldObjectImpl* object)
{
    // Listeners hear only of a change in the answer of HasRegisteredObjects, not of each
    // registration, so the answer is taken before and after the list changes. Duplicates are kept:
    // an object registered twice needs two removals.
    const bool before = HasRegisteredObjects();
    mRegistered.push_back(object);
    if (HasRegisteredObjects() != before)
        MessageListener::Broadcast(kMsgObjectRegistration, 0);
}

void ObjectModuleImpl::UnregisterObject(WorldObjectImpl* object)
{
    const bool before = HasRegisteredObjects();
    for (size_t i = 0; i < mRegistered.size(); ++i)
        if (mRegistered[i] == object) {
            // Removes the first match only and stops, because the erase shifts the later entries
            // down. Indices handed to GetRegistered therefore change after a removal.
            mRegistered.erase(mRegistered.begin() + std::ptrdiff_t(i));
            break;
        }
    if (HasRegisteredObjects() != before)
        MessageListener::Broadcast(kMsgObjectRegistration, 0);
}

WorldObjectImpl* ObjectModuleImpl::GetRegistered(s32 index) const
{
    return index >= 0 && index < s32(mRegistered.size()) ? mRegistered[size_t(index)] : nullptr;
}

RoutingSlot* ObjectModuleImpl::GetGlobalRoutingSlot(s32 number)
{
    return number >= 0 && number < GlobalRoutingSlotCount() ? &mGlobalRoutingSlots[size_t(number)] : nullptr;
}

// ---- persons -------------------------------------------------------------------------------------------

WorldObjectImpl* ObjectModuleImpl::NextPerson(s32 id) const
{
    if (mPersons.empty())
        return nullptr;
    // Id 0 starts the walk, and each returned person's id fetches the next. With persons 5, 9 and
    // 12, the calls 0, 5, 9 and 12 give 5, 9, 12 and null.
    if (id == 0)
        return mPersons.front()->owner;
    // The bound leaves out the last person, who has no successor, so the last id and an unknown id
    // both end the walk with null.
    for (size_t i = 0; i + 1 < mPersons.size(); ++i)
        if (mPersons[i]->owner->GetObjectId() == id)
            return mPersons[i + 1]->owner;
    return nullptr;
}

void ObjectModuleImpl::RestorePlayerSelections()
{
    for (s32 player = 0; player < 2; ++player) {
        WorldObjectImpl* person = nullptr;
        const u32 remembered = gLotFlowState.rememberedNeighbor[player];
        if (remembered != 0 && gNeighborhood)
            if (Neighbor* neighbor = gNeighborhood->GetNeighborById(s32(remembered)))
                person = FindPersonByTypeId(neighbor->GetPersonId());
        // Set even when the lookup failed at some step: a player with no remembered neighbour, or
        // one whose person is not here, has the old selection cleared.
        RegistrySelection::SetPlayerSelection(player, person);
    }
}

bool ObjectModuleImpl::AnyPersonAvailable()
{
    for (ObjectFacet* facet : mPersons) {
        Person* person = PersonFacetOf(facet->owner);
        // One person who meets every condition is enough. The -1 accepts control by either player.
        if (person && facet->owner->GetObjectData(34) == 0 && !person->IsDeeplyAsleep() && facet->owner->IsOnLot() &&
            person->IsControllable(-1))
            return true;
    }
    return false;
}

bool ObjectModuleImpl::IsLotSettled()
{
    if (!gNeighborhood)
        return false;
    // A pending transition for either player counts as settled at once, whatever the tick count
    // says.
    if (gLotFlowState.lotTransition[0] != 0 || gLotFlowState.lotTransition[1] != 0)
        return true;
    return gWorldGlobals && gWorldGlobals->GetTickCount() > kSettledTickCount;
}

void ObjectModuleImpl::NotifyPersonsOfRemoval(WorldObjectImpl* object)
{
    // Walks a copy, so a restart that adds or removes persons cannot invalidate the loop. The
    // object being removed is itself skipped.
    const std::vector<ObjectFacet*> persons = mPersons;
    for (ObjectFacet* facet : persons)
        if (facet->owner != object)
            if (Person* person = PersonFacetOf(facet->owner))
                person->Restart(object);
}

void ObjectModuleImpl::NotifyPersonsOfDeletion(WorldObjectImpl* object)
{
    // Copied for the same reason as in NotifyPersonsOfRemoval, but here the object is not skipped:
    // if it is a person, it is told too.
    const std::vector<ObjectFacet*> persons = mPersons;
    for (ObjectFacet* facet : persons)
        if (Person* person = PersonFacetOf(facet->owner))
            person->ForgetObjectHistory(object);
}

Person* ObjectModuleImpl::CreatePerson(ObjectType* memberType)
{
    return PersonFacetOf(GetObjectById(NewObject(memberType, nullptr)));
}

// The queued action is aimed at the interaction controller object, not at the requested target,
// which travels with the interaction index in the arguments.
u32 ObjectModuleImpl::PushInteraction(s32 personId, s32 targetId, s32 index, u32 flag)
{
    Person* person = PersonFacetOf(GetObjectById(personId));
    WorldObjectImpl* target = targetId != 0 ? GetObjectById(targetId) : nullptr;
    WorldObjectImpl* controller = GetObjectById(mInteractionControllerId);
    const InteractionTableView* table = target ? target->GetTypeExtraResource() : nullptr;
    // Index 0 is refused and the count is exclusive: a table of five interactions accepts 1 to 4.
    // A target id of 0 leaves no table and so fails here as well.
    if (!person || !table || index <= 0 || index >= s32(table->CountInteractions()) || !controller)
        return 0;
    // Ids and index are narrowed to 16 bits, and any nonzero flag becomes 1.
    const s16 arguments[4] = {s16(targetId), s16(index), s16(flag != 0 ? 1 : 0), 0};
    Action action;
    action.actor = person;
    action.target = controller;
    action.priority = kInteractionPriority;
    for (u32 i = 0; i < 4; ++i)
        action.arguments[i] = arguments[i];
    return person->PushAction(action) ? 1 : 0;
}

// ---- trees ---------------------------------------------------------------------------------------------

void ObjectModuleImpl::RunTreeOnObject(WorldObjectImpl* object, const char* treeName, s16 argument)
{
    if (!object || !treeName)
        return;
    // The argument goes in the first slot and the others are zero. The array is local, so whatever
    // the tree leaves in it is dropped.
    s16 arguments[4] = {argument, 0, 0, 0};
    object->RunTreeFromSource(object->GetTypeTreeSource(), 0, treeName, arguments);
}

// A tree may kill objects: the list is copied first and each object checked before it runs.
void ObjectModuleImpl::RunTreeOnAllObjects(const char* treeName, s16 argument)
{
    std::vector<WorldObjectImpl*> objects;
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        objects.push_back(object);
    for (WorldObjectImpl* object : objects)
        if (ContainsObject(object))
            RunTreeOnObject(object, treeName, argument);
}

void ObjectModuleImpl::RefreshFlaggedObjects()
{
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        if (object->GetTypeAttribute(6) != 0)
            object->RefreshAgainstRooms();
}

// ---- relationship memories -----------------------------------------------------------------------------

namespace RelationshipField {
u32 Get(u32 word, s32 index)
{
    if (index < 0 || index > 7)
        return 0;
    // Each index owns three bits, so eight fill the low 24. For word 26 (binary 011010), index 0
    // reads 2 and index 1 reads 3.
    return (word >> (3 * index)) & 7u;
}

u32 Set(u32 word, s32 index, u32 value)
{
    if (index < 0 || index > 7)
        return word;
    const u32 shift = u32(3 * index);
    // Clears the field, then inserts the low three bits of the value. Setting index 1 of word 26
    // to 5 gives 2 + 40 = 42. A value beyond 7 wraps: 9 is stored as 1.
    return (word & ~(7u << shift)) | ((value & 7u) << shift);
}
} // namespace RelationshipField

// Reads the word that first keeps about second; the opposite direction is a separate word. Null
// means there is no such neighbour or table, and the word is then 0.
Neighbor* ObjectModuleImpl::GetRelationshipWord(s32 first, s32 second, u32& word)
{
    word = 0;
    Neighbor* neighbor = gNeighborhood ? gNeighborhood->GetNeighborById(first) : nullptr;
    if (!neighbor)
        return nullptr;
    RelationshipTableInterface* table = neighbor->GetRelationships();
    if (!table)
        return nullptr;
    // Even a plain read may grow the table, so that the value at index 2 exists before it is
    // fetched.
    if (table->Count(u32(second)) <= kRelationshipMemoryValue)
        table->Resize(u32(second), kRelationshipMemoryValue + 1);
    word = table->Get(u32(second), kRelationshipMemoryValue);
    return neighbor;
}

// An index outside 0..7 would reach into the neighbouring bits of the word: it reads 0 and writes nothing.
s32 ObjectModuleImpl::GetRelationshipMemory(s32 first, s32 second, s32 index)
{
    u32 word = 0;
    // The index is tested first, so a bad one never grows the table.
    if (index < 0 || index > 7 || !GetRelationshipWord(first, second, word))
        return 0;
    return s32(RelationshipField::Get(word, index));
}

void ObjectModuleImpl::SetRelationshipMemory(s32 first, s32 second, s32 index, s32 value)
{
    u32 word = 0;
    if (index < 0 || index > 7)
        return;
    Neighbor* neighbor = GetRelationshipWord(first, second, word);
    if (!neighbor)
        return;
    // Writes back the whole word fetched above, which keeps the other seven memories. A non-null
    // neighbour also proves that the neighbourhood and the table exist.
    neighbor->GetRelationships()->Set(u32(second), kRelationshipMemoryValue,
                                      RelationshipField::Set(word, index, u32(value)));
    MarkNeighborsChanged(neighbor, gNeighborhood->GetNeighborById(second), 2, 1);
}

s32 ObjectModuleImpl::FindRelationshipMemory(s32 first, s32 second, s32 minimum)
{
    u32 word = 0;
    if (!GetRelationshipWord(first, second, word))
        return -1;
    // Returns the lowest matching index, not the strongest memory. For word 26 a minimum of 3
    // gives index 1; a minimum of 0 or less gives 0, and one above 7 gives -1.
    for (s32 index = 0; index < 8; ++index)
        if (s32(RelationshipField::Get(word, index)) >= minimum)
            return index;
    return -1;
}

void ObjectModuleImpl::MarkNeighborsChanged(Neighbor* first, Neighbor* second, s32, u32 flag)
{
    // A flag of 0 suppresses the marking; the unnamed third argument has no effect.
    if (flag == 0 || !gNeighborhood)
        return;
    gNeighborhood->MarkRelationshipsChanged(first);
    gNeighborhood->MarkRelationshipsChanged(second);
}

// ---- rooms, routing, footprints ------------------------------------------------------------------------

void ObjectModuleImpl::RefreshRouting()
{
    for (ObjectFacet* facet : mPersons)
        if (Person* person = PersonFacetOf(facet->owner))
            person->ResetRouteStack();
    PortalScores::ResetAll(this);
}

// Level 0 stands for every level. Rooms are assigned in a first pass and the event trees run in a
// second, so no tree sees another object still waiting for its room.
void ObjectModuleImpl::RefreshObjectRooms(s32 level)
{
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        // Done before the level filter and for every object, so one forced up to level 1 still
        // takes part in a refresh of level 1.
        if (object->GetLevel() == 0) {
            object->SetLevel(1);
            gDebugStream << "Forcing level 0 object to level 1\n";
        }
        if (level == 0 || level == object->GetLevel()) {
            object->SetObjectData(29, s16(object->GetRoomAtFinePoint(*object->GetPosition(), object->GetLevel())));
            if (Person* person = PersonFacetOf(object))
                person->UpdateRoom();
        }
    }
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        if (level == 0 || level == object->GetLevel())
            object->RunEventTree(kEntryAfterRooming, 0, nullptr);
}

void ObjectModuleImpl::RebuildFootprints()
{
    FootprintGrid* grid = gRoomManager ? gRoomManager->GetFootprintGeometry() : nullptr;
    if (!grid)
        return;
    // Cleared first, or the marks of objects that have moved or gone would remain. Persons are
    // left out of the rebuild.
    grid->Clear();
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject())
        if (!object->IsPerson())
            grid->UpdateObjectFootprint(object);
}

void ObjectModuleImpl::ShiftObjects(const TileLocation& offset)
{
    // Objects held in or on another object keep their place in it (the holder carries them), and objects
    // off the lot (at negative positions) stay off it.
    const s32 dx = offset.GetX() * 16, dy = offset.GetY() * 16;
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        const FinePoint at = *object->GetPosition();
        if (object->IsInContainer() || at.first < 0 || at.second < 0)
            continue;
        // The axes cross: the first coordinate takes the Y offset and the second the X offset, at
        // 16 fine units a tile. An offset of X 2, Y -1 moves (100, 200) to (84, 232).
        object->SetPosition({at.first + dy, at.second + dx}, object->GetLevel());
    }
}

void ObjectModuleImpl::ComputeLotTotals(s32& a, s32& b, s32& c, s32& d)
{
    a = b = c = d = 0;
    for (WorldObjectImpl* object = mFirst; object; object = object->GetNextObject()) {
        // Tested before the skips below, so a non-lead part or a category 7 object can still raise
        // c or d. These two are flags of 0 or 1, not sums.
        const s16 kind = object->GetObjectData(59);
        if (kind == 1)
            c = 1;
        else if (kind == 9)
            d = 1;
        // Only the lead part of a multi-tile object adds its value, so the object is counted once.
        if (MultiTileWorldObject* part = MultiTileFacetOf(object))
            if (part->GetLeadPart() != part)
                continue;
        if (object->GetCategory() == 7)
            continue;
        // An object's value goes to a or b, never both. An unselectable object whose word 69 is 0
        // or 4 adds to neither.
        if (object->IsSelectable())
            a += object->GetValue();
        else if (object->GetTypeDefinitionWord69() != 0 && object->GetTypeDefinitionWord69() != 4)
            b += object->GetValue();
    }
}

// ---- balloon records -----------------------------------------------------------------------------------

const RoutingSlot* ObjectModuleImpl::GetBalloonRecord(s32 index) const
{
    // Points into the list itself, so the pointer must not be kept across ResetBalloonRecords.
    return index >= 0 && index < s32(mBalloons.size()) ? &mBalloons[size_t(index)] : nullptr;
}

// The module's own slot resource is instance 100 and holds routing slots only; no resource file carries it
// yet, so the list stays empty.
void ObjectModuleImpl::ResetBalloonRecords()
{
    mBalloons.clear();
    BalloonLoader loader(nullptr, kModuleSlotInstance);
    loader.CreateBalloon(nullptr, &mBalloons, nullptr, nullptr);
}
