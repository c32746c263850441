// The selection markers over real resources: the models set holds a lit box under every model id the
// appearance states name (its second box, whose height the holder's draw reads, the same as its box; its
// groups hold their shader, as loading leaves them), the emitters set an effect (identity transform, one
// model) under every emitter id, the particle systems run, and the players' cameras and the camera world
// are the test's. A case sets the frame time it needs; everything made is taken down again.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "../../support/camera_world_double.h"
#include "base/e_endian.h"
#include "camera/lotcamera.h"
#include "effects/e_particlesystem.h"
#include "effects/e_rparticle.h"
#include "heap_test_support.h"
#include "lit_model_sets.h"
#include "marker/beacon.h"
#include "marker/beacontuning.h"
#include "oblique_lit_view.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/world/markerhooks.h"
#include "marker/beaconmodel.h"
#include "../support/registry_selection_double.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_frameclock.h"

namespace markertest {

using restest::Bytes;

constexpr u32 kShader = 0x5600;
constexpr u32 kModels[] = {Beacon::kMarkerModel, 0xCBF05EF5, 0x0CD5495D, Beacon::kKeptModel, 0x5EC0};
constexpr u32 kSecondModel = 0x5EC0;
constexpr u32 kEffects[] = {0x73A1B85A, 0x83A20A04, 0xE9111E72, 0xA1F7FA2B, 0x94E96649};
// The box of every model: 0.4 wide and deep, 0.5 high, standing on its origin.
constexpr f32 kLow[3] = {-0.2f, -0.2f, 0.0f}, kHigh[3] = {0.2f, 0.2f, 0.5f};

class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets({{&gEmitterSet, "emitters"}});
        RParticle::InstallReader();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        obliqueview::AddLitShader(kShader);
        for (u32 id : kModels)
            ASSERT_NE(litmodels::AddLitBox(id, kShader, kLow, kHigh, modeltest::kAllFaces, true), nullptr);
        for (u32 id : kEffects)
            ASSERT_NE(Effect(id), nullptr);
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        gGameFlowFlags.twoPlayer = 0;
    }
    void TearDown() override
    {
        Beacon::DestroyMarkers();
        SetMarkerHooks(nullptr);
        LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
        RegistrySelectionDouble::Install();
        gGameFlowFlags = GameFlowFlags{};
        EParticleSystem::ShutdownSystems();
        litmodels::CloseSets({&gEmitterSet});
    }

    // An effect of one model (the marker's) with an identity transform, entered under the id.
    static RParticle* Effect(u32 id, u32 flags = RParticle::kOneModel)
    {
        Bytes record(RParticle::kRecordSize, 0);
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record.data() + 20 * i, 1.0f);
        EBE::Write32(record.data() + RParticle::kFlagsOffset, flags);
        const char* model = "1830750550";   // 0x6D1F0956 in decimal
        std::memcpy(record.data() + RParticle::kSingleIdOffset, model, std::strlen(model) + 1);
        restest::BE out;
        out.u32v(14).text("PART", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(record.size()));
        restest::ByteStream stream(out.raw(record).bytes);
        RParticle* effect = EStorableCast<RParticle>(gEmitterSet.Create(&stream, 0, id));
        if (effect)
            gEmitterSet.AddResource(effect, id);
        return effect;
    }

    // Runs the marker's update as the frame's driver does: the counter reset first.
    static void Step(Beacon& marker, s32 player = 0, u32 frames = 1)
    {
        for (u32 i = 0; i < frames; ++i) {
            marker.ResetUpdateCounter();
            marker.Update(player);
        }
    }

    LotCamera cameras[2] = {LotCamera(0), LotCamera(1)};

    // The camera at full zoom-out (fraction 1) or full zoom-in (0).
    void Zoom(s32 player, f32 fraction)
    {
        LotCamera& camera = cameras[player];
        LotCamera::Block block = camera.GetTarget();
        const LotCameraTuning& tuning = *camera.GetTuning();
        block.zoom = tuning.minZoom + (tuning.maxZoom - tuning.minZoom) * fraction;
        camera.SetTargetBlock(block);
        LotCamera::sPlayerCameras[player] = &camera;
    }
};

} // namespace markertest
