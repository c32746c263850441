// The pre-game and player-name states: a one-player and a two-player new game through create-a-character
// (doubles at 10 and 11 that pop what a test tells them), entering live play behind the loading screen,
// free play's player-name screen and backing out of it, and the states the main game machine makes.
#include "pregame_fixture.h"

#include "flow/casstates.h"
#include "flow/changehousestate.h"
#include "flow/maingamestatemachine.h"
#include "flow/playernamestate.h"
#include "flow/pregamestate.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "ui/base/uidb.h"

namespace pregamestate_test {

using flowtest::PregameTest;

// The free-play screen as the player-name state sees it: it keeps what it was told and counts itself.
class RecordingFreePlayScreen : public FlowFreePlayScreen {
public:
    // The static count outlives the screens, so a test can tell that one was destroyed when its
    // own pointer to it is no longer valid.
    RecordingFreePlayScreen() { ++sLive; }
    ~RecordingFreePlayScreen() override { --sLive; }
    void CloseScreen() override { ++closes; }
    void Resume(bool dropUnfinished) override
    {
        ++resumes;
        lastDropUnfinished = dropUnfinished;
    }
    static std::unique_ptr<FlowFreePlayScreen> Make() { return std::make_unique<RecordingFreePlayScreen>(); }

    u32  closes = 0;
    u32  resumes = 0;
    bool lastDropUnfinished = false;
    static inline s32 sLive = 0;
};

class PreGameTest : public PregameTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because its ResetShared assigns a fresh GameFlowFlags;
        // currentFamily and playerRef would be lost if they were set before it.
        PregameTest::SetUp();
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        gGameFlowFlags.playerRef[1].index = 1;          // player 2 plays household 1's second member
        GameFlow::Get().loadChoice = 1;
        // The two casts give the braced list a single element type, GameState*; with mixed pointer
        // types the range-for would not compile.
        for (GameState* state : {static_cast<GameState*>(&preGame), static_cast<GameState*>(&playerName),
                                 &cakPlayer1, &cakPlayer2, &cakHousehold, &inGame})
            machine.AddState(state);
        Register(below);
        GameFlow::SetFreePlayMaker(&RecordingFreePlayScreen::Make);
    }
    void TearDown() override
    {
        // The machine is shut down while gNeighborhood still points at the fixture's neighborhood;
        // the base tear-down calls Shutdown again, but only after that pointer is null.
        machine.Shutdown();
        GameFlow::SetFreePlayMaker(nullptr);
        gNeighborhood = nullptr;
        GameFlow::Get().loadChoice = 0;
        PregameTest::TearDown();
    }
    // Builds a family in the fixture's neighborhood. A neighbor's id is one above the current slot
    // count and is also the slot it is stored in, while the person id is the test's own number,
    // such as 101, which the membership checks use.
    Family* Household(std::initializer_list<u32> persons)
    {
        Family* family = neighborhood.CreateFamily();
        for (u32 person : persons) {
            Neighbor* neighbor = new Neighbor();
            const s32 id = neighborhood.GetNeighborSlotCount() + 1;
            neighbor->SetId(s16(id));
            neighbor->SetPersonId(person);
            neighborhood.SetNeighborSlot(id, neighbor);
            EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
        }
        return family;
    }
    // Pushes the pre-game state and runs its loading phase.
    void StartPreGame()
    {
        machine.PushState(PreGameState::kId);
        Frames(3);
        // A failed ASSERT returns only from this helper, so the calling test still runs on to its
        // own checks.
        ASSERT_FALSE(preGame.loadingPhase);
    }
    // The current state pops with the value; the state below reads it in the same frame.
    void PopWith(s32 value)
    {
        machine.PopState(value);
        Frame();
    }
    // Frames until the current state is `id` (at most 40).
    bool RunUntil(s32 id)
    {
        // The id is tested before each frame, so nothing runs if the state is already current. The
        // bound keeps a machine that never arrives from hanging the test: 40 frames of 0.05 s are
        // 2 s of game time.
        for (int i = 0; i < 40 && machine.CurrentStateId() != id; ++i)
            Frame();
        return machine.CurrentStateId() == id;
    }

    Neighborhood    neighborhood;
    PreGameState    preGame;
    PlayerNameState playerName;
    GameState       cakPlayer1{10}, cakPlayer2{11}, cakHousehold{12}, inGame{13};
};

TEST_F(PreGameTest, OnePlayerNewGameGoesToCreateACharacterThenIntoLivePlay)
{
    Family* first = Household({101});
    StartPreGame();
    ASSERT_TRUE(RunUntil(10));
    EXPECT_EQ(LoadingKind(), 1);
    EXPECT_EQ(first->GetFlags() & PreGameState::kFamilyCharactersMade, PreGameState::kFamilyCharactersMade);
    EXPECT_EQ(first->GetLot(), -1);
    EXPECT_FALSE(gUIUpdateSwitch);
    ASSERT_FALSE(sound.musicModes.empty());
    EXPECT_EQ(sound.musicModes.back(), 3);
    // Ends the first loading screen, so that the IsActive check below shows a new request made
    // after the pop and not this one.
    LoadingScreen::Cancel();

    // The popped value carries the outcome: 2 goes on to the next step, while 1, as in the next
    // test, backs out.
    PopWith(2);
    EXPECT_EQ(machine.CurrentStateId(), PreGameState::kId);
    Frame();
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_EQ(LoadingKind(), 4);
    ASSERT_TRUE(RunUntil(13));
    // Only `below` is left saved. Had state 13 been pushed on top of the pre-game state, the count
    // would be 2.
    EXPECT_EQ(machine.GetSavedCount(), 1u) << "live play replaces the pre-game state";
}

TEST_F(PreGameTest, OnePlayerBackingOutOfCreateACharacterPopsToTheMenuWithOne)
{
    Household({101});
    StartPreGame();
    ASSERT_TRUE(RunUntil(10));
    PopWith(1);
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.lastPopped, 1);
}

TEST_F(PreGameTest, TwoPlayerNewGameSendsPlayerTwoAfterPlayerOneAndBackAgainOnABackOut)
{
    gGameFlowFlags.twoPlayer = 1;
    Family* first = Household({101});
    Family* second = Household({201, 202});
    StartPreGame();
    ASSERT_TRUE(RunUntil(10)) << "player 1 first";

    PopWith(2);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1);
    ASSERT_TRUE(RunUntil(11)) << "then player 2";
    EXPECT_TRUE(first->HasMember(201)) << "household 2's first member joined household 1";
    EXPECT_EQ(neighborhood.GetValue(kValuePlayer2), 201);
    EXPECT_EQ(first->GetFlags() & PreGameState::kFamilyBorrowedGuest, PreGameState::kFamilyBorrowedGuest);

    PopWith(1);
    EXPECT_TRUE(second->HasMember(201)) << "player 2's person went back to its household";
    EXPECT_FALSE(first->HasMember(201));
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0);
    ASSERT_TRUE(RunUntil(10)) << "player 1 is sent again";
    // `below` records only nonzero values, so 0 here means that no result has reached it since the
    // test began.
    EXPECT_EQ(below.lastPopped, 0) << "nothing popped to the menu";
}

TEST_F(PreGameTest, TwoPlayerGameWhoseCharactersExistSendsPlayerTwoFirst)
{
    gGameFlowFlags.twoPlayer = 1;
    // Replaces the 1 from SetUp. Together with the family word and the characters-made flag below,
    // it sets up the case in which player 2 is sent first.
    GameFlow::Get().loadChoice = 0;
    Family* first = Household({101});
    Household({201});
    gTheGameRegistry.GetPlayWords().familyWord[0] = 1;
    first->SetFlags(PreGameState::kFamilyCharactersMade);
    StartPreGame();
    ASSERT_TRUE(RunUntil(11));
    EXPECT_TRUE(preGame.secondPlayerFirst);
    // With player 2 first there is no earlier turn to return to, so the same 1 that led back to
    // player 1 in the test above now reaches the menu, and person 201 is out of household 1 again.
    PopWith(1);
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.lastPopped, 1);
    EXPECT_FALSE(first->HasMember(201));
}

TEST_F(PreGameTest, FreePlayChangesToThePlayerNameScreenAndItsBackOutPopsOne)
{
    gGameFlow.freePlay = 1;
    Household({101});
    UIDB::SetString("Player2LastName", u"Zed");
    StartPreGame();
    ASSERT_TRUE(RunUntil(PlayerNameState::kId));
    ASSERT_NE(playerName.GetScreen(), nullptr);
    EXPECT_EQ(UIDB::GetInt("CAK_mode"), 3);
    ASSERT_NE(UIDB::GetString("Player2LastName"), nullptr);
    EXPECT_NE(std::u16string(UIDB::GetString("Player2LastName")), u"Zed") << "the default name set";

    // Posting makes request differ from current, which is what HasMenuResult reports. It stays
    // true until the code is acknowledged, so the check after the next frame shows that the
    // back-out is still being held.
    machine.target.PostCode(PlayerNameState::kResultBackOut);
    Frame();
    EXPECT_TRUE(machine.HasMenuResult()) << "waits for its loading screen";
    EXPECT_EQ(LoadingKind(), 0);
    ASSERT_TRUE(RunUntil(below.id));
    EXPECT_EQ(below.lastPopped, 1);
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(RecordingFreePlayScreen::sLive, 0) << "the screen goes with the state";
}

TEST_F(PreGameTest, TheFreePlayScreenClosesForCreateACharacterAndLearnsWhetherItSaved)
{
    gGameFlow.freePlay = 1;
    StartPreGame();
    ASSERT_TRUE(RunUntil(PlayerNameState::kId));
    machine.target.PostCode(PlayerNameState::kResultCreateFamily);
    ASSERT_TRUE(RunUntil(12));
    EXPECT_EQ(LoadingKind(), 3);
    // The cast holds because SetUp's maker creates no other type of screen. The pointer is used
    // through both cases below, which relies on the state keeping the same screen while
    // create-a-character is on top.
    auto* screen = static_cast<RecordingFreePlayScreen*>(playerName.GetScreen());
    EXPECT_EQ(screen->closes, 1u) << "closed while create-a-character runs";
    struct Case {
        s32  popped;
        bool unsaved;
    };
    // The order matters: lastDropUnfinished starts as false, so the case that pops 1 has to turn
    // it true before the case that pops 2 can show it being set back.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        // The first case finds state 12 already up from the posted code. After its pop the
        // player-name state is current, so the second case has to push 12 itself.
        if (machine.CurrentStateId() != 12) {
            machine.PushState(12);
            Frame();
        }
        PopWith(c.popped);
        EXPECT_EQ(machine.CurrentStateId(), PlayerNameState::kId);
        EXPECT_EQ(screen->lastDropUnfinished, c.unsaved) << c.popped;
    }
}

TEST_F(PreGameTest, TheMainGameMachineMakesTheseStates)
{
    MainGameStateMachine main;
    main.Startup();
    // dynamic_cast gives null both for a missing state and for one of another type, so each of
    // these checks covers the id and the class together.
    EXPECT_NE(dynamic_cast<PreGameState*>(main.FindState(8)), nullptr);
    EXPECT_NE(dynamic_cast<PlayerNameState*>(main.FindState(9)), nullptr);
    EXPECT_NE(dynamic_cast<PreGameCreateCharacterState*>(main.FindState(10)), nullptr);
    EXPECT_NE(dynamic_cast<PreGameCreateCharacterPadState*>(main.FindState(11)), nullptr);
    EXPECT_NE(dynamic_cast<PlayerNameCreateCharacterState*>(main.FindState(12)), nullptr);
    EXPECT_NE(dynamic_cast<InGameCreateCharacterState*>(main.FindState(14)), nullptr);
    EXPECT_NE(dynamic_cast<ChangeHouseStateMachine*>(main.FindState(19)), nullptr);

    // Through the real machine and its mailbox: a one-player new game reaches create-a-character, whose
    // free-play result pops the pre-game state with 1.
    Household({101});
    main.PushState(PreGameState::kId);
    for (int i = 0; i < 8; ++i) {
        loading->Update(kFrame);
        main.Update(kFrame);
    }
    ASSERT_EQ(main.CurrentStateId(), 10);
    ASSERT_NE(GameFlow::Get().GetCakData(), nullptr);
    EXPECT_EQ(GameFlow::Get().GetCakData()->records[0].personId, 101u) << "player 1's person is edited";
    EXPECT_EQ(UIDB::GetInt("CAK_neighborID"), 101);
    main.GetMenuTarget()->request = CreateAKinBaseState::kResultFreeplay;
    for (int i = 0; i < 20 && main.CurrentStateId() != 0; ++i) {
        loading->Update(kFrame);
        main.Update(kFrame);
    }
    EXPECT_EQ(main.GetSavedCount(), 0u) << "back below the pre-game state";
    main.Shutdown();
}

} // namespace pregamestate_test
