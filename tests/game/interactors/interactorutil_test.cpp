// The cursor tools' shared arithmetic, with real lot cameras framed to look along a world axis.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "camera/lotcameratuning.h"
#include "interactors/interactorutil.h"
#include "simulator/core/tilelocation.h"
#include "threads/e_frameclock.h"

namespace interactorutil_test {

using namespace InteractorUtil;

// Puts one lot camera for player 0 in front of the cursor functions. The frame time and the tuning
// records outlive a test, so they are copied before each case and written back afterwards;
// otherwise a case that sets a frame time of 0.25 would change the speeds of whatever test runs
// next.
class CursorMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFrameTime = EFrameClock::sFrameTime;
        // ForPlayer and Shared hand out the live records, so the saved members have to be full
        // copies. Only row 0 is kept, matching the player number the camera is built with.
        savedRow = LotCameraTuning::ForPlayer(0);
        savedCursor = CameraCursorTuning::Shared();
    }
    void TearDown() override
    {
        EFrameClock::sFrameTime = savedFrameTime;
        LotCameraTuning::ForPlayer(0) = savedRow;
        CameraCursorTuning::Shared() = savedCursor;
    }
    // The camera 10 tiles behind and above (5, 5), looking along the ground direction (dx, dy).
    void Look(f32 dx, f32 dy)
    {
        // The eye is the focus minus ten times the direction, so (dx, dy) has to be of unit length
        // for the distance to hold: (1, 0) puts the eye at (-5, 5, 8), looking toward +x.
        camera.SetFrame({5.0f - 10.0f * dx, 5.0f - 10.0f * dy, 8.0f}, {5.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    static void ExpectPoint(const EVector3& p, f32 x, f32 y, const char* what)
    {
        EXPECT_NEAR(p.x, x, 1e-5f) << what;
        EXPECT_NEAR(p.y, y, 1e-5f) << what;
    }

    LotCamera camera{0};
    f32 savedFrameTime = 0.0f;
    LotCameraTuning savedRow;
    CameraCursorTuning savedCursor;
};

TEST(CursorSnap, EachModeTruncatesTowardZeroThroughSixteenthsAndKeepsZ)
{
    struct Case {
        EVector3 in;
        s32 mode;
        f32 x, y;
    };
    const Case cases[] = {
        {{-1.7f, 3.2f, 4.0f}, 1, -0.5f, 3.5f}, {{-0.3f, 2.7f, 4.0f}, 1, 0.5f, 2.5f},
        {{2.6f, 5.1f, 4.0f}, 3, 2.0f, 5.5f},   {{2.6f, 5.1f, 4.0f}, 4, 2.5f, 5.0f},
        {{2.6f, 5.1f, 4.0f}, 2, 2.0f, 5.0f},   {{4.9f, 7.2f, 4.0f}, 3, 4.0f, 7.5f},
        {{4.9f, 7.2f, 4.0f}, 0, 4.9f, 7.2f},   {{4.9f, 7.2f, 4.0f}, 9, 4.9f, 7.2f},
    };
    for (const Case& c : cases) {
        EVector3 out{};
        SnapPoint(c.in, &out, c.mode);
        EXPECT_EQ(out.x, c.x) << c.in.x << " mode " << c.mode;
        EXPECT_EQ(out.y, c.y) << c.in.y << " mode " << c.mode;
        EXPECT_EQ(out.z, 4.0f);
    }
    EVector3 same = {2.6f, 5.1f, 1.0f};
    SnapPoint(same, &same, 1);
    EXPECT_EQ(same.x, 2.5f) << "in and out may be one point";
    EXPECT_EQ(same.y, 5.5f);
}

// Directions 0 to 3 move along one axis, 4 to 7 along both. The distance applies to each axis, so
// direction 5 by 2 takes (5, 5) to (7, 7), not 2 tiles along the diagonal. An unknown direction
// such as 9 or -1 leaves x and y but still sets z to 0.
TEST(CursorSnap, OffsetStepsWholeTilesInEightDirectionsAndFlattens)
{
    struct Case {
        s32 direction;
        f32 x, y;
    };
    const Case cases[] = {{0, 3, 5}, {1, 7, 5}, {2, 5, 3}, {3, 5, 7}, {4, 3, 3},
                          {5, 7, 7}, {6, 3, 7}, {7, 7, 3}, {9, 5, 5}, {-1, 5, 5}};
    for (const Case& c : cases) {
        EVector3 p = {5.0f, 5.0f, 3.0f};
        OffsetPoint(c.direction, 2, &p);
        EXPECT_EQ(p.x, c.x) << c.direction;
        EXPECT_EQ(p.y, c.y) << c.direction;
        EXPECT_EQ(p.z, 0.0f) << c.direction;
    }
}

TEST_F(CursorMotionTest, FreeMotionSquaresTheStickCapsTheFrameAndBoostsPastTheThreshold)
{
    EVector3 point = {5.0f, 5.0f, 0.0f};
    Look(1.0f, 0.0f);   // along +x: stick up moves along +x
    EFrameClock::sFrameTime = 1.0f / 60.0f;
    f32 stick[2] = {0.0f, 0.5f};
    MoveCursorFree(&point, stick, &camera, 4.0f);
    // The stick's 0.5 squares to 0.25, times speed 4 and a sixtieth of a second: about 0.0167
    // tiles.
    ExpectPoint(point, 5.0f + 0.25f * 4.0f / 60.0f, 5.0f, "stick up, camera along +x");
    EXPECT_EQ(stick[1], 0.25f) << "the stick is written back squared";

    point = {5.0f, 5.0f, 0.0f};
    Look(0.0f, 1.0f);
    EFrameClock::sFrameTime = 0.25f;   // taken as 0.1
    f32 left[2] = {-0.85f, 0.0f};
    MoveCursorFree(&point, left, &camera, 2.0f);
    // Squaring keeps the sign: -0.85 becomes -0.7225. Times speed 2 and the capped 0.1 s that is
    // 0.1445, and the boost of 1.5 makes it 0.21675. The value written back is the squared one
    // without the boost.
    ExpectPoint(point, 5.0f - 0.21675f, 5.0f, "stick left past the boost threshold, camera along +y");
    EXPECT_FLOAT_EQ(left[0], -0.7225f);

    point = {5.0f, 5.0f, 0.0f};
    f32 still[2] = {0.0f, 0.0f};
    MoveCursorFree(&point, still, nullptr, 2.0f);
    MoveCursorFree(&point, still, &camera, 2.0f);
    ExpectPoint(point, 5.0f, 5.0f, "no camera or a resting stick");
}

// With the camera along +y, stick up steps toward +y and stick right toward +x. The angles 20 and
// 30 lie on either side of 22.5, half of a 45 degree sector, so the first steps straight and the
// second diagonally. The start is snapped before the step: (4.3, 4.6) in mode 2 becomes (4, 4),
// then (4, 3). The mode 3 row ends on its snapped point (3.0, 3.5), without a step to the right.
TEST_F(CursorMotionTest, GridStepsFollowTheStickSectorOrMoveFromCentreToCentre)
{
    Look(0.0f, 1.0f);
    struct Case {
        EVector3 from;
        f32 degrees;   // right of up
        s32 mode;
        f32 x, y;
    };
    const f32 d = 3.14159265f / 180.0f;
    const Case cases[] = {
        {{4.0f, 4.0f, 0.0f}, 40.0f, 2, 5.0f, 5.0f}, {{4.0f, 4.0f, 0.0f}, 15.0f, 2, 4.0f, 5.0f},
        {{4.0f, 4.0f, 0.0f}, 30.0f, 2, 5.0f, 5.0f}, {{4.0f, 4.0f, 0.0f}, 20.0f, 2, 4.0f, 5.0f},
        {{4.3f, 4.6f, 0.0f}, 180.0f, 2, 4.0f, 3.0f},
        {{2.5f, 6.5f, 0.0f}, 180.0f, 1, 2.5f, 5.5f}, {{2.5f, 6.5f, 0.0f}, 45.0f, 1, 3.5f, 7.5f},
        {{3.5f, 3.5f, 0.0f}, 90.0f, 1, 4.5f, 3.5f},  {{3.2f, 3.9f, 0.0f}, 90.0f, 3, 3.0f, 3.5f},
    };
    for (const Case& c : cases) {
        EVector3 p = c.from;
        // Sine goes to x and cosine to y because the angle is measured from stick up toward the
        // right: 90 degrees gives (1, 0).
        const f32 stick[2] = {std::sin(c.degrees * d), std::cos(c.degrees * d)};
        MoveCursorOnGrid(&p, stick, &camera, c.mode);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.degrees << " degrees, mode " << c.mode;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.degrees << " degrees, mode " << c.mode;
    }
    EVector3 p = {2.7f, 6.2f, 0.0f};
    const f32 rest[2] = {0.0f, 0.0f};
    MoveCursorOnGrid(&p, rest, &camera, 1);
    ExpectPoint(p, 2.5f, 6.5f, "a resting stick only snaps");
    // Mode 2 would snap this point to (2, 6), so finding it still at (2.5, 6.5) shows that a null
    // camera returns before the snap as well as before the step.
    MoveCursorOnGrid(&p, rest, nullptr, 2);
    ExpectPoint(p, 2.5f, 6.5f, "no camera: nothing");
}

TEST_F(CursorMotionTest, TheStickHeadingAddsTheCamerasGroundAngleWithinPi)
{
    Look(0.0f, 1.0f);
    const f32 stick[2] = {0.6f, 0.8f};
    f32 angle = 0.0f;
    EXPECT_NEAR(GetStickHeading(stick, &camera, &angle), -0.6435f, 1e-4f);
    // The angle written out is the stick's own, before the camera is added: -2.2143 is the
    // direction of (-0.6, -0.8), the stick negated. Adding the camera's pi/2 gives the returned
    // heading, -0.6435.
    EXPECT_NEAR(angle, -2.2143f, 1e-4f);
    Look(-1.0f, 0.0f);   // the ground angle pi pushes the sum past pi
    for (f32 degrees = -180.0f; degrees <= 180.0f; degrees += 15.0f) {
        const f32 s[2] = {std::cos(degrees * 0.0174533f), std::sin(degrees * 0.0174533f)};
        const f32 heading = GetStickHeading(s, &camera, nullptr);
        EXPECT_LE(heading, 3.1415927f) << degrees;
        EXPECT_GE(heading, -3.1415927f) << degrees;
    }
}

// Tile coordinates swap the point's: the tile's X comes from y and its Y from x. A coordinate that
// falls along the run is taken one lower at both ends, so (1, 4) to (1, 1) gives tiles (3, 1) and
// (0, 1). Ordering swaps the ends and adds that one back, giving (1, 1) and (4, 1), the same as
// for the run drawn the other way.
TEST(WallRuns, RunsBecomeTheirFirstAndLastTilesAndOrderCanonically)
{
    struct Case {
        EVector3 from, to;
        s32 first[2], last[2];
        s32 orderedFirst[2], orderedLast[2];
    };
    const Case cases[] = {
        {{1, 4, 0}, {1, 1, 0}, {3, 1}, {0, 1}, {1, 1}, {4, 1}},
        {{1, 1, 0}, {1, 4, 0}, {1, 1}, {4, 1}, {1, 1}, {4, 1}},
        {{6, 6, 0}, {3, 3, 0}, {5, 5}, {2, 2}, {3, 3}, {6, 6}},
        {{5, 2, 0}, {5, 6, 0}, {2, 5}, {6, 5}, {2, 5}, {6, 5}},
        {{5, 6, 0}, {5, 2, 0}, {5, 5}, {1, 5}, {2, 5}, {6, 5}},
        {{2, 3, 0}, {5, 3, 0}, {3, 2}, {3, 5}, {3, 2}, {3, 5}},
        {{5, 3, 0}, {2, 3, 0}, {3, 4}, {3, 1}, {3, 2}, {3, 5}},
    };
    for (const Case& c : cases) {
        TileLocation first, last;
        WallRunToTiles(c.from, c.to, &first, &last);
        EXPECT_EQ(first.GetX(), c.first[0]) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        EXPECT_EQ(first.GetY(), c.first[1]) << c.from.x << "," << c.from.y;
        EXPECT_EQ(last.GetX(), c.last[0]) << c.from.x << "," << c.from.y;
        EXPECT_EQ(last.GetY(), c.last[1]) << c.from.x << "," << c.from.y;
        EXPECT_EQ(first.GetLevel(), 0);
        OrderWallRun(&first, &last);
        EXPECT_EQ(first.GetX(), c.orderedFirst[0]) << "ordered " << c.from.x << "," << c.from.y;
        EXPECT_EQ(first.GetY(), c.orderedFirst[1]) << "ordered " << c.from.x << "," << c.from.y;
        EXPECT_EQ(last.GetX(), c.orderedLast[0]) << "ordered " << c.from.x << "," << c.from.y;
        EXPECT_EQ(last.GetY(), c.orderedLast[1]) << "ordered " << c.from.x << "," << c.from.y;
    }
}

// The end with the smaller second coordinate goes first. Swapping gives (5, 2) and (2, 5), then
// both ends shift by (-1, +1) to (4, 3) and (1, 6). The shift comes only with a swap, so a run
// already in order keeps its tiles.
TEST(WallRuns, ADiagonalWithFallingSlopeOrdersBySecondAndShifts)
{
    TileLocation a(2, 5, 0), b(5, 2, 0);
    OrderWallRun(&a, &b);
    EXPECT_EQ(a.GetX(), 4);
    EXPECT_EQ(a.GetY(), 3);
    EXPECT_EQ(b.GetX(), 1);
    EXPECT_EQ(b.GetY(), 6);
    TileLocation c(5, 2, 0), d(2, 5, 0);   // already in order: unchanged
    OrderWallRun(&c, &d);
    EXPECT_EQ(c.GetX(), 5);
    EXPECT_EQ(d.GetY(), 5);
}

// The offset is a quarter tile off the wall toward the eye, whichever side that is. The returned
// flag tells the sides apart: false with the eye at x = 0, true at x = 6, for a wall at x = 2.
// Reversing the ends changes neither.
TEST_F(CursorMotionTest, TheWallSideFacesTheCamera)
{
    struct Case {
        EVector3 from, to, eye;
        f32 x;
        bool cameraSide;
    };
    const Case cases[] = {
        {{2, 2, 0}, {2, 5, 0}, {0, 3, 5}, -0.25f, false},
        {{2, 2, 0}, {2, 5, 0}, {6, 3, 5}, 0.25f, true},
        {{2, 5, 0}, {2, 2, 0}, {6, 3, 5}, 0.25f, true},   // the run is ordered first
    };
    for (const Case& c : cases) {
        camera.SetFrame(c.eye, {2.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        // Starting from 9 in each component shows that the zeros in y and z are really written.
        EVector3 out = {9.0f, 9.0f, 9.0f};
        EXPECT_EQ(WallSideOffset(c.from, c.to, &camera, &out), c.cameraSide) << c.eye.x;
        EXPECT_FLOAT_EQ(out.x, c.x) << c.eye.x;
        EXPECT_FLOAT_EQ(out.y, 0.0f);
        EXPECT_EQ(out.z, 0.0f);
        EXPECT_EQ(WallSideOffset(c.from, c.to, &camera, nullptr), c.cameraSide) << "without an out point";
    }
}

// Edge 1 from side 0 becomes 4 and moves both ends against the perpendicular offset; edge 2 from
// side 1 becomes 8 and moves them along it. With offset (0, -1), second coordinate 5 therefore
// goes to 6 or to 4. Diagonals 16 and 32 keep edge and tiles and report a face chosen by the side.
TEST(WallRuns, AFaceOnTheOtherSideMovesTheRunAcrossOrNamesTheDiagonalsFace)
{
    struct Case {
        const char* name;
        s32 from[2], to[2];
        u32 edge;
        s32 side;
        u32 edgeAfter;
        s32 face;                  // -1: not written
        s32 fromAfter[2], toAfter[2];
    };
    const Case cases[] = {
        // A run along the first coordinate (direction 3): the perpendicular offset is (0, -1).
        {"edge 1 seen from side 0", {2, 5}, {6, 5}, 1, 0, 4, -1, {2, 6}, {6, 6}},
        {"edge 2 seen from side 1", {2, 5}, {6, 5}, 2, 1, 8, -1, {2, 4}, {6, 4}},
        {"edge 1 from side 1 stays", {2, 5}, {6, 5}, 1, 1, 1, -1, {2, 5}, {6, 5}},
        {"edge 2 from side 0 stays", {2, 5}, {6, 5}, 2, 0, 2, -1, {2, 5}, {6, 5}},
        {"edge 4 stays", {2, 5}, {6, 5}, 4, 0, 4, -1, {2, 5}, {6, 5}},
        // A run along the second coordinate (direction 1): the perpendicular offset is (+1, 0).
        {"edge 1 from side 0, along the second", {3, 1}, {3, 7}, 1, 0, 4, -1, {2, 1}, {2, 7}},
        {"diagonal 16, side 1", {2, 2}, {5, 5}, 16, 1, 16, 2, {2, 2}, {5, 5}},
        {"diagonal 16, side 0", {2, 2}, {5, 5}, 16, 0, 16, 4, {2, 2}, {5, 5}},
        {"diagonal 32, side 0", {2, 5}, {5, 2}, 32, 0, 32, 3, {2, 5}, {5, 2}},
        {"diagonal 32, side 1", {2, 5}, {5, 2}, 32, 1, 32, 1, {2, 5}, {5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileLocation first(c.from[0], c.from[1], 1), last(c.to[0], c.to[1], 1);
        u32 edge = c.edge;
        // The -1 stays visible when no face is written, which is what the straight edges expect.
        s32 face = -1;
        FlipWallSide(&edge, c.side, &face, &first, &last);
        EXPECT_EQ(edge, c.edgeAfter);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(first.GetX(), c.fromAfter[0]);
        EXPECT_EQ(first.GetY(), c.fromAfter[1]);
        EXPECT_EQ(last.GetX(), c.toAfter[0]);
        EXPECT_EQ(last.GetY(), c.toAfter[1]);
    }
}

// Entries keep the order in which their ids first came, and a count starts at 1, so 0x42, 0x42, 7
// gives two entries with counts 2 and 1.
TEST(CountedIds, AnIdIsAppendedOnceAndThenCounted)
{
    std::vector<CountedId> list;
    CountEntry(&list, 0x42);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 0x42u);
    EXPECT_EQ(list[0].count, 1);
    CountEntry(&list, 0x42);
    CountEntry(&list, 7);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[1].id, 7u);
    EXPECT_EQ(list[1].count, 1);
}

TEST(PlayerCameras, OnlyPlayersZeroAndOneHaveACameraSlot)
{
    LotCamera first(0), second(1);
    LotCameraPair::Instance()->Set(0, &first);
    LotCameraPair::Instance()->Set(1, &second);
    EXPECT_EQ(GetPlayerCamera(0), &first);
    EXPECT_EQ(GetPlayerCamera(1), &second);
    EXPECT_EQ(GetPlayerCamera(2), nullptr);
    EXPECT_EQ(GetPlayerCamera(3), nullptr);
    EXPECT_EQ(GetPlayerCamera(-1), nullptr);
    // The pair holds pointers to this test's local cameras, so its slots are emptied before those
    // go out of scope. An emptied slot then answers null, like a player number outside 0 and 1.
    LotCameraPair::Instance()->Release();
    EXPECT_EQ(GetPlayerCamera(0), nullptr);
}

}  // namespace interactorutil_test
