// Shape drawing: the colour transform, solid, bitmap and line items with and without movie masks, and the
// custom shapes that draw a named shader or hand a game callback its rectangle, read back from the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "material_test_support.h"
#include "shape_log_device.h"
#include "ui/framework/drawing/uishapedrawer.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewershapes.h"
#include "ui/framework/host/uishapegeometry.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"

using namespace mattest;

namespace {

using Lines = std::vector<std::string>;

// A square of two triangles from (x0, y0) to (x1, y1).
std::vector<f32> Square(f32 x0, f32 y0, f32 x1, f32 y1) { return {x0, y0, x1, y0, x1, y1, x1, y1, x0, y1, x0, y0}; }

// One item of a shape, owning its vertices.
struct OneItemShape {
    OneItemShape(u32 kind, u32 colour, std::vector<f32> points) : vertices(std::move(points))
    {
        item.kind = kind;
        item.colour = colour;
        item.vertexFloats = u32(vertices.size());
        // Counts primitives, not points: a segment is 4 floats and a triangle 6, so the 12 floats
        // of Square make 2 triangles.
        item.count = kind == UIShapeItem::kLines ? item.vertexFloats / 4 : item.vertexFloats / 6;
        // Points into this object, as record.items does, so a copy of a OneItemShape would still
        // refer to the original's vertices and item.
        item.vertices = vertices.data();
        item.linkedEntry = 7;
        record.itemCount = 1;
        record.items = &item;
    }
    std::vector<f32> vertices;
    UIShapeItem      item{};
    UIShapeRecord    record{};
};

// The bitmap's texture: only bound, never read.
class BitmapTexture : public ETexture {
public:
    int  BeginAccess(u32) override { return 1; }
    void EndAccess() override {}
};
BitmapTexture gBitmapTexture;

EShaderPass& BitmapMaterial()
{
    static EShaderPass material;
    material.TextureCount = 1;
    material.Stages[0].Texture = &gBitmapTexture;
    return material;
}
EShaderPass* MaterialOf(u32 entry) { return entry == 7 ? &BitmapMaterial() : nullptr; }

// MainHeap is given memory: the drawer's white texture comes from it, and a case must not rely on one before it
// having given it some.
class ShapeDrawerTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        drawer.SetDevice(&device);
        drawer.SetMaterialLookup(MaterialOf);
    }
    void TearDown() override { drawer.ReleaseDeviceObjects(); }
    UIShapeDrawer  drawer;
    ShapeLogDevice device;
};

TEST_F(ShapeDrawerTest, ItemColoursPassTheColourTransformWithColourAtHalfScale)
{
    struct Case {
        u32 argb;
        f32 colour[8];   // multipliers then offsets, alpha first
        u32 rgba[4];
    };
    // Colour channels and their offsets come out on a scale where 128 is full, while alpha keeps
    // 255. In the second row green 0x80 becomes 64, times 4 is 256, held at 255; in the third blue
    // is 0 and an offset of 0.5 adds 64; in the last alpha is 128 * 0.5 = 64 and red's offset of
    // -1 is held at 0.
    const Case cases[] = {
        {0xFF408000, {1, 1, 1, 1, 0, 0, 0, 0}, {32, 64, 0, 255}},
        {0xFF408000, {1, 1, 4, 1, 0, 0, 0, 0}, {32, 255, 0, 255}},
        {0xFF408000, {1, 1, 1, 1, 0, 0, 0, 0.5f}, {32, 64, 64, 255}},
        {0xFFFF0000, {1, 1, 1, 1, 0, 0, 0, 0}, {128, 0, 0, 255}},
        {0xFFFF0000, {1, 2, 1, 1, 0, 0, 0, 0}, {255, 0, 0, 255}},
        {0x80FFFFFF, {0.5f, 1, 1, 1, 0, -1, 0, 0}, {0, 128, 128, 64}},
    };
    for (const Case& c : cases) {
        drawer.SetColourTransform(c.colour);
        u32 rgba[4];
        drawer.ApplyColourTransform(c.argb, rgba);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(rgba[i], c.rgba[i]) << std::hex << c.argb << " channel " << i;
    }
}

TEST_F(ShapeDrawerTest, ASolidItemDrawsEachTriangleUnderTheMatrixAtDepth20)
{
    OneItemShape shape(UIShapeItem::kSolid, 0xFFFF0000, Square(0, 0, 10, 20));
    // x becomes 2x + 100 and y becomes y + 50, so the corner (10, 20) lands on (120, 70).
    const f32 view[6] = {2, 0, 0, 1, 100, 50};
    drawer.SetViewTransform(view);
    drawer.DrawShape(&shape.record, 0);
    // Both triangles go out as strips of three vertices under one depth setting; the closing
    // "depth 1 2 0" also ends bitmap and mask draws.
    EXPECT_EQ(device.Only({"depth", "write", "strip"}),
              (Lines{"depth 0 2 1", "strip 3 z 20", "strip 3 z 20", "write 1 0 0", "depth 1 2 0"}));
    ASSERT_EQ(device.strips.size(), 2u);
    const ERenderVertex& corner = device.strips[0][2];   // (10, 20)
    EXPECT_FLOAT_EQ(corner.position[0], 120.0f);
    EXPECT_FLOAT_EQ(corner.position[1], 70.0f);
    EXPECT_EQ(corner.colour[0], 128u);
    EXPECT_EQ(corner.colour[3], 255u);
}

// A bitmap's material binds its texture with its pass (a pass state alone would draw with whatever texture a
// draw before left); solid and line items then bind the drawer's white texture before their pass, which doubles
// their colours as the bitmap's stage doubles its texels.
TEST_F(ShapeDrawerTest, ABitmapBindsItsTextureAndSolidAndLineItemsUnbindItBeforeTheirPass)
{
    OneItemShape bitmap(UIShapeItem::kBitmap, 0xFFFFFFFF, Square(0, 0, 4, 4));
    OneItemShape solid(UIShapeItem::kSolid, 0xFFFF0000, Square(0, 0, 1, 1));
    OneItemShape lines(UIShapeItem::kLines, 0xFFFFFFFF, {0, 0, 10, 10});
    // Drawn first so that the bitmap's texture is still bound when the solid item comes, the state
    // the loop is about.
    drawer.DrawShape(&bitmap.record, 0);
    EXPECT_EQ(device.Only({"texture", "no texture", "pass"}), (Lines{"texture", "pass"})) << "the bitmap's material";
    for (const OneItemShape* shape : {&solid, &lines}) {
        device.log.clear();
        drawer.DrawShape(&shape->record, 0);
        // The pass standing second means one texture entry came before it and no geometry did.
        EXPECT_EQ(device.Only({"texture", "no texture", "pass", "strip", "lines"})[1], "pass");
        EXPECT_NE(device.bound, &gBitmapTexture);
        ASSERT_NE(gRenderer, nullptr);
        EXPECT_NE(device.bound, nullptr) << "the white texture";
    }
}

TEST_F(ShapeDrawerTest, ALineItemGoesInBatchesOfTwentySegmentsAtDepth30)
{
    std::vector<f32> segments;
    for (u32 i = 0; i < 45; ++i)
        segments.insert(segments.end(), {f32(i), 0.0f, f32(i), 10.0f});
    OneItemShape shape(UIShapeItem::kLines, 0xFF00FF00, segments);
    drawer.DrawShape(&shape.record, 0);
    // The 45 segments split into 20, 20 and 5, two vertices each, which gives the 40, 40 and 10 in
    // the log. Segment 44 is the fifth of the last batch, so its end is vertex 9 there.
    EXPECT_EQ(device.Only({"lines"}), (Lines{"lines 40 z 30", "lines 40 z 30", "lines 10 z 30"}));
    ASSERT_EQ(device.lines.size(), 3u);
    EXPECT_FLOAT_EQ(device.lines[2][9].position[0], 44.0f) << "the last segment's end";
    EXPECT_FLOAT_EQ(device.lines[2][9].position[1], 10.0f);
}

TEST_F(ShapeDrawerTest, BitmapTrianglesTakeTheirCoordinatesFromTheFixedPattern)
{
    OneItemShape shape(UIShapeItem::kBitmap, 0xFFFFFFFF, Square(0, 0, 4, 4));
    shape.item.texture[0] = 0.25f, shape.item.texture[1] = 0.5f, shape.item.texture[2] = 0.75f;
    shape.item.texture[3] = 1.0f;
    drawer.DrawShape(&shape.record, 0);
    ASSERT_EQ(device.strips.size(), 2u);
    // The pattern goes by a vertex's place in the list, not by its position: the first three
    // points, (0, 0), (4, 0) and (4, 4), take (0.25, 1), (0.25, 0.5) and (0.75, 0.5). Bitmap items
    // therefore depend on the order of their six points.
    const f32 expected[6][2] = {{0.25f, 1.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
    for (u32 v = 0; v < 6; ++v) {
        EXPECT_FLOAT_EQ(device.strips[v / 3][v % 3].uv[0], expected[v][0]) << v;
        EXPECT_FLOAT_EQ(device.strips[v / 3][v % 3].uv[1], expected[v][1]) << v;
    }
    EXPECT_EQ(device.Only({"depth", "write"}), (Lines{"write 0 3 0", "depth 0 2 1", "depth 1 2 0"}));

    device.log.clear();
    // MaterialOf has nothing for 8. The log stays wholly empty, so the missing material is noticed
    // before any state is set.
    shape.item.linkedEntry = 8;
    drawer.DrawShape(&shape.record, 0);
    EXPECT_TRUE(device.log.empty()) << "a bitmap without a material draws nothing";
}

TEST_F(ShapeDrawerTest, AMovieMaskOverABitmapShowsItOnlyByEqualDepthUntilTheMaskGoes)
{
    OneItemShape mask(UIShapeItem::kSolid, 0xFF000000, Square(0, 0, 2, 2));
    OneItemShape bitmap(UIShapeItem::kBitmap, 0xFFFFFFFF, Square(0, 0, 4, 4));
    const Lines words = {"depth", "write", "strip"};

    drawer.BeginFrame();
    // The second argument drives the mask count: 1 opens a mask, 0 draws an ordinary shape and -1
    // closes one.
    drawer.DrawShape(&mask.record, 1);
    // A mask goes at depth 10 instead of the solid item's usual 20, which marks its area in the
    // depth buffer for the shapes that follow.
    EXPECT_EQ(device.Only(words), (Lines{"depth 1 1 0", "write 2 0 1", "strip 3 z 10", "strip 3 z 10",
                                         "write 1 2 0", "depth 1 2 0"}));
    EXPECT_EQ(drawer.ShapeMaskDepth(), 1);

    device.log.clear();
    // The bitmap is moved from its usual 20 to the mask's 10; at any other depth an equal
    // comparison would fail over the whole mask.
    drawer.DrawShape(&bitmap.record, 0);
    EXPECT_EQ(device.Only(words), (Lines{"depth 1 4 1", "strip 3 z 10", "strip 3 z 10", "depth 1 2 0"}));

    device.log.clear();
    // Closing draws the same mask shape again, now at the ordinary depth of 20, so that its area
    // no longer holds the 10 that masked shapes match.
    drawer.DrawShape(&mask.record, -1);
    EXPECT_EQ(device.Only(words), (Lines{"depth 1 1 0", "write 2 0 1", "strip 3 z 20", "strip 3 z 20",
                                         "write 1 0 0", "depth 1 2 0"}));
    EXPECT_EQ(drawer.ShapeMaskDepth(), 0);

    device.log.clear();
    drawer.DrawShape(&bitmap.record, 0);
    EXPECT_EQ(device.Only(words), (Lines{"write 0 3 0", "depth 0 2 1", "strip 3 z 20", "strip 3 z 20", "depth 1 2 0"}))
        << "drawn normally after the mask";

    // The count is already 0 here; going to -1 would make the next open bring it only to 0, and
    // the shapes under that mask would be drawn as if it were not there.
    drawer.DrawShape(&mask.record, -1);
    EXPECT_EQ(drawer.ShapeMaskDepth(), 0) << "a close without an open leaves no negative count";
    drawer.DrawShape(&mask.record, 1);
    drawer.BeginFrame();
    EXPECT_EQ(drawer.ShapeMaskDepth(), 0) << "a frame starts without masks";
}

TEST_F(ShapeDrawerTest, ALineMaskClearsTheScreensAlphaFirstOnlyWhenNoMaskIsOpen)
{
    OneItemShape lines(UIShapeItem::kLines, 0xFFFFFFFF, {0, 0, 10, 10});
    // Lines mask through the screen's alpha: a rectangle first writes alpha 0 over the screen,
    // then the lines write theirs.
    drawer.DrawShape(&lines.record, 1);
    EXPECT_EQ(device.Only({"write", "rect", "lines"}),
              (Lines{"write 2 0 0", "rect z 30", "write 2 0 1", "lines 2 z 30", "write 1 2 0"}));
    EXPECT_FLOAT_EQ(device.quadColour[3], 0.0f);
    device.log.clear();
    // Clearing again here would wipe what the first mask wrote, so the rectangle is drawn only
    // when the count goes from 0 to 1.
    drawer.DrawShape(&lines.record, 1);
    EXPECT_EQ(device.Only({"rect"}), Lines{}) << "a second mask keeps the first's alpha";
    EXPECT_EQ(drawer.ShapeMaskDepth(), 2);
}

TEST_F(ShapeDrawerTest, NothingIsDrawnWithoutADeviceOrAShape)
{
    OneItemShape shape(UIShapeItem::kSolid, 0xFFFF0000, Square(0, 0, 1, 1));
    // The device is still set for this call, so an empty log means the null shape was refused; the
    // calls after it have no device at all.
    drawer.DrawShape(nullptr, 0);
    drawer.SetDevice(nullptr);
    drawer.DrawShape(&shape.record, 0);
    drawer.DrawCustomShape("CCRCB", "a/b", &shape.record);
    EXPECT_TRUE(device.log.empty());
}

// ---- Custom shapes ------------------------------------------------------------------------------------------

struct Callback {
    void* Draw(ERenderDevice* d, const UIRenderCallbackBlock* block)
    {
        device = d;
        for (u32 i = 0; i < 3; ++i)
            topLeft[i] = block->topLeft[i], bottomRight[i] = block->bottomRight[i];
        for (u32 i = 0; i < 4; ++i)
            multiply[i] = block->colourMultiply[i], add[i] = block->colourAdd[i];
        ++calls;
        return this;
    }
    ERenderDevice* device = nullptr;
    f32            topLeft[3] = {}, bottomRight[3] = {}, multiply[4] = {}, add[4] = {};
    u32            calls = 0;
};

class CustomShapeTest : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        drawer.SetDevice(&device);
        drawer.SetScreen(1.0f, 1.0f, 640.0f, 448.0f);
        // Both names below lead to this one shader under id 0x2000: "0MOD_head" for the image
        // shapes, "mask" for the mask shapes.
        ERShader* shader = ReadShader(ShaderFile(Record(RecordSpec())));
        gShaderSet.AddResource(shader, 0x2000);
        ASSERT_EQ(UIShaderRegistry::Get()->RegisterById("0MOD_head", 0x2000, "Test", 0), 1u);
        ASSERT_EQ(UIShaderRegistry::Get()->RegisterById("mask", 0x2000, "Test", 0), 1u);
        UIDelegate* delegate = new UIDelegate();
        delegate->Bind(&callback, &Callback::Draw);
        ASSERT_EQ(UIRenderCallbackRegistry::Get()->Register("0CRD_credits_box", delegate, "Test"), 1u);
    }
    void TearDown() override
    {
        // The registries are shared singletons. Their "Test" entries refer to the fixture's
        // callback and to the shader, so they go before the base tears down.
        UIShaderRegistry::Get()->UnregisterGroup("Test");
        UIRenderCallbackRegistry::Get()->UnregisterGroup("Test");
        MaterialTest::TearDown();
    }
    UIShapeDrawer  drawer;
    ShapeLogDevice device;
    Callback       callback;
};

TEST_F(CustomShapeTest, AnImageShapeDrawsItsNamedShaderAsASpriteQuad)
{
    OneItemShape box(UIShapeItem::kSolid, 0xFFFFFFFF, Square(0, 0, 64, 44.8f));
    // Together the box and this translation cover (320, 224) to (384, 268.8) in pixels, which is
    // 0.5 to 0.6 of the 640 x 448 screen on both axes.
    const f32 view[6] = {1, 0, 0, 1, 320, 224};
    drawer.SetViewTransform(view);
    // Multipliers and offsets are held to 0..1 before they are added, then the sum is capped: the
    // blue offset of -1 counts as 0 and blue stays 1, where adding it as given would make it 0.
    const f32 colour[8] = {1, 0.5f, 2, 1, 0, 0, 0.25f, -1};
    drawer.SetColourTransform(colour);
    drawer.DrawCustomShape("CCR2D", ".../hud/0MOD_head", &box.record);
    EXPECT_EQ(device.Only({"write", "depth", "rect"}), (Lines{"write 1 0 0", "depth 0 2 1", "rect z 0.5"}));
    const f32 rect[4] = {0.5f, 0.5f, 0.6f, 0.6f};
    const f32 rgba[4] = {0.5f, 1.0f, 1.0f, 1.0f};   // red 0.5 + 0, green 1 (clamped) + 0.25, blue 1 + 0, alpha 1 + 0
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_NEAR(device.quad[i], rect[i], 1e-6f) << i;
        EXPECT_FLOAT_EQ(device.quadColour[i], rgba[i]) << i;
    }
}

TEST_F(CustomShapeTest, MaskShapesCountAndAnImageUnderOneComparesEqual)
{
    OneItemShape box(UIShapeItem::kSolid, 0xFFFFFFFF, Square(0, 0, 10, 10));
    drawer.DrawCustomShape("CCRMS", "a/mask", &box.record);
    EXPECT_EQ(drawer.CustomMaskDepth(), 0) << "a subtract without its add stays at 0";
    drawer.DrawCustomShape("CCRMA", "a/mask", &box.record);
    EXPECT_EQ(drawer.CustomMaskDepth(), 1);
    device.log.clear();
    drawer.DrawCustomShape("CCR2D", "a/0MOD_head", &box.record);
    // Under an open mask the image moves from depth 0.5 to 0.25 and changes to "depth 1 4 1", the
    // same setting a masked movie shape gets.
    EXPECT_EQ(device.Only({"write", "depth", "rect"}), (Lines{"write 1 0 1", "depth 1 4 1", "rect z 0.25"}));
    drawer.DrawCustomShape("CCRMS", "a/mask", &box.record);
    EXPECT_EQ(drawer.CustomMaskDepth(), 0);
}

TEST_F(CustomShapeTest, ACallbackShapeHandsItsCallbackTheCornersAndClampedColours)
{
    OneItemShape box(UIShapeItem::kSolid, 0xFFFFFFFF, Square(10, 20, 110, 70));
    const f32 view[6] = {1, 0, 0, 1, 5, 6};
    drawer.SetViewTransform(view);
    // This array has alpha first and the callback's block has it last: multipliers 2, 0.5 and -1
    // arrive as 1, 0.5 and 0 with alpha 1 behind them, and the offset of 3 arrives as 1.
    const f32 colour[8] = {1, 2, 0.5f, -1, 0, 0.25f, 3, 0};
    drawer.SetColourTransform(colour);
    drawer.DrawCustomShape("CCRCB", "_level0/credits/0CRD_credits_box", &box.record);
    ASSERT_EQ(callback.calls, 1u);
    EXPECT_EQ(callback.device, &device);
    // The corners are (10, 20) and (110, 70) moved by (5, 6); unlike an image's rectangle they are
    // not divided by the screen size.
    const f32 topLeft[3] = {15, 26, 0}, bottomRight[3] = {115, 76, 0};
    const f32 multiply[4] = {1, 0.5f, 0, 1}, add[4] = {0.25f, 1, 0, 0};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(callback.topLeft[i], topLeft[i]);
        EXPECT_FLOAT_EQ(callback.bottomRight[i], bottomRight[i]);
    }
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(callback.multiply[i], multiply[i]) << i;
        EXPECT_FLOAT_EQ(callback.add[i], add[i]) << i;
    }
}

TEST_F(CustomShapeTest, UnknownKindsUnregisteredNamesAndNonRectanglesDrawNothing)
{
    OneItemShape box(UIShapeItem::kSolid, 0xFFFFFFFF, Square(0, 0, 10, 10));
    OneItemShape triangle(UIShapeItem::kSolid, 0xFFFFFFFF, {0, 0, 1, 0, 1, 1});
    struct Case {
        const char*          kind;
        const char*          path;
        const UIShapeRecord* shape;
    };
    // Each row breaks one condition: a kind that is unknown or in the wrong case, a last path part
    // nobody registered, a triangle of three points instead of a rectangle's six, a null shape, or
    // a 3D shape for which no view is found.
    const Case cases[] = {
        {"CCRXX", "a/0MOD_head", &box.record},      {"ccr2d", "a/0MOD_head", &box.record},
        {"CCR2D", "a/nobody", &box.record},         {"CCRCB", "a/nobody", &box.record},
        {"CCR2D", "a/0MOD_head", &triangle.record}, {"CCRCB", "a/0CRD_credits_box", &triangle.record},
        {"CCR2D", "a/0MOD_head", nullptr},          {"CCR3D", "a/no_view", &box.record},
    };
    for (const Case& c : cases) {
        drawer.DrawCustomShape(c.kind, c.path, c.shape);
        EXPECT_TRUE(device.log.empty()) << c.kind << " " << c.path;
        device.log.clear();
    }
    EXPECT_EQ(callback.calls, 0u);
}


// ---- The drawer as the host's shape drawing ------------------------------------------------------------------

TEST(ShapeDrawing, TheHostHandsEveryShapeToTheDrawer)
{
    UIInstallShapeDrawing();
    const JotViewerShapeDrawing& drawing = JotViewerGetShapeDrawing();
    ASSERT_NE(drawing.draw, nullptr);
    ASSERT_NE(drawing.custom, nullptr);
    ShapeLogDevice device;
    OneItemShape shape(UIShapeItem::kSolid, 0xFFFF0000, Square(0, 0, 2, 2));
    const f32 view[6] = {1, 0, 0, 1, 0, 0}, colour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    drawing.beginFrame(&device);
    // The identity matrix and colour transform leave the drawer's own effect visible: red 255 can
    // come out as 128 only through its half scale.
    drawing.draw(&device, shape.record, 0, view, colour);
    ASSERT_EQ(device.strips.size(), 2u);
    EXPECT_EQ(device.strips[0][0].colour[0], 128u) << "an unmasked solid too: the drawer's half colour scale";
    EXPECT_EQ(device.Only({"depth", "write", "strip"}),
              (Lines{"depth 0 2 1", "strip 3 z 20", "strip 3 z 20", "write 1 0 0", "depth 1 2 0"}));

    device.log.clear();
    // This mask stays open on the shared drawer, so the next draw comes under it until beginFrame
    // sets the count back to 0.
    drawing.draw(&device, shape.record, 1, view, colour);
    EXPECT_EQ(device.Only({"depth", "write"}).front(), "depth 1 1 0") << "a mask goes to the drawer";
    device.log.clear();
    drawing.draw(&device, shape.record, 0, view, colour);
    EXPECT_EQ(device.Only({"depth"}).front(), "depth 1 4 1") << "so does a shape under it";
    EXPECT_EQ(device.strips.back()[0].colour[0], 128u);
    drawing.beginFrame(&device);
    EXPECT_EQ(UIShapeDrawer::Get().ShapeMaskDepth(), 0);
    UIRemoveShapeDrawing();
    EXPECT_EQ(JotViewerGetShapeDrawing().draw, nullptr);
}

}   // namespace
