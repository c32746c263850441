// Social mode: the two focus layers it puts over the player's controller (what the layers below see), the
// player's answer and the social menu through the HUD, and what it leaves of the cursor record.
#include <gtest/gtest.h>

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "livetools/socialmodeinteractor.h"
#include "livetools_fixture.h"
#include "interactors/cursorvisuals.h"
#include "recording_render_device.h"
#include "simulator/action.h"

namespace livetools_test {
namespace {

// The pad's actions: action 9 is X.
EControllerAction gSocialActions[] = {{5, kButtonA}, {6, kButtonB}, {9, kButtonX}, {14, kButtonY}};

// Four bits a stick, checked against the outer layer's claim 0xFF0F57D3: the main stick's nibble
// is set there, so the layers below lose it, and the C stick's nibble is 0, so they keep it.
constexpr u32 kMainStick = 0x000F0000;
constexpr u32 kCStick = 0x00F00000;

// The fixture builds the pad's focus stack by hand, because the layers' order and claims are what
// the tests read. The worlds are members, so the manager's and the cursor's pointers to them have
// to be taken out again before the fixture is destroyed.
class SocialModeTest : public ::testing::Test {
protected:
    // The order matters: the HUD's layer is pushed before a tool can push its own, so it is layer
    // 0 of the stack, and both worlds are installed before Init, since the manager gets its tools
    // from the installed ToolWorld. The manager is one shared instance, so Shutdown first drops
    // whatever an earlier test left in it.
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        ASSERT_NE(gControllerManager, nullptr);
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EControllerManager::SetActionMapAll(gSocialActions, sizeof(gSocialActions) / sizeof(gSocialActions[0]));
        EPlayerPorts::Assign(0, 0);
        pad = EPlayerPorts::GetController(0);
        ASSERT_NE(pad, nullptr);
        pad->SetFlagBits(kControllerConnected);
        // A screen of the HUD listening below the tool's layers.
        hudLayer = pad->PushFocus(0, "HUD", 50);
        KinCursorWorld::Install(&world);
        InteractorManagerWorld::Install(&tools);
        manager->Shutdown();
        manager->Init({2, 2});
        social = dynamic_cast<SocialModeInteractor*>(manager->GetTool(0, kInteractorSocial));
        ASSERT_NE(social, nullptr) << "the live tools make the real social-mode tool";
    }
    // The manager shuts down first, while the pad and both worlds still exist for its tools to use
    // on their way out. Only then are the HUD's layer, the port, the action map and the worlds
    // taken back.
    void TearDown() override
    {
        manager->Shutdown();
        pad->PopFocus(hudLayer);
        EPlayerPorts::Release(0);
        EControllerManager::SetActionMapAll(nullptr, 0);
        InteractorManagerWorld::Install(nullptr);
        KinCursorWorld::Install(nullptr);
        ToolCallLog::Clear();
    }
    // A request is only noted by the manager; its next Update makes the switch, and 0.0f lets no
    // time pass for the tool. A failed ASSERT leaves this helper alone, and the calling test runs
    // on.
    void Activate(s32 kind)
    {
        ASSERT_TRUE(manager->RequestInteractor(0, kind));
        manager->Update(0.0f);
        ASSERT_NE(manager->GetInteractor(0, kind), nullptr);
    }
    // One frame of the pad with every button held and both sticks pushed.
    void HoldEverything()
    {
        // One whole sample, from BeginSample to Update. All 32 button bits are set, so a bit
        // missing from what a layer reads was taken by a claim above it. 0.75 is exact in binary,
        // which lets the stick be compared with EXPECT_EQ.
        pad->BeginSample(true);
        pad->UpdateButtons(0xFFFFFFFFu);
        for (int stick = 0; stick < 2; ++stick)
            for (int axis = 0; axis < 2; ++axis)
                pad->RecordAxis(stick, axis, 0.75f);
        pad->Update();
    }
    Action ActionOf(s32 interaction)
    {
        Action action;
        action.interaction = interaction;
        return action;
    }

    CursorWorld world;
    ToolWorld tools;
    InteractorManager* manager = InteractorManager::Instance();
    EController* pad = nullptr;
    u32 hudLayer = 0;
    SocialModeInteractor* social = nullptr;
};

// The field top is the index of the highest layer, so 2 means three layers. Both of the tool's
// layers have priority 100 over the HUD's 50; the inner one has index 2 and so lies above the
// outer one of equal priority. The bits that differ between 0xFF0F5FF3 and 0xFF0F57D3 are 0x0800
// and 0x0020.
TEST_F(SocialModeTest, OuterLayerClaimsAllButTheFreeButtonsAndTheInnerLiesAboveClaimingNothing)
{
    Activate(kInteractorSocial);
    const EFocusStack& stack = pad->GetFocusStack();
    ASSERT_EQ(stack.top, 2) << "the HUD's layer, then the outer and the inner layer";
    EXPECT_EQ(stack.layers[1].handle, social->GetExternalFilter());
    EXPECT_EQ(stack.layers[1].claimed, 0xFF0F57D3u) << "START and X released from 0xFF0F5FF3";
    EXPECT_EQ(stack.layers[1].priority, 100u);
    EXPECT_EQ(stack.layers[2].handle, social->GetInternalFilter());
    EXPECT_EQ(stack.layers[2].claimed, 0u);
    EXPECT_EQ(stack.layers[2].priority, 100u);
}

// A claim hides input from the layers beneath it only, which is why the inner layer still reads A
// although the outer one claims it. In the table a control counts as visible when every bit of its
// mask arrives, so a stick that came through in part would count as hidden.
TEST_F(SocialModeTest, LayersBelowSeeOnlyTheFreeButtonsAndTheCStick)
{
    Activate(kInteractorSocial);
    HoldEverything();
    const u32 seen = pad->GetDown(hudLayer);
    struct Case {
        const char* name;
        u32 bits;
        bool visible;
    };
    const Case cases[] = {
        {"A", kButtonA, false},        {"B", kButtonB, false},         {"Y", kButtonY, false},
        {"Z", kButtonZ, false},        {"up", kButtonPadUp, false},    {"down", kButtonPadDown, false},
        {"main stick", kMainStick, false},
        {"L", kButtonL, true},         {"R", kButtonR, true},          {"X", kButtonX, true},
        {"START", kButtonStart, true}, {"left", kButtonPadLeft, true}, {"right", kButtonPadRight, true},
        {"C stick", kCStick, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ((seen & c.bits) == c.bits, c.visible) << c.name;
    EXPECT_EQ(pad->GetStick(0, 0, hudLayer), 0.0f) << "the main stick is hidden";
    EXPECT_EQ(pad->GetStick(1, 0, hudLayer), 0.75f) << "the camera still turns";
    EXPECT_EQ(pad->GetDown(social->GetInternalFilter()) & kButtonA, kButtonA) << "the inner layer sees all";

    // Leaving also takes a request and an Update. The top index 0 is the HUD's layer alone, and
    // the pad is sampled again so that the A button is read without the claim. The whole call list
    // is compared, so entering the mode must have recorded no call of its own.
    manager->RequestNone(0);
    manager->Update(0.0f);
    EXPECT_EQ(pad->GetFocusStack().top, 0) << "Exit popped both layers";
    HoldEverything();
    EXPECT_EQ(pad->GetDown(hudLayer) & kButtonA, kButtonA);
    EXPECT_EQ(world.calls, std::vector<std::string>{"close menu"}) << "Exit closes the HUD's action menu";
}

// The choice is one value with two special states, none and cancelled. A null action means the
// cancel, and a real one stores its interaction masked: 0x10005 & 0xFFFF is 5. Each submission
// replaces the one before, and the tag is kept apart from the choice.
TEST_F(SocialModeTest, SubmitActionRecordsTheChoiceOrTheCancel)
{
    Activate(kInteractorSocial);
    EXPECT_EQ(social->GetChoice(), SocialModeTool::kNoChoice);
    EXPECT_TRUE(social->SubmitChoice(nullptr));
    EXPECT_EQ(social->GetChoice(), SocialModeTool::kCancelled);
    EXPECT_TRUE(social->SubmitAction(ActionOf(7)));
    EXPECT_EQ(social->GetChoice(), 7);
    EXPECT_TRUE(social->SubmitAction(ActionOf(0x10005)));
    EXPECT_EQ(social->GetChoice(), 5) << "the low 16 bits of the interaction index";
    social->ClearChoice();
    EXPECT_EQ(social->GetChoice(), SocialModeTool::kNoChoice);
    EXPECT_EQ(social->GetTag(), SocialModeTool::kNoTag);
    social->SetTag(1234);
    EXPECT_EQ(ActiveSocialModeTool(0), social);
    EXPECT_EQ(ActiveSocialModeTool(0)->GetTag(), 1234u);
}

// Each case first submits interaction 30, so there is a choice to lose; it has to be gone even
// where no menu opens. The menu sound goes with an opened menu only. In the first case the HUD's
// permission is true, so its absence alone decides.
TEST_F(SocialModeTest, ShowSocialMenuAsksTheHUDFirst)
{
    Activate(kInteractorSocial);
    const Action actions[2] = {ActionOf(30), ActionOf(32)};
    struct Case {
        const char* name;
        bool hud, allows;
        bool answer;
        size_t menus;
    };
    const Case cases[] = {
        {"no HUD", false, true, false, 0},
        {"the HUD refuses", true, false, false, 0},
        {"opened", true, true, true, 1},
    };
    for (const Case& c : cases) {
        world.hud = c.hud;
        world.hudAllows = c.allows;
        world.sounds.clear();
        world.socialMenus.clear();
        social->SubmitAction(actions[0]);
        EXPECT_EQ(social->ShowSocialMenu(actions, 2), c.answer) << c.name;
        EXPECT_EQ(social->GetChoice(), SocialModeTool::kNoChoice) << c.name << ": the choice is reset";
        EXPECT_EQ(world.socialMenus.size(), c.menus) << c.name;
        EXPECT_EQ(world.sounds, c.menus ? std::vector<u32>{0x374BDCEA} : std::vector<u32>{}) << c.name;
    }
    // Nothing to build: still true once the HUD agreed, but no menu sound.
    world.sounds.clear();
    // The last case left the HUD present and willing. The double's OpenSocialMenu answers false
    // for a null list of 0 actions, yet the result here is true: it tells that the HUD agreed,
    // while the sound depends on the menu having opened.
    EXPECT_TRUE(social->ShowSocialMenu(nullptr, 0));
    EXPECT_TRUE(world.sounds.empty());
}

// The record is copied by value, since the manager's own one is read again after the switch. A
// nonzero x is required first, or two untouched records would compare equal and prove nothing. The
// expected point (4.25, 6.75, 0.5) is the world's `position`; `stand` is (4.3, 6.8, 0), so the
// test tells the two sources apart.
TEST_F(SocialModeTest, CursorRecordKeepsThePreviousToolsValuesAndThePointFollowsThePerson)
{
    Activate(kInteractorCursor);
    LotCamera camera{0};
    KinInteractor* cursor = dynamic_cast<KinInteractor*>(manager->GetInteractor(0, kInteractorCursor));
    ASSERT_NE(cursor, nullptr);
    RunFrame(cursor, &camera, 1.0f / 60.0f);
    manager->Update(1.0f / 60.0f);
    const CursorRecord before = *manager->GetCursorRecord(0);
    ASSERT_NE(before.x, 0.0f) << "the character cursor placed its record";

    Activate(kInteractorSocial);
    social->Update(1.0f / 60.0f);
    manager->Update(1.0f / 60.0f);
    const CursorRecord after = *manager->GetCursorRecord(0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.aux0, before.aux0);
    EXPECT_EQ(after.aux1, before.aux1);
    EXPECT_EQ(social->position[0], 4.25f);
    EXPECT_EQ(social->position[1], 6.75f);
    EXPECT_EQ(social->position[2], 0.5f);
    EXPECT_EQ(social->GetCursorRadius(), 0.0f);
}

// The sink is a free function, so what it captures has to go into a global. The pointers are
// borrowed from the visuals and are cleared before the test ends.
std::vector<EOrderRecord*> gQueued;
void Capture(EOrderRecord* record) { gQueued.push_back(record); }

// The sink is set around the one queueing call, so nothing else can land in the list. Queueing and
// drawing are checked apart: exactly one record is queued, and running the draw callback on it
// leaves the recording device without a call.
TEST_F(SocialModeTest, QueuesThePlayersSharedRecordAtItsCursorAndDrawsNothing)
{
    Activate(kInteractorSocial);
    social->Update(1.0f / 60.0f);
    gQueued.clear();
    CursorVisuals::SetSceneSink(&Capture);
    manager->QueueCursorVisuals(0);
    CursorVisuals::SetSceneSink(nullptr);
    ASSERT_EQ(gQueued.size(), 1u);
    EXPECT_EQ(gQueued[0], manager->GetCursorVisuals()->GetSharedRecord(0));
    EXPECT_EQ(gQueued[0]->point, social->position);

    RecordingRenderDevice device;
    ERenderContext context;
    context.device = &device;
    CursorVisuals::DrawCallback(&context, gQueued[0]);
    EXPECT_TRUE(device.GetCalls().empty());
    gQueued.clear();
}

} // namespace
} // namespace livetools_test
