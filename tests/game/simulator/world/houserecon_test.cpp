// The house operations: the type lists, buying and moving in, eviction with its refund and marks,
// bulldozing, the scenario reset of families, neighbours and live objects, and the neighbour order of the
// relationship screens.
#include "house_fixture.h"

#include "simulator/people/motives.h"
#include "simulator/world/cakprogress.h"
#include "../../support/room_builders.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

namespace houserecon_test {

using namespace housetest;

// Runs the house operations against a neighborhood file and checks the outcome in the file as well
// as in the live objects. The operations take a zero-based index, while the file and a family's
// lot use the house number, so index 4 is house 5. A typical test stores the house's globals and
// contents, runs one operation, then unpacks the stored block again to see what was written. Some
// tests also point gWorldGlobals or gRoomManager at local objects, and these pointers must be
// cleared before the locals go away.
constexpr u32 kKept = 0x81E6BEF9;        // on the kept list
constexpr u32 kDiscarded = 0x24C95F99;   // on the kind-4 discard list

class HouseReconTest : public HouseTest {
protected:
    // House 5 (index 4): worth C 1000 + B 2000 + A 10000 x 0.7 = 10000, and its type index.
    void PutHouseFive(const std::vector<TypeEntry>& types)
    {
        PutGlobals(5, {.a = 10000, .b = 2000, .c = 1000});
        PutContents(5, types);
    }
};

// Given to HouseRecon::SetHooks as its first hook to switch free items on.
u32 FreeItemsOn() { return 1; }

// Gives person types a character description.
class Described : public DescriptionSource {
public:
    // Returns the address of a member, so a Described object must outlive its use as a description
    // source.
    KinDescription* GetDescription() override { return &description; }
    KinDescription  description = {};
};

TEST_F(HouseReconTest, TypeListsAnswerForTheirMembersOnly)
{
    // The answer is 0 for a type on the kept list and 1 for one that is not, the reverse of
    // IsDiscardedType, where 1 means listed.
    EXPECT_EQ(HouseRecon::IsKeptType(kKept), 0u);
    EXPECT_EQ(HouseRecon::IsKeptType(0x1CD89442), 0u);
    EXPECT_EQ(HouseRecon::IsKeptType(kDiscarded), 1u);
    EXPECT_EQ(HouseRecon::IsDiscardedType(kDiscarded), 1u);
    EXPECT_EQ(HouseRecon::IsDiscardedType(0x8B519FA6), 1u);
    EXPECT_EQ(HouseRecon::IsDiscardedType(kKept), 0u);
}

TEST_F(HouseReconTest, MovingIntoAnAffordableHouseLeavesMoneyMinusValueAndKeepsTheFamilysPersons)
{
    AddType({.typeId = 0x700, .kind = 2});
    AddType({.typeId = 0x701, .kind = 2});
    PutHouseFive({{0x700, 1, 2}, {0x701, 2, 2}});
    file.SetCurrentHouse(5);
    // Both person types start out discarded. Only 0x700 belongs to the family that moves in, so
    // only its mark may be lifted.
    Put(file, kDumpTypeId, 1, Dump({0x700, 0x701}));
    Family* family = AddFamily(3);
    family->AddMember(0x700);
    family->SetMoney(15000);

    // 15000 less the house's worth of 10000. This only calculates: MoveFamilyIn below still starts
    // from the full 15000.
    EXPECT_EQ(HouseRecon::GetMoneyAfterPurchase(4, family), 5000);
    ASSERT_EQ(HouseRecon::MoveFamilyIn(4, family), 1);
    EXPECT_EQ(family->GetMoney(), 5000);
    EXPECT_EQ(family->GetLot(), 5);
    EXPECT_NE(file.FindResource(kFamilyTypeId, 3, nullptr), nullptr);
    EXPECT_EQ(StoredDump(5), std::vector<u32>{0x701});   // the member's type is no longer discarded
}

TEST_F(HouseReconTest, AnUnaffordableHouseIsRefusedUnlessFreeItemsLeaveTheFamilyNothing)
{
    PutHouseFive({});
    Family* family = AddFamily(3);
    // One short of the worth of 10000. The -1 below means that the family cannot pay; it is not a
    // balance.
    family->SetMoney(9999);
    EXPECT_EQ(HouseRecon::GetMoneyAfterPurchase(4, family), -1);
    // A refusal must change nothing: the family keeps its money and stays without a lot.
    EXPECT_EQ(HouseRecon::MoveFamilyIn(4, family), 0);
    EXPECT_EQ(family->GetLot(), 0);
    EXPECT_EQ(family->GetMoney(), 9999);

    // With free items on, the same family gets in with 9999 and ends at 0, not at -1.
    HouseRecon::SetHooks({&FreeItemsOn, nullptr});
    ASSERT_EQ(HouseRecon::MoveFamilyIn(4, family), 1);
    EXPECT_EQ(family->GetMoney(), 0);
    EXPECT_EQ(family->GetLot(), 5);

    // An occupied lot refuses another family.
    Family* other = AddFamily(4);
    // Far more than the house costs, so only the occupied lot can be the reason for the refusal.
    other->SetMoney(900000);
    EXPECT_EQ(HouseRecon::MoveFamilyIn(4, other), 0);
    EXPECT_EQ(other->GetMoney(), 900000);
}

TEST_F(HouseReconTest, EvictionRefundsTheValueCappedMarksDiscardablesButNeverKeptTypes)
{
    AddType({.typeId = 0x600, .kind = 1});
    AddType({.typeId = kKept, .kind = 1});
    AddType({.typeId = 0x602, .kind = 8});
    PutHouseFive({{0x600, 1, 1}, {kKept, 2, 1}, {0x602, 3, 8}});
    Family* family = AddFamily(3, 1, 5);
    // Adding the worth of 10000 gives 1005000, which is cut to the limit of 999999.
    family->SetMoney(995000);
    family->SetPropertyValue(40000);
    WorldGlobals live;
    // Differs from the 2000 stored for the house, so a write to the live globals instead of the
    // stored ones would show.
    live.SetValueB(777);
    gWorldGlobals = &live;

    EXPECT_EQ(HouseRecon::EvictFamily(4), 1);
    // The pointer refers to a local object, so it is reset before the test can end.
    gWorldGlobals = nullptr;
    EXPECT_EQ(family->GetMoney(), 999999);
    EXPECT_EQ(family->GetLot(), 0);
    EXPECT_EQ(family->GetPropertyValue(), 0);
    // 0x600 and the kept type have the same kind, and only the kept list saves the second from the
    // mark. Kind 8 is not marked.
    EXPECT_EQ(StoredDump(5), std::vector<u32>{0x600});
    // Eviction clears value B in the stored globals and leaves A alone, so the empty house is
    // worth less than before.
    EXPECT_EQ(StoredGlobals(5)->GetValueB(), 0u);
    EXPECT_EQ(StoredGlobals(5)->GetValueA(), 10000u);
    EXPECT_EQ(live.GetValueB(), 777u);   // the live globals are not the house's
    EXPECT_NE(file.FindResource(kFamilyTypeId, 3, nullptr), nullptr);
    // Eviction has set the family's lot to 0, so a refund for this house finds nobody and returns
    // 0.
    EXPECT_EQ(HouseRecon::RefundFamily(4, 100), 0);   // no family on the lot any more
}

TEST_F(HouseReconTest, ThePristineEvictionDiscardsByItsOwnRules)
{
    AddType({.typeId = kDiscarded, .kind = 4});
    AddType({.typeId = 0x604, .kind = 4});
    AddType({.typeId = 0x634, .kind = 34});
    AddType({.typeId = 0x603, .kind = 3});
    AddType({.typeId = kKept, .kind = 2});
    PutHouseFive({{kDiscarded, 1, 4}, {0x604, 2, 4}, {0x634, 3, 34}, {0x603, 4, 3}, {kKept, 5, 2}});
    Family* family = AddFamily(3, 1, 5);
    family->SetMoney(100);
    // Switches eviction to its other set of rules. Of the two types of kind 4 only the one on the
    // discard list is marked, and kind 34 is marked without being on it. Kind 3 and the kept type
    // stay.
    gGameFlowFlags.pristineReset = 1;

    EXPECT_EQ(HouseRecon::EvictFamily(4), 1);
    EXPECT_EQ(family->GetMoney(), 100 + 10000);
    EXPECT_EQ(StoredDump(5), (std::vector<u32>{kDiscarded, 0x634}));

    // Without the refund the family on the lot gets nothing.
    family->SetLot(5);
    // The second argument of 0 turns the refund off. The family was put back on the lot by hand,
    // so the unchanged 10100 is not merely due to an empty lot.
    EXPECT_EQ(HouseRecon::EvictAndDiscard(4, 0), 1);
    EXPECT_EQ(family->GetMoney(), 10100);
}

TEST_F(HouseReconTest, BulldozingLeavesProtectedTilesAndTheLiveRoomsUntouched)
{
    AddType({.typeId = 0x600, .kind = 0});
    AddType({.typeId = 0x610, .kind = 10});
    PutHouseFive({{0x600, 1, 0}, {0x610, 2, 10}});
    RoomManager source;   // the house's arrays, saved into its chunks
    for (s32 y = 0; y < source.GetHeight(); ++y)
        for (s32 x = 0; x < source.GetWidth(); ++x) {
            // Each tile starts with floor 7, so a 0 read later can only come from the bulldozer.
            source.SetFloor(TileLocation(x, y, 1), 7);
            source.SetTileWalls(TileLocation(x, y, 1), roomtest::Walls(3, 0, 3, 0));   // a wall on every x edge
        }
    // A wall between two protected tiles stays; walls shared with a bulldozed tile go with it.
    source.SetTileFlags(TileLocation(5, 5, 1), 0x20);
    source.SetTileFlags(TileLocation(6, 5, 1), 0x20);
    // Flag 0x10 does not protect a tile as 0x20 does: this one loses its floor and walls below.
    source.SetTileFlags(TileLocation(6, 6, 1), 0x10);
    // The arrays go into the chunks of the current house, so house 5 must be selected before they
    // are written.
    file.SetCurrentHouse(5);
    ASSERT_EQ(source.StreamArrays(file), 0);
    RoomManager live;
    // A floor unlike the 7 in the house's own arrays, on a tile that gets bulldozed there. It must
    // still be 9 at the end, as the operation works on the stored arrays only.
    live.SetFloor(TileLocation(6, 6, 1), 9);
    gRoomManager = &live;

    HouseRecon::BulldozeLot(4);
    gRoomManager = nullptr;
    // Must come before LoadArrays below: StoredDump drops the contents in memory, unpacks the
    // stored block and leaves house 5 selected, so the arrays are read from what was really saved.
    EXPECT_EQ(StoredDump(5), std::vector<u32>{0x600});
    RoomManager after;
    after.LoadArrays(file, 97);
    EXPECT_EQ(after.GetFloor(TileLocation(5, 5, 1)), 7);
    const TileWalls kept = after.GetTileWalls(TileLocation(5, 5, 1));
    // Tile (5, 5) began with two walls. The one shared with protected (6, 5) is left; the one
    // shared with bulldozed (4, 5) is gone.
    EXPECT_EQ(kept.edges, TileWalls::kEdge4);
    EXPECT_EQ(kept.GetEdgePattern(TileWalls::kEdge4), 3);
    EXPECT_EQ(after.GetFloor(TileLocation(6, 6, 1)), 0);
    EXPECT_FALSE(after.GetTileWalls(TileLocation(6, 6, 1)).HasAnyEdge());
    EXPECT_EQ(after.GetFloor(TileLocation(0, 0, 1)), 7);   // the outermost ring is left
    EXPECT_EQ(after.GetFloor(TileLocation(38, 20, 1)), 7);
    // Bulldozing clears A as well as B, where eviction clears only B. C stays at 1000.
    EXPECT_EQ(StoredGlobals(5)->GetValueA(), 0u);
    EXPECT_EQ(StoredGlobals(5)->GetValueB(), 0u);
    EXPECT_EQ(StoredGlobals(5)->GetValueC(), 1000u);
    EXPECT_EQ(live.GetFloor(TileLocation(6, 6, 1)), 9);
}

TEST_F(HouseReconTest, ANeighborhoodWithoutFamiliesResetsAndNamedFamiliesOneToFourKeepTheirNames)
{
    // The reset reads and writes the neighbour records: a neighbourhood has them even without families.
    ASSERT_EQ(neighborhood.SaveNeighbors(file, 97), 0);
    // No family has been saved yet, and the reset still counts as a success.
    EXPECT_EQ(HouseRecon::ResetNeighborhoodToPristine(), 1);

    // Saves a family straight into the file, where the reset looks for it. The lambda returns
    // nothing because ASSERT_EQ needs a void function.
    auto put = [this](s32 number, s32 lot, const char16_t* name) {
        Family family;
        family.SetNumber(number);
        family.SetLot(lot);
        family.SetMoney(500);
        family.SetNameString(RefWString(name));
        ASSERT_EQ(family.Save(file), 1);
    };
    put(2, 3, u"Second");
    put(7, 14, u"Seventh");
    put(8, 5, u"Eighth");
    put(9, 0, u"Ninth");
    EXPECT_EQ(HouseRecon::ResetNeighborhoodToPristine(), 1);
    auto name = [this](s32 number) {
        Family family;
        family.Load(file, number);
        // The text is copied before the local family it belongs to is destroyed.
        return std::u16string(family.GetNameString().CStr());
    };
    // Number 2 lies within one to four, so the name survives. The others are named after their
    // lot, not their number: family 8 on lot 5 becomes house05.
    EXPECT_EQ(name(2), u"Second");
    // Loading turns a "#key" name into its key (no text lookup is registered here).
    EXPECT_EQ(name(7), u"freeplay2");
    EXPECT_EQ(name(8), u"house05");
    EXPECT_EQ(name(9), u"house00");
}

TEST_F(HouseReconTest, ProgressFamiliesLoseTheirValuesUnlessScenarioFamilies)
{
    auto put = [this](s32 number) {
        CakProgress family;
        family.SetNumber(number);
        family.SetLot(6);
        family.SetMoney(700);
        family.SetPropertyValue(800);
        ASSERT_EQ(family.Save(file), 1);
    };
    // 11 and 21 are saved with equal values, so the number alone decides which of them is cleared.
    put(11);
    put(21);
    ASSERT_EQ(neighborhood.SaveNeighbors(file, 97), 0);
    ASSERT_EQ(HouseRecon::ResetNeighborhoodToPristine(), 1);
    for (const auto& [number, kept] : {std::pair{11, false}, std::pair{21, true}}) {
        CakProgress family;
        // Loaded as CakProgress again, because its chunk id differs from that of a plain family
        // with the same number.
        family.Load(file, number);
        EXPECT_EQ(family.GetLot(), kept ? 6 : 0) << number;
        EXPECT_EQ(family.GetMoney(), kept ? 700 : 0) << number;
        EXPECT_EQ(family.GetPropertyValue(), kept ? 800 : 0) << number;
    }
}

TEST_F(HouseReconTest, NeighborsAreResetAndSavedBack)
{
    Neighbor* a = AddPerson(0x801);
    Neighbor* b = AddPerson(0x802);
    a->GetRelationshipTable().Set(u32(b->GetId()), 0, 40);
    // Two values are stored towards b. The reset keeps the first, 40, and turns the second, 55,
    // into 0.
    a->GetRelationshipTable().Set(u32(b->GetId()), 1, 55);
    b->GetRelationshipTable().Set(u32(a->GetId()), 0, 30);
    // 3.0 is neither of the results expected later, so a motive the reset skipped would be
    // noticed.
    for (u32 i = 0; i < Motives::kMotives; ++i)
        a->GetMotives().motives[i] = a->GetMotives().lastTick[i] = 3.0f;
    ASSERT_EQ(neighborhood.SaveNeighbors(file, 97), 0);
    // Taken before the reset, because the neighbors are looked up by id in a second neighborhood
    // afterwards.
    const s16 aId = a->GetId();
    const s16 bId = b->GetId();

    ASSERT_EQ(HouseRecon::ResetNeighbors(), 1);   // the records are loaded anew
    // A separate neighborhood reads the file, which shows that the reset was saved and not just
    // made in memory.
    Neighborhood reloaded;
    ASSERT_EQ(reloaded.LoadNeighbors(file), 0);
    Neighbor* ra = reloaded.GetNeighborById(aId);
    Neighbor* rb = reloaded.GetNeighborById(bId);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->GetRelationshipTable().Get(u32(rb->GetId()), 0), 40u);
    EXPECT_EQ(ra->GetRelationshipTable().Get(u32(rb->GetId()), 1), 0u);
    EXPECT_EQ(rb->GetRelationshipTable().Count(u32(ra->GetId())), 1);
    for (u32 i = 0; i < Motives::kMotives; ++i) {
        // Motives 5 to 9 and those from 13 on restart at 20, the others at 0; the last-tick values
        // get the same numbers.
        const f32 expected = (i >= 5 && i <= 9) || i >= 13 ? 20.0f : 0.0f;
        EXPECT_EQ(ra->GetMotives().motives[i], expected) << i;
        EXPECT_EQ(ra->GetMotives().lastTick[i], expected) << i;
    }
}

TEST_F(HouseReconTest, TheResetRemovesScenarioObjectsAndResetsTheOthers)
{
    WorldGlobals live;
    live.SetFunds(5000);
    gWorldGlobals = &live;
    neighborhood.SetCurrentLot(3);
    records.push_back(std::make_unique<std::vector<u8>>(objmtest::TypeSpec{.typeId = 0x950, .kind = 4}.Record()));
    std::vector<u8>& record = *records.back();
    // The high byte comes first: 0x01 and 0x23 are read as 0x0123, which object 2 must show in
    // data field 41 after the reset. The bytes are changed before the type is registered.
    record[76] = 0x01;   // second value 0x0123
    record[77] = 0x23;
    record[117] = 5;     // five attributes
    database.AddType(record.data(), "type", "file", nullptr, 1, nullptr);
    PlaceGeneric(1, HouseRecon::kScenarioScriptTypeId);
    RecordingObject* reset = PlaceGeneric(2, 0x950);
    // Data field 0 is not part of the reset, so the 77 must survive it.
    reset->SetObjectData(0, 77);
    PlaceGeneric(3, 0x951)->SetObjectData(59, 30);
    PlaceGeneric(4, 0x3FD182D0);

    ASSERT_EQ(HouseRecon::ResetNeighborhoodToPristine(), 1);
    gWorldGlobals = nullptr;
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(module.GetObjectById(3), nullptr);
    EXPECT_EQ(module.GetObjectById(4), nullptr);
    // The same pointer is expected: object 2 is reset where it stands, not deleted and made again.
    ASSERT_EQ(module.GetObjectById(2), reset);
    EXPECT_EQ(reset->GetObjectData(0), 77);
    EXPECT_EQ(reset->GetObjectData(41), 0x0123);
    ASSERT_EQ(reset->GetAttributeCount(), 5);
    for (s32 i = 0; i < 5; ++i)
        EXPECT_EQ(reset->GetAttribute(i), 0) << i;
    EXPECT_EQ(reset->GetObjectData(8) & 0x4000, 0);
    // The log is searched for the two calls without checking their order or how often they were
    // made.
    EXPECT_NE(std::find(reset->log.begin(), reset->log.end(), "ResetRunnerState"), reset->log.end());
    EXPECT_NE(std::find(reset->log.begin(), reset->log.end(), "RefreshTile"), reset->log.end());
    EXPECT_EQ(live.GetTotalFunds(), 0);
}

TEST_F(HouseReconTest, CurrentFamilyMembersComeFirstEvenWithALowerRelationship)
{
    Neighbor* viewer = AddPerson(0x900);
    Neighbor* member = AddPerson(0x901);
    Neighbor* friendly = AddPerson(0x902);
    Neighbor* stranger = AddPerson(0x903);
    Family* current = AddFamily(2);
    current->AddMember(0x901);
    // Makes family 2 the current one; of the three neighbors only member is on its list.
    gGameFlowFlags.currentFamily = 2;
    Described described;
    for (Neighbor* n : {member, friendly, stranger}) {
        // All three get the same family field, so it cannot be what puts member first.
        n->SetPersonData(Neighbor::kFieldFamily, 5);
        n->GetPersonType()->SetDescriptionSource(&described);
    }
    viewer->GetRelationshipTable().Set(u32(member->GetId()), 0, 10);
    viewer->GetRelationshipTable().Set(u32(friendly->GetId()), 0, 90);
    viewer->GetRelationshipTable().Set(u32(stranger->GetId()), 0, 50);
    RecordingPerson* selected = PlacePerson(1, 0x900);
    // Links the selected person to viewer, whose relationship values then decide the order for
    // player 0.
    selected->SetNeighborId(viewer->GetId());
    RegistrySelection::SetPlayerSelection(0, selected);

    // Member wins with 10 against 90, since belonging to the current family counts before the
    // relationship. Between the two outsiders the higher value comes first, 90 before 50.
    EXPECT_TRUE(HouseRecon::CompareNeighbors(0, member, friendly));
    EXPECT_FALSE(HouseRecon::CompareNeighbors(0, friendly, member));
    EXPECT_TRUE(HouseRecon::CompareNeighbors(0, friendly, stranger));
    // A null neighbor sorts ahead of a real one.
    EXPECT_TRUE(HouseRecon::CompareNeighbors(0, nullptr, friendly));
    std::vector<Neighbor*> known;
    HouseRecon::CollectKnownNeighbors(0, 0x900, known);
    // The collected list follows the same order as the comparisons above.
    EXPECT_EQ(known, (std::vector<Neighbor*>{member, friendly, stranger}));
    // The source is a local object, so the person types must let go of it before the test returns.
    for (Neighbor* n : {member, friendly, stranger})
        n->GetPersonType()->SetDescriptionSource(nullptr);
}

} // namespace houserecon_test
