// A picture test of the level's floor shadows: on two grey floors (room 0 on the left, room 1 on the right)
// a character in each room casts a blob shadow and a model in room 1 a square one. Indoors the level draws
// both with its shadow quad under its two shadow shaders; outdoors the character draws its own blob (here
// with the same quad and the circle shader, as a character's own shadow draw does). The shaders are lit and
// untextured: under the shadows' light sets (room 1's ambient, black in this level, and the empty set) they
// draw black, which they blend by the shadow alpha 0.35. The frame buffer the substitute's pixel
// pipeline leaves is compared with the generator's picture (tools/make_reference_pictures.py, scene
// "level-shadows").
//
// The view scales the device's pixel projection by 40: a level unit is 40 pixels.
#include "gx_test_support.h"

#include "material_builders.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "resource_set_drain.h"

namespace shadowpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr f32 kUnit = 40.0f;

void RoomLocate(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode != 0)
        return;
    *floor = 0;
    *room = s16(context);
}

// A room, a character or a model: where it stands and (outdoors) its own blob draw.
class Piece : public EInstance {
public:
    Piece(s32 roomIndex, f32 x, f32 y)
    {
        locate = RoomLocate;
        locateContext = u32(roomIndex);
        centre[0] = x;
        centre[1] = y;
    }
    s32  IsCulled(const EViewCamera*) override { return 0; }
    void GetShadowCenter(f32* out) const override
    {
        out[0] = centre[0];
        out[1] = centre[1];
        out[2] = 0.0f;
    }
    void DrawShadow(ERenderContext* context) override
    {
        ERLevel* at = GetLevel();
        if (!at || !at->shadowCircle || !at->GetShadowQuad())
            return;
        const ELightSet none = {};
        ELightGrid::LoadLightSet(context->device, &none);
        at->shadowCircle->ApplyPass(context->device);
        context->device->SetOpacity(ERLevel::sBlobShadowAlpha);
        EMatrix4 m;
        EMatrix4::SetIdentity(m);
        m.At(3, 0) = centre[0];
        m.At(3, 1) = centre[1];
        context->device->SetMatrices(&m, 1);
        context->device->CallList(at->GetShadowQuad());
        context->device->SetOpacity(1.0f);
    }
    f32 centre[2];
};

class ShadowPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000u);
        state.ProjectionKind = 1;   // pixels
        state.Mark(EGXStateBlock::kProjection);
    }
    void TearDown() override
    {
        gShaderSet.PurgeAll();
        DestroyTableResources(gShaderSet);
        gShaderSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A lit, untextured shader that blends by alpha.
    static void AddShadowShader(const char* name)
    {
        mattest::RecordSpec spec;
        spec.TextureCount = 0;
        spec.Stages[0].StateFlags = 0;
        spec.Stages[0].BlendFlags = 0x40 | 8;
        for (f32& c : spec.DiffuseColor)
            c = 0.0f;
        for (f32& c : spec.AmbientColor)
            c = 0.0f;
        spec.DiffuseColor[3] = spec.AmbientColor[3] = 1.0f;
        ERShader* shader = new ERShader();
        streamtest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, EResourceNameToId(name));
    }
};

TEST_F(ShadowPicture, BlobAndSquareShadowsOnTheFloorsOfRoomsZeroAndOneMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    AddShadowShader("GLOBAL_SHADOW_SQUARE");
    AddShadowShader("GLOBAL_SHADOW_CIRCLE");
    // The floors.
    SubGxFillEfb(40, 80, 240, 320, 0xFF808080u);
    SubGxFillEfb(320, 80, 280, 320, 0xFF808080u);

    ERLevel level;
    ASSERT_NE(level.shadowSquare, nullptr);
    ASSERT_NE(level.shadowCircle, nullptr);
    ASSERT_NE(level.GetShadowQuad(), nullptr);
    level.SetRoomCount(2);
    Piece outdoorCharacter(0, 4.0f, 6.0f), indoorCharacter(1, 10.0f, 4.0f), model(1, 0.0f, 0.0f);
    outdoorCharacter.flags |= EInstance::kShadowCaster;
    indoorCharacter.flags |= EInstance::kShadowCaster;
    model.flags |= EInstance::kRoomListed;
    const f32 box[6] = {9.0f, 7.0f, 0.0f, 11.0f, 9.0f, 1.0f};   // 2 x 2: a square of 2.7 x 2.7
    model.SetBounds(box);
    for (Piece* p : {&outdoorCharacter, &indoorCharacter, &model})
        ASSERT_TRUE(level.AddInstance(p));

    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
    ASSERT_NE(device, nullptr);
    level.renderContext.device = device;
    level.renderContext.ResetCache();
    EMatrix4 view;
    EMatrix4::SetIdentity(view);
    view.At(0, 0) = view.At(1, 1) = kUnit;
    device->SetViewMatrix(&view);
    device->SetDepthState(0, 0, 0);
    level.DrawBlobShadows(0);
    level.DrawBlobShadows(1);
    level.DrawSquareShadows(level.GetRoomList(1));
    gRenderer->ReleaseDevice(device);

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("level-shadows-efb"), "level-shadows"));
    level.RemoveAll();
}

} // namespace shadowpicture_test
