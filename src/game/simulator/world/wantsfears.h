// Neighbour wants and fears: which candidate wants and fears a person has, which are shown, how candidates
// are scored and chosen, how events fulfil them and how the pool is refilled.
//
// Every neighbour record owns a pool of 20 entries (positions 0..12 wants, 13..19 fears) and 7 visible slots
// (0..3 wants, 4..6 fears) pointing into the pool. The definitions, their texts and icons, the matching of
// events, whether a candidate is valid for a person and the reward of a fulfilment belong to the want/fear
// database and its entries (simulator/people/wantfeardatabase.h, wantfear.h); this module decides what is
// in the pool and what is shown.
//
// Score of a candidate (12-byte descriptor: four weights in bits 0..6 with bit 7 "required", 16-bit flags
// of personality terms 0..9 and aspirations 0..4 at bits 10..14, then signed relationship, motive and
// result ranges): mood, relationship, aspiration and personality terms added and scaled into the result
// range, plus 1; 0 means not eligible. A result range that would give 0 or less gives 0.
//
// Expanding an entry replaces it by its follow-up definitions (a fulfilled entry without follow-ups is
// replaced by a newly generated one); a new entry is expanded only when it has follow-ups.
//
// Bounds: refilling a slot regenerates pool entries at most 20 times, and one operation expands or
// generates at most 256 entries, so a service that never accepts a candidate, or a tree of follow-ups that
// leads back to itself, still ends. No operation fails loudly: missing definitions, rejected candidates and
// a full pool leave slots empty or answer 0. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/world/neighborhood.h"
#include "simulator/people/wantfear.h"

class Neighbor;
class Recon;

// Nonzero while no want or fear notice may be shown (a notice that would be raised is dropped).
extern u32 gWantsDisplaySuppressed;

// The score of a candidate with this descriptor and subject for the neighbour; 0 when not eligible.
u32 ScoreWantFear(const Neighbor& neighbor, const u8* descriptor, u16 subject);

class WantsFears {
public:
    static constexpr s32 kPoolSize = 20;
    static constexpr s32 kSlotCount = 7;
    static constexpr s32 kFirstFearPosition = 13;
    static constexpr s32 kFirstFearSlot = 4;
    static constexpr u32 kHudFixedId = 0x9F93FF74;
    static constexpr s32 kMaxRefillRounds = 20;
    static constexpr s32 kExpansionBudget = 256;
    enum NotifyKind : s32 { kNotifyFulfilled = 1, kNotifyRefilled = 2, kNotifyAll = 3 };
    // Notice shaders by display kind.
    static constexpr u32 kShaderOrdinary = 0xA0D97DCF;
    static constexpr u32 kShaderPlatinum = 0x087B35FB;
    static constexpr u32 kShaderGold = 0x4364EFB7;
    static constexpr u32 kShaderFear = 0x8CA1C6A6;
    static constexpr u32 kShaderOther = 0xC07C3544;
    static constexpr s16 kNoticeIconSize = 32;   // a notice's icon, square

    explicit WantsFears(Neighbor& owner);

    // Clears everything, generates wants into 0..4 and fears into 13..16, fills the 7 slots and tells the
    // HUD about all of them.
    void        Init();
    void        RefillSlot(s32 slot);               // outside 0..6: nothing
    void        RefillAndNotify(s32 slot);          // -1: all 7
    // 0 nothing matched, 1 progress or fulfilment of a pool entry, 2 fulfilment of a visible entry.
    s32         Satisfy(const WantFearEvent& event, u32 passOn);
    s32         Push(u16 wantId);                   // 1 placed or already shown, else 0
    void        ShowNotice(s32 slot);               // the slot's want or fear as a message of the HUD
    void        RefreshHud();                       // every slot to the player's want panel, refresh mode 3
    void        Stream(Recon& recon, u32 version);  // the word, the pool and the slots of a neighbour record

    WantFear&   GetEntry(s32 position) { return mPool[position]; }
    const WantFear& GetEntry(s32 position) const { return mPool[position]; }
    WantFear*   GetSlot(s32 slot) const;            // null when empty or outside 0..6
    s32         SlotOf(const WantFear* entry) const;   // -1 when not shown
    s32         PositionOf(const WantFear* entry) const;   // -1 when not in the pool
    s32         FindEqual(const WantFear& entry) const;    // the position of an equal entry, or -1
    u32         EntryScore(const WantFear& entry) const;
    u32         GetWord() const { return mWord; }
    void        SetWord(u32 word) { mWord = word; }
    void        ShowInSlot(s32 slot, s32 position); // puts a pool entry in a slot as it is (no refill)

    WantsFears(const WantsFears&) = delete;
    WantsFears& operator=(const WantsFears&) = delete;

private:
    WantFear*   PickFromPool(bool fear, bool goldOnly);
    bool        VisibleSameKind(const WantFear& entry) const;
    s32         FindReplaceable(bool fear) const;
    void        Generate(s32 position);
    void        Expand(s32 position);
    void        ExpandBranch(s32 position);
    void        Notify(s32 slot, s32 kind);
    void        RefillLoadedSlots();
    bool        SpendBudget();
    void        Enter();
    void        Leave() { --mNesting; }

    Neighbor&   mOwner;
    WantFear    mPool[kPoolSize];
    WantFear*   mSlots[kSlotCount];
    u32         mWord;
    s32         mBudget;
    s32         mNesting;
};
