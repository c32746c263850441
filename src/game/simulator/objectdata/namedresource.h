// Named resources of object data: a resource object with a 64-character name and the key it was loaded by,
// and the interface that both kinds of routing-slot resource answer.
//
// `NamedResource` holds a name (empty at start; at most 63 characters are kept) and a `ResourceKey`
// (source 0 and id 0 at start). `RoutingSlotResource` is what a caller of interface 0x2C030753 sees: a
// list of slot records (slotrecord.h) it can count and read by index, loaded by key or by the position of
// the resource in its file; the 'SLOT' resource (`RoutingSlotSet`, routingslotset.h) can also be edited and
// saved, the prepared table (`RoutingSlotTable`, objectfiletables.h) is read-only. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/resourcekey.h"
#include "simulator/objectdata/objectdataobject.h"
#include "simulator/objectdata/slotrecord.h"

class NamedResource : public ObjectDataObject {
public:
    static constexpr u32 kNameCapacity = 64;   // 63 characters and the terminator

    const char*        GetName() const { return mName; }
    // Copies the name out (cut to the capacity, always terminated): false, and nothing copied, when the
    // name is empty or there is no room.
    bool               CopyName(char* out, u32 capacity) const;
    void               SetName(const char* name);   // null empties it
    const ResourceKey& GetKey() const { return mKey; }

protected:
    char        mName[kNameCapacity] = {};
    ResourceKey mKey{0, 0};
};

class RoutingSlotResource : public NamedResource {
public:
    static constexpr u32 kInterface = 0x2C030753;

    // 1 when the resource of the key (source, id) was found and read; 0 leaves the key set and no records.
    s32                LoadKey(const ResourceKey& key) override = 0;
    // The index-th resource of the source: what counts as the first is the class's own.
    virtual s32        LoadByIndex(u32 source, s32 index) = 0;
    virtual s32        Save() = 0;                          // 1 when written; 0 also for a read-only kind
    virtual s32        Reload() = 0;                        // the last LoadByIndex again, or 0
    virtual s32        AddRecord(const SlotRecord& record) = 0;   // 0: read-only
    virtual s32        RemoveRecord(s32 index) = 0;         // 0: outside 0 .. count - 1, or read-only
    virtual s32        GetCount() const = 0;
    // The record at 0 .. count - 1; null outside. A table's record is a decoded copy that the next call
    // replaces.
    virtual const SlotRecord* GetRecord(s32 index) = 0;
};
