// House operations of the neighbourhood screens and the scenario reset (see houserecon.h).
#include "simulator/world/houserecon.h"

#include <algorithm>
#include <functional>

#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/motives.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/houseobjecttable.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/cakprogress.h"
#include "description/kindescription.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_format.h"

namespace {

// Both pointers start null, and each use tests its pointer first, so the operations also work
// before SetHooks has run.
HouseReconHooks gHouseReconHooks = {};

// The marking rules leave records of these types alone, whatever their kind. None of these ids is
// in kDiscardedTypes, so the two lists do not compete.
constexpr u32 kKeptTypes[] = {
    0x1CD89442, 0x4DE114EE, 0x6660026F, 0x6ACAF6AD, 0x70F69082, 0x50907E06, 0x61B89983,
    0x3DBF6753, 0x3FD182D0, 0x4A0C562F, 0x3A6A0428, 0xBF1C5EFC, 0xBF6CB56A, 0xCED26913,
    0xE25246D2, 0x13470F00, 0xC4BE2870, 0x8963D7C1, 0x98301C41, 0x9E12BF3C, 0x81E6BEF9,
};
constexpr u32 kDiscardedTypes[] = {
    0x24C95F99, 0xC5F45AA3, 0x39E377CF, 0xFFECF6B5, 0x9087E0A2, 0x4740F763, 0xA4E8B034, 0x8B519FA6,
};
// This id is also in kKeptTypes: eviction and bulldozing leave its objects in the house, while the
// scenario reset kills them.
constexpr u32 kResetRemovedTypeId = 0x3FD182D0;

constexpr s32 kFirstFreePlayLot = 13;
// Progress chunks numbered 20 to 27 keep their lot, money and property value through
// ResetFamilies; the other progress chunks get zeros.
constexpr s32 kFirstScenarioFamily = 20;
constexpr s32 kLastScenarioFamily = 27;
// ResetFamilies skips a chunk with this id. It must be tested before the progress bit is split
// off.
constexpr u32 kNoChunk = 0xFFFF;
constexpr u32 kUserTypeId = MakeResType("User");

// Object data fields and definition fields of the scenario reset.
constexpr s32 kFieldKept = 0;
constexpr s32 kFieldRole = 59;
constexpr s16 kFreePlayFlag = 0x4000;
// Number of attributes an object gets in the reset when its definition's attribute word is 0.
constexpr u32 kDefaultAttributeCount = 8;

// Diagnostics of the long phases are discarded in this system; the calls keep their places.
void Trace(const char*, ...) {}

bool IsFreePlayLot(s32 lot) { return lot >= kFirstFreePlayLot && lot <= kLotCount; }

// The array size is deduced from the argument, so a list can grow without a count to update.
template <size_t N> bool Contains(const u32 (&list)[N], u32 typeId)
{
    return std::find(std::begin(list), std::end(list), typeId) != std::end(list);
}

bool KindIn(s16 kind, std::initializer_list<s16> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Marks every record judged through its definition that the rule picks.
void MarkWhere(HouseObjectTable& table, const std::function<bool(s16 kind, u32 typeId)>& rule)
{
    // The rule only adds marks. A record that is already marked stays marked even when the rule
    // does not pick it.
    for (u32 i = 0; i < table.GetTypeCount(); ++i) {
        s16 kind = 0;
        u32 typeId = 0;
        // The rule runs only after Judge succeeds, so it sees the definition's kind and type id. A
        // record without a type or definition is passed over.
        if (table.Judge(i, kind, typeId) && rule(kind, typeId))
            table.GetType(i).discard = 1;
    }
}

// A lot's family name key: "#freeplay1".."#freeplay4" on lots 13..16, else "#house%02d".
void LotFamilyName(s32 lot, char* out, u32 capacity)
{
    const bool freePlay = IsFreePlayLot(lot);
    const char* format = freePlay ? "#freeplay%d" : "#house%02d";
    // Lot 13 becomes 1 and gives "#freeplay1"; lot 5 stays 5 and gives "#house05".
    const s32 value = freePlay ? lot - kFirstFreePlayLot + 1 : lot;
    if (gHouseReconHooks.formatText) {
        gHouseReconHooks.formatText(out, capacity, format, value);
        return;
    }
    char text[32];
    ESprintf(text, format, value);
    u32 i = 0;
    // The copy stops one short of the capacity so that the terminator below still fits; a longer
    // text is cut off. The capacity must be at least 1.
    for (; text[i] && i + 1 < capacity; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// The house's globals record read into an object of its own, and written back at the version read.
class HouseGlobals {
public:
    explicit HouseGlobals(NghResFile& file) : mFile(file), mRecord(mGlobals)
    {
        // The load runs in the body, after the default initialisers of mVersion and mLoaded, which
        // would otherwise overwrite its results. When it fails, IsLoaded is false and callers must
        // not save.
        mLoaded = ReconBlob::LoadFromResource(mRecord, mFile, HouseRecon::kHouseRecordId, &mVersion) == 0;
    }
    bool          IsLoaded() const { return mLoaded; }
    u32           GetVersion() const { return mVersion; }
    WorldGlobals& Get() { return mGlobals; }
    s32           Save() { return ReconBlob::SaveAsResource(mRecord, mVersion, mFile, HouseRecon::kHouseRecordId); }

private:
    NghResFile&        mFile;
    WorldGlobals       mGlobals;
    // Built on mGlobals, so it must stay declared after it: members are constructed in declaration
    // order.
    WorldGlobalsRecord mRecord;
    u32                mVersion = 0;
    bool               mLoaded = false;
};

// A 'User' record streamed into a default character description and dropped.
class UserRecordReader : public ReconStreamable {
public:
    u32  GetTypeId() const override { return kUserTypeId; }
    void Stream(Recon& recon, u32 /*version*/) override
    {
        u32 typeId = 0;
        // The record starts with a type id word. It has to be consumed here so that the
        // description is read from the right position.
        recon.StreamWords(&typeId, 1);
        KinDescription description;
        description.Serialize(recon);
    }
};

// Screens count houses from 0 and the file counts lots from 1: house 12 is lot 13, the first free
// play lot.
s32 LotOf(s32 house) { return house + 1; }

bool IsHouse(s32 house) { return house >= 0 && house < kLotCount; }

} // namespace

namespace HouseRecon {

// The struct is copied, so the caller's need not outlive the call, but the functions it points to
// must.
void SetHooks(const HouseReconHooks& hooks) { gHouseReconHooks = hooks; }

// The result is 0 for a listed type and 1 for others. In the marking rules, "&&
// IsKeptType(typeId)" therefore reads as "and the type is not in the list".
u32 IsKeptType(u32 typeId) { return Contains(kKeptTypes, typeId) ? 0 : 1; }

u32 IsDiscardedType(u32 typeId) { return Contains(kDiscardedTypes, typeId) ? 1 : 0; }

// ---- Buying and moving in ---------------------------------------------------------------------------------

s32 GetMoneyAfterPurchase(s32 house, Family* family)
{
    if (!family || !gNeighborhood || !gNghResFile || !IsHouse(house))
        return -1;
    LotInfo info;
    gNeighborhood->ReadLotInfo(*gNghResFile, LotOf(house), info);
    // The subtraction is done in 64 bits so that it cannot overflow. Money 20000 and worth 25000
    // leave -5000, which becomes 0 with free items and otherwise the refusal -1.
    s64 left = s64(family->GetMoney()) - info.worth;
    if (left < 0 && gHouseReconHooks.freeItemsEnabled && gHouseReconHooks.freeItemsEnabled())
        left = 0;
    return left >= 0 ? s32(left) : -1;
}

s32 MoveFamilyIn(s32 house, Family* family)
{
    // This call also checks the family, both globals and the house index, so the code below uses
    // them without testing again. A result of 0 is still affordable; only negative values refuse.
    const s32 left = GetMoneyAfterPurchase(house, family);
    if (left < 0)
        return 0;
    const s32 lot = LotOf(house);
    // The move comes before the payment, so a refused move leaves the family's money as it was.
    if (gNeighborhood->MoveFamilyIn(family, lot) != 0)
        return 0;
    NghResFile& file = *gNghResFile;
    family->SetMoney(left);
    family->Save(file);

    // The family's own persons stay in the house.
    file.LoadHouseContents(u32(lot));
    // The table reads the current house's chunks from memory, so the contents must be loaded and
    // the house selected before Load.
    file.SetCurrentHouse(u32(lot));
    HouseObjectTable table;
    table.Load(file);
    for (u32 i = 0; i < table.GetTypeCount(); ++i) {
        s16 kind = 0;
        u32 typeId = 0;
        // Only marks already present after Load are looked at, and they can only be cleared. If
        // two persons are marked and one belongs to the family, that one stays and the other is
        // still discarded.
        if (table.Judge(i, kind, typeId) && table.GetType(i).discard && family->HasMember(typeId))
            table.GetType(i).discard = 0;
    }
    table.SaveDump(file);
    // SaveDump has only changed the chunks in memory. They must be stored before
    // ClearHouseContents frees them, or the new marks are lost.
    file.SaveHouseContents(u32(lot));
    file.ClearHouseContents(u32(lot));
    return 1;
}

// ---- Eviction -----------------------------------------------------------------------------------------

void DiscardHouseObjects(s32 house)
{
    // The caller must have loaded the house contents and must store them afterwards, as
    // EvictFamily does; this function does neither.
    if (!gNghResFile || !IsHouse(house))
        return;
    NghResFile& file = *gNghResFile;
    file.SetCurrentHouse(u32(LotOf(house)));
    HouseObjectTable table;
    table.Load(file);
    // Picks kinds 1 to 7, 9, 15 and 34, except the kept types. Kinds 0 and 8 survive here but not
    // in BulldozeLot.
    MarkWhere(table, [](s16 kind, u32 typeId) {
        return ((kind >= 1 && kind <= 7) || KindIn(kind, {9, 15, 34})) && IsKeptType(typeId);
    });
    table.SaveDump(file);
}

s32 EvictFamily(s32 house)
{
    // During a pristine reset the eviction uses the narrower marking rule of EvictAndDiscard,
    // still with a refund.
    if (gGameFlowFlags.pristineReset)
        return EvictAndDiscard(house, 1);
    if (!gNghResFile || !gNeighborhood || !IsHouse(house))
        return 0;
    NghResFile& file = *gNghResFile;
    const u32 lot = u32(LotOf(house));
    file.LoadHouseContents(lot);
    LotInfo info;
    // The worth is read before the objects are marked and value B is cleared, so the refund is the
    // house's value before the eviction.
    gNeighborhood->ReadLotInfo(file, s32(lot), info);
    DiscardHouseObjects(house);
    file.SaveHouseContents(lot);
    file.ClearHouseContents(lot);
    file.SetCurrentHouse(lot);

    // The structures no longer count towards the house's value.
    HouseGlobals globals(file);
    // If the record could not be read, the object holds only defaults, and saving it would replace
    // the stored record with them.
    if (globals.IsLoaded()) {
        globals.Get().SetValueB(0);
        globals.Save();
    }
    return RefundFamily(house, info.worth);
}

// With refund 0 the family gets no money, but RefundFamily still runs with amount 0, because that
// call also takes the family off the lot.
s32 EvictAndDiscard(s32 house, u32 refund)
{
    if (!gNghResFile || !gNeighborhood || !IsHouse(house))
        return 0;
    NghResFile& file = *gNghResFile;
    const u32 lot = u32(LotOf(house));
    file.LoadHouseContents(lot);
    file.SetCurrentHouse(lot);
    HouseObjectTable table;
    table.Load(file);
    s32 worth = 0;
    if (refund) {
        LotInfo info;
        gNeighborhood->ReadLotInfo(file, s32(lot), info);
        worth = info.worth;
    }
    // Kind 4 is marked only for the listed types; kinds 1, 2 and 34 are marked unless kept. A kind
    // 9 object therefore stays here, although DiscardHouseObjects would mark it.
    MarkWhere(table, [](s16 kind, u32 typeId) {
        return (kind == 4 && IsDiscardedType(typeId)) || (KindIn(kind, {1, 2, 34}) && IsKeptType(typeId));
    });
    table.SaveDump(file);
    file.SaveHouseContents(lot);
    file.ClearHouseContents(lot);
    return RefundFamily(house, worth);
}

s32 RefundFamily(s32 house, s32 amount)
{
    if (!gNeighborhood || !gNghResFile || !IsHouse(house))
        return 0;
    Family* family = gNeighborhood->GetFamilyForLot(LotOf(house));
    // A lot without a family ends with 0, but both evictions have already stored their edited
    // house by then.
    if (!family)
        return 0;
    const s64 money = s64(family->GetMoney()) + amount;
    // The sum is formed in 64 bits, then limited to the family cap above and the smallest s32
    // below, so the narrowing cast keeps its value.
    family->SetMoney(money > kFamilyMoneyCap ? kFamilyMoneyCap : s32(std::max<s64>(money, INT32_MIN)));
    // Lots start at 1, so 0 means that the family lives nowhere.
    family->SetLot(0);
    family->SetPropertyValue(0);
    const s32 saved = gNeighborhood->Save(*gNghResFile, kNeighborhoodSaveVersion);
    // Success is 1 and a save error is passed on as its own nonzero code, so callers must compare
    // with 1 and not just test for nonzero.
    return saved == 0 ? 1 : saved;
}

// ---- Bulldozing ---------------------------------------------------------------------------------------

void BulldozeLot(s32 house)
{
    if (!gNghResFile || !IsHouse(house))
        return;
    NghResFile& file = *gNghResFile;
    const u32 lot = u32(LotOf(house));
    file.LoadHouseContents(lot);
    file.SetCurrentHouse(lot);
    HouseObjectTable table;
    table.Load(file);
    // The widest of the three rules: kinds 0 to 9, 15 and 34, except the kept types.
    MarkWhere(table, [](s16 kind, u32 typeId) {
        return ((kind >= 0 && kind <= 9) || KindIn(kind, {15, 34})) && IsKeptType(typeId);
    });

    // The house's globals and rooms go into objects of this operation: a house being played keeps its own.
    HouseGlobals globals(file);
    // A house whose room grids cannot be read keeps them as they are stored.
    RoomManager rooms(RoomManager::kStartDimension, RoomManager::kStartDimension);
    // The room arrays are read at the version of the house's globals record, so the globals must
    // be loaded first. The version passed is 0 if that load left it unset.
    const bool roomsLoaded = rooms.LoadArrays(file, globals.GetVersion()) == 0;
    const TileWalls none;
    // The outermost ring of tiles is left out: a grid 10 tiles high is cleared in rows 1 to 8.
    // Only the ground level is edited, and tiles flagged as not buildable keep their floor and
    // walls.
    for (s32 y = 1; roomsLoaded && y <= rooms.GetHeight() - 2; ++y)
        for (s32 x = 1; x <= rooms.GetWidth() - 2; ++x)
            if ((rooms.GetTileFlags(TileLocation(x, y, TileLocation::kGroundLevel)) &
                 RoomManager::kTileNotBuildable) == 0) {
                rooms.SetFloor(TileLocation(x, y, TileLocation::kGroundLevel), 0);
                rooms.SetTileWalls(TileLocation(x, y, TileLocation::kGroundLevel), none);
            }

    // Bulldozing clears both values, whereas EvictFamily clears only value B.
    if (globals.IsLoaded()) {
        globals.Get().SetValueB(0);
        globals.Get().SetValueA(0);
        globals.Save();
    }
    if (roomsLoaded)
        rooms.StreamArrays(file);
    table.SaveDump(file);
    file.SaveHouseContents(lot);
    file.ClearHouseContents(lot);
}

// ---- The scenario reset ---------------------------------------------------------------------------------

namespace {

void ResetLiveObjects(bool freePlay)
{
    ObjectModuleImpl* module = gObjectModule;
    // A kill invalidates the walk through the object list, so the search starts again from the
    // first object after each one. It ends with a pass that finds no script object.
    for (bool killed = true; killed;) {
        killed = false;
        for (WorldObjectImpl* object = module->GetFirstObject(); object; object = object->GetNextObject())
            if (object->GetObjectType() && object->GetObjectType()->GetTypeId() == kScenarioScriptTypeId) {
                module->KillObject(object->GetObjectId());
                killed = true;
                break;
            }
    }

    // Ids, not pointers: a kill may take other objects with it.
    std::vector<s16> ids;
    for (WorldObjectImpl* object = module->GetFirstObject(); object; object = object->GetNextObject())
        ids.push_back(object->GetObjectId());
    for (s16 id : ids) {
        // The lookup gives null for an object that went away with an earlier kill.
        WorldObjectImpl* object = module->GetObjectById(id);
        if (!object)
            continue;
        // An object without a type gets id 0, which does not match the removed type; its role can
        // still have it killed.
        const u32 typeId = object->GetObjectType() ? object->GetObjectType()->GetTypeId() : 0;
        const s16 role = object->GetObjectData(kFieldRole);
        if (role == 10 || role == 30 || typeId == kResetRemovedTypeId) {
            module->KillObject(id);
            continue;
        }
        // This field is read before the steps below and written back after them, so it keeps its
        // value whatever they do to it.
        const s16 kept = object->GetObjectData(kFieldKept);
        // GetDefinitionWord takes a word index while the Objd constants are byte offsets, hence
        // the division by 2. Free play lots restore the price, other lots the second value.
        object->SetObjectData(ObjectData::kFieldValue,
                              object->GetDefinitionWord((freePlay ? Objd::kPrice : Objd::kSecondValue) / 2));
        const s16 attributes = object->GetDefinitionWord(Objd::kAttributeValues / 2);
        object->ReplaceAttributes(attributes != 0 ? attributes : s32(kDefaultAttributeCount));
        object->ResetRunnerState();
        if (freePlay)
            object->SetObjectData(ObjectData::kFieldState,
                                  s16(object->GetObjectData(ObjectData::kFieldState) | kFreePlayFlag));
        object->SetObjectData(kFieldKept, kept);
    }
    Trace("----->DELTA Remove Scenario scrripts - Delta %f\n", 0.0);

    // The tiles are refreshed in a new walk, once all kills and resets are done.
    for (WorldObjectImpl* object = module->GetFirstObject(); object; object = object->GetNextObject())
        object->RefreshTile();
}

// Every family chunk reset and saved again; the last save decides.
bool ResetFamilies(NghResFile& file)
{
    bool ok = true;
    const u16 count = file.CountResources(kFamilyTypeId);
    std::vector<u16> ids;
    // Positions count from 1. The ids are collected first, so the loop that saves the families
    // does not depend on chunk positions while it rewrites the chunks.
    for (s32 position = 1; position <= s32(count); ++position) {
        ResourceBlob* blob = file.GetResourceAt(kFamilyTypeId, position, nullptr);
        s16 id = 0;
        if (blob && file.GetResourceId(blob, id) == 0)
            ids.push_back(u16(id));
    }
    for (u16 id : ids) {
        if (id == kNoChunk)
            continue;
        // One bit of the chunk id tells a progress record from a plain family; the remaining bits
        // are the family number.
        const bool progress = (id & kProgressChunkBit) != 0;
        const s32 number = s32(id & ~u16(kProgressChunkBit));
        Family* family = progress ? new CakProgress() : new Family();
        family->Load(file, number);
        if (progress) {
            for (s32 m = 0; m < family->GetMemberCount(); ++m)
                gNeighborhood->ForgetNeighbor(gNeighborhood->FindNeighborByPersonId(*family->GetMemberAt(m)));
            // These three are read before ResetValues so that scenario families can get them back.
            // Number 22 keeps its values; number 5 ends with lot, money and property 0.
            const s32 lot = family->GetLot();
            const s32 money = family->GetMoney();
            const s32 property = family->GetPropertyValue();
            family->ResetValues();
            const bool scenario = number >= kFirstScenarioFamily && number <= kLastScenarioFamily;
            family->SetLot(scenario ? lot : 0);
            family->SetMoney(scenario ? money : 0);
            family->SetPropertyValue(scenario ? property : 0);
        }
        // Numbers 1 to 4 keep their stored name. The others are named after their lot as it is
        // now, so a progress family just reset to lot 0 is named "#house00".
        if (number < 1 || number > 4) {
            char key[32];
            LotFamilyName(family->GetLot(), key, sizeof key);
            char16_t wide[32];
            size_t i = 0;
            for (; key[i] && i + 1 < std::size(wide); ++i)
                wide[i] = char16_t(u8(key[i]));
            wide[i] = 0;
            family->SetNameString(RefWString(wide));
        }
        // Family::Save reports success as 1, unlike the neighbourhood's save calls, which report
        // it as 0.
        ok = family->Save(file) == 1;
        delete family;
    }
    Trace("----->DELTA Cleanup Families - Delta %f\n", 0.0);
    return ok;
}

void ResetUserData(NghResFile& file)
{
    // The reference is held until all user records have been streamed, then released if there was
    // one.
    EResource* held = gQuickDataSet.GetAndWait(kUserDataQuickDataId);
    const u16 count = file.CountResources(kUserTypeId);
    for (s32 position = 1; position <= s32(count); ++position)
        if (ResourceBlob* blob = file.GetResourceAt(kUserTypeId, position, nullptr)) {
            UserRecordReader reader;
            ReconBlob::ReadInto(reader, *blob, nullptr);
        }
    if (held)
        held->Release();
    Trace("----->DELTA Cleanup UserDataSaveLoad - Delta %f\n", 0.0);
}

} // namespace

s32 ResetNeighborhoodToPristine()
{
    if (!gNghResFile || !gNeighborhood)
        return 0;
    NghResFile& file = *gNghResFile;
    const bool freePlay = IsFreePlayLot(gNeighborhood->GetCurrentLot());
    // Without an object module only the live part is skipped; families, neighbours and user data
    // are still reset.
    if (gObjectModule) {
        ResetLiveObjects(freePlay);
        // With no objects left, the worth update and the house save are skipped, so an empty world
        // is not written over the stored house.
        if (gObjectModule->GetFirstObject()) {
            if (gWorldManager)
                gWorldManager->UpdateHouseWorth();
            if (!freePlay && gWorldGlobals) {
                gWorldGlobals->SetFunds(0);
                gWorldGlobals->SetFunds(0);
                gWorldGlobals->ApplyPendingFunds();
            }
            // The tree runs before SaveHouse, so what it changes in the objects is part of the
            // saved house.
            gObjectModule->RunTreeOnAllObjects("msg:show special", 0);
            gNeighborhood->SaveHouse(file);
        }
    }
    // A failure ends the reset with 0, but nothing is rolled back: what the earlier stages saved
    // stays saved.
    if (!ResetFamilies(file))
        return 0;
    if (!ResetNeighbors())
        return 0;
    ResetUserData(file);
    Trace("----->DELTA ResetToPristine() - Delta %f\n", 0.0);
    return 1;
}

s32 ResetNeighbors()
{
    if (!gNghResFile || !gNeighborhood)
        return 0;
    // A load error does not stop the reset. The neighbours that are present are still reset and
    // saved, and the error only turns the final result into 0.
    const s32 loaded = gNeighborhood->LoadNeighbors(*gNghResFile);
    // Id 0 both starts the walk and ends it, so it is not the id of a neighbour.
    for (s32 id = gNeighborhood->NextNeighborId(0); id != 0; id = gNeighborhood->NextNeighborId(id)) {
        Neighbor* neighbor = gNeighborhood->GetNeighborById(id);
        RelationshipTableInterface* table = neighbor->GetRelationships();
        for (s32 g = 0; g < table->GroupCount(); ++g) {
            const u32 other = table->IdAt(g);
            // Only the second value of a group is zeroed; the first stays. Groups with fewer than
            // two values are left alone.
            if (table->Count(other) > 1)
                table->Set(other, 1, 0);
        }
        Motives& motives = neighbor->GetMotives();
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            // The condition covers the whole index test: motives 5 to 9 and 13 to 15 start at 20,
            // the others at 0.
            const f32 value = (i >= 5 && i <= 9) || (i >= 13 && i <= 15) ? 20.0f : 0.0f;
            motives.motives[i] = value;
            // The last-tick copy gets the same value, so the reset itself does not show up as a
            // change between the two.
            motives.lastTick[i] = value;
        }
        neighbor->InitWantsFears();
        Trace("----->DELTA pNeighbor->InitWantsFears() - Delta %f\n", 0.0);
    }
    const s32 saved = gNeighborhood->SaveNeighbors(*gNghResFile, kNeighborhoodSaveVersion);
    Trace("----->DELTA Cleanup Neighbors - Delta %f\n", 0.0);
    return loaded == 0 && saved == 0 ? 1 : 0;
}

// ---- The relationship screens ---------------------------------------------------------------------------

bool CompareNeighbors(s32 player, const Neighbor* a, const Neighbor* b)
{
    if (!a || !b)
        return true;
    // The keys apply in turn: members of the current family first, then persons present on the
    // lot, then the higher relationship value, then the address. A later key counts only when the
    // earlier ones tie.
    const Family* current = gNeighborhood ? gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily) : nullptr;
    const bool aMember = current && current->HasMember(a->GetPersonId());
    const bool bMember = current && current->HasMember(b->GetPersonId());
    if (aMember != bMember)
        return aMember;
    const bool aLive = gObjectModule && gObjectModule->FindPersonByTypeId(a->GetPersonId());
    const bool bLive = gObjectModule && gObjectModule->FindPersonByTypeId(b->GetPersonId());
    if (aLive != bLive)
        return aLive;
    WorldObjectImpl* selected = gObjectModule ? gObjectModule->GetPlayerSelection(player) : nullptr;
    const Neighbor* viewer = selected && gNeighborhood ? gNeighborhood->GetNeighborById(selected->GetNeighborId()) : nullptr;
    // Both values start at 0, so without a selected person this key ties and the address decides.
    // With a viewer, 40 towards a and -10 towards b puts a first.
    s32 aValue = 0, bValue = 0;
    if (viewer) {
        viewer->GetRelationshipTo(a, aValue);
        viewer->GetRelationshipTo(b, bValue);
    }
    if (aValue != bValue)
        return aValue > bValue;
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. The order of ties can differ between runs.
    return std::less<const Neighbor*>()(a, b);
}

void CollectKnownNeighbors(s32 player, u32 personId, std::vector<Neighbor*>& out)
{
    // Cleared before the checks, so an unknown person or a missing neighbourhood gives an empty
    // list and not the caller's old entries.
    out.clear();
    if (!gNeighborhood)
        return;
    Neighbor* reference = gNeighborhood->FindNeighborByPersonId(personId);
    if (!reference)
        return;
    for (s32 id = gNeighborhood->NextNeighborId(0); id != 0; id = gNeighborhood->NextNeighborId(id)) {
        Neighbor* neighbor = gNeighborhood->GetNeighborById(id);
        // Drops the person itself, neighbours without a description and those with family number
        // 0. Knowing is judged one way: the person's own table must hold a value for the
        // neighbour, whatever the neighbour's table says.
        if (neighbor == reference || !neighbor->HasDescription() ||
            neighbor->GetPersonData(Neighbor::kFieldFamily) == 0 ||
            reference->GetRelationships()->Count(u32(neighbor->GetId())) <= 0)
            continue;
        out.push_back(neighbor);
    }
    // The relationship key follows the player's selected person, not personId, so the list can be
    // sorted by the feelings of someone other than the person it was collected for.
    if (out.size() >= 2)
        std::sort(out.begin(), out.end(),
                  [player](const Neighbor* a, const Neighbor* b) { return CompareNeighbors(player, a, b); });
}

} // namespace HouseRecon
