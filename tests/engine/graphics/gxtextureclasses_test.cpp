// Console textures: the base's first state and alive mark, the format factory, level layout, binding to
// texture maps and palette slots through the GX substitute, pixel access modes, cloning, and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/e_gxtexture.h"
#include "graphics/e_renderer.h"
#include "gx_texture_probe.h"
#include "heap_test_support.h"
#include "main_heap_filled.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"

// Where a texture keeps its alive mark.
struct ETextureMarkerAccess {
    // Returns an address rather than the value, so that a test can take it while the texture lives
    // and look at the bytes after the destructor has run.
    static const u8* Mark(const ETexture& texture) { return reinterpret_cast<const u8*>(&texture.mAliveMark); }
};

namespace gxtextureclasses_test {

class GxTextureClasses : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // The slot counter is global and moves with each palette use. Starting at 0 keeps the slot
        // numbers independent of the cases that ran before.
        EGXTextureGlobals::Get().nextTlutSlot = 0;
    }
    void TearDown() override
    {
        // The fixture owns what Make returned, so a case must not delete such a texture itself.
        for (ETexture* t : mMade)
            delete t;
    }
    EGXTexture* Make(const ETextureDesc& d)
    {
        EGXTexture* t = new EGXTexture();
        EXPECT_NE(t, nullptr);
        // Recorded before Create is called, so the texture is deleted even when Create fails its
        // expectation.
        mMade.push_back(t);
        EXPECT_EQ(t->Create(&d), 1);
        return t;
    }
    // Whether there is a palette follows from the entry count alone: palette bits with 0 entries
    // still describe a texture without one. The level count and the flags stay at the descriptor's
    // defaults unless a case sets them.
    static ETextureDesc Desc(u8 format, u8 bits, u16 width, u16 height, u8 paletteBits = 0, u16 entries = 0)
    {
        ETextureDesc d;
        d.format = format, d.bitsPerTexel = bits, d.width = width, d.height = height;
        d.paletteBits = paletteBits, d.paletteEntries = entries, d.hasPalette = entries != 0;
        return d;
    }
    std::vector<ETexture*> mMade;
};

TEST_F(GxTextureClasses, ANewTextureIsSixtyFourSquareRgbaAndMarkedDeadWhenDestroyed)
{
    // The texture is built in a buffer of the test's own, so its memory is still there to be read
    // after the destructor call. For the same reason it is never deleted and does not go into
    // mMade.
    alignas(16) u8 memory[sizeof(EGXTexture)];
    EGXTexture*    t = ::new (memory) EGXTexture();
    EXPECT_EQ(t->GetDesc().width, 64);
    EXPECT_EQ(t->GetDesc().height, 64);
    EXPECT_EQ(t->GetDesc().format, 1);
    EXPECT_EQ(t->GetDesc().bitsPerTexel, 32);
    EXPECT_EQ(t->GetDesc().flags, 0u);
    EXPECT_EQ(t->GetAliveMark(), 0x900DBEEFu);
    EXPECT_EQ(t->GetPalette(), nullptr) << "no format object yet";
    const u8* mark = ETextureMarkerAccess::Mark(*t);
    t->~EGXTexture();
    // The object is gone: its mark is read as the bytes a stale pointer would find.
    u32 after = 0;
    // Copied byte by byte, since there is no longer an object to ask for its mark.
    std::memcpy(&after, mark, sizeof after);
    EXPECT_EQ(after, 0xDEADBEEFu);
}

TEST_F(GxTextureClasses, TheFormatCodeChoosesTheClass)
{
    // A palette of 32-bit entries needs two texture maps, because a hardware palette entry holds
    // 16 bits. The split class covers those rows. Code 0 names no texel size itself, so its bits
    // choose between C8 and C4.
    struct Case {
        u8  format, bits, paletteBits;
        u32 gxFormat, maps;
        bool split;
    } cases[] = {
        {1, 32, 0, GX_TF_RGBA8, 1, false},   {133, 32, 0, GX_TF_RGBA8, 1, false},
        {129, 4, 0, GX_TF_CMPR, 1, false},   {130, 16, 0, GX_TF_RGB5A3, 1, false},
        {131, 4, 16, GX_TF_C4, 1, false},    {132, 8, 16, GX_TF_C8, 1, false},
        {137, 4, 32, GX_TF_C4, 2, true},     {138, 8, 32, GX_TF_C8, 2, true},
        {0, 8, 32, GX_TF_C8, 2, true},       {0, 4, 32, GX_TF_C4, 2, true},
    };
    for (const Case& c : cases) {
        // Code and bits are joined into one number for the failure message: code 137 with 4 bits
        // prints 13704.
        SCOPED_TRACE(int(c.format) * 100 + c.bits);
        EGXTexture* t = Make(Desc(c.format, c.bits, 8, 8, c.paletteBits, c.paletteBits ? 16 : 0));
        ASSERT_NE(t->GetImage(), nullptr);
        EXPECT_EQ(t->GetGxFormat(), c.gxFormat);
        EXPECT_EQ(t->GetMapCount(), c.maps);
        EXPECT_EQ(t->GetStageCount(), c.maps);
        EXPECT_EQ(dynamic_cast<EGXTextureSplit*>(t->GetImage()) != nullptr, c.split);
    }
    // Code 0 with a 16-bit palette, an unknown code, no bits a texel, and bits the format's conversions do
    // not take (their levels would be sized for other texels) make nothing.
    const ETextureDesc refused[] = {Desc(0, 8, 8, 8, 16, 16), Desc(2, 32, 8, 8), Desc(1, 0, 8, 8),
                                    Desc(1, 16, 8, 8), Desc(130, 32, 8, 8), Desc(132, 4, 8, 8, 16, 16)};
    // Each refused descriptor gets a fresh texture, which also has to be destroyed cleanly without
    // ever having had an image.
    for (const ETextureDesc& d : refused) {
        EGXTexture t;
        EXPECT_EQ(t.Create(&d), 0) << int(d.format);
        EXPECT_EQ(t.GetImage(), nullptr);
    }
}

TEST_F(GxTextureClasses, LevelsFollowEachOtherPaddedToTiles)
{
    ETextureDesc d = Desc(1, 32, 32, 32);
    d.levelCount = 3;
    EGXTexture* mip = Make(d);
    // The three levels are 32, 16 and 8 texels square at 4 bytes: 4096 + 1024 + 256 = 5376.
    EXPECT_EQ(mip->GetImage()->GetTexelBytes(), 5376u);
    u32 rowBytes = 0, rows = 0;
    mip->BeginAccess(ETexture::kAccessWrite);
    u8* level0 = static_cast<u8*>(mip->GetLevelPixels(0, &rowBytes, &rows));
    u8* level2 = static_cast<u8*>(mip->GetLevelPixels(2, &rowBytes, &rows));
    // The linear levels lie one after the other, so level 2 starts behind the 4096 and 1024 bytes
    // of the first two.
    EXPECT_EQ(level2 - level0, 4096 + 1024);
    EXPECT_EQ(rowBytes, 8u * 4);
    EXPECT_EQ(rows, 8u);
    // With three levels the last index is 2. Asking for the next one gives null rather than an
    // address past the end.
    EXPECT_EQ(mip->GetLevelPixels(3, &rowBytes, &rows), nullptr);
    mip->EndAccess();

    // 4 x 4 texels at 4 bits would be 8 bytes, but they take a whole 8 x 8 tile, which is 32.
    EXPECT_EQ(Make(Desc(131, 4, 4, 4, 16, 16))->GetImage()->GetTexelBytes(), 32u);
    EGXTexture* rgb = Make(Desc(1, 24, 4, 4));
    EXPECT_EQ(rgb->GetImage()->GetTexelBytes(), 64u) << "24 bits count as 32 in the texels";
    rgb->BeginAccess(ETexture::kAccessRead);
    rgb->GetLevelPixels(0, &rowBytes, &rows);
    rgb->EndAccess();
    EXPECT_EQ(rowBytes, 12u) << "but as 24 in a linear row";
}

TEST_F(GxTextureClasses, SizesBeyondWhatATextureMayHoldAreRefused)
{
    const u32 liveBefore = EGXTextureGlobals::Get().liveCount;
    EGXTexture         huge;
    const ETextureDesc d = Desc(1, 32, 65535, 65535);
    // The sides pad to 65536, and 65536 * 65536 * 4 does not fit in 32 bits. The refusal has to
    // come from the full size and must leave the live count as it was.
    EXPECT_EQ(huge.Create(&d), 0) << "16 GiB of texels";
    EXPECT_EQ(huge.GetImage(), nullptr);
    EXPECT_EQ(EGXTextureGlobals::Get().liveCount, liveBefore);
}

// While alive, a heap hands out nothing more: every block it can give is taken, largest first. The list
// lives in host memory, so that keeping it takes nothing from the heaps.
class HeapFilled {
public:
    // The list is allocated before any heap block is taken. If that fails, mBlocks is null and the
    // constructor takes nothing.
    explicit HeapFilled(EHeap* heap) : mHeap(heap), mBlocks(static_cast<void**>(std::malloc(kMost * sizeof(void*))))
    {
        // Sizes run from 1 GiB down to 1 byte by halving, and each is asked for until it is
        // refused. What is left between larger blocks is thus picked up by the smaller sizes. The
        // loop ends early if the list is full.
        for (u32 size = 1u << 30; size != 0 && mBlocks; size >>= 1)
            while (mCount < kMost)
                if (void* block = heap->Alloc(size))
                    mBlocks[mCount++] = block;
                else
                    break;
    }
    ~HeapFilled()
    {
        // Blocks go back in the reverse order of their taking, and the list that names them is
        // freed last.
        while (mCount)
            mHeap->Free(mBlocks[--mCount]);
        std::free(mBlocks);
    }
    // A copy would hold the same pointers, and both destructors would free them.
    HeapFilled(const HeapFilled&) = delete;
    HeapFilled& operator=(const HeapFilled&) = delete;

private:
    // The most blocks the list can name. Past this count the heap is left as it is, even if it
    // could still give more.
    static constexpr u32 kMost = 1u << 16;
    EHeap* mHeap;
    void** mBlocks;
    u32    mCount = 0;
};

TEST_F(GxTextureClasses, AFailedBlockLeavesNothingTaken)
{
    // A 128 x 64 RGBA8 texture needs 32 KiB of texels and as much again for its linear copy. The virtual-
    // memory heap is full and the main heap (where the texture heap takes its blocks in a test process) has
    // a hole for the texels only: the linear copy cannot be had.
    EHeap* heap = EHeap::GetMainHeap();
    // Large enough for the 32768 bytes of texels with some room for alignment, but too small for a
    // second block of that size.
    constexpr u32 kHole = 40000;
    // Taken before the heap is filled, so that freeing it later opens exactly this one gap.
    void* hole = heap->Alloc(kHole);
    ASSERT_NE(hole, nullptr);
    {
        heaptest::MainHeapFilled filled;
        HeapFilled               vm(EHeap::GetVMHeap());
        // Freed only after both heaps are full. Any earlier, the fillers would take this space
        // too.
        heap->Free(hole);
        const u32 liveBefore = EGXTextureGlobals::Get().liveCount;
        const u64 bytesBefore = EGXTextureGlobals::Get().texelBytes;
        EGXTexture* t = new EGXTexture();
        ASSERT_NE(t, nullptr);
        const ETextureDesc d = Desc(1, 32, 128, 64);
        // The texels fit the hole and leave about 7 KB of it, so the linear copy is refused.
        // Create then has to undo its first half: no image, and both counters where they were.
        EXPECT_EQ(t->Create(&d), 0);
        EXPECT_EQ(t->GetImage(), nullptr);
        EXPECT_EQ(EGXTextureGlobals::Get().liveCount, liveBefore);
        EXPECT_EQ(EGXTextureGlobals::Get().texelBytes, bytesBefore);
        // The texels' block was given back: the hole holds 32 KiB again.
        void* again = heap->AllocAligned(32768, 32);
        EXPECT_NE(again, nullptr);
        if (again)
            heap->Free(again);
        delete t;
        // Taken again so that hole names a live block once more, or null if the heap refuses. The
        // check after this scope handles both.
        hole = heap->Alloc(kHole);
    }
    if (hole)
        heap->Free(hole);

    // With room for both the same texture is made.
    EGXTexture* fits = Make(Desc(1, 32, 128, 64));
    EXPECT_NE(fits->GetImage(), nullptr);
}

TEST_F(GxTextureClasses, PalettesTakeSlotsInACycleOfSixteen)
{
    EGXTexture* c8 = Make(Desc(132, 8, 8, 4, 16, 16));
    // Set after Make, so that the count starts at 14 however many slots making the texture used.
    EGXTextureGlobals::Get().nextTlutSlot = 14;
    c8->Apply(0);   // slot 14 while building its texture object, 15 to load
    // A reference to the register model, not a copy, so the later Apply calls show through it
    // without fetching it again.
    const SubGxRegisterModel& r = SubGxRegisters();
    EXPECT_TRUE(r.mapLoaded[0]);
    EXPECT_EQ(r.mapObject[0].tlut, 15u);
    EXPECT_EQ(r.mapObject[0].image, c8->GetImage()->GetTexels());
    EXPECT_EQ(r.mapObject[0].format, GX_TF_C8);
    EXPECT_EQ(r.tlutFormat[15], GX_TL_RGB5A3);
    EXPECT_EQ(r.tlut[15].size(), 16u);
    c8->Apply(1);   // one slot: after 15 comes 0
    EXPECT_EQ(r.mapObject[1].tlut, 0u);
    EXPECT_EQ(EGXTextureGlobals::Get().nextTlutSlot, 1u);

    // A split texture: two slots to build, two a call, its maps m and m + 1 over the same texels.
    ETextureDesc d = Desc(138, 8, 8, 4, 32, 2);
    EGXTexture*  split = Make(d);
    // The palette can be had outside an access too. It is written only between BeginAccess and
    // EndAccess.
    u8* wide = static_cast<u8*>(split->ReadPalette());
    ASSERT_NE(wide, nullptr);
    split->BeginAccess(ETexture::kAccessWrite);
    // Two entries of four bytes, b0 to b3. Entry 0 is 10 20 30 40 and entry 1 is 11 21 31 41, so
    // entry 1 of the first half is 0x2111 and entry 0 of the second is 0x4030.
    const u8 entries[8] = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41};
    std::copy(entries, entries + 8, static_cast<u8*>(split->ReadPalette()));
    split->EndAccess();
    split->Apply(2);
    // The counter stood at 1. Slots 1 and 2 go to building the two objects and 3 and 4 to loading
    // them, which leaves 5.
    EXPECT_EQ(EGXTextureGlobals::Get().nextTlutSlot, 5u);
    EXPECT_EQ(r.mapObject[2].tlut, 3u);
    EXPECT_EQ(r.mapObject[3].tlut, 4u);
    EXPECT_EQ(r.mapObject[2].image, r.mapObject[3].image);
    EXPECT_EQ(r.tlutFormat[3], GX_TL_IA8);
    ASSERT_EQ(r.tlut[3].size(), 2u);
    EXPECT_EQ(r.tlut[3][1], 0x2111) << "the first half holds (b1, b0)";
    EXPECT_EQ(r.tlut[4][0], 0x4030) << "the second half holds (b3, b2)";
    // The objects exist by now, so only the two load slots are used and the counter moves from 5
    // to 7.
    split->Apply(2);
    EXPECT_EQ(EGXTextureGlobals::Get().nextTlutSlot, 7u);
}

TEST_F(GxTextureClasses, LevelOfDetailFollowsTheMipmapFlag)
{
    ETextureDesc d = Desc(1, 32, 16, 16);
    d.levelCount = 3;
    d.flags = ETextureDesc::kMipmap | ETextureDesc::kRepeatS;
    EGXTexture* mip = Make(d);
    mip->BeginAccess(ETexture::kAccessWrite);   // the wrap follows the flags at EndAccess
    mip->EndAccess();
    mip->Apply(0);
    const GXTexObj& o = SubGxRegisters().mapObject[0];
    EXPECT_EQ(o.minFilter, GX_LIN_MIP_LIN);
    EXPECT_EQ(o.magFilter, GX_LINEAR);
    // With three levels the highest level of detail is the last index, 2. The plain texture below
    // has one level and therefore 0.
    EXPECT_EQ(o.maxLod, 2.0f);
    EXPECT_TRUE(o.edgeLod);
    EXPECT_EQ(o.maxAniso, GX_ANISO_4);
    EXPECT_TRUE(o.mipmap);
    // Only the S flag was set, so T stays clamped.
    EXPECT_EQ(o.wrapS, GX_REPEAT);
    EXPECT_EQ(o.wrapT, GX_CLAMP);

    EGXTexture* plain = Make(Desc(132, 8, 8, 4, 16, 16));
    plain->Apply(1);
    const GXTexObj& p = SubGxRegisters().mapObject[1];
    EXPECT_EQ(p.minFilter, GX_LINEAR);
    EXPECT_EQ(p.maxLod, 0.0f);
    EXPECT_FALSE(p.edgeLod);
    EXPECT_EQ(p.maxAniso, GX_ANISO_1);
}

TEST_F(GxTextureClasses, AccessModesDecideWhatEndAccessCommits)
{
    // Writes one value over the whole of level 0 within a single access. The cases below differ
    // only in the mode, so a difference in the result comes from the mode.
    auto fill = [](ETexture* t, u32 mode, u8 value) {
        t->BeginAccess(mode);
        u32 rowBytes = 0, rows = 0;
        u8* p = static_cast<u8*>(t->GetLevelPixels(0, &rowBytes, &rows));
        std::fill(p, p + rowBytes * rows, value);
        t->EndAccess();
    };
    ETextureDesc d = Desc(1, 32, 4, 4);
    d.flags = ETextureDesc::kRepeatS;
    EGXTexture* t = Make(d);
    // All four channels hold the same byte, so the expected texel does not depend on the channel
    // order.
    fill(t, ETexture::kAccessWrite, 0x5A);
    EXPECT_EQ(ProbeTexel(t, 0, 3, 3), 0x5A5A5A5Au);
    EXPECT_EQ(t->GetImage()->GetWrapS(), GX_REPEAT);

    // 0x11 is written through the pointer all the same. The texels keep 0x5A because only
    // EndAccess could carry the change over.
    fill(t, ETexture::kAccessRead, 0x11);
    EXPECT_EQ(ProbeTexel(t, 0, 3, 3), 0x5A5A5A5Au) << "a read-only access does not tile";

    SubResetCallCounts();
    // The wrap was set by the first write access. Clearing it makes visible whether EndAccess sets
    // it again.
    t->ClearWrap();
    fill(t, ETexture::kAccessRaw, 0x22);
    EXPECT_EQ(t->GetImage()->GetWrapS(), 0u) << "mode 3 skips the wrap update";
    EXPECT_EQ(SubGetCallCount("DCFlushRange"), 0u) << "and the texel write-back";
    fill(t, ETexture::kAccessWrite, 0x22);
    EXPECT_EQ(SubGetCallCount("DCFlushRange"), 1u);

    // 0x800 keeps the linear copy after EndAccess.
    d.flags = ETextureDesc::kKeepRows;
    EGXTexture* kept = Make(d);
    fill(kept, ETexture::kAccessWrite, 0x33);
    EXPECT_NE(kept->GetImage()->GetLinear(), nullptr);
    EXPECT_EQ(ProbeTexel(kept, 0, 0, 0), 0x33333333u);
}

TEST_F(GxTextureClasses, LockPixelsMakesADirectTextureLinear)
{
    ETextureDesc d = Desc(1, 32, 4, 4);
    d.flags = ETextureDesc::kTiled;
    EGXTexture* t = Make(d);
    EXPECT_EQ(t->GetImage()->GetLinear(), nullptr) << "direct mode keeps no linear copy";
    u8* texels = t->GetImage()->GetTexels();
    // An RGBA8 tile keeps alpha and red pairs in its first 32 bytes and green and blue pairs in
    // the next 32. Texel 1 therefore has its parts at 2 and 3 and at 34 and 35.
    texels[2] = 0x44, texels[3] = 0x11, texels[34] = 0x22, texels[35] = 0x33;   // texel (1, 0)
    t->LockPixels();
    EXPECT_EQ(t->GetFlags() & ETextureDesc::kTiled, 0u);
    EXPECT_EQ(t->GetImage()->GetFlags() & ETextureDesc::kTiled, 0u);
    const u8* linear = t->GetImage()->GetLinear();
    ASSERT_NE(linear, nullptr);
    // In the linear copy texel 1 takes bytes 4 to 7, in the order red, green, blue, alpha.
    EXPECT_EQ(linear[4], 0x11);
    EXPECT_EQ(linear[5], 0x22);
    EXPECT_EQ(linear[6], 0x33);
    EXPECT_EQ(linear[7], 0x44);
    // Unlocking brings the tiled flag back, so the texture is in direct mode again.
    t->UnlockPixels();
    EXPECT_NE(t->GetFlags() & ETextureDesc::kTiled, 0u);
}

// Block-compressed texels have no linear form: in direct mode and out of it, before and after LockPixels, pixel
// access hands out the stored blocks, and what is written there is what the texture holds.
TEST_F(GxTextureClasses, ABlockCompressedTextureHandsOutItsStoredBlocksInEveryMode)
{
    struct Case {
        const char* name;
        u32         flags;
        bool        locked;
    };
    const Case cases[] = {
        {"not direct", 0, false},
        {"direct", ETextureDesc::kTiled, false},
        {"direct, then locked", ETextureDesc::kTiled, true},
        {"rows kept", ETextureDesc::kKeepRows, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ETextureDesc d = Desc(129, 4, 16, 16);
        d.flags = c.flags;
        EGXTexture* t = Make(d);
        EGXTextureImage* image = t->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetLinear(), nullptr) << "no linear copy is made";
        // The lock comes before the access and is undone only after the comparison, so this case
        // runs all its checks in the locked state.
        if (c.locked)
            t->LockPixels();
        ASSERT_EQ(t->BeginAccess(ETexture::kAccessWrite), 1);
        u32 rowBytes = 0, rows = 0;
        u8* p = static_cast<u8*>(t->GetLevelPixels(0, &rowBytes, &rows));
        EXPECT_EQ(p, image->GetTexels());
        ASSERT_EQ(rowBytes * rows, 128u) << "sixteen blocks of 8 bytes";
        // Multiplying by 7 gives 128 different bytes, so a block written to the wrong place would
        // show.
        for (u32 i = 0; i < 128; ++i)
            p[i] = u8(7 * i + 1);
        t->EndAccess();
        EXPECT_EQ(image->GetLinear(), nullptr);
        for (u32 i = 0; i < 128; ++i)
            ASSERT_EQ(image->GetTexels()[i], u8(7 * i + 1)) << i;
        if (c.locked)
            t->UnlockPixels();
    }
}

TEST_F(GxTextureClasses, CloneCopiesTheFirstLevelAndThePaletteIntoADirectTexture)
{
    // Four palette entries of 16 bits make the 8 palette bytes written and compared below.
    ETextureDesc d = Desc(132, 8, 8, 4, 16, 4);
    // The source gets a second level, but only the first is filled and looked at in the copy.
    d.levelCount = 2;
    // Made by the renderer and given back to it at the end, so neither texture goes into mMade,
    // where it would be deleted a second time.
    ETexture* source = gRenderer->CreateTexture(&d);
    ASSERT_NE(source, nullptr);
    source->BeginAccess(ETexture::kAccessWrite);
    u32 rowBytes = 0, rows = 0;
    u8* p = static_cast<u8*>(source->GetLevelPixels(0, &rowBytes, &rows));
    // Level 0 is 8 bytes by 4 rows, and each byte holds its own index. Texel (x, y) of the copy
    // must therefore read y * 8 + x, for example 19 at (3, 2).
    for (u32 i = 0; i < rowBytes * rows; ++i)
        p[i] = u8(i);
    u8* palette = static_cast<u8*>(source->GetPalette());
    for (u32 i = 0; i < 8; ++i)
        palette[i] = u8(0xA0 + i);
    source->EndAccess();
    ETexture* copy = EGXTextureOf(source)->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetFlags() & ETextureDesc::kTiled, 0u);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(ProbeTexel(copy, 0, x, y), y * 8 + x);
    const u8* copied = static_cast<const u8*>(copy->GetPalette());
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(copied[i], 0xA0 + i);
    gRenderer->DestroyTexture(copy);
    gRenderer->DestroyTexture(source);
}

} // namespace gxtextureclasses_test

namespace gxtextureclasses_test {

TEST_F(GxTextureClasses, TheCountersFollowEachFormatObjectAndTheCacheIsWrittenBackAsAsked)
{
    EGXTextureGlobals& g = EGXTextureGlobals::Get();
    // The counters are global and may not start at 0, so the case compares against the values
    // found here.
    const u32 live = g.liveCount;
    const u64 bytes = g.texelBytes;
    // Not made through Make, because the case deletes the texture itself to see the counters fall.
    EGXTexture* t = new EGXTexture();
    ASSERT_NE(t, nullptr);
    const ETextureDesc d = Desc(130, 16, 8, 8);
    ASSERT_EQ(t->Create(&d), 1);
    EXPECT_EQ(g.liveCount, live + 1);
    // 8 x 8 texels at 2 bytes are 128.
    EXPECT_EQ(g.texelBytes, bytes + 128);

    SubResetCallCounts();
    // The argument chooses between the flush that waits and the one that does not. Each call must
    // reach exactly one of them.
    t->FlushCache(true);
    EXPECT_EQ(SubGetCallCount("DCFlushRange"), 1u);
    EXPECT_EQ(SubGetCallCount("DCFlushRangeNoSync"), 0u);
    t->FlushCache(false);
    EXPECT_EQ(SubGetCallCount("DCFlushRangeNoSync"), 1u);

    // Made again from another descriptor, the texture counts once.
    const ETextureDesc bigger = Desc(1, 32, 8, 8);
    // A second Create replaces the first format object. Its 128 bytes leave the sum and 8 * 8 * 4
    // = 256 enter it, so the total is 256 over the start and not 384.
    ASSERT_EQ(t->Create(&bigger), 1);
    EXPECT_EQ(g.liveCount, live + 1);
    EXPECT_EQ(g.texelBytes, bytes + 256);
    delete t;
    EXPECT_EQ(g.liveCount, live);
    EXPECT_EQ(g.texelBytes, bytes);
}

} // namespace gxtextureclasses_test
