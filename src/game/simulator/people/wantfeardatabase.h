// The want/fear database: every want and fear the game data defines, read from the binary resource
// 0x33B78948 of the "binaries" set, and the weighted random choice of a new want or fear for a neighbour.
//
// Stored form (big-endian; offsets count bytes from the start of the payload): a header whose first word is
// its version (1, 2 or 3; 1 and 2 are read as a 3 with the trigger and icon tables absent), then
//   version 1: category count, want count, reserved, category, want table and definition array offsets;
//   version 2: category count, want count, reserved, trigger count, then the four offsets of 1 and triggers;
//   version 3: as 2, then the icon set count and the icon table offset.
// Categories are 36-byte records sorted by id; the want table holds want-count offsets of 48-byte want
// records sorted by want id; a want names its definition count, the index of its first 32-byte definition in
// the definition array and the offset of its follow-up list (16-bit definition numbers of the same want).
// Triggers are 6-byte records; icon sets 12-byte records {placeholder type, entry count, entries offset}
// with 8-byte entries {s16 target, pad, icon id}. Record field offsets are in `WantFearFields`.
//
// Loading checks every count and offset against the payload (64-bit sums, so nothing wraps) before it
// becomes a reference, and every follow-up number against its want's definitions; anything out of bounds
// fails the load (0) and leaves the database empty. The payload itself is never written: the references
// live in the database's own tables, so a resource shared with another reader stays as it was read.
//
// The first database made is the game's (`gWantFearDatabase`) until it goes. Application thread only.
#pragma once

#include <vector>

#include "base/e_endian.h"
#include "base/e_types.h"
#include "simulator/people/wantfear.h"

class ERBinary;
class Neighbor;

namespace WantFearFields {
constexpr u32 kCategoryBytes = 36;
constexpr u32 kWantBytes = 48;
constexpr u32 kDefinitionBytes = 32;
constexpr u32 kTriggerBytes = 6;
constexpr u32 kIconSetBytes = 12;
constexpr u32 kIconEntryBytes = 8;
constexpr u32 kWeightRecordBytes = 12;

// Category record.
inline u16 CategoryId(const u8* c) { return EBE::Read16(c); }
inline u8  CategoryKind(const u8* c) { return c[2]; }                  // 128 fear, 1 platinum
inline u16 CategoryTextList(const u8* c) { return EBE::Read16(c + 4); }
inline s16 CategoryValidityTree(const u8* c) { return EBE::ReadS16(c + 6); }
inline s16 CategorySatisfactionTree(const u8* c) { return EBE::ReadS16(c + 8); }
inline s8  CategoryPlaceholder(const u8* c) { return s8(c[10]); }
inline u8  CategoryCountMode(const u8* c) { return c[11]; }             // 2: counted
inline u32 CategoryIcon(const u8* c) { return EBE::Read32(c + 12); }

// Want record.
inline u16 WantId(const u8* w) { return EBE::Read16(w); }
inline u16 WantFlags(const u8* w) { return EBE::Read16(w + 2); }        // bit 0: gold
inline u32 WantDefinitionCount(const u8* w) { return EBE::Read32(w + 36); }
inline u32 WantFirstDefinition(const u8* w) { return EBE::Read32(w + 40); }
inline u32 WantFollowUpOffset(const u8* w) { return EBE::Read32(w + 44); }

// Definition record.
inline u16 DefinitionNumber(const u8* d) { return EBE::Read16(d); }
inline u16 DefinitionCategory(const u8* d) { return EBE::Read16(d + 2); }
inline u8  DefinitionText(const u8* d) { return d[4]; }
inline u16 DefinitionTarget(const u8* d) { return EBE::Read16(d + 6); }
inline s16 DefinitionAmount(const u8* d) { return EBE::ReadS16(d + 8); }
inline u16 DefinitionFirstFollowUp(const u8* d) { return EBE::Read16(d + 10); }
inline s16 DefinitionFollowUpCount(const u8* d) { return EBE::ReadS16(d + 12); }
inline s16 DefinitionPoints(const u8* d) { return EBE::ReadS16(d + 14); }
inline const u8* DefinitionWeightRecord(const u8* d) { return d + 16; }
inline u8  DefinitionComparison(const u8* d) { return d[28]; }
inline u8  DefinitionFlags(const u8* d) { return d[29]; }              // bit 0 pinned, bit 1 own target
constexpr u8 kFlagOwnTarget = 0x02;                                    // of DefinitionFlags
} // namespace WantFearFields

// Index or -1: index i with probability w[i] / (sum of the weights); -1 when the weights add up to 0.
s32 PickWeighted(const u32* weights, s32 count);

class WantFearDatabase {
public:
    static constexpr u32 kResourceId = 0x33B78948;
    static constexpr u32 kDefaultIcon = 0xC07C3544;

    WantFearDatabase();                                      // loads from the binaries set
    WantFearDatabase(const u8* payload, u32 size);           // reads bytes the caller keeps alive
    ~WantFearDatabase();                                     // releases the resource
    WantFearDatabase(const WantFearDatabase&) = delete;
    WantFearDatabase& operator=(const WantFearDatabase&) = delete;

    s32         Load();                                      // 1 loaded, 0 failed
    s32         LoadPayload(const u8* payload, u32 size);    // 1 loaded, 0 failed (then empty)
    bool        IsLoaded() const { return mPayload != nullptr; }

    const u8*   FindCategory(u16 id) const;                  // null when missing
    const u8*   FindWant(u16 id) const;                      // null when missing
    const u8*   FindByTrigger(u16 wantId) const;             // the first trigger of that want, or null
    u32         GetTargetIcon(s32 placeholderType, u16 target) const;   // 0 when no icon is set for it

    u32         GetWantCount() const { return u32(mWants.size()); }
    const u8*   GetWantAt(u32 index) const;                  // in table order; null outside
    // Definition k of the want (null outside 0..count-1) and its count.
    const u8*   GetDefinition(const u8* want, s32 k) const;
    u32         GetDefinitionCount(const u8* want) const;
    // The definition number at a position of the want's follow-up list, or -1 outside the list.
    s32         GetFollowUp(const u8* want, u32 position) const;
    // The position of a definition in its want (0..count-1), or -1 when it is not one of the want's.
    s32         IndexOfDefinition(const u8* want, const u8* definition) const;
    const u8*   GetCategoryOf(const u8* definition) const;   // null when the id is not in the table

    // A new want (fears false) or fear for the neighbour; empty when nothing qualifies.
    WantFear    ChooseWantFear(Neighbor& neighbor, bool fears) const;

private:
    struct Want {
        const u8* record;
        const u8* definitions;     // the first of `definitionCount` 32-byte records
        const u8* followUps;       // `followUpCount` 16-bit numbers; null when none
        u32       definitionCount;
        u32       followUpCount;
    };
    struct IconSet {
        s32       placeholderType;
        const u8* entries;
        u32       count;
    };

    void        Clear();
    const Want* WantOf(const u8* record) const;
    bool        ReadWants(u32 count, u64 tableOffset, u64 definitionsOffset);
    bool        ReadIconSets(u32 count, u64 tableOffset);

    ERBinary*   mResource = nullptr;
    const u8*   mPayload = nullptr;
    u32         mSize = 0;
    u32         mVersion = 0;
    const u8*   mCategories = nullptr;
    u32         mCategoryCount = 0;
    const u8*   mTriggers = nullptr;
    u32         mTriggerCount = 0;
    std::vector<Want>    mWants;
    std::vector<IconSet> mIconSets;
};

extern WantFearDatabase* gWantFearDatabase;
