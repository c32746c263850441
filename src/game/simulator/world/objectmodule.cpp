// The object module: ids, the id table and special slots, state words, the object list, the tile map and the
// lookups (see objectmodule.h). Creation and removal, the services and the saves are in the files beside it.
#include "simulator/world/objectmodule.h"
#include "simulator/world/objectcomponents.h"

#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/registryselection.h"
#include "simulator/objects/worldobjectimpl.h"

ObjectModuleImpl* gObjectModule = nullptr;

ObjectModule::~ObjectModule() = default;

s16 ObjectModule::GetObjectAtTile(s32 x, s32 y, s32 level) const
{
    const WorldObjectImpl* standing = GetObjectById(GetTileObjectId(TileLocation(x, y, level)));
    return standing ? standing->GetObjectId() : 0;
}

ObjectModuleImpl::ObjectModuleImpl() = default;

// The objects themselves went with Shutdown; the routing slots are the module's own.
ObjectModuleImpl::~ObjectModuleImpl() = default;

ObjectModuleImpl* ObjectModuleImpl::Create() { return new ObjectModuleImpl(); }

void ObjectModuleImpl::Destroy(ObjectModuleImpl* module) { delete module; }

namespace {

constexpr u16 kIdlePrimitive = 0;   // kIdle

// The id tables below this library reach an object's type tables through the object.
TableView* ObjectTypeTable(WorldObjectImpl* object, s32 kind)
{
    ObjectType* type = object != nullptr ? object->GetObjectType() : nullptr;
    return type != nullptr ? type->GetTableView(kind) : nullptr;
}

// The interpreter marks a failed object for the scheduler and announces its restart through the module.
void SetAssertFlag(s16 id, u32 flag, bool on)
{
    if (gObjectModule)
        gObjectModule->SetIdFlags(id, flag, on ? 1 : 0);
}

void NoteRestart(TreeRunner& runner)
{
    if (gObjectModule)
        gObjectModule->NotifyPersonsOfRemoval(runner.GetOwner());
}

}  // namespace

void ObjectModuleImpl::Init()
{
    if (mInitialised)
        return;
    AnimationIdTable::SetTypeTableQuery(&ObjectTypeTable);
    TreeErrors::SetHooks({&SetAssertFlag, &NoteRestart});
    ReleaseTables();
    mInitialised = 1;
    ResetBalloonRecords();
}

// Destroys the objects directly: no notifications and no messages, as nothing else is left to hear them.
void ObjectModuleImpl::Shutdown()
{
    if (!mInitialised)
        return;
    auto destroy = [this](WorldObjectImpl*& entry) {
        if (WorldObjectImpl* object = entry) {
            UnlinkObject(object);
            entry = nullptr;
            delete object;
        }
    };
    for (WorldObjectImpl*& entry : mTable)
        destroy(entry);
    // A special-slot object is not in the id table, so UnlinkObject leaves it: take it off the list here.
    for (WorldObjectImpl* object : mSpecial)
        if (object)
            DestroyDirectly(object);
    ReleaseTables();
    mInitialised = 0;
}

void ObjectModuleImpl::ReleaseTables()
{
    std::vector<WorldObjectImpl*>().swap(mTable);
    std::vector<u32>().swap(mStates);
    for (WorldObjectImpl*& entry : mSpecial)
        entry = nullptr;
}

ObjectDatabase* ObjectModuleImpl::GetObjectDatabase() { return gObjectDatabase; }

WorldGlobals* ObjectModuleImpl::GetWorldGlobals() { return gWorldGlobals; }

// ---- ids ---------------------------------------------------------------------------------------------

void ObjectModuleImpl::GrowTablesTo(s32 size)
{
    if (size > s32(mTable.size())) {
        mTable.resize(size_t(size), nullptr);
        mStates.resize(size_t(size), 0);
    }
}

s16 ObjectModuleImpl::InsertObject(WorldObjectImpl* object, s32 id) { return AddObject(object, id, 0); }

WorldObjectImpl* ObjectModuleImpl::HolderOf(s32 id) const
{
    if (id >= 1 && id <= s32(mTable.size()) && mTable[size_t(id) - 1] != nullptr)
        return mTable[size_t(id) - 1];
    return id >= kSpecialIdFirst && id < kSpecialIdFirst + kSpecialSlots ? mSpecial[id - kSpecialIdFirst] : nullptr;
}

bool ObjectModuleImpl::IdHeld(s32 id) const { return HolderOf(id) != nullptr; }

s32 ObjectModuleImpl::FirstFreeOrdinaryId(s32 id) const
{
    // An ordinary id is one no object holds in either space, and never the special request itself: the
    // special ids share their numbers with table entries, and one id names one object.
    while (id <= 0x7FFF && (IdHeld(id) || id == kSpecialRequest))
        ++id;
    return id;
}

s16 ObjectModuleImpl::AddObject(WorldObjectImpl* object, s32 id, u32 append)
{
    if (!object)
        return 0;
    // An object placed already keeps its one id: placing it again would list it twice.
    if (object->GetObjectId() != 0 && HolderOf(object->GetObjectId()) == object)
        return 0;
    if (id == 0)
        id = FirstFreeOrdinaryId(GetApplicationRunMode() == kRunModeHighIds ? 1025 : 1);
    if (id < 1 || id > 0x7FFF)
        return 0;
    if (id == kSpecialRequest) {
        // A special slot whose id an ordinary entry holds (a house saved with such an id) is not free.
        s32 slot = 0;
        while (slot < kSpecialSlots && (mSpecial[slot] != nullptr || IdHeld(kSpecialIdFirst + slot)))
            ++slot;
        if (slot == kSpecialSlots)
            return 0;
        id = kSpecialIdFirst + slot;
        mSpecial[slot] = object;
    } else {
        if (IdHeld(id))
            return 0;
        GrowTablesTo(id);
        mTable[size_t(id) - 1] = object;
        mStates[size_t(id) - 1] = 0x0000FFFFu;   // no flags, sleep counter -1
    }
    object->SetObjectId(s16(id));
    LinkObject(object, append);
    if (ObjectFacet* person = static_cast<ObjectFacet*>(ObjectComponents::Get(*object, 7)))
        mPersons.push_back(person);
    if (ObjectFacet* portal = static_cast<ObjectFacet*>(ObjectComponents::Get(*object, 11)))
        if (object->GetTypeAttribute(15) != 0)
            mPortals.push_back(portal);
    RecomputeRatingIfIdle();
    return s16(id);
}

void ObjectModuleImpl::LinkObject(WorldObjectImpl* object, u32 append)
{
    if (append) {
        object->SetNextObject(nullptr);
        if (mLast)
            mLast->SetNextObject(object);
        else
            mFirst = object;
        mLast = object;
    } else {
        object->SetNextObject(mFirst);
        mFirst = object;
        if (!mLast)
            mLast = object;
    }
}

void ObjectModuleImpl::RemoveFromList(WorldObjectImpl* object)
{
    WorldObjectImpl* previous = nullptr;
    for (WorldObjectImpl* at = mFirst; at; previous = at, at = at->GetNextObject()) {
        if (at != object)
            continue;
        if (previous)
            previous->SetNextObject(at->GetNextObject());
        else
            mFirst = at->GetNextObject();
        if (mLast == at)
            mLast = previous;
        at->SetNextObject(nullptr);
        return;
    }
}

void ObjectModuleImpl::RecomputeRatingIfIdle()
{
    if (gLotFlowState.presentation && gLotFlowState.presentation->busy == 0 && gLotLevelHooks.computeRating)
        gLotLevelHooks.computeRating();
}

s16 ObjectModuleImpl::NextFreeId(s32 startAfter)
{
    if (startAfter >= kSpecialRequest && startAfter < kSpecialIdFirst + kSpecialSlots - 1) {
        for (s32 id = startAfter + 1; id < kSpecialIdFirst + kSpecialSlots; ++id)
            if (!IdHeld(id))
                return s16(id);
        return 0;
    }
    // Ids below 1 are never free: the first candidate is 1.
    const s32 id = startAfter >= 0x7FFF ? 0x8000 : FirstFreeOrdinaryId(startAfter < 0 ? 1 : startAfter + 1);
    if (id > 0x7FFF)
        return 0;
    GrowTablesTo(id);
    return s16(id);
}

WorldObjectImpl* ObjectModuleImpl::GetObjectById(s32 id) const
{
    if (id < 1 || id > s32(mTable.size()))
        return nullptr;
    return mTable[size_t(id) - 1];
}

WorldObjectImpl* ObjectModuleImpl::GetObjectBySlot(s32 index) const
{
    if (index >= kSpecialIdFirst && index < kSpecialIdFirst + kSpecialSlots)
        return mSpecial[index - kSpecialIdFirst];
    if (index < 0 || index >= s32(mTable.size()))
        return nullptr;
    return mTable[size_t(index)];
}

s32 ObjectModuleImpl::Count() const
{
    s32 count = s32(mTable.size());
    for (WorldObjectImpl* object : mSpecial)
        count += object ? 1 : 0;
    return count;
}

bool ObjectModuleImpl::ContainsObject(const WorldObjectImpl* object) const
{
    for (WorldObjectImpl* at = mFirst; at; at = at->GetNextObject())
        if (at == object)
            return true;
    return false;
}

WorldObjectImpl* ObjectModuleImpl::FindObjectByTypeId(u32 typeId) const
{
    for (WorldObjectImpl* object : mTable)
        if (object && object->GetObjectType() && object->GetObjectType()->GetTypeId() == typeId)
            return object;
    for (WorldObjectImpl* object : mSpecial)
        if (object && object->GetObjectType() && object->GetObjectType()->GetTypeId() == typeId)
            return object;
    return nullptr;
}

WorldObjectImpl* ObjectModuleImpl::FindPersonByTypeId(u32 typeId) const
{
    for (ObjectFacet* person : mPersons)
        if (person->owner->GetObjectType() && person->owner->GetObjectType()->GetTypeId() == typeId)
            return person->owner;
    return nullptr;
}

// The lists are unchecked on the console; an index outside them answers null here.
WorldObjectImpl* ObjectModuleImpl::GetPerson(s32 index) const
{
    return index >= 0 && index < s32(mPersons.size()) ? mPersons[size_t(index)]->owner : nullptr;
}

ObjectFacet* ObjectModuleImpl::GetPortal(s32 index) const
{
    return index >= 0 && index < s32(mPortals.size()) ? mPortals[size_t(index)] : nullptr;
}

WorldObjectImpl* ObjectModuleImpl::GetPlayerSelection(s32 player) { return RegistrySelection::GetPlayerSelection(player); }

void ObjectModuleImpl::SelectNextPerson(s32 player) { RegistrySelection::SelectNextPerson(player); }

// ---- state words -------------------------------------------------------------------------------------

u32* ObjectModuleImpl::StateWord(s32 id)
{
    return id >= 1 && id <= s32(mStates.size()) ? &mStates[size_t(id) - 1] : nullptr;
}

const u32* ObjectModuleImpl::StateWord(s32 id) const
{
    return id >= 1 && id <= s32(mStates.size()) ? &mStates[size_t(id) - 1] : nullptr;
}

void ObjectModuleImpl::SetSleepTicks(s32 id, s16 value)
{
    if (u32* state = StateWord(id))
        *state = (*state & 0xFFFF0000u) | u16(value);
}

s16 ObjectModuleImpl::GetSleepTicks(s32 id) const
{
    const u32* state = StateWord(id);
    return state ? s16(u16(*state)) : 0;
}

void ObjectModuleImpl::SetIdFlags(s32 id, u32 mask, u32 on)
{
    if (u32* state = StateWord(id)) {
        *state &= ~(mask << 16);
        if (on != 0)
            *state |= mask << 16;
    }
}

u32 ObjectModuleImpl::TestIdFlags(s32 id, u32 mask) const
{
    const u32* state = StateWord(id);
    return state && (*state & (mask << 16)) != 0 ? 1 : 0;
}

// An idle object keeps counting in its frame's first argument once the counter says -1 or -2; handing it
// the remaining count there lets the idle primitive go on from where the counter stood.
void ObjectModuleImpl::WakeObject(s32 id)
{
    if (WorldObjectImpl* object = GetObjectById(id)) {
        StackFrame* frame = object->GetTopFrame();
        const s16 left = GetSleepTicks(id);
        TreeNode node;
        if (frame && frame->GetArgumentCount() > 0 && left >= 0 &&
            TreeLookup::CopyNode(frame->GetTreeSource(), frame->GetTreeId(), frame->GetNode(), &node) &&
            (node.opcode & 0x7FFF) == kIdlePrimitive)
            frame->GetArguments()[0] = left;
    }
    SetSleepTicks(id, -2);
}

// ---- tile map ----------------------------------------------------------------------------------------

s16 ObjectModuleImpl::GetTileObjectId(const TileLocation& tile) const
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (x < 0 || x >= kMapSize || y < 0 || y >= kMapSize)
        return 0;
    return mTileMap[y * kMapSize + x];
}

void ObjectModuleImpl::SetTileObjectId(const TileLocation& tile, s16 id)
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (x < 0 || x >= kMapSize || y < 0 || y >= kMapSize)
        return;
    mTileMap[y * kMapSize + x] = id;
}

// ---- the tile walk -----------------------------------------------------------------------------------

WorldObjectImpl* ObjectIterator::Begin(const TileLocation& tile, s32 value)
{
    WorldObjectImpl* root = gObjectModule ? gObjectModule->GetObjectById(gObjectModule->GetTileObjectId(tile)) : nullptr;
    return BeginAt(root, value);
}

WorldObjectImpl* ObjectIterator::BeginAt(WorldObjectImpl* root, s32 value)
{
    mRoot = root;
    mCurrent = root;
    mValue = value;
    return mCurrent;
}

namespace {
// The object held in the first occupied slot from `from` on, or null.
WorldObjectImpl* HeldFrom(WorldObjectImpl* holder, s32 from)
{
    if (!gObjectModule)
        return nullptr;
    for (s32 slot = from; slot < holder->GetContainerSlotCount(); ++slot)
        if (const BalloonRecordC* record = holder->GetContainerSlot(slot))
            if (record->occupant != 0)
                if (WorldObjectImpl* held = gObjectModule->GetObjectById(record->occupant))
                    return held;
    return nullptr;
}

s32 SlotOf(WorldObjectImpl* holder, const WorldObjectImpl* held)
{
    for (s32 slot = 0; slot < holder->GetContainerSlotCount(); ++slot)
        if (holder->GetContainerSlot(slot)->occupant == held->GetObjectId())
            return slot;
    return -1;
}
} // namespace

// Depth first: what the current object holds, else its next sibling, climbing until the root is reached.
// The climb is bounded by the object count, so a holder chain that loops cannot trap the walk.
WorldObjectImpl* ObjectIterator::Next()
{
    if (!mCurrent)
        return nullptr;
    if (WorldObjectImpl* child = HeldFrom(mCurrent, 0))
        return mCurrent = child;
    s32 guard = gObjectModule ? gObjectModule->Count() + 1 : 0;
    while (mCurrent != mRoot && guard-- > 0) {
        WorldObjectImpl* holder = mCurrent->GetContainer();
        if (!holder)
            break;
        const s32 slot = SlotOf(holder, mCurrent);
        if (slot >= 0)
            if (WorldObjectImpl* sibling = HeldFrom(holder, slot + 1))
                return mCurrent = sibling;
        mCurrent = holder;
    }
    return mCurrent = nullptr;
}
