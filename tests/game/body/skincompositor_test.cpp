// The skin compositor over textures of the textures set and a catalogue in the quick-data set: the page's
// base and layers, the accessory page, the mask in the alpha, the diagnostics and skips, the copy into a
// palettised or a 32-bit page, and the copy of a baked page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../engine/material/image_texture_support.h"
#include "body/skincompositor.h"
#include "data/e_quickdata.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "kinparts_builders.h"
#include "material/e_rtexture.h"
#include "material_test_support.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "stream_test_support.h"
#include "text/e_crc.h"

namespace skincompositor_test {

using namespace kinpartstest;

// Composes body pages from registered textures and reads the finished texels back as colours. A
// test first registers a catalogue of parts, then the textures those parts name under their
// game-detail ids, and hands a page and the shared description to a compositor. The compositor
// finds its input through the global quick-data and texture sets, so the fixture empties both
// after a test, and a test that changes its catalogue empties the first one itself. Pages stand
// outside the sets and belong to the fixture.
constexpr u32 kHatModel = 0x7000, kHatTexture = 0x7100, kHatMask = 0x7200;
constexpr u32 kShoeModel = 0x6000, kShoeTexture = 0x6100;
constexpr u32 kSameModel = 0xA000, kSame = 0xA100;   // a glasses part whose mask is its texture

// Continues the hash of an id with the suffix, which is the id a part's texture is looked up under
// at game detail. A texture registered under the bare id would not be found by these tests.
u32 Game(u32 id) { return ECrc32::OfIdentifier("_GAME", id); }

// A female catalogue: a hat (page 2, (0, 64)-(64, 128)) with a texture and a mask, shoes (page 0,
// (64, 0)-(128, 64)) without a mask, and glasses whose mask list names its texture.
Gender Female(u32 hatMask, bool glasses)
{
    Gender g;
    // A hatMask of 0 still fills an entry of the mask list; the compositor then draws the hat
    // without a mask.
    g.arrays[kHat] = { Part().Word(0, kHatModel).List(20, { kHatTexture }).List(24, { hatMask }) };
    g.arrays[kShoes] = { Part().Word(0, kShoeModel).List(12, { kShoeTexture }) };
    if (glasses)
        g.arrays[kGlasses] = { Part().Word(0, kSameModel).List(16, { kSame }).List(20, { kSame }) };
    return g;
}

class SkinCompositorTest : public mattest::MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        gQuickDataSet.Init("quickdatas");
        description = KinDescription{};
        // Selects the female half of the catalogue, the only half that Catalogue() fills.
        description.isMale = 0;
    }

    void TearDown() override
    {
        // The pages were never added to a set, so purging the sets would not free them.
        for (ERTexture* t : pages)
            t->Release();
        gQuickDataSet.PurgeAll();
        DestroyTableResources(gQuickDataSet);
        gQuickDataSet.Shutdown();
        gTextureSet.PurgeAll();
        DestroyTableResources(gTextureSet);
    }

    void Catalogue(u32 hatMask = 0, bool glasses = true)
    {
        const Gender female = Female(hatMask, glasses);
        ERQuickData* data = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(CatalogueImage(&female, nullptr)));
        data->Read(&stream, 0);
        // The id is the same for each catalogue, so a test that wants different parts purges the
        // set before calling this again.
        gQuickDataSet.AddResource(data, KinParts::kQuickDataId);
    }

    // A texture of the set under `id`: w x h texels of `colour` (8 bits: index 0 of a one-entry palette).
    static void AddTexture(u32 id, u32 w, u32 h, u32 colour, u32 bits = 32)
    {
        ERTexture* texture = new ERTexture();
        texture->SetPlatformTexture(bits == 32 ? imagetest::MakeTexture(w, h, 32, std::vector<u32>(w * h, colour))
                                               : imagetest::MakeTexture(w, h, 8, std::vector<u32>(w * h, 0), { colour }));
        gTextureSet.AddResource(texture, id);
    }

    // A page texture of the body: 8-bit with 256 palette entries (format 138) or 32-bit.
    ERTexture* Page(u32 size, bool palettised)
    {
        // The fixture keeps the page until TearDown and the caller only borrows it. The 32-bit
        // kind starts as 0xDEADBEEF, so a page that was never written can be told from one cleared
        // to zero.
        ERTexture* page = new ERTexture();
        page->SetPlatformTexture(palettised
                                     ? imagetest::MakeTexture(size, size, 8, {}, {}, 256, 0, 138)
                                     : imagetest::MakeTexture(size, size, 32, std::vector<u32>(size * size, 0xDEADBEEF)));
        pages.push_back(page);
        return page;
    }

    static u32 At(ERTexture* page, u32 x, u32 y)
    {
        // For a palettised page a texel is an index, which is looked up in the page's own palette
        // below. The tests can therefore expect the same colours from both kinds of page.
        const std::vector<u32> texels = imagetest::ReadTexels(page->GetPlatformTexture());
        const u32 size = page->GetPlatformTexture()->GetDesc().width;
        const u32 value = texels.at(y * size + x);
        if (!page->GetPlatformTexture()->GetDesc().hasPalette)
            return value;
        return imagetest::ReadPalette(page->GetPlatformTexture()).at(value);
    }

    u32 SkinPageId(u32 page) const
    {
        // Asks for the id with game assets on and with the colour and body type of the description
        // the compositor will be given. A test that changes the description must do so before
        // calling this, or the base skin is registered under another id.
        KinParts parts;
        parts.Load(0);
        parts.SetGameAssets(1);
        return parts.GetSkinPageTextureId(description.skinColor, description.bodyType, s32(page));
    }

    KinDescription          description;
    std::vector<ERTexture*> pages;
};

TEST_F(SkinCompositorTest, LayersGoOverTheSkinOnTheOtherPagesAndTheAccessoryPageStartsTransparent)
{
    Catalogue();
    AddTexture(SkinPageId(0), 128, 128, 0x3060A0FF);
    AddTexture(Game(kShoeTexture), 64, 64, 0x90C0F040);
    AddTexture(Game(kHatTexture), 64, 64, 0x11223344);

    ERTexture*     first = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(first, 0, &description);
    EXPECT_EQ(compositor.GetSize(), 128u);
    EXPECT_EQ(At(first, 0, 0), 0x3060A0FFu) << "the base skin";
    EXPECT_EQ(At(first, 64, 0), 0x4878B4FFu) << "the shoes over the skin";
    // The last texel of the shoes' rectangle, whose right and bottom edges, 128 and 64, are
    // exclusive.
    EXPECT_EQ(At(first, 127, 63), 0x4878B4FFu);
    EXPECT_EQ(At(first, 64, 64), 0x3060A0FFu) << "below the shoes' rectangle";
    EXPECT_EQ(At(first, 0, 64), 0x3060A0FFu) << "no hat on page 0";

    ERTexture* accessory = Page(128, false);
    // The same compositor takes a second page, so this also shows that the skin and shoes of page
    // 0 do not carry over.
    compositor.ComposeGameDetail(accessory, 2, &description);
    EXPECT_EQ(At(accessory, 0, 64), 0x11223344u) << "the hat as it is, its alpha kept";
    EXPECT_EQ(At(accessory, 63, 127), 0x11223344u);
    EXPECT_EQ(At(accessory, 64, 64), 0u) << "transparent black outside the layers";
    EXPECT_EQ(At(accessory, 64, 0), 0u) << "shoes are not on page 2";
    // The glasses' texture is not registered in this test, so the report comes from comparing the
    // two ids and not from looking at texels.
    EXPECT_EQ(compositor.GetDiagnosticCount(), 1u) << "only the glasses' texture-as-mask";
}

TEST_F(SkinCompositorTest, APalettisedMaskSetsTheTopBitsOfTheAlpha)
{
    Catalogue(kHatMask);
    AddTexture(Game(kHatTexture), 64, 64, 0x11223344);
    // The mask's single palette entry has black as its colour and 0xB7 as its alpha, so the page's
    // unchanged 0x112233 shows that the mask's colour is not used.
    AddTexture(Game(kHatMask), 64, 64, 0x000000B7, 8);
    ERTexture*     accessory = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(accessory, 2, &description);
    // The mask contributes 0xB7 & 0xE0 = 0xA0, and 0x44 | 0xA0 = 0xE4; the point lies well inside
    // the hat's rectangle.
    EXPECT_EQ(At(accessory, 10, 100), 0x112233E4u);
}

TEST_F(SkinCompositorTest, ALayerOfAnotherSizeIsClampedAndReported)
{
    Catalogue(0, false);
    // Wider and shorter than the 64 x 64 rectangle, so one texture tries both limits: the columns
    // stop at the rectangle's 64 and the rows at the texture's 48, leaving (0, 64) to (63, 111)
    // painted.
    AddTexture(Game(kHatTexture), 96, 48, 0x11223344);
    ERTexture*     accessory = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(accessory, 2, &description);
    EXPECT_NE(std::string(compositor.GetLastDiagnostic()).find("is expected to be 64x64, but is 96x48"), std::string::npos)
        << compositor.GetLastDiagnostic();
    EXPECT_EQ(At(accessory, 63, 64 + 47), 0x11223344u);
    EXPECT_EQ(At(accessory, 0, 64 + 48), 0u) << "not past the texture's rows";
    EXPECT_EQ(At(accessory, 64, 64), 0u) << "not past the rectangle";
}

TEST_F(SkinCompositorTest, ATextureThatIsItsOwnMaskOrAMaskOfAnotherSizeIsLeftOut)
{
    Catalogue(kHatMask, false);
    // Not named by this first catalogue, which has no glasses. It is there for the second half,
    // where the glasses must be refused although their texture exists.
    AddTexture(Game(kSame), 32, 32, 0xFFFFFFFF);
    AddTexture(Game(kHatTexture), 64, 64, 0x11223344);
    // A mask smaller than its texture drops the whole layer, unlike a texture of the wrong size,
    // which is clamped and still drawn.
    AddTexture(Game(kHatMask), 32, 32, 0x000000B7, 8);
    ERTexture*     accessory = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(accessory, 2, &description);
    EXPECT_EQ(compositor.GetDiagnosticCount(), 1u);
    EXPECT_EQ(At(accessory, 0, 64), 0u) << "the hat is not drawn";
    EXPECT_NE(std::string(compositor.GetLastDiagnostic()).find("Aborting blend!"), std::string::npos)
        << compositor.GetLastDiagnostic();

    // Only the quick data is replaced; the textures stay registered for the second catalogue.
    gQuickDataSet.PurgeAll();
    DestroyTableResources(gQuickDataSet);
    Catalogue(0, true);   // no mask for the hat; glasses whose mask is their texture
    // A new compositor starts with no diagnostics, so the count below belongs to the glasses
    // alone.
    SkinCompositor again;
    ERTexture*     second = Page(128, false);
    again.ComposeGameDetail(second, 2, &description);
    EXPECT_EQ(again.GetDiagnosticCount(), 1u);
    EXPECT_EQ(At(second, 0, 32), 0u) << "the glasses are not drawn";
    EXPECT_EQ(At(second, 0, 64), 0x11223344u) << "the hat is";
    EXPECT_NE(std::string(again.GetLastDiagnostic()).find("for bodypart Glasses, index 0, texture-index 0!\n  THIS MUST BE FIXED!"),
              std::string::npos)
        << again.GetLastDiagnostic();
}

// A palettised layer of 4 bits a texel would be read past its pixels as bytes: it is reported and left out.
TEST_F(SkinCompositorTest, AFourBitPaletteLayerIsReportedAndLeftOut)
{
    Catalogue(0, false);
    // Built by hand because AddTexture makes textures of 32 or 8 bits only.
    ETextureDesc desc;
    desc.width = 64;
    desc.height = 64;
    desc.format = 131;   // 4-bit palette indexes
    desc.hasPalette = 1;
    // At 4 bits a texel the 64 x 64 indexes take 2,048 bytes, half of the 4,096 that a reader of
    // one byte a texel would step through.
    desc.bitsPerTexel = 4;
    desc.paletteBits = 32;
    desc.paletteEntries = 16;
    ETexture* platform = gRenderer->CreateTexture(&desc);
    ASSERT_NE(platform, nullptr);
    ERTexture* texture = new ERTexture();
    texture->SetPlatformTexture(platform);
    gTextureSet.AddResource(texture, Game(kHatTexture));

    ERTexture*     accessory = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(accessory, 2, &description);
    EXPECT_NE(std::string(compositor.GetLastDiagnostic()).find("is expected to be in 32-bit RGBA or 8-bit palletized format"),
              std::string::npos)
        << compositor.GetLastDiagnostic();
    EXPECT_EQ(At(accessory, 0, 64), 0u);
}

TEST_F(SkinCompositorTest, APalettisedPageTakesTheQuantisedPixelsAlphaIncluded)
{
    Catalogue();
    AddTexture(Game(kHatTexture), 64, 64, 0x11223344);
    ERTexture*     accessory = Page(128, true);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(accessory, 2, &description);
    // The finished page holds just two colours, the hat's and transparent black, so they fit the
    // 256 entries and come back exactly. With more colours than entries an exact comparison would
    // not hold.
    EXPECT_EQ(At(accessory, 5, 70), 0x11223344u);
    EXPECT_EQ(At(accessory, 100, 10), 0u);
}

TEST_F(SkinCompositorTest, APageIsLeftAsItIsWithoutADescriptionOrForAPageAboveThree)
{
    Catalogue();
    ERTexture*     page = Page(128, false);
    SkinCompositor compositor;
    compositor.ComposeGameDetail(page, 0, nullptr);
    // Pages run from 0 to 3, so 4 is the first index to be refused.
    compositor.ComposeGameDetail(page, 4, &description);
    EXPECT_EQ(At(page, 0, 0), 0xDEADBEEFu);
}

TEST_F(SkinCompositorTest, ABakedPageIsCopiedOnlyFromATextureOfThePageSize)
{
    Catalogue();
    AddTexture(0xBA0, 128, 128, 0x445566FF);
    AddTexture(0xBA1, 64, 64, 0x778899FF);
    ERTexture* page = Page(128, false);
    SkinCompositor compositor;
    EXPECT_EQ(compositor.CopyBakedPage(page, 0xBA1, 0), 0u) << "another size";
    // The same texture is accepted further down at detail 0, so the size asked for depends on the
    // detail and not on the page passed in.
    EXPECT_EQ(compositor.CopyBakedPage(page, 0xBA0, 1), 0u) << "high detail expects 256";
    EXPECT_EQ(compositor.CopyBakedPage(page, 0, 0), 0u);
    EXPECT_EQ(compositor.CopyBakedPage(page, 0xBAD, 0), 0u) << "no such texture";
    // The four refusals above must leave the page untouched; this has to be checked before the
    // copy that succeeds.
    EXPECT_EQ(At(page, 0, 0), 0xDEADBEEFu);
    EXPECT_EQ(compositor.CopyBakedPage(page, 0xBA0, 0), 1u);
    EXPECT_EQ(At(page, 0, 0), 0x445566FFu);
    EXPECT_EQ(compositor.CopyBakedPage(nullptr, 0xBA0, 0), 0u);

    // The Release at the end of the test gives back the reference taken by this lookup.
    ERTexture* registered = gTextureSet.GetAndWait(0xBA0) ? static_cast<ERTexture*>(gTextureSet.GetTable().Find(0xBA0)) : nullptr;
    ASSERT_NE(registered, nullptr);
    // Source and destination are one texture here, and the call must report success, not failure.
    EXPECT_EQ(compositor.CopyBakedPage(registered, 0xBA0, 0), 1u) << "the page already is the texture";
    registered->Release();
}

}   // namespace skincompositor_test
