// The body-parts catalogue over small quick-data images: models and textures by category and style, the
// detail rule, skin names, tattoos, the belt tables, the fixed tables, unlock ids, a missing gender record and
// images whose arrays do not fit.
#include "description/kinparts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/e_quickdata.h"
#include "heap_test_support.h"
#include "kinparts_builders.h"
#include "stream_test_support.h"
#include "text/e_crc.h"

namespace kinparts_test {

using namespace kinpartstest;

// Plants distinct numbers at known offsets of small records, packs the records into an image, and
// checks that KinParts answers with the right ones. Female() and Male() describe the records, the
// fixture reads the image into an ERQuickData that it owns, and a test wraps this object in a
// KinParts. Load selects the record, 0 for female and 1 for male, and has to come before the
// queries. Absent parts, indices out of range and missing records are expected to answer 0 or
// false.
u32 Id(const char* name) { return ECrc32::OfIdentifier(name); }

// Female: one hair part, one inner, middle and outer layer, a lower body, shoes, a hat, a belt and four
// tattoos of regions 2, 0, 2, 1. Male: the same inner layer and belts.
Gender Female()
{
    Gender g;
    // The first five words are the models of hair categories 2 to 6, so five categories share this
    // one record. The texture and mask lists run in parallel: hairTexture 1 picks hair_tex1 and
    // 0x1B1.
    g.arrays[kHair] = {Part()
                           .Word(0, Id("hair_top"))
                           .Word(4, Id("hair_bottom"))
                           .Word(8, Id("hair_acc1"))
                           .Word(12, Id("hair_acc2"))
                           .Word(16, Id("hair_acc3"))
                           .Word(20, 0x1F0)
                           .List(24, {Id("hair_tex0"), Id("hair_tex1")})
                           .List(28, {0x1B0, 0x1B1})
                           .Float(36, 12.0f)};
    // Sleeve models are scattered: style 3 is the word at 4, style 2 at 60 and style 1 at 64,
    // while 56 holds torso style 1. The long sleeve's mask is expected to be 0x250 from offset 32,
    // so reading 0x235 at 24 instead fails. The bytes at 44 give sleeve availability for each of
    // the three torso textures.
    g.arrays[kInner] = {Part()
                            .Word(0, 0x200)
                            .Word(4, 0x201)
                            .Word(8, 0x2F0)
                            .List(12, {0x210, 0x211, 0x212})
                            .List(16, {0x220, 0x221, 0x222})
                            .List(20, {0x230})
                            .List(24, {0x235})
                            .List(28, {0x240})
                            .List(32, {0x250})
                            .List(36, {0x260})
                            .List(40, {0x270})
                            .ByteList(44, {1, 0, 0xFF})
                            .Word(56, 0x202)
                            .Word(60, 0x203)
                            .Word(64, 0x204)};
    Part middle;
    // Torso style n has its model at offset 4 * n, so style 5 is the word at 20 and answers 0x305.
    // The collars follow at 24.
    for (u32 style = 0; style < 6; ++style)
        middle.Word(4 * style, 0x300 + style);
    middle.Word(24, 0x310).Word(28, 0x311).Word(32, 0x320).Word(36, 0x321).Word(40, 0x322).Byte(48, 1);
    middle.List(52, {0x330, 0x331, 0x332}).List(60, {0x340}).List(68, {0x350}).List(76, {0x360}).List(84, {0x370});
    g.arrays[kMiddle] = {middle};
    // Styles do not follow the offsets: torso style 0 reads 0x401 and style 1 reads 0x400, while
    // sleeve style 3 reads 0x420 and style 2 reads 0x421. Collar styles 2 and 3 sit apart at 76
    // and 80.
    g.arrays[kOuter] = {Part()
                            .Word(0, 0x400)
                            .Word(4, 0x401)
                            .Word(8, 0x410)
                            .Word(12, 0x411)
                            .Word(16, 0x420)
                            .Word(20, 0x421)
                            .Byte(29, 1)
                            .List(32, {0x430})
                            .List(40, {0x440})
                            .List(48, {0x450})
                            .List(56, {0x460})
                            .Word(76, 0x412)
                            .Word(80, 0x413)
                            .Byte(85, 1)
                            .List(88, {0x470})
                            .Byte(97, 1)};
    g.arrays[kLower] = {Part().Word(0, 0x500).Word(4, 0x501).List(20, {0x510, 0x511}).List(28, {0x520})};
    g.arrays[kShoes] = {Part().Word(0, 0x600).Word(4, 0x601).List(12, {0x610})};
    // Part 0 is a blank record that still counts, so there are two hats and the one with models
    // has index 1. Its word at 4 stays 0, which leaves style 1 without a model.
    g.arrays[kHat] = {Part(), Part().Word(0, 0x700).Word(8, 0x702).List(20, {0x710}).Float(32, 3.0f)};
    g.arrays[kBelt] = {Part().Word(0, 0x800).Word(4, 0x801).Word(8, 0x802).List(16, {0x810})};
    g.arrays[kFacial] = {Part().Word(0, 0xF00).List(16, {0xF10, 0xF11})};
    // Record i holds texture 0x900 + i, icon 0x910 + i and unlock value i, so record 2 is 0x902,
    // 0x912 and 2.0. The two records of region 2 have one of region 0 between them, which tells an
    // index within a region from an index into the array.
    for (u32 i = 0; i < 4; ++i) {
        const u32 regions[4] = {2, 0, 2, 1};
        g.arrays[kTattoo].push_back(Part().Word(0, 0x900 + i).Word(4, 0x910 + i).Word(8, regions[i]).Float(16, f32(i)));
    }
    return g;
}

// The inner layer equals the female one, so a different sleeve answer, as for the bare arm, comes
// from the gender and not from the record. The other arrays hold blank parts; 13 middle and 21
// outer parts make 12 and 20 the last valid indices in the belt test.
Gender Male()
{
    Gender g;
    g.arrays[kInner] = Female().arrays[kInner];
    g.arrays[kBelt] = {Part(), Part(), Part()};
    g.arrays[kMiddle] = std::vector<Part>(13);
    g.arrays[kOuter] = std::vector<Part>(21);
    return g;
}

class KinPartsTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    // A test's KinParts objects are locals of its body and are gone by now, so the data they point
    // at can be released. The hooks are global: without the reset, the editor option set by one
    // test would carry over into the next.
    void TearDown() override
    {
        for (ERQuickData* data : mData)
            data->Release();
        SetKinDescriptionHooks({});
    }
    // The returned pointer is borrowed: the object stays in mData until TearDown, so a caller must
    // not release it. The bytes are read at once, so an image has to be altered before it is
    // passed in.
    ERQuickData* Data(const Area& image)
    {
        ERQuickData* data = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(image));
        data->Read(&stream, 0);
        mData.push_back(data);
        return data;
    }
    ERQuickData* Both()
    {
        const Gender female = Female(), male = Male();
        return Data(CatalogueImage(&female, &male));
    }
    // What second and third mean depends on the category. second is the hair bottom flag for 2 to
    // 6, the sleeve for 8 and the collar for 10 and 13; third is the sleeve for 11 and 14.
    // Style(0, 0, 3) thus asks an outer layer for sleeve style 3.
    static KinPartStyle Style(s32 style, s32 second = 0, s32 third = 0, u8 texture = 0)
    {
        KinPartStyle s;
        s.textureIndex = texture;
        s.style = style;
        s.second = second;
        s.third = third;
        return s;
    }

    std::vector<ERQuickData*> mData;
};

TEST_F(KinPartsTest, OnlyTheDrawnHairCategoryAnswersAModel)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    // With bottom 0, styles 0, 1, 2 and 3 go to categories 2, 4, 5 and 6. With bottom 1, category
    // 3 answers for both styles tried, 0 and 3. The other four categories must give 0, or two hair
    // pieces would be drawn at once.
    struct Case {
        s32 style;
        s32 bottom;
        u32 answering;   // the one category of 2..6 with a model
        u32 model;
    } cases[] = {
        {3, 0, 6, Id("hair_acc3")}, {3, 1, 3, Id("hair_bottom")}, {2, 0, 5, Id("hair_acc2")},
        {0, 0, 2, Id("hair_top")},  {1, 0, 4, Id("hair_acc1")},   {0, 1, 3, Id("hair_bottom")},
    };
    for (const Case& c : cases)
        for (u32 category = 2; category <= 6; ++category)
            EXPECT_EQ(parts.GetModel(category, 0, Style(c.style, c.bottom)), category == c.answering ? c.model : 0u)
                << "style " << c.style << " bottom " << c.bottom << " category " << category;
}

TEST_F(KinPartsTest, ClothingModelsByStyle)
{
    KinParts female(Both());
    ASSERT_TRUE(female.Load(0));
    KinParts male(Both());
    ASSERT_TRUE(male.Load(1));
    // The bare arm, sleeve style 0, is a constant per gender and not a word of the record. A 0 is
    // expected both for a blank word, such as outer sleeve style 1, and for a style number past
    // the range, such as middle torso style 6. Category 23 needs style 1 and category 24 needs
    // second 1 to show a belt model.
    struct Case {
        const KinParts* parts;
        u32             category;
        KinPartStyle    style;
        u32             model;
    } cases[] = {
        {&female, 8, Style(0, 0), KinParts::kFemaleBareArm},
        {&male, 8, Style(0, 0), KinParts::kMaleBareArm},
        {&female, 8, Style(0, 1), 0x204},
        {&female, 8, Style(0, 2), 0x203},
        {&female, 8, Style(0, 3), 0x201},
        {&female, 7, Style(1), 0x202},
        {&female, 7, Style(2), 0},
        {&female, 9, Style(5), 0x305},
        {&female, 9, Style(6), 0},
        {&female, 10, Style(0, 1), 0x310},   // collar style 1 takes the collar at offset 24
        {&female, 10, Style(0, 0), 0x311},
        {&female, 11, Style(0, 0, 0), 0},
        {&female, 11, Style(0, 0, 1), 0x322},
        {&female, 11, Style(0, 0, 3), 0x320},
        {&female, 12, Style(0), 0x401},
        {&female, 12, Style(1), 0x400},
        {&female, 13, Style(0, 2), 0x412},
        {&female, 13, Style(0, 3), 0x413},
        {&female, 14, Style(0, 0, 1), 0},
        {&female, 14, Style(0, 0, 2), 0x421},
        {&female, 14, Style(0, 0, 3), 0x420},
        {&female, 15, Style(1), 0x501},
        {&female, 16, Style(0), 0x600},
        {&female, 17, Style(0), 0},
        {&female, 17, Style(1), 0x601},
        {&female, 22, Style(0), 0x800},
        {&female, 23, Style(0, 1), 0},
        {&female, 23, Style(1), 0x801},
        {&female, 24, Style(1, 0), 0},
        {&female, 24, Style(0, 1), 0x802},
        {&female, 18, Style(0), 0xF00},
        {&female, 0, Style(0), 0},   // no glasses at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parts->GetModel(c.category, 0, c.style), c.model)
            << "category " << c.category << " style " << c.style.style << "/" << c.style.second << "/" << c.style.third;
    EXPECT_EQ(female.GetModel(15, 1, Style(0)), 0u) << "part index not below the count";
    EXPECT_EQ(female.GetModel(15, -1, Style(0)), 0u);
    EXPECT_EQ(female.GetModel(26, 0, Style(0)), 0u);
}

TEST_F(KinPartsTest, TexturesAndMasksFollowTheDescription)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    // Rows with an empty setter test the default description. The lower body list has entries 0
    // and 1, so indices 2 and -1 must answer 0 and not a neighbouring value. Torso style 1 and
    // collar style 1 of the outer layer both read the hood list at offset 88.
    struct Case {
        u32  category;
        void (*set)(KinDescription&);
        u32  texture, mask;
    } cases[] = {
        {7, [](KinDescription& d) { d.innerLayerTexture = 1; }, 0x211, 0x221},
        {8, [](KinDescription&) {}, 0x230, 0x250},   // the long sleeve reads the rolled-up sleeve's masks
        {8, [](KinDescription& d) { d.innerLayerSleeveStyle = 2; }, 0x240, 0x250},
        {8, [](KinDescription& d) { d.innerLayerSleeveStyle = 1; }, 0x260, 0x270},
        {8, [](KinDescription& d) { d.innerLayerSleeveStyle = 0; }, 0, 0},   // bare arm: no texture
        {9, [](KinDescription& d) { d.midLayerTorsoStyle = 2; }, 0x330, 0},
        {9, [](KinDescription& d) { d.midLayerTorsoStyle = 4; }, 0x340, 0},
        {10, [](KinDescription&) {}, 0, 0},
        {11, [](KinDescription& d) { d.midLayerSleeveStyle = 2; }, 0x360, 0},
        {12, [](KinDescription&) {}, 0x430, 0},
        {12, [](KinDescription& d) { d.outerLayerTorsoStyle = 1; }, 0x470, 0},   // a hood
        {13, [](KinDescription& d) { d.outerLayerCollarStyle = 1; }, 0x470, 0},
        {13, [](KinDescription&) {}, 0, 0},
        {14, [](KinDescription&) {}, 0x450, 0},
        {15, [](KinDescription& d) { d.lowerBodyTexture = 1; }, 0x511, 0},
        {15, [](KinDescription& d) { d.lowerBodyTexture = 2; }, 0, 0},    // outside the list
        {15, [](KinDescription& d) { d.lowerBodyTexture = -1; }, 0, 0},
        {17, [](KinDescription&) {}, 0, 0},                               // no boot top shown
        {17, [](KinDescription& d) { d.bootTopDisplayed = 1; }, 0x610, 0},
        {18, [](KinDescription& d) { d.facialFeature = 0; }, 0xF10, 0},   // always the first entry
        {19, [](KinDescription& d) { d.hat = 1; }, 0x710, 0},
        {22, [](KinDescription&) {}, 0x810, 0},
        {23, [](KinDescription&) {}, 0, 0},
        {2, [](KinDescription& d) { d.hairTexture = 1; }, Id("hair_tex1"), 0x1B1},
        {1, [](KinDescription&) {}, 0, 0},
    };
    for (const Case& c : cases) {
        KinDescription d;
        c.set(d);
        EXPECT_EQ(parts.GetTexture(c.category, d), c.texture) << "category " << c.category;
        EXPECT_EQ(parts.GetReflectionMask(c.category, d), c.mask) << "category " << c.category;
    }
}

TEST_F(KinPartsTest, GameAssetsTakeTheSuffixedIds)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    KinDescription d;
    d.hairTexture = 1;
    const u32 top = parts.GetModel(2, 0, Style(0));
    EXPECT_EQ(top, Id("hair_top"));
    parts.SetGameAssets(1);
    EXPECT_EQ(parts.GetModel(2, 0, Style(0)), Id("hair_top_LOD"));
    // The hash can be continued from a finished id: hashing _LOD with the id of hair_top as start
    // value equals hashing hair_top_LOD in one go. A suffixed id can therefore be derived from a
    // stored number without knowing the name.
    EXPECT_EQ(parts.GetModel(2, 0, Style(0)), ECrc32::OfIdentifier("_LOD", top));
    EXPECT_EQ(parts.GetTexture(2, d), Id("hair_tex1_GAME"));
    // Zero has to be recognised before the suffix is added, since hashing _LOD onto 0 could turn a
    // missing model into a nonzero id.
    EXPECT_EQ(parts.GetModel(2, 0, Style(7)), 0u) << "no model stays 0";
    EXPECT_EQ(parts.GetTattooTexture(0, 0), ECrc32::OfIdentifier("_GAME", 0x901));
    EXPECT_EQ(parts.GetIcon(2, 0), 0x1F0u) << "icons as stored";

    // The editor's option does the same at the editor's detail.
    parts.SetGameAssets(0);
    KinDescriptionHooks hooks;
    // The object's own flag is back at 0, so the suffixes below come from this hook alone. Once
    // the hook answers 0 the plain ids return, without a new Load.
    hooks.gameAssetsInEditor = [] { return 1u; };
    SetKinDescriptionHooks(hooks);
    EXPECT_EQ(parts.GetModel(2, 0, Style(0)), Id("hair_top_LOD"));
    EXPECT_EQ(parts.GetTexture(2, d), Id("hair_tex1_GAME"));
    hooks.gameAssetsInEditor = [] { return 0u; };
    SetKinDescriptionHooks(hooks);
    EXPECT_EQ(parts.GetModel(2, 0, Style(0)), Id("hair_top"));
}

TEST_F(KinPartsTest, SkinTextureNamesByToneBodyTypeAndPage)
{
    KinParts female(Both()), male(Both());
    female.Load(0);
    male.Load(1);
    // A name is am or af, the page code, the tone, then _buff and _old where they apply. Tones 7,
    // 8 and 9 are the old forms of 1, 2 and 3, so a male with tone 8 and body type 2 gives
    // am_sk_brown_buff_old. Alien takes no _buff, tones 11 and 12 are both pale without _old, and
    // -4 falls back to caucasian. Page 5 gives lr and page -2 gives ul.
    struct Case {
        const KinParts* parts;
        s32             tone, bodyType, page;   // page -1: the whole skin
        const char*     name;
    } cases[] = {
        {&male, 3, 2, -1, "am_sk_darkbrown_buff"}, {&female, 9, 0, -1, "af_sk_darkbrown_old"},
        {&male, 5, 2, -1, "am_sk_alien"},          {&female, 11, 2, -1, "af_sk_pale_buff"},
        {&female, 12, 0, -1, "af_sk_pale"},        {&male, 8, 2, -1, "am_sk_brown_buff_old"},
        {&male, -4, 0, -1, "am_sk_caucasian"},     {&male, 1, 2, 5, "am_lr_asian_buff"},
        {&female, 0, 0, -2, "af_ul_caucasian"},    {&female, 7, 1, 1, "af_ur_asian_old"},
    };
    for (const Case& c : cases) {
        char name[64];
        if (c.page == -1) {
            c.parts->GetSkinTextureName(c.tone, c.bodyType, name, sizeof name);
            EXPECT_EQ(c.parts->GetSkinTextureId(c.tone, c.bodyType), Id(c.name));
        } else {
            c.parts->GetSkinPageTextureName(c.tone, c.bodyType, c.page, name, sizeof name);
            EXPECT_EQ(c.parts->GetSkinPageTextureId(c.tone, c.bodyType, c.page), Id(c.name));
        }
        EXPECT_STREQ(name, c.name);
    }
    male.SetGameAssets(1);
    EXPECT_EQ(male.GetSkinTextureId(3, 2), Id("am_sk_darkbrown_buff_GAME"));
}

TEST_F(KinPartsTest, TattoosAreListedPerRegionInRecordOrder)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    EXPECT_EQ(parts.GetTattooRecordCount(), 4u);
    EXPECT_EQ(parts.GetTattooCount(2), 2u);
    EXPECT_EQ(parts.GetTattooCount(0), 1u);
    EXPECT_EQ(parts.GetTattooCount(1), 1u);
    EXPECT_EQ(parts.GetTattooTexture(2, 0), 0x900u);
    EXPECT_EQ(parts.GetTattooTexture(2, 1), 0x902u) << "item 1 of region 2 is record 2";
    EXPECT_EQ(parts.GetTattooIcon(2, 1), 0x912u);
    EXPECT_EQ(parts.GetTattooUnlockId(2, 1), 2u);
    EXPECT_EQ(parts.GetTattooTexture(1, 0), 0x903u);
    for (s32 region : {3, -1, 7}) {
        EXPECT_EQ(parts.GetTattooCount(region), 0u) << region;
        EXPECT_EQ(parts.GetTattooTexture(region, 0), 0u) << region;
        EXPECT_EQ(parts.GetTattooIcon(region, 0), 0u) << region;
        EXPECT_EQ(parts.GetTattooUnlockId(region, 0), 0u) << region;
    }
    EXPECT_EQ(parts.GetTattooTexture(2, 2), 0u) << "item not below the count";
}

TEST_F(KinPartsTest, BeltTablesOfEachGender)
{
    KinParts female(Both()), male(Both());
    female.Load(0);
    male.Load(1);
    // Gender, layer, part, style and belt decide together. For male middle part 5, belt 0 is
    // covered in styles 1 and 4 but not in 0, and belt 2 is not covered in style 1. The female
    // rows that answer true use parts 3 and 11 with belt 2, although Female() has one record of
    // each, so those answers do not hang on the record counts.
    struct Case {
        const KinParts* parts;
        bool            outer;
        s32             part, style, belt;
        bool            covers;
    } cases[] = {
        {&male, false, 5, 1, 0, true},   {&male, false, 5, 4, 0, true},  {&male, false, 5, 0, 0, false},
        {&male, false, 12, 5, 1, true},  {&male, false, 12, 1, 1, false}, {&male, false, 1, 3, 0, true},
        {&male, false, 5, 1, 2, false},  {&male, true, 4, 1, 2, false},   {&male, true, 4, 1, 0, true},
        {&male, true, 4, 0, 0, false},   {&male, true, 20, 1, 0, true},   {&male, true, 21, 1, 0, false},
        {&female, true, 3, 1, 2, true},  {&female, true, 3, 0, 0, false}, {&female, false, 11, 3, 2, true},
        {&female, false, 22, 0, 0, false}, {&male, false, 19, 0, 0, false}, {&male, false, 1, 6, 0, false},
        {&male, false, -1, 0, 0, false}, {&male, true, 4, 2, 0, false},
    };
    for (const Case& c : cases) {
        const bool covers = c.outer ? c.parts->OuterLayerCoversBelt(c.part, c.style, c.belt)
                                    : c.parts->MiddleLayerCoversBelt(c.part, c.style, c.belt);
        EXPECT_EQ(covers, c.covers) << (c.outer ? "outer " : "middle ") << c.part << " style " << c.style
                                    << " belt " << c.belt << " male " << c.parts->IsMale();
    }
}

TEST_F(KinPartsTest, FlagAndAvailabilityQueriesAnswerFalseOutOfRange)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    EXPECT_TRUE(parts.GetSleeveStyleAvailable(8, 0, 0));
    EXPECT_FALSE(parts.GetSleeveStyleAvailable(8, 0, 1));
    EXPECT_TRUE(parts.GetSleeveStyleAvailable(8, 0, 2)) << "any nonzero byte";
    EXPECT_FALSE(parts.GetSleeveStyleAvailable(8, 0, 3)) << "beyond the texture count";
    EXPECT_FALSE(parts.GetSleeveStyleAvailable(8, 1, 0)) << "beyond the part count";
    EXPECT_FALSE(parts.GetSleeveStyleAvailable(7, 0, 0)) << "not a sleeve";
    EXPECT_FALSE(parts.GetSleeveStyleAvailable(11, 0, 0)) << "the middle part has no availability list";
    EXPECT_TRUE(parts.HidesMusicPlayer(0));
    EXPECT_FALSE(parts.LeavesTorsoUncovered(0));
    EXPECT_TRUE(parts.IsTorsoHood(0, 1));
    EXPECT_FALSE(parts.IsTorsoHood(0, 0));
    EXPECT_TRUE(parts.IsCollarHood(0, 1));
    EXPECT_TRUE(parts.ArmAccessoryShowsOverLongSleeve(11, 0));
    EXPECT_FALSE(parts.ArmAccessoryShowsOverLongSleeve(14, 0));
    EXPECT_FALSE(parts.ArmAccessoryShowsOverLongSleeve(9, 0));
    // Index 1 is the first past the single part. Apart from LeavesTorsoUncovered, these calls
    // answer true at index 0, so the false comes from the index.
    for (s32 index : {1, -1, 200}) {
        EXPECT_FALSE(parts.HidesMusicPlayer(index)) << index;
        EXPECT_FALSE(parts.LeavesTorsoUncovered(index)) << index;
        EXPECT_FALSE(parts.IsTorsoHood(index, 1)) << index;
        EXPECT_FALSE(parts.IsCollarHood(index, 1)) << index;
        EXPECT_FALSE(parts.ArmAccessoryShowsOverLongSleeve(11, index)) << index;
    }
    EXPECT_FALSE(parts.IsTorsoHood(0, 2));
    EXPECT_FALSE(parts.IsCollarHood(0, 4));
    EXPECT_FALSE(parts.IsCollarHood(0, -1));
}

TEST_F(KinPartsTest, CountsIconsAndUnlockIds)
{
    KinParts parts(Both());
    ASSERT_TRUE(parts.Load(0));
    EXPECT_EQ(parts.GetPartCount(19), 2u);
    EXPECT_EQ(parts.GetPartCount(2), 1u);
    EXPECT_EQ(parts.GetPartCount(6), 1u);
    EXPECT_EQ(parts.GetPartCount(0), 0u);
    EXPECT_EQ(parts.GetPartCount(26), 0u);
    EXPECT_EQ(parts.GetTextureCount(7, 0), 3u);
    EXPECT_EQ(parts.GetTextureCount(8, 0), 3u) << "the torso list counts for the sleeve";
    EXPECT_EQ(parts.GetTextureCount(9, 0), 3u) << "the open list";
    EXPECT_EQ(parts.GetTextureCount(15, 0), 2u) << "the long list";
    EXPECT_EQ(parts.GetTextureCount(18, 0), 0u);
    EXPECT_EQ(parts.GetTextureCount(19, 0), 0u);
    EXPECT_EQ(parts.GetIcon(7, 0), 0x2F0u);
    EXPECT_EQ(parts.GetIcon(1, 0), 0u);
    EXPECT_EQ(parts.GetUnlockId(2, 0), 12u) << "a stored 12.0";
    EXPECT_EQ(parts.GetUnlockId(19, 1), 3u);
    EXPECT_EQ(parts.GetUnlockId(19, 2), 0u);
    s32 index = -1;
    // The search compares with the model that the given style would draw, not with each model word
    // of a part. Hat 1 has 0x702 in style 2, so the same id under style 1, where the word is
    // blank, is not found.
    EXPECT_TRUE(parts.FindPartByModel(19, 0x700, Style(0), &index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(parts.FindPartByModel(19, 0x702, Style(2), &index));
    EXPECT_FALSE(parts.FindPartByModel(19, 0x702, Style(1), &index));
}

TEST_F(KinPartsTest, FixedTables)
{
    u32 out[9];
    // 99 marks slots that were not written. With capacity 7, category 15 yields 7, 17 and 16, then
    // 26 as filler up to slot 6, and slots 7 and 8 keep their 99.
    for (u32& slot : out)
        slot = 99;
    KinParts::GetDependentCategories(15, out, 7);
    EXPECT_EQ(std::vector<u32>(out, out + 9), (std::vector<u32>{7, 17, 16, 26, 26, 26, 26, 99, 99}));
    KinParts::GetDependentCategories(1, out, 3);
    // The 26 in slot 3 is left from the first call; with capacity 3 this call stops after slot 2.
    EXPECT_EQ(std::vector<u32>(out, out + 4), (std::vector<u32>{2, 3, 4, 26})) << "never past the capacity";
    out[0] = 99;
    KinParts::GetDependentCategories(1, out, 0);
    EXPECT_EQ(out[0], 99u);
    KinParts::GetDependentCategories(1, nullptr, 7);
    KinParts::GetDependentCategories(30, out, 2);
    EXPECT_EQ(std::vector<u32>(out, out + 2), (std::vector<u32>{26, 26}));

    const std::pair<u32, u32> styles[] = {{14, 3}, {8, 4}, {0, 0}, {9, 6}, {13, 4}, {21, 3}, {2, 4}, {26, 0}};
    for (const auto& [category, count] : styles)
        EXPECT_EQ(KinParts::GetStyleCount(category), count) << category;
    EXPECT_STREQ(KinParts::GetCategoryName(25), "Vest-Scarf");
    EXPECT_STREQ(KinParts::GetCategoryName(0), "Glasses");
    EXPECT_STREQ(KinParts::GetCategoryName(8), "Inner-Layer-Torso-Sleeve");
    EXPECT_STREQ(KinParts::GetCategoryName(26), "");
}

TEST_F(KinPartsTest, WithoutTheGenderRecordEverythingIsAbsent)
{
    const Gender female = Female();
    KinParts parts(Data(CatalogueImage(&female, nullptr)));
    // The gender is kept even though Load fails, so IsMale answers 1 while the catalogue is empty.
    EXPECT_FALSE(parts.Load(1));
    EXPECT_EQ(parts.IsMale(), 1u);
    for (u32 category = 0; category < 26; ++category)
        EXPECT_EQ(parts.GetPartCount(category), 0u) << category;
    s32 index = -1;
    // The bare arm is a constant that needs no record, so a search that ignored the part count
    // would find it here.
    EXPECT_FALSE(parts.FindPartByModel(8, KinParts::kMaleBareArm, Style(0), &index));
    EXPECT_EQ(parts.GetTattooCount(0), 0u);
    EXPECT_FALSE(parts.OuterLayerCoversBelt(4, 1, 0));
    EXPECT_TRUE(parts.Load(0)) << "loading again switches the record";

    KinParts none(nullptr);
    EXPECT_FALSE(none.Load(0));
    EXPECT_EQ(none.GetPartCount(7), 0u);
}

TEST_F(KinPartsTest, AnArrayOrListThatDoesNotFitTheImageCountsAsEmpty)
{
    const Gender female = Female();
    Area image = CatalogueImage(&female, nullptr);
    // The hats' count word, found by the hat's model id two words on: raised beyond the image.
    const Bytes& b = image.bytes;
    // Looks for hat 1's model 0x700, stored big-endian as 00 00 07 00. A hat record takes 36
    // bytes, so 36 back is part 0 and 4 more is the count word: a match at 1000 would give 960.
    // There is no break, so the last match wins.
    u32 hats = 0;
    for (u32 at = 0; at + 4 <= b.size(); at += 4)
        if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0x07 && b[at + 3] == 0x00)
            hats = at - 36 - 4;   // the second hat's first word, one record and the count word back
    ASSERT_NE(hats, 0u);
    ASSERT_EQ(b[hats + 3], 2);
    // 0x10000000 records of 36 bytes need 0x240000000 bytes, more than 32 bits can hold. Even the
    // truncated product, 0x40000000, is far larger than the image.
    quicktest::WriteBE32(image.bytes, hats, 0x10000000);
    KinParts parts(Data(image));
    ASSERT_TRUE(parts.Load(0));
    EXPECT_EQ(parts.GetPartCount(19), 0u);
    EXPECT_EQ(parts.GetModel(19, 1, Style(0)), 0u);
    // The lower body still answers: a count that does not fit empties its own array and leaves the
    // rest of the record usable.
    EXPECT_EQ(parts.GetPartCount(15), 1u);
}

} // namespace kinparts_test
