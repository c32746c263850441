// The member hash: the named members of an object, a frame stack, the global object, the extension registry
// and the registered-class table.
//
// An open-addressing table of {name, value} items whose probe window around a name's home slot holds at most
// 17 slots, plus two link fields for "__proto__" and "prototype", which never take a table slot. The hash
// holds one reference on every name and value it stores. Names are case-insensitive: names that differ only
// in the case of ASCII letters are one member. A removed item keeps the shared empty string as its name
// until an insertion reuses it or the table grows.
//
// A full window makes the table grow by doubling, up to 8,192 buckets: names that share their 16-bit hash
// all compete for one window, and past 17 of them no size separates them. An insertion that finds no slot at
// that size is dropped with one line through the host's Trace. One thread; no locks.
#pragma once

#include "JotNativeString.h"

class JotValue;

// One slot. A zero name handle marks a slot never used.
struct JotHashItem {
    alignas(JotNativeString) u8 nameStorage[sizeof(JotNativeString)];
    JotValue* value;

    bool    Used() const;
    bool    Removed() const { return Used() && Name().IsEmpty(); }
    bool    Live() const { return Used() && !Name().IsEmpty(); }
    JotNativeString&       Name();
    const JotNativeString& Name() const;
};

constexpr u32 kJotHashWindowReach = 8;         // slots on either side of the home slot
constexpr s32 kJotHashMaxBuckets = 8192;       // growth stops here
constexpr u16 kJotHashOfPrototype = 0x0699;
constexpr u16 kJotHashOfProto = 0x6BBD;

class JotNativeHash {
public:
    explicit JotNativeHash(s32 buckets);       // a power of two, at least the count asked for (and 1)
    ~JotNativeHash();                          // releases the names (not the values) and frees the items
    JotNativeHash(const JotNativeHash&) = delete;
    JotNativeHash& operator=(const JotNativeHash&) = delete;

    // A hash of its own in the general pool, and its end.
    static JotNativeHash* Create(s32 buckets);
    static void Delete(JotNativeHash* hash);

    JotValue* Lookup(const JotNativeString& name) const;
    // A null value removes; the empty name does nothing; "prototype" and "__proto__" set their links.
    void    Set(const JotNativeString& name, JotValue* value);
    void    SetIfAbsent(const JotNativeString& name, JotValue* value);
    void    Unset(const JotNativeString& name);

    JotValue* GetPrototype() const { return mPrototype; }
    JotValue* Get__Proto__() const { return mProto; }
    void    SetPrototype(JotValue* value);
    void    Set__Proto__(JotValue* value);
    void    UnsetPrototype() { SetPrototype(nullptr); }
    void    Unset__Proto__() { Set__Proto__(nullptr); }

    // Iteration in slot order over the live items (neither never used nor removed).
    JotHashItem* FirstItem() const;
    JotHashItem* NextItem(const JotHashItem* item) const;

    void    ClearData();                       // links, values and names released, items freed, mask 0
    void    ClearDataNoDelete();               // the same, the values left unreleased
    void    DestroyGCPointers();               // links and values released and cleared (names stay), mask 0
    void    Mark(JotValue* owner);             // hands every link and value to the collector's mark function

    s32     BucketCount() const { return mBucketCount; }
    bool    HasItems() const { return mItems != nullptr; }
    u32     LiveCount() const;
    const JotHashItem* Items() const { return mItems; }
    u32     EventMask() const { return mEventMask; }
    void    SetEventMask(u32 mask) { mEventMask = mask; }

    // The probe window of a home slot in a table of `buckets` buckets.
    static void Window(s32 home, s32 buckets, s32* low, s32* high);
    // Whether a name is one of the two link names (by its hash, then by its letters).
    static bool IsPrototypeName(const JotNativeString& name);
    static bool IsProtoName(const JotNativeString& name);

    // The event bit of a handler member assigned to (or removed from, with `clear`) a value: set or cleared
    // in the hash's mask unless the value is a defined character instance. Names outside the event names of
    // the MovieClip table, and "onSetFocus" and "onKillFocus", change nothing.
    static void UpdateEventMask(JotNativeHash* hash, const JotValue* target, const JotNativeString& name,
                                bool clear);
    static u32  EventBitOf(const JotNativeString& name);

private:
    bool    SetAt(const JotNativeString& name, JotValue* value);   // false: dropped, no slot at the largest size
    bool    TryPlace(const JotNativeString& name, JotValue* value);
    bool    Grow();                            // to the next size that holds every live item; false at the cap
    JotHashItem* Find(const JotNativeString& name) const;
    void    AllocateItems();
    void    FreeItems(bool releaseValues, bool releaseNames);

    s32          mBucketCount;
    JotHashItem* mItems = nullptr;
    JotValue*    mProto = nullptr;             // "__proto__"
    JotValue*    mPrototype = nullptr;         // "prototype"
    u32          mEventMask = 0;
};
