// A picture of the selection marker: player 2's marker (a two-player game) over the lit box the fixture
// enters under the marker model (0.4 x 0.4 x 0.5, standing on its origin), snapped to its rest position
// (4, 2, 2), its camera at zoom fraction 0 or 1 and idle, drawn by `Beacon::Draw` into the console frame
// device through the lit shader; the substitute's lighting and pixel pipeline draw it. The frame time is 0,
// so the model stands unturned at the low end of its bob. The light is the marker's own: ambient and
// diffuse from the player's colour row, the direction from the camera's viewing direction and the marker's
// height. The frame is compared with the picture the generator computes from the same numbers
// (tools/make_reference_pictures.py, scenes "selection-marker-near" and "selection-marker-far"); a failing
// comparison writes actual, reference and difference pictures.
#include "marker_fixture.h"

#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace markerpicture_test {

using namespace markertest;

using obliqueview::kHeight;
using obliqueview::kWidth;

constexpr f32 kRest[3] = {4.0f, 2.0f, 2.0f};
// The camera looks along (0.9, 1.2, -4.0): the marker's light runs along (-1.2, 0.9, 2.0) / 2.5.
const EVector3 kFocus{4.0f, 2.0f, 2.0f};
const EVector3 kEye{3.1f, 0.8f, 6.0f};

class MarkerPicture : public MarkerTest {
protected:
    void SetUp() override
    {
        MarkerTest::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_TRUE(obliqueview::OpenBlackFrame());
        savedView = EInstance::GetActiveView();
    }
    void TearDown() override
    {
        EInstance::SetActiveView(savedView);
        SubRasterEnable(false);
        MarkerTest::TearDown();
    }

    // Player 2's camera at the zoom fraction, looking from kEye at kFocus.
    void PlaceCamera(f32 fraction)
    {
        Zoom(1, fraction);
        LotCamera::Block block = cameras[1].GetTarget();
        block.focus = kFocus;
        cameras[1].SetTargetBlock(block);
        cameras[1].SetEye(kEye);
    }

    s32 savedView = 0;
};

struct MarkerPictureCase {
    f32         zoomFraction;
    f32         scale;           // 1 + (2.25 - 1) x the fraction
    f32         height;          // 0.62 - 0.03, raised by half the model's 0.5 times (scale - 1)
    const char* scene;
};
void PrintTo(const MarkerPictureCase& c, std::ostream* out) { *out << c.scene; }

class MarkerPictureAtZoom : public MarkerPicture, public ::testing::WithParamInterface<MarkerPictureCase> {};

TEST_P(MarkerPictureAtZoom, PlayerTwosMarkerInItsColourUnderItsOwnLightMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const MarkerPictureCase& c = GetParam();
    ScopedCameraWorld world;
    PlaceCamera(c.zoomFraction);
    EFrameClock::sFrameTime = 0.0f;
    gGameFlowFlags.twoPlayer = 1;
    Beacon::CreateMarkers();
    Beacon* marker = Beacon::ForPlayer(1);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->GetModel(), nullptr);
    marker->SetRestPosition(kRest);
    marker->SetMode(Beacon::kSnap);
    Step(*marker, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_FLOAT_EQ(marker->position[i], kRest[i]);
    EXPECT_FLOAT_EQ(marker->GetModel()->scale, c.scale);

    EInstance::SetActiveView(1);
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    marker->Draw(device);
    GXDrawDone();

    // What the draw used: player 2's colour, its ambient at three tenths, the light across the camera's
    // viewing direction raised by the marker's height, and the model where the generator puts it.
    const ELightSet& lights = marker->GetLights();
    const f32 colour[3] = {0.51f, 1.22f, 1.99f}, direction[3] = {-0.48f, 0.36f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(lights.directionalColour[i], colour[i]) << i;
        EXPECT_NEAR(lights.ambient[i], colour[i] * 0.3f, 1e-6f) << i;
        EXPECT_NEAR(lights.direction[i], direction[i], 1e-6f) << i;
    }
    EXPECT_EQ(marker->GetModel()->draws, 1u);
    EXPECT_NEAR(marker->GetModel()->currentHeight, c.height, 1e-6f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture(std::string(c.scene) + "-efb"), c.scene));
}

INSTANTIATE_TEST_SUITE_P(ZoomFractions, MarkerPictureAtZoom,
                         ::testing::Values(MarkerPictureCase{0.0f, 1.0f, 0.59f, "selection-marker-near"},
                                           MarkerPictureCase{1.0f, 2.25f, 0.59f + 0.3125f, "selection-marker-far"}),
                         [](const ::testing::TestParamInfo<MarkerPictureCase>& info) {
                             return info.param.zoomFraction == 0.0f ? std::string("Near") : std::string("Far");
                         });

} // namespace markerpicture_test
