// Morph lattices: the stored record, the spline, cells and fractions, channels and the current grid.
#include <gtest/gtest.h>

#include "base/e_endian.h"
#include "graphics/e_morphlattice.h"
#include "model_builders.h"

namespace morphlattice_test {

using modeltest::Bytes;
using modeltest::LatticeRecord;

// Frame 0 a regular grid with points at (x, y, z) x `step`; frame f > 0 moved by (f, 0, 0).
Bytes Grid(u32 n, u32 frames, f32 step = 1.0f, u32 id = 10)
{
    return LatticeRecord(id, n, n, n, frames, [step](u32 f, u32 x, u32 y, u32 z) {
        return EVector3{ f32(x) * step + f32(f), f32(y) * step, f32(z) * step };
    });
}

EMorphLattice Read(const Bytes& record)
{
    EMorphLattice l;
    EXPECT_EQ(l.ReadFromMemory(record.data(), u32(record.size())), record.size());
    return l;
}

TEST(MorphLatticeTest, TheHermiteBasisAndTheSplineMeetTheirEnds)
{
    struct Case {
        f32 t;
        f32 h[4];
    } cases[] = { { 0.0f, { 1, 0, 0, 0 } }, { 1.0f, { 0, 1, 0, 0 } }, { 0.5f, { 0.5f, 0.5f, 0.125f, -0.125f } } };
    for (const Case& c : cases) {
        f32 h[4];
        EMorphLattice::HermiteBasis(c.t, h);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(h[i], c.h[i]) << "t " << c.t << " h" << i;
    }
    EMorphLattice l;
    const f32 p[4] = { 3.0f, -2.0f, 7.0f, 40.0f };
    EXPECT_FLOAT_EQ(l.EvaluateSpline(p, 0.0f), -2.0f);
    EXPECT_FLOAT_EQ(l.EvaluateSpline(p, 1.0f), 7.0f);
    // Tangents P1 - P0 = -5 and P3 - P2 = 33: h0 P1 + h1 P2 + h2 m1 + h3 m2 at 0.5.
    EXPECT_FLOAT_EQ(l.EvaluateSpline(p, 0.5f), 0.5f * -2.0f + 0.5f * 7.0f + 0.125f * -5.0f - 0.125f * 33.0f);
}

TEST(MorphLatticeTest, ARecordStoresPointsWithTwelveFractionBitsAndFramesAsOffsets)
{
    const Bytes record = LatticeRecord(0x1234560A, 4, 4, 4, 2, [](u32 f, u32 x, u32, u32) {
        return EVector3{ f == 0 && x == 0 ? 1.5f : 0.25f * f32(x), f == 1 ? 2.0f : -0.5f, 0.0f };
    });
    EXPECT_EQ(record.size(), 152u + 2u * 64u * 12u);
    EMorphLattice l = Read(record);
    EXPECT_EQ(l.GetIdByte(), 0x0A);
    EXPECT_STREQ(l.GetName(), "lattice");
    EXPECT_EQ(l.GetChannelCount(), 1);
    EXPECT_EQ(l.GetPoint(0, 0, 0, 0)->x, 6144) << "1.5 x 4096";
    EXPECT_EQ(l.GetPoint(0, 0, 0, 0)->y, -2048);
    // Frame 1 holds its offset from frame 0: y 2.0 - (-0.5), x 0 - 1.5 at the first point.
    EXPECT_EQ(l.GetPoint(1, 0, 0, 0)->y, 10240);
    EXPECT_EQ(l.GetPoint(1, 0, 0, 0)->x, -6144);
    EXPECT_EQ(l.GetPoint(1, 3, 0, 0)->x, 0);
}

TEST(MorphLatticeTest, RecordsThatDoNotFitOrAreOfAnotherVersionReadNothingFurther)
{
    const Bytes good = Grid(4, 2);
    EMorphLattice l;
    EXPECT_EQ(l.ReadFromMemory(good.data(), u32(good.size() - 1)), 0u) << "one point byte short";
    EXPECT_EQ(l.ReadFromMemory(good.data(), 151), 0u) << "header short";
    const Bytes other = LatticeRecord(1, 4, 4, 4, 2, [](u32, u32, u32, u32) { return EVector3{ 0, 0, 0 }; }, 1);
    EXPECT_EQ(l.ReadFromMemory(other.data(), u32(other.size())), 4u);
    EXPECT_EQ(l.GetChannelCount(), 0);
    EXPECT_FALSE(l.HasCells());
    // Sizes whose product overflows 32 and 64 bits are refused before anything is sized by them.
    for (u32 n : { 0x10000u, 0xFFFFFFFFu }) {
        Bytes huge = good;
        for (u32 at : { 136u, 140u, 144u, 148u })
            EBE::Write32(huge.data() + at, n);
        EXPECT_EQ(l.ReadFromMemory(huge.data(), u32(huge.size())), 0u) << n;
    }
    // An empty grid of many frames would size the weights by the frame count alone.
    Bytes empty = good;
    EBE::Write32(empty.data() + 136, 0);
    EBE::Write32(empty.data() + 148, 0x7FFFFFFF);
    EXPECT_EQ(l.ReadFromMemory(empty.data(), u32(empty.size())), 0u);
    // One frame: the header only, no channels.
    const Bytes single = LatticeRecord(1, 4, 4, 4, 1, [](u32, u32, u32, u32) { return EVector3{ 0, 0, 0 }; });
    EXPECT_EQ(l.ReadFromMemory(single.data(), u32(single.size())), 152u);
    EXPECT_EQ(l.GetChannelCount(), 0);
}

TEST(MorphLatticeTest, FivePointsAnAxisGiveTwoCellsAndTheMaximumLandsInCellOneAtFractionOne)
{
    EMorphLattice l = Read(Grid(5, 2));
    EVector3 fraction;
    u32      cell = 0;
    // Interior points run from 1 to 3 on every axis.
    ASSERT_TRUE(l.FindCell(EVector3{ 3.0f * 4096, 3.0f * 4096, 3.0f * 4096 }, fraction, cell));
    EXPECT_EQ(cell, (1u << 24) + (1u << 16) + 1u);
    EXPECT_FLOAT_EQ(fraction.x, 1.0f);
    ASSERT_TRUE(l.FindCell(EVector3{ 1.0f * 4096, 2.5f * 4096, -100.0f }, fraction, cell));
    EXPECT_EQ(cell, (0u << 24) + (1u << 16) + 0u);
    EXPECT_FLOAT_EQ(fraction.x, 0.0f);
    EXPECT_FLOAT_EQ(fraction.y, 0.5f);
    EXPECT_FLOAT_EQ(fraction.z, 0.0f) << "limited to the bounds";

    EMorphLattice small = Read(Grid(3, 2));
    EXPECT_FALSE(small.FindCell(EVector3{ 0, 0, 0 }, fraction, cell)) << "fewer than 4 points: no cell";
}

TEST(MorphLatticeTest, ChannelsMarkTheLatticeDirtyOnlyWhenTheyChangeAndUpdateMixesTheFrames)
{
    EMorphLattice l = Read(Grid(4, 3));
    l.Update();
    EXPECT_FALSE(l.IsDirty());
    EXPECT_FALSE(l.SetChannel(0, 0.0f)) << "the same value leaves it clean";
    EXPECT_FALSE(l.IsDirty());
    EXPECT_EQ(l.GetPoint(3, 2, 1, 1)->x, 2 * 4096) << "all weights 0: frame 0";

    EXPECT_TRUE(l.SetChannel(1, 0.5f));
    EXPECT_TRUE(l.SetChannel(5, 1.0f)) << "past the channels: the dirty mark";
    l.Update();
    // Frame 2 is frame 0 moved by 2 in x; half of it is 1.
    EXPECT_EQ(l.GetPoint(3, 2, 1, 1)->x, 3 * 4096);
    EXPECT_EQ(l.GetPoint(3, 2, 1, 1)->y, 1 * 4096);
    EXPECT_FALSE(l.SetChannel(1, 0.5f));
}

TEST(MorphLatticeTest, EvaluatingAnUnmovedRegularGridGivesThePointBack)
{
    EMorphLattice l = Read(Grid(5, 2));
    l.Update();
    EVector3 fraction, out;
    u32      cell = 0;
    const EVector3 p{ 1.75f * 4096, 2.5f * 4096, 3.0f * 4096 };
    ASSERT_TRUE(l.FindCell(p, fraction, cell));
    ASSERT_TRUE(l.Evaluate(cell, fraction, out));
    EXPECT_NEAR(out.x, p.x, 0.01f);
    EXPECT_NEAR(out.y, p.y, 0.01f);
    EXPECT_NEAR(out.z, p.z, 0.01f);
    EXPECT_FALSE(l.Evaluate((2u << 24), fraction, out)) << "a cell past the grid";
}

} // namespace morphlattice_test
