// The live tools' tests: the real interactor manager makes the real character cursor for kind 1 and the real
// direct control for kind 0 (which the cursor's switch asks for), with their cursor visuals; the
// game the cursor reads is a recording double of `KinCursorWorld`: one person standing where a case puts it,
// a marker or none, the HUD's answers, and a cursor stick that moves the cursor by exactly the stick's values
// a frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "characters/kininstance.h"
#include "heap_test_support.h"
#include "interactors/interactormanager.h"
#include "livetools/kincursorworld.h"
#include "livetools/kininteractor.h"
#include "livetools/livetools.h"
#include "marker/beacon.h"
#include "recording_tool.h"

namespace livetools_test {

// A person the double hands out: an address the cursor only passes back to the world.
inline WorldObjectImpl* Person(int n)
{
    alignas(16) static unsigned char persons[4][16];
    return reinterpret_cast<WorldObjectImpl*>(persons[n]);
}

class CursorWorld : public KinCursorWorld {
public:
    WorldObjectImpl* Selection(s32 player) override { return player == 0 ? person : nullptr; }
    void  PersonPoint(WorldObjectImpl*, EVector3* out) override { *out = stand; }
    void  PersonPosition(WorldObjectImpl* p, EVector3* out) override { *out = p ? position : EVector3{}; }
    void  PersonTile(WorldObjectImpl*, f32 out[3]) override
    {
        out[0] = tile[0], out[1] = tile[1], out[2] = 0.0f;
    }
    void  ClearPersonHold(WorldObjectImpl*) override { calls.push_back("clear hold"); }
    bool  IsOccupied(WorldObjectImpl*) override { return occupied; }
    f32   SleepState(WorldObjectImpl*) override { return sleep; }
    void  CancelAllActions(WorldObjectImpl*) override { calls.push_back("cancel all"); }
    void  CancelQueuedActions(WorldObjectImpl*) override { calls.push_back("cancel queued"); }
    void  CancelLastAction(WorldObjectImpl*) override { calls.push_back("cancel last"); }
    IKinInstance* HeldModel(WorldObjectImpl*) override { return held; }
    IKinInstance* ModelOf(WorldObjectImpl*) override { return own; }
    bool  ShowsMarker(WorldObjectImpl*) override { return true; }
    bool  SubmitAction(const Action&) override { return true; }
    void  SelectPerson(s32, bool next) override
    {
        calls.push_back(next ? "select next" : "select previous");
        person = nextPerson;
        stand = nextStand;
    }
    Beacon* Marker(s32 player) override { return player == 0 ? marker : nullptr; }
    bool  IsPlayerBusy(s32) override { return busy; }
    bool  IsOutsideLot(const EVector3& p) override { return p.x < 0.0f || p.y < 0.0f || p.x > 30.0f || p.y > 30.0f; }
    void  MoveCursor(LotCamera*, EVector3* point, f32 stick[2]) override
    {
        point->x += stick[0];
        point->y += stick[1];
    }
    bool  IsPassPending() override { return false; }
    bool  IsSimulationHalted() override { return false; }
    u32   LiveModeLock() override { return lock; }
    void  SetCameraControlMode(s32, s32 mode) override { calls.push_back("control mode " + std::to_string(mode)); }
    void  FocusCamera(s32, const f32 point[3]) override
    {
        focus[0] = point[0], focus[1] = point[1], focus[2] = point[2];
        ++focusCount;
    }
    bool  HasHUD() override { return hud; }
    bool  HUDAllowsMenu(s32) override { return hudAllows; }
    void  CloseActionMenu(s32) override { calls.push_back("close menu"); }
    bool  OpenMenu(s32, const std::vector<IKinInstance*>& models) override
    {
        menus.push_back(models);
        return true;
    }
    bool  OpenSocialMenu(s32, const Action* actions, s32 count) override
    {
        socialMenus.push_back(count);
        return actions && count > 0;
    }
    void  PlaySound(u32 id) override { sounds.push_back(id); }
    // What only the direct control reads: nothing of the people here (the direct control's tests add it).
    KinAnimController* Controller(WorldObjectImpl*) override { return nullptr; }
    void  RunPendingHandOver(WorldObjectImpl*) override {}
    void  RunPendingRelease(WorldObjectImpl*) override { ++releases; }
    s32   DirectorMode(s32) override { return director; }
    bool  DirectorHoldsShot(s32) override { return shot; }
    void  ReleaseDirectorShot(s32) override
    {
        calls.push_back("release shot");
        shot = false;
    }
    bool  RefusesMenu(WorldObjectImpl*) override { return false; }
    void  ObjectsOnTile(const f32*, std::vector<WorldObjectImpl*>* out) override { out->clear(); }
    void  People(std::vector<WorldObjectImpl*>* out) override { out->clear(); }
    bool  WallBetween(WorldObjectImpl*, WorldObjectImpl*) override { return false; }

    WorldObjectImpl* person = Person(0);
    WorldObjectImpl* nextPerson = Person(1);
    EVector3 stand{4.3f, 6.8f, 0.0f};
    EVector3 nextStand{9.5f, 2.5f, 0.0f};
    EVector3 position{4.25f, 6.75f, 0.5f};        // where the person's animation controller stands
    f32   tile[3] = {9.5f, 2.5f, 0.0f};
    Beacon* marker = nullptr;
    IKinInstance* own = nullptr;
    IKinInstance* held = nullptr;
    bool  busy = false, occupied = false, hud = true, hudAllows = true;
    u32   lock = 0;
    f32   sleep = 0.0f;
    f32   focus[3] = {0.0f, 0.0f, 0.0f};
    int   focusCount = 0;
    int   releases = 0;                           // pending releases run
    s32   director = -1;                          // the camera director's mode; -1 none
    bool  shot = false;                           // it holds a shot
    std::vector<std::string> calls;
    std::vector<u32> sounds;
    std::vector<std::vector<IKinInstance*>> menus;
    std::vector<s32> socialMenus;                 // the count of each social menu opened
};

// The manager's world: the real character cursor for kind 1, recording tools otherwise; the lot's models are
// the case's.
class ToolWorld : public InteractorManagerWorld {
public:
    Interactor* MakeInteractor(s32 kind) override
    {
        Interactor* tool = MakeLiveTool(kind);
        return tool ? tool : MakeRecordingTool(kind);
    }
    bool LotModels(std::vector<IKinInstance*>* out) const override
    {
        *out = models;
        return true;
    }
    void SetLiveToolPreference(s32 player, u8 value) override { preference[player & 1] = value; }

    std::vector<IKinInstance*> models;
    u8 preference[2] = {9, 9};
};

// A model of the lot with a box and an answer to whether the player may pick it.
class Pickable : public IKinInstance {
public:
    Pickable(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, bool offers = true) : offers(offers)
    {
        const f32 box[6] = {x0, y0, z0, x1, y1, z1};
        for (int i = 0; i < 6; ++i)
            bounds[i] = box[i];
    }
    bool HasInteractionsForView(s32) override { return offers; }
    bool offers;
};

// One frame of the tool with the camera, as the manager runs it.
inline void RunFrame(Interactor* tool, LotCamera* camera, f32 dt)
{
    tool->SetCamera(camera);
    tool->Update(dt);
    tool->SetCamera(nullptr);
}

// The real manager set up afresh for two players with the live tools, the tools reading `world` and the
// manager `tools`; and everything put back.
inline void StartLiveTools(KinCursorWorld& world, InteractorManagerWorld& tools)
{
    KinCursorWorld::Install(&world);
    InteractorManagerWorld::Install(&tools);
    InteractorManager::Instance()->Shutdown();
    InteractorManager::Instance()->Init({2, 2});
}
inline void StopLiveTools()
{
    InteractorManager::Instance()->Shutdown();
    LotCameraPair::Instance()->Release();
    InteractorManagerWorld::Install(nullptr);
    KinCursorWorld::Install(nullptr);
    ToolCallLog::Clear();
}

// The live tools with the game the tools read being `World`; `tool` is player 0's tool of the kind, `Enter`
// makes it the player's active one.
template <class World, class Tool, s32 kKind>
class LiveToolTest : public ::testing::Test {
protected:
    static constexpr f32 kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        heaptest::GiveMainHeap();
        StartLiveTools(world, tools);
        tool = dynamic_cast<Tool*>(manager->GetTool(0, kKind));
        ASSERT_NE(tool, nullptr) << "the game's maker makes the real tool of kind " << kKind;
    }
    void TearDown() override { StopLiveTools(); }
    void Enter()
    {
        ASSERT_TRUE(manager->RequestInteractor(0, kKind));
        manager->Update(0.0f);
        ASSERT_EQ(manager->GetInteractor(0, kKind), tool);
    }
    void Frame(f32 dt = kFrame) { RunFrame(tool, &camera, dt); }

    World world;
    ToolWorld tools;
    InteractorManager* manager = InteractorManager::Instance();
    Tool* tool = nullptr;
    LotCamera camera{0};
};

class CursorTest : public LiveToolTest<CursorWorld, KinInteractor, kInteractorCursor> {
protected:
    void SetUp() override
    {
        LiveToolTest::SetUp();
        cursor = tool;
    }
    // The stick held at (x, y) for one frame: the cursor moves by exactly that.
    void Move(f32 x, f32 y)
    {
        cursor->OnAnalog(EICMD_CURSOR_TRANSLATE_X, x);
        cursor->OnAnalog(EICMD_CURSOR_TRANSLATE_Y, y);
        Frame();
        cursor->OnCommandReleased(EICMD_CURSOR_TRANSLATE_X);
        cursor->OnCommandReleased(EICMD_CURSOR_TRANSLATE_Y);
    }

    KinInteractor* cursor = nullptr;
};

} // namespace livetools_test
