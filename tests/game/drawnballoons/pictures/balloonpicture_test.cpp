// A picture of drawn balloons: two persons' balloons, one showing the number "07" (icon 1007: two digit
// sprites side by side), one a sprite icon of the sprite table, drawn through the list's draw with the
// console frame device and the substitute's pixel pipeline, against the generator's picture
// (tools/make_reference_pictures.py, scene "drawn-balloons").
//
// The view: world x to the right and z up, 800 pixels a unit, world (0, y, 0) at pixel (320.25, 256.25) (a
// quarter pixel off the pixel corners, so that no pixel centre lies on a sprite's edge); the camera looks
// along +y, so its right vector is +x and its up vector +z. The shaders are unlit and untextured: each
// sprite shows its corner colour, white as (128, 128, 128).
#include "../../../engine/ngc/gx_test_support.h"

#include <map>
#include <memory>

#include "flat_shader.h"
#include "balloons/balloon.h"
#include "drawnballoons/drawnballoonlist.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "scene/e_instance.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "simulator/objects/worldobjectimpl.h"

namespace balloonpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr f32 kScale = 800.0f, kLeft = 320.25f, kTop = 256.25f;
constexpr u32 kSpriteId = 1500, kSpriteShader = 0x6100;

class Person : public WorldObjectImpl {
public:
    bool     IsPerson() const override { return true; }
    Balloon& AddBalloon()
    {
        mBalloons.emplace_back(this);
        return mBalloons.back();
    }
};

// What the registry would answer: the persons' head points and one drawn instance for all of them.
std::map<const WorldObjectImpl*, std::array<f32, 3>> sHeads;
EIGameInstance sInstance;

bool FindSprite(u32 spriteId, BalloonSprite* out)
{
    if (spriteId != kSpriteId)
        return false;
    out->shaderId = kSpriteShader;
    out->halfWidth = out->halfHeight = 0.1f;
    return true;
}
EInstance* SceneInstance(const WorldObjectImpl* owner) { return sHeads.count(owner) ? &sInstance : nullptr; }
bool HeadPoint(const WorldObjectImpl* person, f32 out[3])
{
    auto found = sHeads.find(person);
    if (found == sHeads.end())
        return false;
    for (u32 i = 0; i < 3; ++i)
        out[i] = found->second[i];
    return true;
}

class BalloonPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000u);
        const DrawnBalloonServices services = {&FindSprite, &SceneInstance, &HeadPoint, nullptr};
        SetDrawnBalloonServices(&services);
        gBalloonPresentation = &list;
    }
    void TearDown() override
    {
        gBalloonPresentation = nullptr;
        SetDrawnBalloonServices(nullptr);
        ECamera::SetCurrentView(nullptr);
        sHeads.clear();
        gShaderSet.PurgeAll();
        DestroyTableResources(gShaderSet);
        gShaderSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // The identity view and the projection of world x and z onto the frame (column-major), y the depth.
    static void SetView(ERenderDevice* device)
    {
        EMatrix4 view{}, projection{};
        for (u32 i = 0; i < 4; ++i)
            view.m[5 * i] = 1.0f;
        projection.m[0] = 2.0f * kScale / kWidth;
        projection.m[12] = 2.0f * kLeft / kWidth - 1.0f;
        projection.m[9] = 2.0f * kScale / kHeight;
        projection.m[13] = 1.0f - 2.0f * kTop / kHeight;
        projection.m[6] = 0.01f;
        projection.m[14] = -0.5f;
        projection.m[15] = 1.0f;
        device->SetViewMatrix(&view);
        device->SetProjectionMatrix(&projection);
    }

    DrawnBalloonList list;
};

TEST_F(BalloonPicture, ANumberAndASpriteIconOverTwoPersonsMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    for (u32 id : {DrawnBalloon::kDigitIds[0], DrawnBalloon::kDigitIds[7], kSpriteShader})
        mattest::AddFlatShader(id);
    auto numbered = std::make_unique<Person>();
    auto iconed = std::make_unique<Person>();
    sHeads[numbered.get()] = {-0.2f, 0.0f, -0.6f};
    sHeads[iconed.get()] = {0.2f, 0.0f, -0.1f};
    Balloon& number = numbered->AddBalloon();
    number.SetIcon(1007);
    number.SetDuration(100);
    Balloon& icon = iconed->AddBalloon();
    icon.SetIcon(s32(kSpriteId));
    icon.SetDuration(100);
    ASSERT_EQ(list.Count(), 2u);
    list.Update();
    ASSERT_NE(list.At(0)->tens.shader, nullptr);
    ASSERT_NE(list.At(1)->icon.shader, nullptr);

    // The camera looks along +y: its camera matrix's rows are right +x, up +z, back -y.
    EViewCamera camera;
    EMatrix4 view;
    EMatrix4::SetIdentity(view);
    view.m[5] = 0.0f, view.m[6] = -1.0f, view.m[9] = 1.0f, view.m[10] = 0.0f;
    camera.SetViewMatrix(view);
    ECamera::SetCurrentView(&camera);
    ASSERT_NEAR(camera.GetCameraMatrix().m[6], 1.0f, 1e-6f);

    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    SetView(device);
    list.Draw(device);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("drawn-balloons-efb"), "drawn-balloons"));
    list.MarkOwnerRemoved(numbered.get());
    list.MarkOwnerRemoved(iconed.get());
    list.Update();
    EXPECT_EQ(list.Count(), 0u);
}

} // namespace balloonpicture_test
