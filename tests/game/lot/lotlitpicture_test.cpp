// A lit picture of the lot: house 8's lot level at 12:00 evaluates its day table into the level's sun and
// ambient light and room 1's light; two instances of a unit-cube test model bound at model scale 2, one
// outdoors and one in room 1, gather their lights from the level's light grid on the level's draw, which
// hands them to the console frame device; the substitute's lighting and pixel pipeline draw them. The frame
// is compared with the picture the generator computes from the same day-table row
// (tools/make_reference_pictures.py, scene "lot-lit-cubes"); a failing comparison writes actual, reference
// and difference pictures.
#include "lot_fixture.h"

#include <string>

#include "../../engine/model/model_test_support.h"
#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace lottest {
namespace lotlitpicture_test {

using namespace modeltest;

using obliqueview::kHeight;
using obliqueview::kWidth;
constexpr u32 kCubeShader = 0x6A00, kCubeModel = 0x7A00;
constexpr f32 kOutdoorX = 1.0f, kIndoorX = 6.0f;

class LotLitPicture : public LotTest {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        heaptest::GiveMainHeap(16u << 20);
        heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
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
        lot.reset();
        ShutDownSets({&gModelSet, &gShaderSet});
        SubRasterEnable(false);
        LotTest::TearDown();
    }

    // The unit cube at model scale 2.
    static void AddCubeModel()
    {
        const f32 low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {1.0f, 1.0f, 1.0f};
        ModelSpec spec = obliqueview::LitBox(kCubeShader, low, high);
        spec.scale = 2.0f;
        const f32 sphere[4] = {0.5f, 0.5f, 0.5f, 0.87f};
        std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
        ERModel* model = ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, kCubeModel);
    }

    static EMatrix4 Placement(f32 x)
    {
        EMatrix4 m;
        EMatrix4::SetIdentity(m);
        m.At(3, 0) = x;
        return m;
    }
};

TEST_F(LotLitPicture, UnitCubesAtScaleTwoLitByHouseEightsNoonKeyMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    obliqueview::AddLitShader(kCubeShader);
    ASSERT_NO_FATAL_FAILURE(AddCubeModel());
    AddRoom(1, true);
    LotLevel* l = Make(8);
    l->Load();
    ASSERT_EQ(l->GetRoomIdCount(), 2);
    ASSERT_EQ(scorer->FindRoom(1)->GetPortalFactor(), 1.0f) << "the generator counts on a room without portals";

    EIStaticModel outdoor, indoor;
    for (EIStaticModel* cube : {&outdoor, &indoor}) {
        cube->SetModel(kCubeModel, nullptr, 0, nullptr);
        ASSERT_EQ(cube->GetGroupCount(), 6);
    }
    outdoor.SetMatrix(Placement(kOutdoorX));
    indoor.SetMatrix(Placement(kIndoorX));
    EXPECT_FLOAT_EQ(outdoor.GetDrawMatrixPointer()->At(0, 0), 2.0f);
    // The indoor cube stands in room 1, as an object model's locate would answer.
    indoor.locate = [](u32, s32, s16* floor, s16* room) {
        *floor = 0;
        *room = 1;
    };
    ASSERT_TRUE(level->AddInstance(&outdoor));
    ASSERT_TRUE(level->AddInstance(&indoor));

    SetClock(12, 0);
    l->Update();
    ASSERT_EQ(EOrderTable::sLoadLightSet, &ELightGrid::LoadLightSet) << "the level installs the light loader";

    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    l->Draw(device);
    GXDrawDone();

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("lot-lit-cubes-efb"), "lot-lit-cubes"));
    level->RemoveInstance(&indoor);
    level->RemoveInstance(&outdoor);
}

} // namespace lottest

} // namespace lotlitpicture_test
