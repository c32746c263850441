// The GX device's screen-space and special draws, read from the GX trace and the register model.
#include "gx_test_support.h"

#include <cstdio>

#include "graphics/e_moviebase.h"
#include "graphics/e_texture.h"
#include "sdk_dvd.h"
#include "sdk_gxefb.h"
#include "gx_texture_probe.h"

namespace gxscreen_test {

// Checks the device's rectangles, billboards, triangles and movie frames by what they send to GX.
// A test sets a mark, makes one draw, and has SentVertices rebuild the vertices from the text of
// the traced calls; matrices, texture maps and blending stages are read from the register model
// instead. The mark has to be set just before the draw, or calls from the set-up would be counted
// with it. Several tests also look at the state shadow afterwards, since a screen draw must hand
// the scene its own state back.
struct Vertex {
    f32 x = 0, y = 0, z = 0;
    u32 colour[4] = {0, 0, 0, 0};
    f32 s = 0, t = 0;
};

// The vertices sent since the mark, from their position, colour and texture-coordinate calls.
std::vector<Vertex> SentVertices()
{
    std::vector<Vertex> out;
    // A position call opens a new vertex, and later colour and texture-coordinate calls fill in
    // the latest one. Calls before the first position are ignored, and a vertex that was sent no
    // colour or coordinate keeps zeros.
    for (const std::string& c : SubGxCallsSinceMark()) {
        Vertex v;
        if (std::sscanf(c.c_str(), "GXPosition3f32(%f, %f, %f)", &v.x, &v.y, &v.z) == 3)
            out.push_back(v);
        else if (!out.empty() && std::sscanf(c.c_str(), "GXColor4u8(%u, %u, %u, %u)", &out.back().colour[0],
                                             &out.back().colour[1], &out.back().colour[2], &out.back().colour[3]) == 4)
            continue;
        else if (!out.empty())
            std::sscanf(c.c_str(), "GXTexCoord2f32(%f, %f)", &out.back().s, &out.back().t);
    }
    return out;
}

// Makes textures directly, without the renderer, and owns them until TearDown.
class GxScreen : public GxStateFixture {
protected:
    ETexture* MakeTexture(u16 w, u16 h, u8 bits = 32, u8 format = 1)
    {
        ETexture* t = new EGXTexture();
        ETextureDesc d;
        d.width = w, d.height = h, d.bitsPerTexel = bits, d.format = format, d.flags = ETextureDesc::kTiled;
        // Colour-index formats: 16 entries (32 bits for the split classes, else 16).
        const bool split = format == 0 || format == 137 || format == 138;
        // Formats outside these two groups store colours directly and get neither palette bits nor
        // entries.
        d.paletteBits = split ? 32 : format == 131 || format == 132 ? 16 : 0;
        d.paletteEntries = d.paletteBits ? 16 : 0;
        // EXPECT rather than ASSERT, because googletest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_EQ(t->Create(&d), 1);
        mTextures.push_back(t);
        return t;
    }
    void TearDown() override
    {
        // Both stages let go of their textures before the deletes, so the device is not left
        // holding a pointer to a deleted one.
        device.SetTexture(nullptr, 0);
        device.SetTexture(nullptr, 1);
        for (ETexture* t : mTextures)
            delete t;
        GxStateFixture::TearDown();
    }
    std::vector<ETexture*> mTextures;
};

TEST_F(GxScreen, DrawRectSendsHalvedColourCornersInOrderAndPutsTheSceneBack)
{
    Draw();
    // A full copy of the shadow, taken after a scene draw so that there are real scene values to
    // compare with.
    const EGXStateBlock before = state;
    const f32 white[4] = {1, 1, 1, 1};
    SubGxMark();
    device.DrawRect(0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.5f, 1.0f, 0.75f, white, 0.25f);
    const std::vector<Vertex> v = SentVertices();
    ASSERT_EQ(v.size(), 4u);
    // Position then texture coordinate of each corner, going top left, bottom left, bottom right,
    // top right. The draw takes two opposite corners, so each expected row mixes values from both.
    const f32 expected[4][4] = {{0.1f, 0.2f, 0.0f, 0.5f}, {0.1f, 0.4f, 0.0f, 0.75f}, {0.3f, 0.4f, 1.0f, 0.75f},
                                {0.3f, 0.2f, 1.0f, 0.5f}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.25f);
        EXPECT_FLOAT_EQ(v[i].s, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].t, expected[i][3]) << i;
        // A full channel of 1.0 is sent as 127, half of 255 rounded down, while alpha is sent
        // whole.
        EXPECT_EQ(v[i].colour[0], 127u);
        EXPECT_EQ(v[i].colour[2], 127u);
        EXPECT_EQ(v[i].colour[3], 255u);
    }
    EXPECT_TRUE(Called("GXNormal3s8(0, 0, -1)"));
    EXPECT_TRUE(Called("GXBegin(128, 2, 4)"));
    // Drawn through the unit square with the identity, over the scene's own viewport (corners on pixel edges).
    EXPECT_EQ(SubGxRegisters().currentMtx, EGXStateBlock::kScreenMatrix);
    EXPECT_FLOAT_EQ(SubGxRegisters().viewport[0], before.Viewport[0]);
    EXPECT_FLOAT_EQ(SubGxRegisters().viewport[1], before.Viewport[1]);
    // The scene's state is back in the shadow.
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(state.Viewport[i], before.Viewport[i]);
    EXPECT_EQ(state.ProjectionKind, 2u);
    EXPECT_EQ(state.CurrentMatrix, EGXStateBlock::kSceneMatrix);
    EXPECT_EQ(state.DepthEnable, before.DepthEnable);
    EXPECT_EQ(state.DepthFunc, before.DepthFunc);
    EXPECT_EQ(state.States, before.States);
    // Both stacks are empty again, so each push made by the draw was matched by a pop.
    EXPECT_EQ(EGXStateBlock::GetPixelDepth(), 0u);
    EXPECT_EQ(EGXStateBlock::GetViewportDepth(), 0u);
}

TEST_F(GxScreen, DrawSolidRectSpansTheTextureOnTheModeAndMirrorsANegativeScale)
{
    // A fixed mode makes the expected sizes simple: 64 texels across 640 are 0.1 of the screen,
    // and 32 down 480 are 0.0667.
    device.mRenderMode.viWidth = 640;
    device.mRenderMode.viHeight = 480;
    const f32 white[4] = {1, 1, 1, 1};
    SubGxMark();
    device.DrawSolidRect(0.0f, 0.0f, -1.0f, 1.0f, white);
    EXPECT_TRUE(SentVertices().empty()) << "no texture on stage 0: nothing is drawn";

    device.SetTexture(MakeTexture(64, 32), 0);
    SubGxMark();
    device.DrawSolidRect(0.0f, 0.0f, -1.0f, 1.0f, white);
    const std::vector<Vertex> v = SentVertices();
    ASSERT_EQ(v.size(), 4u);
    // Mirrored: the first corner (texture (0, 0)) is at the right edge.
    EXPECT_FLOAT_EQ(v[0].x, 0.1f);
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(v[0].s, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 0.0f);
    EXPECT_NEAR(v[2].y, 32.0f / 480.0f, 1e-6);
    EXPECT_FLOAT_EQ(v[2].s, 1.0f);
    EXPECT_FLOAT_EQ(v[2].t, 1.0f);
    EXPECT_FLOAT_EQ(v[0].z, 0.0f);
}

TEST_F(GxScreen, DrawRectListXfTurnsEachRectangleAboutItsCentre)
{
    struct Case {
        f32 a, b, d, e;
        f32 corner0[2];   // where (x0, y0) lands
    };
    // Rectangle (0, 0)-(0.2, 0.1), centre (0.1, 0.05).
    const Case cases[] = {{1, 0, 0, 1, {0.0f, 0.0f}}, {0, 1, -1, 0, {0.15f, -0.05f}}};
    for (const Case& c : cases) {
        ETransformedQuadRecord r{};
        r.quad = {0.0f, 0.0f, 0.2f, 0.1f, 0, 0, 1, 1};
        r.m00 = c.a, r.m01 = c.b, r.m10 = c.d, r.m11 = c.e;
        SubGxMark();
        device.DrawRectListXf(1, &r, nullptr, 0.0f);
        const std::vector<Vertex> v = SentVertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_TRUE(Called("GXLoadPosMtxImm(9)"));
        EXPECT_TRUE(Called("GXSetCurrentMtx(9)"));
        // The corners are sent unturned and the loaded matrix does the work, so the test applies
        // that matrix by hand to find where the first corner lands.
        const GXMtx34& m = SubGxRegisters().posMtx[EGXDevice::kRectMatrix];
        const f32 x = m[0][0] * v[0].x + m[0][1] * v[0].y + m[0][3];
        const f32 y = m[1][0] * v[0].x + m[1][1] * v[0].y + m[1][3];
        EXPECT_NEAR(x, c.corner0[0], 1e-6);
        EXPECT_NEAR(y, c.corner0[1], 1e-6);
        // The centre stays where it was.
        EXPECT_NEAR(m[0][0] * 0.1f + m[0][1] * 0.05f + m[0][3], 0.1f, 1e-6);
        EXPECT_NEAR(m[1][0] * 0.1f + m[1][1] * 0.05f + m[1][3], 0.05f, 1e-6);
    }
}

TEST_F(GxScreen, ASkinnedDrawAfterATransformedListLoadsTheFourthSlotAgain)
{
    // The first skinned draw fills the slots, the rectangle list then overwrites slot 9, and the
    // second draw has to load it again although no model matrix has changed in between.
    Draw(1);
    ETransformedQuadRecord r{};
    r.quad = {0.0f, 0.0f, 0.2f, 0.1f, 0, 0, 1, 1};
    // Scaling by two makes the rectangle's matrix differ from the skinned one, so a stale slot
    // would show.
    r.m00 = 2, r.m11 = 2;
    device.DrawRectListXf(1, &r, nullptr, 0.0f);
    Draw(1);
    GXMtx34 expected;
    EGXStateBlock::Concat(state.ViewMatrix, state.ModelMatrices[3], expected);
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(SubGxRegisters().posMtx[9][i][j], expected[i][j]) << i << j;
}

TEST_F(GxScreen, BillboardAlphaIsDoubledBelow255AndAZeroDrawOnlyFrees)
{
    u8* buffer = static_cast<u8*>(device.CreateBillboardBuffer(3, 0));
    ASSERT_NE(buffer, nullptr);
    // 100 doubles to 200 and 127 to 254. 200 would double to 400, more than a byte holds, and is
    // sent as 254 instead.
    const u32 alphas[3] = {100, 200, 127};
    for (u32 i = 0; i < 3; ++i) {
        u8* rec = buffer + i * EGXDevice::kBillboardBytes;
        // Clearing the record also puts the billboard's centre at the origin, which the corner
        // check below relies on.
        std::memset(rec, 0, EGXDevice::kBillboardBytes);
        const f32 half[2] = {0.5f, 0.25f};
        // The half width and half height are at byte 12 and the colour, four 32-bit words, at byte
        // 28.
        std::memcpy(rec + 12, half, sizeof half);
        const u32 colour[4] = {10, 20, 30, alphas[i]};
        std::memcpy(rec + 28, colour, sizeof colour);
    }
    SubGxMark();
    device.DrawBillboardBuffer(3);
    const std::vector<Vertex> v = SentVertices();
    ASSERT_EQ(v.size(), 12u);
    // Four vertices a billboard, so 0, 4 and 8 are the first corners of the three.
    EXPECT_EQ(v[0].colour[3], 200u);
    EXPECT_EQ(v[4].colour[3], 254u);
    EXPECT_EQ(v[8].colour[3], 254u);
    EXPECT_EQ(v[0].colour[0], 10u) << "red, green and blue go as they are";
    // With identity matrices the first corner is centre - right - up.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[0].y, -0.25f);
    EXPECT_EQ(device.mBillboards, nullptr) << "drawn once, then freed";
    EXPECT_EQ(state.CurrentMatrix, EGXStateBlock::kSceneMatrix);

    // A count of zero must still release the buffer, and must do so without a single GX call.
    ASSERT_NE(device.CreateBillboardBuffer(2, 0), nullptr);
    SubGxMark();
    device.DrawBillboardBuffer(0);
    EXPECT_TRUE(SubGxCallsSinceMark().empty());
    EXPECT_EQ(device.mBillboards, nullptr);
}

TEST_F(GxScreen, ScreenTrianglesNeedAStageZeroTextureAndSendColoursUnhalved)
{
    const f32 positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The first red is 200 so that a halved colour, 100, could not pass for it.
    const u8  colours[12] = {200, 100, 50, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    SubGxMark();
    device.DrawScreenTriangles(3, positions, nullptr, colours);
    EXPECT_TRUE(SentVertices().empty());
    device.SetTexture(MakeTexture(8, 8), 0);
    SubGxMark();
    device.DrawScreenTriangles(3, positions, nullptr, colours);
    const std::vector<Vertex> v = SentVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].colour[0], 200u);
    EXPECT_TRUE(Called("GXBegin(144, 2, 3)"));
    EXPECT_EQ(state.ProjectionKind, 2u);
    EXPECT_EQ(EGXStateBlock::GetViewportDepth(), 0u);
}

// A movie that never ends and only counts how often the device asks it for a frame.
class CountingMovie : public EMovieBase {
public:
    int  Open(u32, u32) override { return 1; }
    void Start(u32, u32) override {}
    void Stop() override {}
    bool IsDone() override { return false; }
    bool Draw() override
    {
        ++draws;
        return true;
    }
    u32 draws = 0;
};

TEST_F(GxScreen, AMovieFrameWaitsOutADiscErrorUntilAStatusClearsIt)
{
    CountingMovie movie;
    struct Step {
        s32 status;
        u32 draws;
    };
    // The counts are running totals, and the device's waiting carries over from step to step. The
    // open cover stops the drawing at 1; END and PAUSING do not end the wait, but the next BUSY
    // does and draws again. RETRY starts a second wait, which MOTOR_STOPPED ends.
    const Step steps[] = {{DVD_STATE_BUSY, 1},      {DVD_STATE_COVER_OPEN, 1}, {DVD_STATE_END, 1},
                          {DVD_STATE_PAUSING, 1},   {DVD_STATE_BUSY, 2},       {DVD_STATE_RETRY, 2},
                          {DVD_STATE_MOTOR_STOPPED, 3}};
    for (const Step& s : steps) {
        SubDvdSetDriveStatus(s.status);
        device.DrawMovieFrame(&movie);
        EXPECT_EQ(movie.draws, s.draws) << "status " << s.status;
    }
}

TEST_F(GxScreen, AMovieFrameSetsItsConversionAndGivesEachStageItsOwnTextureBack)
{
    // The split format takes two texture maps, so stage 0 uses maps 0 and 1 and the texture on
    // stage 1 lands in map 2.
    ETexture* first = MakeTexture(8, 8, 8, 138);   // two maps
    ETexture* second = MakeTexture(8, 8);
    device.SetTexture(first, 0);
    device.SetTexture(second, 1);
    CountingMovie movie;
    // END draws here because no disc error is being waited out.
    SubDvdSetDriveStatus(DVD_STATE_END);
    SubGxMark();
    device.DrawMovieFrame(&movie);
    ASSERT_EQ(movie.draws, 1u);
    // A reference to the live model, so the checks after the second movie frame see its new
    // register values.
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_EQ(r.kColour[0].b, 0xE2);
    EXPECT_EQ(r.kColour[1].r, 0xB3);
    EXPECT_EQ(r.kColour[2].a, 0x80);
    EXPECT_EQ(r.tevColourS10[GX_TEVREG2].r, -90);
    EXPECT_EQ(r.tevColourS10[GX_TEVREG2].a, 135);
    EXPECT_EQ(r.tevStageCount, 4u);
    const u32 stage0[4] = {15, 8, 14, 6};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(r.tev[0].colourIn[i], stage0[i]);
    EXPECT_EQ(r.tev[0].alphaOp[0], 1u) << "stage 0 subtracts its alpha";
    EXPECT_EQ(r.tev[1].colourOp[2], 1u) << "stage 1 doubles";
    EXPECT_EQ(r.tev[3].map, GX_TEXMAP_NULL);
    // The trace shows that the frame ran without colour channels, and the register below shows
    // that one is back afterwards.
    EXPECT_TRUE(Called("GXSetNumChans(0)"));
    EXPECT_EQ(r.numChans, 1u);
    EXPECT_EQ(r.alphaUpdate, 1);
    // Each stage's texture is back in its own maps: the split one in 0 and 1, the other in 2.
    EXPECT_EQ(r.mapObject[0].image, ProbeTexels(first));
    EXPECT_EQ(r.mapObject[1].image, ProbeTexels(first));
    EXPECT_EQ(r.mapObject[2].image, ProbeTexels(second));
    // Putting a texture back must not add a use that is never released: one stage, one use.
    EXPECT_EQ(ProbeUseCount(first), 1);
    EXPECT_EQ(ProbeUseCount(second), 1);
    // The movie writes registers past the shadow, so everything is marked for loading and the next
    // scene draw cannot skip a value it believes is already set.
    EXPECT_EQ(state.Dirty, EGXStateBlock::kAll);
    EXPECT_EQ(EGXStateBlock::GetPixelDepth(), 0u);

    // Stage 1 alone: its texture (not a null stage-0 one) goes back, from map 0.
    device.SetTexture(nullptr, 0);
    device.DrawMovieFrame(&movie);
    EXPECT_EQ(r.mapObject[0].image, ProbeTexels(second));
    EXPECT_EQ(ProbeUseCount(second), 1);
}

} // namespace gxscreen_test
