// The level's lists, rooms, names and update walk (see scene/e_level.h); the draw walk is e_leveldraw.cpp.
#include "scene/e_level.h"

#include <cstring>
#include <new>
#include <utility>

#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "scene/e_levelemitters.h"
#include "text/e_crc.h"
#include "text/e_log.h"

// Keeps a level's instances in several containers and holds these in step: a draw array with
// pre-pass regions and a grouped part, a shadow caster list, per-room arrays, an update map, a
// name table and three owned sets. Link and Register enter an instance and RemoveInstance takes it
// out again. The instance's flags choose the containers both times, so they must not change in
// between. The room arrays have one slot more than there are rooms, the last for instances outside
// every room. Update runs the light grid, then the room instances, then the update map.
E_STORABLE_DEFINE(ERLevel, EResource, 6)

ERLevel::ParticleRunner ERLevel::sRunParticles = nullptr;
ERLevel::ParticleUpdate ERLevel::sUpdateParticles = &EUpdateLevelEmitters;
// Optional hook. The destructor calls it when the draw array, update map and name table are
// already empty.
void (*ERLevel::sLevelGone)(ERLevel* level) = nullptr;
void (*ERLevel::sUpdateDirectorEffect)(ERenderDevice* device, f32 frameTime) = nullptr;

namespace {

// A resident shader with a reference taken, or null: the level asks for no load of its own.
ERShader* TakeNamedShader(const char* name)
{
    ERShader* shader = EStorableCast<ERShader>(gShaderSet.FindById(EResourceNameToId(name)));
    if (shader)
        shader->AddRef();
    return shader;
}

// The room lists are constructed in a plain block, without the count cookie of an array new: the heap
// writes its free tag at the start of a block it takes back, where such a cookie would stand.
EList* NewLists(u32 n, u32& made)
{
    // The block itself holds no count, so made tells DeleteLists how many lists to destroy. It
    // stays 0 when the allocation fails.
    made = 0;
    EList* lists = static_cast<EList*>(ECalloc(n, sizeof(EList)));
    if (!lists)
        return nullptr;
    for (u32 i = 0; i < n; ++i)
        new (lists + i) EList();
    made = n;
    return lists;
}

// Runs the destructors by hand before the block goes back, as the counterpart of the placement new
// in NewLists.
void DeleteLists(EList* lists, u32& made)
{
    if (lists) {
        for (u32 i = made; i-- > 0;)
            lists[i].~EList();
        EFree(lists);
    }
    made = 0;
}

// Takes the pointer by reference and nulls it, so a second call releases nothing.
void ReleaseShader(ERShader*& shader)
{
    if (shader)
        shader->Release();
    shader = nullptr;
}

} // namespace

ERLevel::ERLevel()
{
    // Zero rooms still means one slot, index 0, so instances can be given a room before any room
    // count is set.
    SetRoomCount(0);
    // The light sets the level's draws gather reach the device as its light block.
    EOrderTable::sLoadLightSet = ELightGrid::LoadLightSet;
    // The embedded lights stand in the outdoors: without a locate callback they answer room 0.
    AddListed(&sun);
    AddListed(&ambient);
    shadowSquare = TakeNamedShader("GLOBAL_SHADOW_SQUARE");
    shadowCircle = TakeNamedShader("GLOBAL_SHADOW_CIRCLE");
    BuildShadowQuad();
}

// The order matters: RemoveInstance and DestroyOwned still reach into the update map, and
// RemoveInstance into the name table and room arrays as well, so these are cleared only after the
// instances are out.
ERLevel::~ERLevel()
{
    UnlinkInstance(&sun);
    UnlinkInstance(&ambient);
    ReleaseShader(shadowSquare);
    ReleaseShader(shadowCircle);
    FreeShadowQuad();
    DiscardFileBody();
    // The level owns what is still in its draw array when it goes, and its three sets.
    while (mDrawCount != 0) {
        // Taking the last entry means no other entry has to move. RemoveInstance comes before
        // Destroy so that the instance no longer points at this level when it is destroyed.
        EInstance* instance = mDrawArray[mDrawCount - 1];
        RemoveInstance(instance);
        instance->Destroy();
    }
    DestroyOwned();
    RemoveAll();
    updateMap.Clear();
    nameTable.Clear();
    if (sLevelGone)
        sLevelGone(this);
    EOrderTable::FreeList(mQueue);
    EOrderTable::FreeList(mSortedList);
    mDeferred = nullptr;
    FreeRoomArrays();
    instanceList.Clear();
    wallList.Clear();
}

// ---- Membership -------------------------------------------------------------------------------------

void ERLevel::RemoveAll()
{
    // Instances are only unlinked here, not destroyed.
    while (mDrawCount != 0)
        RemoveInstance(mDrawArray[mDrawCount - 1]);
    // The head is read anew each round because RemoveInstance unlinks the node. For an instance
    // that is not of this level RemoveInstance does nothing, so the node is dropped directly;
    // otherwise the loop would not end.
    while (EListNode* node = shadowCasters.head) {
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        if (instance->level == this)
            RemoveInstance(instance);
        else
            shadowCasters.Remove(node);
    }
    // The bound is inclusive because slot mRoomCount is the one outside the rooms.
    for (s32 room = 0; room <= mRoomCount; ++room)
        if (EInstance* instance = mRoomInstances[room])
            RemoveInstance(instance);
}

// Shifts the entries from at onward up by one, starting at the end so that none is overwritten.
// The region counts and the grouped range are left alone; callers adjust them.
bool ERLevel::InsertDrawArray(EInstance* instance, u32 at)
{
    if (mDrawCount >= kDrawCapacity) {
        ELog("ERLevel: the draw array is full (%u instances); an instance is not added\n", kDrawCapacity);
        return false;
    }
    for (u32 i = mDrawCount; i > at; --i)
        mDrawArray[i] = mDrawArray[i - 1];
    mDrawArray[at] = instance;
    ++mDrawCount;
    return true;
}

// Keeps instances with the same sort shader next to each other, and within such a run those of the
// same model. groupFirst and groupLast are inclusive, and both are -1 while nothing is grouped.
bool ERLevel::InsertGrouped(EInstance* instance)
{
    const u32 key = instance->GetSortShaderId();
    if (groupFirst < 0) {
        if (!InsertDrawArray(instance, mDrawCount))
            return false;
        groupFirst = groupLast = s32(mDrawCount) - 1;
        return true;
    }
    s32 at = groupLast + 1;    // no entry of its key: right after the grouped part
    // Instances with key 0 go to the front of the grouped part, before any run.
    if (key == 0) {
        at = groupFirst;
    } else {
        for (s32 i = groupFirst; i <= groupLast; ++i) {
            if (mDrawArray[i]->GetSortShaderId() != key)
                continue;
            at = i;
            // Take keys 5 5 7 with models a b c. A new key 5 of model b stops at the second entry
            // and goes in before it; a new key 5 of model d passes both and goes in before the 7.
            if (i != groupLast) {
                const u32 model = instance->GetModelId();
                while (at <= groupLast && mDrawArray[at]->GetSortShaderId() == key &&
                       mDrawArray[at]->GetModelId() != model)
                    ++at;
            }
            break;
        }
    }
    if (!InsertDrawArray(instance, u32(at)))
        return false;
    ++groupLast;
    return true;
}

bool ERLevel::Link(EInstance* instance, bool front)
{
    if (!instance)
        return false;
    const bool drawn = !(instance->flags & (EInstance::kShadowCaster | EInstance::kRoomInstance));
    // Tested before anything changes, so a refused instance keeps its former level and room. It
    // also means that the inserts further down find space.
    if (drawn && mDrawCount >= kDrawCapacity) {
        ELog("ERLevel: the draw array is full (%u instances); an instance is not added\n", kDrawCapacity);
        return false;
    }
    // An instance belongs to one level at a time.
    if (instance->level && instance->level != this)
        instance->level->RemoveInstance(instance);
    instance->level = this;
    // For a room instance this is the whole of the linking: it enters neither the shadow caster
    // list nor the draw array.
    AssignRoom(instance);
    if (instance->flags & EInstance::kShadowCaster) {
        if (front)
            shadowCasters.PushFront(uintptr_t(instance));
        else
            shadowCasters.PushBack(uintptr_t(instance));
    } else if (drawn) {
        if (front) {
            InsertDrawArray(instance, 0);
            // An entry put at index 0 moves the grouped part up by one, so its range moves along.
            if (groupFirst >= 0) {
                ++groupFirst;
                ++groupLast;
            }
        } else if (instance->groupInDrawList) {
            InsertGrouped(instance);
        } else {
            InsertDrawArray(instance, mDrawCount);
        }
    }
    return true;
}

// Can run again for an instance already entered: updateNode and IsNamed prevent second entries in
// the map and the table. OnAddedToLevel is called each time.
void ERLevel::Register(EInstance* instance)
{
    instance->level = this;
    if ((instance->flags & EInstance::kUpdated) && !instance->updateNode)
        instance->updateNode = updateMap.Insert(UpdateKey(instance->GetUpdatePriority()), uintptr_t(instance), true);
    if (instance->nameId != 0 && !IsNamed(instance))
        nameTable.Insert(instance->nameId, uintptr_t(instance), true);
    instance->OnAddedToLevel(this);
}

bool ERLevel::AddInstance(EInstance* instance)
{
    if (!Link(instance, false))
        return false;
    Register(instance);
    return true;
}

// Links without Register, so this call makes no update or name entry and does not call
// OnAddedToLevel.
bool ERLevel::AddInstanceFront(EInstance* instance) { return Link(instance, true); }

// Inserts at the end of the first region. With counts 2, 1, 0 the instance goes to index 2 and the
// second region then starts at 3. No room is assigned, in line with SetRoomCount, which skips the
// pre-pass entries.
bool ERLevel::AddPrePass(EInstance* instance)
{
    if (!instance)
        return false;
    if (instance->level && instance->level != this)
        instance->level->RemoveInstance(instance);
    if (!InsertDrawArray(instance, u32(prePassCounts[0])))
        return false;
    // A grouped part that starts at or after the insertion point has moved up by one.
    if (groupFirst >= 0 && groupFirst >= prePassCounts[0]) {
        ++groupFirst;
        ++groupLast;
    }
    ++prePassCounts[0];
    ++prePassTotal;
    instance->level = this;
    if ((instance->flags & EInstance::kUpdated) && !instance->updateNode)
        instance->updateNode = updateMap.Insert(UpdateKey(instance->GetUpdatePriority()), uintptr_t(instance), true);
    return true;
}

// Sets the counts only and moves no entries: the draw array must already hold the three regions in
// this order from index 0. The total is taken as given, and SetRoomCount starts its walk there.
void ERLevel::SetPrePassCounts(s32 regionA, s32 regionB, s32 regionC, s32 total)
{
    prePassCounts[0] = regionA;
    prePassCounts[1] = regionB;
    prePassCounts[2] = regionC;
    prePassTotal = total;
}

// Several instances may share a name id, so the entries under the id are compared by pointer.
bool ERLevel::IsNamed(const EInstance* instance) const
{
    for (EHashNode* node = nameTable.Find(instance->nameId); node; node = nameTable.FindNext(node))
        if (node->value == uintptr_t(instance))
            return true;
    return false;
}

// This list is what Update hands to the light grid, so a change to it marks the grid dirty. It is
// separate from the draw array and sets no level.
void ERLevel::AddListed(EInstance* instance)
{
    if (!instance)
        return;
    instance->listNode = instanceList.PushBack(uintptr_t(instance));
    lightGrid.dirty = 1;
}

void ERLevel::UnlinkInstance(EInstance* instance)
{
    if (EListNode* node = instanceList.Find(uintptr_t(instance)))
        instanceList.Remove(node);
    if (instance)
        instance->listNode = nullptr;
    lightGrid.dirty = 1;
}

bool ERLevel::AddWall(EInstance* instance, s32 keep)
{
    if (!AddInstance(instance))
        return false;
    if (keep)
        wallList.PushBack(uintptr_t(instance));
    return true;
}

// RemoveInstance does not touch wallList, so the wall's node is taken out here first.
void ERLevel::RemoveWall(EInstance* instance)
{
    if (EListNode* node = wallList.Find(uintptr_t(instance)))
        wallList.Remove(node);
    RemoveInstance(instance);
}

// Closes the gaps in one pass and keeps the order of the rest, on which the regions and the
// grouped part depend.
void ERLevel::RemoveFromDrawArray(EInstance* instance)
{
    u32 kept = 0;
    for (u32 i = 0; i < mDrawCount; ++i) {
        if (mDrawArray[i] != instance) {
            mDrawArray[kept++] = mDrawArray[i];
            continue;
        }
        // The regions and the grouped part before the removed entry shrink with it.
        const s32 index = s32(kept);   // where it stood among the entries kept so far
        s32 start = 0;
        // Finds the region that holds the index by adding up the counts. With 2, 1, 0 and index 2,
        // the first region ends at 2, so the second one, covering 2 to 2, loses an entry.
        for (s32& count : prePassCounts) {
            if (index < start + count) {
                --count;
                --prePassTotal;
                break;
            }
            start += count;
        }
        if (groupFirst >= 0) {
            if (index < groupFirst) {
                --groupFirst;
                --groupLast;
            } else if (index <= groupLast && --groupLast < groupFirst) {
                groupFirst = groupLast = -1;
            }
        }
    }
    mDrawCount = kept;
}

// Undoes Link, Register and the owned sets. An instance of another level is left alone.
// OnRemovingFromLevel runs while everything is still linked, OnRemovedFromLevel after level has
// become null.
void ERLevel::RemoveInstance(EInstance* instance)
{
    if (!instance || instance->level != this)
        return;
    instance->OnRemovingFromLevel(this);
    if (instance->updateNode) {
        updateMap.RemoveNode(static_cast<EMapNode*>(instance->updateNode));
        instance->updateNode = nullptr;
    }
    UnassignRoom(instance);
    if (instance->flags & EInstance::kShadowCaster) {
        // Loops until no node is left, so an instance listed twice leaves no pointer behind.
        while (EListNode* node = shadowCasters.Find(uintptr_t(instance)))
            shadowCasters.Remove(node);
    } else if (!(instance->flags & EInstance::kRoomInstance)) {
        RemoveFromDrawArray(instance);
    }
    if (instance->nameId != 0) {
        for (EHashNode* node = nameTable.Find(instance->nameId); node; node = nameTable.FindNext(node)) {
            if (node->value == uintptr_t(instance)) {
                nameTable.RemoveNode(node);
                // The walk cannot go on from a removed node, and Register enters an instance only
                // once under its id.
                break;
            }
        }
    }
    // An owned instance that its owner destroys leaves its set too.
    for (auto [set, count] : {std::pair{mFadeSet, &mFadeCount}, std::pair{mOverlaySet, &mOverlayCount},
                              std::pair{mSpareSet, &mSpareCount}}) {
        u32 kept = 0;
        for (u32 i = 0; i < *count; ++i)
            if (set[i] != instance)
                set[kept++] = set[i];
        *count = kept;
    }
    instance->level = nullptr;
    instance->OnRemovedFromLevel(this);
}

void ERLevel::MoveInstance(EInstance* instance, const f32* box)
{
    for (u32 i = 0; i < 6; ++i) {
        if (instance->bounds[i] != box[i]) {
            for (u32 j = 0; j < 6; ++j)
                instance->bounds[j] = box[j];
            return;
        }
    }
}

// The set alone holds the instance: it gets no draw array entry, room or name here. A full set
// returns false before the instance leaves its former level.
bool ERLevel::AddOwned(EInstance** set, u32& count, u32 capacity, EInstance* instance, const char* what)
{
    if (!instance)
        return false;
    if (count >= capacity) {
        ELog("ERLevel: the %s set is full (%u instances); an instance is not added\n", what, capacity);
        return false;
    }
    if (instance->level && instance->level != this)
        instance->level->RemoveInstance(instance);
    instance->level = this;
    set[count++] = instance;
    return true;
}

bool ERLevel::AddToFadeSet(EInstance* instance)
{
    return AddOwned(mFadeSet, mFadeCount, kFadeCapacity, instance, "fade");
}

bool ERLevel::AddToOverlaySet(EInstance* instance)
{
    return AddOwned(mOverlaySet, mOverlayCount, kOverlayCapacity, instance, "overlay");
}

bool ERLevel::AddToSpareSet(EInstance* instance)
{
    return AddOwned(mSpareSet, mSpareCount, kSpareCapacity, instance, "spare");
}

void ERLevel::DestroyOwned()
{
    for (auto [set, count] : {std::pair{mFadeSet, &mFadeCount}, std::pair{mOverlaySet, &mOverlayCount},
                              std::pair{mSpareSet, &mSpareCount}}) {
        while (*count != 0) {
            // The count drops before Destroy, so the set no longer includes the instance while its
            // destructor runs.
            EInstance* instance = set[--*count];
            // A level file's update entries may name a set's instance: its entry goes with it.
            if (instance->updateNode) {
                updateMap.RemoveNode(static_cast<EMapNode*>(instance->updateNode));
                instance->updateNode = nullptr;
            }
            instance->level = nullptr;    // already out of the set: its destructor finds nothing to undo
            instance->Destroy();
        }
    }
}

EInstance* ERLevel::FindById(u32 id) const
{
    uintptr_t value = 0;
    // Id 0 means unnamed and is not looked up. When several instances share an id, the entry that
    // Find meets first is the answer.
    return id != 0 && nameTable.Find(id, &value) ? reinterpret_cast<EInstance*>(value) : nullptr;
}

EInstance* ERLevel::FindByName(const char* name) const
{
    return name ? FindById(ECrc32::OfIdentifier(name)) : nullptr;
}

// Searches the draw array and the shadow casters only; room instances and the owned sets are not
// covered.
bool ERLevel::Contains(const EInstance* instance) const
{
    for (u32 i = 0; i < mDrawCount; ++i)
        if (mDrawArray[i] == instance)
            return true;
    return instance && shadowCasters.Find(uintptr_t(instance)) != nullptr;
}

// ---- Rooms --------------------------------------------------------------------------------------------

void ERLevel::FreeRoomArrays()
{
    // The order records go back before the array of their list heads is deleted. The loop needs
    // the old mRoomCount, which is why that is reset last.
    if (mRoomOrderLists)
        for (s32 room = 0; room <= mRoomCount; ++room)
            EOrderTable::FreeList(mRoomOrderLists[room]);
    DeleteLists(mRoomLists, mRoomListCount);
    delete[] mRoomInstances;
    delete[] mRoomOrderLists;
    delete[] mRoomCuts;
    delete[] mRoomVisible;
    mRoomLists = nullptr;
    mRoomInstances = nullptr;
    mRoomOrderLists = nullptr;
    mRoomCuts = nullptr;
    mRoomVisible = nullptr;
    // With -1 the loops up to and including mRoomCount run zero times, and AssignRoom returns at
    // once.
    mRoomCount = -1;
}

void ERLevel::SetRoomCount(s32 count)
{
    if (count < 0)
        count = 0;
    if (count == mRoomCount)
        return;
    FreeRoomArrays();
    // Three rooms give four slots: 0 to 2 for the rooms and 3 for what lies outside them.
    const u32 n = u32(count) + 1;
    mRoomLists = NewLists(n, mRoomListCount);
    mRoomInstances = new (std::nothrow) EInstance*[n]();
    mRoomOrderLists = new (std::nothrow) EOrderRecord*[n]();
    mRoomCuts = new (std::nothrow) f32[n]();
    mRoomVisible = new (std::nothrow) u8[n]();
    if (!mRoomLists || !mRoomInstances || !mRoomOrderLists || !mRoomCuts || !mRoomVisible) {
        FreeRoomArrays();
        ELog("ERLevel: no memory for %d rooms\n", count);
        // Falls back to the single outside slot. If even that fails, mRoomCount stays -1 and the
        // level goes on without room arrays.
        count = 0;
        mRoomLists = NewLists(1, mRoomListCount);
        mRoomInstances = new (std::nothrow) EInstance*[1]();
        mRoomOrderLists = new (std::nothrow) EOrderRecord*[1]();
        mRoomCuts = new (std::nothrow) f32[1]();
        mRoomVisible = new (std::nothrow) u8[1]();
        if (!mRoomLists || !mRoomInstances || !mRoomOrderLists || !mRoomCuts || !mRoomVisible) {
            FreeRoomArrays();
            return;
        }
    }
    mRoomCount = count;
    // The old lists are gone, so the instances after the pre-pass entries are located and entered
    // again.
    for (u32 i = u32(prePassTotal); i < mDrawCount; ++i)
        AssignRoom(mDrawArray[i]);
}

// Maps a room number outside the range to the extra slot. With mRoomCount 3, room 2 stays 2, while
// -1 and 3 both give 3.
s32 ERLevel::RoomOf(const EInstance* instance) const
{
    s16 floor = 0;
    s16 room = 0;
    instance->Locate(0, &floor, &room);
    return room >= 0 && room < mRoomCount ? room : mRoomCount;
}

void ERLevel::AssignRoom(EInstance* instance)
{
    if (mRoomCount < 0)
        return;
    const s32 room = RoomOf(instance);
    instance->room = room;
    if (instance->flags & EInstance::kRoomInstance) {
        // A slot holds one instance; a later one for the same room takes the place of the earlier.
        mRoomInstances[room] = instance;
        return;
    }
    if (instance->flags & EInstance::kRoomListed)
        mRoomLists[room].PushBack(uintptr_t(instance));
    if (instance->flags & EInstance::kRoomNotify)
        instance->OnRoomAssigned();
}

void ERLevel::UnassignRoom(EInstance* instance)
{
    const s32 room = instance->room;
    // Cleared first, so a second call finds a negative room and returns.
    instance->room = -1;
    if (room < 0 || room > mRoomCount)
        return;
    if (instance->flags & EInstance::kRoomInstance) {
        // Another instance may have taken the slot since, and its entry must stay.
        if (mRoomInstances[room] == instance)
            mRoomInstances[room] = nullptr;
        return;
    }
    if (instance->flags & EInstance::kRoomListed)
        if (EListNode* node = mRoomLists[room].Find(uintptr_t(instance)))
            mRoomLists[room].Remove(node);
    if (instance->flags & EInstance::kRoomNotify) {
        // The instance's records leave every room's order list.
        for (s32 r = 0; r <= mRoomCount; ++r) {
            // Walks by the address of the link, so the first record of a list is unlinked in the
            // same way as a later one. The link is rewritten before the record is given back.
            EOrderRecord** link = &mRoomOrderLists[r];
            while (EOrderRecord* entry = *link) {
                if (entry->instance == instance) {
                    *link = entry->next;
                    EOrderTable::Give(entry);
                } else {
                    link = &entry->next;
                }
            }
        }
    }
}

// Moves an instance only when its located room differs from the stored one. One without a room,
// stored as -1, is not given one here.
void ERLevel::ReassignRoom(EInstance* instance)
{
    if (!instance || instance->level != this || instance->room < 0)
        return;
    if (RoomOf(instance) != instance->room) {
        UnassignRoom(instance);
        AssignRoom(instance);
    }
}

EInstance* ERLevel::GetRoomInstance(s32 room) const
{
    return room >= 0 && room <= mRoomCount ? mRoomInstances[room] : nullptr;
}

EList* ERLevel::GetRoomList(s32 room) const
{
    return room >= 0 && room <= mRoomCount ? &mRoomLists[room] : nullptr;
}

f32 ERLevel::GetRoomCut(s32 room) const
{
    return room >= 0 && room <= mRoomCount ? mRoomCuts[room] : kNoCut;
}

// ---- Frame --------------------------------------------------------------------------------------------

void ERLevel::GetBounds(f32* box) const
{
    // The result is minimum x, y, z followed by maximum x, y, z over the draw array. An empty
    // array leaves the zeros.
    for (u32 i = 0; i < 6; ++i)
        box[i] = 0.0f;
    for (u32 n = 0; n < mDrawCount; ++n) {
        const f32* b = mDrawArray[n]->bounds;
        for (u32 i = 0; i < 3; ++i) {
            // The first instance replaces the zeros; otherwise a level lying wholly between 10 and
            // 20 would get a box starting at 0.
            box[i] = n == 0 || b[i] < box[i] ? b[i] : box[i];
            box[3 + i] = n == 0 || b[3 + i] > box[3 + i] ? b[3 + i] : box[3 + i];
        }
    }
}

void ERLevel::Update()
{
    // The grid is updated first because the outdoor direction copied below is read from it.
    lightGrid.Update(instanceList, mRoomCount);
    // The draw walk's shadows and wall hook fall along the outdoor light once the grid has rooms.
    if (lightGrid.GetRebuiltRooms() > 0 && lightGrid.Room(0).directionalLight)
        std::memcpy(outdoorDirection, lightGrid.GetOutdoorLights().direction, sizeof outdoorDirection);
    for (s32 room = 0; room <= mRoomCount; ++room)
        if (EInstance* instance = mRoomInstances[room])
            instance->PreDraw();
    EMapNode* node = updateMap.First();
    while (node) {
        // The instance may leave the map while it updates.
        EMapNode* next = node->Next();
        EInstance* instance = reinterpret_cast<EInstance*>(node->value);
        // A flagged instance keeps its place in the map and is passed over, so clearing the flag
        // is enough to resume its updates.
        if (!(instance->flags & EInstance::kNoUpdate))
            instance->Update();
        node = next;
    }
}

void ERLevel::OnAddedToSet()
{
    // FreeRoomArrays sets the count to -1; without it SetRoomCount(0) would return early on a
    // count that is already 0.
    FreeRoomArrays();           // rebuilt even when it already had 0 rooms
    SetRoomCount(0);
    // The instances are already in the draw array at this point, so Link is not used. Register
    // supplies the level pointer and the update and name entries before OnLevelLoaded runs.
    for (u32 i = 0; i < mDrawCount; ++i) {
        EInstance* instance = mDrawArray[i];
        Register(instance);
        instance->flags |= EInstance::kFromLevelFile;
        instance->OnLevelLoaded();
    }
    nameTable.Compact();
}

void ERLevel::ReleaseResources()
{
    // An instance can be reached more than once, for example through the draw array and its room's
    // list, so its ReleaseResources must bear repeated calls.
    for (u32 i = 0; i < mDrawCount; ++i)
        mDrawArray[i]->ReleaseResources();
    for (s32 room = 0; room <= mRoomCount; ++room) {
        for (EOrderRecord* entry = mRoomOrderLists[room]; entry; entry = entry->next)
            if (entry->instance)
                entry->instance->ReleaseResources();
        for (EListNode* node = mRoomLists[room].head; node; node = node->next)
            reinterpret_cast<EInstance*>(node->value)->ReleaseResources();
    }
    for (EListNode* node = shadowCasters.head; node; node = node->next)
        reinterpret_cast<EInstance*>(node->value)->ReleaseResources();
}

void ERLevel::CallInstanceCallbacks()
{
    for (EListNode* node = instanceList.head; node; node = node->next) {
        const EInstance* instance = reinterpret_cast<const EInstance*>(node->value);
        // The answers are dropped; the callbacks are run for their own effect. The second one
        // receives the same two variables, with whatever the first wrote to them.
        s16 floor = 0;
        s16 room = 0;
        if (instance->locate)
            instance->locate(instance->locateContext, 1, &floor, &room);
        if (instance->locate2)
            instance->locate2(instance->locate2Context, 1, &floor, &room);
    }
}
