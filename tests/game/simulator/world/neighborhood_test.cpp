// The neighbourhood: its values and their bounds, the 'NGBH' record, loading and saving through the
// neighbourhood file, neighbour lookups and attributes, the lot map and the tuning.
#include "neighborhood_fixture.h"

#include "simulator/world/worldglobals.h"
#include "simulator/world/cakprogress.h"

namespace neighborhood_test {

using namespace ngbhtest;

// Checks a Neighborhood by driving its calls and comparing the answers with literal numbers. The
// record tests build a blob in memory, read it into a fresh object with ReconBlob::ReadInto and
// look at the values, the name and the borrowed-from family. The lookup tests first add persons
// and families to the fixture's neighborhood, and the ids they expect follow from the order of
// those additions. Hooks, tuning and the active household outlast a single call, so the order of
// steps within a test matters.
class NeighborhoodValuesTest : public NeighborhoodTest {};

// The hooks are bare function pointers and can carry no state, so each fixed answer needs its own
// function.
u8 StageTwo() { return 2; }
u8 HouseSeven() { return 7; }
u8 NoOverride() { return 255; }

TEST_F(NeighborhoodValuesTest, ValuesAreReadAndWrittenOnlyWithinTheirNumbers)
{
    // A different number in every slot exposes a read from the wrong index, and lets the closing
    // loop show that no rejected write landed in a valid slot.
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        neighborhood.SetValue(i, s16(100 + i));
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i) {
        EXPECT_EQ(neighborhood.GetValue(i), 100 + i);
        ASSERT_NE(neighborhood.GetValueAddress(i), nullptr);
        EXPECT_EQ(*neighborhood.GetValueAddress(i), 100 + i);
    }
    // -1 and 36 lie directly on either side of the valid indexes 0 to 35; the other two are far
    // outside.
    for (s32 outside : {-1, 36, 1000, -32768}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(neighborhood.GetValue(outside), 0);
        EXPECT_EQ(neighborhood.GetValueAddress(outside), nullptr);
        neighborhood.SetValue(outside, 9);
    }
    for (s32 i = 0; i < kNeighborhoodValueCount; ++i)
        EXPECT_EQ(neighborhood.GetValue(i), 100 + i);

    neighborhood.SetValue(kValueHighWater, 10);
    // The value can only go up through this call: 5 against 10 changes nothing, while 11 replaces
    // it.
    neighborhood.RaiseValueZero(5);
    EXPECT_EQ(neighborhood.GetValueZero(), 10);
    neighborhood.RaiseValueZero(11);
    EXPECT_EQ(neighborhood.GetValueZero(), 11);
    neighborhood.SetValue(kValueStashed, 0);
    EXPECT_FALSE(neighborhood.IsValue35Set());
    neighborhood.SetValue(kValueStashed, 1);
    EXPECT_TRUE(neighborhood.IsValue35Set());
}

TEST_F(NeighborhoodValuesTest, LoadingKeepsTheTutorialStageAndAppliesTheOverrides)
{
    // inMemory is the stage the object holds before the load, stage and house are the hooks, and
    // stage1 and house2 are what values 1 and 2 must be afterwards.
    struct Case {
        s16         inMemory;
        u8          (*stage)();
        u8          (*house)();
        s16         stage1;
        s16         house2;
    };
    // A hook's answer is not subject to the restart rule: a kept 3 becomes 0, but the 2 from
    // StageTwo stands.
    const Case cases[] = {
        {0, nullptr, nullptr, 0, 6},            // the stored stage 5 is not taken
        {1, nullptr, nullptr, 1, 6},
        {3, nullptr, nullptr, 0, 6},            // a kept stage past 1 starts over
        {-2, nullptr, nullptr, -2, 6},
        {0, &StageTwo, &HouseSeven, 2, 7},
        {3, &NoOverride, &NoOverride, 0, 6},    // 255: as loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inMemory);
        // The hooks are static, so each row replaces those of the row before, ahead of its own
        // load.
        Neighborhood::SetHooks(NeighborhoodHooks{c.stage, c.house, nullptr});
        Neighborhood target;
        // This has to precede the read, because the load keeps the stage it finds in the object.
        target.SetValue(kValueTutorialStage, c.inMemory);
        std::vector<s16> values(36, 0);
        // No row expects stage 5, so a load that took the stored stage would fail in every one of
        // them.
        values[1] = 5;
        values[2] = 6;
        values[3] = 8;
        const u16 borrowed = 0;
        const Bytes blob = Blob(kNeighborhoodTypeId, 97, NeighborhoodRecord(values, u"Town", &borrowed));
        // The view only points into blob, which must outlive it; the cast is needed because the
        // data pointer is not const.
        ResourceBlob view{u32(blob.size()), const_cast<u8*>(blob.data()), 0};
        u32 version = 0;
        ASSERT_EQ(ReconBlob::ReadInto(target, view, &version), 0);
        EXPECT_EQ(target.GetValue(kValueTutorialStage), c.stage1);
        EXPECT_EQ(target.GetValue(kValueTutorialHouse), c.house2);
        // Value 3 has neither a keep rule nor a hook, so it shows that ordinary values come
        // straight from the record.
        EXPECT_EQ(target.GetValue(3), 8);
    }
}

TEST_F(NeighborhoodValuesTest, TheBorrowedFromFamilyIsStoredFromVersion93)
{
    const u16 borrowed = 4;
    std::vector<s16> values(36, 0);
    values[10] = 77;
    // 92 is the last version without the extra word and 93 the first with it.
    for (u32 version : {92u, 93u, 97u}) {
        SCOPED_TRACE(version);
        const bool hasWord = version > 92;
        const Bytes record = NeighborhoodRecord(values, u"Pleasantview", hasWord ? &borrowed : nullptr);
        const Bytes blob = Blob(kNeighborhoodTypeId, version, record);
        ResourceBlob view{u32(blob.size()), const_cast<u8*>(blob.data()), 0};
        Neighborhood loaded;
        // Starting from 9 proves that reading version 92 resets the family to 0 instead of leaving
        // the old number in place.
        loaded.SetBorrowedFromFamily(9);
        u32 stored = 0;
        ASSERT_EQ(ReconBlob::ReadInto(loaded, view, &stored), 0);
        EXPECT_EQ(stored, version);
        EXPECT_EQ(loaded.GetBorrowedFromFamily(), hasWord ? 4 : 0);
        EXPECT_EQ(loaded.GetValue(10), 77);
        EXPECT_EQ(std::u16string(loaded.GetName().CStr()), u"Pleasantview");

        // Saved at the same version, the record is byte for byte what was read.
        ResourceBlob* saved = ReconBlob::FromObject(loaded, version);
        // The blob belongs to the caller, who gives it back with FreeResourceBlob once the bytes
        // are compared.
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(Bytes(saved->data, saved->data + saved->size), blob);
        FreeResourceBlob(saved);
    }
}

TEST_F(NeighborhoodValuesTest, LotPositionsComeFromTheMapForLotsOneToNine)
{
    struct Case {
        s32 lot, x, y;
    };
    for (const Case& c : {Case{1, 636, 102}, Case{5, 105, 482}, Case{9, 527, 548}, Case{10, 0, 0}, Case{0, 0, 0},
                          Case{-3, 0, 0}}) {
        // Starting from -1 shows that a lot outside 1 to 9 has 0, 0 written to it, and is not
        // merely skipped.
        s32 x = -1, y = -1;
        neighborhood.GetLotPosition(c.lot, x, y);
        EXPECT_EQ(x, c.x) << c.lot;
        EXPECT_EQ(y, c.y) << c.lot;
    }
}

TEST_F(NeighborhoodValuesTest, TheTuningHasItsDefaultsAndIsReadOnce)
{
    EXPECT_EQ(NeighborhoodTuning::GetTableNumber(), 4);
    EXPECT_EQ(NeighborhoodTuning::GetResFileId(), -1);   // no object data loaded
    // This must be asked before Load, which is the call that reads the tuning; the two getters
    // above do not count as reading it.
    EXPECT_FALSE(NeighborhoodTuning::IsRead());
    NghResFile file;
    neighborhood.Load(file);
    EXPECT_TRUE(NeighborhoodTuning::IsRead());
    EXPECT_FLOAT_EQ(NeighborhoodTuning::GetArchitectureValueMultiplier(), 0.7f);
    EXPECT_EQ(NeighborhoodTuning::GetMoneyForNewFamily(), 20000);
    EXPECT_EQ(neighborhood.CreateFamily()->GetMoney(), 20000);

    WorldGlobals globals;
    globals.SetValueA(1000);
    globals.SetValueB(20);
    globals.SetValueC(3);
    // The multiplier applies to value A alone and the others are added whole: 1000 x 0.7 + 20 + 3
    // = 723.
    EXPECT_EQ(Neighborhood::GetLotValue(globals), 723);
}

// ---- Neighbours ------------------------------------------------------------------------------------------

class NeighborLookupTest : public NeighborhoodTest {};

TEST_F(NeighborLookupTest, IdsOutsideTheListAndEmptySlotsFindNothing)
{
    Neighbor* first = AddPerson(0x301);
    Neighbor* second = AddPerson(0x302);
    Neighbor* third = AddPerson(0x303);
    // Ids start at 1 and follow the order of adding, so the id is also the slot number used below.
    ASSERT_EQ(third->GetId(), 3);
    neighborhood.SetNeighborSlot(2, nullptr);
    // The list had three slots, so this adds 4 and 5, both empty; id 6 is then the first one past
    // the end.
    neighborhood.SetNeighborSlot(5, nullptr);   // the list grows with empty slots
    (void)second;

    EXPECT_EQ(neighborhood.GetNeighborById(0), nullptr);
    EXPECT_EQ(neighborhood.GetNeighborById(-1), nullptr);
    EXPECT_EQ(neighborhood.GetNeighborById(1), first);
    EXPECT_EQ(neighborhood.GetNeighborById(2), nullptr);
    EXPECT_EQ(neighborhood.GetNeighborById(3), third);
    EXPECT_EQ(neighborhood.GetNeighborById(6), nullptr);

    // Walking starts from 0, or any negative id, and ends when 0 comes back. From 1 it skips the
    // emptied slot 2, and from 3 it finds only the empty slots 4 and 5.
    EXPECT_EQ(neighborhood.NextNeighborId(0), 1);
    EXPECT_EQ(neighborhood.NextNeighborId(1), 3);
    EXPECT_EQ(neighborhood.NextNeighborId(3), 0);
    EXPECT_EQ(neighborhood.NextNeighborId(-7), 1);

    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0x303), third);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0), nullptr);
    EXPECT_EQ(neighborhood.FindNeighborByPersonId(0x302), nullptr);
    EXPECT_EQ(neighborhood.GetNeighborType(3), database.FindTypeById(0x303));
    EXPECT_EQ(neighborhood.GetNeighborType(2), nullptr);

    // A new record takes the last empty slot.
    EXPECT_EQ(AddPerson(0x304)->GetId(), 5);
    // Slots 2 and 4 are still empty at this point, and the later one is used first.
    EXPECT_EQ(AddPerson(0x305)->GetId(), 4);
}

TEST_F(NeighborLookupTest, AttributesAnswerNumberedQuestions)
{
    Neighbor* neighbor = AddPerson(0x401);
    // Question 2 below reads this number back.
    neighbor->SetPersonData(58, 12);
    Family* family = AddFamily(5, 1, 8);
    ASSERT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
    // Two described persons of a family and a third relationship: 3 friends, score |30 + 20| x 10 / 2.
    struct Described : DescriptionSource {
        KinDescription* GetDescription() override { return &description; }
        KinDescription description{};
    } described;
    for (u32 typeId : {0x402u, 0x403u}) {
        Neighbor* other = AddPerson(typeId);
        other->GetPersonType()->SetDescriptionSource(&described);
        ASSERT_EQ(neighborhood.AddFamilyMember(other, family), 0);
        neighbor->SetDailyRelationship(other->GetId(), typeId == 0x402u ? 30 : 20);
    }
    // No neighbour with id 99 is added; the relationship counts as the third friend but adds
    // nothing to the score.
    neighbor->SetDailyRelationship(99, 40);
    // The relationships were set on the neighbour directly, so the neighbourhood is told of the
    // change before it is asked about them.
    neighborhood.MarkRelationshipsChanged(neighbor);
    family->SetFlagBit(0, 1);
    RecordingPerson* person = PlacePerson(6, 0x401);

    // Question 0 must overwrite the 99 with 0; later calls pass null, as the out pointer is
    // optional.
    s32 out = 99;
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 0, &out), person->GetObjectId());
    EXPECT_EQ(out, 0);
    // Question 1 asks whether the neighbour's family is the active household, so it turns to 1
    // once that family is set.
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 1, nullptr), 0);   // no active household
    manager->SetActiveHousehold(family);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 1, nullptr), 1);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 2, nullptr), 12);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 5, nullptr), 3);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 9, nullptr), 3);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 6, nullptr), 8);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 7, nullptr), 1);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 8, nullptr), 0);
    // (30 + 20) x 10 / 2 = 250; with the 40 towards id 99 included it would be higher.
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 10, nullptr), 250);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 3, nullptr), 0);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(9, 2, &out), 0);       // no such neighbour
    // The flag bit stays set here; only the lot changes, and that alone turns the answer from 1 to
    // 0.
    family->SetLot(0);
    EXPECT_EQ(neighborhood.GetNeighborAttribute(1, 7, nullptr), 0);   // flag bit 0 counts only on a lot
}

TEST_F(NeighborLookupTest, HouseholdFlagsAreRewrittenForEveryPersonOnTheLot)
{
    Neighbor* member = AddPerson(0x601);
    AddPerson(0x602);
    AddPerson(0x603);
    Family* family = AddFamily(3);
    manager->SetActiveHousehold(family);
    RecordingPerson* inside = PlacePerson(1, 0x601);
    RecordingPerson* visitorUnset = PlacePerson(2, 0x602);
    RecordingPerson* visitorSet = PlacePerson(3, 0x603);
    // Slot 32 becomes 0 for a household member whatever it held, here 5. A visitor with 0 gets 1,
    // and a visitor with another number, here 4, keeps it.
    inside->SetObjectData(32, 5);
    visitorSet->SetObjectData(32, 4);
    // The rewrite happens as part of adding the member, so the household, the persons and their
    // starting flags must all be in place before this call.
    ASSERT_EQ(neighborhood.AddFamilyMember(member, family), 0);   // refreshes the flags
    EXPECT_EQ(inside->GetObjectData(32), 0);
    EXPECT_EQ(visitorUnset->GetObjectData(32), 1);
    EXPECT_EQ(visitorSet->GetObjectData(32), 4);
}

TEST_F(NeighborLookupTest, AMissingRequiredObjectIsDescribed)
{
    char buffer[128];
    FixedString text(buffer, 128);
    // The marker text shows that a result of 0 leaves the caller's string untouched.
    text.Assign("unchanged");
    EXPECT_EQ(neighborhood.DescribeMissingInstance(text), 0);   // neither type is known
    EXPECT_STREQ(text.CStr(), "unchanged");

    // A known type with no object on the lot is what gets reported; an unknown type is passed
    // over, and placing one object ends the report.
    AddType({.typeId = 0xAED879C5});
    EXPECT_EQ(neighborhood.DescribeMissingInstance(text), 1);
    EXPECT_STREQ(text.CStr(), "Lot doesn't have an instance of type.");

    ASSERT_NE(PlaceGeneric(0, 0xAED879C5), nullptr);
    text.Assign("unchanged");
    EXPECT_EQ(neighborhood.DescribeMissingInstance(text), 0);
    EXPECT_STREQ(text.CStr(), "unchanged");
}

} // namespace neighborhood_test
