// Seam welding: which vertices of two models meet, where they meet, the normal they take, the 16-bit layout,
// and the models that are left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model_test_support.h"

using namespace modeltest;

namespace rmodel_weld_test {

constexpr u8 kWeldable = 1u << 1;     // option bit 1: option word 3

// Each model a test makes through Model() is kept in `models` and destroyed in TearDown, so the
// cases never call Destroy themselves. The static helpers read the vertex streams back straight
// from the loaded model, which shows what WeldSeams wrote in place.
class WeldTest : public ModelTest {
protected:
    void TearDown() override
    {
        // The models go before the base fixture is torn down, while what it set up for them still
        // stands.
        for (ERModel* model : models)
            model->Destroy();
        ModelTest::TearDown();
    }

    // A model of one sub-model whose one entry is `entry`.
    ERModel* Model(const Bytes& entry, u8 optionBits = kWeldable, f32 scale = 1.0f, bool shorts = false)
    {
        ModelSpec spec;
        spec.bones = { -1 };
        spec.entries = { { entry } };
        spec.optionBits = optionBits;
        spec.scale = scale;
        spec.shortPositions = shorts ? 1 : 0;
        ERModel* model = ReadModel(spec);
        EXPECT_NE(model, nullptr);
        models.push_back(model);
        return model;
    }

    // Model() builds one sub-model with one entry, so index 0 at each level reaches the only
    // vertex block. A spec with more blocks would need these helpers widened.
    static const ESubModelBlock& StreamOf(ERModel* model) { return model->GetSubModel(0).GetGroup(0).GetBlock(0); }

    static EVector3 At(ERModel* model, u32 vertex)
    {
        // A vertex takes four floats: x, y, z and a pad, so vertex 1 starts at float 4.
        const f32* p = static_cast<const f32*>(StreamOf(model).positions) + 4 * vertex;
        return EVector3{ p[0], p[1], p[2] };
    }

    // Returns the pad as well, so a case can check that a weld leaves the fourth short at 0x7777.
    // Use it only on streams filled by Shorts(), since the block's pointer carries no element
    // type.
    static std::vector<s16> ShortsAt(ERModel* model, u32 vertex)
    {
        const s16* p = static_cast<const s16*>(StreamOf(model).positions) + 4 * vertex;
        return { p[0], p[1], p[2], p[3] };
    }

    static std::vector<int> NormalAt(ERModel* model, u32 vertex)
    {
        // The bytes are read as signed, because a normal component runs from -127 to 127; the
        // fourth byte is the pad, 0x55.
        const s8* n = reinterpret_cast<const s8*>(StreamOf(model).normals) + 4 * vertex;
        return { n[0], n[1], n[2], n[3] };
    }

    static void ExpectAt(ERModel* model, u32 vertex, f32 x, f32 y, f32 z)
    {
        const EVector3 p = At(model, vertex);
        EXPECT_FLOAT_EQ(p.x, x) << vertex;
        EXPECT_FLOAT_EQ(p.y, y) << vertex;
        EXPECT_FLOAT_EQ(p.z, z) << vertex;
    }

    std::vector<ERModel*> models;
};

TEST_F(WeldTest, TwoNearVerticesMeetHalfwayWithTheNormalOfA)
{
    ERModel* a = Model(Floats({ 1.0f, 0.0f, 0.0f }, { 0, 0, 127 }));
    ERModel* b = Model(Floats({ 1.0f, 0.02f, 0.0f }, { 127, 0, 0 }));
    // The gap of 0.02 is below 0.05, so both go to y = (0 + 0.02) / 2 = 0.01.
    a->WeldSeams(b, 0.05f);
    ExpectAt(a, 0, 1.0f, 0.01f, 0.0f);
    ExpectAt(b, 0, 1.0f, 0.01f, 0.0f);
    EXPECT_EQ(NormalAt(a, 0), (std::vector<int>{ 0, 0, 127, 0x55 })) << "the pads are left alone";
    EXPECT_EQ(NormalAt(b, 0), (std::vector<int>{ 0, 0, 127, 0x55 }));
    EXPECT_FLOAT_EQ(static_cast<const f32*>(StreamOf(b).positions)[3], 777.0f);
}

TEST_F(WeldTest, VerticesMeetOnlyWhenStrictlyCloserThanTheDistanceOverTheScaleOfA)
{
    struct Case {
        const char* what;
        f32         distance;
        f32         scale;
        f32         gap;
        bool        welded;
    } cases[] = {
        { "distance 0 moves nothing, not even a coincident vertex", 0.0f, 1.0f, 0.0f, false },
        { "within the distance", 0.05f, 1.0f, 0.02f, true },
        { "exactly at the distance", 0.04f, 1.0f, 0.04f, false },
        { "A's scale 2 halves the distance", 0.05f, 2.0f, 0.03f, false },
        { "A's scale 2, within half the distance", 0.05f, 2.0f, 0.02f, true },
        { "a scale of 0 is no scale", 0.05f, 0.0f, 0.02f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only A carries the scale under test and B keeps 1. With scale 2 the limit is 0.05 / 2 =
        // 0.025, so a gap of 0.03 stays open and one of 0.02 closes; scale 0 leaves the limit at
        // 0.05.
        ERModel* a = Model(Floats({ 0.0f, 0.0f, 0.0f }, { 0, 0, 127 }), kWeldable, c.scale);
        ERModel* b = Model(Floats({ c.gap, 0.0f, 0.0f }, { 127, 0, 0 }));
        a->WeldSeams(b, c.distance);
        ExpectAt(a, 0, c.welded ? c.gap / 2 : 0.0f, 0.0f, 0.0f);
        ExpectAt(b, 0, c.welded ? c.gap / 2 : c.gap, 0.0f, 0.0f);
        // The normal settles the coincident case: with a gap of 0 the positions read the same
        // welded or not, but B's x component would drop from 127 to 0 had it taken A's normal.
        EXPECT_EQ(NormalAt(b, 0)[0], c.welded ? 0 : 127);
    }
}

TEST_F(WeldTest, SixteenBitCoordinatesAreStoredRoundedHalfAwayFromZero)
{
    // Pairs 1 apart meet at -2.5 and 2.5.
    ERModel* a = Model(Shorts({ -2, 10, 0, 2, 20, 0 }), kWeldable, 1.0f, true);
    ERModel* b = Model(Shorts({ -3, 10, 0, 3, 20, 0 }), kWeldable, 1.0f, false);
    // The two pairs lie 10 apart in y, far beyond the distance of 2, so each vertex meets just its
    // own partner.
    a->WeldSeams(b, 2.0f);
    EXPECT_EQ(ShortsAt(a, 0), (std::vector<s16>{ -3, 10, 0, 0x7777 }));
    EXPECT_EQ(ShortsAt(b, 0), (std::vector<s16>{ -3, 10, 0, 0x7777 })) << "B is read and written in A's layout";
    EXPECT_EQ(ShortsAt(a, 1), (std::vector<s16>{ 3, 20, 0, 0x7777 }));
    EXPECT_EQ(ShortsAt(b, 1), (std::vector<s16>{ 3, 20, 0, 0x7777 }));

    struct Case {
        f32 value;
        s16 stored;
    } cases[] = {
        { -2.5f, -3 }, { 2.5f, 3 }, { -2.4f, -2 }, { 0.49f, 0 }, { -0.5f, -1 },
        { 70000.0f, s16(70000 - 65536) },      // the low 16 bits
        { 1e20f, -1 },                         // beyond 32 bits: the largest value's low bits
    };
    s16                 stored[4] = { 0, 0, 0, 0x7777 };
    ERModel::WeldItem   item{ stored, nullptr, 0 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Writing and reading take the layout from the model passed in, here A with its 16-bit
        // positions, so a bare four-short buffer can stand in for a stream. 70000 keeps 70000 -
        // 65536 = 4464; 1e20 is held at 0x7FFFFFFF, whose low half 0xFFFF reads as -1.
        ERModel::WriteVertexPosition(*a, item, EVector3{ c.value, -c.value, 0.0f });
        EXPECT_EQ(stored[0], c.stored);
        EVector3 back;
        ERModel::ReadVertexPosition(back, *a, item);
        EXPECT_EQ(back.x, f32(c.stored));
    }
    // Checked after all the values: no write touched the fourth short.
    EXPECT_EQ(stored[3], 0x7777);
}

TEST_F(WeldTest, ModelsThatMayNotBeWeldedAreLeftAlone)
{
    struct Case {
        const char* what;
        u8          optionsA;
        u8          optionsB;
    } cases[] = {
        { "neither", 0, 0 },
        { "only A", kWeldable, 0 },
        { "only B", 0, kWeldable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same geometry and distance as the pair that welds in the first case, so the option
        // bits alone decide the outcome here.
        ERModel* a = Model(Floats({ 1.0f, 0.0f, 0.0f }, { 0, 0, 127 }), c.optionsA);
        ERModel* b = Model(Floats({ 1.0f, 0.02f, 0.0f }, { 127, 0, 0 }), c.optionsB);
        a->WeldSeams(b, 0.05f);
        ExpectAt(a, 0, 1.0f, 0.0f, 0.0f);
        ExpectAt(b, 0, 1.0f, 0.02f, 0.0f);
        EXPECT_EQ(NormalAt(b, 0)[0], 127);
    }
    ERModel* a = Model(Floats({ 1.0f, 0.0f, 0.0f }));
    a->WeldSeams(nullptr, 0.05f);
    ExpectAt(a, 0, 1.0f, 0.0f, 0.0f);
}

TEST_F(WeldTest, AVertexOfBWithoutANeighbourInAStaysEvenNearOtherVerticesOfB)
{
    ERModel* a = Model(Floats({ 0.0f, 0.0f, 0.0f }));
    ERModel* b = Model(Floats({ 0.02f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.53f, 0.0f, 0.0f }));
    // B's last two vertices are 0.03 apart, within the distance, but A's vertex is about 0.5 away.
    // A weld has to start from a neighbour in A.
    a->WeldSeams(b, 0.05f);
    ExpectAt(a, 0, 0.01f, 0.0f, 0.0f);
    ExpectAt(b, 0, 0.01f, 0.0f, 0.0f);
    ExpectAt(b, 1, 0.5f, 0.0f, 0.0f);
    ExpectAt(b, 2, 0.53f, 0.0f, 0.0f);
}

TEST_F(WeldTest, NeighboursOfBothModelsMoveTogetherAndAMovedVertexIsNotMovedAgain)
{
    // b1 (0.04) takes a1 (0) to 0.02. b2 (-0.02) then lies near the moved a1 and near a2 (-0.06): only a2
    // counts and moves, to the mean of a2 and b2.
    ERModel* a = Model(Floats({ 0.0f, 0.0f, 0.0f, -0.06f, 0.0f, 0.0f }));
    ERModel* b = Model(Floats({ 0.04f, 0.0f, 0.0f, -0.02f, 0.0f, 0.0f }));
    // The order of B's vertices matters: were -0.02 handled first, a1 (0.02 away) and a2 (0.04
    // away) would both count. Had the moved a1 counted for b2, A's side would be (0.02 - 0.06) / 2
    // = -0.02 and the meeting point -0.02 instead of -0.04.
    a->WeldSeams(b, 0.05f);
    ExpectAt(a, 0, 0.02f, 0.0f, 0.0f);
    ExpectAt(b, 0, 0.02f, 0.0f, 0.0f);
    ExpectAt(a, 1, -0.04f, 0.0f, 0.0f);
    ExpectAt(b, 1, -0.04f, 0.0f, 0.0f);

    // Two vertices of B near one of A: B's side is their mean, and all three meet.
    ERModel* c = Model(Floats({ 1.0f, 0.0f, 0.0f }));
    ERModel* d = Model(Floats({ 1.0f, 0.03f, 0.0f, 1.0f, 0.01f, 0.0f }));
    // B's side is (0.03 + 0.01) / 2 = 0.02, and halfway to A's 0 is 0.01. A plain mean of the
    // three vertices would give 0.0133, so each model weighs the same however many vertices it
    // brings.
    c->WeldSeams(d, 0.05f);
    for (ERModel* model : { c, d })
        ExpectAt(model, 0, 1.0f, 0.01f, 0.0f);
    ExpectAt(d, 1, 1.0f, 0.01f, 0.0f);
}

TEST_F(WeldTest, TheNormalIsTheNormalisedMeanOfTheNormalsOfA)
{
    // A's two neighbours point along x and y: the mean, normalised, is (0.7071, 0.7071, 0), stored truncated.
    ERModel* a = Model(Floats({ 0.0f, 0.0f, 0.0f, 0.01f, 0.0f, 0.0f }, { 127, 0, 0, 0, 127, 0 }));
    ERModel* b = Model(Floats({ 0.005f, 0.0f, 0.0f }, { 0, 0, 127 }));
    ERModel* bare = Model(Floats({ 2.02f, 0.0f, 0.0f }));
    ERModel* c = Model(Floats({ 2.0f, 0.0f, 0.0f, 2.01f, 0.0f, 0.0f }, { 127, 0, 0, 0, 127, 0 }));
    a->WeldSeams(b, 0.05f);
    // 0.7071 * 127 = 89.8, which truncation stores as 89; rounding would give 90.
    for (u32 v = 0; v < 2; ++v)
        EXPECT_EQ(NormalAt(a, v), (std::vector<int>{ 89, 89, 0, 0x55 })) << v;
    EXPECT_EQ(NormalAt(b, 0), (std::vector<int>{ 89, 89, 0, 0x55 }));
    // A's side averages (0 + 0.01) / 2 = 0.005, just where B's vertex already lies, so only its
    // normal changes.
    ExpectAt(b, 0, 0.005f, 0.0f, 0.0f);

    // A stream of B without normals still moves: to the mean of A's side (2.005) and B's (2.02).
    c->WeldSeams(bare, 0.05f);
    ExpectAt(bare, 0, 2.0125f, 0.0f, 0.0f);
    // A's own normals are still averaged and written when B has none to receive them.
    EXPECT_EQ(NormalAt(c, 1), (std::vector<int>{ 89, 89, 0, 0x55 }));
}

} // namespace rmodel_weld_test
