// The generic simulation object: construction, its plain fields and flags, and the queries that read its
// type, definition, data fields and the object module (see worldobjectimpl.h).
#include "simulator/objects/worldobjectimpl.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/tilewalls.h"

namespace {


// Schedule bits of the object module's per-object flags that `UpdateScheduleFlags` keeps.
constexpr u32 kScheduleField60 = 2;
constexpr u32 kScheduleFreeEntry = 8;
constexpr u32 kScheduleBit1 = 1;

} // namespace

// The definition pointer has to be in place before the attribute count and frame capacity are
// read, since GetDefinitionWord answers 0 without it. Virtual calls made in here reach this
// class's versions, not the overrides of a derived class still to be constructed.
WorldObjectImpl::WorldObjectImpl(ObjectType* type, ObjectModuleImpl* module)
    : mOwner(module), mType(type), mTypeAttributes(type)
{
    SetOwner(this);
    if (mType) {
        mDefinition = mType->GetDefinition().GetRecord();
        // An object holds a use of its type while it lives; a house save numbers the types in use.
        if (gObjectDatabase)
            gObjectDatabase->AddTypeUse(mType);
    }
    mRelationships = RelationshipTable::Create();
    mAttributeCount = GetDefinitionWord(kWordAttributeCount);
    // A count of 0 falls back to 8; a negative one, which no table could hold, does too.
    if (mAttributeCount <= 0)
        mAttributeCount = kDefaultAttributeCount;
    // The trailing parentheses zero the array, so an attribute reads 0 until it is written. The
    // count must be settled first, because it fixes the size that attribute indices have to stay
    // within.
    mAttributes = new s16[size_t(mAttributeCount)]();
    // The constant is a byte offset and GetDefinitionWord takes a word index, hence the halving.
    TreeRunner::Init(GetDefinitionWord(Objd::kTreeFrameCapacity / 2), mDefaultArguments);
    // The fields take their category's values now, so that an object made outside the module's creation
    // (which initialises them again) reads and writes its fields like any other.
    mData.Init(u8(GetCategory()), 0, 1);
}

// Word n lies at byte 2n in big-endian order, so word 8 is bytes 16 and 17. A missing definition
// and an index outside the record both read 0, which callers cannot tell from a stored 0.
s16 WorldObjectImpl::GetDefinitionWord(s32 word) const
{
    return mDefinition && word >= 0 && word < Objd::kWords ? EBE::ReadS16(mDefinition + 2 * word) : 0;
}

WorldObjectImpl* WorldObjectImpl::GetSelf() { return this; }

// ---- Flags and group bits -----------------------------------------------------------------------------

void WorldObjectImpl::SetFlags(u32 mask, bool on)
{
    // Clearing the mask first serves both cases; bits outside the mask keep their state.
    mFlags &= ~mask;
    if (on)
        mFlags |= mask;
}

void WorldObjectImpl::SetGroupBits(u32 value)
{
    // The parts of a group that only moves whole share the bits; any other object keeps its own.
    MultiTileWorldObject* part = MultiTileFacetOf(this);
    // A connectable part, or one whose group has no lead yet, falls through and changes only its
    // own bits.
    if (part && !part->IsConnectable() && part->GetLeadPart()) {
        for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
            at->mFlags = (at->mFlags & ~kGroupBits) | (value & kGroupBits);
        return;
    }
    mFlags = (mFlags & ~kGroupBits) | (value & kGroupBits);
}

void WorldObjectImpl::UpdateScheduleFlags()
{
    // The module keeps these two bits per object id, computed from the object's state at the
    // moment of this call.
    if (!mOwner)
        return;
    mOwner->SetIdFlags(mId, kScheduleField60, IsDataField60Set() ? 1 : 0);
    mOwner->SetIdFlags(mId, kScheduleFreeEntry, HasFreeExtraEntry() ? 1 : 0);
}

bool WorldObjectImpl::IsScheduleBit1Set() const { return mOwner && mOwner->TestIdFlags(mId, kScheduleBit1) != 0; }

void WorldObjectImpl::SetScheduleBit1(bool on)
{
    if (mOwner)
        mOwner->SetIdFlags(mId, kScheduleBit1, on ? 1 : 0);
}

s16 WorldObjectImpl::GetSleepTicks() const { return mOwner ? mOwner->GetSleepTicks(mId) : 0; }

void WorldObjectImpl::SetSleepTicks(s16 ticks)
{
    if (mOwner)
        mOwner->SetSleepTicks(mId, ticks);
}

void WorldObjectImpl::WakeInModule()
{
    if (mOwner)
        mOwner->WakeObject(mId);
}

// ---- Category, portal and type queries ----------------------------------------------------------------

void WorldObjectImpl::GetCategoryName(char* out) const { std::strcpy(out, Objd::KindName(GetCategory())); }

bool WorldObjectImpl::IsPortal()
{
    return GetCategory() == kCategoryPortal && GetComponent(ObjectComponents::kLotModelWord) != nullptr;
}

// Not the complement of the next query: an object that is no portal answers false to both.
bool WorldObjectImpl::IsPortalWithoutTypeFlag15() { return IsPortal() && GetTypeAttribute(15) == 0; }

bool WorldObjectImpl::IsPortalWithTypeFlag15() { return IsPortal() && GetTypeAttribute(15) != 0; }

bool WorldObjectImpl::HasField51AndIsNotPortal() const
{
    return GetObjectData(51) != 0 && GetCategory() != kCategoryPortal;
}

// Negative numbers are answered here, before the cast to unsigned; numbers above 29 get their 0
// from the table itself.
s16 WorldObjectImpl::GetTypeAttribute(s32 n) { return n < 0 ? 0 : mTypeAttributes.Get(u32(n)); }

s16 WorldObjectImpl::GetTypeDefinitionWord61() const { return GetDefinitionWord(kWord61); }

bool WorldObjectImpl::TestWord46OrField8Bit10() const
{
    return GetDefinitionWord(kWordUseFlag) != 0 || HasFieldBits(8, 0x400);
}

bool WorldObjectImpl::HasInteractions() const
{
    return GetDefinitionWord(kWordInteractionsA) != 0 || GetDefinitionWord(kWordInteractionsB) != 0 ||
           GetTypeDefinitionWord69() != 0;
}

bool WorldObjectImpl::IsSelectable()
{
    if (IsPerson())
        return true;
    // Anything but a person needs both word 69 at zero and bit 4 of field 43 clear.
    return GetTypeDefinitionWord69() == 0 && !HasFieldBits(43, 0x10);
}

TreeSource* WorldObjectImpl::GetTypeTreeSource() const { return mType ? mType->GetTreeSource() : nullptr; }

QuickDataResFile* WorldObjectImpl::GetTypeResource() { return mType ? mType->GetFile() : nullptr; }

InteractionTableView* WorldObjectImpl::GetTypeExtraResource() { return mType ? mType->GetInteractionTable() : nullptr; }

TableView* WorldObjectImpl::GetTypeTable129() { return mType ? mType->GetTableView(129) : nullptr; }

TableView* WorldObjectImpl::GetTypeTable130() { return mType ? mType->GetTableView(130) : nullptr; }

// The holder of a type's resources is not made by the object database here; nothing asks it yet.
ResourceHolder* WorldObjectImpl::GetResourceHolder() { return nullptr; }

const char* WorldObjectImpl::GetTypeWord5() const { return mType ? mType->GetName() : nullptr; }

WorldGlobals* WorldObjectImpl::GetWorldGlobals() { return mOwner ? mOwner->GetWorldGlobals() : nullptr; }

s32 WorldObjectImpl::GetFootprintSize()
{
    if (IsPerson())
        return kPersonFootprint;
    const s16 size = GetDefinitionWord(kWordFootprint);
    // A size word of 0 counts as unset and reads as 16.
    return size != 0 ? size : 16;
}

bool WorldObjectImpl::IsEntryEnabled(s32 index) const
{
    if (!mEnableTable || mEnableCount <= 0)
        return true;
    // The table covers a window of indices starting at the base word, and whatever lies outside it
    // counts as enabled. With a base of 4 and a count of 3, index 5 reads entry 1, while index 3
    // (at -1) and index 7 (at 3) are enabled without a lookup.
    const s32 at = index - GetDefinitionWord(kWordEnableBase);
    return at < 0 || at >= mEnableCount || mEnableTable[at] != 0;
}

bool WorldObjectImpl::HasFreeExtraEntry()
{
    // Within a group only the lead can answer true, so the other parts never report the group's
    // entries a second time.
    if (GetCategory() == kCategorySimulation || GetGroupLeadOrSelf() != this)
        return false;
    InteractionTableView* table = GetTypeExtraResource();
    if (!table)
        return false;
    for (u32 i = 0; i < table->CountInteractions(); ++i) {
        const Interaction* entry = table->GetInteraction(s32(i));
        // One entry that is neither hidden nor high autonomy settles the answer.
        if (entry && entry->IsHidden() == 0 && entry->IsHighAutonomy() == 0)
            return true;
    }
    return false;
}

// ---- Data-field queries -------------------------------------------------------------------------------

bool WorldObjectImpl::SetDataField8Bit14(bool on)
{
    const u16 field = u16(GetObjectData(8));
    // 0x4000 is bit 14; the other bits of the field are written back unchanged. The result is true
    // whatever the bit was before.
    SetObjectData(8, s16(on ? (field | 0x4000) : (field & ~0x4000)));
    return true;
}

bool WorldObjectImpl::TestField8Bits() const
{
    // Bit 2 takes precedence: when it is set, bit 1 alone decides and bit 4 is not consulted. So
    // 0x10 gives true, 0x04 true, and 0x16 false.
    if (HasFieldBits(8, 0x4))
        return !HasFieldBits(8, 0x2);
    return HasFieldBits(8, 0x10);
}

u32 WorldObjectImpl::GetRotatedMask() const
{
    const u32 mask = u8(GetObjectData(53));
    const u32 turn = u32(GetObjectData(1)) & 7;
    // An eight-bit rotation to the left, with the bits pushed out at the top coming back at the
    // bottom. Mask 0x81 turned by 1 gives 0x102 | 0x01, cut to 0x03. The outer & 7 turns the shift
    // of 8 into 0 when the turn is 0, leaving the mask as it is.
    return u8((mask << turn) | (mask >> ((8 - turn) & 7)));
}

u8 WorldObjectImpl::SetDataField55(s16 value)
{
    // Read before the write, as the caller is given the earlier byte.
    const u8 old = GetDataField55Byte();
    SetObjectData(55, value);
    return old;
}

s32 WorldObjectImpl::GetWallSideMask() const
{
    s32 mask = 0;
    // Only bits 0 and 2 of field 13 count, and exactly one of them must be set: 3 masks to 1 and
    // gives side mask 2, while 7 masks to 5 and gives 0.
    switch (GetObjectData(13) & 5) {
    case 1:
        mask = 2;
        break;
    case 4:
        mask = 8;
        break;
    default:
        return 0;
    }
    const s16 direction = GetObjectData(1);
    // The direction is halved for the mask rotation, so direction 6 turns it by 3 and direction 1
    // by 0.
    return direction != 0 ? s32(TileWalls::RotateMask(u32(mask), u32(direction / 2))) : mask;
}

bool WorldObjectImpl::HasWallPlacementBits()
{
    if ((GetObjectData(13) & 0xF) != 0)
        return true;
    MultiTileWorldObject* part = MultiTileFacetOf(this);
    if (!part || !part->GetLeadPart())
        return false;
    bool withBit = false, withoutBit = false;
    // Any part with one of the low four bits of field 13 answers for the whole group. Failing
    // that, the walk notes whether bit 11 of field 42 is set on some parts and clear on others;
    // only such a mixture gives true, so a group whose parts all agree gives false.
    for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart()) {
        if ((at->GetObjectData(13) & 0xF) != 0)
            return true;
        (at->HasFieldBits(42, 0x800) ? withBit : withoutBit) = true;
    }
    return withBit && withoutBit;
}

// ---- Stored pair, default arguments, changed flag -----------------------------------------------------

bool WorldObjectImpl::GetStoredPair(f32* a, f32* b) const
{
    // Without a stored pair the outputs are left untouched, so the caller must test the result
    // before using them.
    if (mPairSet != 0)
        PeekStoredPair(a, b);
    return mPairSet != 0;
}

void WorldObjectImpl::SetStoredPair(f32 a, f32 b)
{
    mPair[0] = a;
    mPair[1] = b;
    mPairSet = 1;
}

void WorldObjectImpl::PeekStoredPair(f32* a, f32* b) const
{
    *a = mPair[0];
    *b = mPair[1];
}

s16* WorldObjectImpl::SetDefaultArgument(s32 index, s16 value)
{
    mDefaultArguments[index] = value;
    // The pointer leads into the object's own array and is good only while the object lives.
    return &mDefaultArguments[index];
}

bool WorldObjectImpl::TakeChanged()
{
    // Reading consumes the flag: a second call answers false unless the object was marked again in
    // between.
    const bool changed = mChanged != 0;
    mChanged = 0;
    return changed;
}

void WorldObjectImpl::GetDisplayName(FixedString* out) { out->Clear(); }

// ---- Position -----------------------------------------------------------------------------------------

bool WorldObjectImpl::IsOnLot() const { return mPosition.first >= 16 && mPosition.second >= 16; }

void WorldObjectImpl::GetTileLocation(TileLocation* out) const
{
    // The pair goes in swapped, second coordinate first; FindObjectAtTile builds its tile in the
    // same order.
    out->Set(FineToTile(mPosition.second), FineToTile(mPosition.first), mLevel);
}

void WorldObjectImpl::GetTileSpan(s32* x, s32* y)
{
    *x = 1;
    *y = 1;
}

bool WorldObjectImpl::IsWholeObjectOnLot()
{
    if (!IsOnLot() || GetTypeDefinitionWord69() == 2)
        return false;
    // A negative group index marks the lead part, which stands for its group. Another part of a
    // multi-tile object passes only if word 69 is not 1 and its type has a tree for event 8.
    return IsPerson() || !IsMultiTile() || GetDefinitionWord(kWordGroupIndex) < 0 ||
           (GetTypeDefinitionWord69() != 1 && GetTypeAttribute(8) != 0);
}

// ---- Other objects ------------------------------------------------------------------------------------

WorldObjectImpl* WorldObjectImpl::FindObjectById(s16 id) { return mOwner ? mOwner->GetObjectById(id) : nullptr; }

WorldObjectImpl* WorldObjectImpl::GetFirstObject() { return mOwner ? mOwner->GetFirstObject() : nullptr; }

WorldObject* WorldObjectImpl::GetGroupLeadOrSelf()
{
    const s16 index = GetDefinitionWord(kWordGroupIndex);
    MultiTileWorldObject* part = MultiTileFacetOf(this);
    if (!part || index <= 0)
        return this;
    // The lead carries the negated index of its parts: a part with index 3 looks for the one with
    // -3. If none is found, the object stands for itself.
    for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
        if (at->GetDefinitionWord(kWordGroupIndex) == -index)
            return at;
    return this;
}

s32 WorldObjectImpl::GetContainerSlotCount() const
{
    // Record 0 is what the object carries, not a numbered slot.
    return mContainerSlots.empty() ? 0 : s32(mContainerSlots.size()) - 1;
}

BalloonRecordC* WorldObjectImpl::GetContainerSlot(s32 index)
{
    // Slot numbers skip record 0. With four records there are three slots: index 2 is record 3,
    // and index 3 gives null.
    return index >= 0 && index < GetContainerSlotCount() ? &mContainerSlots[size_t(index) + 1] : nullptr;
}

WorldObjectImpl* WorldObjectImpl::GetContainerSlotOccupant(s32 index)
{
    const BalloonRecordC* slot = GetContainerSlot(index);
    // Null means either an empty slot or an occupant id that no longer names a live object.
    return slot && slot->occupant != 0 ? FindObjectById(slot->occupant) : nullptr;
}

WorldObjectImpl* WorldObjectImpl::GetRecordZeroOccupant()
{
    return !mContainerSlots.empty() && mContainerSlots[0].occupant != 0 ? FindObjectById(mContainerSlots[0].occupant)
                                                                        : nullptr;
}

WorldObjectImpl* WorldObjectImpl::GetHolder()
{
    // Field 26 names a holder only while field 14 is 0; otherwise GetContainer reads it as the
    // container's id.
    if (GetObjectData(14) != 0 || GetObjectData(26) == 0)
        return nullptr;
    return FindObjectById(GetObjectData(26));
}

WorldObjectImpl* WorldObjectImpl::GetContainer()
{
    // Up the carry chain to the outermost holder; its field 26 names the container. A chain that loops is
    // cut after as many steps as the module has objects.
    WorldObjectImpl* outermost = this;
    s32 guard = mOwner ? mOwner->Count() + 1 : 0;
    for (WorldObjectImpl* holder = GetHolder(); holder && guard-- > 0; holder = holder->GetHolder())
        outermost = holder;
    // If this object has field 26 at 7 and field 14 at 0, and object 7 has field 26 at 12 and
    // field 14 at 3, the climb stops at object 7 and the answer is object 12.
    const s16 container = outermost->GetObjectData(26);
    return container != 0 ? FindObjectById(container) : nullptr;
}

void WorldObjectImpl::RestartOccupants()
{
    for (s32 slot = 0; slot < GetContainerSlotCount(); ++slot) {
        WorldObjectImpl* occupant = GetContainerSlotOccupant(slot);
        // This stops a slot that names the object itself; beyond that, the recursion relies on
        // containment having no loops.
        if (!occupant || occupant == this)
            continue;
        // People are restarted and not searched further; other occupants are only descended into,
        // to reach the people in their slots. What an object carries in record 0 is not visited.
        if (occupant->IsPerson())
            occupant->Restart(0);
        else
            occupant->RestartOccupants();
    }
}

WorldObjectImpl* WorldObjectImpl::FindObjectAtTile(const FinePoint& point, s32, bool preferFlagged)
{
    if (!mOwner)
        return nullptr;
    // The level argument is ignored: the lookup is made on level 1.
    const TileLocation tile(FineToTile(point.second), FineToTile(point.first), 1);
    WorldObjectImpl* flagged = nullptr;
    s32 guard = mOwner->Count() + 1;
    // The walk starts at the tile's registered object and follows record 0 from each object to the
    // one it carries. The guard ends it after as many steps as the module has objects plus one,
    // should the chain loop.
    for (WorldObjectImpl* at = mOwner->GetObjectById(mOwner->GetTileObjectId(tile)); at && guard-- > 0;
         at = at->GetRecordZeroOccupant()) {
        // The first object failing this test is returned at once, whatever preferFlagged says.
        if (!at->TestField8Bits())
            return at;
        // A later match replaces an earlier one, so the last flagged portal in the chain is kept
        // for use when no object was returned above.
        if (at->IsPortalWithTypeFlag15())
            flagged = at;
    }
    return preferFlagged ? flagged : nullptr;
}
