// The person's saved record, after the generic object's (see person.h).
//
// Record (V the record version, values in the stream's byte order and packing):
//   V <= 10: 28 floats of an old block, read and dropped;  V > 2: the animation controller's own record;
//   V > 3: the 16 motives;  V > 7: the 16 last-tick values (older records load 0.0);
//   V > 10: the person data, 80 fields from V 41, 64 before;
//   V > 12: the route-stack count (the requests themselves are not saved and load empty);
//   V > 42: V <= 87 one action appended to the queue (V <= 79 one more, read and dropped), the queued count
//           and the queued actions, the interacting-with count and entries {object, word, flag};
//   V > 43: the motive-change count and entries {motive, change, stop};  V > 87: the running flag.
// Every load and save sets person data 58 and 65 as set-up does; V <= 44 clears person data 1, 8 and 21-26.
//
// Records come from memory cards: each count is checked against the bytes left before anything is made for
// it (the route requests, which store nothing, against a fixed limit). A count that cannot fit marks the
// record corrupt (the module's record marker skips the rest); queued actions beyond the ten the ring holds,
// and motive changes beyond sixteen, are read and dropped.
#include "simulator/action.h"
#include "simulator/core/recon.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

// Record versions at which a stored item appears, changes or goes.
constexpr s32 kLastOldPersonBlockVersion = 10;
constexpr s32 kControllerVersion = 3;
constexpr s32 kMotivesVersion = 4;
constexpr s32 kLastTickVersion = 8;
constexpr s32 kPersonDataVersion = 11;
constexpr s32 kAllPersonDataVersion = 41;
constexpr s32 kRouteStackVersion = 13;
constexpr s32 kQueueVersion = 43;
constexpr s32 kLastSingleActionVersion = 87;
constexpr s32 kLastDroppedActionVersion = 79;
constexpr s32 kMotiveChangesVersion = 44;
constexpr s32 kRunningFlagVersion = 88;
constexpr s32 kLastClearedFieldsVersion = 44;

constexpr u32 kOldBlockFloats = 28;
constexpr u32 kOldPersonDataFields = 64;
constexpr u32 kClearedFields[] = {1, 8, 21, 22, 23, 24, 25, 26};

// The least room one stored record takes: unpacked, its bytes; packed, one bit a value.
struct RecordSize {
    u32 bytes;
    u32 values;
};
constexpr RecordSize kActionSize = {4 + 4 + 3 * 2 + 4 + 4 * 2 + 4 + 2 + 4 + 4, 14};
constexpr RecordSize kInteractingSize = {2 + 4 + 1, 3};
constexpr RecordSize kMotiveChangeSize = {4 + 4 + 4, 3};
// Route requests store nothing, so the bytes left cannot bound their count: a record asking for more than a
// person ever keeps pending is taken as corrupt.
constexpr u32 kMaxRouteRequests = 64;

// Whether `count` stored records can still be in what is left of a loading stream.
bool CountFits(const Recon& stream, u32 count, RecordSize size)
{
    const u64 left = stream.GetSize() > stream.GetPosition() ? stream.GetSize() - stream.GetPosition() : 0;
    const u64 bitsLeft = stream.IsPacked() ? left * 8 + 7 : left * 8;
    const u64 bitsEach = stream.IsPacked() ? u64(size.values) : u64(size.bytes) * 8;
    return u64(count) * bitsEach <= bitsLeft;
}

// An object reference through the object module; without a module the reference is stored as none.
void StreamObjectOrNone(Recon& stream, ObjectModuleImpl* module, WorldObject*& object)
{
    WorldObjectImpl* impl = object ? object->GetImpl() : nullptr;
    if (module) {
        module->StreamObjectRef(stream, impl);
    } else {
        s16 none = 0;
        stream.StreamShorts(&none, 1);
        impl = nullptr;
    }
    if (stream.GetMode() == Recon::kLoad)
        object = impl;
}

} // namespace

void Person::Stream(Recon* stream, s32 version, bool creating)
{
    Recon& recon = *stream;
    const bool load = recon.GetMode() == Recon::kLoad;
    WorldObjectImpl::Stream(stream, version, creating);
    if (IsRecordCorrupt())
        return;

    if (version <= kLastOldPersonBlockVersion) {
        f32 old[kOldBlockFloats] = {};
        recon.StreamFloats(old, kOldBlockFloats);
    }
    if (version >= kControllerVersion && mAnimController)
        mAnimController->Stream(recon, version);
    if (version >= kMotivesVersion)
        recon.StreamFloats(mMotives.motives, Motives::kMotives);
    if (version >= kLastTickVersion)
        recon.StreamFloats(mMotives.lastTick, Motives::kMotives);
    else if (load)
        for (f32& value : mMotives.lastTick)
            value = 0.0f;
    if (version >= kPersonDataVersion)
        recon.StreamShorts(mPersonData, version >= kAllPersonDataVersion ? kPersonDataFields : kOldPersonDataFields);
    SetTypeDerivedFields();

    if (version >= kRouteStackVersion) {
        u32 count = u32(mRouteStack.size());
        recon.StreamWords(&count, 1);
        if (load) {
            if (count > kMaxRouteRequests) {
                MarkRecordCorrupt();
                return;
            }
            mRouteStack.assign(count, RouteRequest());
        }
        for (RouteRequest& request : mRouteStack)
            RoutePlanner::Stream(request, recon);
    }
    if (version >= kQueueVersion) {
        if (!StreamQueue(recon, version, load) || !StreamInteractingWith(recon, load)) {
            MarkRecordCorrupt();
            return;
        }
    }
    if (version >= kMotiveChangesVersion && !StreamMotiveChanges(recon, load)) {
        MarkRecordCorrupt();
        return;
    }
    if (version >= kRunningFlagVersion)
        recon.StreamBool(mRunning);
    if (version <= kLastClearedFieldsVersion)
        for (u32 field : kClearedFields)
            mPersonData[field] = 0;
}

bool Person::StreamQueue(Recon& recon, s32 version, bool load)
{
    ObjectModuleImpl* module = GetOwnerModule();
    if (version <= kLastSingleActionVersion) {
        // Older records kept the running action apart from the queue: it goes in first.
        Action single;
        if (!load && mActionQueue.Count() > 0)
            single = *mActionQueue.GetEntry(0);
        single.Stream(recon, module);
        if (load) {
            mActionQueue.Append(single);
            mRunning = single.uniqueId != 0 ? 1 : 0;
            if (version <= kLastDroppedActionVersion) {
                Action dropped;
                dropped.Stream(recon, module);
            }
        }
    }
    u32 count = u32(mActionQueue.Count());
    recon.StreamWords(&count, 1);
    if (load && !CountFits(recon, count, kActionSize))
        return false;
    for (u32 i = 0; i < count; ++i) {
        Action action;
        if (!load)
            action = *mActionQueue.GetEntry(s32(i));
        action.Stream(recon, module);
        if (load)
            mActionQueue.Append(action);   // a full ring drops the rest
    }
    return true;
}

bool Person::StreamInteractingWith(Recon& recon, bool load)
{
    ObjectModuleImpl* module = GetOwnerModule();
    u32 count = u32(mInteractingWith.size());
    recon.StreamWords(&count, 1);
    if (load) {
        if (!CountFits(recon, count, kInteractingSize))
            return false;
        mInteractingWith.assign(count, InteractingWith{nullptr, 0, false});
    }
    for (InteractingWith& entry : mInteractingWith) {
        StreamObjectOrNone(recon, module, entry.object);
        recon.StreamWords(&entry.depth, 1);
        u32 flag = entry.iconFlag ? 1 : 0;
        recon.StreamBool(flag);
        entry.iconFlag = flag != 0;
    }
    return true;
}

bool Person::StreamMotiveChanges(Recon& recon, bool load)
{
    u32 count = u32(mMotiveChanges.size());
    recon.StreamWords(&count, 1);
    if (load) {
        if (!CountFits(recon, count, kMotiveChangeSize))
            return false;
        mMotiveChanges.clear();
    }
    for (u32 i = 0; i < count; ++i) {
        MotiveChange change = load ? MotiveChange{0, 0.0f, 0.0f} : mMotiveChanges[i];
        recon.StreamLongs(&change.motive, 1);
        recon.StreamFloats(&change.change, 1);
        recon.StreamFloats(&change.stop, 1);
        if (load && mMotiveChanges.size() < kMotiveChangeCapacity)
            mMotiveChanges.push_back(change);
    }
    return true;
}
