// A picture of a static view item: the lit box model of the generator's scene (tools/reference_view_item.py)
// at model scale 2, placed by the item's transform, drawn by `UI3DViewItem::Draw` (the model's scale matrix
// times the transform) into the console frame device through a lit white shader, under the scene's ambient and
// directional light; the substitute's lighting and pixel pipeline draw it. The frame is compared with the
// generator's scene "view-item-static" (tools/make_reference_pictures.py); a failing comparison writes actual,
// reference and difference pictures.
#include <gtest/gtest.h>

#include <memory>

#include "../../support/anim_player_builders.h"
#include "../../support/lit_model_sets.h"
#include "body/kinlightset.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "model/e_rmodel.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "viewitems/ui3dviewitem.h"

namespace ui3dviewitempicture_test {

constexpr u32 kModel = 0x3D1001, kShader = 0x3D1002;
// The generator's numbers.
constexpr f32 kLow[3] = {-0.5f, -0.25f, 0.0f}, kHigh[3] = {0.5f, 0.25f, 1.5f};
constexpr f32 kScale = 2.0f;
constexpr f32 kPlace[3] = {4.0f, 2.0f, 0.5f};
constexpr f32 kAmbient[3] = {0.25f, 0.25f, 0.25f};
constexpr f32 kLightColour[3] = {0.7f, 0.6f, 0.5f};
constexpr f32 kLightDirection[3] = {-0.48f, 0.6f, -0.64f};

class ViewItemPicture : public testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets();
        resources = std::make_unique<animtest::Resources>(false);
        obliqueview::AddLitShader(kShader);
        modeltest::ModelSpec spec = obliqueview::LitBox(kShader, kLow, kHigh);
        spec.scale = kScale;
        ASSERT_NE(litmodels::AddModel(spec, kModel), nullptr);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_TRUE(obliqueview::OpenBlackFrame());
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        item.reset();
        resources.reset();
        litmodels::CloseSets({&gAnimationSet, &gCharacterSet});
    }
    std::unique_ptr<animtest::Resources> resources;
    std::unique_ptr<UI3DViewItem>        item;
};

TEST_F(ViewItemPicture, AStaticItemsLitBoxMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    item = std::make_unique<UI3DViewItem>();
    item->modelId = kModel;
    for (int i = 0; i < 3; ++i)
        item->transform->At(3, i) = kPlace[i];
    item->start = 1;
    ESystem::sFrameTime = 1.0f / 60.0f;
    for (int i = 0; i < 4; ++i)
        item->Update();
    ASSERT_TRUE(item->IsShown());

    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    KinLightSet lights;
    lights.directionalCount = 1;
    for (int c = 0; c < 3; ++c) {
        lights.ambient[c] = kAmbient[c];
        lights.directional[0].colour[c] = kLightColour[c];
        lights.directional[0].direction[c] = kLightDirection[c];
    }
    ELightBlock block;
    lights.ToLightBlock(&block);
    device->SetLights(&block);
    item->Draw(device);
    GXDrawDone();
    EXPECT_EQ(item->drawn, 1u);
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("view-item-static-efb"), "view-item-static"));
}

} // namespace ui3dviewitempicture_test
