// Wall piece selection: end masks, piece indices and model ids, rotations, openings and the plain model of a
// piece, on a room manager's walls.
#include "walls_fixture.h"

#include <numbers>

namespace walltest {
namespace wallselection_test {

// Asks the piece selection for models directly, on walls from a room manager, without loading a
// lot. SelectPiece works out what meets the two ends of a face, a mask that MaskToPiece turns into
// an index; ChooseModel takes that index into the plain, diagonal or opening table and gives the
// rotation. For openings it consults the opening source, callbacks that the tests answer from one
// static, so InstallAnswer has to run before the choice.
constexpr f32 kPi = std::numbers::pi_v<f32>;

class WallPieceTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        MakeLot(16, 16);
    }
    u32 Choose(s32 x, s32 y, u32 edge, u32 side = 0, f32* rotation = nullptr)
    {
        // A local copy, since ChooseModel may rewrite a pattern in the walls it is given.
        TileWalls walls = WallsAt(x, y);
        // No orientation has this rotation, so a value left unwritten is noticed.
        f32 r = 99.0f;
        const u32 id = WallPiece::ChooseModel(TileLocation(x, y, 1), walls, edge, side, &r);
        if (rotation)
            *rotation = r;
        return id;
    }
};

TEST(WallPieceMask, EveryMaskHasItsPiece)
{
    // For a face on edge 1, bits 1 and 2 mean a joined end at y-minus and y-plus, bits 4 and 8 a
    // free one. Mask 9 is joined at y-minus and free at y-plus: piece 7. Masks such as 5 or 10,
    // which call one end both joined and free, give piece 0.
    const u32 pieces[16] = {0, 2, 3, 1, 4, 0, 8, 0, 5, 7, 0, 0, 6, 0, 0, 0};
    for (u32 mask = 0; mask < 16; ++mask)
        EXPECT_EQ(WallPiece::MaskToPiece(mask), pieces[mask]) << mask;
}

TEST_F(WallPieceTest, AFaceWhoseNeighbourHasWallsOnBothEndsShowsTheJoinedPiece)
{
    AddWall(8, 3, TileWalls::kEdge1);
    AddWall(7, 3, TileWalls::kEdge2);
    AddWall(7, 3, TileWalls::kEdge8);
    f32 rotation = 1.0f;
    EXPECT_EQ(WallPiece::SelectPiece(0, TileLocation(8, 3, 1), WallsAt(8, 3)), 1u) << "mask 3";
    EXPECT_EQ(Choose(8, 3, TileWalls::kEdge1, 0, &rotation), 0xB1F46D33u);
    EXPECT_EQ(rotation, 0.0f);
}

TEST_F(WallPieceTest, OneJoinedEndAndOneFreeEndShowPieceEight)
{
    AddWall(8, 3, TileWalls::kEdge1);
    // Edge 8 of (7, 3) meets the y-plus end, bit 2. Nothing meets the y-minus end, bit 4, so the
    // mask is 6.
    AddWall(7, 3, TileWalls::kEdge8);
    EXPECT_EQ(WallPiece::SelectPiece(0, TileLocation(8, 3, 1), WallsAt(8, 3)), 8u) << "mask 6";
    EXPECT_EQ(Choose(8, 3, TileWalls::kEdge1), 0xC2341803u);
}

TEST_F(WallPieceTest, AFenceBesideAWallEndLeavesTheEndFree)
{
    AddWall(8, 3, TileWalls::kEdge1);
    AddWall(7, 3, TileWalls::kEdge2, 13);
    AddWall(8, 2, TileWalls::kEdge1, 12);   // a fence continuing the line does not continue the wall either
    EXPECT_EQ(WallPiece::SelectPiece(0, TileLocation(8, 3, 1), WallsAt(8, 3)), 6u) << "mask 12";
    // Writing the edge again with pattern 1 makes the fence a wall. The y-minus end is now joined,
    // bit 1, and the y-plus end still free, bit 8: 9 in place of 12.
    AddWall(7, 3, TileWalls::kEdge2, 1);
    EXPECT_EQ(WallPiece::SelectPiece(0, TileLocation(8, 3, 1), WallsAt(8, 3)), 7u) << "mask 9 once it is solid";
}

TEST_F(WallPieceTest, AStraightWallContinuingAtBothEndsShowsPieceZero)
{
    for (s32 y = 2; y <= 4; ++y)
        AddWall(8, y, TileWalls::kEdge1);
    EXPECT_EQ(Choose(8, 3, TileWalls::kEdge1), WallPiece::kPlainWallModels[0]);
    EXPECT_EQ(Choose(8, 2, TileWalls::kEdge1), WallPiece::kPlainWallModels[4]) << "free y-minus end: mask 4";
    EXPECT_EQ(Choose(8, 4, TileWalls::kEdge1), WallPiece::kPlainWallModels[5]) << "free y-plus end: mask 8";
}

TEST_F(WallPieceTest, EachOrientationTurnsByMinusAQuarterTurnPerStep)
{
    // The rows run through orientations 0 to 7, and the rotation is that number times minus a
    // quarter turn. It is not reduced to one turn: edge 16 on side 2 gives -2 pi, not 0.
    const struct {
        u32 edge, side;
        f32 rotation;
    } cases[] = {
        {1, 0, 0.0f}, {2, 0, -kPi / 2}, {4, 0, -kPi}, {8, 0, -3 * kPi / 2},
        {16, 2, -2 * kPi}, {32, 1, -5 * kPi / 2}, {16, 4, -3 * kPi}, {32, 3, -7 * kPi / 2},
    };
    for (const auto& c : cases) {
        AddWall(5, 5, c.edge);
        f32 rotation = 0.0f;
        Choose(5, 5, c.edge, c.side, &rotation);
        EXPECT_FLOAT_EQ(rotation, c.rotation) << c.edge << " side " << c.side;
    }
}

TEST_F(WallPieceTest, ATileWithADiagonalTakesTheDiagonalTable)
{
    AddWall(5, 5, TileWalls::kDiagonal32);
    EXPECT_EQ(Choose(5, 5, TileWalls::kDiagonal32, 1), WallPiece::kDiagonalWallModels[6]) << "a lone diagonal";
    // A diagonal continuing past the corner (x, y) through (x - 1, y - 1).
    AddWall(4, 4, TileWalls::kDiagonal32);
    // Orientation 5 is diagonal 32 on side 1. Alone it had two free ends, mask 12; the
    // continuation takes one away and leaves 8, which is piece 5.
    EXPECT_EQ(WallPiece::SelectPiece(5, TileLocation(5, 5, 1), WallsAt(5, 5)), WallPiece::MaskToPiece(8));
}

// Openings: what the objects of the tile answer, through the opening source.
struct Answer {
    WallPiece::OpeningAnswer answer;
    u32                      given = 0xFFFF;
};
Answer sAnswer;

void InstallAnswer(WallPiece::OpeningAnswer::Result result, u32 kind)
{
    // A fresh Answer puts given back to 0xFFFF, which the tests read as no value handed over.
    // object points at sAnswer itself, so the second callback can cast it back and store the
    // value.
    sAnswer = Answer{};
    sAnswer.answer.result = result;
    sAnswer.answer.kind = kind;
    sAnswer.answer.object = &sAnswer;
    WallPiece::SetOpeningSource({[](const TileLocation&, u32, bool) { return sAnswer.answer; },
                                 [](void* object, u32 value) { static_cast<Answer*>(object)->given = value; }});
}

TEST_F(WallPieceTest, AnOpeningWithoutAnObjectShowsThePlainPieceOfItsIndex)
{
    AddWall(8, 3, TileWalls::kEdge1, 3);   // a lone face: piece 6
    // Held here instead of going through Choose, because the pattern that ChooseModel leaves in
    // the copy is checked too.
    TileWalls walls = WallsAt(8, 3);
    f32 rotation = 0.0f;
    EXPECT_EQ(WallPiece::ChooseModel(TileLocation(8, 3, 1), walls, 1, 0, &rotation), WallPiece::kPlainWallModels[6]);
    EXPECT_EQ(walls.GetEdgePattern(1), 3u) << "a tile without objects keeps its pattern";

    InstallAnswer(WallPiece::OpeningAnswer::kNoOpening, 0);
    EXPECT_EQ(WallPiece::ChooseModel(TileLocation(8, 3, 1), walls, 1, 0, &rotation), WallPiece::kPlainWallModels[6]);
    EXPECT_EQ(walls.GetEdgePattern(1), 1u) << "objects without an opening: the copy reads as a plain wall";
    EXPECT_EQ(WallsAt(8, 3).GetEdgePattern(1), 3u) << "the lot's walls are untouched";
    EXPECT_EQ(sAnswer.given, 0xFFFFu);
}

TEST_F(WallPieceTest, AnOpeningObjectChoosesTheRowOfItsKind)
{
    AddWall(8, 3, TileWalls::kEdge1, 5);
    InstallAnswer(WallPiece::OpeningAnswer::kFound, 2);
    EXPECT_EQ(Choose(8, 3, 1), WallPiece::kOpeningWallModels[2].ids[6]);
    EXPECT_EQ(sAnswer.given, 0u) << "the row's opening value is handed to the object";

    // kOpeningKinds is the first kind past the rows, the edge case of the range check.
    InstallAnswer(WallPiece::OpeningAnswer::kFound, WallPiece::kOpeningKinds);
    EXPECT_EQ(Choose(8, 3, 1), WallPiece::kPlainWallModels[6]) << "a kind beyond the rows";
    EXPECT_EQ(sAnswer.given, 0xFFFFu);
}

TEST_F(WallPieceTest, AWideOpeningResetsItsPatternOnlyWhileTheGateIsSet)
{
    AddWall(8, 3, TileWalls::kEdge1, 22);
    InstallAnswer(WallPiece::OpeningAnswer::kFound, 3);
    EXPECT_EQ(Choose(8, 3, 1), WallPiece::kWideOpeningWallModels[3].ids[6]);
    EXPECT_EQ(sAnswer.given, 2u);

    InstallAnswer(WallPiece::OpeningAnswer::kNoOpening, 0);
    // One copy serves both calls: it must still hold 22 when the second starts, or that call would
    // not test the reset.
    TileWalls walls = WallsAt(8, 3);
    f32 rotation = 0.0f;
    EXPECT_EQ(WallPiece::ChooseModel(TileLocation(8, 3, 1), walls, 1, 0, &rotation), WallPiece::kPlainWallModels[6]);
    EXPECT_EQ(walls.GetEdgePattern(1), 22u) << "gate clear";
    gGameFlowFlags.wideOpeningReset = 1;
    WallPiece::ChooseModel(TileLocation(8, 3, 1), walls, 1, 0, &rotation);
    EXPECT_EQ(walls.GetEdgePattern(1), 1u) << "gate set";
}

TEST(WallPiecePlain, PlainModelForAnswersThePlainPieceOfAnOpeningAndKeepsOtherIds)
{
    // Opening ids map back by column: entry p of a row gives plain piece p, tried on one row of
    // each opening table. Plain and diagonal ids come back unchanged.
    for (u32 p = 0; p < WallPiece::kPieces; ++p) {
        EXPECT_EQ(WallPiece::PlainModelFor(WallPiece::kPlainWallModels[p]), WallPiece::kPlainWallModels[p]);
        EXPECT_EQ(WallPiece::PlainModelFor(WallPiece::kDiagonalWallModels[p]), WallPiece::kDiagonalWallModels[p]);
        EXPECT_EQ(WallPiece::PlainModelFor(WallPiece::kOpeningWallModels[1].ids[p]), WallPiece::kPlainWallModels[p]);
        EXPECT_EQ(WallPiece::PlainModelFor(WallPiece::kWideOpeningWallModels[9].ids[p]), WallPiece::kPlainWallModels[p]);
    }
    EXPECT_EQ(WallPiece::PlainModelFor(0x12345678u), 0x12345678u);
}

} // namespace walltest

} // namespace wallselection_test
