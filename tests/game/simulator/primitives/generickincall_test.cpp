// The generic person call through the generic object's dispatcher: the selectors that are retired or not
// defined, the simulator globals, the ringtones and PDA messages, the inventory and ingredient screens over
// consecutive runs, the game-event requests, the selections and the death tombstone, neighbours moving in
// (with the name cut to the record's size), the HUD and interactor services and the checks on the stack
// object and link records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../objects/operand_fixture.h"
#include "camera/lotcamera.h"
#include "camera/lotcameraworld.h"
#include "pda/pdalists.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/primitives/dialog.h"
#include "simulator/primitives/generickincall.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "stubs/e_stubtrace.h"
#include "stubs/nbr_character_stub.h"
#include "../../support/registry_selection_double.h"
#include "ui_sound_recorder.h"
#include "interactor_tools.h"
#include "simulator/world/playercontrol.h"
#include "stubs/unlk_interactors_stub.h"
#include "simulator/world/gameflowflags.h"
#include "../../support/recording_dialog_screen.h"
#include "../../support/recording_hud_link.h"
#include "ui/base/uidb.h"
#include "ui_flow_requests.h"

namespace generickincall_test {

using namespace optest;

// Runs the generic person call one selector at a time on a small fixture world and checks the
// result code, the temps and the shared state it leaves behind. A test puts the arguments into the
// temps or the stack object of the running object's top frame, calls, and reads answers back from
// the temps, the UI variables, the flow flags or the recording doubles. Much of that state is
// global, so the fixture's TearDown puts it back for the next test. Two further fixtures build on
// the first: one adds families and neighbours, the other a dialog tree that is walked over many
// calls.
constexpr s16 kGenericKinCall = 1;
// An error code shows up as a result below -1000, so Error(20) is -1020 and cannot be mistaken for
// one of the ordinary results below.
constexpr s32 Error(s32 code) { return -1000 - code; }
// kTrue and kFalse end the call. After kHold the tests run the same selector again until the
// screen or the dialog walk has finished.
constexpr s32 kTrue = 1, kFalse = 0, kYield = 2, kHold = 4;

// Objects: 1 me and 2 another person, 3 a plain object; 9 names nothing.
constexpr s16 kMe = 1, kOther = 2, kPlain = 3, kNobody = 9;

// Holds the world the tests act on and the helpers that turn a selector into a primitive run.
// Temps and stack object are state of the objects and frames, so they persist from one call to the
// next within a test.
class GenericKinCallTest : public OperandFixture {
protected:
    // The base fixture comes first because the objects are placed in its world. Each of the three
    // objects gets a frame, since the stack object is stored in the top frame and the tests set it
    // there.
    void SetUp() override
    {
        OperandFixture::SetUp();
        UIDB::Create();   // the variables the screens' calls write (a case in a process of its own has none yet)
        uiflowtest::TraceFlowRequests();
        gWorldGlobals = &globals;
        gNeighborhood = &neighborhood;
        me = PlacePerson(kMe);
        other = PlacePerson(kOther);
        plain = Place(kPlain);
        for (WorldObjectImpl* object : std::initializer_list<WorldObjectImpl*>{me, other, plain})
            PushFrame(object, kOther, {}, 0, source);
        // Cleared last, so that nothing logged while the world was built counts as a flow request
        // of the test.
        EStubTraceLog().clear();
    }
    // Puts back the globals a test may have changed. Some of them (the HUD link, the player
    // controls, the camera) were set to locals of the test body, which no longer exist at this
    // point, so they must be nulled before later code follows them. The base fixture goes last
    // because it was set up first.
    void TearDown() override
    {
        uiflowtest::StopTracingFlowRequests();
        gHUDLink = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        gModalScreenResult = kModalScreenIdle;
        GenericKinCall::ResetScreenHold();
        PdaLists::Reset();
        // Destroying and creating again drops the variables a test wrote, such as PlayerNumber or
        // the ringtone samples, and still leaves a usable set for the next test.
        UIDB::Destroy();
        UIDB::Create();
        RegistrySelectionDouble::Install();
        PlayerControl::Set(0, nullptr);
        PlayerControl::Set(1, nullptr);
        interactor_tools::ShutdownTools();
        LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
        CharacterServices::sRecords.clear();
        EStubTraceLog().clear();
        OperandFixture::TearDown();
    }

    static s32 Call(WorldObjectImpl* runner, s16 selector)
    {
        const s16 operands[4] = {selector, 0x1111, 0x2222, 0x3333};   // the other words are not read
        return RunPrimitive(runner, kGenericKinCall, operands);
    }
    s32 Call(s16 selector) { return Call(me, selector); }
    // Sets the stack object on the top frame of me, where it stays: a later plain Call(selector)
    // sees the same one until it is set again.
    s32 CallOnStack(s16 selector, s16 stackObject)
    {
        me->GetTopFrame()->SetStackObject(stackObject);
        return Call(selector);
    }
    // Gives a writable reference to a temp. SetDefaultArgument returns the address of the slot, so
    // the current value is written back unchanged just to obtain it.
    static s16& Temp(WorldObjectImpl* object, s32 index)
    {
        return *object->SetDefaultArgument(index, object->GetDefaultArgument(index));
    }
    s16& Temp(s32 index) { return Temp(me, index); }
    // Fills the temps from index 0 upwards. Temps past the end of the list keep what an earlier
    // step left in them.
    void SetTemps(std::initializer_list<s16> values)
    {
        s32 index = 0;
        for (s16 value : values)
            Temp(index++) = value;
    }
    // Lists the flow names requested since the log was last cleared, in order. The prefix with its
    // trailing space is 20 characters long, so "UIRequestFlowChange Movie" becomes "Movie"; a
    // changed prefix needs a changed offset.
    static std::vector<std::string> Flows()
    {
        std::vector<std::string> flows;
        for (const std::string& entry : EStubTraceLog())
            if (entry.rfind("UIRequestFlowChange ", 0) == 0)
                flows.push_back(entry.substr(20));
        return flows;
    }

    // The world pointers gWorldGlobals and gNeighborhood are set to these two members, so what a
    // test writes here is what the call reads, and the reverse.
    WorldGlobals  globals;
    Neighborhood  neighborhood;
    Person*       me = nullptr;
    Person*       other = nullptr;
    Scripted*     plain = nullptr;
};

TEST_F(GenericKinCallTest, RetiredAndUndefinedSelectorsStopWithTheirErrors)
{
    for (s16 selector : {0, 8, 9, 17, 18, 29})
        EXPECT_EQ(Call(selector), Error(5)) << selector;
    // Gaps inside the range, the first number past it and both ends of s16 are tried, so the
    // selector has to be checked at the lower end as well as the upper.
    for (s16 selector : {7, 23, 28, -1, -32768, 50, 32767})
        EXPECT_EQ(Call(selector), Error(42)) << selector;
    for (s16 selector : {16, 35})
        EXPECT_EQ(Call(selector), kTrue) << selector;
    EXPECT_EQ(Call(plain, 29), Error(5)) << "any object may run it";
}

TEST_F(GenericKinCallTest, GlobalSelectorsCopyTempZeroAndSelector24InvertsIt)
{
    // Every selector gets a value of its own, so a copy that lands in another selector's global is
    // noticed: selector 14 must leave 1014 in global 31, selector 19 must leave 1019 in global 37.
    const struct {
        s16 selector;
        s32 global;
    } copies[] = {{14, 31}, {19, 37}, {20, 38}, {21, 39}, {25, 40}};
    for (const auto& c : copies) {
        Temp(0) = s16(1000 + c.selector);
        EXPECT_EQ(Call(c.selector), kTrue);
        EXPECT_EQ(globals.GetGlobal(c.global), 1000 + c.selector) << c.selector;
    }
    // Zero becomes 1 and any other value, negative ones included, becomes 0. The value before
    // always differs from the one expected after, so a call that writes nothing fails.
    const struct {
        s16 temp;
        s16 before, after;
    } inverts[] = {{5, 1, 0}, {0, 0, 1}, {-1, 1, 0}, {1, 1, 0}};
    for (const auto& c : inverts) {
        globals.SetGlobal(41, c.before);
        Temp(0) = c.temp;
        EXPECT_EQ(Call(24), kTrue);
        EXPECT_EQ(globals.GetGlobal(41), c.after) << "temp 0 = " << c.temp;
    }
}

TEST_F(GenericKinCallTest, RingtonePlaysThePlayersSampleOrTheDefaultSound)
{
    // Player 1 has a sample and player 2 has 0, which stands for no choice and must lead to the
    // default sound instead of playing sample 0.
    UIDB::SetInt("P1RingtoneSample", 0x1234);
    UIDB::SetInt("P2RingtoneSample", 0);
    uisoundtest::PlayRecorder plays;
    Temp(0) = 1;
    EXPECT_EQ(Call(36), kTrue);
    Temp(0) = 2;
    EXPECT_EQ(Call(36), kTrue);
    for (s16 player : {3, 0, -1}) {   // another player reads neither sample
        Temp(0) = player;
        EXPECT_EQ(Call(36), kTrue);
    }
    const std::vector<u32> expected = {0x1234, GenericKinCall::kDefaultRingtone, 0x457536C3, 0x457536C3, 0x457536C3};
    EXPECT_EQ(uisoundtest::PlayRecorder::Played(), expected);
}

TEST_F(GenericKinCallTest, RingtoneFlagReadsTheRowOfThePlayerAndTheFlagOfTheIndex)
{
    // Rows count from 0 while players count from 1, so row 0 belongs to player 1. Flag 10 is set
    // in that row alone: {1, 14} falls back to it and answers 1, while {2, 0} falls back to the
    // same flag in row 1 and answers 0. Flag 13 is set in row 1 alone, which tells the rows apart
    // at the highest valid index.
    PdaLists::SetFirstUseSeen(0, 3, 1);
    PdaLists::SetFirstUseSeen(0, 10, 1);
    PdaLists::SetFirstUseSeen(1, 13, 1);
    const struct {
        s16 player, index;
        s16 answer;
    } cases[] = {
        {1, 3, 1},  {7, 3, 1},   {0, 3, 1},  {2, 3, 0},   // players 1 and 2; any other reads player 1's row
        {1, 0, 1},  {1, 14, 1},  {1, -2, 1}, {2, 0, 0},   // an index outside 1..13 reads flag 10
        {2, 13, 1}, {1, 13, 0},  {1, 4, 0},
    };
    for (const auto& c : cases) {
        SetTemps({c.player, c.index});
        // Temp 0 carries the player in and the answer out, so both temps are set afresh for every
        // case.
        EXPECT_EQ(Call(40), kTrue);
        EXPECT_EQ(Temp(0), c.answer) << c.player << ", " << c.index;
    }
}

TEST_F(GenericKinCallTest, PdaMessagesGoToThePlayersListWithoutRepeatsDroppingTheOldestWhenFull)
{
    SetTemps({1, 51});
    EXPECT_EQ(Call(37), kTrue);
    SetTemps({1, 51});
    EXPECT_EQ(Call(37), kTrue);
    SetTemps({6, 77});
    EXPECT_EQ(Call(37), kTrue);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 51);
    EXPECT_EQ(PdaLists::GetMessage(0, 1), 0) << "an unread copy is not added again";
    EXPECT_EQ(PdaLists::GetMessage(1, 0), 77) << "any temp 0 but 1 is player 2";

    // Together with 51 these are 21 messages for player 1. Afterwards the first slot holds 52 and
    // the last 71, so the list keeps 20 and the entries move down by one when the oldest is
    // dropped.
    for (s16 id = 52; id <= 71; ++id) {
        SetTemps({1, id});
        EXPECT_EQ(Call(37), kTrue);
    }
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 52) << "the oldest went";
    EXPECT_EQ(PdaLists::GetMessage(0, PdaLists::kMessageSlots - 1), 71);
}

// The flow's screen request as call 39 hands it on: every request, answered as a test sets.
struct ScreenRequests {
    // The request is installed as a plain function pointer and can carry no object, so the log and
    // the answer live in function statics. They outlast a test, which is why Install resets both.
    static std::vector<std::vector<s32>>& Log()
    {
        static std::vector<std::vector<s32>> log;
        return log;
    }
    static bool& Answer()
    {
        static bool answer = true;
        return answer;
    }
    // Records the four temps in their order as player, mode, number and level limit. The answer
    // tells the call whether the flow opened the screen.
    static bool Request(s32 player, s32 mode, s32 number, s32 levelLimit)
    {
        Log().push_back({player, mode, number, levelLimit});
        return Answer();
    }
    static void Install()
    {
        Log().clear();
        Answer() = true;
        GenericKinCall::SetScreenRequest(&Request);
    }
};

TEST_F(GenericKinCallTest, IngredientScreenHoldsTheNodeUntilTheScreenWritesItsResult)
{
    ScreenRequests::Install();
    // The rounds run back to back without a reset between them, so each also proves that the one
    // before released its hold. A written 1 answers 1; 2 and 0 both answer 0.
    for (s16 written : {1, 2, 0}) {
        ScreenRequests::Log().clear();
        SetTemps({0, 12, 5, 9});
        EXPECT_EQ(Call(39), kHold);
        EXPECT_EQ(ScreenRequests::Log(), (std::vector<std::vector<s32>>{{0, 12, 5, 9}}));
        for (s32 tick = 0; tick < 3; ++tick)
            EXPECT_EQ(Call(39), kHold) << "still up";
        EXPECT_EQ(ScreenRequests::Log().size(), 1u) << "opened once";
        // Writing this global is how the screen reports that it has closed. Until then the call
        // finds the idle value and keeps holding.
        gModalScreenResult = written;
        // A value that is never a valid answer, so the check below cannot pass on a temp left as
        // it was.
        Temp(0) = -5;
        EXPECT_EQ(Call(39), kTrue);
        EXPECT_EQ(Temp(0), written == 1 ? 1 : 0) << "the screen wrote " << written;
        // The call has to take the result back to idle; otherwise the next screen would look
        // finished as soon as it opened.
        EXPECT_EQ(gModalScreenResult, kModalScreenIdle);
        EXPECT_FALSE(GenericKinCall::IsScreenHeld());
    }
    // TearDown resets the hold but not the installed request, so a test that installs one removes
    // it itself.
    GenericKinCall::SetScreenRequest(nullptr);
}

TEST_F(GenericKinCallTest, OnlyIngredientScreensTheFlowOpenedHoldTheNode)
{
    ScreenRequests::Install();
    SetTemps({1, 13, 7, 0});
    EXPECT_EQ(Call(39), kHold);
    gModalScreenResult = 1;
    EXPECT_EQ(Call(39), kTrue);

    SetTemps({0, 11, 4, 0});
    EXPECT_EQ(Call(39), kTrue) << "the inventory screen does not hold";
    EXPECT_FALSE(GenericKinCall::IsScreenHeld());
    ScreenRequests::Answer() = false;
    SetTemps({0, 12, 4, 0});
    EXPECT_EQ(Call(39), kTrue) << "a refused request answers at once";
    EXPECT_FALSE(GenericKinCall::IsScreenHeld());
    GenericKinCall::SetScreenRequest(nullptr);
    EXPECT_EQ(Call(39), kTrue) << "no flow: nothing opens";
    // The three are mode 13, mode 11 and the refused mode 12. The call made with no request
    // installed could not be logged.
    EXPECT_EQ(ScreenRequests::Log().size(), 3u);

    ScreenRequests::Install();
    // One step past the highest mode, one below the lowest, then a player past either end. These
    // are refused with an error before the flow is asked, unlike a request the flow turns down,
    // which answers true.
    for (auto temps : {std::vector<s16>{0, 14}, {0, -1}, {2, 12}, {-1, 3}}) {
        SetTemps({temps[0], temps[1]});
        EXPECT_EQ(Call(39), Error(20)) << temps[0] << ", " << temps[1];
    }
    EXPECT_TRUE(ScreenRequests::Log().empty()) << "nothing asked for out of range";
    GenericKinCall::SetScreenRequest(nullptr);
}

TEST_F(GenericKinCallTest, GameEventRequestsWriteTheFlowsRequestWords)
{
    // Kind 5 passes its value on in the last word, sign-extended: 9 stays 9 and -1 becomes
    // 0xFFFFFFFF. Kinds 7 and 0 ignore the 9 and write 1 there. The flags are cleared before every
    // case, so a word that reads 0 was not left over from the case before.
    const struct {
        s16 kind, value;
        u32 words[5];
    } cases[] = {{5, 9, {1, 0, 0, 1, 9}}, {5, -1, {1, 0, 0, 1, 0xFFFFFFFF}}, {7, 9, {0, 0, 1, 1, 1}},
                 {0, 9, {0, 0, 1, 1, 1}}, {3, 9, {1, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        gGameFlowFlags = GameFlowFlags{};
        SetTemps({c.kind, c.value, 0});
        EXPECT_EQ(Call(22), kTrue);
        for (s32 w = 0; w < 5; ++w)
            EXPECT_EQ(gGameFlowFlags.eventRequest[w], c.words[w]) << "kind " << c.kind << " W" << w + 1;
    }

    // Kind 3 also turns neighborhood value 1 from 1 to 0, but leaves a 2 alone.
    for (s16 setting : {1, 2}) {
        neighborhood.SetValue(1, setting);
        SetTemps({3, 0, 0});
        EXPECT_EQ(Call(22), kTrue);
        EXPECT_EQ(neighborhood.GetValue(1), setting == 1 ? 0 : 2);
    }

    RecordingHUDLink hud;
    gHUDLink = &hud;
    gGameFlowFlags = GameFlowFlags{};
    SetTemps({2, 0, 0});
    EXPECT_EQ(Call(22), kTrue);
    EXPECT_EQ(gGameFlowFlags.eventRequest[1], 1u);
    EXPECT_EQ(hud.quits, 1) << "the HUD leaves for the main menu";

    me->SetPersonNeighborId(31);
    RegistrySelection::SetPlayerSelection(0, me);
    // A leftover number, so the call must write the 0 for the player without a selection and not
    // merely skip that player.
    gGameFlowFlags.recordedNeighbor[1] = 55;
    SetTemps({4, 0, 0});
    EXPECT_EQ(Call(22), kTrue);
    EXPECT_EQ(gGameFlowFlags.recordedNeighbor[0], 31);
    EXPECT_EQ(gGameFlowFlags.recordedNeighbor[1], 0) << "a player without a selection records 0";
    // The log was not cleared during the test, so this covers all the calls above: together they
    // made a single flow request.
    EXPECT_EQ(Flows(), (std::vector<std::string>{"Movie"})) << "the HUD asks for the main menu itself";
}

TEST_F(GenericKinCallTest, TombstonePausesForThePlayerWhoseSelectedPersonDied)
{
    RegistrySelection::SetPlayerSelection(0, me);
    RegistrySelection::SetPlayerSelection(1, other);
    // The player is found by comparing the stack object with the two selections, so me in slot 0
    // gives PLAYER1 and other in slot 1 gives PLAYER2.
    EXPECT_EQ(CallOnStack(3, kMe), kTrue);
    EXPECT_EQ(CallOnStack(3, kOther), kTrue);
    EXPECT_EQ(Flows(), (std::vector<std::string>{"PAUSE_DEATH_TOMBSTONE_PLAYER1", "PAUSE_DEATH_TOMBSTONE_PLAYER2"}));
    RegistrySelection::SetPlayerSelection(1, nullptr);
    EXPECT_EQ(CallOnStack(3, kOther), Error(20)) << "nobody's selection";
    EXPECT_EQ(CallOnStack(3, kPlain), Error(28)) << "no link record";
    EXPECT_EQ(CallOnStack(3, kNobody), Error(10)) << "no stack object";
    // The three failing calls added no flow: the checks come before the request.
    EXPECT_EQ(Flows().size(), 2u);
}

TEST_F(GenericKinCallTest, SelectionSelectorsSelectSwapAndStepThroughPersons)
{
    Temp(0) = kOther;
    EXPECT_EQ(Call(31), kTrue);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), other);
    Temp(0) = kMe;
    EXPECT_EQ(Call(32), kTrue);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), me);
    // A plain object, an id that names nothing and 0 are refused with false and not with an error
    // code, so a tree can branch on it.
    for (s16 id : {kPlain, kNobody, s16(0)}) {
        Temp(0) = id;
        EXPECT_EQ(Call(31), kFalse) << id;
    }
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), other) << "a refused person changes nothing";

    // The selections were other and me, so the swap gives me and other. Globals 3 and 32 must
    // follow with the ids of the first and second player's selection, here 1 and 2.
    EXPECT_EQ(Call(30), kTrue);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(0), me);
    EXPECT_EQ(RegistrySelection::GetPlayerSelection(1), other);
    EXPECT_EQ(globals.GetGlobal(3), kMe);
    EXPECT_EQ(globals.GetGlobal(32), kOther);

    // Stepping back through the persons: the camera of a player that has one snaps to the new selection.
    struct PersonAt : LotCameraWorld {
        bool HasInteractor(s32) const override { return true; }
        bool InPlay() const override { return false; }
        bool GetPerson(s32 player, CameraPerson* out) const override
        {
            // The two players' persons stand at different x positions, so a camera that snapped to
            // the wrong player would show 30 and not 12.
            out->tileX = player == 0 ? 12.0f : 30.0f;
            out->tileY = 7.0f;
            return true;
        }
    } world;
    LotCameraWorld::Install(&world);
    LotCamera camera(0);
    camera.ResetControl();
    LotCamera::sPlayerCameras[0] = &camera;
    EXPECT_EQ(Call(27), kTrue);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 0.0f) << "player 2's step leaves player 1's camera";
    EXPECT_EQ(Call(26), kTrue);
    // The installed world is a local of this test, so it is taken out before it goes out of scope.
    LotCameraWorld::Install(nullptr);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 12.0f) << "snapped onto the player's person";
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 7.0f);
}

TEST_F(GenericKinCallTest, WardrobeOpensForThePlayerOfTheNeighbourUnlessItIsAlreadyUp)
{
    // Lot 6 and neighbour 44 stay in temps 1 and 2 for every call below, which is where the
    // expected CAK values come from.
    SetTemps({0, 6, 44});
    EXPECT_EQ(Call(34), kTrue) << "no HUD: nothing";
    EXPECT_TRUE(Flows().empty());

    RecordingHUDLink hud;
    gHUDLink = &hud;
    hud.handedOver = true;
    EXPECT_EQ(Call(34), kYield) << "the wardrobe is up";
    hud.handedOver = false;

    // Player 1 is the default. The second player is chosen in a two-player game when that player's
    // selected person is neighbour 44, or when the referenced neighbour is 44 and the family mode
    // is off. So {1, 0, 0, 44} gives 1, the same numbers with the family mode on give 0, and {1,
    // 0, 0, 0} matches nothing and gives 0.
    const struct {
        u32 twoPlayer, familyMode;
        s16 secondNeighbor;
        s32 referenced;
        s32 player;
    } cases[] = {{0, 0, 44, 44, 0}, {1, 0, 44, 0, 1}, {1, 0, 0, 44, 1}, {1, 1, 0, 44, 0}, {1, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        gGameFlowFlags = GameFlowFlags{};
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        gGameFlowFlags.familyMode = c.familyMode;
        gGameFlowFlags.referencedNeighbor = c.referenced;
        other->SetPersonNeighborId(c.secondNeighbor);
        RegistrySelection::SetPlayerSelection(1, other);
        EStubTraceLog().clear();
        EXPECT_EQ(Call(34), kTrue);
        EXPECT_EQ(UIDB::GetInt("PlayerNumber"), c.player) << c.twoPlayer << c.familyMode << c.secondNeighbor;
        EXPECT_EQ(UIDB::GetInt("CAK_mode"), 1);
        EXPECT_EQ(UIDB::GetInt("CAK_lotnumber"), 6);
        EXPECT_EQ(UIDB::GetInt("CAK_neighborID"), 44);
        EXPECT_EQ(Flows(), std::vector<std::string>{"Wardrobe"});
        EXPECT_EQ(gGameFlowFlags.recordedNeighbor[1], c.secondNeighbor);
    }
}

TEST_F(GenericKinCallTest, StackObjectSelectorsNeedTheStackObject)
{
    Temp(0) = 0;
    EXPECT_EQ(CallOnStack(12, kPlain), kTrue);
    EXPECT_EQ(Temp(0), 1);
    for (s16 selector : {2, 12, 13})
        EXPECT_EQ(CallOnStack(selector, kNobody), Error(10)) << selector;

    EXPECT_EQ(CallOnStack(2, kPlain), kTrue) << "no running action: the stack object stays";
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), kPlain);
    plain->GetTopFrame()->SetStackObject(kOther);
    EXPECT_EQ(Call(plain, 2), Error(28));

    // Selector 38 finds its object through temp 0 and not through the stack object. An id that
    // names nothing is therefore an ordinary false here, where the selectors above stop with
    // Error(10).
    Temp(0) = kPlain;
    Temp(1) = 7;
    EXPECT_EQ(Call(38), kTrue);
    EXPECT_EQ(Temp(1), 0) << "parked off the lot";
    Temp(0) = kNobody;
    EXPECT_EQ(Call(38), kFalse);
}

TEST_F(GenericKinCallTest, PersonDataAndLinkChecksNeedAPerson)
{
    Temp(0) = 3;
    EXPECT_EQ(Call(15), kTrue);
    EXPECT_EQ(me->GetPersonData(72), 3);
    // The neighbouring field must stay untouched.
    EXPECT_EQ(me->GetPersonData(73), 0);
    EXPECT_EQ(Call(plain, 15), Error(28));

    for (s16 temp : {0, 1}) {
        Temp(0) = temp;
        EXPECT_EQ(Call(41), kTrue);
        // Temps belong to the object that runs the call, so plain needs the value in its own temp
        // 0. It is a valid one, which leaves the missing person as the cause of the error.
        Temp(plain, 0) = temp;
        EXPECT_EQ(Call(plain, 41), Error(77));
    }
    for (s16 temp : {2, -1}) {
        Temp(0) = temp;
        EXPECT_EQ(Call(41), Error(20)) << temp;
    }
}

TEST_F(GenericKinCallTest, RegisteringAddsAndRemovesMeFromTheModulesList)
{
    EXPECT_FALSE(module.HasRegisteredObjects());
    // Run on the plain object, since registering does not need a person.
    EXPECT_EQ(Call(plain, 10), kTrue);
    EXPECT_TRUE(module.HasRegisteredObjects());
    EXPECT_EQ(Call(plain, 11), kTrue);
    EXPECT_FALSE(module.HasRegisteredObjects());
}

TEST_F(GenericKinCallTest, ControlAndHUDQuestionsAnswerInTempZero)
{
    PlayerControl first, second;
    PlayerControl::Set(0, &first);
    PlayerControl::Set(1, &second);
    // The answer is 1 for control modes 0 and 8 and 0 for the other modes tried. Temp 0 equal to 2
    // asks about the second player; 5 and 0 ask about the first, as 1 does. In {5, 8, 1} the first
    // player's mode 8 therefore decides and the answer is 1.
    const struct {
        s16 temp;
        s32 firstMode, secondMode;
        s16 answer;
    } cases[] = {{1, 0, 1, 1}, {1, 8, 1, 1}, {1, 1, 0, 0}, {2, 1, 8, 1}, {2, 0, 3, 0}, {5, 8, 1, 1}, {0, 1, 0, 0}};
    for (const auto& c : cases) {
        first.mode = c.firstMode;
        second.mode = c.secondMode;
        Temp(0) = c.temp;
        EXPECT_EQ(Call(42), kTrue);
        EXPECT_EQ(Temp(0), c.answer) << c.temp << ": " << c.firstMode << ", " << c.secondMode;
    }
    PlayerControl::Set(0, nullptr);
    Temp(0) = 1;
    EXPECT_EQ(Call(42), kTrue);
    EXPECT_EQ(Temp(0), 0) << "no control object";

    Temp(0) = 7;
    EXPECT_EQ(Call(43), kTrue);
    EXPECT_EQ(Temp(0), 0) << "no HUD";
    EXPECT_EQ(Call(44), kTrue);
    RecordingHUDLink hud;
    gHUDLink = &hud;
    hud.messageOpen = true;
    EXPECT_EQ(Call(43), kTrue);
    EXPECT_EQ(Temp(0), 1);
    EXPECT_EQ(Call(44), kTrue);
    EXPECT_EQ(hud.closes, 1);
    EXPECT_EQ(Call(43), kTrue);
    EXPECT_EQ(Temp(0), 0);

    // Both notices take the player from temp 0 and their values from temp 1 onwards. Selector 46
    // makes the bonus notice, 47 the other one.
    SetTemps({1, 20, -5, 3});
    EXPECT_EQ(Call(46), kTrue);
    EXPECT_EQ(Call(47), kTrue);
    ASSERT_EQ(hud.notices.size(), 2u);
    EXPECT_TRUE(hud.notices[0].bonus);
    EXPECT_EQ(hud.notices[0].player, 1);
    EXPECT_EQ(hud.notices[0].values[0], 20);
    EXPECT_EQ(hud.notices[0].values[1], -5);
    EXPECT_EQ(hud.notices[0].values[2], 3);
    EXPECT_FALSE(hud.notices[1].bonus);
    EXPECT_EQ(hud.notices[1].player, 1);
    EXPECT_EQ(hud.notices[1].values[0], 20);
    EXPECT_EQ(hud.notices[1].values[1], -5);
}

TEST_F(GenericKinCallTest, StackObjectGoesToTheInteractorOfThePlayerWhoseSelectionIAm)
{
    StandInInteractor* firstAt = interactor_tools::Activate(0, kInteractorCursor);
    StandInInteractor* secondAt = interactor_tools::Activate(1, kInteractorCursor);
    ASSERT_TRUE(firstAt && secondAt);
    StandInInteractor& firstTool = *firstAt;
    StandInInteractor& secondTool = *secondAt;
    // Temp 0 picks the action: 0 offers the stack object to the interactor, -1 withdraws it and
    // closes the menu. The player is the one whose selection is the running person, so with me in
    // slot 1 the first tool must stay untouched.
    Temp(0) = 0;
    EXPECT_EQ(CallOnStack(45, kPlain), kTrue) << "nobody's selection: nothing";
    EXPECT_EQ(firstTool.offered, nullptr);

    RegistrySelection::SetPlayerSelection(1, me);
    EXPECT_EQ(CallOnStack(45, kPlain), kTrue);
    EXPECT_EQ(secondTool.offered, plain);
    EXPECT_EQ(firstTool.offered, nullptr);
    Temp(0) = -1;
    EXPECT_EQ(CallOnStack(45, 0), kTrue) << "stack object 0: nothing";
    EXPECT_EQ(secondTool.menuCloses, 0u);
    EXPECT_EQ(CallOnStack(45, kPlain), kTrue);
    EXPECT_EQ(secondTool.offered, nullptr);
    EXPECT_EQ(secondTool.menuCloses, 1u);
    interactor_tools::ShutdownTools();
}

// ---- Neighbours and families ----------------------------------------------------------------------------

class GenericKinCallFamilyTest : public GenericKinCallTest {
protected:
    // The household is created first and so gets number 1. Tests that leave currentFamily unset
    // still expect it to be the family that receives members and money.
    void SetUp() override
    {
        GenericKinCallTest::SetUp();
        household = neighborhood.CreateFamily();
        otherFamily = neighborhood.CreateFamily();
        ASSERT_NE(household, nullptr);
        ASSERT_EQ(household->GetNumber(), 1);
        // The persons on the lot are of the person type: the mover's type is its own, so that its person id
        // names it alone.
        mover = neighborhood.AddNeighborForType(TypeOf(kSharedArrayType));
        namer = neighborhood.AddNeighborForType(TypeOf(kPlainType));
        ASSERT_NE(mover, nullptr);
        ASSERT_NE(namer, nullptr);
    }

    Family*   household = nullptr;
    Family*   otherFamily = nullptr;
    // The neighbour that is moved in and out; namer merely lends its type's name to it.
    Neighbor* mover = nullptr;
    Neighbor* namer = nullptr;
};

TEST_F(GenericKinCallFamilyTest, MoveInWithTheFamilyModeOnCutsTheNameToTheRecordWithItsTerminator)
{
    gGameFlowFlags.familyMode = 1;
    gGameFlowFlags.currentFamily = household->GetNumber();
    const std::u16string longName = u"Bartholomew-Maximilian Fairweather-Smythe";   // 41 units
    RefWString name;
    name = longName.c_str();
    TypeOf(kPlainType)->SetAltNameString(name);
    CharacterRecord* record = CharacterServices::GetRecord(TypeOf(kSharedArrayType));
    // With every unit filled beforehand, a terminator found in the last place must have been
    // written by the call.
    for (char16_t& unit : record->secondName)
        unit = u'#';

    Temp(0) = namer->GetId();
    // For the selectors that move neighbours the stack object holds a neighbour id, not the id of
    // an object on the lot. Temp 0 names the neighbour whose name is taken over.
    EXPECT_EQ(CallOnStack(4, mover->GetId()), kTrue);
    EXPECT_TRUE(household->HasMember(mover->GetPersonId()));
    EXPECT_EQ(std::u16string(TypeOf(kSharedArrayType)->GetAltNameString().CStr()), longName) << "the type takes it whole";
    EXPECT_EQ(record->secondName[CharacterRecord::kNameUnits - 1], u'\0') << "the record keeps its terminator";
    EXPECT_EQ(std::u16string(record->secondName), longName.substr(0, CharacterRecord::kNameUnits - 1));

    EXPECT_EQ(CallOnStack(4, mover->GetId()), kFalse) << "the move is refused: already a member";
    EXPECT_EQ(CallOnStack(4, kNobody), Error(56));
    EXPECT_EQ(CallOnStack(6, kNobody), Error(56));
}

TEST_F(GenericKinCallFamilyTest, APlacedNeighbourDoesNotMoveIn)
{
    gGameFlowFlags.familyMode = 1;
    gGameFlowFlags.currentFamily = household->GetNumber();
    ASSERT_EQ(neighborhood.AddFamilyMember(mover, otherFamily), 0);
    otherFamily->SetLot(3);
    // The mover counts as placed while its home lot names the lot of its family. Setting this
    // field back to 0 further down is enough to free it, although the family keeps lot 3.
    mover->SetPersonData(Neighbor::kFieldHomeLot, 3);
    EXPECT_EQ(CallOnStack(4, mover->GetId()), kFalse);
    EXPECT_EQ(CallOnStack(6, mover->GetId()), kFalse) << "still placed";
    EXPECT_FALSE(household->HasMember(mover->GetPersonId()));

    mover->SetPersonData(Neighbor::kFieldHomeLot, 0);
    EXPECT_EQ(CallOnStack(6, mover->GetId()), kTrue) << "the record names no home lot";
    EXPECT_EQ(CallOnStack(4, mover->GetId()), kTrue);
    EXPECT_TRUE(household->HasMember(mover->GetPersonId()));
}

TEST_F(GenericKinCallFamilyTest, MoveInWithTheFamilyModeOffBorrowsIntoTheHouseholdUntilTakenBack)
{
    household->AddMember(0x7EE5FFFF);   // the household's own member comes first; the guest follows
    ASSERT_EQ(neighborhood.AddFamilyMember(mover, otherFamily), 0);
    // The family mode is off by default here. The mover leaves its own family for the household,
    // and selector 6 must find the way back to the family it came from.
    EXPECT_EQ(CallOnStack(4, mover->GetId()), kTrue);
    EXPECT_TRUE(household->HasMember(mover->GetPersonId()));
    EXPECT_FALSE(otherFamily->HasMember(mover->GetPersonId()));
    EXPECT_EQ(CallOnStack(6, mover->GetId()), kTrue);
    EXPECT_FALSE(household->HasMember(mover->GetPersonId()));
    EXPECT_TRUE(otherFamily->HasMember(mover->GetPersonId()));
}

TEST_F(GenericKinCallFamilyTest, FamilyMoneySelectorsPayIntoTheHousehold)
{
    globals.SetFunds(1000);
    otherFamily->SetMoney(250);
    Temp(0) = s16(otherFamily->GetNumber());
    EXPECT_EQ(Call(5), kTrue);
    EXPECT_EQ(globals.GetTotalFunds(), 1250);
    LedgerRecord day;
    globals.GetCurrentDayRecord(&day);
    EXPECT_EQ(day.amounts[2], -250) << "a negative spending";
    Temp(0) = 77;
    EXPECT_EQ(Call(5), kFalse);

    household->SetMoney(999000);
    // Temp 0 is a family number for selector 5: that family's 250 joins the 1000 in funds, and the
    // ledger books it as -250. Number 77 names no family and gives false.
    Temp(0) = 500;
    EXPECT_EQ(Call(48), kTrue);
    EXPECT_EQ(household->GetMoney(), 999500);
    // Temp 0 still holds 500, so the sum would be 1000000 and is cut to 999999.
    EXPECT_EQ(Call(48), kTrue);
    EXPECT_EQ(household->GetMoney(), 999999) << "capped";
}

TEST_F(GenericKinCallFamilyTest, NeighbourRefreshTakesOnlyModesOneToThree)
{
    EXPECT_EQ(CallOnStack(49, kNobody), Error(56));
    Temp(0) = 3;
    EXPECT_EQ(CallOnStack(49, mover->GetId()), kTrue);
    // The values just outside the range at either end, and a negative one. The neighbour is valid,
    // so the mode is what fails.
    for (s16 mode : {0, 4, -1}) {
        Temp(0) = mode;
        EXPECT_EQ(CallOnStack(49, mover->GetId()), Error(20)) << mode;
    }
}

// ---- The dialog walk -----------------------------------------------------------------------------------

constexpr s16 kDialog = 36;
constexpr s16 kDialogTree = 4099;

// Every object of the lot is of a type of the private file, which holds the dialog tree: a modal dialog
// (node 0), the same dialog again (1), a message (2), a dialog without a body (3) and a modal dialog no node
// branches to (4).
class DialogWalkTest : public GenericKinCallTest {
protected:
    // Both exits of nodes 0 to 2 lead to the next node, so the chain reaches node 3 whatever a
    // dialog answers, while no exit names node 4.
    std::vector<treetest::Tree> ExtraTrees() override
    {
        using treetest::Node;
        return {treetest::Tree(kDialogTree, {Node(kDialog, 1, 1, s16(0xFE00), s16(0x01FE), s16(0xFE00), 0x0200),
                                             Node(kDialog, 2, 2, s16(0xFE00), s16(0x01FE), s16(0xFE00), 0x0200),
                                             Node(kDialog, 3, 3, s16(0xFE00), s16(0x01FE), s16(0xFE10), 0x0300),
                                             Node(kDialog, 254, 255, s16(0xFE00), s16(0x01FE), s16(0xFE00), 0x0000),
                                             Node(kDialog, 254, 255, s16(0xFE00), s16(0x01FE), s16(0xFE00), 0x0500)})};
    }
    void SetUp() override
    {
        GenericKinCallTest::SetUp();
        // A person of the household stands on the lot to see the dialogs.
        me->GetPosition()->first = 40;
        me->GetPosition()->second = 40;
        // The person on the lot has to be tied to a neighbour who belongs to a family; the test
        // asserts that the module finds someone available before it walks.
        Neighbor* mine = neighborhood.AddNeighborForType(TypeOf(kPersonType));
        ASSERT_NE(mine, nullptr);
        me->SetPersonNeighborId(mine->GetId());
        ASSERT_EQ(neighborhood.AddFamilyMember(mine, neighborhood.CreateFamily()), 0);
        dialogs.Reset();
        gHUDLink = &h2d;
        // The walk keeps its place between calls, so one left unfinished by another test would
        // otherwise continue here in the middle.
        GenericKinCall::ResetDialogWalk();
    }
    void TearDown() override
    {
        gHUDLink = nullptr;
        dialogs.Reset();
        GenericKinCall::ResetDialogWalk();
        GenericKinCallTest::TearDown();
    }
    // Runs the walk until it ends: the results before the end.
    std::vector<s32> Walk()
    {
        // The entries are all kHold, so what matters to the caller is their number. The final
        // call, which returns kTrue, is not among them.
        std::vector<s32> results;
        // The limit turns a walk that never ends into a failed test instead of a hang.
        for (s32 step = 0; step < 10000; ++step) {
            const s32 result = Call(33);
            if (result != kHold) {
                EXPECT_EQ(result, kTrue);
                return results;
            }
            results.push_back(result);
        }
        ADD_FAILURE() << "the walk does not end";
        return results;
    }

    QuillDialogPrimitive dialog;
    RecordingHUDLink     h2d;
    RecordingDialogScreen dialogs;
};

TEST_F(DialogWalkTest, EachDistinctLiveDialogIsShownOncePerWalkModalsFirst)
{
    ASSERT_TRUE(module.AnyPersonAvailable());
    const std::vector<s32> steps = Walk();
    // With 4 slots, for example, the first pass takes 4 steps plus 1 for the shown modal dialog
    // and 1 for its end, and the second takes 4, which makes 10, or 2 * 4 + 2.
    const size_t slots = size_t(module.Count());
    // One step per object slot and pass, one more for the shown modal dialog, one at the end of the first pass.
    EXPECT_EQ(steps.size(), 2 * slots + 2);
    ASSERT_EQ(dialogs.shown.size(), 1u) << "the modal dialog once, though three objects and two nodes have it";
    EXPECT_EQ(h2d.dialogMessages.size(), 1u) << "the message in the second pass";

    // No reset comes before this walk: reaching the end must itself clear the place and the record
    // of dialogs already shown.
    Walk();
    EXPECT_EQ(dialogs.shown.size(), 2u) << "a new walk shows them again";
    EXPECT_EQ(h2d.dialogMessages.size(), 2u);
}

} // namespace generickincall_test
