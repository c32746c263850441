// A machine for the pre-game, player-name, create-a-character and change-of-house states: a game-state
// machine with its own menu-result mailbox (as the main game machine keeps it), a plain state below (the
// main menu or live play) to push onto, the loading screen's machine, a sound controller, data sets that
// answer at once, and every shared word put back after each test. No Background worker runs, so every job
// post is refused and each job wait is met.
#pragma once

#include <memory>

#include "e_system.h"
#include "flow/gameflow.h"
#include "flow_fixture.h"
#include "jobs/loadjobs.h"
#include "loading/loadingscreen.h"
#include "material/e_rshader.h"
#include "memcard/memcardflow.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "states/gamestatemachine.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "modes/gameflowshared.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"

namespace flowtest {

// The two codes of a flow target, without the target's names (the machine under test is not the main one).
struct Mailbox {
    void PostCode(s32 code) { request = code; }
    s32  request = 0;
    s32  current = 0;
};

class MailboxMachine : public GameStateMachine {
public:
    MailboxMachine() : GameStateMachine(0, MakeTag('K', 'I', 'N', 'S')) {}
    bool HasMenuResult() const override { return target.request != target.current; }
    s32  GetMenuResult() const override { return target.request; }
    void AckMenuResult() override { target.current = target.request; }
    Mailbox target;
};

// A state that records every value popped back to it.
class BelowState : public GameState {
public:
    explicit BelowState(s32 stateId) : GameState(stateId) {}
    void Update(f32) override
    {
        if (GetPoppedValue() != 0) {
            lastPopped = GetPoppedValue();
            ClearPoppedValue();
        }
    }
    s32 lastPopped = 0;
};

class PregameTest : public FlowTest {
protected:
    static constexpr f32 kFrame = 0.05f;

    void SetUp() override
    {
        FlowTest::SetUp();
        ResetShared();
        EDatasetSet::SetDisabled(true);
        savedFrameTime = ESystem::sFrameTime;
        ESystem::sFrameTime = kFrame;
        savedFrameTimeMax = ESystem::sFrameTimeMax20;
        ESystem::sFrameTimeMax20 = kFrame;
        gSoundController = &sound;
        loading = std::make_unique<LoadingScreenStateMachine>();
        loading->Startup();
        loading->Update(kFrame);
        machine.AddState(&below);
    }
    void TearDown() override
    {
        machine.Shutdown();
        loading.reset();
        gSoundController = nullptr;
        ESystem::sFrameTime = savedFrameTime;
        ESystem::sFrameTimeMax20 = savedFrameTimeMax;
        EDatasetSet::SetDisabled(false);
        ResetShared();
        FlowTest::TearDown();
    }
    static void ResetShared()
    {
        LoadJobs::Reset();
        MemCardFlow::Reset();
        UIDB::Destroy();
        UIDB::Create();
        gGameFlow.DeleteHUD();
        gGameFlow = GameFlowShared();
        gGameFlowFlags = GameFlowFlags();
        gTheGameRegistry.Live() = GameRegistry::LiveWords();
        gTheGameRegistry.GetPlayWords().Reset();
        ERShader::SetSwitchSelector(0);
        gUIUpdateSwitch = gUIRenderSwitch = true;
    }

    // Registers the state and makes `below` current.
    void Register(GameState& state)
    {
        machine.AddState(&state);
        machine.ChangeState(below.id, 0.0f);
        machine.Update(0.0f);
    }
    // One frame: the loading screen, then the machine.
    void Frame()
    {
        loading->Update(kFrame);
        machine.Update(kFrame);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    s32 LoadingKind() const { return loading->kind; }

    f32             savedFrameTime = 0.0f;
    f32             savedFrameTimeMax = 0.0f;
    MailboxMachine  machine;
    BelowState      below{7};
    RecordingSoundController sound;
    std::unique_ptr<LoadingScreenStateMachine> loading;
};

} // namespace flowtest
