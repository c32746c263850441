// A picture test of effect-emitter particles: one burst of 16 dark red particles of a 4 x 4 texture, spread along
// a line and growing with age, drawn by the emitter through the console frame device's quad operation and
// the substitute's pixel pipeline, against the generator's picture (tools/make_reference_pictures.py, scene
// "particle-burst").
//
// The view is the device's pixel projection (identity view): a unit is a pixel. The burst is sequenced, so
// particle k is born at 32 k along x with size 8 + 2 k; at age 0.5 it has grown by 4, held at 40. Every
// particle faces the camera unturned (birth angle pi), so each is a square around its centre.
#include "gx_test_support.h"

#include "../effects/emitter_test_support.h"
#include "graphics/e_renderer.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "resource_set_drain.h"

namespace particlepicture_test {

using namespace emittertest;

constexpr u32 kWidth = 640, kHeight = 512;

class ParticlePicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        gTextureSet.Init("textures");
        gEffectsEmitterSet.Init("effectsEmitters");
        REffectsEmitter::InstallReaders();
        ASSERT_NE(EParticlePackets::CreatePool(), nullptr);
        manager = EParticleManager::Get();
        manager->ResetForTest();
        manager->Activate();
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        state.ProjectionKind = 1;   // pixels, identity view
        state.Mark(EGXStateBlock::kProjection);
        EMatrix4 identity;
        EMatrix4::SetIdentity(identity);
        camera.SetViewMatrix(identity);
        ECamera::SetCurrentView(&camera);
    }
    void TearDown() override
    {
        manager->ResetForTest();
        ECamera::SetCurrentView(nullptr);
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gEffectsEmitterSet), static_cast<EResourceSet*>(&gTextureSet)}) {
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A 4 x 4 texture of the renderer, every texel (200, 200, 200), opaque, as the texture resource `id`.
    static bool AddTexture(u32 id)
    {
        ETextureDesc d;
        d.width = d.height = 4, d.format = 1, d.bitsPerTexel = 32;
        ETexture* t = gRenderer->CreateTexture(&d);
        if (!t || t->BeginAccess(ETexture::kAccessWrite) != 1)
            return false;
        u32 row = 0, rows = 0;
        u8* p = static_cast<u8*>(t->GetLevelPixels(0, &row, &rows));
        if (!p)
            return false;
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x) {
                u8* texel = p + y * row + 4 * x;
                texel[0] = texel[1] = texel[2] = 200;
                texel[3] = 255;
            }
        t->EndAccess();
        ERTexture* texture = new ERTexture();
        texture->SetPlatformTexture(t);
        gTextureSet.AddResource(texture, id);
        return true;
    }

    static REffectsEmitter* Resource(const Payload& payload, u32 id)
    {
        streamtest::BE out;
        out.u32v(1).text("EEMT", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
        streamtest::ByteStream stream(out.raw(payload.bytes).bytes);
        EResource* r = gEffectsEmitterSet.Create(&stream, 0, id);
        REffectsEmitter* res = EStorableCast<REffectsEmitter>(r);
        if (res)
            gEffectsEmitterSet.AddResource(res, id);
        return res;
    }

    EParticleManager* manager = nullptr;
    EViewCamera camera;
};

TEST_F(ParticlePicture, ABurstOfSixteenGrowingParticlesMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_TRUE(AddTexture(kTextureId));
    Payload payload;
    payload.Short(kMaxParticles, 16).Short(kBurstCount, 16).Short(kBudget, 16)
        .Word(kSpawnFlags, EmitterSpawn::kSequenced).Param(kRadiusRange, 512.0f).Param(kStartSize, 8.0f)
        .Param(kStartAngle, 3.14159265f).Look(kMaxSize, 40.0f).Look(kGrowth, 8.0f);
    for (u32 c = 0; c < 3; ++c) {
        payload.Param(kColourA + 4 * c, 1.0f).Param(kColourB + 4 * c, 1.0f);
        payload.Look(kColourStart + 4 * c, c == 0 ? 100.0f : 0.0f);
    }
    REffectsEmitter* res = Resource(payload, 0x5100);
    ASSERT_NE(res, nullptr);
    EParticleEmitter* emitter = manager->CreateEmitter(res);
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->shaderPass, nullptr);
    EMatrix4 at;
    EMatrix4::SetIdentity(at);
    at.m[12] = 64.0f;
    at.m[13] = 256.0f;
    emitter->SetTransform(at);
    manager->Update(0.05f);   // the burst, at age 0
    manager->Update(0.5f);    // age 0.5
    ASSERT_EQ(emitter->liveCount, 16);

    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
    ASSERT_NE(device, nullptr);
    manager->DrawAll(device);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("particle-burst-efb"), "particle-burst"));
}

} // namespace particlepicture_test
