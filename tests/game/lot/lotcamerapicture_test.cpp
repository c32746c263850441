// Picture tests of the lot camera (in the lot tests, whose fixture builds the lot): house 8's lot level at 12:00 with the two unit cubes of the lot's lit
// picture (model scale 2, one outdoors at world x 1, one in room 1 at world x 6), seen through a player's
// lot camera: the camera places its view (perspective from the renderer's screen and the tuning's field of
// view and near plane, eye from its orbit), the view is applied to the console frame device and the lot
// level draws. Two frames: zoom 4 at yaw 0, and zoom 15 turned by 90 degrees. Each is compared with the
// generator's picture (tools/make_reference_pictures.py, scenes "lot-camera-zoom4" and
// "lot-camera-zoom15-yaw90"), which computes the same orbit, view and projection; a wrong pitch, yaw, field
// of view, eye or viewport moves the cubes' edges by whole pixels.
#include "lot_fixture.h"

#include <cmath>
#include <string>

#include "../../engine/model/model_test_support.h"
#include "camera/lotcamera.h"
#include "camera/lotcameraworld.h"
#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "threads/e_frameclock.h"

namespace lottest {
namespace lotcamerapicture_test {

using namespace modeltest;

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kCubeShader = 0x6A10, kCubeModel = 0x7A10;
constexpr u32 kFront = 0x1, kTop = 0x4, kRight = 0x10, kLeft = 0x20;   // the box's faces (oblique_lit_view.h)

class LotCameraPicture : public LotTest {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        heaptest::GiveMainHeap(16u << 20);
        heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20);
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        savedRow = LotCameraTuning::ForPlayer(0);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_NE(gGXDevice, nullptr);
        ASSERT_EQ(gNgcRenderer->InitGraphics(), 1);
        ASSERT_EQ(gRenderer->GetWidth(), s32(kWidth)) << "the camera's perspective reads the renderer's screen";
        ASSERT_EQ(gRenderer->GetHeight(), s32(kHeight));
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        ERModel::InstallReader();
        gModelSet.Init("models");
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    }
    void TearDown() override
    {
        ECamera::SetCurrent(nullptr);
        ECamera::SetCurrentView(nullptr);
        lot.reset();
        // The cubes give their model and shaders back while the sets still hold them.
        outdoor.ReleaseModel();
        indoor.ReleaseModel();
        ShutDownSets({&gModelSet, &gShaderSet});
        SubRasterEnable(false);
        LotCameraTuning::ForPlayer(0) = savedRow;
        EFrameClock::sFrameTime = savedFrameTime;
        LotTest::TearDown();
    }

    // The lot of the lit picture: house 8 at 12:00, a cube outdoors at world x 1 and one in room 1 at x 6; the
    // cubes keep the faces that face the shot's eye (as the generator draws them).
    void BuildLot(u32 faces, s32 faceCount)
    {
        obliqueview::AddLitShader(kCubeShader);
        const f32 low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {1.0f, 1.0f, 1.0f};
        ModelSpec spec = obliqueview::LitBox(kCubeShader, low, high, faces);
        spec.scale = 2.0f;
        const f32 sphere[4] = {0.5f, 0.5f, 0.5f, 0.87f};
        std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
        ERModel* model = ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, kCubeModel);
        AddRoom(1, true);
        LotLevel* l = Make(8);
        l->Load();
        for (EIStaticModel* cube : {&outdoor, &indoor}) {
            cube->SetModel(kCubeModel, nullptr, 0, nullptr);
            ASSERT_EQ(cube->GetGroupCount(), faceCount);
        }
        outdoor.SetMatrix(Placement(1.0f));
        indoor.SetMatrix(Placement(6.0f));
        indoor.locate = [](u32, s32, s16* floor, s16* room) {
            *floor = 0;
            *room = 1;
        };
        ASSERT_TRUE(level->AddInstance(&outdoor));
        ASSERT_TRUE(level->AddInstance(&indoor));
        SetClock(12, 0);
        l->Update();
    }

    // The camera's view applied to the frame device, then the lot level's draw.
    void DrawThrough(LotCamera& camera)
    {
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        camera.UpdateView();
        camera.GetView()->Apply(device);
        lot->Draw(device);
        GXDrawDone();
        level->RemoveInstance(&indoor);
        level->RemoveInstance(&outdoor);
    }

    static EMatrix4 Placement(f32 x)
    {
        EMatrix4 m;
        EMatrix4::SetIdentity(m);
        m.At(3, 0) = x;
        return m;
    }

    EIStaticModel   outdoor, indoor;
    f32             savedFrameTime = 0.0f;
    LotCameraTuning savedRow;
};

// Zoom 4 (the tuning's closest) at yaw 0: pitch 6, field of view 55 scaled by the screen's 512 / 640, near
// plane 2; the eye stands south-west of the focus and looks north-east across both cubes.
TEST_F(LotCameraPicture, ZoomFourAtYawZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildLot(kFront | kLeft, 2));
    LotCamera camera(0);
    camera.ResetControl();
    camera.ResetView(LotCamera::kNoYaw);
    camera.LookAtPoint(EVector3{1.1f, -2.58f, 1.25f});
    EXPECT_NEAR(camera.GetTarget().zoom, 4.0f, 1e-4f);
    EXPECT_NEAR(camera.GetTarget().pitch, 6.0f, 1e-3f);
    EXPECT_NEAR(std::fmod(camera.GetTarget().yaw + 180.0f, 360.0f), 180.0f, 1e-3f) << "yaw 0 (or 360)";
    ASSERT_NO_FATAL_FAILURE(DrawThrough(camera));
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 2.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("lot-camera-zoom4-efb"),
                              "lot-camera-zoom4"));
}

// Zoom 15 (the farthest) turned by 90 degrees: pitch 35, field of view 65 scaled, near plane 3; the eye stands
// south-east of the focus and looks north-west, so the indoor cube comes nearer than the outdoor one.
TEST_F(LotCameraPicture, ZoomFifteenAtYawNinetyMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildLot(kFront | kTop | kRight, 3));
    LotCamera camera(0);
    camera.ResetControl();
    camera.ResetView(LotCamera::kNoYaw);
    camera.SetZoom(15.0f);
    camera.AddYaw(90.0f);
    camera.LookAtPoint(EVector3{4.6f, 1.17f, 1.25f});
    EXPECT_NEAR(camera.GetTarget().zoom, 15.0f, 1e-3f);
    EXPECT_NEAR(camera.GetTarget().pitch, 35.0f, 1e-3f);
    EXPECT_NEAR(camera.GetTarget().yaw, 90.0f, 1e-3f);
    ASSERT_NO_FATAL_FAILURE(DrawThrough(camera));
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 3.0f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("lot-camera-zoom15-yaw90-efb"),
                              "lot-camera-zoom15-yaw90"));
}

} // namespace lottest

} // namespace lotcamerapicture_test
