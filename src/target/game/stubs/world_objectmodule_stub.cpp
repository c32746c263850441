// Stand-in object module (see simulator/world/objectmodule.h).
#include "simulator/world/objectmodule.h"

#include "stubs/world_treeobject_stub.h"

// Objects live in a table indexed by id minus one, with a parallel table of state words. The low
// half of a state word is the signed sleep counter and the high half holds the id flags, so each
// setter must preserve the other half. Ticks and daily updates are only recorded and reach no
// object.
ObjectModuleImpl* gObjectModule = nullptr;

s16 ObjectModuleImpl::AddObject(WorldObjectImpl* object, s16 id, u32)
{
    if (object == nullptr || id < 1 || id >= 16384)
        return 0;
    // Both tables grow together, so one index serves both. Growing may move the state words, so a
    // pointer from `StateWord` must not be kept across an add.
    if (size_t(id) > mObjects.size()) {
        mObjects.resize(size_t(id), nullptr);
        mStates.resize(size_t(id), 0);
    }
    // A taken id is refused with 0 and its occupant stays.
    if (mObjects[size_t(id) - 1] != nullptr)
        return 0;
    mObjects[size_t(id) - 1] = object;
    mStates[size_t(id) - 1] = 0x0000FFFFu;   // no flags, sleep counter -1
    object->SetObjectId(id);
    return id;
}

WorldObjectImpl* ObjectModuleImpl::GetObjectById(s32 id) const
{
    if (id < 1 || size_t(id) > mObjects.size())
        return nullptr;
    return mObjects[size_t(id) - 1];
}

s32 ObjectModuleImpl::Count() const { return s32(mObjects.size()); }

u32* ObjectModuleImpl::StateWord(s32 id)
{
    if (id < 1 || size_t(id) > mStates.size())
        return nullptr;
    return &mStates[size_t(id) - 1];
}

void ObjectModuleImpl::SetSleepTicks(s32 id, s16 value)
{
    if (u32* state = StateWord(id))
        *state = (*state & 0xFFFF0000u) | u16(value);
}

s16 ObjectModuleImpl::GetSleepTicks(s32 id) const
{
    if (id < 1 || size_t(id) > mStates.size())
        return 0;
    return s16(u16(mStates[size_t(id) - 1]));
}

void ObjectModuleImpl::SetIdFlags(s32 id, u32 mask, u32 on)
{
    // The mask counts from the flag half: 0x2 touches bit 17 of the word. Mask bits above 15 are
    // shifted out.
    if (u32* state = StateWord(id)) {
        *state &= ~(mask << 16);
        if (on != 0)
            *state |= mask << 16;
    }
}

u32 ObjectModuleImpl::TestIdFlags(s32 id, u32 mask) const
{
    if (id < 1 || size_t(id) > mStates.size())
        return 0;
    return (mStates[size_t(id) - 1] & (mask << 16)) != 0 ? 1 : 0;
}

void ObjectModuleImpl::Tick(u32 passUnfinished) { tickFlags.push_back(passUnfinished); }

void ObjectModuleImpl::DailyUpdate() { ++dailyUpdates; }
