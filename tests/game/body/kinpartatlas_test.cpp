// The part atlas, the draw order and the detail rules of the body's asset ids.
#include <gtest/gtest.h>

#include <set>

#include "body/kinpartatlas.h"
#include "description/kindescription.h"
#include "text/e_crc.h"

namespace kinpartatlas_test {

// Checks three sets of rules against expected values: how detail and an editor option change asset
// ids and page sizes, where a slot lies on its page, and in which order slots are drawn. The
// option reaches the code through process-wide hooks, so the fixture sets them for each case and
// clears them afterwards. The atlas and order tests read constant tables and need no fixture.
u32 OptionOn() { return 1; }

class KinAssetIds : public testing::Test {
protected:
    // The hooks outlive a test, so an option left on here would change the ids the next test gets.
    void TearDown() override { SetKinDescriptionHooks({}); }
    static void SetOption(bool on)
    {
        KinDescriptionHooks hooks;
        hooks.gameAssetsInEditor = on ? &OptionOn : nullptr;
        SetKinDescriptionHooks(hooks);
    }
};

TEST_F(KinAssetIds, TheSuffixIsAddedAtGameDetailOrWhenTheEditorShowsGameAssets)
{
    // The functions get the finished hash of the base name, yet must return the hash of the name
    // with its suffix.
    const u32 id = ECrc32::OfIdentifier("af_hair_long");
    const u32 lod = ECrc32::OfIdentifier("af_hair_long_LOD");
    const u32 game = ECrc32::OfIdentifier("af_hair_long_GAME");
    struct Case {
        bool option;
        // Id 0 stays 0 whatever the option: a suffix must not turn it into the id of some asset.
        u32  in, fullDetail, model, texture;
    } const cases[] = {
        { false, 0, 0, 0, 0 },         { false, id, 1, id, id },      { false, id, 0, lod, game },
        { true, id, 1, lod, game },    { true, id, 0, lod, game },    { true, 0, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        SetOption(c.option);
        EXPECT_EQ(KinLodModelId(c.in, c.fullDetail), c.model) << c.option << " " << c.fullDetail;
        EXPECT_EQ(KinGameTextureId(c.in, c.fullDetail), c.texture) << c.option << " " << c.fullDetail;
    }
    SetOption(false);
    EXPECT_EQ(KinPageSizeFactor(1), 2u);
    EXPECT_EQ(KinPageSizeFactor(0), 1u);
    SetOption(true);
    EXPECT_EQ(KinPageSizeFactor(1), 1u) << "the editor shows game-detail pages";
}

TEST(KinPartAtlasTable, PagesAndRectanglesOfTheSlots)
{
    struct Case {
        u32          slot;
        KinAtlasRect rect;
    } const cases[] = {
        { 0, { 2, 0, 32, 32, 64 } },    { 1, { 0, 0, 0, 64, 64 } },      { 4, { 2, 64, 0, 128, 64 } },
        { 8, { 0, 0, 64, 128, 128 } },  { 12, { 1, 0, 0, 128, 128 } },   { 15, { 3, 0, 0, 128, 128 } },
        { 16, { 0, 64, 0, 128, 64 } },  { 19, { 2, 0, 64, 64, 128 } },   { 20, { 2, 32, 32, 64, 64 } },
        { 21, { 2, 0, 0, 32, 32 } },    { 23, { 2, 32, 0, 64, 32 } },    { 25, { 2, 64, 64, 128, 128 } },
    };
    for (const Case& c : cases) {
        // Right and bottom edges are exclusive: slot 21 ends at x 32, where slot 23 starts.
        const KinAtlasRect& r = KinPartAtlas(c.slot);
        EXPECT_EQ(r.page, c.rect.page) << c.slot;
        EXPECT_EQ(r.x0, c.rect.x0) << c.slot;
        EXPECT_EQ(r.y0, c.rect.y0) << c.slot;
        EXPECT_EQ(r.x1, c.rect.x1) << c.slot;
        EXPECT_EQ(r.y1, c.rect.y1) << c.slot;
    }
}

TEST(KinPartAtlasTable, TheDrawOrderTakesEverySlotOnceHeadFirstAndHairLast)
{
    // The set drops repeats, so a full count with kKinSlots - 1 as its largest member means no
    // slot is absent.
    std::set<u32> seen(std::begin(kKinPartDrawOrder), std::end(kKinPartDrawOrder));
    EXPECT_EQ(seen.size(), kKinSlots);
    EXPECT_EQ(*seen.rbegin(), kKinSlots - 1);
    EXPECT_EQ(kKinPartDrawOrder[0], 1);
    EXPECT_EQ(kKinPartDrawOrder[kKinSlots - 1], 6);
    EXPECT_STREQ(kKinPageNames[2], "ll");
}

}   // namespace kinpartatlas_test
