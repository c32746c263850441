// The game flow's neighbourhood and player operations: choosing the lot from player 1's household, the
// players' persons and ports, the create-a-character records, letting go of the players, and loading the
// default neighbourhood through the real neighbourhood file.
#include "flow_fixture.h"

#include "camera/lotcamera.h"

#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "modes/gameflowshared.h"
#include "simulator/world/lotflowstate.h"
#include "lot/houserating.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"

namespace gameflow_players_test {

using flowtest::FlowTest;

// Drives GameFlow's player set-up, create-a-character records and neighbourhood loading on a
// neighbourhood, file and record set owned by the fixture. A test puts its input into the globals
// (flow flags, play words, start settings), calls a GameFlow operation and reads the outcome from
// the globals, the neighbourhood or the records. Household numbers link the steps: a family made
// by Household is selected through familyWord or currentFamily. The two start settings are
// file-level variables so that lambdas without captures can read them.
s32 sStartLot = 4;
const char* sStartFile = nullptr;

class FlowPlayersTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        gNeighborhood = &neighborhood;
        gNghResFile = &file;
        gGameFlowFlags = GameFlowFlags{};
        gGameFlow.freePlay = 1;
        gTheGameRegistry.GetPlayWords().Reset();
        gTheGameRegistry.SetCurrentLot(-1);
        // UI variables such as PlayerNumber are global, so the store is rebuilt to keep one test's
        // values out of the next.
        UIDB::Destroy();
        UIDB::Create();
        sStartLot = 4;
        sStartFile = nullptr;
        // The lambdas read the variables when they are called, so a test can change sStartLot or
        // sStartFile later without installing the settings again.
        GameFlow::Get().SetStartSettings({[] { return sStartFile; }, [] { return sStartLot; }});
        // SetCakFamily and SetCakPerson write into this object, which the tests then read
        // directly.
        GameFlow::Get().SetCakData(&cak);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so they are cleared before the members are
        // destroyed.
        gNeighborhood = nullptr;
        gNghResFile = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        gGameFlow.freePlay = 0;
        // The rating is a local of the test body and no longer exists here, so its address must
        // not stay behind.
        gLotFlowState.rating = nullptr;
        gTheGameRegistry.GetPlayWords().Reset();
        gTheGameRegistry.SetCurrentLot(-1);
        UIDB::Destroy();
        UIDB::Create();
        FlowTest::TearDown();
    }
    // A household with the persons given as members, each with a neighbour record.
    Family* Household(std::initializer_list<u32> persons, s32 lot = 0)
    {
        Family* family = neighborhood.CreateFamily();
        family->SetLot(lot);
        for (u32 person : persons) {
            Neighbor* neighbor = new Neighbor();
            // Ids start at 1 and equal the slot number. In an empty neighbourhood Household({101,
            // 202}) gives person 101 id 1 and person 202 id 2, the neighbour id that the
            // two-player test expects.
            const s32 id = neighborhood.GetNeighborSlotCount() + 1;
            neighbor->SetId(s16(id));
            neighbor->SetPersonId(person);
            neighborhood.SetNeighborSlot(id, neighbor);
            EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
        }
        return family;
    }

    Neighborhood neighborhood;
    NghResFile   file;
    CakData      cak;
};

TEST_F(FlowPlayersTest, TheLotComesFromPlayerOnesHouseholdOrTheStartLotOrTheStoryLot)
{
    struct Case {
        const char* name;
        bool  hasFamily;
        s32   familyLot;
        bool  movedIn;
        u32   freePlay;
        s32   startLot;
        s32   lot;            // the registry's current lot afterwards
        // Expected to be 1 when a homeless household is given the start lot, or when a housed one
        // has its moved-in bit set; otherwise 0.
        u32   houseLoad;
        s16   storyLot;       // the neighbourhood's story lot afterwards
    };
    // A household's own lot beats the start lot: lot 6 with start lot 4 gives 6. The story-mode
    // rows without a housed family end on lot 9, even the last one, whose start lot is 3. The
    // story lot equals the chosen lot in story mode and stays 0 in free play.
    const Case cases[] = {
        {"homeless household takes the start lot", true, 0, false, 1, 4, 4, 1, 0},
        {"homeless household, start lot out of range", true, 0, false, 1, 17, 17, 0, 0},
        {"homeless household in story mode, no start lot", true, 0, false, 0, 0, 9, 0, 9},
        {"housed household, free play, moved in", true, 6, true, 1, 4, 6, 1, 0},
        {"housed household, free play, settled", true, 6, false, 1, 4, 6, 0, 0},
        {"housed household in story mode, moved in", true, 6, true, 0, 4, 6, 0, 6},
        {"no household, free play", false, 0, false, 1, 3, 3, 0, 0},
        {"no household, story mode", false, 0, false, 0, 3, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once for the whole table, so the previous row's household has to be
        // removed here.
        neighborhood.Clear();
        neighborhood.SetValue(kValueLastLot, 0);
        neighborhood.SetValue(kValueTutorialHouse, 0);
        gTheGameRegistry.GetPlayWords().Reset();
        // The flag starts at 7 and the house number below at 99, values no row expects, so a match
        // proves that SetUpPlayers wrote them.
        gTheGameRegistry.GetPlayWords().houseLoadFlag = 7;
        gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber] = 99;
        gGameFlow.freePlay = c.freePlay;
        sStartLot = c.startLot;
        Family* family = nullptr;
        if (c.hasFamily) {
            family = Household({101}, c.familyLot);
            // Bit 2 is the moved-in mark; it alone separates the two free-play rows with lot 6,
            // which expect a house load of 1 and 0.
            family->SetFlagBit(2, c.movedIn ? 1 : 0);
            gTheGameRegistry.GetPlayWords().familyWord[0] = family->GetNumber();
        }

        GameFlow::Get().SetUpPlayers();

        EXPECT_EQ(gTheGameRegistry.GetCurrentLot(), c.lot);
        EXPECT_EQ(gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber], u32(c.lot))
            << "the live-mode start loads the same house, whichever road set the players up";
        EXPECT_EQ(gTheGameRegistry.GetPlayWords().houseLoadFlag, c.houseLoad);
        EXPECT_EQ(gTheGameRegistry.GetPlayWords().playersReady, 1u);
        EXPECT_EQ(neighborhood.GetValue(kValueLastLot), c.lot) << "the lot is handed to the neighbourhood";
        EXPECT_EQ(neighborhood.GetValue(kValueTutorialHouse), c.storyLot);
        if (family && c.familyLot == 0) {
            // Among homeless households, a house load of 1 means the start lot was given. Start
            // lot 17 becomes the current lot but the family keeps 0, and in story mode it also
            // keeps 0 while the current lot is 9.
            EXPECT_EQ(family->GetLot(), c.houseLoad ? c.startLot : 0) << "only a lot in 1..16 is given";
        }
    }
}

TEST_F(FlowPlayersTest, AHouseholdGivenItsLotIsWrittenBackToTheNeighbourhoodFile)
{
    Family* family = Household({101}, 0);
    gTheGameRegistry.GetPlayWords().familyWord[0] = family->GetNumber();
    // Creating the household writes nothing to the file, so the record found afterwards comes from
    // SetUpPlayers, which gives the homeless family start lot 4.
    ASSERT_EQ(file.FindResource(kFamilyTypeId, s16(family->GetNumber()), nullptr), nullptr);
    GameFlow::Get().SetUpPlayers();
    EXPECT_NE(file.FindResource(kFamilyTypeId, s16(family->GetNumber()), nullptr), nullptr);
}

TEST_F(FlowPlayersTest, BothPlayersPersonsAreRecordedAndPlayerTwoOnlyInATwoPlayerGame)
{
    Family* family = Household({101, 202});
    // The family is selected by currentFamily here, and each player's index picks the member:
    // index 0 is person 101, index 1 is person 202.
    gGameFlowFlags.currentFamily = family->GetNumber();
    gGameFlowFlags.playerRef[0].index = 0;
    gGameFlowFlags.playerRef[1].index = 1;

    GameFlow::Get().SetUpPlayers();
    // Player 2's index is already set at this first call, so the empty record below depends on
    // twoPlayer alone.
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(0).personId, 101u);
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(1).personId, 0u) << "one-player game";

    gGameFlowFlags.twoPlayer = 1;
    GameFlow::Get().SetUpPlayers();
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(0).personId, 101u);
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(1).personId, 202u);
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(1).neighborId, 2);
}

TEST_F(FlowPlayersTest, TheSetUpMakesEachPlayersLotCameraOnceAndResetsItsControl)
{
    ASSERT_EQ(LotCamera::ForPlayer(0), nullptr);
    GameFlow::Get().SetUpPlayers();
    LotCamera* first = LotCamera::ForPlayer(0);
    LotCamera* second = LotCamera::ForPlayer(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first, gTheGameRegistry.GetPlayerLotView(0).camera) << "the registry's view owns it";
    EXPECT_EQ(first->GetPlayer(), 0);
    EXPECT_EQ(second->GetPlayer(), 1);
    // Mode 0 differs from the expected 1, so the second set-up must have reset it on the same
    // camera.
    first->SetControlMode(0);
    GameFlow::Get().SetUpPlayers();
    EXPECT_EQ(LotCamera::ForPlayer(0), first) << "kept";
    EXPECT_EQ(first->GetControlMode(), 1) << "its control reset";
}

TEST_F(FlowPlayersTest, PlayerTwoWithoutAPortTakesTheFirstOtherConnectedController)
{
    gGameFlowFlags.twoPlayer = 1;
    EPlayerPorts::Release(1);
    // Player 1 moves to port 1 so that the search has to pass both an unplugged port and one in
    // use before it reaches port 2.
    EPlayerPorts::Assign(0, 1);
    Disconnect(0);
    Sample();
    GameFlow::Get().SetUpPlayers();
    ASSERT_TRUE(EPlayerPorts::IsAssigned(1));
    EXPECT_EQ(EPlayerPorts::GetPort(1), 2) << "port 0 is disconnected and port 1 is player 1's";

    EPlayerPorts::Release(1);
    gGameFlowFlags.twoPlayer = 0;
    GameFlow::Get().SetUpPlayers();
    EXPECT_FALSE(EPlayerPorts::IsAssigned(1)) << "no port is taken in a one-player game";
}

TEST_F(FlowPlayersTest, ResettingThePlayersClearsTheirRecordsAndResetsTheRating)
{
    HouseRating rating;
    ModelStats stats;
    // 250 models give a fire code usage of 0.5, so the zeros after the reset differ from what was
    // there before.
    stats.models = 250;
    rating.Rate(stats, 0);
    ASSERT_FLOAT_EQ(rating.GetFireCodeUsage(), 0.5f);
    gLotFlowState.rating = &rating;
    Family* family = Household({101});
    gGameFlowFlags.currentFamily = family->GetNumber();
    GameFlow::Get().SetUpPlayers();
    ASSERT_EQ(GameFlow::Get().GetPlayerRecord(0).personId, 101u);
    GameFlow::Get().loadChoice = 2;

    GameFlow::Get().ResetPlayers();
    EXPECT_EQ(rating.GetModels(), 0) << "the rating is reset";
    EXPECT_EQ(rating.GetFireCodeUsage(), 0.0f);
    EXPECT_EQ(GameFlow::Get().GetPlayerRecord(0).personId, 0u);
    EXPECT_EQ(GameFlow::Get().loadChoice, 0);
    EXPECT_EQ(gTheGameRegistry.GetPlayWords().playersReady, 0u);
}

TEST_F(FlowPlayersTest, ReleasingTheSelectionLeavesNoLotAndNoCurrentFamily)
{
    gTheGameRegistry.SetCurrentLot(5);
    gGameFlowFlags.currentFamily = 3;
    GameFlow::Get().ReleaseNeighborhoodSelection();
    // No lot is -1 because 0 already means a homeless family; no family is 0 because household
    // numbers start at 1.
    EXPECT_EQ(gTheGameRegistry.GetCurrentLot(), -1);
    EXPECT_EQ(gGameFlowFlags.currentFamily, 0);
}

TEST_F(FlowPlayersTest, AHouseholdFillsTheCreateACharacterRecordsInMemberOrder)
{
    Family* family = Household({101, 202});
    EXPECT_TRUE(GameFlow::Get().SetCakFamily(family->GetNumber()));
    EXPECT_EQ(cak.household, family->GetNumber());
    EXPECT_EQ(cak.records[0].personId, 101u);
    EXPECT_EQ(cak.records[1].personId, 202u);
    EXPECT_EQ(cak.records[1].member, 1);
    EXPECT_EQ(cak.records[1].family, family->GetNumber());
    // Records beyond the last member are left empty, which a person id of 0 marks.
    EXPECT_EQ(cak.records[2].personId, 0u);
    EXPECT_EQ(cak.personIds[1], 202u);

    // A failed lookup still empties the records, so the earlier household does not survive a false
    // answer.
    EXPECT_FALSE(GameFlow::Get().SetCakFamily(99)) << "no such household";
    EXPECT_EQ(cak.records[0].personId, 0u) << "the records are emptied";
}

TEST_F(FlowPlayersTest, APersonRecordComesFromThePersonIdOrFromThePlayersFamily)
{
    // Creation order matters: the first family gets number 1, which is the fallback used below for
    // player 1.
    Household({101, 102});                       // household 1: player 1's default
    Family* second = Household({201, 202, 203});
    gTheGameRegistry.GetPlayWords().familyWord[1] = second->GetNumber();

    // With a person id given, the second argument only names the record to fill: person 202 is
    // member 1 of the household but goes into record 3.
    EXPECT_TRUE(GameFlow::Get().SetCakPerson(202, 3));
    EXPECT_EQ(cak.records[3].personId, 202u);
    EXPECT_EQ(cak.personIds[3], 202u);

    UIDB::SetInt("PlayerNumber", 0);
    // With -1 the second argument picks both the record and the member, and PlayerNumber picks
    // whose family is used. Record 1 of household {101, 102} therefore gets person 102, and record
    // 2 of player 2's family gets 203.
    EXPECT_TRUE(GameFlow::Get().SetCakPerson(-1, 1)) << "player 1 without a family word: household 1";
    EXPECT_EQ(cak.records[1].personId, 102u);

    UIDB::SetInt("PlayerNumber", 1);
    EXPECT_TRUE(GameFlow::Get().SetCakPerson(-1, 2));
    EXPECT_EQ(cak.records[2].personId, 203u);

    EXPECT_FALSE(GameFlow::Get().SetCakPerson(999, 0));
    EXPECT_EQ(cak.records[0].personId, 0u);
    EXPECT_FALSE(GameFlow::Get().SetCakPerson(101, 4)) << "records 0..3 only";
}

TEST_F(FlowPlayersTest, TheDefaultNeighbourhoodIsNotLoadedWithoutAFileNameOrAReadableFile)
{
    // The fixture sets free play, for which a completed load marks 0; the 1 still found at the end
    // shows that neither attempt got that far.
    neighborhood.SetValue(kValueTutorialStage, 1);
    EXPECT_FALSE(GameFlow::Get().LoadDefaultNeighborhood().ok) << "no file name";
    sStartFile = "MISSING.NGH";
    EXPECT_FALSE(GameFlow::Get().LoadDefaultNeighborhood().ok) << "nothing on the disc";
    EXPECT_EQ(neighborhood.GetValue(kValueTutorialStage), 1) << "the neighbourhood was not touched";
}

TEST_F(FlowPlayersTest, ReloadingMarksStoryModeFromTheFreePlayFlag)
{
    // Story mode comes first, then free play, so the mark must go to 1 and back to 0; a reload
    // that left it alone would fail.
    gGameFlow.freePlay = 0;
    ASSERT_TRUE(GameFlow::Get().ReloadNeighborhood());
    EXPECT_EQ(neighborhood.GetValue(kValueTutorialStage), 1);
    gGameFlow.freePlay = 1;
    ASSERT_TRUE(GameFlow::Get().ReloadNeighborhood());
    EXPECT_EQ(neighborhood.GetValue(kValueTutorialStage), 0);
    gNghResFile = nullptr;
    EXPECT_FALSE(GameFlow::Get().ReloadNeighborhood());
}

} // namespace gameflow_players_test
