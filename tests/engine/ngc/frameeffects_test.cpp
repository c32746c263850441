// The GX device's frame-effect passes: the copy of the viewport, the reductions, the bright pass and the
// composites, run through the substitute's pixel pipeline over frames of one colour whose results follow
// from the stage arithmetic alone.
#include "gx_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/e_camera.h"
#include "graphics/e_effectgroup.h"
#include "picture_compare.h"
#include "sdk_os.h"
#include "sdk_raster.h"

namespace frameeffects_test {

// Each test paints the frame buffer with flat colours, runs a pass directly or through an effect
// object, and compares the pixels or the recorded GX calls with values worked out on the CPU.
// Copied gives the colour after the trip through a 16-bit copy, and Composite applies the two
// constants to it in integer arithmetic. The fixture's camera is the current view throughout, so
// changing its viewport changes the area a pass works on. Order matters: a fill must come before
// the pass that reads it, and SubGxMark before a count of calls.
constexpr u32 kWidth = 640, kHeight = 512;

// A channel as an RGB565 copy keeps it: the top bits, repeated below.
u8 Kept(u8 v, u32 bits) { return u8((v >> (8 - bits)) << (8 - bits) | (v >> (8 - bits)) >> (2 * bits - 8)); }
// v x f / 255 with 255 exactly 1.0, rounded: the texture environment's product.
s32 Weighed(s32 v, u32 f) { return (v * s32(f + (f >> 7)) + 128) >> 8; }
// Values saturate here instead of wrapping: -5 gives 0 and 256 gives 255. Without the clamp, the
// casts to u8 in the expected colours would turn an overflow into a dark value.
s32 Byte(s32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

struct Rgb {
    u8 r, g, b;
};

class FrameEffects : public GxStateFixture {
protected:
    // The base fixture is set up first and torn down last, so the raster switch and the view are
    // changed while its state exists.
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        camera.SetViewport(kWhole);
        EViewCamera::SetCurrentView(&camera);
    }
    // The view is cleared because it points to a member of this fixture, which is destroyed after
    // the test. Left in place, the pointer would dangle.
    void TearDown() override
    {
        EViewCamera::SetCurrentView(nullptr);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // Takes a corner and a size, not two corners. The packed colour is alpha, red, green, blue
    // from the top byte down, with alpha opaque.
    static void Fill(u32 left, u32 top, u32 w, u32 h, Rgb c)
    {
        SubGxFillEfb(left, top, w, h, 0xFF000000u | u32(c.r) << 16 | u32(c.g) << 8 | c.b);
    }
    // The colour an RGB565 copy of `c` reads back as.
    static Rgb Copied(Rgb c) { return {Kept(c.r, 5), Kept(c.g, 6), Kept(c.b, 5)}; }
    // Takes a picture of the whole frame for each call, which suits a single probe. For an area
    // use Uniform, which takes one picture and reads all its pixels from that.
    static Rgb At(u32 x, u32 y)
    {
        const Picture p = EfbPicture(kWidth, kHeight);
        const u8* px = p.At(x, y);
        return {px[0], px[1], px[2]};
    }
    // Every pixel of the rectangle is `c` within 1 a channel.
    static ::testing::AssertionResult Uniform(u32 left, u32 top, u32 w, u32 h, Rgb c)
    {
        const Picture p = EfbPicture(kWidth, kHeight);
        for (u32 y = top; y < top + h; ++y)
            for (u32 x = left; x < left + w; ++x) {
                const u8* px = p.At(x, y);
                // The sums are done in int, so a pixel darker than expected gives a negative
                // difference and not a wrapped one. The first pixel that differs ends the search,
                // in row order, and is the one reported.
                if (std::abs(px[0] - c.r) > 1 || std::abs(px[1] - c.g) > 1 || std::abs(px[2] - c.b) > 1)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is (" << int(px[0]) << ", " << int(px[1]) << ", "
                           << int(px[2]) << "), not (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
            }
        return ::testing::AssertionSuccess();
    }
    // The composite of one pixel: first x constant 0 + second x constant 1 x 4, each channel with its own
    // constants.
    static Rgb Composite(Rgb first, const u8* c0, Rgb second, const u8* c1)
    {
        // The second product is scaled by 4 and clamped before the first is added, so a bright
        // second texture cannot carry more than 255 into the sum. For a = 206, b = 99 and
        // constants 76 and 44, the products are 61 and 17, and the result is 61 + 68 = 129.
        const auto channel = [&](u8 a, u8 b, int i) { return u8(Byte(Byte(4 * Weighed(b, c1[i])) + Weighed(a, c0[i]))); };
        return {channel(first.r, second.r, 0), channel(first.g, second.g, 1), channel(first.b, second.b, 2)};
    }
    static Rgb Composite(Rgb first, u8 c0, Rgb second, u8 c1)
    {
        // The fourth bytes only complete the arrays: the per-channel sum reads indices 0 to 2, so
        // alpha has no part in the expected colour.
        const u8 k0[4] = {c0, c0, c0, 0xFF}, k1[4] = {c1, c1, c1, 0x40};
        return Composite(first, k0, second, k1);
    }
    static std::string Hex(const u8* c)
    {
        // Eight hexadecimal digits and the terminator. The bytes go out in array order, the form
        // in which the recorded GXSetTevColor calls show a colour.
        char text[9];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", c[0], c[1], c[2], c[3]);
        return text;
    }

    // Left, top, right and bottom as fractions of the frame, not a position and a size.
    static constexpr f32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    EViewCamera camera;
};

TEST_F(FrameEffects, TheConsoleDeviceInstallsItsPassRunnerWhenItOpens)
{
    // Removing the runner first makes the last check depend on Init. One installed earlier would
    // otherwise satisfy it.
    EFrameEffectPasses::Install(nullptr);
    u32 w = 0, h = 0;
    ASSERT_TRUE(device.Init(&w, &h));
    EXPECT_EQ(EFrameEffectPasses::sRunner, &EGXDevice::RunFrameEffectPass);
}

TEST_F(FrameEffects, DepthOfFieldAtNoBlurLeavesTheFrameAsItsCopyHoldsIt)
{
    // The grey comes through the 16-bit copy unchanged, while the red becomes (255, 12, 41). Its
    // red channel moves by 7, more than Uniform's tolerance, so the red area also shows that the
    // frame was replaced by its copy.
    const Rgb grey{132, 130, 132}, red{248, 12, 40};
    Fill(0, 0, kWidth, kHeight, grey);
    Fill(100, 100, 200, 100, red);
    EDepthOfFieldEffect dof;
    dof.current.blurFactor = 0.0f;   // constants (255, 255, 255) and (0, 0, 0)
    EGXDevice::RunFrameEffectPass(nullptr, dof.Pass());
    EXPECT_TRUE(Uniform(0, 0, kWidth, 100, Copied(grey)));
    EXPECT_TRUE(Uniform(100, 100, 200, 100, Copied(red)));
    EXPECT_TRUE(Uniform(400, 300, 240, 212, Copied(grey)));
}

// Uniform frames: the reduction of a uniform copy is that colour, so each pass's result is its stage arithmetic.
TEST_F(FrameEffects, EachPassMixesItsTwoTexturesByItsConstants)
{
    // The pass is stored by value, so the table holds the constants as they were when Pass was
    // called.
    struct Case {
        const char*      name;
        EFrameEffectPass pass;
        Rgb              frame;
        Rgb              previous;   // what the previous-frame buffer holds (motion blur)
    };
    EMotionBlurEffect blur;                       // blend 0.7: (76, 76, 76, 0xFF), (44, 44, 44, 0x40)
    EDepthOfFieldEffect dof;                      // blur 1.0, tint 0.7: (0, 0, 0, 0xFF), (44, 44, 44, 0x40)
    dof.current.downSampleLevel = 1;
    // The three tint channels differ, so that a channel weighed with another channel's constant
    // would show in the result.
    EDepthOfFieldEffect tinted;
    tinted.current.blurFactor = 0.5f;
    tinted.current.tint[0] = 1.0f, tinted.current.tint[1] = 0.5f, tinted.current.tint[2] = 0.0f;
    const Case cases[] = {
        {"motion blur over a black previous frame", blur.Pass(), {200, 180, 160}, {0, 0, 0}},
        {"motion blur over a grey previous frame", blur.Pass(), {200, 180, 160}, {99, 97, 99}},
        {"depth of field, full blur", dof.Pass(), {200, 180, 160}, {0, 0, 0}},
        {"depth of field, half blur, warm tint", tinted.Pass(), {200, 180, 160}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous frame as the device keeps it: the frame halved into its buffer.
        Fill(0, 0, kWidth, kHeight, c.previous);
        // This must run between the two fills: it keeps what the frame buffer holds now, and the
        // next fill overwrites that with the current frame.
        device.KeepPreviousFrame();
        Fill(0, 0, kWidth, kHeight, c.frame);
        EGXDevice::RunFrameEffectPass(nullptr, c.pass);
        const Rgb first = Copied(c.frame);
        // The motion blur mixes in the kept frame. The depth of field mixes in a reduction of its
        // own copy, which for a uniform frame equals the first texture: at full blur, red 200 is
        // copied as 206, weighed by 44 to 35, and scaled to 140.
        const Rgb second = c.pass.kind == EFrameEffectPass::kMotionBlur ? Copied(c.previous) : first;
        const u8* k0 = c.pass.constant0;
        const u8* k1 = c.pass.constant1;
        EXPECT_TRUE(Uniform(0, 0, kWidth, kHeight, Composite(first, k0, second, k1)));
        // The recorded calls are checked as well because they cover the alpha bytes, which the
        // pixel comparison above does not.
        EXPECT_TRUE(Called("GXSetTevColor(1, " + Hex(k0) + ")"));
        EXPECT_TRUE(Called("GXSetTevColor(2, " + Hex(k1) + ")"));
    }
}

TEST_F(FrameEffects, TheBrightPassKeepsWhatLiesAboveTheThresholdTimesTheBloomAmplification)
{
    const Rgb frame{132, 130, 132};
    EBloomEffect bloom;
    bloom.current.bloomThreshold = 0.25f;   // 63
    // At 1.0 the frame amplification drops out, which is why the lambda below has no term for it.
    bloom.current.frameAmp = 1.0f;
    bloom.current.bloomAmp = 0.5f;           // 127
    bloom.current.bloomFrameBlends[2] = 1.0f;   // constant 1: 63
    bloom.current.bloomFrameBlends[3] = 0.5f;   // constant 0: 127
    const EFrameEffectPass pass = bloom.Pass();
    ASSERT_EQ(pass.constant0[0], 127);
    ASSERT_EQ(pass.constant1[0], 63);
    Fill(0, 0, kWidth, kHeight, frame);
    EGXDevice::RunFrameEffectPass(nullptr, pass);
    // The threshold is subtracted first and the result held at 0, then the amplification is
    // applied. For 132: 132 - 63 = 69, weighed by 127 to 34. The composite then gives 65 from the
    // frame and 4 x 8 = 32 from the bright picture, 97 in all.
    const auto bright = [](u8 v) { return u8(Weighed(Byte(v - 63), 127)); };
    const Rgb c = Copied(frame);
    EXPECT_TRUE(Uniform(0, 0, kWidth, kHeight, Composite(c, 127, {bright(c.r), bright(c.g), bright(c.b)}, 63)));

    // Below the threshold nothing blooms: the frame at constant 0 alone.
    bloom.current.bloomThreshold = 0.9f;
    // Constant 0 becomes 255, which weighs as exactly 1. Blend 2 keeps its value, so anything left
    // over from the bright pass would still be added and fail the check.
    bloom.current.bloomFrameBlends[3] = 1.0f;
    Fill(0, 0, kWidth, kHeight, frame);
    EGXDevice::RunFrameEffectPass(nullptr, bloom.Pass());
    EXPECT_TRUE(Uniform(0, 0, kWidth, kHeight, c));
}

TEST_F(FrameEffects, OnlyTheCurrentCamerasViewportIsCopiedAndComposited)
{
    // This colour is changed by the 16-bit copy, to (206, 182, 165), by more than the tolerance in
    // every channel. An area outside the viewport that was copied and drawn back would therefore
    // not pass as untouched.
    const Rgb frame{200, 180, 160};
    Fill(0, 0, kWidth, kHeight, frame);
    const f32 right[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    camera.SetViewport(right);
    EDepthOfFieldEffect dof;
    EGXDevice::RunFrameEffectPass(nullptr, dof.Pass());
    EXPECT_TRUE(Called("GXSetTexCopySrc(320, 128, 320, 256)"));
    // Left of, above and below the viewport the frame keeps its exact colour. The viewport reaches
    // the right edge, so there is no fourth area to check.
    EXPECT_TRUE(Uniform(0, 0, 320, kHeight, frame));
    EXPECT_TRUE(Uniform(320, 0, 320, 128, frame));
    EXPECT_TRUE(Uniform(320, 384, 320, 128, frame));
    const Rgb c = Copied(frame);
    EXPECT_TRUE(Uniform(320, 128, kWidth - 320, 256, Composite(c, 0, c, 44)));
}

TEST_F(FrameEffects, ReductionsCopySquaresOfTheirSizeNeverLargerThanTheViewport)
{
    // In these cases a motion blur's side is 512 halved once per level, with no reduction at level
    // 0, while a depth of field starts at 256. The last case would be 256 too, but is held to the
    // viewport's 128 lines.
    struct Case {
        u32 kind;
        s32 level;
        f32 viewportHeight;
        u32 side;   // 0: no reduction copy
    };
    const Case cases[] = {
        {EFrameEffectPass::kMotionBlur, 0, 1.0f, 0},   {EFrameEffectPass::kMotionBlur, 1, 1.0f, 256},
        {EFrameEffectPass::kMotionBlur, 3, 1.0f, 64},  {EFrameEffectPass::kDepthOfField, 0, 1.0f, 256},
        {EFrameEffectPass::kDepthOfField, 2, 1.0f, 64}, {EFrameEffectPass::kBloom, 0, 1.0f, 128},
        {EFrameEffectPass::kDepthOfField, 0, 0.25f, 128},   // a viewport 128 lines high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level << " height " << c.viewportHeight);
        const f32 rect[4] = {0.0f, 0.0f, 1.0f, c.viewportHeight};
        camera.SetViewport(rect);
        EMotionBlurEffect blur;
        EBloomEffect bloom;
        EDepthOfFieldEffect dof;
        // The bloom is not given the level; its case expects a side of 128 from its defaults.
        blur.current.downSampleLevel = dof.current.downSampleLevel = c.level;
        const EFrameEffectPass pass =
            c.kind == EFrameEffectPass::kMotionBlur ? blur.Pass() : c.kind == EFrameEffectPass::kBloom ? bloom.Pass()
                                                                                                      : dof.Pass();
        // Starts a fresh stretch of the call record, so that the count below covers this case
        // alone.
        SubGxMark();
        EGXDevice::RunFrameEffectPass(nullptr, pass);
        const u32 copies = CountCalls("GXCopyTex(");
        // One copy is for the viewport, and a second for the reduction where there is one.
        EXPECT_EQ(copies, c.side ? 2u : 1u);
        if (c.side) {
            const std::string side = std::to_string(c.side);
            EXPECT_TRUE(Called("GXSetTexCopyDst(" + side + ", " + side + ", 4, 0)"));
        }
    }
}

TEST_F(FrameEffects, APassLeavesTheSceneStateAndTheLockAsItFoundThem)
{
    const u32 pixelDepth = EGXStateBlock::GetPixelDepth(), viewportDepth = EGXStateBlock::GetViewportDepth();
    // Set before the pass, so that the check afterwards shows whether the pass put the scene's own
    // projection kind back.
    state.ProjectionKind = 2;
    EDepthOfFieldEffect dof;
    EGXDevice::RunFrameEffectPass(nullptr, dof.Pass());
    EXPECT_EQ(EGXStateBlock::GetPixelDepth(), pixelDepth);
    EXPECT_EQ(EGXStateBlock::GetViewportDepth(), viewportDepth);
    EXPECT_EQ(state.ProjectionKind, 2u);
    EXPECT_EQ(state.CurrentMatrix, EGXStateBlock::kSceneMatrix);
    EXPECT_EQ(device.mLightingDirty, 1u);
    // A successful TryLock takes the lock, so the Unlock below is needed to leave it free for
    // later tests.
    ASSERT_EQ(EGXDevice::EffectLock().TryLock(), 1) << "the effect lock was left held";
    EGXDevice::EffectLock().Unlock();
    // The scene draws on without findings.
    Draw();
    EXPECT_EQ(Findings(), "");
}

// A pass drawn by another thread while the lock is held: what it did and saw, in order.
std::vector<std::string> gPassTrace;

// The second entry is written once the pass has returned, so a trace holding just the first means
// the thread is still inside it.
void* PassOnAnotherThread(void*)
{
    gPassTrace.push_back("pass starts");
    EDepthOfFieldEffect dof;
    EGXDevice::RunFrameEffectPass(nullptr, dof.Pass());
    gPassTrace.push_back("pass done");
    return nullptr;
}

TEST_F(FrameEffects, APassOnAnotherThreadWaitsForTheEffectLock)
{
    gPassTrace.clear();
    Fill(0, 0, kWidth, kHeight, {200, 40, 40});
    // Placed after the fill, so that the zero counts below concern the pass alone.
    SubGxMark();
    ASSERT_EQ(EGXDevice::EffectLock().Lock(0), 1);
    // The thread and its stack are static, so they are not placed in the test's own stack frame.
    // The stack grows down, which is why OSCreateThread gets its end and not its start.
    static OSThread thread;
    static u8 stack[16384];
    ASSERT_TRUE(OSCreateThread(&thread, PassOnAnotherThread, nullptr, stack + sizeof stack, sizeof stack, 10,
                               OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);   // more urgent: runs until it blocks on the lock
    EXPECT_EQ(gPassTrace, (std::vector<std::string>{"pass starts"}));
    EXPECT_EQ(CountCalls("GXCopyTex("), 0u) << "the pass copied the frame while the lock was held";
    EXPECT_EQ(CountCalls("GXBegin("), 0u);
    // Red 200 is the fill's own value. A finished pass would have left about 140 here, which the
    // check after the unlock relies on.
    EXPECT_EQ(At(100, 100).r, 200) << "the pass drew while the lock was held";

    EGXDevice::EffectLock().Unlock();   // the waiting pass runs to its end at once
    EXPECT_EQ(gPassTrace, (std::vector<std::string>{"pass starts", "pass done"}));
    EXPECT_EQ(CountCalls("GXCopyTex("), 2u);
    EXPECT_NE(At(100, 100).r, 200) << "the pass did not draw once the lock was free";
    ASSERT_EQ(EGXDevice::EffectLock().TryLock(), 1) << "the waiting pass left the lock held";
    EGXDevice::EffectLock().Unlock();
}

TEST_F(FrameEffects, CopyFrameRegionCopiesTheRectangleOffsetAndCutTo16Bits)
{
    // The rectangle is in fractions of the frame, the offset in pixels. The offset moves the
    // corner and leaves the size alone: 0.5 x 640 + 2 = 322 for a width of 160. Fractions of a
    // pixel are cut off, so 0.1 x 512 = 51.2 gives 51. A corner below 0 is held at 0 with the size
    // kept.
    struct Case {
        f32         rect[4];
        f32         offset[2];
        const char* source;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, "GXSetTexCopySrc(0, 0, 640, 512)"},
        {{0.5f, 0.25f, 0.75f, 0.5f}, {2.0f, 3.0f}, "GXSetTexCopySrc(322, 131, 160, 128)"},
        {{0.1f, 0.1f, 0.2f, 0.2f}, {0.0f, 0.0f}, "GXSetTexCopySrc(64, 51, 64, 51)"},
        {{-1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, -5.0f}, "GXSetTexCopySrc(0, 0, 640, 512)"},   // held at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SubGxMark();
        EGXDevice::CopyFrameRegion(device.GetFrameCopy(), kWidth, kHeight, c.rect, c.offset);
        EXPECT_TRUE(Called(c.source));
        EXPECT_TRUE(Called("GXPixModeSync( )"));
    }
}

TEST_F(FrameEffects, ADepthOfFieldShownThroughItsEffectObjectDrawsThroughTheDevice)
{
    const Rgb frame{200, 180, 160};
    Fill(0, 0, kWidth, kHeight, frame);
    EEffectGroup group;
    EDepthOfFieldEffect* dof = group.GetThird();
    // With no fade, the effect has its full strength in the single Update below. A fade would
    // leave it at some part of the expected blur.
    dof->SetFadeTimes(0.0f, 0.0f);
    dof->SetVisible(true);
    // The test makes no call to the device's runner itself: this step has to reach it. With the
    // default constants the frame should become about (140, 124, 112).
    dof->Update(nullptr, 1.0f / 60.0f);
    const Rgb c = Copied(frame);
    EXPECT_TRUE(Uniform(0, 0, kWidth, kHeight, Composite(c, 0, c, 44)));
}

} // namespace frameeffects_test
