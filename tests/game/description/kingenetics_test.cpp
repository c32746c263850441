// Genetics: the inheritance draws on a seeded generator, the parts a child may and may not get from a small
// catalogue, and whole children.
#include "description/kingenetics.h"

#include <gtest/gtest.h>

#include "data/e_quickdata.h"
#include "description/kinparts.h"
#include "foundation/random.h"
#include "heap_test_support.h"
#include "kinparts_builders.h"
#include "memory/e_heap.h"
#include "stream_test_support.h"

namespace kingenetics_test {

using namespace kinpartstest;

// The first seed from which a draw of 1..100 gives `r`; the generator is left at that seed.
u32 SeedDrawing(u32 r)
{
    // Tries seeds in order and has no upper limit, so `r` must lie in 1..100 or the search never
    // ends. The test draw advances the generator, which is why the seed is set again before
    // returning.
    for (u32 seed = 1;; ++seed) {
        Random::SetSeed(seed);
        if (Random::Next() % 100 + 1 == r) {
            Random::SetSeed(seed);
            return seed;
        }
    }
}

// The number of draws between two seeds (at most `limit`).
u32 DrawsBetween(u32 from, u32 to, u32 limit = 1000)
{
    // Replays the generator from `from` and counts the steps until its seed equals `to`. A result
    // equal to `limit` means that `to` was not reached. The generator is moved by this, so a test
    // must take its own draws first.
    Random::SetSeed(from);
    for (u32 n = 0; n < limit; ++n) {
        if (Random::GetSeed() == to)
            return n;
        Random::Next();
    }
    return limit;
}

// A catalogue of one gender: `counts` parts of each array word (no model, one texture each), part 0 of every
// category, and part 5 of the lower body unlocked only by a goal.
Gender Catalogue(u32 lower, u32 inner, u32 glasses, u32 hats)
{
    // Glasses, heads and facial features are plain parts without a texture list, while the other
    // categories get one texture. That difference matters to tests that count draws.
    Gender g;
    const auto many = [](u32 n, u32 textureAt) {
        std::vector<Part> parts(n);
        for (Part& p : parts)
            p.List(textureAt, {0x100});
        return parts;
    };
    g.arrays[kLower] = many(lower, 20);
    // The index check keeps small catalogues valid: with five lower bodies or fewer there is no
    // part 5 to lock.
    if (lower > 5)
        g.arrays[kLower][5].Float(52, 3.0f);
    g.arrays[kInner] = many(inner, 12);
    g.arrays[kGlasses] = std::vector<Part>(glasses);
    g.arrays[kHat] = many(hats, 20);
    g.arrays[kHair] = many(3, 24);
    g.arrays[kShoes] = many(10, 12);
    g.arrays[kHead] = std::vector<Part>(2);
    g.arrays[kFacial] = std::vector<Part>(16);
    g.arrays[kBelt] = many(2, 16);
    g.arrays[kArm] = many(2, 24);
    g.arrays[kNecklace] = many(2, 16);
    return g;
}

class KinGeneticsTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
    }
    void TearDown() override
    {
        // The parts were built on the quick data, so they go first and the data is released after
        // them. Tests that never call Open leave both pointers null.
        delete mParts;
        if (mData)
            mData->Release();
    }
    // Builds a catalogue image for one gender, with null for the other, and loads the parts from
    // it. The new objects overwrite the members, so a test that opens a second catalogue must free
    // the first one itself.
    KinParts& Open(const Gender& gender, u32 isMale)
    {
        mData = new ERQuickData();
        streamtest::ByteStream stream(
            quicktest::Resource(CatalogueImage(isMale ? nullptr : &gender, isMale ? &gender : nullptr)));
        mData->Read(&stream, 0);
        mParts = new KinParts(mData);
        EXPECT_TRUE(mParts->Load(isMale));
        return *mParts;
    }
    ERQuickData* mData = nullptr;
    KinParts*    mParts = nullptr;
};

TEST_F(KinGeneticsTest, TheInheritanceDrawsFollowTheirRowsOnTheSeededGenerator)
{
    // One sequence from seed 1, as a child's blend takes them: skin, body type, three morphs, personality.
    Random::SetSeed(1);
    EXPECT_EQ(Random::Next() % 100 + 1, 39u);
    EXPECT_EQ(Random::Next() % 100 + 1, 83u);
    // The two draws above show the values of seed 1, 39 and 83. Seeding again hands the same
    // values to InheritSkin and then InheritBodyType, so the order of the calls below decides
    // which draw each one gets.
    Random::SetSeed(1);
    EXPECT_EQ(KinGenetics::InheritSkin(7, 4), 1) << "39 in row lo 1, hi 4: 1..75 is tone 1";
    EXPECT_EQ(KinGenetics::InheritBodyType(2, 1), 2) << "83 in row lo 1, hi 2: 76..100 is type 2";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(KinGenetics::InheritMorph(0.5f, 2.5f), 0.5f) << i;
    KinDescription d;
    d.aspiration = 4;
    // The return value is the number of the chosen preset. Its five values are copied into the
    // personality, and the aspiration set just above stays 4.
    EXPECT_EQ(KinGenetics::RandomPersonality(d), 3u);
    const u8 expected[5] = {3, 6, 4, 6, 6};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(d.personality[i], expected[i]) << i;
    EXPECT_EQ(d.aspiration, 4) << "the aspiration is not the preset's";

    // The ends of rows: two tone-0 parents give tone 0 up to 99 and tone 4 at 100; body types 2 and 0 give
    // 0 up to 40, 1 up to 60 and 2 above.
    const struct {
        u32 a, b, r, skin;
    } skins[] = {{0, 0, 1, 0}, {0, 0, 99, 0}, {0, 0, 100, 4}, {2, 7, 25, 1}, {2, 7, 26, 2}, {11, 5, 50, 5}};
    for (const auto& c : skins) {
        Random::SetSeed(SeedDrawing(c.r));
        EXPECT_EQ(KinGenetics::InheritSkin(c.a, c.b), c.skin) << c.a << " " << c.b << " r " << c.r;
    }
    const struct {
        u32 a, b, r, type;
    } bodies[] = {{2, 0, 40, 0}, {2, 0, 41, 1}, {2, 0, 60, 1}, {2, 0, 61, 2}, {9, 9, 51, 2}};
    for (const auto& c : bodies) {
        Random::SetSeed(SeedDrawing(c.r));
        EXPECT_EQ(KinGenetics::InheritBodyType(c.a, c.b), c.type) << c.a << " " << c.b << " r " << c.r;
    }
}

TEST_F(KinGeneticsTest, AMorphIsTheSecondParentsFromADrawOf50)
{
    // SeedDrawing counts from 1 and the morph compares the draw modulo 100, which counts from 0,
    // so the two are one apart: 50 here is 49 there. The halves are even, 0..49 and 50..99.
    SeedDrawing(50);   // a draw mod 100 of 49: the first parent's
    EXPECT_EQ(KinGenetics::InheritMorph(0.5f, 2.5f), 0.5f);
    SeedDrawing(51);   // 50: the second parent's
    EXPECT_EQ(KinGenetics::InheritMorph(0.5f, 2.5f), 2.5f);
}

TEST_F(KinGeneticsTest, AChildNeverGetsTheBarePartsOrALockedPart)
{
    {
        // Ten lower bodies give indices 0 to 9, so both the bare part 8 and the locked part 5
        // exist and could be drawn. With a smaller catalogue the checks would pass without testing
        // anything.
        KinParts& parts = Open(Catalogue(10, 4, 1, 1), 1);
        KinDescription d;
        d.InitForGender(1);
        Random::SetSeed(7);
        for (int i = 0; i < 300; ++i) {
            KinGenetics::RandomPart(kKinLowerBody, d, 0, parts);
            EXPECT_NE(d.lowerBody, 8) << "the bare legs of a male";
            EXPECT_NE(d.lowerBody, 5) << "a part unlocked by a goal";
        }
    }
    // Frees the male catalogue before Open replaces the pointers. The order is that of TearDown,
    // the parts before the data they were built on.
    delete mParts;
    mParts = nullptr;
    mData->Release();
    mData = nullptr;
    KinParts& parts = Open(Catalogue(8, 12, 1, 1), 0);
    KinDescription d;
    d.InitForGender(0);
    Random::SetSeed(7);
    bool seen[12] = {};
    for (int i = 0; i < 300; ++i) {
        KinGenetics::RandomPart(kKinInnerTorso, d, 0, parts);
        // These two checks stop the test because the part is used as an index into `seen` on the
        // next lines.
        ASSERT_GE(d.innerLayerTorso, 0);
        ASSERT_LT(d.innerLayerTorso, 12);
        seen[d.innerLayerTorso] = true;
    }
    EXPECT_FALSE(seen[4] || seen[8] || seen[11]) << "a female's bare inner layers";
    // Parts 0 and 10 do turn up, which shows that single parts are left out and that the range is
    // not simply cut short before the first bare one.
    EXPECT_TRUE(seen[0] && seen[10]);
}

TEST_F(KinGeneticsTest, AnOptionalCategoryWithOnlyPartZeroSettlesOnItAfter26Tries)
{
    KinParts& parts = Open(Catalogue(1, 1, 1, 1), 1);
    KinDescription d;
    d.InitForGender(1);
    d.glasses = 3;
    // A draw up to the chance means the category is wanted, and 10 is within 25. Part 0 stands for
    // none, so each try that lands on it is repeated. With nothing else in the catalogue the tries
    // run out and the earlier glasses 3 give way to 0.
    const u32 seed = SeedDrawing(10);   // passes chance 25: glasses wanted
    KinGenetics::RandomPart(kKinGlasses, d, 25, parts);
    EXPECT_EQ(d.glasses, 0);
    EXPECT_EQ(DrawsBetween(seed, Random::GetSeed()), 1u + 26u + 0u) << "the chance, 26 tries, no texture draw";
}

TEST_F(KinGeneticsTest, ACategoryWithoutPartsDrawsNoPartAndTakesPartZero)
{
    Gender g = Catalogue(1, 1, 1, 1);
    // An empty list, unlike one that holds just part 0, leaves nothing to draw from. The chance
    // draw is still taken, so the generator advances by one and the shoes 4 set below are replaced
    // by 0.
    g.arrays[kShoes].clear();
    KinParts& parts = Open(g, 1);
    KinDescription d;
    d.InitForGender(1);
    d.shoes = 4;
    const u32 seed = 99;
    Random::SetSeed(seed);
    KinGenetics::RandomPart(kKinShoes, d, 0, parts);
    EXPECT_EQ(d.shoes, 0);
    EXPECT_EQ(DrawsBetween(seed, Random::GetSeed()), 1u) << "only the chance draw";
}

TEST_F(KinGeneticsTest, AHatDrawnPastTheChanceIsTakenOffAndAWornHatShowsTheHairBottom)
{
    KinParts& parts = Open(Catalogue(1, 1, 1, 3), 1);
    KinDescription d;
    d.InitForGender(1);
    d.hat = 2;
    d.hatTexture = 1;
    d.m_bHairBottomDisplayed = 1;
    // 26 is the first draw past a chance of 25, and 25 further down is the last one within it, so
    // the two halves of the test pin the limit as inclusive. Taking the hat off also clears its
    // texture and the hair bottom flag.
    Random::SetSeed(SeedDrawing(26));
    KinGenetics::RandomPart(kKinHat, d, 25, parts);
    EXPECT_EQ(d.hat, 0);
    EXPECT_EQ(d.hatTexture, 0);
    EXPECT_EQ(d.m_bHairBottomDisplayed, 0u);

    Random::SetSeed(SeedDrawing(25));
    KinGenetics::RandomPart(kKinHat, d, 25, parts);
    EXPECT_GT(d.hat, 0) << "an optional category never takes part 0 when it is drawn";
    EXPECT_EQ(d.m_bHairBottomDisplayed, 1u) << "the hair's bottom model under the hat";
    // The hat is still worn here. Drawing a hair top now would change the hair under it, so
    // RandomPart leaves the part alone even though it is called for that category.
    const s8 hair = d.hair;
    KinGenetics::RandomPart(kKinHairTop, d, 0, parts);
    EXPECT_EQ(d.hair, hair) << "no hair top under a hat";
}

TEST_F(KinGeneticsTest, AChildOfAlienParentsHasTheAlienHeadAndItsParentsMorphs)
{
    KinParts& parts = Open(Catalogue(10, 4, 2, 3), 1);
    KinDescription a, b, child;
    a.InitForGender(1);
    b.InitForGender(0);
    // Both parents count as tone 5, since 11 mod 6 is 5, and their nose morphs are equal. The
    // child's skin and nose are therefore known whichever parent a draw picks.
    a.skinColor = 5;
    b.skinColor = 11;   // 11 mod 6: an elderly alien
    a.morphNose = 2.0f;
    b.morphNose = 2.0f;
    // Hat 7 lies outside the catalogue of three hats. The second child below starts without it, so
    // the equal hats at the end show that what the child held before does not leak into the
    // result.
    child.hat = 7;
    Random::SetSeed(1234);
    const u32 preset = KinGenetics::MakeChild(a, b, child, 1, parts);
    EXPECT_LT(preset, KinGenetics::kPresets);
    // The gender comes from the argument and not from a parent: one parent is male and the other
    // female.
    EXPECT_EQ(child.isMale, 1u);
    EXPECT_EQ(child.skinColor, 5);
    EXPECT_EQ(child.head, 1);
    EXPECT_EQ(child.morphNose, 2.0f);
    EXPECT_NE(child.lowerBody, 8);
    EXPECT_NE(child.shoes, 9);
    EXPECT_EQ(child.aspiration, 0);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(child.personality[i], KinGenetics::kPersonalityPresets[preset][i]);
    // The same seed makes the same child.
    KinDescription again;
    // The generator is the only source of chance, so setting the seed again repeats the whole
    // sequence. An added or dropped draw inside MakeChild would change the children that a given
    // seed produces.
    Random::SetSeed(1234);
    KinGenetics::MakeChild(a, b, again, 1, parts);
    EXPECT_EQ(again.skinColor, child.skinColor);
    EXPECT_EQ(again.lowerBody, child.lowerBody);
    EXPECT_EQ(again.hat, child.hat);
    EXPECT_EQ(again.belt, child.belt);
    EXPECT_EQ(again.bodyType, child.bodyType);
}

} // namespace kingenetics_test
