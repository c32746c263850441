// The numbered data fields of a simulation object: 72 signed 16-bit fields, ids 0 to 71.
//
// Behaviour trees read and write the fields through the object-data operand scopes, and the object's own
// operations read a few of them. Most objects of a kind hold the same value in most fields, so an object
// stores only what is its own:
// - instance ids (1, 3, 4, 8, 11, 13, 14, 27, 28, 29, 34, 40 to 43, 55, 59, 63) always live in the object's
//   own store, and so does field 67;
// - shared ids (the other 44) have one value per object category in `ObjectDataDefaults`; the object's own
//   store holds an entry only while its value differs from that default;
// - vacant ids (19, 22, 35, 44, 56, 57, 68 to 71) are never stored: they read 0 and writes are ignored.
// Fields 8, 25, 29, 34, 1, 0, 66 and 39 are mirrored in eight cached slots: reads and writes of them touch
// only the slot, and the stores catch up when the object is saved. A write of field 0 through its slot sets
// the field-0-written flag, which the expression primitive tests (then clears) to refresh the object.
//
// Contract:
// - `Init` runs once per object, before any read and before a saved block is merged; it also resets the
//   shared defaults of the object's category to their initial values. A category outside 0 to 15 is
//   taken as 0 and logged.
// - `Get` and `Set` take ids 0 to 71; any other id reads 0 and is not written (callers test with `Has`).
//   A write that is ignored (vacant id, an instance id the own store lacks, a shared id without a
//   category default, no storage for a new entry) changes nothing and answers the shared zero; nothing is
//   reported. The reference `Get` and `Set` answer stays valid until the next write to the same object or
//   category.
// - While `Init` and `Stream` run, the direct-access switch is set and `Get` and `Set` ignore the cached
//   slots; it is clear at all other times.
// - `Stream` saves, measures or loads the data-field block of the object's record, by record version
//   (16-bit values and words as the Recon stream stores them; the block is bit-packed when the stream is):
//     version 87 and later: u32 mask of ids 0-31, u32 mask of ids 32-63, u8 mask of ids 64-71 (bit k for
//                           id k), then one 16-bit value per set bit in ascending id order;
//     versions 85 and 86:   u8 count, then per entry u8 id and a 16-bit value;
//     version 84:           u8 count, then per entry four bytes {id, unread (written 0), value high byte,
//                           value low byte};
//     version 83:           no block: the fields keep the values `Init` gave them;
//     version 82 and older: 72 dense 16-bit values (`StreamDense`).
//   Only the own store is saved; category defaults are rebuilt by `Init`. A count byte above 127 gives no
//   entries; an entry with an id above 71 is read and skipped; once the stream reports an error (it ran
//   short) no further entry is merged. A load ends with the own store trimmed and the cached slots filled.
// - Application thread only: the switch, the flag and the category defaults are program-wide and unlocked.
#pragma once

#include "base/e_types.h"

class Recon;

constexpr s32 kObjectDataFieldCount = 72;

// Presence of field ids 0 to 71: id k is bit (k mod 32) of word (k div 32); ids 64 to 71 use the low byte
// of the third word.
struct FieldMask {
    static constexpr u32 kWords = 3;

    u32     words[kWords] = {0, 0, 0};

    bool    Test(s32 id) const;              // false outside 0..71
    bool    Set(s32 id);                     // false (and nothing set) outside 0..71
    void    Clear(s32 id);                   // nothing outside 0..71
    u32     Rank(s32 id) const;              // the number of set bits below id (id in 0..71)
    u32     Count() const;
};

// A sparse map of 16-bit values keyed by field id: one value per set mask bit, in ascending id order. A
// store owns its value array; storage that cannot be had leaves the store as it was.
class FieldStore {
public:
    FieldStore() = default;
    FieldStore(const FieldStore& other);                 // an exact-size copy; empty when storage fails
    FieldStore& operator=(const FieldStore& other);
    FieldStore(FieldStore&& other) noexcept;
    FieldStore& operator=(FieldStore&& other) noexcept;
    ~FieldStore();

    const s16* Find(s32 id) const;                       // null when absent or outside 0..71
    s16*    Find(s32 id);
    s16*    Put(s32 id, s16 value);                      // inserts or overwrites; null: id outside 0..71 or no storage
    void    Remove(s32 id);                              // absent: nothing; the array is trimmed
    bool    Reserve(u32 capacity);                       // grows only; false: no storage
    void    Trim();                                      // capacity down to the count
    void    ClearValues();                               // every value 0, entries kept
    void    Free();                                      // empty, array released

    u32     Count() const { return mCount; }
    u32     Capacity() const { return mCapacity; }
    const FieldMask& Mask() const { return mMask; }

private:
    bool    Reallocate(u32 capacity);                    // keeps the values; false: no storage

    FieldMask mMask;
    s16*    mValues = nullptr;
    u32     mCount = 0;
    u32     mCapacity = 0;
};

// The shared values of every object category 0 to 15: a presence mask of categories and their stores in
// ascending category order. A category's store is made by the first `ObjectData::Init` of that category
// and kept to the end of the program.
class ObjectDataDefaults {
public:
    static constexpr u32 kCategoryCount = 16;

    static ObjectDataDefaults& Instance();

    FieldStore* Find(u32 category);                      // null when absent or above 15
    FieldStore* GetOrCreate(u32 category);               // null above 15
    u32     Count() const { return mCount; }
    void    Free();                                      // every store released (program end; tests)

private:
    ObjectDataDefaults() = default;
    ~ObjectDataDefaults() = default;

    u16     mMask = 0;
    u32     mCount = 0;
    FieldStore mStores[kCategoryCount];                  // mCount used, in ascending category order
};

class ObjectData {
public:
    static constexpr s32 kCachedCount = 8;
    static constexpr s32 kCachedIds[kCachedCount] = {8, 25, 29, 34, 1, 0, 66, 39};   // in slot order

    // The ids of the fields the program's own code reads or writes by name.
    static constexpr s32 kFieldDirection = 1;            // the facing: its low three bits, an eighth of a turn each
    static constexpr s32 kFieldSlotKinds = 4;
    static constexpr s32 kFieldState = 8;                // state and flag bits
    static constexpr s32 kFieldSoft = 10;
    static constexpr s32 kFieldFoundInteraction = 20;
    static constexpr s32 kFieldRotationStep = 23;
    static constexpr s32 kFieldCountdown = 25;           // counted down once a tick while the object's tree runs
    static constexpr s32 kFieldRoom = 29;
    static constexpr s32 kFieldAway = 34;
    static constexpr s32 kFieldValue = 41;
    static constexpr s32 kFieldInUse = 62;
    static constexpr s32 kFieldSlotCount = 67;           // the container-slot count minus 1
    static constexpr f32 kDirectionStep = 0.785398163f;  // one step of the facing in radians: pi / 4

    ObjectData() = default;
    ObjectData(const ObjectData& other) = default;       // own store copied exactly (empty when storage fails)
    ObjectData& operator=(const ObjectData& other) = default;

    // A new object's fields: its category (the low 8 bits of definition word 9), its id (field 11) and its
    // container-slot count (field 67 is that count minus 1).
    void    Init(s32 category, s16 objectId, s32 containerSlotCount);

    const s16& Get(s32 id) const;
    const s16& Set(s32 id, s16 value);                   // where the value now lives; the shared zero when ignored
    bool    Has(s32 id) const;                           // held by the own store or the category default
    void    ClearValues();                               // own values 0, entries kept; cached slots untouched
    // Writes a value straight into the own store, past the sharing rules, for a field that `Set` would
    // ignore (field 67, which no category default holds). Ids outside 0..71 and vacant ids are not written;
    // a cached id also updates its slot.
    void    PutOwn(s32 id, s16 value);
    void    ClearCachedSlots();                          // the eight cached fields read 0; no flag is set

    void    Stream(Recon& recon, u32 version);
    void    StreamDense(Recon& recon, u32 count);        // the layout of version 82 and older (count 72)
    void    LoadEntry(s32 id, s16 value);                // merges one loaded value by the sharing rules
    static u32 StreamMask(Recon& recon, FieldMask& mask); // the number of set bits

    u8      GetCategory() const { return mCategory; }
    const FieldStore& GetOwnStore() const { return mOwn; }

    static FieldStore* FindDefaults(u32 category);
    static FieldStore* GetOrCreateDefaults(u32 category);

    static bool IsDirectAccess() { return sDirectAccess; }
    static bool WasField0Written() { return sField0Written; }
    static void ClearField0Written() { sField0Written = false; }

    static bool IsVacantId(s32 id);                      // also true outside 0..71
    static bool IsInstanceId(s32 id);

private:
    class DirectAccess;

    void    FillCache();
    void    PushCache();
    void    SaveSparse(Recon& recon, u32 version);
    void    LoadSparse(Recon& recon, u32 version);

    FieldStore mOwn;
    u8      mCategory = 0;
    s16     mCached[kCachedCount] = {0, 0, 0, 0, 0, 0, 0, 0};

    static bool sDirectAccess;
    static bool sField0Written;
};
