// 16-bit image filters: the chain over textures (disabled steps, callbacks, small pictures, failures), the
// convolutions on uniform pictures and their copied rows, posterize, the inversions, hue/saturation/value,
// the outline and the edge overlay's composite.
#include <gtest/gtest.h>

#include <vector>

#include "image_texture_support.h"
#include "main_heap_filled.h"
#include "material/e_imagefilters.h"

using namespace imagetest;

namespace imagefilters_test {

// Filter callbacks get nothing but the texture, so what they saw is kept in this global; the
// fixture empties it before each test.
std::vector<ETexture*> gCalls;
void Record(ETexture* texture) { gCalls.push_back(texture); }

// Packs 5-bit fields with red in bits 10 to 14, green in 5 to 9, blue in 0 to 4 and opacity in bit
// 15: Px(20, 10, 5) is 0x5145. Nothing is masked, so each field must lie in 0..31.
u16 Px(u32 r, u32 g, u32 b, bool opaque = false) { return u16((opaque ? 0x8000 : 0) | r << 10 | g << 5 | b); }

// The filter chain is global state, so it is dropped both before and after each test; otherwise a
// chain left by one test would run in the next.
class ImageFilters : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        gCalls.clear();
        DestroyFilterChain();
    }
    void TearDown() override
    {
        DestroyFilterChain();
        ImageTest::TearDown();
    }
    static EFilterParams Params()
    {
        EFilterParams p;
        // The fill makes sure that a field ClearFilterParams skipped shows as 0x5A bytes instead
        // of passing as zero by luck.
        std::memset(&p, 0x5A, sizeof(p));
        ClearFilterParams(&p);
        return p;
    }
    static std::vector<u16> Run(u32 type, const std::vector<u16>& source, u32 w, u32 h, const EFilterParams& params)
    {
        // The output starts at 0x7777 so that a pixel the filter never wrote is seen in the
        // comparison.
        std::vector<u16> out(w * h, 0x7777);
        EXPECT_TRUE(RunImageFilter(type, source.data(), out.data(), w, h, params));
        return out;
    }
    static std::vector<u32> Wide(const std::vector<u16>& v) { return std::vector<u32>(v.begin(), v.end()); }
};

TEST_F(ImageFilters, ClearedParametersAreAllZero)
{
    const EFilterParams p = Params();
    // Fields are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(p.bias[0] | p.bias[1] | p.bias[2], 0);
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(p.blendTerms[0] | p.blendTerms[1] | p.blendTerms[2] | p.blendTerms[3], 0);
    EXPECT_EQ(p.blendFactor, 0.0f);
    EXPECT_EQ(p.hueShift, 0.0f);
    EXPECT_EQ(p.saturationScale, 0.0f);
    EXPECT_EQ(p.valueScale, 0.0f);
}

TEST_F(ImageFilters, DisabledStepsCopyTheSourceAndCallEachCallbackWithIt)
{
    // Pixels with and without bit 15 are mixed, because a plain copy has to keep that bit while
    // most filters here clear it.
    const std::vector<u32> picture = {0x8001, 0x1234, 0x7FFF, 0x0000, 0xFFFF, 0x4210, 0x0421, 0x8000, 0x1111};
    ETexture* source = Make(3, 3, 16, picture);
    ETexture* target = Make(3, 3, 16, std::vector<u32>(9, 0x2222));
    EFilterStep* chain = CreateFilterChain(3);
    ASSERT_NE(chain, nullptr);
    // A fresh chain starts with disabled steps without callbacks. Step 1 is never set below, so it
    // adds no entry to gCalls.
    EXPECT_EQ(chain[1].type, EFilterStep::kDisabled);
    EXPECT_EQ(chain[1].callback, nullptr);
    EFilterStep step;
    step.callback = &Record;
    SetFilterStep(0, step);
    step.type = 15;                  // past the last filter: disabled too
    SetFilterStep(2, step);
    SetFilterStep(3, step);          // outside the chain: ignored
    SetFilterStep(-1, step);
    const u32 before = gRenderer->GetTextureCount();
    ASSERT_EQ(ApplyFilterChain(source, target), 1);
    EXPECT_EQ(ReadTexels(target), picture);
    // Steps 0 and 2 have callbacks and neither ran a filter, so both are handed the source itself
    // rather than a scratch texture.
    EXPECT_EQ(gCalls, (std::vector<ETexture*>{source, source}));
    EXPECT_EQ(gRenderer->GetTextureCount(), before) << "the scratch textures are gone";

    gCalls.clear();
    // Source and target may be the same texture. The extra callback runs after those of the two
    // steps, which makes three calls.
    ASSERT_EQ(ApplyFilterChainThen(source, source, &Record), 1);
    EXPECT_EQ(ReadTexels(source), picture);
    EXPECT_EQ(gCalls, (std::vector<ETexture*>{source, source, source}));
}

TEST_F(ImageFilters, EachRunFilterAlternatesScratchTexturesAndTheCallbackSeesItsResult)
{
    const std::vector<u32> picture(16, Px(20, 10, 5));
    ETexture* source = Make(4, 4, 16, picture);
    ETexture* target = Make(4, 4, 16, {});
    CreateFilterChain(2);
    EFilterStep step;
    step.type = kFilterInvertAbove;
    step.params = Params();
    // With threshold 16, only red is inverted: 31 - 20 = 11, while 10 and 5 are below it and stay.
    // The second step finds 11 below 16 as well and changes nothing, so both callbacks expect the
    // same colour.
    step.params.value = 16;
    // The lambda captures nothing, so it can be stored as a plain function pointer; that is why it
    // reports through gCalls.
    step.callback = [](ETexture* t) {
        gCalls.push_back(t);
        EXPECT_EQ(ReadTexels(t)[5], Px(11, 10, 5)) << "20 inverted to 11, which stays below 16";
    };
    SetFilterStep(0, step);
    SetFilterStep(1, step);
    ASSERT_EQ(ApplyFilterChain(source, target), 1);
    ASSERT_EQ(gCalls.size(), 2u);
    // The second step reads what the first one wrote, so it needs another texture to write to, and
    // the source must not serve as scratch.
    EXPECT_NE(gCalls[0], gCalls[1]);
    EXPECT_NE(gCalls[0], source);
    EXPECT_EQ(ReadTexels(target), std::vector<u32>(16, Px(11, 10, 5)));
}

TEST_F(ImageFilters, UniformPicturesKeepTheirColourUnderBalancedKernels)
{
    const u32 w = 5, h = 4;
    // Bit 15 is set so that copied and computed pixels can be told apart: the colour is 0xC53A,
    // and a convolved pixel comes out as 0x453A.
    const u16 colour = Px(17, 9, 26, true);
    const std::vector<u16> uniform(w * h, colour);
    // These kernels divide by the sum of their weights, so on a uniform picture each field returns
    // to itself; with a sum of 16, red gives 16 x 17 / 16 = 17.
    for (u32 type : {0u, 1u, 2u, 7u, 14u}) {
        const std::vector<u16> out = Run(type, uniform, w, h, Params());
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const bool copied = y == 0 || y == h - 1;
                ASSERT_EQ(out[y * w + x], copied ? colour : u16(colour & 0x7FFF)) << type << " " << x << "," << y;
            }
    }
    // Kernels whose weights sum to 0 leave only the bias (each field clamped to 0..31).
    EFilterParams bias = Params();
    // The bias is stored blue first while Px takes red first. Blue 40 clamps to 31, green 7 stays
    // and red -3 clamps to 0, hence Px(0, 7, 31).
    bias.bias[0] = 40;      // B
    bias.bias[1] = 7;       // G
    bias.bias[2] = -3;      // R
    for (u32 type : {3u, 9u}) {
        const std::vector<u16> out = Run(type, uniform, w, h, bias);
        EXPECT_EQ(out[1 * w + 2], Px(0, 7, 31)) << type;
        EXPECT_EQ(out[1 * w + 0], Px(0, 7, 31)) << "edge columns repeat their neighbours";
        // Row 0 is copied from the source, so the bias does not reach it and bit 15 survives.
        EXPECT_EQ(out[0], colour);
    }
}

TEST_F(ImageFilters, KernelDivisorsAreTheWeightSumsOrOne)
{
    const s32 ridge[9] = {-1, -1, 1, -1, 0, 1, -1, -1, 1};
    const s32 edges[9] = {-1, 0, -1, 0, 4, 0, -1, 0, -1};
    const s32 blur[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    // A negative sum is kept as it is: four positive-side weights cannot outweigh the rest here,
    // and the divisor is -2. Only a sum of 0 is replaced by 1, as for `edges` (4 - 4) and for the
    // empty kernel, which keeps the division defined.
    EXPECT_EQ(KernelDivisor(ridge, 9), -2);
    EXPECT_EQ(KernelDivisor(edges, 9), 1);
    EXPECT_EQ(KernelDivisor(blur, 9), 16);
    EXPECT_EQ(KernelDivisor(blur, 0), 1);
}

TEST_F(ImageFilters, AConvolutionKeepsTheFirstAndLastRowsExactlyAndIsNotMirrored)
{
    const u32 w = 4, h = 4;
    std::vector<u16> picture(w * h);
    // No two pixels are equal, so a result taken from the wrong place is noticed. With i up to 15
    // the fields reach at most 30, 31 and 15 and stay within 5 bits.
    for (u32 i = 0; i < w * h; ++i)
        picture[i] = u16((i % 3 ? 0x8000 : 0) | (i * 2) << 10 | (31 - i) << 5 | i);
    // Upper-left weight 1 only: D(x, y) = S(x - 1, y - 1).
    const s32 kernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    const s8 noBias[3] = {0, 0, 0};
    std::vector<u16> out(w * h, 0x7777);
    Convolve3x3(picture.data(), out.data(), w, h, kernel, 1, noBias);
    for (u32 x = 0; x < w; ++x) {
        EXPECT_EQ(out[x], picture[x]);
        EXPECT_EQ(out[(h - 1) * w + x], picture[(h - 1) * w + x]);
    }
    // Pixel (1, 1) takes source pixel (0, 0). A kernel applied mirrored would take (2, 2) instead.
    EXPECT_EQ(out[1 * w + 1], picture[0] & 0x7FFF);
    // Source pixel 5 has bit 15 set, so this also shows that a convolved pixel loses it.
    EXPECT_EQ(out[2 * w + 2], picture[1 * w + 1] & 0x7FFF);
    // Columns 0 and w - 1 lack a neighbour on one side, so they repeat the computed pixel next to
    // them, not the source.
    EXPECT_EQ(out[1 * w + 0], out[1 * w + 1]);
    EXPECT_EQ(out[2 * w + 3], out[2 * w + 2]);
}

TEST_F(ImageFilters, PosterizeMapsFieldsByMode)
{
    // The inputs sit on both sides of the band edges. Mode 3 cuts at 11 and 22 and gives 5, 15 or
    // 25; mode 4 has bands of 8, so 7 gives 3 and 8 gives 11; mode 2 cuts at 16 and gives 7 or 23.
    struct Case {
        s16 mode;
        u32 in, out;
    } cases[] = {{3, 10, 5}, {3, 11, 15}, {3, 21, 15}, {3, 22, 25}, {3, 0, 5}, {3, 31, 25},
                 {4, 7, 3}, {4, 8, 11}, {4, 31, 27}, {2, 15, 7}, {2, 16, 23}};
    for (const Case& c : cases) {
        EFilterParams p = Params();
        p.value = c.mode;
        const std::vector<u16> in(9, Px(c.in, c.in, c.in, true));
        // The input is opaque and the expected pixel is not: mapping a pixel clears bit 15.
        EXPECT_EQ(Run(kFilterPosterize, in, 3, 3, p)[4], Px(c.out, c.out, c.out)) << c.mode << " " << c.in;
    }
    EFilterParams other = Params();
    other.value = 5;
    // The last pixel carries bit 15, and it must come back with it, unlike in the modes that map
    // the fields.
    const std::vector<u16> in = {1, 2, 3, 4, 5, 6, 7, 8, 0x8009};
    EXPECT_EQ(Run(kFilterPosterize, in, 3, 3, other), in) << "no such mode: the picture passes, not scratch";
}

TEST_F(ImageFilters, InversionsFlipFieldsOnEitherSideOfTheThreshold)
{
    EFilterParams p = Params();
    p.value = 16;
    // Blue sits exactly on the threshold. The "above" filter inverts it to 15 and the "below"
    // filter leaves it at 16, so a field equal to the threshold counts as above and no field is
    // flipped by both.
    const std::vector<u16> in(9, Px(20, 10, 16, true));
    EXPECT_EQ(Run(kFilterInvertAbove, in, 3, 3, p)[0], Px(11, 10, 15));
    EXPECT_EQ(Run(kFilterInvertBelow, in, 3, 3, p)[0], Px(20, 21, 16));
    // If -1 were compared as unsigned it would exceed each field and all three would be inverted.
    p.value = -1;
    EXPECT_EQ(Run(kFilterInvertBelow, in, 3, 3, p)[0], Px(20, 10, 16)) << "a signed threshold";
}

TEST_F(ImageFilters, HueSaturationAndValue)
{
    EFilterParams p = Params();
    // The shift is in degrees, and a third of the circle moves one primary onto another: blue
    // becomes green and green becomes red, while -120 takes blue straight to red.
    p.hueShift = 120.0f;
    p.saturationScale = 1.0f;
    p.valueScale = 1.0f;
    EXPECT_EQ(Run(kFilterHsv, std::vector<u16>(9, Px(0, 0, 31, true)), 3, 3, p)[0], Px(0, 31, 0));
    EXPECT_EQ(Run(kFilterHsv, std::vector<u16>(9, Px(0, 31, 0)), 3, 3, p)[0], Px(31, 0, 0));
    p.hueShift = -120.0f;
    EXPECT_EQ(Run(kFilterHsv, std::vector<u16>(9, Px(0, 0, 31)), 3, 3, p)[0], Px(31, 0, 0));
    // Saturation 0: grey at the largest field.
    p.saturationScale = 0.0f;
    // The value of a colour is its largest field, here green 25, and without saturation all three
    // fields take it.
    EXPECT_EQ(Run(kFilterHsv, std::vector<u16>(9, Px(7, 25, 3)), 3, 3, p)[0], Px(25, 25, 25));
    // Shift 0 and both factors 1: colours come back within rounding.
    p.hueShift = 0.0f;
    p.saturationScale = 1.0f;
    // Grey has no hue and black has no saturation either, so the last two colours cover the inputs
    // where the conversion would otherwise divide by zero.
    for (u16 c : {Px(7, 25, 3), Px(31, 30, 29), Px(1, 2, 3), Px(12, 12, 12), Px(0, 0, 0)}) {
        const u16 out = Run(kFilterHsv, std::vector<u16>(9, c), 3, 3, p)[0];
        // Each 5-bit field is compared by itself, because a difference of 1 in red is 1024 in the
        // packed pixel.
        for (u32 shift : {0u, 5u, 10u})
            EXPECT_NEAR(double((out >> shift) & 31), double((c >> shift) & 31), 1.0) << std::hex << c;
    }
    // Only the value is scaled: 20 x 0.5 = 10, and a grey stays grey.
    p.valueScale = 0.5f;
    EXPECT_EQ(Run(kFilterHsv, std::vector<u16>(9, Px(20, 20, 20)), 3, 3, p)[0], Px(10, 10, 10));
}

TEST_F(ImageFilters, TheOutlineMarksStepsAtOrAboveTheThresholdAndKeepsTheLastRowAndColumn)
{
    EFilterParams p = Params();
    p.value = 9;
    // The outline filter draws in the bias colour, blue first again, so marked pixels are Px(3, 2,
    // 1).
    p.bias[0] = 1;
    p.bias[1] = 2;
    p.bias[2] = 3;
    const u16 a = Px(10, 10, 10, true), b = Px(13, 10, 10, true);   // squared distance 9
    const std::vector<u16> uniform(12, a);
    const std::vector<u16> out = Run(kFilterOutline, uniform, 4, 3, p);
    // The last column and the last row have no right or lower neighbour to compare with; they keep
    // the source pixel with its bit 15. All others become 0 since nothing differs.
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * 4 + x], x == 3 || y == 2 ? a : 0) << x << "," << y;
    std::vector<u16> step = uniform;
    // A pixel is compared with its right and lower neighbours. The changed pixel at (2, 1)
    // therefore marks (1, 1), (2, 0) and itself, but not (0, 0), whose two neighbours are
    // unchanged.
    step[1 * 4 + 2] = b;
    const std::vector<u16> marked = Run(kFilterOutline, step, 4, 3, p);
    EXPECT_EQ(marked[1 * 4 + 1], Px(3, 2, 1)) << "right neighbour at distance 9";
    EXPECT_EQ(marked[0 * 4 + 2], Px(3, 2, 1)) << "lower neighbour";
    EXPECT_EQ(marked[1 * 4 + 2], Px(3, 2, 1)) << "itself, against its neighbours";
    EXPECT_EQ(marked[0 * 4 + 0], 0);
    // The threshold is held against the squared distance: red differs by 3, and 9 is less than 10.
    p.value = 10;
    EXPECT_EQ(Run(kFilterOutline, step, 4, 3, p)[1 * 4 + 1], 0) << "below the threshold";
}

TEST_F(ImageFilters, TheSobelOverlayGivesPictureMinusEdgesScaledByTheFactor)
{
    // A uniform picture has no edges inside; rows 0 and h - 1 of both directions are the picture itself, so
    // the edges there are sqrt(2) x the picture and the difference clamps to 0.
    EFilterParams p = Params();
    // These terms ask for picture minus edges, times blendFactor / 255, plus zero; the composite
    // test below goes through the terms one by one.
    p.blendTerms[0] = 1;
    p.blendTerms[1] = 0;
    p.blendTerms[2] = 2;
    p.blendTerms[3] = 2;
    p.blendFactor = 180.0f;
    const u32 w = 4, h = 4;
    const std::vector<u16> picture(w * h, Px(31, 17, 4, true));
    const std::vector<u16> out = Run(kFilterSobelOverlay, picture, w, h, p);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            // On these rows red clamps at 31, green becomes 24 and blue 6, each at least as large
            // as in the picture, so the difference is never positive. Bit 15 is set all the same.
            const bool edgeRow = y == 0 || y == h - 1;
            // (31, 17, 4) x 180 / 255 = (21, 12, 2).
            ASSERT_EQ(out[y * w + x], edgeRow ? Px(0, 0, 0, true) : Px(21, 12, 2, true)) << x << "," << y;
        }
}

TEST_F(ImageFilters, TheCompositeTakesItsTermsFromEitherImageOrZero)
{
    // The result is (first - second) x third + fourth. For the first, second and fourth term, 0 is
    // the edge image, 1 the picture and 2 zero; for the third, 2 is the factor / 255.
    struct Case {
        u8  terms[4];
        f32 factor;
        u16 expected;
    } cases[] = {
        {{0, 2, 1, 2}, 0.0f, Px(30, 2, 0, true)},     // edges x 1 (the picture's alpha)
        {{2, 2, 2, 1}, 0.0f, Px(20, 10, 0, true)},    // the picture
        {{0, 1, 0, 1}, 0.0f, Px(30, 2, 0, true)},     // (E - P) + P
        {{1, 0, 2, 0}, 255.0f, Px(20, 10, 0, true)},  // (P - E) x 1 + E: no clamp in between
        {{1, 0, 2, 2}, 127.5f, Px(0, 4, 0, true)},    // (P - E) / 2, negatives clamp to 0
    };
    for (const Case& c : cases) {
        // The composite writes over the edge image, so each case needs a new one.
        std::vector<u16> edges = {Px(30, 2, 0, true)};
        const std::vector<u16> picture = {Px(20, 10, 0)};
        CompositeEdgeImage(edges.data(), picture.data(), 1, 1, c.terms, c.factor);
        EXPECT_EQ(edges[0], c.expected) << int(c.terms[0]) << int(c.terms[1]) << int(c.terms[2]) << int(c.terms[3]);
    }
}

TEST_F(ImageFilters, GradientMagnitudeRoundsAndClampsAndIsOpaque)
{
    // Red 3 and 4 give 5, and green 31 and 31 give about 43.8, which clamps to 31. Neither input
    // is opaque, so bit 15 in the result comes from the function.
    const std::vector<u16> gx = {Px(3, 31, 0), Px(1, 0, 0)};
    const std::vector<u16> gy = {Px(4, 31, 0), Px(1, 0, 0)};
    std::vector<u16> out(2);
    GradientMagnitude(out.data(), gx.data(), gy.data(), 2);
    EXPECT_EQ(out[0], Px(5, 31, 0, true));
    EXPECT_EQ(out[1], Px(1, 0, 0, true)) << "sqrt(2) + 0.5 truncates to 1";
}

TEST_F(ImageFilters, PicturesSmallerThanThreeByThreeAreCopiedThrough)
{
    const std::vector<u32> picture = {0x8001, 0x7C00, 0x03E0, 0x001F};
    ETexture* source = Make(2, 2, 16, picture);
    ETexture* target = Make(2, 2, 16, {});
    CreateFilterChain(1);
    EFilterStep step;
    step.type = 1;
    step.params = Params();
    step.callback = &Record;
    SetFilterStep(0, step);
    // Type 1 is a real filter, but a 2 x 2 picture has no inner pixel for a 3 x 3 kernel. The
    // chain still succeeds, and the callback receives the source because no scratch texture was
    // written.
    ASSERT_EQ(ApplyFilterChain(source, target), 1);
    EXPECT_EQ(ReadTexels(target), picture);
    EXPECT_EQ(gCalls, (std::vector<ETexture*>{source}));
    std::vector<u16> out(4);
    // RunImageFilter itself refuses such a size, so the copying seen above is the work of the
    // chain.
    EXPECT_FALSE(RunImageFilter(1, std::vector<u16>(4).data(), out.data(), 2, 2, step.params));
}

TEST_F(ImageFilters, RefusedTexturesAndMissingMemoryLeaveTheDestinationUntouched)
{
    const std::vector<u32> before(16, 0x1234);
    ETexture* source = Make(4, 4, 16, std::vector<u32>(16, Px(20, 10, 5)));
    ETexture* target = Make(4, 4, 16, before);
    ETexture* colour = Make(4, 4, 32, {});
    ETexture* small = Make(2, 2, 16, {});
    CreateFilterChain(1);
    EFilterStep step;
    step.type = kFilterPrewittOverlay;
    step.params = Params();
    SetFilterStep(0, step);
    // The refusals in turn: no source, no target, a source that is not 16-bit, and a target of
    // another size. The target is checked once after all of them.
    EXPECT_EQ(ApplyFilterChain(nullptr, target), 0);
    EXPECT_EQ(ApplyFilterChain(source, nullptr), 0);
    EXPECT_EQ(ApplyFilterChain(colour, target), 0);
    EXPECT_EQ(ApplyFilterChain(source, small), 0);
    EXPECT_EQ(ReadTexels(target), before);
    // Counted after the last Make, so that any difference later is a scratch texture the failed
    // run left behind.
    const u32 textures = gRenderer->GetTextureCount();
    {
        // `full` lives only in this block; the heap must be usable again for the run that follows.
        heaptest::MainHeapFilled full;
        EXPECT_EQ(ApplyFilterChain(source, target), 0);
    }
    EXPECT_EQ(gRenderer->GetTextureCount(), textures);
    EXPECT_EQ(ReadTexels(target), before);
    // The same call with the same chain now works, so it was the missing memory that stopped it
    // before, and a failed run does not spoil the chain.
    ASSERT_EQ(ApplyFilterChain(source, target), 1);
    EXPECT_NE(ReadTexels(target), before);
}

TEST_F(ImageFilters, ChainsOfNoStepsAreRefusedAndDestroyingForgetsTheChain)
{
    EXPECT_EQ(CreateFilterChain(0), nullptr);
    EXPECT_EQ(GetFilterChainCount(), 0);
    ASSERT_NE(CreateFilterChain(5), nullptr);
    EXPECT_EQ(GetFilterChainCount(), 5);
    // After this the pointer CreateFilterChain returned must not be used; the chain is reached
    // through GetFilterChain, which now gives null.
    DestroyFilterChain();
    EXPECT_EQ(GetFilterChain(), nullptr);
    EXPECT_EQ(GetFilterChainCount(), 0);
    EFilterStep step;
    SetFilterStep(0, step);     // no chain: nothing to set
}

} // namespace imagefilters_test

namespace imagefilters_test {

// Resets the global device switch after each test, even when an ASSERT ends it early; left on,
// later overlay tests would take the device path and their exact pixels would no longer be
// certain.
class DeviceComposite : public ImageTest {
protected:
    void TearDown() override
    {
        gCompositeEdgesOnDevice = 0;
        ImageTest::TearDown();
    }
};

TEST_F(DeviceComposite, TheSwitchedOnDevicePathDrawsThroughTheRendererAndGivesBackWhatItTook)
{
    // The device path's own result depends on the device's blend table and texture formats; what holds on
    // any device: every texture and target it makes is destroyed again, and the overlay stays opaque.
    const u32 w = 4, h = 4;
    // All edge pixels are equal and opaque, so an untouched image is easy to recognise after a
    // failed draw.
    std::vector<u16> edges(w * h, Px(3, 2, 1, true));
    const std::vector<u16> picture(w * h, Px(20, 10, 5, true));
    const u8 terms[4] = {1, 0, 2, 2};
    const u32 textures = gRenderer->GetTextureCount();
    const u32 targets = gRenderer->GetRenderTargetCount();
    // The result is kept, not asserted, since a device may be unable to draw this; the checks that
    // follow hold either way.
    const bool drawn = CompositeEdgeImageOnDevice(edges.data(), picture.data(), w, h, terms, 180.0f);
    EXPECT_EQ(gRenderer->GetTextureCount(), textures);
    EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets);
    for (u16 pixel : edges)
        EXPECT_NE(pixel & 0x8000, 0);
    if (!drawn) {
        EXPECT_EQ(edges, std::vector<u16>(w * h, Px(3, 2, 1, true))) << "a failed draw leaves the edges";
    }

    // From here the same composite is reached through the overlay filter, which must report
    // success whatever `drawn` was above.
    gCompositeEdgesOnDevice = 1;
    EFilterParams p;
    // Clearing comes first because the filter gets the whole structure and only the blend fields
    // are set below.
    ClearFilterParams(&p);
    std::memcpy(p.blendTerms, terms, 4);
    p.blendFactor = 180.0f;
    std::vector<u16> out(w * h);
    ASSERT_TRUE(RunImageFilter(kFilterSobelOverlay, picture.data(), out.data(), w, h, p));
    EXPECT_EQ(gRenderer->GetTextureCount(), textures);
    EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets);
}

} // namespace imagefilters_test
