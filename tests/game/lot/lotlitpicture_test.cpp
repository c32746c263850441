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
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace lottest {
namespace {

using namespace modeltest;

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kCubeShader = 0x6A00, kCubeModel = 0x7A00;
// The view (the generator holds the same numbers): world (x, y, z) lands on pixel
// (kLeft + kUnit (x + y / 2), kBottom - kUnit (z + y / 2)); the depth grows with -x / 2 + y - z / 2.
// kLeft lies a quarter pixel off the pixel corners, so that no pixel centre falls on an edge.
constexpr f32 kUnit = 40.0f, kLeft = 80.25f, kBottom = 400.0f, kDepthStep = 0.01f;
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

    // A lit, untextured shader of white material colours that tests and writes depth.
    static void AddShader()
    {
        mattest::RecordSpec spec;
        spec.TextureCount = 0;
        spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
        ERShader* shader = new ERShader();
        mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, kCubeShader);
    }

    // The unit cube: one group a face, each face a strip of four corners with the face's normal.
    static void AddCubeModel()
    {
        struct Face {
            f32 corners[4][3];
            s8  normal[3];
        };
        const Face faces[6] = {
            {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, -127, 0}},   // front
            {{{1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {0, 127, 0}},    // back
            {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {0, 0, 127}},    // top
            {{{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 0, -127}},   // bottom
            {{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}, {127, 0, 0}},    // right
            {{{0, 1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 0, 1}}, {-127, 0, 0}},   // left
        };
        ModelSpec spec;
        spec.scale = 2.0f;
        spec.bones = {-1};
        const f32 sphere[4] = {0.5f, 0.5f, 0.5f, 0.87f};
        const f32 box[6] = {0, 0, 0, 1, 1, 1};
        std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
        std::copy(std::begin(box), std::end(box), spec.box);
        spec.entries.emplace_back();
        for (const Face& f : faces) {
            std::vector<f32> xyz;
            std::vector<s8>  normals;
            for (const auto& c : f.corners) {
                xyz.insert(xyz.end(), {c[0], c[1], c[2]});
                normals.insert(normals.end(), {f.normal[0], f.normal[1], f.normal[2]});
            }
            spec.entries[0].push_back(Entry(kCubeShader, xyz, normals));
        }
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

    // The identity view and the oblique projection, column-major (element (row r, column c) at 4 c + r).
    static void SetView(ENgcRenderDevice* device)
    {
        EMatrix4 view{}, projection{};
        for (u32 i = 0; i < 4; ++i)
            view.m[5 * i] = 1.0f;
        projection.m[0] = 2.0f * kUnit / kWidth;
        projection.m[4] = kUnit / kWidth;
        projection.m[12] = 2.0f * kLeft / kWidth - 1.0f;
        projection.m[5] = kUnit / kHeight;
        projection.m[9] = 2.0f * kUnit / kHeight;
        projection.m[13] = 1.0f - 2.0f * kBottom / kHeight;
        projection.m[2] = -0.5f * kDepthStep;
        projection.m[6] = kDepthStep;
        projection.m[10] = -0.5f * kDepthStep;
        projection.m[14] = -0.5f;
        projection.m[15] = 1.0f;
        device->SetViewMatrix(&view);
        device->SetProjectionMatrix(&projection);
    }
};

TEST_F(LotLitPicture, UnitCubesAtScaleTwoLitByHouseEightsNoonKeyMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    AddShader();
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
    SetView(device);
    l->Draw(device);
    GXDrawDone();

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("lot-lit-cubes-efb"), "lot-lit-cubes"));
    level->RemoveInstance(&indoor);
    level->RemoveInstance(&outdoor);
}

} // namespace
} // namespace lottest
