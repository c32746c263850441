// The interactor manager with recording tools of each kind (they record every call the manager
// makes, as "kind:operation"), through a world that answers the two-player flag, the preference bytes and the
// lot's model list as each case sets them and records the camera's cursor follow and the tool changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "recording_tool.h"

namespace interactormanager_test {

using Ops = std::vector<std::string>;

// A recording direct control that binds its player's controller as it enters, as the real tool does
// (A the primary accept, the main stick's x the move command), so that the pad's commands reach it.
class BindingDirect : public RecordingTool {
public:
    BindingDirect() : RecordingTool(kInteractorDirect) {}
    void Enter(const InteractorEnterParams& params) override
    {
        static constexpr ButtonBinding kButtons[] = {{5, EICMD_ACCEPT_1}};
        static constexpr AxisBinding kAxes[] = {{0, 0, EICMD_MOVE_X}};
        RecordingTool::Enter(params);
        if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
            inputs->Init(player, this, 1, kButtons, 1, kAxes, "DirectInteractor");
    }
};

class TestWorld : public InteractorManagerWorld {
public:
    bool TwoPlayerGame() const override { return twoPlayers; }
    u8   LiveToolPreference(s32 player) const override { return preference[player & 1]; }
    void SetLiveToolPreference(s32 player, u8 value) override { preference[player & 1] = value; }
    bool LotModels(std::vector<IKinInstance*>* out) const override
    {
        out->clear();
        return hasLot;
    }
    Interactor* MakeInteractor(s32 kind) override
    {
        ToolCallLog::Add(kind, 0, "Make");
        return kind == kInteractorDirect ? new BindingDirect : MakeRecordingTool(kind);
    }
    void TrackCursor(LotCamera* camera, s32 player, const f32 position[3]) override
    {
        followed.push_back({camera, player, position[0], position[1]});
        ToolCallLog::Add(-1, u32(player), "TrackCursor");
    }
    void ToolChanged(s32 player, s32 kind, u32 frame) override { changes.push_back({player, kind, frame}); }

    struct Follow {
        LotCamera* camera;
        s32 player;
        f32 x, y;
    };
    struct Change {
        s32 player, kind;
        u32 frame;
    };
    bool twoPlayers = false;
    u8   preference[2] = {0, 0};
    bool hasLot = false;
    std::vector<Follow> followed;
    std::vector<Change> changes;
};

// A request record that counts how many were made.
class CountedParams : public InteractorEnterParams {
public:
    CountedParams() { ++made; }
    static int made;
};
int CountedParams::made = 0;

class InteractorManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InteractorManagerWorld::Install(&world);
        manager->Shutdown();
        ToolCallLog::Clear();
        CountedParams::made = 0;
    }
    void TearDown() override
    {
        manager->Shutdown();
        LotCameraPair::Instance()->Release();
        InteractorManagerWorld::Install(nullptr);
        ToolCallLog::Clear();
    }
    // Init, the log cleared, and the player given a tool of the kind by a request and one update.
    void Give(s32 player, s32 kind)
    {
        ASSERT_TRUE(manager->RequestInteractor(player, kind));
        manager->Update(0.0f);
        ASSERT_EQ(manager->GetActiveKind(player), kind);
    }
    static Ops Log() { return ToolCallLog::Operations(); }

    InteractorManager* manager = InteractorManager::Instance();
    TestWorld world;
};

TEST_F(InteractorManagerTest, InitMakesEightToolsAPlayerInKindOrderEachAttachedRightAfterConstruction)
{
    manager->Init({2, 2});
    ASSERT_TRUE(manager->IsInitialized());
    Ops one;
    for (s32 kind : {0, 1, 2, 6, 3, 4, 5, 7}) {
        one.push_back(std::to_string(kind) + ":Make");
        one.push_back(std::to_string(kind) + ":AttachVisuals");
    }
    Ops both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(Log(), both);
    for (s32 player = 0; player < 2; ++player)
        for (s32 kind = 0; kind < 8; ++kind) {
            const RecordingTool* tool = AsRecordingTool(manager->GetTool(player, kind));
            ASSERT_NE(tool, nullptr) << player << " " << kind;
            EXPECT_EQ(tool->GetKind(), kind);
        }
    EXPECT_EQ(manager->GetTool(0, 8), nullptr);
    EXPECT_EQ(manager->GetTool(2, 0), nullptr);
    EXPECT_EQ(manager->GetInteractor(0, -1), nullptr) << "no tool is active before a request";

    // An inconsistent set-up changes only the two counts.
    ToolCallLog::Clear();
    Interactor* before = manager->GetTool(1, 7);
    manager->Init({3, 2});
    EXPECT_EQ(manager->GetPlayerCount(), 3);
    EXPECT_EQ(manager->GetPlayerCapacity(), 2);
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(manager->GetTool(1, 7), before);
    EXPECT_TRUE(Log().empty());
    // The third player the count now names has no tools and no records: it stays an invalid player.
    EXPECT_FALSE(manager->IsValidPlayer(2));
    EXPECT_EQ(manager->GetInteractor(2, -1), nullptr);
    EXPECT_FALSE(manager->RequestNone(2));
    EXPECT_FALSE(manager->RequestInteractor(2, kInteractorDirect));
    EXPECT_EQ(manager->GetCursorRecord(2), manager->GetCursorRecord(0));
    manager->Update(0.0f);
}

TEST_F(InteractorManagerTest, InitAgainReplacesTheToolsAfterTheActiveOnesLeave)
{
    manager->Init({1, 2});
    Give(0, kInteractorCursor);
    ToolCallLog::Clear();
    manager->Init({1, 2});
    const Ops log = Log();
    ASSERT_GE(log.size(), 17u);
    EXPECT_EQ(log[0], "1:Exit");
    EXPECT_EQ(log[1], "0:DetachVisuals");
    EXPECT_EQ(manager->GetInteractor(0, -1), nullptr);
    EXPECT_EQ(manager->GetActiveKind(0), -1);
}

// What one player's requests do at the next update, and what the tools are told.
TEST_F(InteractorManagerTest, RequestsTakeEffectAtTheNextUpdate)
{
    struct Case {
        const char* what;
        s32 activeBefore;    // -1: none
        s32 request;         // -1: RequestNone
        s32 activeAfter;
        Ops calls;           // the tools' calls of that update, without the frame's camera and cursor calls
    };
    const Case cases[] = {
        {"a first tool enters and runs", -1, 0, 0, {"0:Enter", "0:Update"}},
        {"the active kind again: neither Exit nor Enter", 0, 0, 0, {"0:Update"}},
        {"0 to 1: Exit, Enter and the new tool's frame", 0, 1, 1, {"0:Exit", "1:Enter", "1:Update"}},
        {"none: Exit once and no frame", 1, -1, -1, {"1:Exit"}},
        {"social mode from direct control", 0, 7, 7, {"0:Exit", "7:Enter", "7:Update"}},
    };
    for (const Case& c : cases) {
        manager->Init({1, 2});
        if (c.activeBefore != -1)
            Give(0, c.activeBefore);
        ToolCallLog::Clear();
        CountedParams::made = 0;
        if (c.request == -1)
            ASSERT_TRUE(manager->RequestNone(0)) << c.what;
        else
            ASSERT_TRUE(manager->RequestInteractorWith<CountedParams>(0, c.request)) << c.what;
        EXPECT_EQ(manager->GetActiveKind(0), c.activeBefore) << c.what << ": nothing before the update";
        manager->Update(0.0f);
        Ops calls;
        for (const std::string& op : Log())
            if (op.find("Enter") != std::string::npos || op.find("Exit") != std::string::npos ||
                op.find(":Update") != std::string::npos)
                calls.push_back(op);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(manager->GetActiveKind(0), c.activeAfter) << c.what;
        EXPECT_EQ(manager->GetInteractor(0, -1) != nullptr, c.activeAfter != -1) << c.what;
        manager->Shutdown();
    }
}

TEST_F(InteractorManagerTest, OfTwoRequestsInAFrameTheFirstWinsAndTheSecondAllocatesNothing)
{
    manager->Init({1, 2});
    EXPECT_TRUE(manager->RequestInteractorWith<CountedParams>(0, kInteractorCursor));
    EXPECT_FALSE(manager->RequestInteractorWith<CountedParams>(0, kInteractorGrab));
    EXPECT_FALSE(manager->RequestNone(0));
    EXPECT_EQ(CountedParams::made, 1);
    s32 kind = -2;
    ASSERT_TRUE(manager->GetPendingRequest(0, &kind));
    EXPECT_EQ(kind, kInteractorCursor);
    manager->Update(0.0f);
    EXPECT_EQ(manager->GetActiveKind(0), kInteractorCursor);
    EXPECT_FALSE(manager->GetPendingRequest(0, &kind));
    EXPECT_TRUE(manager->RequestNone(0)) << "the next frame takes a request again";
}

TEST_F(InteractorManagerTest, RequestsForInvalidPlayersAndKindsAreRefused)
{
    EXPECT_FALSE(manager->RequestInteractor(0, 0)) << "before Init";
    EXPECT_FALSE(manager->RequestNone(0));
    EXPECT_FALSE(manager->IsValidPlayer(0));
    EXPECT_EQ(manager->GetInteractor(0, -1), nullptr);
    manager->Update(0.0f);
    EXPECT_TRUE(Log().empty()) << "Update does nothing before Init";

    manager->Init({1, 2});
    ToolCallLog::Clear();
    for (s32 player : {-1, 1, 8})
        EXPECT_FALSE(manager->RequestInteractorWith<CountedParams>(player, 0)) << player;
    for (s32 kind : {-1, 8, 100})
        EXPECT_FALSE(manager->RequestInteractorWith<CountedParams>(0, kind)) << kind;
    EXPECT_EQ(CountedParams::made, 0);
    s32 kind = 0;
    EXPECT_FALSE(manager->GetPendingRequest(0, &kind)) << "a refused kind leaves no request waiting";
}

TEST_F(InteractorManagerTest, GetInteractorAnswersOnlyTheActiveKind)
{
    manager->Init({2, 2});
    Give(0, kInteractorCursor);
    Interactor* cursor = manager->GetTool(0, kInteractorCursor);
    EXPECT_EQ(manager->GetInteractor(0, kInteractorDirect), nullptr);
    EXPECT_EQ(manager->GetInteractor(0, kInteractorCursor), cursor);
    EXPECT_EQ(manager->GetInteractor(0, -1), cursor);
    EXPECT_EQ(manager->GetInteractor(1, -1), nullptr) << "player 1 has no tool";
    EXPECT_EQ(manager->GetInteractor(2, -1), nullptr);
    EXPECT_EQ(cursor->GetPlayer(), 0u);
}

TEST_F(InteractorManagerTest, TheCursorRecordIsTheToolsAndOutsidePlayersGetPlayerZeros)
{
    manager->Init({1, 2});
    Give(0, kInteractorGrab);
    Interactor* grab = manager->GetInteractor(0, kInteractorGrab);
    grab->position[0] = 3.5f;
    grab->position[1] = 7.5f;
    grab->SetCursorExtra(1.0f, 0.25f);
    manager->Update(0.0f);
    const CursorRecord* record = manager->GetCursorRecord(0);
    EXPECT_FLOAT_EQ(record->x, 3.5f);
    EXPECT_FLOAT_EQ(record->y, 7.5f);
    EXPECT_FLOAT_EQ(record->aux0, 1.0f);
    EXPECT_FLOAT_EQ(record->aux1, 0.25f);
    EXPECT_EQ(manager->GetCursorRecord(5), record);
    EXPECT_EQ(manager->GetCursorRecord(-1), record);

    // Put away: the record keeps its last values.
    ASSERT_TRUE(manager->RequestNone(0));
    grab->position[0] = 9.0f;
    manager->Update(0.0f);
    EXPECT_FLOAT_EQ(manager->GetCursorRecord(0)->x, 3.5f);

    // With no players there is no record of player 0: a zeroed one answers.
    manager->Init({0, 2});
    const CursorRecord* none = manager->GetCursorRecord(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->x, 0.0f);
    EXPECT_EQ(none->aux1, 0.0f);
}

TEST_F(InteractorManagerTest, EachActiveFrameRunsTheToolAroundThePlayersCamera)
{
    LotCamera camera(0);
    LotCameraPair::Instance()->Set(0, &camera);
    for (bool lot : {true, false}) {
        world.hasLot = lot;
        manager->Init({1, 2});
        Give(0, kInteractorGrab);
        manager->GetInteractor(0, -1)->position[0] = 4.0f;
        ToolCallLog::Clear();
        world.followed.clear();
        manager->Update(0.5f);
        Ops expected = {"2:SetCamera", "2:Update", "2:UpdateHighlights", "2:GetCursorState", "-1:TrackCursor",
                        "2:SetCamera(null)"};
        if (!lot)
            expected.erase(expected.begin() + 2);
        EXPECT_EQ(Log(), expected) << lot;
        ASSERT_EQ(world.followed.size(), 1u);
        EXPECT_EQ(world.followed[0].camera, &camera);
        EXPECT_EQ(world.followed[0].player, 0);
        EXPECT_FLOAT_EQ(world.followed[0].x, 4.0f);
        EXPECT_EQ(manager->GetInteractor(0, -1)->GetCamera(), nullptr) << "the camera is the frame's only";
    }
    // Without a camera the cursor is not followed.
    LotCameraPair::Instance()->Set(0, nullptr);
    ToolCallLog::Clear();
    world.followed.clear();
    manager->Update(0.5f);
    EXPECT_TRUE(world.followed.empty());
    EXPECT_EQ(Log(), (Ops{"2:SetCamera(null)", "2:Update", "2:GetCursorState", "2:SetCamera(null)"}));
}

// The cursor record and the point the camera follows are the tool's after its frame: the recording direct
// control moves its point to the camera's focus in its frame, another recording tool leaves it.
TEST_F(InteractorManagerTest, TheCursorRecordAndTheFollowedPointAreTheToolsAfterItsFrame)
{
    LotCamera camera(0);
    LotCameraPair::Instance()->Set(0, &camera);
    world.hasLot = true;
    EVector3 eye, focus, up;
    camera.GetFrame(&eye, &focus, &up);
    ASSERT_NE(focus.x, 4.0f);
    struct Case {
        s32  kind;
        bool atFocus;
    } cases[] = {{kInteractorDirect, true}, {kInteractorGrab, false}};
    for (const Case& c : cases) {
        manager->Init({1, 2});
        Give(0, c.kind);
        Interactor* tool = manager->GetInteractor(0, -1);
        ASSERT_NE(tool, nullptr);
        tool->position[0] = 4.0f;
        tool->position[1] = 5.0f;
        world.followed.clear();
        manager->Update(0.5f);
        const f32 x = c.atFocus ? focus.x : 4.0f;
        const f32 y = c.atFocus ? focus.y : 5.0f;
        EXPECT_FLOAT_EQ(tool->position[0], x) << c.kind;
        EXPECT_FLOAT_EQ(tool->position[1], y) << c.kind;
        EXPECT_FLOAT_EQ(manager->GetCursorRecord(0)->x, x) << c.kind;
        ASSERT_EQ(world.followed.size(), 1u);
        EXPECT_FLOAT_EQ(world.followed[0].x, x) << "the camera follows that point";
    }
    LotCameraPair::Instance()->Set(0, nullptr);
}

TEST_F(InteractorManagerTest, StartLiveInteractorsGivesEachPlayerTheLiveToolOfTheirPreference)
{
    struct Case {
        bool twoPlayers;
        u8   preference[2];
        s32  kinds[2];   // -1: that player is not served
    };
    const Case cases[] = {
        {true, {1, 0}, {kInteractorCursor, kInteractorDirect}},
        {true, {0, 1}, {kInteractorDirect, kInteractorCursor}},
        {false, {0, 1}, {kInteractorDirect, -1}},
        {false, {2, 0}, {kInteractorDirect, -1}},   // only 1 means the character cursor
    };
    for (const Case& c : cases) {
        world.twoPlayers = c.twoPlayers;
        world.preference[0] = c.preference[0];
        world.preference[1] = c.preference[1];
        world.changes.clear();
        manager->StartLiveInteractors();
        EXPECT_EQ(manager->GetPlayerCount(), c.twoPlayers ? 2 : 1);
        EXPECT_EQ(manager->GetPlayerCapacity(), 2);
        for (s32 player = 0; player < 2; ++player) {
            s32 kind = -2;
            const bool waiting = manager->GetPendingRequest(player, &kind);
            EXPECT_EQ(waiting, c.kinds[player] != -1) << player;
            if (waiting) {
                EXPECT_EQ(kind, c.kinds[player]) << player;
            }
        }
        manager->Update(1.0f / 60.0f);
        for (s32 player = 0; player < 2; ++player)
            EXPECT_EQ(manager->GetActiveKind(player), c.kinds[player]) << player;
        // One line a player whose tool changed, with its kind and the update it changed at.
        ASSERT_EQ(world.changes.size(), c.twoPlayers ? 2u : 1u);
        EXPECT_EQ(world.changes[0].player, 0);
        EXPECT_EQ(world.changes[0].kind, c.kinds[0]);
        EXPECT_EQ(world.changes[0].frame, manager->GetUpdateCount());
        manager->StopLiveInteractors();
    }
}

// Leaving a live tool writes the player's preference, so the next live start gives back the tool last used.
TEST_F(InteractorManagerTest, TheNextLiveStartGivesBackTheLiveToolLastUsed)
{
    world.twoPlayers = true;
    manager->StartLiveInteractors();
    manager->Update(0.0f);
    ASSERT_TRUE(manager->RequestInteractor(1, kInteractorCursor));
    manager->Update(0.0f);
    EXPECT_EQ(world.preference[1], 0) << "the direct control was left";
    manager->StopLiveInteractors();
    EXPECT_EQ(world.preference[0], 0);
    // The character cursor writes 1 as it is left (its own tests: livetools); the recording tool here writes none.
    world.preference[1] = 1;
    manager->StartLiveInteractors();
    manager->Update(0.0f);
    EXPECT_EQ(manager->GetActiveKind(0), kInteractorDirect);
    EXPECT_EQ(manager->GetActiveKind(1), kInteractorCursor);
    manager->StopLiveInteractors();
}

TEST_F(InteractorManagerTest, StopLiveInteractorsForgetsTheCamerasThenExitsAndDeletesInKindOrder)
{
    world.twoPlayers = true;
    manager->StartLiveInteractors();
    manager->Update(0.0f);
    LotCamera first(0), second(1);
    LotCameraPair::Instance()->Set(0, &first);
    LotCameraPair::Instance()->Set(1, &second);
    ToolCallLog::Clear();
    manager->StopLiveInteractors();
    EXPECT_EQ(LotCameraPair::Instance()->Get(0), nullptr);
    EXPECT_EQ(LotCameraPair::Instance()->Get(1), nullptr);
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(manager->GetInteractor(0, -1), nullptr);
    Ops one = {"0:Exit"};
    for (s32 kind : {0, 1, 2, 6, 3, 4, 5, 7})
        one.push_back(std::to_string(kind) + ":DetachVisuals");
    Ops both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(Log(), both);
    manager->StopLiveInteractors();   // a second stop is harmless
    EXPECT_FALSE(manager->IsInitialized());
}

// Without a maker of tools a request is dropped at the update: the player keeps no tool.
TEST_F(InteractorManagerTest, ARequestForAMissingToolIsDropped)
{
    InteractorManagerWorld::Install(nullptr);
    manager->Init({1, 2});
    EXPECT_EQ(manager->GetTool(0, 0), nullptr);
    EXPECT_TRUE(manager->RequestInteractor(0, 0));
    manager->Update(0.0f);
    EXPECT_EQ(manager->GetInteractor(0, -1), nullptr);
    EXPECT_EQ(manager->GetActiveKind(0), -1);
}

EControllerAction gPadActions[] = {{5, kButtonA}, {6, kButtonB}, {14, kButtonY}, {17, kButtonY}, {48, kButtonZ}, {49, kButtonZ}};

// The pad reaches the live tool: the direct control binds its table when it enters, the manager's update
// delivers the frame's commands before the tool's frame, and the tool unbinds when it leaves.
class InteractorManagerPadTest : public InteractorManagerTest {
protected:
    void SetUp() override
    {
        InteractorManagerTest::SetUp();
        ASSERT_NE(gControllerManager, nullptr);
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EControllerManager::SetActionMapAll(gPadActions, sizeof(gPadActions) / sizeof(gPadActions[0]));
        EPlayerPorts::Assign(0, 0);
        pad = EPlayerPorts::GetController(0);
        ASSERT_NE(pad, nullptr);
        pad->SetFlagBits(kControllerConnected);
        Frame(0);
    }
    void TearDown() override
    {
        InteractorManagerTest::TearDown();
        EPlayerPorts::Release(0);
        EControllerManager::SetActionMapAll(nullptr, 0);
    }
    void Frame(u32 buttons, f32 mainX = 0.0f)
    {
        pad->BeginSample(true);
        pad->UpdateButtons(buttons);
        pad->RecordAxis(0, 0, mainX);
        pad->RecordAxis(0, 1, 0.0f);
        pad->RecordAxis(1, 0, 0.0f);
        pad->RecordAxis(1, 1, 0.0f);
        pad->Update();
    }

    EController* pad = nullptr;
};

TEST_F(InteractorManagerPadTest, ThePadsCommandsReachTheLiveToolBeforeItsFrame)
{
    manager->StartLiveInteractors();
    manager->Update(0.0f);
    auto* direct = AsRecordingTool(manager->GetInteractor(0, kInteractorDirect));
    ASSERT_NE(direct, nullptr);
    const InteractorInputManager* input = manager->GetInputSet()->Get(0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetTarget(), direct);
    EXPECT_NE(input->GetFocusHandle(), InteractorInputManager::kNoFocusLayer);

    direct->commands.clear();
    Frame(kButtonA, 0.5f);
    manager->Update(1.0f / 60.0f);
    bool accepted = false, moved = false;
    for (const RecordingTool::Command& c : direct->commands) {
        accepted = accepted || (c.command == EICMD_ACCEPT_1 && c.how == 0);
        moved = moved || (c.command == EICMD_MOVE_X && c.how == 0 && c.value == 0.5f);
    }
    EXPECT_TRUE(accepted) << "A is the primary accept";
    EXPECT_TRUE(moved) << "the main stick moves the person";
    EXPECT_EQ(direct->updates, 2u);

    // Z switches to the character cursor in the real tool; the switch itself is a request, and the direct
    // control's layer goes as it leaves (the character cursor's own table is its tests' business).
    ASSERT_TRUE(manager->RequestInteractor(0, kInteractorCursor));
    manager->Update(0.0f);
    ASSERT_NE(manager->GetInteractor(0, kInteractorCursor), nullptr);
    EXPECT_NE(input->GetTarget(), direct);
    direct->commands.clear();
    Frame(kButtonA);
    manager->Update(1.0f / 60.0f);
    EXPECT_TRUE(direct->commands.empty()) << "the direct control no longer hears the pad";

    manager->StopLiveInteractors();
}

}  // namespace interactormanager_test
