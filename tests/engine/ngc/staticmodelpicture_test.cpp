// A picture test of static model instances: models read with the console renderer (their groups record
// display lists), bound by id to instances at two placements, drawn through the instances' own draw with the
// console frame device, and the blending group of one model drawn later by the level's order table; the
// frame buffer the substitute's pixel pipeline leaves is compared with the generator's picture of the same
// squares (tools/make_reference_pictures.py, scene "static-models").
//
// The view is the device's pixel projection (identity view): a model unit is a pixel, so each square lands
// at its instance's translation plus its corners times the model's scale. The passes are unlit and the
// squares carry vertex colours.
#include "gx_test_support.h"

#include "../model/model_test_support.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_level.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace staticmodelpicture_test {

using namespace modeltest;

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kPlainShader = 0x6100, kBlendShader = 0x6200;
constexpr u32 kRedModel = 0x7100, kGreenModel = 0x7200;

// A square of `side` model units with its corner at (x, 0), as a strip of four vertices of one colour.
Bytes Square(u32 shaderId, f32 x, f32 side, u8 r, u8 g, u8 b)
{
    BlockSpec block;
    block.vertices = 4;
    const f32 corners[4][2] = {{x, 0}, {x + side, 0}, {x, side}, {x + side, side}};
    for (const auto& c : corners) {
        block.positions.insert(block.positions.end(), {c[0], c[1], 0.0f, 1.0f});
        block.colours.insert(block.colours.end(), {r, g, b, 255});
    }
    return EntryPayload(kColours, shaderId, 1, {BlockRecord(block, kColours)});
}

class StaticModelPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        ERModel::InstallReader();
        gModelSet.Init("models");
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000u);
        state.ProjectionKind = 1;   // pixels, identity view
        state.Mark(EGXStateBlock::kProjection);
    }
    void TearDown() override
    {
        ShutDownSets({&gModelSet, &gShaderSet});
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // An unlit, untextured shader drawing its vertex colours; `blend` makes its pass blend (source alpha
    // over the frame: source x alpha + frame x (1 - alpha)), which sends its groups through the order table.
    static void AddShader(u32 id, bool blend)
    {
        mattest::RecordSpec spec;
        spec.TextureCount = 0;
        spec.MaterialFlags = 0;
        spec.Stages[0].StateFlags = 0;
        if (blend)
            spec.Stages[0].BlendFlags = 0x40 | 8;
        ERShader* shader = new ERShader();
        ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, id);
    }

    static void AddModel(u32 id, f32 scale, std::vector<Bytes> groups)
    {
        ModelSpec spec;
        spec.scale = scale;
        spec.bones = {-1};
        spec.optionBits = 1;   // the model carries vertex colours
        spec.entries.push_back(std::move(groups));
        ERModel* model = ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }

    static EMatrix4 Placement(f32 x, f32 y)
    {
        EMatrix4 m;
        EMatrix4::SetIdentity(m);
        m.m[12] = x;
        m.m[13] = y;
        return m;
    }
};

TEST_F(StaticModelPicture, TwoInstancesAtTheirScalesAndAnOrderTableGroupMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    AddShader(kPlainShader, false);
    AddShader(kBlendShader, true);
    // Red: one 40-unit square at scale 2. Green: a 40-unit square and a blue square of the blending shader
    // from 30 units on, over the green one's last 10 units, at scale 3. The blue group is listed first: only
    // the order table's later draw puts it over the green. (Vertex alpha is read as opaque, so the blend
    // leaves the blue as it is.)
    AddModel(kRedModel, 2.0f, {Square(kPlainShader, 0, 40, 255, 0, 0)});
    AddModel(kGreenModel, 3.0f, {Square(kBlendShader, 30, 40, 0, 0, 255), Square(kPlainShader, 0, 40, 0, 255, 0)});

    ERLevel level;
    level.SetRoomCount(1);
    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0));
    ASSERT_NE(device, nullptr);
    level.renderContext.device = device;
    level.renderContext.ResetCache();

    EIStaticModel red, green;
    red.SetMatrix(Placement(80, 96));
    green.SetMatrix(Placement(240, 96));
    red.SetModel(kRedModel, nullptr, 1, nullptr);      // draw mode 1: unlit, no lights gathered
    green.SetModel(kGreenModel, nullptr, 1, nullptr);
    ASSERT_EQ(red.GetGroupCount(), 1);
    ASSERT_EQ(green.GetGroupCount(), 2);
    ASSERT_TRUE(level.AddInstance(&red));
    ASSERT_TRUE(level.AddInstance(&green));

    red.Draw(&level.renderContext);
    green.Draw(&level.renderContext);
    EXPECT_EQ(level.GetQueuedCount(), 1u) << "the blending group waits for the order table";
    level.FlushOrderTable();
    gRenderer->ReleaseDevice(device);

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("static-models-efb"), "static-models"));
    level.RemoveInstance(&green);
    level.RemoveInstance(&red);
}

} // namespace staticmodelpicture_test
