// A picture test of emitter sprites: one sprite emitter instance of eight particles, its texture a sheet of
// 2 x 2 cells shown at frames 0 to 3, queued by its own draw in the level's order table, drawn by the
// table through the particle system into the console frame device's sprite batch, and left by the
// substitute's pixel pipeline in the frame buffer, which is compared with the generator's picture of the
// same sprites (tools/make_reference_pictures.py, scene "emitter-sprites").
//
// The view is the device's pixel projection (identity view): a unit is a pixel. The emitter faces its
// sprites by its own matrix's first two rows (description flag 0x80), whose second row points up the
// screen, so that each cell shows upright.
#include "gx_test_support.h"

#include <new>

#include "effects/e_particlesystem.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "material/e_rtexture.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "scene/e_iemitterinstance.h"
#include "scene/e_level.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "threads/e_frameclock.h"

namespace emitterspritepicture_test {

constexpr u32 kWidth = 640, kHeight = 512, kSide = 16;
constexpr u32 kSortBits = 0x1200;    // texture flags that key the sorted list (no meaning to the texture)
constexpr u32 kNoBoxCull = 0x1000000, kFaceByEmitterRows = 0x80, kCellSheet = 0x800;

// The generator's texel (x, y) of the sheet.
void SheetTexel(u32 x, u32 y, u8 out[4])
{
    static const u8 cells[4][3] = {{220, 60, 20}, {40, 200, 30}, {30, 80, 180}, {210, 190, 40}};
    const u8* c = cells[x / 8 + 2 * (y / 8)];
    const bool top = y % 8 == 0;
    out[0] = top ? 255 : c[0];
    out[1] = top ? 255 : c[1];
    out[2] = top ? 255 : u8(c[2] + 8 * (x % 8));
    out[3] = 255;
}

class EmitterSpritePicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        mView = ECamera::GetCurrentView();
        ECamera::SetCurrentView(nullptr);
        mFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 0.0f;   // the particles stay where they are put
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000u);
        state.ProjectionKind = 1;   // pixels, identity view
        state.Mark(EGXStateBlock::kProjection);
    }
    void TearDown() override
    {
        if (mTexture) {
            mTexture->~ERTexture();
            EHeap::GetMainHeap()->Free(mTexture);
        }
        EFrameClock::sFrameTime = mFrameTime;
        ECamera::SetCurrentView(mView);
        EParticleSystem::ShutdownSystems();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // The sheet as a texture resource in console memory (the emitter holds its console address).
    ERTexture* MakeSheet()
    {
        ETextureDesc d;
        d.width = d.height = kSide, d.format = 1, d.bitsPerTexel = 32, d.flags = kSortBits;
        ETexture* t = gRenderer->CreateTexture(&d);
        if (!t)
            return nullptr;
        u32 rowBytes = 0, rows = 0;
        EXPECT_EQ(t->BeginAccess(ETexture::kAccessWrite), 1);
        u8* pixels = static_cast<u8*>(t->GetLevelPixels(0, &rowBytes, &rows));
        EXPECT_NE(pixels, nullptr);
        for (u32 y = 0; pixels && y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
                SheetTexel(x, y, pixels + y * rowBytes + 4 * x);
        t->EndAccess();
        void* block = EHeap::GetMainHeap()->AllocAligned(u32(sizeof(ERTexture)), 32);
        if (!block) {
            gRenderer->DestroyTexture(t);
            return nullptr;
        }
        mTexture = new (block) ERTexture();
        mTexture->SetPlatformTexture(t);
        return mTexture;
    }

    ERTexture*   mTexture = nullptr;
    EViewCamera* mView = nullptr;
    f32          mFrameTime = 0.0f;
};

TEST_F(EmitterSpritePicture, EightParticlesOfACellSheetDrawnByTheOrderTableMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ERTexture* sheet = MakeSheet();
    ASSERT_NE(sheet, nullptr);

    // The description: identity matrix, colour stop 0 white and opaque, size 64, ten-second lives.
    u8 record[RParticleData::kRecordBytes] = {};
    for (u32 i = 0; i < 4; ++i)
        EBE::WriteF32(record + 4 * (i * 5), 1.0f);
    for (u32 c = 0; c < 4; ++c)
        EBE::WriteF32(record + 80 + 4 * c, 1.0f);
    EBE::WriteF32(record + 152, 10.0f);
    EBE::WriteF32(record + 156, 10.0f);
    for (u32 k = 0; k < 3; ++k)
        EBE::WriteF32(record + 172 + 4 * k, 64.0f);   // every size stop: the size holds at any age
    EBE::Write32(record + 220, ToAddr32(sheet));
    EBE::Write32(record + 264, kNoBoxCull | kFaceByEmitterRows | kCellSheet);

    ERLevel level;
    level.SetRoomCount(1);
    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
    ASSERT_NE(device, nullptr);
    level.renderContext.device = device;
    level.renderContext.ResetCache();

    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("sheet", nullptr, RParticleData(record)), 0);
    EEmitterSpriteLook look = instance.GetSpriteLook();
    look.cellWidth = look.cellHeight = 0.5f;
    instance.SetSpriteLook(look);
    // Row 1 points up the screen (pixel y grows down).
    const f32 facing[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    instance.SetEmitterMatrix(facing);
    instance.AttachToSystem(globalpsys, true, &level);
    ASSERT_TRUE(level.Contains(&instance));

    ELocalEmitter* emitter = instance.GetEmitter();
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(EParticleSystem::Emit(emitter, 8), 0);
    ASSERT_EQ(emitter->GetParticleCount(), 8);
    const u32 frames[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    u32 i = 0;
    for (LLNode* node = emitter->particles->GetHead(); node; node = node->next, ++i) {
        ASSERT_LT(i, 8u);
        EParticle* p = reinterpret_cast<EParticle*>(node);
        const f32 at[3] = {f32(112 + 144 * (i % 4)), f32(144 + 192 * (i / 4)), 0.0f};
        for (u32 c = 0; c < 3; ++c) {
            p->position[c] = p->previous[c] = p->previous2[c] = at[c];
            p->velocity[c] = 0.0f;
        }
        p->age = 0.0f;
        p->life = 10.0f;
        p->spin = 0.0f;
        p->frame = f32(frames[i]);
    }
    ASSERT_EQ(i, 8u);

    const u32 dropped = device->GetDroppedCommands();
    instance.Draw(&level.renderContext);
    EXPECT_EQ(instance.GetRecord().sortKey, kSortBits) << "the texture's sort bits key the record";
    EXPECT_EQ(level.GetQueuedCount(), 1u);
    level.FlushOrderTable();
    EXPECT_EQ(device->GetDroppedCommands(), dropped);
    EXPECT_EQ(device->GetBlendState()[2], 0u) << "draw-end leaves blending off";
    gRenderer->ReleaseDevice(device);

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("emitter-sprites-efb"),
                              "emitter-sprites"));
    instance.DetachFromSystem(globalpsys, true);
}

} // namespace emitterspritepicture_test
