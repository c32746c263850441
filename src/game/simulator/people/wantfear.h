// One want or fear of a person: {want id, own target, definition (a 32-byte record of the want/fear
// database, null for an empty slot), remaining count}. Twenty of them live in each neighbour record.
//
// Everything an entry answers comes from its definition and the definition's category in the database
// (`gWantFearDatabase`, wantfeardatabase.h); an entry without a definition, or whose category is missing,
// answers as an ordinary want with nothing set (no target, no texts, the default icon).
//
// The entry's target is its own only when the definition says so (flag bit 1); otherwise it is the
// definition's default target. Texts come from the category's text list in the want/fear object on the lot
// (the live object of type 0x9E12BF3C); the validity and satisfaction trees run on that object with
// (person id, gold flag, target, amount). Money texts and the registry's category names come through
// `WantFearHooks`, which the game registry installs. Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"

class Neighbor;
class Recon;
class RefWString;
class WorldObjectImpl;
struct WantFearEvent;

struct WantFearHooks {
    // The registry's "WantCategory" text of a placeholder type and target; left empty when it has none.
    void (*categoryString)(s32 placeholderType, u16 target, RefWString& out) = nullptr;
};

class WantFear {
public:
    static constexpr u8  kKindFear = 128;
    static constexpr u8  kKindPlatinum = 1;
    static constexpr u32 kWantFearObjectType = 0x9E12BF3C;
    static constexpr u32 kFrameIcon = 0x9F93FF74;
    enum DisplayKind : u32 { kDisplayOrdinary = 0, kDisplayPlatinum = 1, kDisplayGold = 4, kDisplayFear = 128 };
    enum Placeholder : s32 { kPlaceholderNone = 0, kPlaceholderCategory = 1, kPlaceholderCareer = 2,
                             kPlaceholderSkill = 3, kPlaceholderPerson = 4, kPlaceholderRelationship = 5,
                             kPlaceholderMotive = 6, kPlaceholderFoodEffect = 7 };

    static void SetHooks(const WantFearHooks& hooks);
    static const WantFearHooks& GetHooks();

    WantFear() = default;

    void        Reset();
    void        Init(u16 wantId, u16 target, const u8* definition, u16 count);   // target kept only when own
    void        InitCount();                          // the amount for counted categories, else 0

    bool        IsActive() const { return mDefinition != nullptr; }
    u16         GetWantId() const { return mWantId; }
    const u8*   GetDefinition() const { return mDefinition; }
    const u8*   GetCategory() const;                  // null when empty or the category is missing
    u16         GetOwnTarget() const { return mTarget; }
    void        SetOwnTarget(u16 target) { mTarget = target; }
    u16         GetCount() const { return mCount; }
    void        SetCount(u16 count) { mCount = count; }

    u16         GetTarget() const;                    // own when the definition says so, else its default
    s32         GetFollowUpCount() const;
    const u8*   GetWeightRecord() const;              // 12 bytes; null when empty
    bool        IsPinned() const;
    bool        IsFear() const;
    bool        IsPlatinum() const;
    bool        IsGold() const;
    u32         GetDisplayKind() const;               // fear, platinum, gold, ordinary: tested in that order
    bool        Equals(const WantFear& other) const;
    bool        SameSubject(const WantFear& other) const;

    u32         GetIconId() const;
    u32         GetBackgroundIconId() const;
    u32         GetFrameIconId() const { return kFrameIcon; }

    // The entry's text with its placeholders filled in; the long form ends with the points, as " (+500)".
    std::u16string ExpandText(WorldObjectImpl* subject, bool shortForm) const;
    // Text n of the category's list into out: true when found. Without a want/fear object on the lot the
    // text says so.
    static bool GetText(const u8* category, s32 n, std::u16string& out);

    bool        Matches(const WantFearEvent& event) const;
    bool        IsValidFor(Neighbor& neighbor, bool testWeight) const;
    bool        IsAlreadyMet(Neighbor& neighbor) const;
    void        Reward(Neighbor& neighbor) const;
    WantFear    MakeFollowUp(s32 k) const;            // empty when there is no such follow-up
    void        Stream(Recon& recon, u32 version);

private:
    s16         RunTree(Neighbor& neighbor, s16 tree, bool* ran) const;

    u16         mWantId = 0;
    u16         mTarget = 0;
    const u8*   mDefinition = nullptr;
    u16         mCount = 0;
};
