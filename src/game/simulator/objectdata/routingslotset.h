// The routing-slot set of an object type: the 'SLOT' resource of an object file that lists the places on and
// around an object. An object's set-up turns its kind-0 records into container slots (where other objects
// are put), its kind-3 records into routing slots (where a person stands to use the object) and its kind-1
// records into the balloons shown over it; records of any other kind are kept but used by nobody.
//
// Stored form, every number most significant byte first like the file's other object records:
//   u32 record count N, then N records of 72 bytes:
//     0 i16 kind (0 container slot, 1 balloon, 3 routing slot)   2 i16 container-slot kind (1 and up)
//     4 u32 flags (a routing slot's direction and goal bits; a balloon's flag word)
//     8, 12, 16 i32 minimum, maximum and optimal distance (fine units)   20 i32 facing
//     24, 26 u16 the two selection words   28 i32 the routing slot's last word
//     32, 36 f32 the container slot's two offsets   40 f32 its height
//     44 i32 balloon priority   48 i32 balloon kind code   52 f32 balloon scale
//     56 u32 balloon effect id   60 u32 balloon secondary icon id   64 eight bytes not read.
// Bytes after the last record are not read. A resource that is shorter than its count says is refused whole:
// a load that fails leaves the set without records, so a caller never takes part of a damaged list.
//
// The set answers interface 0x2C030753, the number of the routing-slot resources; the balloon loader makes
// one on the stack and reads it from the resource file it was given, by id. Application thread only.
#pragma once

#include <vector>

#include "foundation/resourcekey.h"
#include "simulator/core/resfile.h"
#include "simulator/objectdata/objectdataobject.h"

struct RoutingSlotRecord {
    s16 kind = 0;
    s16 slotKind = 0;
    u32 flags = 0;
    s32 minimumDistance = 0;
    s32 maximumDistance = 0;
    s32 optimalDistance = 0;
    s32 facing = 0;
    u16 selection[2] = {0, 0};
    s32 lastWord = 0;
    f32 offset[2] = {0.0f, 0.0f};
    f32 height = 0.0f;
    s32 balloonPriority = 0;
    s32 balloonKind = 0;
    f32 balloonScale = 0.0f;
    u32 effectId = 0;
    u32 secondaryIconId = 0;
};

class RoutingSlotSet : public Counted<ObjectDataObject, 0x2C030753> {
public:
    static constexpr u32 kResourceType = MakeResType("SLOT");
    static constexpr u32 kHeaderBytes = 4;
    static constexpr u32 kRecordBytes = 72;
    static constexpr u32 kNameCapacity = 64;   // 63 characters and the terminator
    static constexpr s16 kKindContainerSlot = 0;
    static constexpr s16 kKindBalloon = 1;
    static constexpr s16 kKindRoutingSlot = 3;

    RoutingSlotSet() = default;
    ~RoutingSlotSet() override = default;
    RoutingSlotSet(const RoutingSlotSet&) = delete;
    RoutingSlotSet& operator=(const RoutingSlotSet&) = delete;

    // Reads the 'SLOT' resource of the id from the file: 1 when it was read (its name and id kept), 0 when
    // there is no file, no such resource or the resource is damaged (then no records).
    s32          LoadFrom(ResFile* file, s16 id);
    // Replaces the records with those of the stored bytes: false, and no records, when they are damaged.
    bool         Read(const u8* data, u32 size);

    const std::vector<RoutingSlotRecord>& GetRecords() const { return mRecords; }
    const char*        GetName() const { return mName; }
    const ResourceKey& GetKey() const { return mKey; }

private:
    char                           mName[kNameCapacity] = {};
    ResourceKey                    mKey{ResourceKey::kNoSource, 0};
    std::vector<RoutingSlotRecord> mRecords;
};
