// The loading-screen fixture: the machine on the root machine list, frames run on the substitute's virtual
// clock (the frame time measured by the console timer as the System does, capped at 0.05 s for the fade),
// and each frame's topmost pass recorded into a render list that the test reads back. The view's three
// resources can be made resident (a backdrop shader and two models in their sets) or left missing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../engine/graphics/renderlist_reading.h"
#include "../../engine/model/model_test_support.h"
#include "e_system.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "loading/loadingscreen.h"
#include "loading/loadingscreenview.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "states/rootstatemachinelist.h"
#include "camera/cameradirector.h"
#include "threads/e_timer.h"
#include "resource_set_drain.h"

namespace loadingtest {

// What one frame's topmost pass drew.
struct FrameDraw {
    std::vector<u8>  opcodes;
    std::vector<f32> rectAlphas;       // the alpha of each full-screen rectangle, in order
    std::vector<f32> opacities;        // each global alpha set, in order
    std::vector<f32> floatOptions;     // each float option set, in order (a sub-model entry's parameter)
    u32              lightSets = 0;
};

// The services the view asks of the game: the keys of the texts it asked for, and player 1's director.
struct Services {
    static std::vector<std::string>& Keys()
    {
        static std::vector<std::string> keys;
        return keys;
    }
    static CameraDirector*& Director()
    {
        static CameraDirector* director = nullptr;
        return director;
    }
    static RefWString& UIString(RefWString& out, const char* key)
    {
        Keys().push_back(key);
        out.AssignNarrow("Loading");
        return out;
    }
    static CameraDirector* DirectorOf(s32 player) { return player == 0 ? Director() : nullptr; }
};

class LoadingTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        ASSERT_NE(gTimer, nullptr);
        gModelSet.Init("models");
        ERenderer::sPlayList = nullptr;
        gRenderer->SetEnvironmentEnabled(1);
        gStateDrawTopmostFlag = true;
        Services::Keys().clear();
        director = new CameraDirector(0);
        Services::Director() = director;
        LoadingScreenServices services;
        services.uiString = &Services::UIString;
        services.cameraDirector = &Services::DirectorOf;
        LoadingScreenView::SetServices(services);
        RootStateMachineList::Create();
        machine = new LoadingScreenStateMachine();
        machine->Startup();
        RootStateMachineList::Add(machine);
        gTimer->Reset(&frameTimer);
        Frame();   // the machine enters its idle state
    }

    void TearDown() override
    {
        RootStateMachineList::Destroy();
        delete machine;
        machine = nullptr;
        LoadingScreenView::SetServices({});
        Services::Director() = nullptr;
        delete director;
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gModelSet), static_cast<EResourceSet*>(&gShaderSet)}) {
            DestroyTableResources(*set);
        }
        gModelSet.Shutdown();
        ESystem::sFrameTime = 0.0f;
        ESystem::sFrameTimeMax20 = 0.0f;
        gRenderer->SetEnvironmentEnabled(1);
        ModelTest::TearDown();
    }

    // The backdrop shader and the two models, resident in their sets; the sets hold one reference each.
    void MakeResourcesResident()
    {
        MakeShaderResident();
        MakeModelResident(LoadingScreenView::kMarkerModelId);
        MakeModelResident(LoadingScreenView::kPulseModelId);
    }
    ERShader* MakeShaderResident()
    {
        ERShader* shader = MakeShader(0);
        gShaderSet.AddResource(shader, LoadingScreenView::kShaderId);
        return shader;
    }
    ERModel* MakeModelResident(u32 id)
    {
        // One sub-model of one entry, drawn with the model's id as its parameter.
        modeltest::ModelSpec spec;
        spec.bones = { -1 };
        spec.entries = { { modeltest::Entry(0, { 0, 0, 0 }, {}, false, f32(id & 0xFFFF)) } };
        ERModel* model = modeltest::ReadModel(spec);
        EXPECT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
        return model;
    }

    // One frame of `seconds` on the virtual clock: the frame clock is measured as the System measures it,
    // the root machines are updated with it and drawn in the topmost pass into a recorded list.
    FrameDraw Frame(f32 seconds = 0.02f)
    {
        SubAdvanceTime(OSMillisecondsToTicks(s64(seconds * 1000.0f + 0.5f)));
        const f32 dt = gTimer->Elapsed(&frameTimer);
        gTimer->Reset(&frameTimer);
        ESystem::sFrameTime = dt;
        ESystem::sFrameTimeMax20 = std::min(dt, 0.05f);
        RootStateMachineList::UpdateAll(dt);

        ERenderDevice device;
        device.BeginList(1);
        RootStateMachineList::DrawTopmostAll(&device);
        device.EndList();
        ERenderList* list = device.TakeList();
        FrameDraw draw;
        if (!list)
            return draw;
        listread::ForEachCommand(list, [&](const u8* command) {
            const u8 op = command[0];
            draw.opcodes.push_back(op);
            if (op == ERenderCmd::kDrawRect)
                draw.rectAlphas.push_back(EBE::ReadF32(command + 52));   // the colour's alpha
            else if (op == ERenderCmd::kSetOpacity)
                draw.opacities.push_back(EBE::ReadF32(command + 4));
            else if (op == ERenderCmd::kSetFloatOption)
                draw.floatOptions.push_back(EBE::ReadF32(command + 4));
            else if (op == ERenderCmd::kSetLights)
                ++draw.lightSets;
        });
        gRenderer->DeleteList(list);
        return draw;
    }

    // Runs frames until the machine has been in sub-state `state` and left it (at most `limit` frames); the
    // frames whose update ran in that state (it was current after the frame).
    u32 FramesIn(s32 state, f32 seconds = 0.02f, u32 limit = 1000)
    {
        u32 frames = 0;
        for (u32 i = 0; i < limit; ++i) {
            Frame(seconds);
            if (machine->CurrentStateId() == state)
                ++frames;
            else if (frames != 0)
                break;
        }
        return frames;
    }

    bool SceneEffectsOn() const { return gRenderer->IsEnvironmentEnabled() != 0; }

    LoadingScreenStateMachine* machine = nullptr;
    CameraDirector*            director = nullptr;
    ETimerRecord               frameTimer{};
};

} // namespace loadingtest
