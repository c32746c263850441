// The neighbourhood's load and save through the neighbourhood file: the default family, scenario families,
// members without records, missing person types, automatic records, player references, the lists emptied
// before a save, the stash of value 35 and a save loaded back.
#include "neighborhood_fixture.h"

#include <algorithm>

#include "../../support/house_builders.h"
#include "simulator/world/houseobjecttable.h"

#include "simulator/world/worldglobals.h"
#include "simulator/world/cakprogress.h"
#include "unlock_catalogue.h"
#include "../../support/recon_bytes.h"

namespace neighborhood_persist_test {

using namespace ngbhtest;

// Runs the neighbourhood's load and save against resource files built in memory. Some tests write
// records by hand with the Put helpers and load them; others fill a second neighbourhood, save it
// and load the result into the fixture's one. While such a source is filled and saved,
// gNeighborhood points at it, and it must point back at the fixture's before the load. A load
// reads the neighbour records before the families, because members are resolved against them, and
// gives person types without a record one only after that. The last test drives a progress
// family's own load and save directly.
class NeighborhoodPersistTest : public NeighborhoodTest {
protected:
    // Values not given are written as 0 up to the full 36. The borrowed-from number is always
    // present here, with 0 for nobody.
    void PutNeighborhood(NghResFile& file, const std::vector<s16>& values = {})
    {
        const u16 borrowed = 0;
        Put(file, kNeighborhoodTypeId, 1, Blob(kNeighborhoodTypeId, 97, NeighborhoodRecord(values, u"Town", &borrowed)));
    }

    // The id is the chunk's, not simply the family's number: callers add the bit 0x4000 for a
    // progress family or pass -1 to get 65535.
    void PutFamily(NghResFile& file, s16 id, const FamilyRecord& record)
    {
        Put(file, kFamilyTypeId, id, Blob(kFamilyTypeId, 18, record.Record()));
    }

    // Saved neighbour records for person types (made in the database when missing).
    void PutNeighbors(NghResFile& file, const std::vector<u32>& typeIds)
    {
        // A throwaway neighbourhood hands out the ids, so the records are numbered from 1 in the
        // order of the list. The types stay in the database, which the later load needs, as it
        // drops records whose type is missing.
        Neighborhood source;
        for (u32 id : typeIds)
            source.AddNeighborForType(database.FindTypeById(id) ? database.FindTypeById(id)
                                                                : AddType({.typeId = id, .kind = 2}));
        ASSERT_EQ(source.SaveNeighbors(file, 97), 0);
    }

    // Gives the loaded families in list order, highest creation order first, so tests can check
    // survivors and sorting together.
    std::vector<s32> Numbers() const
    {
        std::vector<s32> out;
        for (s32 i = 0; i < neighborhood.GetFamilyCount(); ++i)
            out.push_back(neighborhood.GetFamilyAt(i)->GetNumber());
        return out;
    }
};

TEST_F(NeighborhoodPersistTest, AFileWithoutFamiliesGainsTheDefaultFamily)
{
    NghResFile file;
    PutNeighborhood(file);
    Put(file, MakeResType("User"), 7, Blob(MakeResType("User"), 97, Bytes{1, 2, 3}));   // read, makes no type
    EXPECT_EQ(neighborhood.Load(file), 0);
    ASSERT_EQ(neighborhood.GetFamilyCount(), 1);
    Family* family = neighborhood.GetFamilyAt(0);
    EXPECT_EQ(family->GetNumber(), 0);
    EXPECT_EQ(std::u16string(family->GetNameString().CStr()), u"Default");
    // One family makes index 0 the only valid one; both neighbours of that range answer null.
    EXPECT_EQ(neighborhood.GetFamilyAt(1), nullptr);
    EXPECT_EQ(neighborhood.GetFamilyAt(-1), nullptr);
    EXPECT_EQ(std::u16string(neighborhood.GetName().CStr()), u"Town");
    EXPECT_EQ(database.GetHighestUserId(), 7) << "the user types were loaded";

    // No 'NGBH' at all is not an error either; the default family is still made.
    NghResFile empty;
    // This second load goes into the same neighbourhood, and the list must still hold a single
    // family 0 afterwards.
    EXPECT_EQ(neighborhood.Load(empty), 0);
    EXPECT_EQ(Numbers(), std::vector<s32>{0});
}

TEST_F(NeighborhoodPersistTest, EmptyScenarioFamiliesAreDroppedOnLoadOthersStay)
{
    NghResFile file;
    PutNeighborhood(file);
    PutNeighbors(file, {0x701});
    PutFamily(file, 0, {.order = 1, .members = {}, .name = u"Default"});
    // Families 20, 22 and 27 are to go, while 19 and 28 are just as empty and stay: the scenario
    // numbers tested here begin at 20 and end at 27.
    PutFamily(file, 20, {.lot = 14, .order = 2, .members = {}});                // empty, on a scenario lot
    PutFamily(file, 21, {.order = 3, .members = {0x701}});                      // has a member
    PutFamily(file, 22, {.lot = 3, .order = 4, .members = {}});                 // empty
    // Person 0x999 has no saved record, so the member cannot be resolved and the family counts as
    // empty.
    PutFamily(file, 27, {.order = 5, .members = {0x999}});                      // its member has no record
    PutFamily(file, 5, {.order = 6, .members = {}});                            // empty, not a scenario family
    PutFamily(file, 28, {.order = 7, .members = {}});
    PutFamily(file, 19, {.order = 8, .members = {}});
    // The scenario lot's house and lot 3's each hold a discardable type.
    AddType({.typeId = 0x555, .kind = 1});
    for (u32 house : {3u, 14u}) {
        // The current house decides whose chunks are written, so each of the two houses gets its
        // own type index listing 0x555.
        file.SetCurrentHouse(house);
        Put(file, kTypeIndexTypeId, 0, housetest::TypeIndex({{0x555, 1, 1}}));
    }
    // Published only for the load, since the file is a local of this test and the global must not
    // outlive it.
    gNghResFile = &file;
    ASSERT_EQ(neighborhood.Load(file), 0);
    gNghResFile = nullptr;

    // The survivors by descending order: 19 has 8, 28 has 7, 5 has 6, 21 has 3 and the default
    // family has 1.
    EXPECT_EQ(Numbers(), (std::vector<s32>{19, 28, 5, 21, 0}));
    // The emptied scenario lot's objects are marked for discarding; lot 3 is not a scenario lot.
    file.SetCurrentHouse(14);
    EXPECT_EQ(housetest::DumpIds(ChunkBytes(file, kDumpTypeId, 1)), std::vector<u32>{0x555});
    file.SetCurrentHouse(3);
    // Family 22 was dropped from lot 3 too, but that lot's house must get no discard list.
    EXPECT_EQ(file.FindResource(kDumpTypeId, 1, nullptr), nullptr);
    Family* kept = neighborhood.GetFamilyByNumber(21);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetMemberCount(), 1);
    Neighbor* member = neighborhood.FindNeighborByPersonId(0x701);
    ASSERT_NE(member, nullptr);
    // The record was saved before any family existed, so the 21 can only have been written while
    // the family was loaded.
    EXPECT_EQ(member->GetPersonData(Neighbor::kFieldFamily), 21);
}

TEST_F(NeighborhoodPersistTest, ProgressChunksMakeProgressFamiliesAndOutOfRangeIdsAreSkipped)
{
    NghResFile file;
    PutNeighborhood(file);
    PutFamily(file, 0, {.order = 1, .members = {}, .name = u"Default"});
    // The bit 0x4000 marks a progress family and is not part of the number: this chunk loads as
    // family 3.
    PutFamily(file, s16(3 | 0x4000), {.order = 2, .members = {}, .name = u"Progress"});
    PutFamily(file, s16(-1), {.order = 3, .members = {}, .name = u"Skipped"});   // id 65535
    ASSERT_EQ(neighborhood.Load(file), 0);
    // Three chunks give two families; the one with id 65535 is passed over without making the load
    // fail.
    EXPECT_EQ(Numbers(), (std::vector<s32>{3, 0}));
    Family* progress = neighborhood.GetFamilyByNumber(3);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetChunkId(3), 3 | 0x4000);
    EXPECT_EQ(std::u16string(progress->GetNameString().CStr()), u"Progress");
}

TEST_F(NeighborhoodPersistTest, OfTwoFamiliesOfAScenarioNumberEachLoadLooksAtTheFirstOnly)
{
    // A damaged file can hold a plain and a progress family of one number. Each load drops the first family
    // of a scenario number when it is empty; an empty second one is left, and the next load drops it.
    NghResFile file;
    PutNeighborhood(file);
    PutNeighbors(file, {0x701});
    PutFamily(file, 0, {.order = 1, .members = {}, .name = u"Default"});
    // Number 24 has its progress chunk first and number 25 its plain one. Both numbers share one
    // creation order per pair, so what goes is decided by which comes first and not by the kind of
    // family.
    PutFamily(file, s16(24 | 0x4000), {.order = 2, .members = {}, .name = u"First"});
    PutFamily(file, 24, {.order = 2, .members = {}, .name = u"Second"});
    PutFamily(file, 25, {.order = 3, .members = {}, .name = u"Empty"});
    PutFamily(file, s16(25 | 0x4000), {.order = 3, .members = {0x701}, .name = u"Lived in"});
    ASSERT_EQ(neighborhood.Load(file), 0);
    // First and Empty are gone. Second is empty too, but it was not the first of number 24 and so
    // outlives this load.
    EXPECT_EQ(Numbers(), (std::vector<s32>{25, 24, 0}));
    EXPECT_EQ(std::u16string(neighborhood.GetFamilyByNumber(24)->GetNameString().CStr()), u"Second");
    EXPECT_EQ(std::u16string(neighborhood.GetFamilyByNumber(25)->GetNameString().CStr()), u"Lived in");

    // Saved and loaded back: the empty one is now the first of its number; the one with a member stays.
    NghResFile saved;
    ASSERT_EQ(neighborhood.Save(saved, 97), 0);
    ASSERT_EQ(neighborhood.Load(saved), 0);
    // Second is now the only family 24, is looked at and dropped; family 25 keeps its member and
    // stays.
    EXPECT_EQ(Numbers(), (std::vector<s32>{25, 0}));
    ASSERT_NE(neighborhood.GetFamilyByNumber(25), nullptr);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(25)->GetMemberCount(), 1);
    // The family must come back as a progress family, so its chunk id still carries the bit
    // 0x4000.
    EXPECT_EQ(neighborhood.GetFamilyByNumber(25)->GetChunkId(25), 25 | 0x4000);
}

TEST_F(NeighborhoodPersistTest, RecordsOfMissingTypesAreDroppedAndPersonTypesGetRecords)
{
    // Saved records: one of a type that exists, one of a type that is gone.
    AddType({.typeId = 0x801, .kind = 2});
    AddType({.typeId = 0x802, .kind = 2});
    // A person type like the others, yet the load must not make a neighbour record for this one
    // id.
    AddType({.typeId = 0x8A48EF3D, .kind = 2});   // never gets a record of its own
    AddType({.typeId = 0x803});                   // not a person
    Neighborhood source;
    // The source is the global neighbourhood while its records are made and saved; the fixture's
    // is put back before the load.
    gNeighborhood = &source;
    source.AddNeighborForType(database.FindTypeById(0x801));
    // No type 0xDEAD exists in the database, so the record is built without a type, given its
    // person id by hand and put into slot 2.
    Neighbor* gone = new Neighbor(2, nullptr);
    gone->SetPersonId(0xDEAD);
    source.SetNeighborSlot(2, gone);
    NghResFile file;
    PutNeighborhood(file);
    ASSERT_EQ(source.SaveNeighbors(file, 97), 0);
    gNeighborhood = &neighborhood;

    ASSERT_EQ(neighborhood.Load(file), 0);
    ASSERT_NE(neighborhood.GetNeighborById(1), nullptr);
    // The record of the type that still exists keeps its saved id 1.
    EXPECT_EQ(neighborhood.GetNeighborById(1)->GetPersonId(), 0x801u);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0xDEAD), nullptr);
    // The new record for 0x802 takes the slot the dropped one left.
    ASSERT_NE(neighborhood.GetNeighborById(2), nullptr);
    EXPECT_EQ(neighborhood.GetNeighborById(2)->GetPersonId(), 0x802u);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0x8A48EF3D), nullptr);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0x803), nullptr);
    // Nothing follows id 2, so neither the excepted type nor the one that is not a person received
    // a record.
    EXPECT_EQ(neighborhood.NextNeighborId(2), 0);
}

TEST_F(NeighborhoodPersistTest, AFailedNeighborhoodRecordSkipsTheNeighborsButStillMakesFamilies)
{
    AddType({.typeId = 0x901, .kind = 2});
    NghResFile file;
    // Three bytes cannot hold the 36 two-byte values, so reading this record fails.
    Put(file, kNeighborhoodTypeId, 1, Blob(kNeighborhoodTypeId, 97, Bytes{1, 2, 3}));   // cut short
    Put(file, MakeResType("User"), 5, Blob(MakeResType("User"), 97, Bytes{1, 2, 3}));
    PutFamily(file, 4, {.order = 1, .members = {0x901}});
    // The error is returned at the end and does not stop the load: user types, families and
    // automatic records are still handled.
    EXPECT_EQ(neighborhood.Load(file), kReconErrorShort);
    EXPECT_EQ(database.GetHighestUserId(), 5) << "the user types were loaded";
    EXPECT_EQ(Numbers(), (std::vector<s32>{4, 0}));
    // Members are resolved while the family is read. The record for 0x901 is made later in the
    // same load, too late to join.
    EXPECT_EQ(neighborhood.GetFamilyByNumber(4)->GetMemberCount(), 0);   // no record when it was read
    EXPECT_NE(neighborhood.FindNeighborByPersonId(0x901), nullptr);      // made afterwards
}

TEST_F(NeighborhoodPersistTest, PlayerReferencesSetValuesFourAndNineteen)
{
    NghResFile file;
    std::vector<s16> values(36, 0);
    // Both values are stored as something other than 0, so the cases can tell a value that was
    // kept from one that was cleared.
    values[4] = 33;
    values[19] = 44;
    PutNeighborhood(file, values);
    PutNeighbors(file, {0xA01, 0xA02});
    // The indices in the cases count into this family's members: index 0 is 0xA01 with neighbour
    // id 1, index 1 is 0xA02 with id 2.
    PutFamily(file, 6, {.order = 1, .members = {0xA01, 0xA02}});
    gGameFlowFlags.currentFamily = 6;

    struct Case {
        u32 set1, set2, twoPlayer, index1, index2;
        s16 value4, value19;
    };
    // In the second row index 1 gives id 2 for value 4 and index 0 gives id 1 for value 19. Value
    // 4 keeps the stored 33 when its reference does not resolve, whereas value 19 falls to 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 33, 0},   // no references: value 4 as stored, 19 cleared
        {1, 1, 1, 1, 0, 2, 1},
        {1, 1, 0, 0, 1, 1, 0},    // one player: value 19 is 0
        {1, 0, 1, 0, 1, 1, 0},    // player 2's flag not set
        {1, 1, 1, 5, 5, 33, 0},   // indices past the members resolve to none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index1 * 10 + c.index2);
        gGameFlowFlags.playerRefSet[0] = c.set1;
        gGameFlowFlags.playerRefSet[1] = c.set2;
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        gGameFlowFlags.playerRef[0].index = c.index1;
        gGameFlowFlags.playerRef[1].index = c.index2;
        // Every case loads the unchanged file again, so nothing written for the previous row
        // carries over.
        ASSERT_EQ(neighborhood.Load(file), 0);
        // The expected values are neighbour ids and hold only if the records were numbered from 1
        // in the order they were put.
        ASSERT_EQ(neighborhood.FindNeighborByPersonId(0xA01)->GetId(), 1);
        EXPECT_EQ(neighborhood.GetValue(kValuePlayer1), c.value4);
        EXPECT_EQ(neighborhood.GetValue(kValuePlayer2), c.value19);
    }
}

TEST_F(NeighborhoodPersistTest, SavingEmptiesTheListsItRewritesButKeepsThumbnails)
{
    NghResFile file;
    // These chunks are bare bytes without a blob header. They need not be readable, as the test
    // only asks whether the save removes, replaces or keeps them.
    Put(file, MakeResType("User"), 5, Bytes{1, 2, 3, 4});
    Put(file, MakeResType("thmb"), 1, Bytes{9, 9});
    Put(file, MakeResType("TATT"), 3, Bytes{1});
    Put(file, kFamilyTypeId, 9, Bytes{1});      // a family deleted since the last save
    Put(file, kNeighborsTypeId, 4, Bytes{1});
    Put(file, kNeighborhoodTypeId, 2, Bytes{1});

    neighborhood.SetName(u"Saved");
    Family* family = neighborhood.CreateFamily();
    family->SetNameString(RefWString(u"Newcomers"));
    ASSERT_EQ(neighborhood.Save(file, 97), 0);

    EXPECT_EQ(file.CountResources(MakeResType("User")), 0);
    EXPECT_EQ(file.CountResources(MakeResType("TATT")), 1) << "written afresh, with no arrays";
    EXPECT_EQ(file.CountResources(MakeResType("thmb")), 1);
    // Chunks left over under other ids must go, or a deleted family would return with the next
    // load.
    EXPECT_EQ(file.FindResource(kFamilyTypeId, 9, nullptr), nullptr);
    EXPECT_EQ(file.FindResource(kNeighborsTypeId, 4, nullptr), nullptr);
    EXPECT_EQ(file.FindResource(kNeighborhoodTypeId, 2, nullptr), nullptr);
    EXPECT_NE(file.FindResource(kNeighborhoodTypeId, 1, nullptr), nullptr);
    // The neighbour chunk is written even though this neighbourhood has no neighbours.
    EXPECT_NE(file.FindResource(kNeighborsTypeId, 1, nullptr), nullptr);
    EXPECT_EQ(file.CountResources(kFamilyTypeId), 1);
    // The family was numbered by the neighbourhood, so its chunk is looked up by that number
    // instead of a fixed one.
    const Bytes written = ChunkBytes(file, kFamilyTypeId, s16(family->GetNumber()));
    ASSERT_GE(written.size(), 12u);
    // The version is the second header word, at byte 4. Family records carry their own, while the
    // neighbourhood's chunk takes the one passed to the save.
    EXPECT_EQ(recontest::ReadLE32At(written, 4), kFamilyRecordVersion);   // not the neighbourhood's 97
    EXPECT_EQ(recontest::ReadLE32At(ChunkBytes(file, kNeighborhoodTypeId, 1), 4), 97u);
}

TEST_F(NeighborhoodPersistTest, ASaveLoadsBackWithItsValuesFamiliesAndMembers)
{
    AddType({.typeId = 0xB01, .kind = 2});
    AddType({.typeId = 0xB02, .kind = 2});
    Neighborhood source;
    // Points the global at the source until the save is done, then back at the fixture's
    // neighbourhood for the load.
    gNeighborhood = &source;
    Neighbor* first = source.AddNeighborForType(database.FindTypeById(0xB01));
    Neighbor* second = source.AddNeighborForType(database.FindTypeById(0xB02));
    source.SetName(u"Roundtrip");
    source.SetValue(10, 1234);
    source.SetValue(kValueTutorialStage, 1);
    source.SetBorrowedFromFamily(7);
    // The source starts without families, so these two take the numbers 1 and 2, which the checks
    // after the load rely on.
    Family* a = source.CreateFamily();
    Family* b = source.CreateFamily();
    Family* progress = source.CreateProgressFamily(40);
    ASSERT_EQ(source.AddFamilyMember(first, a), 0);
    ASSERT_EQ(source.AddFamilyMember(second, b), 0);
    b->SetMoney(5000);
    progress->SetLot(2);
    NghResFile file;
    ASSERT_EQ(source.Save(file, 97), 0);

    gNeighborhood = &neighborhood;
    ASSERT_EQ(neighborhood.Load(file), 0);
    EXPECT_EQ(std::u16string(neighborhood.GetName().CStr()), u"Roundtrip");
    EXPECT_EQ(neighborhood.GetValue(10), 1234);
    EXPECT_EQ(neighborhood.GetValue(kValueTutorialStage), 0);   // the running game's stage, not the file's
    EXPECT_EQ(neighborhood.GetBorrowedFromFamily(), 7);
    EXPECT_EQ(neighborhood.GetLoadedVersion(), 97u);
    // The progress family was created last and sorts first. The source never had a family 0, so
    // the load adds it at the end.
    EXPECT_EQ(Numbers(), (std::vector<s32>{40, 2, 1, 0}));
    EXPECT_EQ(neighborhood.GetFamilyByNumber(2)->GetMoney(), 5000);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(40)->GetLot(), 2);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(40)->GetChunkId(40), 40 | 0x4000);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0xB02)->GetPersonData(Neighbor::kFieldFamily), 2);
    s32 number = 0, index = -1;
    // On success the two arguments receive the family's number and the person's position among its
    // members, here family 1 and position 0.
    EXPECT_TRUE(neighborhood.FindFamilyOfPerson(0xB01, number, index));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(neighborhood.FindFamilyOfPerson(0xB03, number, index));
}

TEST_F(NeighborhoodPersistTest, ValueThirtyFiveIsSavedFromTheStashInScenarios)
{
    NghResFile file;
    std::vector<s16> values(36, 0);
    values[35] = 8;
    PutNeighborhood(file, values);
    ASSERT_EQ(neighborhood.Load(file), 0);
    // The load keeps a second copy of value 35, so the change to 3 below leaves the stash at 8.
    EXPECT_EQ(neighborhood.GetStashedValue(), 8);
    neighborhood.SetValue(kValueStashed, 3);

    auto savedValue35 = [&]() {
        EXPECT_EQ(neighborhood.Save(file, 97), 0);
        const Bytes saved = ChunkBytes(file, kNeighborhoodTypeId, 1);
        // Value 35 starts at byte 70 of the record, after the 12-byte header, low byte first. A
        // chunk too short for all 36 values gives -1, which matches neither expected number.
        return saved.size() >= 12 + 72 ? s16(saved[12 + 70] | (saved[12 + 71] << 8)) : s16(-1);
    };
    // Outside a scenario the live value is written; with the flag set, the same save writes the
    // stashed 8.
    EXPECT_EQ(savedValue35(), 3);
    gGameFlowFlags.scenarioA = 1;
    EXPECT_EQ(savedValue35(), 8);
    EXPECT_EQ(neighborhood.GetValue(kValueStashed), 3);   // restored after the write
}

TEST_F(NeighborhoodPersistTest, SavingAnOccupiedHouseRecordsItsLotAndTheFamilysPropertyValue)
{
    WorldGlobals globals;
    globals.Init();
    // The globals are a local object, so the pointer is cleared again at the end of the test.
    gWorldGlobals = &globals;
    globals.SetGlobal(26, 1);
    globals.SetValueC(100);
    neighborhood.SetCurrentLot(6);
    Family* family = AddFamily(3, 1, 6);
    // This family lives on lot 5 while the current lot is 6; its 77 shows that only the resident
    // family takes the new property value.
    Family* elsewhere = AddFamily(4, 2, 5);
    elsewhere->SetPropertyValue(77);
    NghResFile file;
    ASSERT_EQ(neighborhood.Save(file, 97), 0);
    EXPECT_EQ(neighborhood.GetValue(kValueTutorialHouse), 6);
    EXPECT_EQ(family->GetPropertyValue(), 100);
    EXPECT_EQ(elsewhere->GetPropertyValue(), 77);
    // The save also brings the friend count up to date, so the family is no longer marked stale.
    EXPECT_FALSE(family->IsFriendCountStale());
    gWorldGlobals = nullptr;
}


// ---- The progress family's inventory ----------------------------------------------------------------------


struct SlotEntry {
    s8  category;
    s8  count;
    s8  subtype;
    u32 id;
    // Compares all four fields, which lets whole lists be checked with a single EXPECT_EQ.
    bool operator==(const SlotEntry&) const = default;
};

// Empty slots are left out, so two lists match when the same items come in the same order,
// whatever gaps lie between them.
std::vector<SlotEntry> Entries(const Inventory& inventory)
{
    std::vector<SlotEntry> out;
    for (s32 i = 0; i < inventory.GetSlotCount(); ++i)
        if (const InventoryItem* item = inventory.GetSlot(i))
            out.push_back({item->GetCategory(), item->GetCount(), item->GetSubtype(), item->GetId()});
    return out;
}


TEST_F(NeighborhoodPersistTest, TheProgressFamilyRoundTripsThroughTheNeighbourhoodLoader)
{
    unlocktest::EnteredCatalogue catalogue;
    AddType({.typeId = 0xC01, .kind = 4});
    Neighborhood source;
    gNeighborhood = &source;
    Family* plain = source.CreateFamily();
    Family* progress = source.CreateProgressFamily(40);
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(progress->GetInventory(), nullptr);
    // A plain family answers null for the inventory, the unlock flags and the table; only progress
    // families own these.
    EXPECT_EQ(plain->GetInventory(), nullptr);
    EXPECT_EQ(plain->GetUnlockFlags(), nullptr);
    EXPECT_EQ(plain->GetTable(), nullptr);
    Inventory& inventory = *progress->GetInventory();
    // The add calls answer how many were taken, so each check confirms that the full amount went
    // in.
    ASSERT_EQ(inventory.AddById(0xC01, 3), 3);
    ASSERT_EQ(inventory.AddIngredient(5, 0x77, 12), 12);
    ASSERT_EQ(inventory.AddIngredient(2, 0x78, 99), 99);
    progress->SetMoney(4321);
    progress->GetUnlockFlags()->UnlockItem(12, true);
    progress->GetTable()->Unlock(2, 5);
    s16* value = nullptr;
    // The pointer leads into the table itself, so writing through it changes value 24 directly.
    ASSERT_TRUE(progress->GetValuePointer(24, &value));
    *value = -7;
    progress->SetFlagWord(0xA1B2C3D4);
    const std::vector<SlotEntry> saved = Entries(inventory);
    // Each of the three additions fills a slot of its own; the offset of the table below counts on
    // exactly three entries.
    ASSERT_EQ(saved.size(), 3u);
    NghResFile file;
    ASSERT_EQ(source.Save(file, 97), 0);

    // The record: the family's fields, then the inventory's marker, its 36 presence bytes and the entries,
    // then the table's 64 words, 2560 part and 480 tattoo flag bytes, 25 values and the flag word.
    const Bytes chunk = ChunkBytes(file, kFamilyTypeId, 40 | 0x4000);
    const u8 inv[4] = {'I', 'N', 'V', 0};
    // The search starts after the header and finds the inventory by its marker, so the length of
    // the family's name does not matter.
    const auto at = std::search(chunk.begin() + 12, chunk.end(), std::begin(inv), std::end(inv));
    ASSERT_NE(at, chunk.end());
    const size_t offset = size_t(at - chunk.begin());
    // Skips the 4 marker bytes, the 36 presence bytes and three entries of 8 bytes each.
    const size_t table = offset + 4 + 36 + 3 * 8;
    // That is 128 + 2560 + 480 + 50 + 4 = 3222 bytes, so nothing unexpected follows the flag word.
    ASSERT_EQ(chunk.size() - table, 64u * 2 + 2560 + 480 + 25 * 2 + 4);
    // Kind 2 starts at word 4: item 5's unlocked and new bits are bits 10 and 11, least significant byte first.
    EXPECT_EQ(chunk[table + 4 * 2], 0x00);
    // Bits 10 and 11 make 0x0C00; the low byte 0x00 comes first and this second byte holds 0x0C.
    EXPECT_EQ(chunk[table + 4 * 2 + 1], 0x0C);
    // The part flags follow the 128 bytes of words. Index 1 selects their second half of 1280
    // bytes, each part takes 40 bytes, and the last 1 is the position within the part.
    EXPECT_EQ(chunk[table + 128 + 1280 + unlocktest::kHairTop * 40 + 1], CakUnlockFlags::kNew);
    EXPECT_EQ(recontest::ReadLE32At(chunk, chunk.size() - 4), 0xA1B2C3D4u);
    // The flag word takes the last 4 bytes and value 24 the 2 before them; -7 is 0xFFF9, so its
    // low byte is 0xF9.
    EXPECT_EQ(chunk[chunk.size() - 6], 0xF9) << "value 24, least significant byte first";

    gNeighborhood = &neighborhood;
    ASSERT_EQ(neighborhood.Load(file), 0);
    Family* loaded = neighborhood.GetFamilyByNumber(40);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetInventory(), nullptr);
    EXPECT_EQ(loaded->GetChunkId(40), 40 | 0x4000);
    EXPECT_EQ(loaded->GetMoney(), 4321);
    EXPECT_EQ(Entries(*loaded->GetInventory()), saved);
    EXPECT_EQ(loaded->GetInventory()->CountById(0xC01), 3);
    EXPECT_EQ(loaded->GetUnlockFlags()->GetPartFlags(1, unlocktest::kHairTop, 1), CakUnlockFlags::kNew);
    // The position beside the unlocked one must still be locked, which shows that the flag came
    // back in the right place.
    EXPECT_EQ(loaded->GetUnlockFlags()->GetPartFlags(1, unlocktest::kHairTop, 2), CakUnlockFlags::kLocked);
    EXPECT_EQ(loaded->GetTable()->IsUnlocked(2, 5), 1u);
    EXPECT_EQ(loaded->GetTable()->IsNew(2, 5), 1u);
    EXPECT_EQ(loaded->GetValue(24), -7);
    EXPECT_EQ(loaded->GetFlagWord(), 0xA1B2C3D4u);
}

TEST_F(NeighborhoodPersistTest, AProgressRecordCutShortFailsToLoad)
{
    CakProgress progress;
    progress.SetNumber(6);
    ASSERT_EQ(progress.GetInventory()->AddIngredient(5, 0x77, 4), 4);
    NghResFile file;
    ASSERT_EQ(progress.Save(file), 1);
    Bytes chunk = ChunkBytes(file, kFamilyTypeId, 6 | 0x4000);
    ASSERT_GT(chunk.size(), 12u + 5u);
    CakProgress whole;
    // The uncut chunk must load first, so that the failures below can only come from the missing
    // bytes.
    ASSERT_EQ(whole.Load(file, 6), 1);
    EXPECT_EQ(whole.GetInventory()->CountItems(), 1);

    // Into the entry's id, and into each part of the progress that follows the inventory.
    const size_t trailer = 64 * 2 + 3040 + 25 * 2 + 4;
    // The cuts leave 3 of the entry's 8 bytes, 3 bytes of the table's words, all but the last 6
    // tattoo bytes, and all but the last byte of the flag word.
    for (size_t cutAt : {chunk.size() - trailer - 5, chunk.size() - trailer + 3, chunk.size() - 60, chunk.size() - 1}) {
        Bytes shorter(chunk.begin(), chunk.begin() + std::ptrdiff_t(cutAt));
        NghResFile cut;
        Put(cut, kFamilyTypeId, 6 | 0x4000, shorter);
        CakProgress damaged;
        // A load answers 0 for a damaged record, against 1 for the whole one above.
        EXPECT_EQ(damaged.Load(cut, 6), 0) << cutAt;
    }
}

} // namespace neighborhood_persist_test
