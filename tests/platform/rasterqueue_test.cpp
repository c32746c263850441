// The pixel pipeline's queue of draws: with more than one host thread, triangle draws wait and are drawn
// together in bands, yet every read of the EFB, copy, clear, poke, line and sync sees them drawn in their order
// under the registers and texels of their own calls, as one thread drawing each at its call leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gx_pixel_space.h"
#include "raster_textured_fixture.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "sub_rasterthreads.h"

namespace rasterqueue_test {

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kPassColour[4] = {15, 15, 15, 10}, kPassAlpha[4] = {7, 7, 7, 5};
constexpr u32 kTexelColour[4] = {15, 8, 10, 15}, kTexelAlpha[4] = {7, 4, 5, 7};   // texel x rasterised

// A blend mode, its source and destination factors: replace, alpha over, add and subtract.
constexpr u32 kBlends[][3] = {{GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO},
                              {GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
                              {GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE},
                              {3, GX_BL_ONE, GX_BL_ONE}};

// A repeatable series of numbers below n, from a seed.
struct Random {
    u32 seed;
    u32 operator()(u32 n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

struct ThreadsBack {
    ~ThreadsBack() { SubRasterSetThreads(0); }
};

struct RasterQueue : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GxSetDirectTexturedVertices();
        Untextured();
    }
    void TearDown() override
    {
        EXPECT_TRUE(SubGxFindings().empty()) << SubGxFindings().front().code;
        SubResetGx();
        SubRasterEnable(false);
    }

    static void Untextured()
    {
        GXSetNumTevStages(1);
        GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(0, kPassColour[0], kPassColour[1], kPassColour[2], kPassColour[3]);
        GXSetTevAlphaIn(0, kPassAlpha[0], kPassAlpha[1], kPassAlpha[2], kPassAlpha[3]);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    }
    // Map 0 times the rasterised colour.
    static void Textured()
    {
        GXSetTevOrder(0, 0, 0, GX_COLOR0A0);
        GXSetTevColorIn(0, kTexelColour[0], kTexelColour[1], kTexelColour[2], kTexelColour[3]);
        GXSetTevAlphaIn(0, kTexelAlpha[0], kTexelAlpha[1], kTexelAlpha[2], kTexelAlpha[3]);
    }

    // A rectangle of one colour as a quad, corners in pixels, texture coordinates 0..1 over it.
    static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 argb)
    {
        const u8 a = u8(argb >> 24), r = u8(argb >> 16), g = u8(argb >> 8), b = u8(argb);
        const f32 corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (const auto& c : corners) {
            GXPosition3f32(c[0], c[1], z);
            GXColor4u8(r, g, b, a);
            GXTexCoord2f32(c[2], c[3]);
        }
        GXEnd();
    }
    static void Line(f32 x0, f32 y0, f32 x1, f32 y1, u32 argb)
    {
        const u8 a = u8(argb >> 24), r = u8(argb >> 16), g = u8(argb >> 8), b = u8(argb);
        GXBegin(GX_LINES, GX_VTXFMT0, 2);
        for (const f32* p : {&x0, &x1}) {
            GXPosition3f32(*p, p == &x0 ? y0 : y1, 0.1f);
            GXColor4u8(r, g, b, a);
            GXTexCoord2f32(0, 0);
        }
        GXEnd();
    }

    // An 8 x 8 RGBA8 image (4 x 4 tiles of alpha-red then green-blue pairs) of one texel function.
    static void Image(std::vector<u8>& out, u32 seed)
    {
        out.assign(4 * 64, 0);
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 8; ++x) {
                u8* tile = out.data() + ((y / 4) * 2 + x / 4) * 64;
                const u32 i = (y % 4) * 4 + x % 4;
                tile[2 * i] = u8(200 + seed), tile[2 * i + 1] = u8(x * 30 + seed);
                tile[32 + 2 * i] = u8(y * 30 + seed), tile[32 + 2 * i + 1] = u8(seed * 40);
            }
    }
    void LoadImage(std::vector<u8>& image)
    {
        GXInitTexObj(&obj, image.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE, u32(image.size()));
        obj.filter = GX_NEAR;
        GXLoadTexObj(&obj, 0);
    }

    // The EFB, colour and depth, pixel by pixel.
    static std::vector<u32> Efb()
    {
        return EfbColourAndDepth(kWidth, kHeight);
    }

    // Runs `scene` on one host thread and on four from the same start; both must leave the same EFB.
    void ExpectSameOnOneAndFour(const std::function<void()>& scene)
    {
        ThreadsBack back;
        std::vector<u32> efb[2];
        for (int run = 0; run < 2; ++run) {
            SubRasterSetThreads(run == 0 ? 1 : 4);
            SubGxFillEfb(0, 0, kWidth, 528, 0xFF102030);
            SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
            scene();
            efb[run] = Efb();
        }
        EXPECT_EQ(efb[0], efb[1]);
        size_t drawn = 0;
        for (size_t k = 0; k < efb[0].size(); k += 2)
            drawn += efb[0][k] != 0xFF102030u;
        EXPECT_GT(drawn, size_t(20000)) << "the scene draws";
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
    GXTexObj        obj{};
};

TEST_F(RasterQueue, SmallDrawsWaitOnSeveralThreadsAndAReadOfTheEfbDrawsThem)
{
    ThreadsBack back;
    SubRasterSetThreads(4);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    Rect(10, 10, 30, 30, 0.5f, 0xFFFF0000);
    Rect(20, 20, 40, 40, 0.5f, 0xFF00FF00);
    EXPECT_EQ(SubRasterQueuedDraws(), 2u);
    EXPECT_EQ(SubGxEfbColour(15, 15), 0xFFFF0000u);
    EXPECT_EQ(SubGxEfbColour(25, 25), 0xFF00FF00u) << "the later draw over the earlier";
    EXPECT_EQ(SubRasterQueuedDraws(), 0u);
    // One thread draws each at its call.
    SubRasterSetThreads(1);
    Rect(50, 50, 60, 60, 0.5f, 0xFF0000FF);
    EXPECT_EQ(SubRasterQueuedDraws(), 0u);
}

TEST_F(RasterQueue, TheDrawDoneAndSyncCallsAndAResetLeaveNothingQueued)
{
    ThreadsBack back;
    SubRasterSetThreads(4);
    const std::function<void()> calls[] = {[] { GXDrawDone(); }, [] { GXSetDrawDone(); }, [] { GXWaitDrawDone(); },
                                           [] { GXPixModeSync(); }, [] { GXAbortFrame(); }};
    for (const auto& call : calls) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        Rect(10, 10, 20, 20, 0.5f, 0xFFFFFFFF);
        ASSERT_EQ(SubRasterQueuedDraws(), 1u);
        call();
        EXPECT_EQ(SubRasterQueuedDraws(), 0u);
        EXPECT_EQ(SubGxEfbColour(15, 15), 0xFFFFFFFFu);
    }
    // A reset forgets the queue: the EFB it was for is gone.
    Rect(10, 10, 20, 20, 0.5f, 0xFFFFFFFF);
    SubResetGx();
    EXPECT_EQ(SubRasterQueuedDraws(), 0u);
}

// Many small draws, each changing what the per-pixel work reads (depth modes, blends, alpha compare, update
// masks, destination alpha, konst colours), with lines, pokes and clears between them and the registers
// changed again after the last: the queue draws each under the registers of its own call.
TEST_F(RasterQueue, QueuedDrawsKeepTheRegistersOfTheirCallsAndTheirOrderWithLinesPokesAndClears)
{
    ExpectSameOnOneAndFour([] {
        Random next{11};
        for (int i = 0; i < 120; ++i) {
            const auto& b = kBlends[next(4)];
            GXSetBlendMode(b[0], b[1], b[2], GX_LO_CLEAR);
            GXSetZMode(GXBool(next(4) != 0), GXCompare(GX_LESS + next(3)), GXBool(next(2)));
            GXSetAlphaCompare(GX_GREATER, u8(next(128)), GX_AOP_AND, GX_ALWAYS, 0);
            GXSetColorUpdate(GXBool(next(5) != 0));
            GXSetDstAlpha(GXBool(next(3) == 0), u8(next(256)));
            if (next(3) == 0) {
                // One stage: half way from the rasterised colour to a konst colour.
                GXSetTevKColor(GX_KCOLOR0, GXColor{u8(next(256)), u8(next(256)), u8(next(256)), u8(next(256))});
                GXSetTevKColorSel(0, GX_TEV_KCSEL_K0);
                GXSetTevColorIn(0, 10, 14, 13, 15);
            } else {
                Untextured();
            }
            const f32 x = f32(next(600)), y = f32(next(470)), w = 10 + f32(next(60)), h = 10 + f32(next(60));
            Rect(x, y, x + w, y + h, f32(next(1000)) / 1000.0f,
                 u32(next(256)) << 24 | u32(next(0x1000000)));
            if (i % 17 == 0)
                Line(x, y, x + 80, y + 30, 0xFFFFFF00u);
            if (i % 23 == 0)
                GXPokeARGB(u16(x + 3), u16(y + 3), 0xFF00FFFFu);
            if (i == 60) {
                GXSetCopyClear(GXColor{5, 6, 7, 255}, 0x800000);
                const std::vector<u8> xfb(size_t(kWidth) * kHeight * 2);
                GXSetDispCopySrc(0, 0, u16(kWidth), u16(kHeight / 2));
                GXSetDispCopyDst(u16(kWidth), u16(kHeight / 2));
                GXCopyDisp(const_cast<u8*>(xfb.data()), GX_TRUE);
            }
        }
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 0});
        GXSetColorUpdate(GX_TRUE);
        GXSetDstAlpha(GX_FALSE, 0);
        Untextured();
    });
}

// A queued draw samples the texels its call saw: the caller may rewrite or free the image once the call has
// returned.
TEST_F(RasterQueue, QueuedDrawsSampleTheTexelsOfTheirCallsWhateverTheImageHoldsLater)
{
    std::vector<u8> image;
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (u32 i = 0; i < 40; ++i) {
            auto held = std::make_unique<std::vector<u8>>();
            Image(*held, i % 5);
            LoadImage(*held);
            Rect(f32(i % 10) * 60, f32(i / 10) * 100, f32(i % 10) * 60 + 50, f32(i / 10) * 100 + 90, 0.5f,
                 0xFFFFFFFFu);
            // Rewritten in place, then freed.
            Image(*held, 77);
        }
        Image(image, 1);
        LoadImage(image);
        Rect(100, 420, 300, 500, 0.5f, 0xFFC08040u);
        Image(image, 2);
        LoadImage(image);
        Rect(320, 420, 520, 500, 0.5f, 0xFFC08040u);
        Image(image, 3);
        Untextured();
    });
}

// Queued draws of one buffer whose bytes go back and forth between two images, and of a larger image (decoded
// from its second draw on) rewritten between draws: each samples the bytes its call found, whether the queue's
// copy of those bytes was taken by an earlier draw or by its own.
TEST_F(RasterQueue, QueuedDrawsOfBytesThatComeBackSampleTheBytesOfTheirCalls)
{
    std::vector<u8> image, other, large(GXGetTexBufferSize(128, 128, GX_TF_RGB5A3, GX_FALSE, 0));
    Image(other, 9);
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (u32 i = 0; i < 30; ++i) {
            Image(image, i % 2 ? 3 : 6);
            if (i % 3 == 0) {
                for (size_t k = 0; k < large.size(); ++k)
                    large[k] = u8(k * 7 + (i % 2) * 50);
                GXInitTexObj(&obj, large.data(), 128, 128, GX_TF_RGB5A3, GX_REPEAT, GX_REPEAT, GX_FALSE,
                             u32(large.size()));
                obj.filter = GX_LINEAR;
                GXLoadTexObj(&obj, 0);
            } else {
                LoadImage(i % 5 == 4 ? other : image);
            }
            Rect(f32(i % 6) * 100, f32(i / 6) * 100, f32(i % 6) * 100 + 90, f32(i / 6) * 100 + 90, 0.5f,
                 0xFFFFFFFFu);
        }
        Untextured();
    });
}

// Queued draws that sample one buffer's bytes as different formats (8 x 8 RGBA8, 16 x 8 RGB5A3 and 16 x 16 I8
// take the same 256 bytes) each sample their own format's texels, the queue's copy of the image shared between
// them, and a draw after the bytes change samples the new ones.
TEST_F(RasterQueue, QueuedDrawsOfOneImageInSeveralFormatsSampleEachFormatsTexels)
{
    std::vector<u8> image;
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        Image(image, 1);
        const struct {
            u32 width, height, format;
        } looks[] = {{8, 8, GX_TF_RGBA8}, {16, 8, GX_TF_RGB5A3}, {16, 16, GX_TF_I8}};
        for (u32 i = 0; i < 24; ++i) {
            if (i == 12)
                Image(image, 4);
            const auto& look = looks[i % 3];
            GXInitTexObj(&obj, image.data(), u16(look.width), u16(look.height), look.format, GX_REPEAT, GX_MIRROR,
                         GX_FALSE, u32(image.size()));
            obj.filter = i % 2 ? GX_NEAR : GX_LINEAR;
            GXLoadTexObj(&obj, 0);
            Rect(f32(i % 6) * 100, f32(i / 6) * 120, f32(i % 6) * 100 + 90, f32(i / 6) * 120 + 110, 0.5f,
                 0xFFFFFFFFu);
        }
        Untextured();
    });
}

// Queued draws of indexed maps sample the colour tables of their calls: each draw loads a table of its own into
// the slot the last one used and rewrites its image once the call has returned. A draw whose image holds an
// index beyond its table is drawn at its call, which reports it; the others wait in the queue.
TEST_F(RasterQueue, QueuedDrawsOfIndexedMapsSampleTheTablesOfTheirCalls)
{
    std::vector<u8> image(16 * 16), table(2 * 256);   // a C8 image's bytes, a whole table's entries
    const auto fill = [](std::vector<u8>& bytes, u32 seed, u32 below) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = u8((i * 37 + seed * 11) % below);
    };
    // Draw i of an image whose indices stay below `below` (a C4 image's nibbles stay below 16 whatever it is).
    const auto draw = [&](u32 i, u32 format, u16 entries, u32 below) {
        fill(image, i, below);
        fill(table, i + 50, 256);
        GXTlutObj tlut;
        GXInitTlutObj(&tlut, table.data(), i % 3, entries);
        GXLoadTlut(&tlut, 1);
        GXInitTexObjCI(&obj, image.data(), 16, 16, format, GX_REPEAT, GX_CLAMP, GX_FALSE, 1, u32(image.size()));
        obj.filter = i % 2 ? GX_NEAR : GX_LINEAR;
        GXLoadTexObj(&obj, 0);
        Rect(f32(i % 6) * 100, f32(i / 6) * 120, f32(i % 6) * 100 + 90, f32(i / 6) * 120 + 110, 0.5f, 0xFFFFFFFFu);
    };
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (u32 i = 0; i < 24; ++i) {
            draw(i, i % 2 ? GX_TF_C4 : GX_TF_C8, u16(i % 2 ? 16 : 256 - i), i % 2 ? 256 : 256 - i);
            if (SubRasterThreads() > 1) {
                EXPECT_EQ(SubRasterQueuedDraws(), i + 1) << "draw " << i << " waits";
            }
            // Rewritten in place once the call has returned, and the slot's table loaded again.
            fill(image, 99, 256);
            fill(table, 98, 256);
            GXTlutObj other;
            GXInitTlutObj(&other, table.data(), GX_TL_RGB565, 4);
            GXLoadTlut(&other, 1);
        }
        Untextured();
    });
    ThreadsBack back;
    SubRasterSetThreads(4);
    Textured();
    draw(0, GX_TF_C8, 200, 256);
    EXPECT_EQ(SubRasterQueuedDraws(), 0u) << "a draw that may find an index beyond its table is drawn at once";
    const std::vector<SubGxFinding> findings = SubGxFindings();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].code, "tlut-range");
    SubGxClearFindings();
    Untextured();
}

// Queued draws of one indexed image that stays as it is, each under a colour table of its own, sample each its
// own table's colours (the image's copy in the queue is shared; its decoded texels are not).
TEST_F(RasterQueue, QueuedDrawsOfOneIndexedImageUnderSeveralTablesSampleEachTable)
{
    std::vector<u8> image(16 * 16), table(2 * 256);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = u8(i * 7 % 256);
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (u32 i = 0; i < 24; ++i) {
            for (size_t k = 0; k < table.size(); ++k)
                table[k] = u8(k * 13 + i * 29);
            GXTlutObj tlut;
            GXInitTlutObj(&tlut, table.data(), i % 3, 256);
            GXLoadTlut(&tlut, 1);
            GXInitTexObjCI(&obj, image.data(), 16, 16, i % 2 ? GX_TF_C4 : GX_TF_C8, GX_REPEAT, GX_CLAMP, GX_FALSE,
                           1, u32(image.size()));
            obj.filter = i % 4 < 2 ? GX_NEAR : GX_LINEAR;
            GXLoadTexObj(&obj, 0);
            Rect(f32(i % 6) * 100, f32(i / 6) * 120, f32(i % 6) * 100 + 90, f32(i / 6) * 120 + 110, 0.5f,
                 0xFFFFFFFFu);
        }
        Untextured();
    });
}

// A texture of any size and format whose bytes follow from a seed, in a buffer of its own.
struct Texture {
    u16 width, height;
    u32 format;
    std::vector<u8> bytes;

    Texture(u16 w, u16 h, u32 f, u32 seed) : width(w), height(h), format(f), bytes(GXGetTexBufferSize(w, h, f, GX_FALSE, 0))
    {
        Fill(seed);
    }
    void Fill(u32 seed)
    {
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = u8((k * 131 + seed * 71 + (k >> 7) * 13) >> 1);
    }
    void Load(GXTexObj& obj, bool linear) const
    {
        GXInitTexObj(&obj, const_cast<u8*>(bytes.data()), width, height, format, GX_REPEAT, GX_MIRROR, GX_FALSE,
                     u32(bytes.size()));
        obj.filter = linear ? GX_LINEAR : GX_NEAR;
        GXLoadTexObj(&obj, 0);
    }
};

// Queued draws keep the texels of their calls in every way a draw samples them, while the caller rewrites each
// image once its call has returned and then frees it (the next image's buffer often takes the same place, with
// other bytes): a small image the decodings decode at its first draw, a larger one they keep only the bytes of
// until a second draw decodes it, one too wide for them (the queue's own copy), an indexed one, and a small one
// under a compare stage, whose general drawer reads the image's bytes though it has decoded texels.
TEST_F(RasterQueue, QueuedDrawsKeepTheirTexelsInEveryPathWhenTheCallerRewritesAndFreesTheImage)
{
    const struct Case {
        const char* name;
        u16         width, height;
        u32         format;
        u32         drawsEach;   // draws of each image before it is rewritten
        bool        compare;     // the stage compares the texel's red with one half
    } cases[] = {
        {"small RGBA8, decoded at once", 8, 8, GX_TF_RGBA8, 1, false},
        {"larger RGB5A3 drawn once, its bytes kept", 128, 128, GX_TF_RGB5A3, 1, false},
        {"larger RGB5A3 drawn twice, decoded at the second", 128, 128, GX_TF_RGB5A3, 2, false},
        {"I4 of 512 x 256, beyond the decoded sizes", 512, 256, GX_TF_I4, 2, false},
        {"CMPR under a compare stage", 32, 32, GX_TF_CMPR, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameOnOneAndFour([&] {
            Textured();
            if (c.compare)
                GXSetTevColorIn(0, GX_CC_TEXC, GX_CC_HALF, GX_CC_RASC, GX_CC_ZERO), GXSetTevColorOp(0, 8, 0, 0, 1, 0);
            GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
            u32 queued = 0;
            for (u32 i = 0; i < 24; ++i) {
                auto texture = std::make_unique<Texture>(c.width, c.height, c.format, i);
                for (u32 k = 0; k < c.drawsEach; ++k) {
                    texture->Load(obj, (i + k) % 2 == 0);
                    const f32 x = f32(i % 6) * 100 + f32(k) * 20, y = f32(i / 6) * 120;
                    Rect(x, y, x + 80, y + 110, 0.5f, 0xFFE0C0A0u);
                }
                queued = std::max(queued, SubRasterQueuedDraws());
                texture->Fill(i + 100);
            }
            if (SubRasterThreads() > 1) {
                EXPECT_GE(queued, 24u) << "the draws wait in the queue";
            }
            GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
            Untextured();
        });
    }
}

// More images than the decodings keep (64) drawn while the first draws wait: the decodings reuse the first
// images' places for later ones, and rewritten images' decodings are made anew, yet every waiting draw samples
// the texels its call found, decoded and raw alike.
TEST_F(RasterQueue, QueuedDrawsKeepTheirDecodingsWhenTheDecodingsReplaceThem)
{
    std::vector<std::unique_ptr<Texture>> textures;
    for (u32 i = 0; i < 80; ++i)
        textures.push_back(std::make_unique<Texture>(16, 16, i % 2 ? GX_TF_RGB5A3 : GX_TF_IA8, i));
    ExpectSameOnOneAndFour([&] {
        Textured();
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (u32 round = 0; round < 2; ++round)
            for (u32 i = 0; i < 80; ++i) {
                Texture& texture = *textures[i];
                texture.Fill(i + round * 1000);
                texture.Load(obj, i % 3 != 0);
                const f32 x = f32(i % 10) * 64, y = f32(i / 10) * 64 + f32(round) * 8;
                Rect(x, y, x + 60, y + 40, 0.5f, 0xFFFFFFFFu);
                if (SubRasterThreads() > 1) {
                    EXPECT_EQ(SubRasterQueuedDraws(), round * 80 + i + 1) << "draw " << i << " waits";
                }
            }
        for (auto& texture : textures)
            texture->Fill(5000);
        Untextured();
    });
}

// The queue holds each block of decoded texels once, however many draws sample it, and is drawn before the
// bytes it keeps would pass its bound, counted over the blocks it holds.
TEST_F(RasterQueue, QueuedTexelsStayInsideTheBoundCountingEachBlockOnce)
{
    ThreadsBack back;
    SubRasterSetThreads(4);
    Textured();
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    const Texture small(64, 64, GX_TF_RGBA8, 3);
    for (u32 i = 0; i < 300; ++i) {
        small.Load(obj, true);
        Rect(f32(i % 20) * 30, f32(i / 20) * 30, f32(i % 20) * 30 + 20, f32(i / 20) * 30 + 20, 0.5f, 0xFFFFFFFFu);
    }
    ASSERT_EQ(SubRasterQueuedDraws(), 300u);
    // One block of its bytes (16 KiB) and one of its texels (32 KiB).
    EXPECT_GE(SubRasterQueuedTexelBytes(), u64(48) << 10);
    EXPECT_LT(SubRasterQueuedTexelBytes(), u64(96) << 10);
    GXDrawDone();
    EXPECT_EQ(SubRasterQueuedTexelBytes(), 0u);
    // Large images, each drawn twice (decoded at the second draw): 768 KiB an image.
    std::vector<std::unique_ptr<Texture>> large;
    u32 drawnEarly = 0;
    for (u32 i = 0; i < 40; ++i) {
        large.push_back(std::make_unique<Texture>(256, 256, GX_TF_RGBA8, i));
        for (int k = 0; k < 2; ++k) {
            const u32 before = SubRasterQueuedDraws();
            large.back()->Load(obj, k == 0);
            Rect(f32(i % 8) * 80, f32(i / 8) * 90, f32(i % 8) * 80 + 70, f32(i / 8) * 90 + 80, 0.5f, 0xFFFFFFFFu);
            drawnEarly += SubRasterQueuedDraws() <= before;
            EXPECT_LE(SubRasterQueuedTexelBytes(), kSubRasterQueueTexelBytes) << "image " << i;
        }
    }
    EXPECT_GE(drawnEarly, 1u) << "the bound drew the queue";
    EXPECT_GE(SubRasterQueuedTexelBytes(), u64(768) << 10);
    GXDrawDone();
    Untextured();
}

// Whether the pool's threads end a piece of the queue within a few seconds, with nothing taking the EFB: the
// queue is drawn beside the drawing thread.
bool PoolDrawsWithoutAFlush(u32 before)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SubRasterPiecesTakenByPool() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SubRasterPiecesTakenByPool() != before;
}

// A long run of large draws over overlapping rows, under blends, depth tests and writes and alpha compares, some
// textured from images the caller rewrites and frees once each call has returned: the pool's threads draw them
// as they are queued, and a copy in the middle and the read at the end wait for what is left. Both EFB planes
// come out as one thread drawing each draw at its call leaves them.
TEST_F(RasterQueue, ThePoolDrawsTheQueueBesideTheCallerAsOneThreadWould)
{
    bool besideSeen = false;
    ExpectSameOnOneAndFour([&] {
        Random next{29};
        const u32 piecesAtStart = SubRasterPiecesTakenByPool();
        for (int i = 0; i < 300; ++i) {
            const auto& b = kBlends[next(3)];
            GXSetBlendMode(b[0], b[1], b[2], GX_LO_CLEAR);
            GXSetZMode(GXBool(next(4) != 0), GXCompare(GX_LESS + next(3)), GXBool(next(2)));
            GXSetAlphaCompare(GX_GREATER, u8(next(96)), GX_AOP_AND, GX_ALWAYS, 0);
            std::unique_ptr<Texture> texture;
            if (next(2) == 0) {
                texture = std::make_unique<Texture>(32, 32, next(2) ? u32(GX_TF_RGB5A3) : u32(GX_TF_RGBA8), u32(i));
                texture->Load(obj, next(2) == 0);
                Textured();
            } else {
                Untextured();
            }
            // Rows overlap from draw to draw: every band holds many draws.
            const f32 x = f32(next(400)), y = f32(next(300)), w = 60 + f32(next(180)), h = 60 + f32(next(180));
            Rect(x, y, x + w, y + h, f32(next(1000)) / 1000.0f, u32(64 + next(192)) << 24 | u32(next(0x1000000)));
            if (texture)
                texture->Fill(u32(i) + 1000);   // then freed
            if (i == 150) {
                if (SubRasterThreads() > 1)
                    besideSeen = PoolDrawsWithoutAFlush(piecesAtStart);
                const std::vector<u8> xfb(size_t(kWidth) * kHeight * 2);
                GXSetDispCopySrc(0, 0, u16(kWidth), u16(kHeight / 2));
                GXSetDispCopyDst(u16(kWidth), u16(kHeight / 2));
                GXCopyDisp(const_cast<u8*>(xfb.data()), GX_FALSE);
                EXPECT_EQ(SubRasterQueuedDraws(), 0u) << "the copy waits for the queue";
            }
        }
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        Untextured();
    });
    EXPECT_TRUE(besideSeen) << "the pool drew queued draws before anything took the EFB";
}

// The queue reaches its bound of draws while the pool's threads draw it: the queue is drawn whole and starts
// again, with the same pixels.
TEST_F(RasterQueue, TheQueueReachesItsBoundWhileThePoolDrawsIt)
{
    u32 drawnEarly = 0;
    ExpectSameOnOneAndFour([&] {
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        for (u32 i = 0; i < 4500; ++i) {
            const u32 before = SubRasterQueuedDraws();
            const f32 x = f32((i * 37) % 560), y = f32((i * 53) % 400);
            Rect(x, y, x + 40, y + 45, f32((i * 7) % 1000) / 1000.0f, 0x80000000u | ((i * 2654435761u) & 0xFFFFFF));
            if (SubRasterThreads() > 1)
                drawnEarly += SubRasterQueuedDraws() <= before;
        }
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    });
    EXPECT_GE(drawnEarly, 2u) << "the bound drew the queue";
}

// A reset of the EFB while the pool's threads draw the queue: they leave it, the queue is dropped, and nothing
// of it reaches the new EFB (the draws after the reset come out as on one thread).
TEST_F(RasterQueue, AResetWhileThePoolDrawsTheQueueDropsItAndLeavesTheNewEfbAlone)
{
    ExpectSameOnOneAndFour([&] {
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        const u32 piecesAtStart = SubRasterPiecesTakenByPool();
        for (u32 i = 0; i < 400; ++i)
            Rect(f32(i % 7) * 60, f32(i % 5) * 70, f32(i % 7) * 60 + 200, f32(i % 5) * 70 + 150, 0.5f, 0xFF010203u);
        if (SubRasterThreads() > 1) {
            EXPECT_GT(SubRasterQueuedDraws(), 0u);
            EXPECT_TRUE(PoolDrawsWithoutAFlush(piecesAtStart));
        }
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        EXPECT_EQ(SubRasterQueuedDraws(), 0u);
        GxSetPixelSpace(kWidth, kHeight);
        GxSetDirectTexturedVertices();
        Untextured();
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF102030);
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        for (u32 i = 0; i < 200; ++i)
            Rect(f32(i % 9) * 60, f32(i % 4) * 90, f32(i % 9) * 60 + 180, f32(i % 4) * 90 + 160, 0.5f, 0x80405060u + i);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    });
}

} // namespace rasterqueue_test
