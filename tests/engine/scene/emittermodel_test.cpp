// The model kinds of emitter instances: the matrix each particle's model is drawn with, the model writer
// drawing the attached model at each particle the camera keeps at the particle's alpha, the model-set writer
// choosing the model by the particle's frame, and the model draw-begin and draw-end around them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../model/model_test_support.h"
#include "base/e_endian.h"
#include "effects/e_particlesystem.h"
#include "graphics/e_camera.h"
#include "recording_render_device.h"
#include "scene/e_iemitterinstance.h"
#include "scene/e_level.h"
#include "sdk_memory.h"
#include "resource_set_drain.h"

namespace emittermodel_test {

using namespace modeltest;

constexpr u32 kPlainShader = 0x5100;
constexpr f32 kPi = 3.14159265358979f;

// A device that also notes every opacity and every matrix loaded.
class ModelDevice : public RecordingRenderDevice {
public:
    void SetOpacity(f32 opacity) override { opacities.push_back(opacity); }
    void SetMatrices(const EMatrix4* matrices, u32 count) override
    {
        if (matrices && count)
            loaded.push_back(*matrices);
        RecordingRenderDevice::SetMatrices(matrices, count);
    }
    std::vector<f32>      opacities;
    std::vector<EMatrix4> loaded;
};

class EmitterModelTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ERModel::InstallReader();
        gModelSet.Init("models");
        AddShader(kPlainShader);
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record + 4 * (i * 5), 1.0f);   // the identity
        EBE::WriteF32(record + 152, 10.0f);
        EBE::WriteF32(record + 156, 10.0f);
        for (u32 c = 0; c < 4; ++c)
            EBE::WriteF32(record + 80 + 4 * c, c == 3 ? 0.5f : 1.0f);   // colour stop 0: white, alpha 0.5
        for (u32 k = 0; k < 3; ++k)
            EBE::WriteF32(record + 172 + 4 * k, 1.0f);                  // size 1 at any age
    }
    void TearDown() override
    {
        ECamera::SetCurrentView(nullptr);
        EIEmitterInstance::sDevice = nullptr;
        EParticleSystem::ShutdownSystems();
        gModelSet.PurgeAll();
        DestroyTableResources(gModelSet);
        gModelSet.Shutdown();
        ModelTest::TearDown();
    }

    static ERModel* AddModel(u32 id, f32 scale)
    {
        ModelSpec spec;
        spec.scale = scale;
        spec.bones = {-1};
        spec.entries.emplace_back();
        spec.entries[0].push_back(Entry(kPlainShader, {0, 0, 0}));
        ERModel* model = ReadModel(spec);
        EXPECT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
        return model;
    }

    // Puts `count` particles of the instance's emitter at x = 10 i, the frames given, alpha 0.5.
    static void Place(EIEmitterInstance& instance, u32 count, const std::vector<f32>& frames = {})
    {
        ELocalEmitter* emitter = instance.GetEmitter();
        ASSERT_EQ(EParticleSystem::Emit(emitter, s32(count)), 0);
        u32 i = 0;
        for (LLNode* node = emitter->particles->GetHead(); node; node = node->next, ++i) {
            EParticle* p = reinterpret_cast<EParticle*>(node);
            const f32 at[3] = {10.0f * f32(i), 0.0f, 0.0f};
            for (u32 c = 0; c < 3; ++c) {
                p->position[c] = p->previous[c] = p->previous2[c] = at[c];
                p->velocity[c] = 0.0f;
            }
            p->age = 0.0f;
            p->life = 10.0f;
            p->spin = 0.0f;
            p->frame = i < frames.size() ? frames[i] : 0.0f;
        }
    }

    u8 record[RParticleData::kRecordBytes] = {};
};

void ExpectMatrix(const EMatrix4& m, const f32 (&expected)[16])
{
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << i;
}

TEST_F(EmitterModelTest, TheParticleMatrixScalesTheModelsAxesTurnsItAndPlacesItAtTheParticle)
{
    EMatrix4 scale;
    EMatrix4::SetIdentity(scale);
    scale.At(0, 0) = scale.At(1, 1) = scale.At(2, 2) = 2.0f;
    EEmitterSpriteLook look;
    look.modelScale[0] = 1.0f;
    look.modelScale[1] = 2.0f;
    look.modelScale[2] = 3.0f;
    f32 emitter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};   // a quarter turn about z, moved
    const f32 position[3] = {4.0f, 5.0f, 6.0f};
    EMatrix4 out;
    // Angle 0: only the half turn about z (x and y negated), axes 2 x 0.5 x (1, 2, 3).
    EIEmitterInstance::ParticleModelMatrix(scale, look, emitter, position, 0.0f, 0.5f, &out);
    ExpectMatrix(out, {-1, 0, 0, 0, 0, -2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1});
    // A half turn of the particle's own undoes the extra one about z but turns about x and y too.
    EIEmitterInstance::ParticleModelMatrix(scale, look, emitter, position, kPi, 0.5f, &out);
    ExpectMatrix(out, {-1, 0, 0, 0, 0, -2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1});
    // Carried by the emitter's turn (flag 0x80): its translation is not, the particle's position is.
    look.flags = 0x80;
    EIEmitterInstance::ParticleModelMatrix(scale, look, emitter, position, 0.0f, 0.5f, &out);
    ExpectMatrix(out, {0, -2, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1});
    // An angle that is not finite turns nothing.
    look.flags = 0;
    EIEmitterInstance::ParticleModelMatrix(scale, look, emitter, position, NAN, 0.5f, &out);
    ExpectMatrix(out, {-1, 0, 0, 0, 0, -2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1});
}

TEST_F(EmitterModelTest, TheModelWriterDrawsTheAttachedModelAtEachParticleTheCameraKeeps)
{
    ERModel* model = AddModel(0xA1, 1.0f);
    ASSERT_NE(model, nullptr);
    EBE::Write32(record + 220, ToAddr32(model));
    EIEmitterInstance instance;
    ASSERT_EQ(instance.InitModelParticles("pebbles", nullptr, RParticleData(record)), 0);
    ELocalEmitter* emitter = instance.GetEmitter();
    EXPECT_EQ(emitter->onParticle, &EIEmitterInstance::ModelParticle);
    EXPECT_EQ(emitter->onBeforeUpdate, &EIEmitterInstance::ModelDrawBegin);
    EXPECT_EQ(emitter->onAfterUpdate, &EIEmitterInstance::ModelDrawEnd);
    EXPECT_EQ(emitter->userWord, uintptr_t(&instance));
    EXPECT_EQ(emitter->drawResource, uintptr_t(ToAddr32(model)));
    EXPECT_EQ(instance.GetSpriteLook().flags & 0x200000u, 0x200000u);
    s32 kind = 0;
    EXPECT_STREQ(instance.GetTypeName(&kind), "N/A");
    Place(instance, 3);

    // A camera at the origin looking along +x with a far distance of 15 sees the particles at 0 and 10,
    // not the one at 20.
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 0.1f, 15.0f);
    camera.SetLookAt({-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ECamera::SetCurrentView(&camera);
    ModelDevice device;
    EIEmitterInstance::sDevice = &device;
    EParticleSystem::UpdateEmitterParticles(emitter, 0.0f);
    ASSERT_EQ(device.loaded.size(), 2u);
    EXPECT_FLOAT_EQ(device.loaded[0].At(3, 0) + device.loaded[1].At(3, 0), 10.0f);
    // Each model at its particle's alpha, and full alpha after the last.
    ASSERT_EQ(device.opacities.size(), 3u);
    EXPECT_FLOAT_EQ(device.opacities[0], 0.5f);
    EXPECT_FLOAT_EQ(device.opacities[1], 0.5f);
    EXPECT_EQ(device.opacities.back(), 1.0f);
}

TEST_F(EmitterModelTest, TheModelSetWriterTakesTheModelTheParticlesFramePicks)
{
    ERModel* small = AddModel(0xB1, 1.0f);
    ERModel* large = AddModel(0xB2, 3.0f);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EBE::Write32(record + 360, 2);
    EBE::Write32(record + RParticleData::kEntryOffset, ToAddr32(small));
    EBE::Write32(record + RParticleData::kEntryOffset + RParticleData::kEntryBytes, ToAddr32(large));
    EIEmitterInstance instance;
    ASSERT_EQ(instance.InitModelSetParticles("pebbles", nullptr, RParticleData(record)), 0);
    EXPECT_EQ(instance.GetEmitter()->onParticle, &EIEmitterInstance::ModelSetParticle);
    EXPECT_EQ(instance.GetSpriteLook().frameCount, 2u);
    EXPECT_EQ(instance.GetSpriteLook().flags & 0x2000800u, 0x2000800u);
    Place(instance, 3, {0.0f, 1.0f, 2.0f});
    ModelDevice device;
    EIEmitterInstance::sDevice = &device;
    EParticleSystem::UpdateEmitterParticles(instance.GetEmitter(), 0.0f);
    ASSERT_EQ(device.loaded.size(), 3u);
    // The particle at x = 10 i has frame i: frame 1 takes the model of scale 3, frames 0 and 2 (2 modulo
    // the two models) the one of scale 1; the half turn about z negates the x axis.
    for (const EMatrix4& m : device.loaded) {
        const f32 x = m.At(3, 0);
        EXPECT_FLOAT_EQ(m.At(0, 0), x == 10.0f ? -3.0f : -1.0f) << x;
    }
}

TEST_F(EmitterModelTest, DrawBeginHandsTheLevelsOutdoorLightToTheDevice)
{
    ERModel* model = AddModel(0xC1, 1.0f);
    EBE::Write32(record + 220, ToAddr32(model));
    ERLevel level;
    level.SetRoomCount(1);
    EIEmitterInstance instance;
    ASSERT_EQ(instance.InitModelParticles("pebbles", nullptr, RParticleData(record)), 0);
    instance.AttachToSystem(globalpsys, true, &level);
    ModelDevice device;
    EIEmitterInstance::sDevice = &device;
    EIEmitterInstance::ModelDrawBegin(uintptr_t(&instance));
    u32 lights = 0;
    for (const RecordedCall& c : device.GetCalls())
        lights += c.op == RecordedCall::kSetLights;
    EXPECT_EQ(lights, 1u);
    EIEmitterInstance::ModelDrawEnd(uintptr_t(&instance));
    ASSERT_FALSE(device.opacities.empty());
    EXPECT_EQ(device.opacities.back(), 1.0f);
    instance.DetachFromSystem(globalpsys, true);
}

} // namespace emittermodel_test
