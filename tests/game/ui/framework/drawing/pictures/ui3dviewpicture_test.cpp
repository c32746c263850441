// A UI 3D view as a picture: a box of bounding radius 0.8 at the origin, its three faces that look toward the
// view's default offset in three colours, framed by the view on the console frame device (640 x 512) and drawn
// through the substitute's pixel pipeline, compared with the generator's picture (tools/make_reference_pictures.py,
// scene "ui-3d-view").
#include "../../../../../engine/ngc/gx_test_support.h"

#include <cmath>
#include <cstring>

#include "graphics/e_camera.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "ui/framework/drawing/ui3dview.h"

namespace ui3dviewpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;

// The box's half side: its corners lie on the sphere of radius 0.8.
const f32 kHalf = 0.8f / std::sqrt(3.0f);

// A preview model that is ready at once and draws three faces of a box, unlit, each in its colour: x = -h red,
// y = -h green, z = +h blue.
class BoxModel : public UI3DViewModel {
public:
    BoxModel()
    {
        radius = 0.8f;
        ready = 1;
        done = 1;
    }
    void Update() override {}
    bool IsValid() const override { return true; }
    bool IsLoading() const override { return false; }
    void Draw(ERenderDevice* device) override
    {
        static EShaderPass pass;
        pass.TextureCount = 1;
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].StateFlags = 0;
        device->SetIdentityMatrix();
        device->SetTexture(nullptr, 0);
        device->SetPassState(&pass, 0);
        device->SetDepthState(1, 2, 0);
        const f32 h = kHalf;
        const f32 faces[3][4][3] = {
            {{-h, -h, -h}, {-h, h, -h}, {-h, -h, h}, {-h, h, h}},   // x = -h
            {{-h, -h, -h}, {h, -h, -h}, {-h, -h, h}, {h, -h, h}},   // y = -h
            {{-h, -h, h}, {h, -h, h}, {-h, h, h}, {h, h, h}},       // z = +h
        };
        const u32 colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (u32 f = 0; f < 3; ++f) {
            ERenderVertex strip[4] = {};
            for (u32 c = 0; c < 4; ++c) {
                std::memcpy(strip[c].position, faces[f][c], sizeof faces[f][c]);
                strip[c].position[3] = 1.0f;
                for (u32 k = 0; k < 3; ++k)
                    strip[c].colour[k] = colours[f][k];
                strip[c].colour[3] = 255;
            }
            device->DrawVertexStrip(strip, 4);
        }
    }
};

class UI3DViewPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);
        ASSERT_EQ(gRenderer->GetWidth(), s32(kWidth));
        ASSERT_EQ(gRenderer->GetHeight(), s32(kHeight));
        SubRasterEnable(true);
    }
    void TearDown() override
    {
        ECamera::SetCurrentView(nullptr);
        ECamera::SetCurrent(nullptr);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }
};

TEST_F(UI3DViewPicture, ABoxOfRadius08IsFramedInTheViewsRectangle)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    UI3DView view;   // the renderer's screen: 640 x 512
    view.AddModel(new BoxModel);
    for (u32 i = 0; i < 3; ++i)
        view.Update();
    ASSERT_TRUE(view.IsShown());
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF203050u);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    device->SetDepthState(1, 2, 0);
    view.Draw(device);
    gRenderer->ReleaseDevice(device);
    const Picture frame = EfbPicture(kWidth, kHeight);
    EXPECT_TRUE(PicturesMatch(frame, ReferencePicture("ui-3d-view-efb"), "ui-3d-view"));
}

} // namespace ui3dviewpicture_test
