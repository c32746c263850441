// A family: one household of the neighbourhood.
//
// A `Family` has a name, a number (0..32767; -1 for a record not loaded yet), the lot it lives on (0: none,
// 1..16 a lot), its money, the value of the property it owns, a cached count of friends and the list of its
// members. Members are persons named by their person id (the type id of the person's object type); the list
// keeps insertion order and holds no id twice. Each person also has a neighbour record (simulator/world/
// neighbor.h) in the neighbourhood, which owns every family in one sorted list and moves persons between them
// (simulator/world/neighborhood.h).
//
// Money is capped at 999999 whenever it is set; a lower value, negative ones included, is kept as given.
// The friend count is recomputed by the neighbourhood when it is read while stale; every change of the
// membership or of a member's relationships makes it stale.
//
// Each family is saved as its own 'FAMI' chunk of the neighbourhood file (`Save`, `Load`), a Recon record
// whose version is always 18. The chunk id is the family number; the progress family of create-a-character
// (`CakProgress`) answers number | 0x4000, which is how a load tells the two apart. A loaded name "#key"
// names a "HouseData" text of the string tables: a family living on lot 13..16 keeps the key, any other
// takes the text (the registry resolves it through `NeighborhoodHooks`).
//
// Lookups outside the member list answer null. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/core/reconblob.h"

class CakUnlockFlags;
class GoalList;
class Inventory;
class UnlockRegistry;
class FixedWString;
class WorldObjectImpl;

constexpr u32 kFamilyTypeId        = MakeResType("FAMI");
constexpr u32 kFamilyRecordVersion = 18;          // every 'FAMI' record is written with it
constexpr s32 kFamilyMoneyCap      = 999999;
constexpr s32 kFamilyNumberMax     = 32767;
constexpr s32 kProgressChunkBit    = 0x4000;      // chunk id bit of a progress family
constexpr u32 kFamilyNameKeyUnits  = 63;          // a "#" name kept as its key: at most this many units

class Family : public ReconStreamable {
public:
    // Flag bits with a meaning outside the family.
    static constexpr u32 kFlagMovedIn       = 1u << 2;   // moved onto a lot, house not yet set up
    static constexpr u32 kFlagBorrowedGuest = 1u << 5;   // cleared when family 1 gives a borrowed member back

    Family();

    // Operations, in slot order.
    ~Family() override;
    virtual void    RespawnMembers();                    // kills the members' lot objects, then makes them anew
    virtual void    RemoveMemberObjects();               // kills each member's person object on the lot
    virtual void    RemoveMember(u32 personId);          // the first occurrence
    virtual u32     HandleMessage(u32 message, u32 argument);   // 0; the progress family handles its own
    virtual s32     GetMemberCount() const;
    virtual u32*    GetMemberAt(s32 index);              // null when index < 0 or >= the count
    virtual s32     GetChunkId(s32 number) const;        // the number itself
    virtual u32*    FindMember(u32 personId);            // null when absent
    virtual s32     HasMemberObject(const WorldObjectImpl* object) const;   // HasMember of its type id
    virtual s32     HasMember(u32 personId) const;       // 1 when a member, else 0
    virtual s32     Load(ResFile& file, s32 number);     // 1 when the chunk was read, else 0
    virtual s32     Save(ResFile& file);                 // 1 when the chunk was written, else 0
    virtual void    ResetValues();                       // lot, money, property value, friend count := 0
    void            Stream(Recon& recon, u32 version) override;   // the 'FAMI' record
    virtual void    GetName(FixedWString& out) const;
    virtual void    SetName(const FixedWString& name);
    virtual void    GetDisplayName(FixedWString& out) const;      // name, "_", number
    virtual s32     GetNumber() const { return mNumber; }
    virtual void    SetNumber(s32 number) { mNumber = number; }
    virtual s32     GetLot() const { return mLot; }
    virtual void    SetLot(s32 lot) { mLot = lot; }
    virtual s32     GetCreationOrder() const { return mCreationOrder; }
    virtual void    SetCreationOrder(s32 order) { mCreationOrder = order; }
    virtual s32     GetMoney() const { return mMoney; }
    virtual void    SetMoney(s32 money);                 // capped at 999999
    virtual s32     GetPropertyValue() const { return mPropertyValue; }
    virtual void    SetPropertyValue(s32 value) { mPropertyValue = value; }
    virtual s32     GetWorth();                          // the neighbourhood's worth of this family
    virtual s32     GetFamilyFriendCountOf();            // the neighbourhood's friend count of this family
    virtual void    SetFriendCount(s32 count);           // and no longer stale
    virtual void    SetFlagBit(u32 bit, u32 on);          // bits 0..3; others change nothing
    virtual u32     GetFlagBit(u32 bit) const;              // 0 or 1; 0 for bits other than 0..3
    // The player family record's progress (simulator/world/cakprogress.h); a plain family has none: null or 0.
    virtual Inventory*      GetInventory() { return nullptr; }        // the household's inventory
    virtual UnlockRegistry* GetTable() { return nullptr; }            // the 64-word table of unlocked items
    virtual s32             GetValue(s32 index) const { (void)index; return 0; }
    virtual bool            GetValuePointer(s32 index, s16** out);    // false with null for a plain family
    virtual CakUnlockFlags* GetUnlockFlags() { return nullptr; }      // the catalogue's unlock flags
    virtual u32             GetFlagWord() const { return 0; }
    virtual void            SetFlagWord(u32 value) { (void)value; }
    virtual s32             GetAspirationPoints() { return 0; }       // the progress family of the household keeps them
    virtual GoalList*       GetGoalList() { return nullptr; }         // the household's goals; a plain family has none

    u32             GetTypeId() const override { return kFamilyTypeId; }

    // Plain state the neighbourhood keeps up to date.
    const RefWString& GetNameString() const { return mName; }
    void            SetNameString(const RefWString& name) { mName = name; }
    s32             GetFriendCount() const { return mFriendCount; }
    bool            IsFriendCountStale() const { return mFriendCountStale != 0; }
    void            MarkFriendCountStale() { mFriendCountStale = 1; }
    u32             GetFlags() const { return mFlags; }
    void            ClearFlags(u32 mask) { mFlags &= ~mask; }
    void            SetFlags(u32 mask) { mFlags |= mask; }
    bool            AddMember(u32 personId);             // false when already a member
    void            ClearMembers() { mMembers.clear(); }

    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

private:
    void            ResolveNameMarker();

    RefWString       mName;
    s32              mNumber;
    s32              mLot;
    s32              mCreationOrder;
    s32              mMoney;
    s32              mPropertyValue;
    s32              mFriendCount;
    u32              mFriendCountStale;
    std::vector<u32> mMembers;
    u32              mFlags;
};
