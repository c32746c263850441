// The resource cache of one resource source: the small resources that behaviour trees name by 16-bit id
// (string tables, behaviour constants, the sound primitive's named resource), loaded once and reused.
//
// The object database owns one cache per source (`ObjectDatabase::GetResFileCache`). Each kind has a list of
// entries with a fixed capacity: 2 string tables (interface 0x6BC37BC5), 3 constant sets (0xEBD8CAB4), 1
// sound resource (0x6BF17876). A request:
// - finds the entry holding the id: its use count grows by 1, and its resource is the answer, no load;
// - for a string table, answers none at once when that id failed to load before (until `Reset`);
// - while the list has room, has the object resource factory make a new object and load the key into it
//   (`LoadKey`); on success a new entry {id, object, use count 1} goes to the back of the list;
// - when the list is full, reloads the entry with the smallest use count (the first in list order among
//   equals) in place, with the object it already has.
// A load that fails leaves no entry with the id: a new object is released; a reused entry becomes free (id 0,
// use count 0, its object kept), so it is the first to be reused; a string-table id is recorded as failed.
//
// An answer belongs to the cache, which holds one reference to each of its objects: a caller that keeps one
// adds its own reference. A kept object is still the cache's entry: a later request of another id of that
// kind may reload it in place, so callers read what they need before asking the cache again.
//
// The cache also holds one resource for the behaviour-tree code (the held resource, the source's tree set):
// it keeps that resource alive until it is replaced or `Reset`. Application thread only; no lock.
#pragma once

#include <map>

#include "base/e_types.h"
#include "foundation/resourcekey.h"

class EResource;
class ERQuillTreeSet;
class ObjectDataObject;
class ObjectResourceFactory;
class QdBcon;
class StringTable;

class TypeMapSet {
public:
    enum Kind : u32 {
        kStringTables = 0,
        kConstants = 1,
        kSoundResources = 2,
        kKindCount = 3,
    };
    static constexpr u32 kStringTableCapacity = 2;
    static constexpr u32 kConstantsCapacity = 3;
    static constexpr u32 kSoundCapacity = 1;
    static constexpr u32 kStringTableInterface = 0x6BC37BC5;
    static constexpr u32 kConstantsInterface = 0xEBD8CAB4;
    static constexpr u32 kSoundInterface = 0x6BF17876;

    // `factory` makes the objects; null uses `ObjectResourceFactory::Instance` at each creation.
    explicit TypeMapSet(u32 source, ObjectResourceFactory* factory = nullptr);
    ~TypeMapSet();   // Reset, then releases every entry's object
    TypeMapSet(const TypeMapSet&) = delete;
    TypeMapSet& operator=(const TypeMapSet&) = delete;

    u32                GetSource() const { return mSource; }

    StringTable*       GetStrings(u16 id);                 // null: none
    QdBcon*            GetConstants(u16 id);               // null: none
    ObjectDataObject*  GetSoundResource(u16 id);           // null: none
    // What the three share: `interfaceId` and `capacity` are those of the kind's list.
    ObjectDataObject*  GetResource(Kind kind, u16 id, u32 interfaceId, u32 capacity);

    EResource*         GetHeldResource() const { return mHeld; }
    void               SetHeldResource(EResource* resource);   // a different one releases the previous
    // The held resource seen as the source's behaviour-tree set, which is what the tree code parks here.
    ERQuillTreeSet*    GetTreeSet() const;
    void               SetTreeSet(ERQuillTreeSet* set);
    void               Reset();                                 // forgets failed ids, releases the held one

    // ---- Inspection ----
    u32                CountEntries(Kind kind) const;
    u32                GetFailedCount(u16 id) const;            // failed string-table loads of the id

private:
    // One cached object. The lists are circular with a sentinel per kind; id 0 and use count 0 mark a free
    // entry (a live entry's use count is at least 1, so an id of 0 can be cached too).
    struct Entry {
        Entry*            next;
        Entry*            prev;
        u16               id;
        ObjectDataObject* resource;   // one reference, the cache's
        s32               useCount;
    };

    bool               Load(ObjectDataObject* resource, u16 id) const;
    void               RecordFailure(Kind kind, u16 id);
    ObjectResourceFactory* Factory() const;

    u32                    mSource;
    ObjectResourceFactory* mFactory;
    Entry                  mLists[kKindCount];   // the sentinels
    std::map<u16, u32>     mFailed;
    EResource*             mHeld;
};
