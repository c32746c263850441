// The generic object's life: set-up after creation, reset to the bought state, restart on the spot, repairs
// after a load, destruction, the creation date with the age and value it gives, and the debug name.
//
// A reset keeps what identifies the object (room, direction, value, creation date and time, container-slot
// count) and clears every other data field, the bit 0x4000 of field 8 excepted. A restart, and a reset, also
// end a tree error: an object whose type has no main tree is left waiting with no frame and no error code,
// so that the scheduler does not stop at it on every pass.
#include "simulator/objects/worldobjectimpl.h"

#include "foundation/fixedstring.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "simulator/objectdata/valuedtypes.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/lotflowstate.h"
#include "balloons/balloonloader.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/registryselection.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/core/calendar.h"

namespace {

// Data fields.
constexpr s32 kFieldContainerId = 2;
constexpr s32 kFieldContainerSlot = 3;
constexpr s32 kFieldIdCopy = 11;
constexpr s32 kFieldHalved = 15;
constexpr s32 kFieldAgeYears = 18;
constexpr s32 kFieldMinute = 21;
constexpr s32 kFieldHour = 24;
constexpr s32 kFieldPlacement = 42;
constexpr s32 kFieldPickUp = 43;
constexpr s32 kFieldYear = 45;
constexpr s32 kFieldMonth = 46;
constexpr s32 kFieldDay = 47;
constexpr s32 kFieldAgeMonths = 48;
constexpr s32 kField58 = 58;
constexpr s32 kField62 = 62;

constexpr u16 kStateBit5 = 0x20;

// Definition words.
constexpr s32 kWordPrice = 18;
constexpr s32 kWordSlotResource = 20;
constexpr s32 kWordFirstLoss = 35;
constexpr s32 kWordLoss = 36;
constexpr s32 kWordNoLoss = 37;
constexpr s32 kWordValueFloor = 38;
constexpr s32 kWordResetField58 = 49;
constexpr s32 kWordEnableCount = 65;

// Events and type attributes.
constexpr s32 kMainTree = 1;
constexpr s32 kEventAfterLoad = 2;

constexpr s32 kGlobalNoValueLoss = 41;

// Resources of ids from 1000 up are the shared file's, those below the type's own.
constexpr s16 kFirstSharedResourceId = 1000;

constexpr FinePoint kParkedPoint = {kParkedFineCoordinate, kParkedFineCoordinate};

WorldGlobals* Clock(WorldObjectImpl& object)
{
    WorldGlobals* globals = object.GetWorldGlobals();
    return globals ? globals : gWorldGlobals;
}

s16 DefinitionWord(const ObjectType* type, s32 word)
{
    return type ? type->GetDefinition().Field16(u32(word) * 2) : 0;
}

} // namespace

u32 WorldObjectImpl::sRestartChangedTypes = 1;

// ---- Destruction --------------------------------------------------------------------------------------

WorldObjectImpl::~WorldObjectImpl()
{
    if (mType && gObjectDatabase && mType->GetUseCount() > 0)
        gObjectDatabase->ReleaseTypeUse(mType);
    delete[] mAttributes;
    mAttributes = nullptr;
    delete[] mEnableTable;
    mEnableTable = nullptr;
    if (gSoundController)
        gSoundController->StopSoundsOf(mId);
    RelationshipTable::Destroy(mRelationships);
    mRelationships = nullptr;
    // The radiator goes too: it is otherwise dropped only when its owner leaves the lot, and a destroyed
    // object that never left would have its event tree run from a freed object on the next tick.
    if (InfluenceSources::sInstance)
        InfluenceSources::sInstance->RemoveAllSources(this);
    // The footprint lists would keep a pointer to the freed object (removal alone takes it off only the
    // cells of its current rectangle, and the console never removed it here): it leaves every cell.
    if (FootprintGrid* footprints = gRoomManager ? gRoomManager->GetFootprintGeometry() : nullptr)
        footprints->ForgetObject(this);
    // The interface's part: the registry forgets the presentation and releases the balloon entries.
    if (GetPresentation())
        RegistrySelection::ForgetObject(this);
    SetPresentation(nullptr);
    SetRegisteredPresentation(nullptr);
    RegistrySelection::ReleaseObjectEntries(this);
}

// ---- Set-up -------------------------------------------------------------------------------------------

void WorldObjectImpl::ClearWaitState()
{
    mAwaited = nullptr;
    mAwaitedId = 0;
    EndWait();
}

void WorldObjectImpl::InitAfterCreate()
{
    ClearWaitState();
    if (mType)
        mType->GetFile();
    TreeRunner::Init(GetDefinitionWord(Objd::kTreeFrameCapacity / 2), mDefaultArguments);

    // Record 0, what the object carries, exists even when the type names no slot resource; the records of
    // the routing-slot resource that definition word 20 names follow it. A resource that is missing or
    // damaged leaves the lists with the carry record alone.
    mContainerSlots.clear();
    mRoutingSlots.clear();
    mBalloons.clear();
    mContainerSlots.emplace_back();
    const s16 slotResource = GetDefinitionWord(kWordSlotResource);
    if (slotResource != 0) {
        BalloonLoader loader(GetTypeResourceFile(slotResource >= kFirstSharedResourceId), slotResource);
        loader.CreateBalloon(&mContainerSlots, &mRoutingSlots, &mBalloons, this);
    }

    mData.Init(u8(GetCategory()), mId, s32(mContainerSlots.size()));
    SetPosition(kParkedPoint, 1);

    delete[] mEnableTable;
    mEnableTable = nullptr;
    mEnableCount = GetDefinitionWord(kWordEnableCount);
    if (mEnableCount > 0)
        mEnableTable = new s16[size_t(mEnableCount)]();
}

ResFile* WorldObjectImpl::GetTypeResourceFile(bool shared)
{
    if (!mType)
        return nullptr;
    if (!shared)
        return mType->GetFile();
    return gObjectDatabase ? gObjectDatabase->GetResFile(mType->GetSemiGlobalIndex()) : nullptr;
}

// ---- Reset and restart --------------------------------------------------------------------------------

void WorldObjectImpl::ResetRunnerToMainTree()
{
    const s16 mainTree = GetTypeAttribute(kMainTree);
    SetWaitFlag(mainTree == 0 ? 1 : 0);
    ResetToTree(GetTypeTreeSource(), mainTree);
    // Without a main tree the runner keeps its code; a restart must end the error all the same.
    ClearErrorCode();
}

void WorldObjectImpl::ResetState(bool tickNow)
{
    ClearWaitState();
    LocationRecord where;
    GetOwnLocation(&where);
    Detach();

    const bool keptBit = IsDataField8Bit14Set();
    const ObjectData copy = mData;
    mData.ClearValues();
    // The store's values do not hold the eight cached fields: a reset clears them as well.
    mData.ClearCachedSlots();
    for (s32 id : {ObjectData::kFieldRoom, ObjectData::kFieldDirection, ObjectData::kFieldValue, kFieldYear,
                   kFieldMonth, kFieldDay, kFieldHour, kFieldMinute})
        mData.Set(id, copy.Get(id));
    mData.PutOwn(ObjectData::kFieldSlotCount, copy.Get(ObjectData::kFieldSlotCount));
    mData.Set(kFieldIdCopy, mId);
    mData.Set(kField58, GetDefinitionWord(kWordResetField58));
    SetDataField8Bit14(keptBit);

    for (s32 i = 0; i < mAttributeCount; ++i)
        mAttributes[i] = 0;
    for (s16& argument : mDefaultArguments)
        argument = 0;

    ResetRunnerToMainTree();

    Attach(where);
    SetObjectData(kFieldContainerId, where.container ? where.container->GetObjectId() : s16(0));
    SetObjectData(kFieldContainerSlot, s16(where.slot));

    UpdateAge();
    SetSleepTicks(-1);
    if (InfluenceSources::sInstance)
        InfluenceSources::sInstance->RemoveSources(this);

    if (IsMultiTile())
        return;
    RunEventTree(TypeAttributes::kEventReset, 0, nullptr);
    if (tickNow && ObjectEventSuppressSwitch == 0 && IsIdle())
        TickTree(mOwner && GetWorldGlobals() ? GetWorldGlobals()->GetTickCount() : 0);
    UpdateScheduleFlags();
}

void WorldObjectImpl::RestartOnSpot()
{
    RunEventTree(TypeAttributes::kEventRestart, 0, nullptr);
    SetObjectData(kField62, 0);
    SetObjectData(ObjectData::kFieldState, s16(u16(GetObjectData(ObjectData::kFieldState)) & ~kStateBit5));
    ResetRunnerToMainTree();
}

void WorldObjectImpl::Restart(s32 mode)
{
    if (mode != 0)
        return;
    if (GetTypeAttribute(TypeAttributes::kEventRestart) == 0) {
        LocationRecord where;
        GetOwnLocation(&where);
        RemoveFromWorld();
        if ((mFlags & kFlagRemoving) == 0) {
            ResetState(true);
            if (where.onFloor != 0)
                PlaceAt(where.point, where.level, nullptr, 0);
        }
    } else if (MultiTileWorldObject* part = IsMultiTile() ? MultiTileFacetOf(this) : nullptr; part && part->GetLeadPart()) {
        for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
            if (at->GetTypeAttribute(TypeAttributes::kEventRestart) != 0)
                at->RestartOnSpot();
    } else {
        RestartOnSpot();
    }
    SetSleepTicks(-1);
    if (gSoundController)
        gSoundController->StopSoundsOf(mId);
    if (mOwner && mOwner->GetFocusObject() == this)
        mOwner->SetFocusObject(nullptr);
}

void WorldObjectImpl::ResetRunnerState() { ResetState(false); }

// ---- Load and save ------------------------------------------------------------------------------------

void WorldObjectImpl::AfterLoad(s32 version, bool flag)
{
    if (mLevel == 0)
        mLevel = 1;
    SetPosition(mPosition, mLevel);

    if (version < 32) {
        u16 bits = u16(GetObjectData(kFieldPlacement));
        if ((bits & 0x1) == 0) {
            if ((bits & 0x2) == 0)
                bits |= 0x3;
        } else {
            bits &= u16(~0x2);
        }
        if ((bits & 0x80) != 0)
            bits &= u16(~0x81);
        SetObjectData(kFieldPlacement, s16(bits));
        SetObjectData(kFieldPickUp, s16(u16(GetObjectData(kFieldPickUp)) | 0x2 | 0x8));
    }
    if (version < 33 && (!IsMultiTile() || GetDefinitionWord(kWordGroupIndex) < 0) &&
        GetObjectData(ObjectData::kFieldValue) < GetDefinitionWord(kWordValueFloor))
        SetObjectData(ObjectData::kFieldValue, GetDefinitionWord(kWordPrice));
    if (version < 35)
        SetObjectData(ObjectData::kFieldSlotKinds, 1);

    const bool treesChanged =
        sRestartChangedTypes != 0 && mType && (mType->GetFlags() & ObjectType::kFlagTreeChecksDiffer) != 0;
    const bool specialLot = mType && gObjectDatabase && mType == gObjectDatabase->GetFallbackPersonType();
    if (treesChanged || specialLot) {
        if (mOwner)
            mOwner->NotifyPersonsOfRemoval(this);
        Restart(0);
        if (treesChanged)
            RunEventTree(TypeAttributes::kEventReset, 0, nullptr);
    }

    if (ObjectEventSuppressSwitch == 0) {
        s16 arguments[4] = {s16(flag ? 1 : 0), 0, 0, 0};
        RunEventTree(kEventAfterLoad, 0, arguments);
    }
    UpdateScheduleFlags();
}

void WorldObjectImpl::BeforeSave() {}

// ---- Creation date, age and value ---------------------------------------------------------------------

void WorldObjectImpl::StampCreationDate()
{
    WorldGlobals* clock = Clock(*this);
    if (!clock)
        return;
    SetObjectData(kFieldYear, clock->GetGlobal(kGlobalYear));
    SetObjectData(kFieldMonth, clock->GetGlobal(kGlobalMonth));
    SetObjectData(kFieldDay, clock->GetGlobal(kGlobalDay));
    SetObjectData(kFieldHour, clock->GetGlobal(kGlobalHour));
    SetObjectData(kFieldMinute, clock->GetGlobal(kGlobalMinute));
}

void WorldObjectImpl::UpdateAge()
{
    WorldGlobals* clock = Clock(*this);
    if (!clock)
        return;
    s32 years = s32(clock->GetGlobal(kGlobalYear)) - GetObjectData(kFieldYear);
    s32 months = s32(clock->GetGlobal(kGlobalMonth)) - GetObjectData(kFieldMonth);
    if (s32(clock->GetGlobal(kGlobalDay)) - GetObjectData(kFieldDay) < 0)
        --months;
    if (months < 0) {
        months += 12;
        --years;
    }
    SetObjectData(kFieldAgeYears, s16(years));
    SetObjectData(kFieldAgeMonths, s16(years * 12 + months));
}

s32 WorldObjectImpl::GetAgeMinutes()
{
    WorldGlobals* clock = Clock(*this);
    if (!clock)
        return 0;
    s32 minutes = s32(clock->GetGlobal(kGlobalMinute)) - GetObjectData(kFieldMinute);
    s32 hours = s32(clock->GetGlobal(kGlobalHour)) - GetObjectData(kFieldHour);
    const GameDate now{clock->GetGlobal(kGlobalYear), clock->GetGlobal(kGlobalMonth), clock->GetGlobal(kGlobalDay)};
    const GameDate made{GetObjectData(kFieldYear), GetObjectData(kFieldMonth), GetObjectData(kFieldDay)};
    s32 days = DaysBetween(now, made);
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    if (hours < 0) {
        hours += 24;
        --days;
    }
    return minutes + (hours + days * 24) * 60;
}

void WorldObjectImpl::UpdateValueAndAge()
{
    UpdateAge();
    const ObjectType* master = mType;
    if (MultiTileWorldObject* part = IsMultiTile() ? MultiTileFacetOf(this) : nullptr) {
        // A group loses value once, through its lead part, by its master type's definition.
        if (part->GetLeadPart() != part)
            return;
        if (gObjectDatabase && mType)
            master = gObjectDatabase->GetGroupLead(mType);
    }
    WorldGlobals* clock = Clock(*this);
    if (DefinitionWord(master, kWordNoLoss) != 0 || (clock && clock->GetGlobal(kGlobalNoValueLoss) != 0))
        return;
    const s32 value = GetObjectData(ObjectData::kFieldValue);
    const s16 firstLoss = DefinitionWord(master, kWordFirstLoss);
    const s32 loss = value == DefinitionWord(master, kWordPrice) && firstLoss != 0 ? firstLoss
                                                                                   : DefinitionWord(master, kWordLoss);
    const s32 floor = DefinitionWord(master, kWordValueFloor);
    const s32 lowered = value - loss;
    SetObjectData(ObjectData::kFieldValue, s16(lowered < floor ? floor : lowered));
}

s32 WorldObjectImpl::GetValue()
{
    if (mType && !IsValuedTypeId(mType->GetTypeId()))
        return 0;
    MultiTileWorldObject* part = IsMultiTile() ? MultiTileFacetOf(this) : nullptr;
    if (!part || !part->GetLeadPart())
        return GetObjectData(kFieldHalved) != 0 ? GetObjectData(ObjectData::kFieldValue) / 2
                                                : GetObjectData(ObjectData::kFieldValue);
    bool halved = false;
    for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
        halved = halved || at->GetObjectData(kFieldHalved) != 0;
    const s32 value = part->GetLeadPart()->GetObjectData(ObjectData::kFieldValue);
    return halved ? value / 2 : value;
}

// ---- Debug name ---------------------------------------------------------------------------------------

s32 WorldObjectImpl::GetDebugName(char* out, s32 capacity)
{
    if (!out || capacity <= 0)
        return 0;
    FixedString name(out, capacity);
    name.Assign(mType && mType->GetName() ? mType->GetName() : "");
    // The suffix is left out when it would not fit; an index too long for it is cut at the capacity.
    if (s32(name.Length()) + 6 <= capacity - 1) {
        name.Append("[");
        const s32 index = mType ? mType->GetOrdinal() : -1;
        if (index >= 0)
            name.AppendInt(index);
        else
            name.Append("?");
        name.Append("]");
    }
    return s32(name.Length());
}
