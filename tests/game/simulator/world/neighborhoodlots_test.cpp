// The neighbourhood's lots: moving in, a family's worth, house summaries and lot records, loading a house
// (the other lots, the kept clock, the household) and evicting a lot.
#include "../../support/room_builders.h"
#include "house_fixture.h"

namespace neighborhoodlots_test {

using namespace housetest;

// The tests drive a neighbourhood, an object module and a house file through moving in, valuing,
// summarising, loading and evicting lots. The fixture points the global pointers at its own world
// globals and room manager, so code that reads them sees what a test has set. Eviction tests place
// objects live, store them with SaveObjectsTo, which empties the module, and then let the eviction
// bring the house back. What is found in the module afterwards has therefore passed through the
// file.
class NeighborhoodLotsTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        globals = new WorldGlobals();
        gWorldGlobals = globals;
        gRoomManager = &rooms;
    }

    void TearDown() override
    {
        // The rules are static and outlive the fixture, so left in place they would decide
        // evictions in later tests.
        recording::State::sEvictionRules.clear();
        // Both global pointers are cleared before the objects behind them go, so the base
        // tear-down cannot reach a deleted object through them.
        gRoomManager = nullptr;
        gWorldGlobals = nullptr;
        delete globals;
        HouseTest::TearDown();
    }

    // The live objects become the house's saved objects; the lot is empty until the house is loaded.
    void SaveObjectsTo(u32 house)
    {
        // Save is given no house number, so the file has to be on the right house before it runs.
        file.SetCurrentHouse(house);
        module.Save(file);
        // Killing must follow saving, because the other order would store an empty lot.
        module.KillAllObjects();
    }

    WorldGlobals* globals = nullptr;
    roomtest::GridStorage gridStorage;   // before the room manager, which takes its grids at once
    RoomManager   rooms;
};

TEST_F(NeighborhoodLotsTest, MoveFamilyInRefusesLotsOutsideTheRangeAndOccupiedLots)
{
    Family* a = AddFamily(2);
    Family* b = AddFamily(3);
    // Lot 17 lies above the range, and 0 is the value a family without a lot carries, so neither
    // can be moved into.
    EXPECT_EQ(neighborhood.MoveFamilyIn(a, 17), -1);
    EXPECT_EQ(neighborhood.MoveFamilyIn(a, 0), -1);
    EXPECT_EQ(a->GetLot(), 0);
    EXPECT_EQ(neighborhood.MoveFamilyIn(a, 4), 0);
    EXPECT_EQ(a->GetLot(), 4);
    // Bit 2 is the moved-in flag, which a successful move sets along with the lot number.
    EXPECT_EQ(a->GetFlagBit(2), 1u);
    // Family a now holds lot 4, so b is refused, and neither its lot nor its flag may change.
    EXPECT_EQ(neighborhood.MoveFamilyIn(b, 4), -1);
    EXPECT_EQ(b->GetLot(), 0);
    EXPECT_EQ(b->GetFlagBit(2), 0u);

    // The game's current family is put on a lot without the moved-in flag.
    gGameFlowFlags.currentFamily = 2;
    // The family is taken from the game flow flags, not from an argument. Family a still has bit 2
    // set from the earlier move, so the 0 below shows that this call clears it.
    neighborhood.AssignCurrentFamilyToLot(7);
    EXPECT_EQ(a->GetLot(), 7);
    EXPECT_EQ(a->GetFlagBit(2), 0u);
}

TEST_F(NeighborhoodLotsTest, WorthIsMoneyAndPropertyOffTheCurrentLotAndLiveFundsAndLotValueOnIt)
{
    Family* family = AddFamily(2, 1, 3);
    family->SetMoney(1000);
    family->SetPropertyValue(50000);
    // With no lot loaded the stored figures count: 1000 + 50000 = 51000.
    EXPECT_EQ(neighborhood.GetFamilyWorth(family), 51000);
    // Loading some other lot changes nothing for this family, which lives on lot 3.
    neighborhood.SetCurrentLot(4);
    EXPECT_EQ(neighborhood.GetFamilyWorth(family), 51000);

    // On the loaded lot: funds + C + B + A x 0.7 (toward zero).
    neighborhood.SetCurrentLot(3);
    // From here the stored 1000 and 50000 no longer count. The sum is 1500 + 100 + 200 plus 1001 x
    // 0.7 = 700.7 cut to 700, which makes 2500.
    globals->SetFunds(1500);
    globals->SetValueA(1001);
    globals->SetValueB(200);
    globals->SetValueC(100);
    EXPECT_EQ(neighborhood.GetFamilyWorth(family), 1500 + 100 + 200 + 700);
    EXPECT_EQ(neighborhood.GetFamilyWorth(nullptr), 0);
}

TEST_F(NeighborhoodLotsTest, LotRecordsReadTheHouseSummaryWithoutTouchingTheLiveGlobals)
{
    PutGlobals(6, {.a = 10000, .b = 3000, .c = 500, .g21 = 0, .g22 = 1, .g26 = 0});
    PutGlobals(7, {.a = 0, .b = 0, .c = 0, .g21 = 1, .g22 = 0, .g26 = 1});
    Family* family = AddFamily(9, 1, 7);
    family->SetNameString(RefWString(u"Lotfamily"));
    family->SetMoney(40);
    // This marks the live globals with a value that neither house record holds, so a read that
    // went through them would show at the end.
    globals->SetValueA(77);

    LotInfo info;
    ASSERT_EQ(neighborhood.ReadLotInfo(file, 6, info), 1);
    // The same formula as for a loaded lot but without funds: 500 + 3000 + 10000 x 0.7 = 10500.
    EXPECT_EQ(info.worth, 500 + 3000 + 7000);
    EXPECT_EQ(info.empty, 1u);
    EXPECT_EQ(info.occupied, 0u);
    EXPECT_EQ(info.flag22, 1u);
    // A lot without a family reports -1 as its family number.
    EXPECT_EQ(info.familyNumber, -1);
    EXPECT_EQ(info.lot, 6);
    // Reading a record leaves the file on the house that was read, so a caller that needs the
    // earlier house has to set it again.
    EXPECT_EQ(file.GetCurrentHouse(), 6u);

    ASSERT_EQ(neighborhood.ReadLotInfo(file, 7, info), 1);
    EXPECT_EQ(info.occupied, 1u);
    EXPECT_EQ(info.empty, 0u);
    EXPECT_EQ(info.familyNumber, 9);
    EXPECT_EQ(std::u16string(info.family.name), u"Lotfamily");
    // Lot 7 is not the loaded one, so the worth comes from the family's stored money of 40.
    EXPECT_EQ(info.family.worth, 40);
    EXPECT_EQ(info.family.lot, 7);
    EXPECT_EQ(globals->GetValueA(), 77u);

    // Failure is 0 here and success 1, unlike the move and load calls, where 0 means success.
    EXPECT_EQ(neighborhood.ReadLotInfo(file, 17, info), 0);
    EXPECT_EQ(neighborhood.ReadLotInfo(file, 8, info), 0);   // no 'SIMI'
    FamilyInfo none;
    EXPECT_EQ(neighborhood.GetFamilyInfo(55, none, true), 0);
}

TEST_F(NeighborhoodLotsTest, LoadingAHouseKeepsTheGameClockOrdersTheOtherLotsAndSetsTheHousehold)
{
    Family* family = AddFamily(4, 1, 5);
    family->SetMoney(12345);
    gGameFlowFlags.currentFamily = 4;
    neighborhood.Save(file, 97);
    PutGlobals(5, {});
    // The clock is set on the live globals only and the stored house names none of it, so hour 18
    // and year 3 after the load are the running game's values.
    globals->SetGlobal(kGlobalHour, 18);
    globals->SetGlobal(kGlobalMinute, 30);
    globals->SetGlobal(kGlobalYear, 3);

    ASSERT_EQ(neighborhood.LoadHouse(file, 5, 0), 0);
    EXPECT_EQ(neighborhood.GetCurrentLot(), 5);
    std::vector<s32> others;
    for (s32 i = 0; i < neighborhood.GetOtherLotCount(); ++i)
        others.push_back(neighborhood.GetOtherLot(i));
    // Each lot from 1 to 9 except the loaded 5 appears once, in a fixed order that is not numeric.
    EXPECT_EQ(others, (std::vector<s32>{8, 3, 6, 2, 9, 4, 7, 1}));
    EXPECT_EQ(globals->GetGlobal(kGlobalHour), 18);
    EXPECT_EQ(globals->GetGlobal(kGlobalYear), 3);
    // The period was never set here; it follows from the kept time of 18:30.
    EXPECT_EQ(globals->GetGlobal(kGlobalPeriod), kPeriodDusk);
    EXPECT_EQ(globals->GetGlobal(kGlobalFamily), 4);
    EXPECT_EQ(globals->GetGlobal(kGlobalLot), 5);
    // The household's money becomes the live funds when its lot is loaded.
    EXPECT_EQ(globals->GetTotalFunds(), 12345);
    ASSERT_NE(manager->GetActiveHousehold(), nullptr);
    EXPECT_EQ(manager->GetActiveHousehold()->GetNumber(), 4);
    EXPECT_EQ(neighborhood.GetValue(kValueLastLot), 5);
    // The messages are kept in one vector so that both iterators passed to the count belong to the
    // same container.
    const std::vector<u32> heard = recorder.Messages();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 242u), 1);
}

TEST_F(NeighborhoodLotsTest, EvictingWhileAHouseIsLoadedIsRefusedAndChangesNothing)
{
    Family* family = AddFamily(2, 1, 3);
    family->SetMoney(2000);
    neighborhood.SetCurrentLot(5);
    // The loaded lot is 5 and the one to evict is 3, so the refusal does not depend on the two
    // being the same.
    EXPECT_EQ(neighborhood.EvictLot(file, 3, 1), -1);
    EXPECT_EQ(family->GetLot(), 3);
    EXPECT_EQ(family->GetMoney(), 2000);
    // No family record was written, so the refusal comes before anything reaches the file.
    EXPECT_EQ(file.CountResources(kFamilyTypeId), 0);

    // Without a house loaded, a lot without a family is refused unless it is being cleared.
    neighborhood.SetCurrentLot(0);
    EXPECT_EQ(neighborhood.EvictLot(file, 9, 0), -1);
}

TEST_F(NeighborhoodLotsTest, EvictionGivesTheFamilyItsFundsAndPropertyAsMoneyAndNoLot)
{
    Family* family = AddFamily(2, 1, 3);
    family->SetMoney(2000);
    family->SetPropertyValue(30000);
    PutGlobals(3, {.g26 = 1});
    // The kept object stays, the removed one goes; without clearing, the others stay.
    recording::State::sEvictionRules = {{0x901, WorldObjectImpl::kEvictionKeep}, {0x902, WorldObjectImpl::kEvictionRemove}};
    PlaceGeneric(1, 0x901);
    PlaceGeneric(2, 0x902);
    PlaceGeneric(3, 0x903);
    // The module is empty from here, so the objects found after the eviction were loaded from
    // house 3 by the eviction itself.
    SaveObjectsTo(3);

    ASSERT_EQ(neighborhood.EvictLot(file, 3, 0), 0);
    // The family is looked up again by number, so the checks do not rely on the pointer taken
    // before the house was loaded.
    Family* after = neighborhood.GetFamilyByNumber(2);
    ASSERT_NE(after, nullptr);
    // 2000 + 30000 = 32000, and the property value drops to 0 so that it is not counted a second
    // time.
    EXPECT_EQ(after->GetMoney(), 32000);
    EXPECT_EQ(after->GetPropertyValue(), 0);
    EXPECT_EQ(after->GetLot(), 0);
    EXPECT_EQ(globals->GetTotalFunds(), 0);
    EXPECT_EQ(globals->GetGlobal(26), 0);
    EXPECT_EQ(neighborhood.GetCurrentLot(), 3);   // the house stays loaded
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_NE(module.GetObjectById(3), nullptr);
    EXPECT_EQ(gGameFlowFlags.evictionWord, 0u);
}

TEST_F(NeighborhoodLotsTest, ClearingALotKeepsProtectedTilesAndTheirObjectsAndCapsTheMoney)
{
    Family* family = AddFamily(2, 1, 3);
    // Together 990000 + 30000 = 1020000, which is above the limit of 999999 expected below.
    family->SetMoney(990000);
    family->SetPropertyValue(30000);
    PutGlobals(3, {});
    // Each tile starts with floor 5, so a 0 afterwards can only come from the clearing.
    for (s32 y = 0; y < rooms.GetHeight(); ++y)
        for (s32 x = 0; x < rooms.GetWidth(); ++x)
            rooms.SetFloor(TileLocation(x, y, 1), 5);
    // Flag 0x20 marks the tile as protected; it is the only difference between this tile and the
    // cleared one at (6, 6).
    rooms.SetTileFlags(TileLocation(4, 4, 1), 0x20);
    RecordingObject* onProtected = PlaceGeneric(1, 0x901);
    // Fine positions count 16 units to a tile, so 64 is the start of tile 4.
    onProtected->SetFinePosition(4 * 16, 4 * 16);
    // No eviction rules are set in this test, so the tile under each object decides whether it
    // stays.
    RecordingObject* elsewhere = PlaceGeneric(2, 0x902);
    elsewhere->SetFinePosition(6 * 16, 6 * 16);
    SaveObjectsTo(3);

    // The last argument of 1 asks for clearing; with 0 an object without a rule would stay, as in
    // the test before.
    ASSERT_EQ(neighborhood.EvictLot(file, 3, 1), 0);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(2)->GetMoney(), 999999);
    EXPECT_NE(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_EQ(rooms.GetFloor(TileLocation(4, 4, 1)), 5);
    EXPECT_EQ(rooms.GetFloor(TileLocation(6, 6, 1)), 0);
    EXPECT_EQ(rooms.GetFloor(TileLocation(0, 0, 1)), 5);   // the outermost ring is not the lot's
}

} // namespace neighborhoodlots_test
