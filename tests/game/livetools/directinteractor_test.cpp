// The direct control: the stick's postures and headings on the person's real animation controller, the rest
// after two minutes, the commands of an occupied person, the switch to the character cursor, the change of
// person with its delay, the interaction menu, the highlights in front of the person, the cursor's placing
// and record, Enter, Exit and the settled notice.
#include "livetools_fixture.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "animation/postures.h"
#include "camera/lotcameratuning.h"
#include "interactors/interactorinput.h"
#include "interactors/interactorutil.h"
#include "kin/kinanimcontroller.h"
#include "livetools/directinteractor.h"
#include "marker/beaconmodel.h"

namespace livetools_test {

// One degree in radians (pi / 180). The tables below give angles in degrees while the controller's
// facings are in radians, so 25 degrees become about 0.436.
constexpr f32 kDegree = 0.017453292f;

// The cursor world with what the direct control reads besides: each person's controller, its fine position,
// its model, the tile's objects, the lot's people, walls, the camera director and the simulation's state.
class DirectWorld : public CursorWorld {
public:
    // Persons 0 and 1 get a real controller, so a test reads the tool's requests straight from the
    // controller's fields. Two are needed because the change of person stops the old one and
    // watches the new one.
    DirectWorld()
    {
        for (int i = 0; i < 2; ++i)
            controllers[i].reset(new KinAnimController());
    }
    // Compares by identity. Whoever is not person 0 or 1 has no controller here and gets null,
    // which is why persons 2 and 3 serve the tests just as things to light up or to offer.
    KinAnimController* Controller(WorldObjectImpl* p) override
    {
        for (int i = 0; i < 2; ++i)
            if (p == Person(i))
                return controllers[i].get();
        return nullptr;
    }
    void  RunPendingHandOver(WorldObjectImpl*) override { calls.push_back("hand over"); }
    bool  RefusesMenu(WorldObjectImpl*) override { return refuses; }
    // Replaces the caller's list and ignores the tile asked for, so the objects a test puts in
    // `onTile` are found wherever the tool looks. Whether they light up is then decided by the
    // tool's own checks of distance, cone and offer.
    void  ObjectsOnTile(const f32*, std::vector<WorldObjectImpl*>* out) override { *out = onTile; }
    void  People(std::vector<WorldObjectImpl*>* out) override { *out = people; }
    // Looks at the first argument alone, and at the presence of its key rather than the stored
    // value: an entry of false would still be a wall. A test that wants the wall gone has to clear
    // the map.
    bool  WallBetween(WorldObjectImpl* a, WorldObjectImpl*) override { return walled.count(a) != 0; }
    // A place entered in `fine` wins over the base's answer and lies on the floor (z = 0). This
    // lets a test put a person or object at a fraction of a tile, such as (10, 14.9).
    void  PersonTile(WorldObjectImpl* object, f32 out[3]) override
    {
        auto at = fine.find(object);
        if (at == fine.end())
            return CursorWorld::PersonTile(object, out);
        out[0] = at->second[0], out[1] = at->second[1], out[2] = 0.0f;
    }
    // A model entered by the test wins, even a null one; an object without an entry gets the base
    // world's answer.
    IKinInstance* ModelOf(WorldObjectImpl* object) override
    {
        auto at = modelOf.find(object);
        return at == modelOf.end() ? CursorWorld::ModelOf(object) : at->second;
    }
    bool  IsSuspended() override { return false; }
    bool  IdleClockStopped() override { return clockStopped; }
    f32   SpeedMultiplier() override { return speed; }
    bool  OtherPlayerInLiveMode(s32) override { return otherLive; }
    bool  DirectorHasTarget(s32) override { return directorTarget; }
    // The answer a newly chosen person gives to the hand-shake. It is true unless a test changes
    // it, so by default no delayed cancelling follows a change of person.
    bool  MarkSocialReady(s32) override { return handshake; }

    std::unique_ptr<KinAnimController> controllers[2];
    std::vector<WorldObjectImpl*> onTile, people;
    std::map<WorldObjectImpl*, std::array<f32, 2>> fine;
    std::map<WorldObjectImpl*, IKinInstance*> modelOf;
    std::map<WorldObjectImpl*, bool> walled;
    bool  refuses = false, clockStopped = false, otherLive = true, directorTarget = false;
    bool  handshake = true;
    f32   speed = 1.0f;
};

// The direct control on person 0, standing at (10, 10) with a controller in a posture the stick
// may steer. The distances and positions in the tests below are reckoned from that place.
class DirectTest : public LiveToolTest<DirectWorld, DirectInteractor, kInteractorDirect> {
protected:
    void SetUp() override
    {
        // The base's setup comes first, since the tool pointer is copied from it straight
        // afterwards.
        LiveToolTest::SetUp();
        direct = tool;
        // The person's place reaches the tool by two ways, the fine tile position and the
        // controller's position. Both are set to (10, 10) so that they agree; a test that moves
        // just one of them separates the two.
        world.fine[Person(0)] = {10.0f, 10.0f};
        world.position = EVector3{10.0f, 10.0f, 0.0f};
        // A standing person obeys the stick. With another posture such as the route walk, the tool
        // goes to its stop mode and the steering tests would see posture 9.
        Controller().posture = postures::kStand;
    }
    void Stick(f32 x, f32 y)
    {
        direct->OnAnalog(EICMD_MOVE_X, x);
        direct->OnAnalog(EICMD_MOVE_Y, y);
    }
    KinAnimController& Controller(int n = 0) { return *world.controllers[n]; }
    // Matches the whole text of a logged call. The log keeps growing, and entering the tool writes
    // to it too, so a test that asks about a later step clears `world.calls` first.
    bool Called(const std::string& what) const
    {
        return std::find(world.calls.begin(), world.calls.end(), what) != world.calls.end();
    }

    // The base fixture's tool under a shorter name; not owned here.
    DirectInteractor* direct = nullptr;
};

// ---- The stick ---------------------------------------------------------------------------------------------

TEST(DirectStick, TheSticksLengthChoosesStandWalkOrRun)
{
    // Postures 9, 13 and 14 are stand, walk and run. The stick's length decides, not one axis:
    // (0.7, 0.7) is 0.99 long and runs, while (0.97, 0) walks, so running begins between these two
    // lengths. (0.6, 0.6), 0.85 long, still walks. The last row shows the idle flag winning over a
    // stick that would run.
    struct Case {
        f32  x, y;
        bool idle;
        s32  posture;
    } cases[] = {
        {0.0f, 0.0f, false, 9}, {0.5f, 0.5f, false, 13}, {0.6f, 0.6f, false, 13}, {0.9f, 0.5f, false, 14},
        {0.7f, 0.7f, false, 14}, {0.97f, 0.0f, false, 13}, {0.99f, 0.0f, false, 14}, {0.9f, 0.5f, true, 9},
    };
    for (const Case& c : cases) {
        const f32 stick[2] = {c.x, c.y};
        EXPECT_EQ(DirectInteractor::ClassifyStick(c.idle, stick), c.posture) << c.x << ", " << c.y;
    }
}

// A steering frame writes both posture and heading to the controller. The heading is relative to
// the camera, so the expected value is computed with the same camera. A stick of (0.05, 0.05),
// about 0.07 long, counts as released: it asks for standing, and -10000 stands for no heading.
TEST_F(DirectTest, TheStickAsksThePersonsControllerForAPostureAndAHeading)
{
    Enter();
    struct Case {
        f32 x, y;
        s32 posture;
        bool heading;
    } cases[] = {{0.5f, 0.5f, 13, true}, {0.9f, 0.5f, 14, true}, {0.05f, 0.05f, 9, false}};
    for (const Case& c : cases) {
        Stick(c.x, c.y);
        Frame();
        EXPECT_EQ(direct->GetMode(), DirectControlTool::kModeSteer);
        EXPECT_EQ(Controller().requestedPosture, c.posture) << c.x;
        const f32 stick[2] = {c.x, c.y};
        const f32 expected = c.heading ? InteractorUtil::GetStickHeading(stick, &camera, nullptr) : -10000.0f;
        EXPECT_FLOAT_EQ(Controller().targetFacing, expected) << c.x;
    }
    // The camera's zoom fraction is handed on as well, here read after the row with the released
    // stick.
    EXPECT_FLOAT_EQ(Controller().gaitBoost, camera.GetZoomFraction());
}

// The old target is placed a given angle away from the stick's heading. At 20 degrees the walk's
// start facing survives, at 25 it is reset to -10000, and the sign of the difference does not
// matter. The new target is taken over in either case.
TEST_F(DirectTest, ANewHeadingMoreThanAnEighthOfATurnOffTheTargetRestartsTheWalksTurn)
{
    Enter();
    const f32 stick[2] = {0.5f, 0.5f};
    const f32 heading = InteractorUtil::GetStickHeading(stick, &camera, nullptr);
    struct Case {
        f32  degrees;
        bool reset;
    } cases[] = {{25.0f, true}, {20.0f, false}, {-25.0f, true}, {10.0f, false}, {30.0f, true}};
    for (const Case& c : cases) {
        // Both fields are written anew for each row, because the frame replaces the target with
        // the stick's heading and may reset the start facing. The 0.3 is an arbitrary value whose
        // survival shows that nothing was reset.
        Controller().targetFacing = heading - c.degrees * kDegree;
        Controller().walkStartFacing = 0.3f;
        Stick(0.5f, 0.5f);
        Frame();
        EXPECT_EQ(Controller().walkStartFacing, c.reset ? -10000.0f : 0.3f) << c.degrees;
        EXPECT_FLOAT_EQ(Controller().targetFacing, heading);
    }
}

TEST_F(DirectTest, APersonNotUnderTheStickIsStoppedAndABusyPlayerBlocksTheTool)
{
    // Kind -1 asks the manager for whichever tool is active, here the direct control itself.
    Enter();
    // The rest of the game reads the mode as the player's tool's activity word.
    const Interactor* active = manager->GetInteractor(0, -1);
    ASSERT_EQ(active, direct);
    Stick(0.9f, 0.5f);
    Frame();
    EXPECT_EQ(active->GetActivityWord(), u32(DirectControlTool::kModeSteer));
    // The person now walks a route of its own, so the tool stops steering: it asks for standing
    // and withdraws the heading, although the last stick sent would run.
    Controller().posture = postures::kRouteWalk;
    Frame();
    EXPECT_EQ(direct->GetMode(), DirectControlTool::kModeStop);
    EXPECT_EQ(active->GetActivityWord(), u32(DirectControlTool::kModeStop));
    EXPECT_EQ(Controller().requestedPosture, 9);
    EXPECT_EQ(Controller().targetFacing, -10000.0f);
    EXPECT_EQ(direct->position[0], world.position.x) << "the cursor stands where the controller does";

    // Back to a posture that can be steered, so that the busy player alone causes the blocked
    // mode. The posture 9 checked below is left over from the stop frame.
    Controller().posture = postures::kStand;
    world.busy = true;
    Frame();
    EXPECT_EQ(direct->GetMode(), DirectControlTool::kModeBlocked);
    EXPECT_EQ(active->GetActivityWord(), u32(DirectControlTool::kModeBlocked));
    EXPECT_EQ(Controller().requestedPosture, 9) << "a blocked tool leaves the controller alone";
    EXPECT_FALSE(active->IsBusy()) << "the direct control never holds the camera busy";
    EXPECT_EQ(active->GetTargetObject(), nullptr) << "nor keeps a target object";
}

// ---- Rest after two minutes --------------------------------------------------------------------------------

TEST_F(DirectTest, TwoMinutesWithoutInputAskForRestAndTheFirstInputForStanding)
{
    Enter();
    Frame();
    direct->AddIdleTime(120.0f);
    Frame();
    EXPECT_EQ(Controller().requestedPosture, 9) << "120 s exactly is not yet too long";
    direct->AddIdleTime(0.5f);
    Frame();
    EXPECT_EQ(Controller().requestedPosture, 10);
    EXPECT_EQ(direct->GetMode(), DirectControlTool::kModeStop);

    // The resting posture is entered by hand. The input then clears the idle time and asks for
    // standing at once, with no frame in between.
    Controller().posture = postures::kRest;
    direct->OnInputActivity();
    EXPECT_EQ(direct->idleTime, 0.0f);
    EXPECT_EQ(Controller().requestedPosture, 9);
}

// The 200 seconds added are well over the limit, yet the frame sets the idle time back to 0 before
// it could lead to rest.
TEST_F(DirectTest, WhileSimulationGlobal30Is0TheIdleTimeStays0)
{
    Enter();
    world.clockStopped = true;
    direct->AddIdleTime(200.0f);
    Frame();
    EXPECT_EQ(direct->idleTime, 0.0f);
    EXPECT_NE(Controller().requestedPosture, 10);
}

// ---- Commands ------------------------------------------------------------------------------------------------

TEST_F(DirectTest, AnOccupiedPersonIgnoresAcceptSelectionAndTheSwitchButCancels)
{
    Enter();
    world.occupied = true;
    for (s32 command : {EICMD_ACCEPT_1, EICMD_SELECT_NEXT, EICMD_SELECT_PREVIOUS, EICMD_TO_CURSOR})
        direct->OnCommandPressed(command, 1.0f);
    EXPECT_EQ(direct->held, 0u);
    EXPECT_FALSE(Called("select next"));
    EXPECT_FALSE(Called("select previous"));
    EXPECT_EQ(direct->IsSwitchRequested(), 0u);
    s32 pending = -1;
    EXPECT_FALSE(manager->GetPendingRequest(0, &pending));
    direct->OnCommandPressed(EICMD_CANCEL, 1.0f);
    EXPECT_TRUE(Called("cancel all"));
}

// Director modes -1, 0 and 8 let the switch through, 3 and 6 refuse it. A switch also stops the
// person and closes the menu, so that nobody walks on without control; a refused one leaves
// posture 13 untouched.
TEST_F(DirectTest, TheSwitchToTheCharacterCursorActsOnlyInTheDirectorsFreeModes)
{
    struct Case {
        s32  director;
        bool switches;
    } cases[] = {{-1, true}, {0, true}, {8, true}, {3, false}, {6, false}};
    for (const Case& c : cases) {
        Enter();
        // Cleared after entering, so that a "close menu" found below comes from the command.
        world.calls.clear();
        world.director = c.director;
        Controller().requestedPosture = 13;
        direct->OnCommandPressed(EICMD_TO_CURSOR, 1.0f);
        s32 pending = -1;
        EXPECT_EQ(manager->GetPendingRequest(0, &pending), c.switches) << c.director;
        EXPECT_EQ(direct->IsSwitchRequested(), c.switches ? 1u : 0u);
        EXPECT_EQ(Controller().requestedPosture, c.switches ? 9 : 13);
        EXPECT_EQ(Called("close menu"), c.switches);
        if (c.switches) {
            EXPECT_EQ(pending, kInteractorCursor);
            // The command merely files a request; the cursor becomes the active tool when the
            // manager updates.
            manager->Update(0.0f);
            EXPECT_EQ(manager->GetActiveKind(0), kInteractorCursor);
        }
    }
}

// In director mode 3 the same command is ignored without a shot and accepted with one. The shot
// has to be released before the next person is chosen, which the order of the two logged calls
// proves.
TEST_F(DirectTest, SelectingDuringADirectorsShotEndsTheShotFirst)
{
    Enter();
    world.director = 3;
    direct->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
    EXPECT_FALSE(Called("select next")) << "a director without a shot keeps the camera";
    world.shot = true;
    direct->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
    ASSERT_TRUE(Called("release shot"));
    EXPECT_TRUE(Called("select next"));
    EXPECT_LT(std::find(world.calls.begin(), world.calls.end(), "release shot"),
              std::find(world.calls.begin(), world.calls.end(), "select next"));
}

// The new person is controlled at once, but a refused hand-shake starts a timer of half a second:
// nothing is cancelled after 0.3 s, and the plans go by 0.6 s. An answered hand-shake starts no
// timer.
TEST_F(DirectTest, ANewPersonWithoutTheHandShakeDropsItsPlansHalfASecondLater)
{
    struct Case {
        const char* what;
        bool handshake;
        s32  walkState;
        const char* dropped;   // null: nothing
    } cases[] = {
        {"hand-shake refused", false, 0, "cancel queued"},
        {"refused while walking a route", false, 1, "cancel all"},
        {"hand-shake answered", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        world.person = Person(0);
        world.nextPerson = Person(1);
        world.fine[Person(1)] = {12.0f, 10.0f};
        Controller(1).posture = postures::kStand;
        // The new person's walk state chooses what is dropped: 0 cancels the queued actions, 1,
        // walking a route, cancels everything.
        Controller(1).walkState = c.walkState;
        Enter();
        world.handshake = c.handshake;
        Controller(0).requestedPosture = 13;
        direct->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
        EXPECT_EQ(direct->GetPerson(), Person(1)) << c.what;
        EXPECT_EQ(Controller(0).requestedPosture, 9) << "the old person stops";
        EXPECT_EQ(direct->targetPending, 1u);
        EXPECT_EQ(direct->targetPosition[0], 12.0f) << "the cursor jumps to the new person";
        EXPECT_EQ(direct->IsSwitchTimerActive(), c.handshake ? 0u : 1u) << c.what;
        // The log is emptied after the change of person, so the cancelling found below is the
        // timer's work.
        world.calls.clear();
        Frame(0.3f);
        EXPECT_FALSE(Called("cancel queued") || Called("cancel all")) << c.what;
        Frame(0.3f);
        if (c.dropped) {
            EXPECT_TRUE(Called(c.dropped)) << c.what;
            EXPECT_EQ(direct->IsSwitchTimerActive(), 0u);
        } else {
            EXPECT_FALSE(Called("cancel queued") || Called("cancel all")) << c.what;
        }
        // Leaves the tool, so that the next row enters afresh with person 0.
        manager->RequestNone(0);
        manager->Update(0.0f);
    }
}

// ---- The interaction menu ---------------------------------------------------------------------------------

TEST_F(DirectTest, ABuildsTheMenuOfTheLitModelsWithTheHeldObjectFirst)
{
    Pickable a(0, 0, 0, 1, 1, 1), b(0, 0, 0, 1, 1, 1), c(0, 0, 0, 1, 1, 1);
    tools.models = {&a, &b, &c};
    world.held = &c;
    Enter();
    a.SetCursorFlags(IKinInstance::kDisplayHighlight0);
    b.SetCursorFlags(IKinInstance::kDisplayHighlight1);   // the other player's
    c.SetCursorFlags(IKinInstance::kDisplayHighlight0);
    // The press is noted and the next frame builds the menu. The held bits are then 0 again, so
    // one press gives one menu.
    direct->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    Frame();
    ASSERT_EQ(world.menus.size(), 1u);
    EXPECT_EQ(world.menus[0], (std::vector<IKinInstance*>{&c, &a}));
    EXPECT_EQ(world.sounds, std::vector<u32>{0x374BDCEA});
    EXPECT_EQ(direct->held, 0u);
}

// No row opens a menu, each for its own reason. The refusal sound is heard when a director is
// present without a target; with a target, or with director mode -1, the refusal is silent. The
// press is used up either way.
TEST_F(DirectTest, ARefusedMenuPlaysTheRefusalWhenTheDirectorHasNoActiveTarget)
{
    struct Case {
        const char* what;
        bool hud, allows, refuses;
        s32  director;
        bool target, lit;
        bool menu;
        std::vector<u32> sounds;
    } cases[] = {
        {"no HUD", false, true, false, 0, false, true, false, {0x3804219F}},
        {"the HUD says no", true, false, false, 0, false, true, false, {0x3804219F}},
        {"field 0 is 3", true, true, true, 0, false, true, false, {0x3804219F}},
        {"director with a target", true, false, false, 0, true, true, false, {}},
        {"no director", true, false, false, -1, false, true, false, {}},
        {"nothing lit", true, true, false, 0, false, false, false, {0x3804219F}},
    };
    Pickable lit(0, 0, 0, 1, 1, 1);
    tools.models = {&lit};
    for (const Case& c : cases) {
        Enter();
        world.hud = c.hud, world.hudAllows = c.allows, world.refuses = c.refuses;
        world.director = c.director, world.directorTarget = c.target;
        lit.SetCursorFlags(c.lit ? IKinInstance::kDisplayHighlight0 : 0);
        world.menus.clear();
        world.sounds.clear();
        direct->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
        Frame();
        EXPECT_EQ(world.menus.empty(), !c.menu) << c.what;
        EXPECT_EQ(world.sounds, c.sounds) << c.what;
        EXPECT_EQ(direct->held, 0u) << c.what;
    }
}

// ---- Highlights --------------------------------------------------------------------------------------------

TEST_F(DirectTest, ObjectsOnTheTileLightUpWithinFiveTilesInTheConeInFrontOfThePerson)
{
    Enter();
    // The frame places the cursor at (10, 10) first; the highlights are then updated directly with
    // the models to consider.
    Frame();
    ASSERT_EQ(direct->position[0], 10.0f);
    Controller().facing = 0.0f;   // the cone opens toward +y
    struct Case {
        const char* what;
        f32  x, y;
        bool offers;
        bool lit;
    } cases[] = {
        {"4.9 ahead", 10.0f, 14.9f, true, true},
        {"exactly 5.0 ahead", 10.0f, 15.0f, true, false},
        {"behind", 10.0f, 6.0f, true, false},
        {"beside, outside the cone", 13.0f, 10.5f, true, false},
        {"nothing for the player", 10.0f, 12.0f, false, false},
    };
    for (const Case& c : cases) {
        Pickable model(c.x - 0.1f, c.y - 0.1f, 0.0f, c.x + 0.1f, c.y + 0.1f, 1.0f, c.offers);
        WorldObjectImpl* object = Person(2);
        world.onTile = {object};
        world.fine[object] = {c.x, c.y};
        world.modelOf[object] = &model;
        direct->UpdateHighlights({&model});
        EXPECT_EQ((model.GetCursorFlags() & IKinInstance::kDisplayHighlight0) != 0, c.lit) << c.what;
    }
}

// People have a shorter range than objects, again strict: 1.4 tiles light up, 1.5 do not. The
// walled person is just 1.0 away, so the wall alone refuses it.
TEST_F(DirectTest, PeopleLightUpWithinOneAndAHalfTilesWithNoWallBetween)
{
    Enter();
    Frame();
    Controller().facing = 0.0f;
    struct Case {
        const char* what;
        f32  distance;
        bool wall;
        bool lit;
    } cases[] = {{"1.4 away", 1.4f, false, true}, {"exactly 1.5 away", 1.5f, false, false},
                 {"a wall between", 1.0f, true, false}};
    for (const Case& c : cases) {
        WorldObjectImpl* other = Person(3);
        Pickable model(9.9f, 10.0f + c.distance - 0.1f, 0.0f, 10.1f, 10.0f + c.distance + 0.1f, 2.0f);
        world.people = {other};
        world.fine[other] = {10.0f, 10.0f + c.distance};
        world.modelOf[other] = &model;
        // The world tests for the presence of a key, so a wall from an earlier row has to be
        // erased, not set to false.
        world.walled.clear();
        if (c.wall)
            world.walled[other] = true;
        direct->UpdateHighlights({&model});
        EXPECT_EQ((model.GetCursorFlags() & IKinInstance::kDisplayHighlight0) != 0, c.lit) << c.what;
    }
}

// A negative sleep value means asleep; 0 and 10 leave the person dark. The sleeping case comes
// last because the same model serves all three passes.
TEST_F(DirectTest, TheSelectedPersonLightsUpOnlyWhileAsleep)
{
    Enter();
    Frame();
    Controller().facing = 0.0f;
    // Half a tile ahead of the cursor, inside the cone and within range, so that sleep is the one
    // condition left to decide.
    world.fine[Person(0)] = {10.0f, 10.5f};
    Pickable self(9.9f, 10.4f, 0.0f, 10.1f, 10.6f, 2.0f);
    world.modelOf[Person(0)] = &self;
    world.people = {Person(0)};
    for (f32 sleep : {0.0f, 10.0f, -1.0f}) {
        world.sleep = sleep;
        direct->UpdateHighlights({&self});
        EXPECT_EQ((self.GetCursorFlags() & IKinInstance::kDisplayHighlight0) != 0, sleep < 0.0f) << sleep;
    }
}

// ---- Placing the cursor, its record, Enter and Exit -------------------------------------------------------

TEST_F(DirectTest, APersonOutsideTheLotLeavesTheCursorUnplacedAndTheFrameEndsThere)
{
    // A negative coordinate lies off the lot. Placing is tried again in a later frame, so the
    // cursor is placed as soon as the person stands at (3, 4).
    world.fine[Person(0)] = {-2.0f, 10.0f};
    Enter();
    Controller().requestedPosture = 13;
    Stick(0.5f, 0.5f);
    Frame();
    EXPECT_EQ(direct->IsCursorPlaced(), 0u);
    EXPECT_EQ(Controller().requestedPosture, 13) << "nothing steers before the cursor is placed";
    world.fine[Person(0)] = {3.0f, 4.0f};
    Frame();
    EXPECT_EQ(direct->IsCursorPlaced(), 1u);
    EXPECT_EQ(Controller().requestedPosture, 13) << "the stick at (0.5, 0.5) walks";
}

// The record follows the marker, not the person: the marker is moved by hand to (4.25, 7.5) while
// the person stays at (10, 10).
TEST_F(DirectTest, TheCursorRecordReportsTheMarkersPlaceWidthAndTop)
{
    Beacon marker;
    world.marker = &marker;
    Enter();
    ASSERT_NE(marker.GetModel(), nullptr) << "placing the cursor sets the marker's model up";
    marker.position[0] = 4.25f;
    marker.position[1] = 7.5f;
    direct->SetCursorExtra(0.0f, 0.0f);
    Frame();
    // The -1 reveals a value that `GetTop` did not write; for such a value the record is expected
    // to keep the 0 set as cursor extra above.
    f32 width = -1.0f, top = -1.0f;
    marker.GetModel()->GetTop(&width, &top);
    CursorRecord record;
    direct->GetCursorState(&record);
    EXPECT_EQ(record.x, 4.25f);
    EXPECT_EQ(record.y, 7.5f);
    EXPECT_EQ(record.aux0, width == -1.0f ? 0.0f : width);
    EXPECT_EQ(record.aux1, top == -1.0f ? 0.0f : top);
    EXPECT_EQ(marker.GetMode(), 3) << "the marker flies over the person";
    EXPECT_EQ(marker.GetPlayer(), 0);
}

// With no person there is nothing to place the cursor on, so the record falls back to the point
// the camera looks at, with a width of 1 and the player's tuned focus height.
TEST_F(DirectTest, WithNobodyToSteerTheCursorRecordStandsAtTheCamerasFocus)
{
    Beacon marker;
    world.marker = &marker;
    world.person = nullptr;
    Enter();
    Frame();
    EXPECT_EQ(direct->IsCursorPlaced(), 0u);
    EVector3 eye, focus, up;
    camera.GetFrame(&eye, &focus, &up);
    // The record is asked for outside a frame, so the test lends the tool its camera and takes it
    // back afterwards.
    direct->SetCamera(&camera);
    CursorRecord record;
    direct->GetCursorState(&record);
    direct->SetCamera(nullptr);
    EXPECT_EQ(record.x, focus.x);
    EXPECT_EQ(record.y, focus.y);
    EXPECT_EQ(record.aux0, 1.0f);
    EXPECT_EQ(record.aux1, LotCameraTuning::ForPlayer(0).focusHeight);
}

// Bobbing, spinning and the posture start at values opposite to the expected ones, so that the
// changes can be credited to entering the tool.
TEST_F(DirectTest, EnterClearsTheHoldAndSetsTheMarkerSpinningExitWritesPreference0)
{
    Beacon marker;
    marker.EnsureModel();
    marker.GetModel()->bobEnabled = 0;
    marker.GetModel()->spinEnabled = 0;
    world.marker = &marker;
    Controller().requestedPosture = 13;
    Enter();
    EXPECT_TRUE(Called("clear hold"));
    EXPECT_TRUE(Called("control mode 1")) << "the camera follows the person";
    EXPECT_EQ(marker.GetModel()->bobEnabled, 1u);
    EXPECT_EQ(marker.GetModel()->spinEnabled, 1u);
    EXPECT_EQ(Controller().requestedPosture, 9) << "Enter stops the person";
    const InteractorInputManager* input = manager->GetInputSet()->Get(0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetTarget(), direct);

    // Set to idle so that mode 3 afterwards must come from leaving the tool, which happens in the
    // manager's update and not at the request.
    marker.SetMode(Beacon::kIdle);
    manager->RequestNone(0);
    manager->Update(0.0f);
    EXPECT_EQ(tools.preference[0], 0u);
    EXPECT_EQ(marker.GetMode(), 3);
    input = manager->GetInputSet()->Get(0);
    EXPECT_TRUE(!input || input->GetTarget() != direct) << "unbound";
}

// Settling works in two steps: the menu closes at once, but the actions are cancelled at the
// player's next input, which also ends the settled state. The same offer is made before and after
// that input, so the settled state alone explains why the first opens no menu.
TEST_F(DirectTest, SettlingClosesTheMenuAndTheNextInputCancelsEverything)
{
    Enter();
    Frame();
    world.calls.clear();
    direct->NotifySettled();
    EXPECT_EQ(direct->IsSettled(), 1u);
    EXPECT_TRUE(Called("close menu"));
    EXPECT_FALSE(Called("cancel all"));
    Pickable offered(0, 0, 0, 1, 1, 1);
    world.modelOf[Person(2)] = &offered;
    direct->OfferActionList(Person(2));
    EXPECT_TRUE(world.menus.empty()) << "no menu is offered while settled";
    direct->OnInputActivity();
    EXPECT_TRUE(Called("cancel all"));
    EXPECT_EQ(direct->IsSettled(), 0u);
    direct->OfferActionList(Person(2));
    ASSERT_EQ(world.menus.size(), 1u);
    EXPECT_EQ(world.menus[0], std::vector<IKinInstance*>{&offered});
}

} // namespace livetools_test
