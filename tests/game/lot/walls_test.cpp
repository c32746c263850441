// The wall set and its pieces, built through the lot level's load from a room manager's walls: runs and their
// breaks, fence runs, wall modes, the per-view cutaway update, per-room flags, fade tunings, piece placement,
// culling, view states and shadow models.
#include "walls_fixture.h"

#include <cmath>
#include <numbers>

#include "graphics/e_camera.h"
#include "math/e_cullvolume.h"
#include "recording_render_device.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"

namespace walltest {
namespace walls_test {

// Puts walls on a room manager, loads them through the lot level and checks the runs, faces and
// fences that come out. The usual order is AddWall, WalledRoom or Paint, then MakeRooms, then
// Load, after which Walls() gives the wall set; tests of single pieces skip the load and build the
// piece directly. Run lists 0, 2 and 3 hold the faces on edges 8, 2 and 1, and fences have a list
// of their own. The active view, fade tuning, flow flags and camera source are shared state, so a
// test that changes one relies on its being put back.
class WallSetTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        // The shaders and models go in before a test calls Load, since faces pick up their models
        // while loading.
        AddPartShaders();
        AddPlainModels();
        MakeLot(12, 12);
    }
    WallSet& Walls()
    {
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and so need a
        // void function.
        EXPECT_NE(lot, nullptr);
        EXPECT_NE(lot->GetWalls(), nullptr);
        return *lot->GetWalls();
    }
    // Gives the face counts in list order, so one comparison checks both where a line breaks and
    // the order of its runs.
    static std::vector<u32> RunLengths(const WallSet& set, u32 list)
    {
        std::vector<u32> out;
        for (const WallRun* run : set.GetRuns(list))
            out.push_back(u32(run->pieces.size()));
        return out;
    }
};

TEST_F(WallSetTest, APerpendicularWallOnTheLineBreaksARunButOnePastTheLineDoesNot)
{
    // Five wall tiles in row 3. The edge-1 wall of (3, 3) stands between x 2 and 3 on the near
    // side, giving tiles 1-2 and 3-5; that of (4, 4) stands between x 3 and 4 on the far side,
    // giving 1-3 and 4-5.
    for (s32 x = 1; x <= 5; ++x)
        AddWall(x, 3, TileWalls::kEdge8);
    AddWall(3, 3, TileWalls::kEdge1);   // on the wall line: breaks the edge-8 run
    AddWall(4, 4, TileWalls::kEdge1);   // past the line: the edge-8 run of row 3 goes on
    MakeRooms();
    Load();
    const WallSet& set = Walls();
    EXPECT_EQ(RunLengths(set, 0), (std::vector<u32>{2, 3}));
    ASSERT_EQ(set.GetRuns(0).size(), 2u);
    const WallRun* second = set.GetRuns(0)[1];
    EXPECT_EQ(second->start.GetX(), 3);
    EXPECT_EQ(second->end.GetX(), 5);
    EXPECT_EQ(second->edge, TileWalls::kEdge8);
    // The far face of the same wall (edge 2 of row 4) breaks at the edge-1 wall of (4, 4).
    EXPECT_EQ(RunLengths(set, 2), (std::vector<u32>{3, 2}));
    EXPECT_EQ(WallSet::sRunCount, u32(set.GetRuns(0).size() + set.GetRuns(1).size() + set.GetRuns(2).size() +
                                      set.GetRuns(3).size()));
    EXPECT_EQ(WallSet::sTileCount, 5u + 5u + 2u + 2u) << "two faces per wall tile";
    EXPECT_EQ(level->wallList.Count(), 14u) << "outdoors on both sides: every face casts its own shadow";
}

TEST_F(WallSetTest, AFenceBetweenWallsBreaksTheRunAndGetsAFenceRunOfItsOwn)
{
    // Pattern 13 makes the middle tile a fence, which leaves wall tiles 1-2 and 4-5 on both sides
    // of the line.
    for (s32 x = 1; x <= 5; ++x)
        AddWall(x, 3, TileWalls::kEdge8, x == 3 ? 13 : 1);
    MakeRooms();
    // The counter is static and outlives a lot, so the test compares against its value before the
    // load.
    const s32 fences = EIFenceWall::sFenceCount;
    Load();
    const WallSet& set = Walls();
    EXPECT_EQ(RunLengths(set, 0), (std::vector<u32>{2, 2}));
    EXPECT_EQ(RunLengths(set, 2), (std::vector<u32>{2, 2}));
    ASSERT_EQ(set.GetRuns(WallSet::kFenceList).size(), 1u) << "the edge-2 side of the fence makes none";
    // The list hands out its runs as WallRun pointers; the cast relies on entries of the fence
    // list being FenceRun objects, which carry the fence piece.
    const FenceRun* fence = static_cast<const FenceRun*>(set.GetRuns(WallSet::kFenceList)[0]);
    ASSERT_NE(fence->fence, nullptr);
    EXPECT_EQ(fence->fence->edge, TileWalls::kEdge8);
    EXPECT_EQ(fence->GetAllOpaque(0), 0u);
    EXPECT_EQ(EIFenceWall::sFenceCount, fences + 1);
    // This ends the life of the wall set too, so set and fence must not be used past this line.
    lot.reset();
    EXPECT_EQ(EIFenceWall::sFenceCount, fences) << "the fence piece went with its run";
}

TEST_F(WallSetTest, ADiagonalFenceMakesOnePiece)
{
    AddWall(4, 4, TileWalls::kDiagonal32, 12);
    MakeRooms();
    Load();
    ASSERT_EQ(Walls().GetRuns(WallSet::kFenceList).size(), 1u);
    // A diagonal fence must leave the diagonal lists empty. The sizes are unsigned, so a sum of 0
    // means that both are 0.
    EXPECT_EQ(Walls().GetRuns(6).size() + Walls().GetRuns(7).size(), 0u);
}

TEST_F(WallSetTest, WallModesSetEveryFaceStandingOrCutAway)
{
    for (s32 x = 2; x <= 4; ++x)
        AddWall(x, 6, TileWalls::kEdge2);
    MakeRooms();
    Load();
    // Three wall tiles with two faces apiece give 6. The pointers are kept through the loops,
    // which works because a mode change alters the faces' state without rebuilding them.
    const std::vector<EIWallPart*> faces = Faces(Walls());
    ASSERT_EQ(faces.size(), 6u);
    for (u32 view = 0; view < 2; ++view) {
        // The mode is applied to the active view, so the view is made active first and the same
        // slot is read afterwards.
        EInstance::SetActiveView(s32(view));
        // Mode 2 comes before both 0 and 1, so these must bring back faces that were cut away, not
        // merely leave standing ones alone.
        for (const u32 mode : {2u, 0u, 2u, 1u}) {
            lot->SetWallMode(mode);
            for (const EIWallPart* face : faces) {
                EXPECT_EQ(face->viewState[view], mode == 2 ? EIWallPart::kCutAway : EIWallPart::kStanding) << mode;
                EXPECT_EQ(face->fade[view], mode == 2 ? 0.0f : 1.0f) << mode;
            }
        }
    }
    // The loops end in mode 1 with view 1 active, so a single step of the cycle must cut away the
    // faces in view 1.
    lot->CycleWallMode();
    EXPECT_EQ(faces[0]->viewState[1], EIWallPart::kCutAway) << "1 -> 2 through the lot level";
}

TEST_F(WallSetTest, RoomFlagsFollowTheFacesOfTheRoomsRuns)
{
    WalledRoom(3, 4, 1);   // a 2 x 2 room 1 with walls all round
    MakeRooms();
    Load();
    gGameFlowFlags.liveMode = 1;
    lot->SetWallMode(0);
    WallSet& set = Walls();
    // Asserted because at(1) below throws if the room has no entry.
    ASSERT_EQ(set.GetRoomRuns().count(1), 1u);
    EXPECT_EQ(set.GetRoomRuns().at(1).size(), 4u) << "one run per side of the room";
    // SetWallMode changes the faces at once, but the room flags are worked out here, for the view
    // passed in. The call therefore has to follow a mode change before the flags are read.
    set.UpdateView(0);
    EXPECT_EQ(set.GetRoomAllOpaque(1, 0), 1u);
    EXPECT_EQ(set.GetRoomEnclosed(1, 0), 0u) << "nothing covers the room";
    EXPECT_EQ(set.GetRoomAllOpaque(7, 0), 0u) << "a room without runs";

    lot->SetWallMode(2);
    set.UpdateView(0);
    EXPECT_EQ(set.GetRoomAllOpaque(1, 0), 0u) << "cut away";
    EXPECT_EQ(set.GetRoomAllOpaque(1, 1), 0u) << "view 1 never updated";

    // The faces stand again, and an update would give 1 as it did above. The flag keeps the 0 left
    // from mode 2, which shows that the call did not recompute it.
    lot->SetWallMode(0);
    gGameFlowFlags.liveMode = 0;
    set.UpdateView(0);
    EXPECT_EQ(set.GetRoomAllOpaque(1, 0), 0u) << "outside live mode nothing is updated";
}

TEST_F(WallSetTest, TheDynamicCutawayFadesFacesInsideTheFadeVolume)
{
    for (s32 x = 2; x <= 4; ++x)
        AddWall(x, 6, TileWalls::kEdge2);
    MakeRooms();
    Load();
    gGameFlowFlags.liveMode = 1;
    // Static so that the lambda can read it without a capture; writing it later switches the
    // camera on for the source already installed.
    static bool camera = false;
    WallSet::SetCameraSource([] { return camera; });
    lot->SetWallMode(1);
    const std::vector<EIWallPart*> faces = Faces(Walls());
    ASSERT_FALSE(faces.empty());
    // WallTest's TearDown does not restore the fade volume, so the test keeps a copy. The checks
    // that follow are EXPECTs, so a failure still reaches the restoring lines at the end.
    const EFadeVolume saved = gFadeVolume;
    gFadeVolume.enabled = 0;
    camera = false;
    // Forces one face into the cutaway as a marker: an update that runs turns it back to standing,
    // one that leaves early keeps it.
    faces[0]->SetViewState(2, 1);
    Walls().UpdateView(0);
    EXPECT_EQ(faces[0]->viewState[0], EIWallPart::kCutAway) << "mode 1 without a camera: nothing updated";
    camera = true;
    Walls().UpdateView(0);
    for (const EIWallPart* face : faces)
        EXPECT_EQ(face->viewState[0], EIWallPart::kStanding) << "a disabled volume fades nothing";

    WallFadeTuning::sActive = &WallFadeTuning::sDirectControl;
    // Near and far are both 0.5, so the range is 0 and the record is not usable. The object is
    // local to the test; TearDown points sActive back at sClassic.
    WallFadeTuning broken("broken", 0, 0.5f, 0.5f);
    WallFadeTuning::sActive = &broken;
    faces[0]->SetViewState(2, 1);
    Walls().UpdateView(0);
    EXPECT_EQ(faces[0]->viewState[0], EIWallPart::kCutAway) << "a record without a range leaves the cutaway off";
    gFadeVolume = saved;
    WallSet::SetCameraSource(nullptr);
}

TEST(WallFadeTunings, TheTwoRecordsHaveTheirRanges)
{
    EXPECT_NEAR(WallFadeTuning::sDirectControl.range, 0.9f, 1e-6f);
    // The reciprocal of the range: 1 / 0.9 is about 1.1111.
    EXPECT_NEAR(WallFadeTuning::sDirectControl.invRange, 1.1111f, 1e-4f);
    EXPECT_NEAR(WallFadeTuning::sClassic.range, 3.21f, 1e-6f);
    EXPECT_STREQ(WallFadeTuning::sClassic.name, "Classic Wall Fade Tunning");
    // Near 1.0 is larger than far 0.5, so far is raised to 1.0 and the range becomes 0. invRange
    // is then set to 0 as well, with no division by zero.
    WallFadeTuning edited("edited", 0, 1.0f, 0.5f);
    EXPECT_EQ(edited.far, 1.0f) << "far is kept at least near";
    EXPECT_EQ(edited.range, 0.0f);
    EXPECT_EQ(edited.invRange, 0.0f);
    EXPECT_FALSE(edited.IsUsable());
}

// ---- Pieces --------------------------------------------------------------------------------------------

TEST(FenceModels, PatternAndEdgeChooseTheFenceModel)
{
    // Pattern and edge are looked up together: 13 gives one model on diagonal 32 and another on
    // edge 8. Where the pair has no fence model, as for 7 on edge 8, the answer is id 0.
    const struct {
        u32 pattern, edge, id;
    } cases[] = {
        {13, 32, 0x53FC260C}, {13, 8, 0x3E9E686E}, {12, 4, 0xD0BFC632}, {12, 16, 0x94A968B0},
        {2, 1, 0xD40A4B23},   {14, 16, 0xBC6B00F6}, {7, 8, 0},         {1, 32, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EIFenceWall::ModelFor(c.pattern, c.edge), c.id) << c.pattern << " on " << c.edge;
}

TEST_F(WallSetTest, SideTilesOfFacesByEdgeAndSide)
{
    // For a straight edge, first is the part's own tile and second the neighbour across the edge:
    // edge 4 of (4, 4) gives (5, 4). For a diagonal both are corner neighbours and side sets their
    // order: 32 gives (3, 5) then (5, 3) on side 3, and the reverse on side 1.
    const struct {
        u32 edge, side;
        s32 first[2], second[2];
    } cases[] = {
        {32, 3, {3, 5}, {5, 3}}, {32, 1, {5, 3}, {3, 5}}, {16, 2, {3, 3}, {5, 5}}, {16, 4, {5, 5}, {3, 3}},
        {1, 0, {4, 4}, {3, 4}},  {2, 0, {4, 4}, {4, 3}},  {4, 0, {4, 4}, {5, 4}},  {8, 0, {4, 4}, {4, 5}},
    };
    for (const auto& c : cases) {
        EIWallPart part;
        part.tile = TileLocation(4, 4, 1);
        part.edge = c.edge;
        part.side = c.side;
        TileLocation first, second;
        part.GetSideTiles(&first, &second);
        EXPECT_EQ(first.GetX(), c.first[0]) << c.edge << "/" << c.side;
        EXPECT_EQ(first.GetY(), c.first[1]) << c.edge << "/" << c.side;
        EXPECT_EQ(second.GetX(), c.second[0]) << c.edge << "/" << c.side;
        EXPECT_EQ(second.GetY(), c.second[1]) << c.edge << "/" << c.side;
        EXPECT_EQ(second.GetLevel(), 1);
    }
}

TEST_F(WallSetTest, AFenceLandsAtItsEdgeWithTheColumnsExchanged)
{
    // The id ModelFor gives for pattern 12 on edge 4, added before the fence is made so that its
    // constructor can find the model.
    AddWallModel(0xD0BFC632);
    Make(2);
    EIFenceWall fence(TileWalls::kEdge4, TileLocation(3, 5, 1), 12);
    ASSERT_NE(fence.GetModel(), nullptr);
    // Tile x and y trade places in the world. Edge 4 of (3, 5) lies on tile x = 4 with its middle
    // at tile y = 5.5, so the translation is 5.5 in world x and 4 in world y.
    const EMatrix4& m = fence.placementMatrix;
    EXPECT_FLOAT_EQ(m.At(3, 0), 5.5f);
    EXPECT_FLOAT_EQ(m.At(3, 1), 4.0f);
    EXPECT_FLOAT_EQ(m.At(3, 2), 0.0f);
    // A quarter turn in tile axes, then the two columns exchanged.
    EXPECT_NEAR(m.At(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(m.At(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(m.At(1, 0), 0.0f, 1e-6f);
    // The rows (1, 0) and (0, -1) have determinant -1: the exchange turns the rotation into a
    // mirroring.
    EXPECT_NEAR(m.At(1, 1), -1.0f, 1e-6f);
    EXPECT_EQ(fence.viewState[0], EIWallPart::kUnset);
    // Unlike a plain EIWallPart, which counts as opaque while its state is unset.
    EXPECT_EQ(fence.IsOpaqueInView(), 0u);
    EXPECT_EQ(fence.level, level) << "added to the lot's level";
    EXPECT_EQ(fence.fadeMode, 1u) << "a fence keeps the level's fading";

    EIFenceWall none(TileWalls::kEdge8, TileLocation(3, 5, 1), 7);
    EXPECT_EQ(none.GetModel(), nullptr);
}

TEST_F(WallSetTest, AFaceLooksAwayFromACameraBehindItsLineWhateverTheFrustumSays)
{
    AddWall(2, 2, TileWalls::kEdge1);
    MakeRooms();
    Load();
    ASSERT_EQ(Faces(Walls()).size(), 2u);
    EIWallPart* face = Walls().GetRuns(3)[0]->pieces[0];   // edge 1 of (2, 2): faces world +y
    EXPECT_FLOAT_EQ(face->worldNormal[0], 0.0f);
    EXPECT_FLOAT_EQ(face->worldNormal[1], 1.0f);
    // The face line is at world y = 2 and the normal points into the face's own tile. worldA lies
    // 0.05 past the line on that side.
    EXPECT_FLOAT_EQ(face->worldOffset, 2.0f);
    EXPECT_EQ(face->fadeMode, 0u) << "the level never fades a face by itself";
    EXPECT_FLOAT_EQ(face->worldA[0], 2.0f);
    EXPECT_FLOAT_EQ(face->worldA[1], 2.05f);
    EViewCamera camera;
    camera.SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    // The face is ahead of this camera, so the frustum alone would keep it. The eye is at y = 1,
    // one unit behind the line at 2, and that culls it.
    camera.SetLookAt(EVector3{2.5f, 1.0f, 1.0f}, EVector3{2.5f, 3.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    EXPECT_EQ(face->IsCulled(&camera), EInstance::kCulled) << "behind the face line, looking at it";
    camera.SetLookAt(EVector3{2.5f, 8.0f, 2.0f}, EVector3{2.5f, 2.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    EXPECT_NE(face->IsCulled(&camera), EInstance::kCulled) << "in front of it";
    // With the eye in front of the line, 8 against 2, the answer must be just that of the frustum
    // test on the bounds.
    EXPECT_EQ(face->IsCulled(&camera), camera.IsBoxCulled(face->GetBounds()));
}

// A piece placed again after its bounds were set (a wall face's and a fence's own placement, then any later
// one) is culled where it stands now.
TEST_F(WallSetTest, APieceMovedAfterItsBoundsWereSetIsCulledWhereItStandsNow)
{
    AddWallModel(0xD0BFC632);
    Make(2);
    EIFenceWall fence(TileWalls::kEdge4, TileLocation(3, 5, 1), 12);
    ASSERT_NE(fence.GetModel(), nullptr);
    EViewCamera camera;
    camera.SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    camera.SetLookAt(EVector3{40.0f, 34.0f, 6.0f}, EVector3{40.0f, 40.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    ASSERT_EQ(fence.IsCulled(&camera) & EInstance::kCulled, EInstance::kCulled) << "at its edge, out of view";
    // A copy, since it is edited and handed back through SetMatrix; culling must then use bounds
    // at the new place.
    EMatrix4 m = fence.placementMatrix;
    m.At(3, 0) = 40.0f;
    m.At(3, 1) = 40.0f;
    fence.SetMatrix(m);
    EXPECT_EQ(fence.IsCulled(&camera) & EInstance::kCulled, 0) << "moved into view";
    // Bounds 0 and 3 are the low and high x. The strips reach 25/64 of a tile to either side of
    // the origin, so the moved box must straddle 40.
    EXPECT_LE(fence.GetBounds()[0], 40.0f);
    EXPECT_GE(fence.GetBounds()[3], 40.0f);
    // Only x goes back. With y still 40 the fence is 35 units to the side of the camera's line of
    // sight.
    m.At(3, 0) = 5.0f;
    fence.SetMatrix(m);
    EXPECT_EQ(fence.IsCulled(&camera) & EInstance::kCulled, EInstance::kCulled) << "moved out of view again";
}

TEST_F(WallSetTest, ViewStatesMoveByModeAndForce)
{
    EIWallPart part;
    EXPECT_EQ(part.viewState[0], EIWallPart::kUnset);
    EXPECT_EQ(part.IsOpaqueInView(), 1u) << "never set counts as opaque";
    // The first argument is a state request, not a wall mode: 1 asks for fading here, while wall
    // mode 1 leaves faces standing. The second is the force flag.
    part.SetViewState(0, 0);
    EXPECT_EQ(part.viewState[0], EIWallPart::kStanding);
    EXPECT_EQ(part.fade[0], 1.0f);
    part.fade[0] = 1.0f;
    part.SetViewState(0, 0);
    EXPECT_EQ(part.viewState[0], EIWallPart::kStanding) << "standing at 1.0: nothing changes";
    part.fade[0] = 0.5f;
    // State 1 takes over the fade it finds, 0.5 here, whereas state 2 below writes 0.
    part.SetViewState(1, 0);
    EXPECT_EQ(part.viewState[0], EIWallPart::kFading);
    EXPECT_EQ(part.fade[0], 0.5f) << "fading keeps the fade";
    EXPECT_EQ(part.IsOpaqueInView(), 0u);
    part.SetViewState(2, 0);
    EXPECT_EQ(part.viewState[0], EIWallPart::kCutAway);
    EXPECT_EQ(part.fade[0], 0.0f);
    EXPECT_EQ(part.IsOpaqueInView(), 0u);
    EXPECT_EQ(part.viewState[1], EIWallPart::kUnset) << "only the active view";
    // Standing again first, so that the 0 that follows comes from the instance's alpha and not
    // from the view state.
    part.SetViewState(0, 1);
    part.SetViewAlpha(0.5f);
    EXPECT_EQ(part.IsOpaqueInView(), 0u) << "a faded instance is not opaque";
}

TEST_F(WallSetTest, ShadowModelsFollowWhichSidesAreOutdoors)
{
    // Opening models show a plain model of their own for the shadow: an object of kind 0 on every tile.
    for (u32 p = 0; p < WallPiece::kPieces; ++p)
        AddWallModel(WallPiece::kOpeningWallModels[0].ids[p]);
    // Installed before Load, because faces choose their models while loading. TearDown clears the
    // source again.
    WallPiece::SetOpeningSource({[](const TileLocation&, u32, bool) {
                                     WallPiece::OpeningAnswer a;
                                     a.result = WallPiece::OpeningAnswer::kFound;
                                     return a;
                                 },
                                 nullptr});
    // Room 1 is tile (5, 5); its edge 1 wall faces outdoors on the other side.
    AddWall(5, 5, TileWalls::kEdge1, 3);
    AddWall(8, 8, TileWalls::kEdge1, 3);   // outdoors on both sides
    Paint(5, 5, 1, 1);
    MakeRooms();
    Load();
    // Both walls stand alone with two free ends, which is mask 12 and piece 6, hence index 6 in
    // both tables.
    const u32 opening = WallPiece::kOpeningWallModels[0].ids[6];
    const u32 plain = WallPiece::kPlainWallModels[6];
    u32 seen = 0;
    // Tile x tells the four faces apart: 5 is inside the room, 4 is the other side of that wall, 8
    // and 7 belong to the wall in the open. room[0] is the room on the face's own side, room[1]
    // the one across the line.
    for (const EIWallPart* face : Faces(Walls())) {
        ASSERT_EQ(face->wallModelId, opening);
        const u32 shadow = face->shadowModel ? face->shadowModel->GetId() : 0;
        if (face->tile.GetX() == 5) {
            EXPECT_EQ(face->room[0], 1);
            EXPECT_EQ(shadow, 0u) << "own side indoors: none";
        } else if (face->tile.GetX() == 4) {
            EXPECT_EQ(face->room[1], 1);
            EXPECT_EQ(shadow, plain) << "outdoors facing indoors: the plain variant";
        } else {
            EXPECT_EQ(shadow, opening) << "outdoors on both sides: its own model";
        }
        ++seen;
    }
    // Without this count an empty face list would pass the loop unchecked.
    EXPECT_EQ(seen, 4u);
    EXPECT_EQ(level->wallList.Count(), 3u) << "pieces with a shadow model join the level's wall list";
}

TEST_F(WallSetTest, FindPieceAnswersTheFaceOfAnEdgeOnATile)
{
    AddWall(6, 2, TileWalls::kEdge4);
    AddWall(6, 3, TileWalls::kEdge4);
    MakeRooms();
    Load();
    // Edge and tile must both match. The tile asked for is the second of two in one line, so
    // finding the line is not enough.
    EIWallPart* piece = Walls().FindPiece(TileWalls::kEdge4, TileLocation(6, 3, 1));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->edge, TileWalls::kEdge4);
    EXPECT_EQ(piece->tile.GetY(), 3);
    EXPECT_EQ(Walls().FindPiece(TileWalls::kEdge4, TileLocation(6, 4, 1)), nullptr);
    EXPECT_EQ(Walls().FindPiece(TileWalls::kEdge8, TileLocation(6, 3, 1)), nullptr);
    EIWallPart* far = Walls().FindPiece(TileWalls::kEdge1, TileLocation(7, 2, 1));
    ASSERT_NE(far, nullptr) << "the far face lies on edge 1 of the neighbour";
    EXPECT_EQ(far->GetFarRoom(), 0);
}

// A recording device that also keeps the opacity each part is drawn at.
class FadeLog : public RecordingRenderDevice {
public:
    // Opacity and blend are remembered here and copied into a part's entry when its draw parameter
    // arrives, so the entry shows the state in force at that moment.
    void SetOpacity(f32 opacity) override
    {
        alpha = opacity;
        RecordingRenderDevice::SetOpacity(opacity);
    }
    void SetBlendEquation(u8 a, u8 b, u8 c, u8 d, u16 value, f32 factor) override
    {
        blend = {a, b, c, d};
        RecordingRenderDevice::SetBlendEquation(a, b, c, d, value, factor);
    }
    void SetFloatOption(u8 which, f32 value) override
    {
        if (which == 0)   // a part's draw starts with its parameter: part k + 1
            drawn.push_back({u32(value) - 1, alpha, blend});
        RecordingRenderDevice::SetFloatOption(which, value);
    }
    struct Part {
        u32                k;
        f32                alpha;
        std::array<u8, 4>  blend;
    };
    std::vector<Part> drawn;
    // Start values that no expected draw has, so a part drawn before its opacity or blend was set
    // stands out.
    f32               alpha = -1.0f;
    std::array<u8, 4> blend = {9, 9, 9, 9};
};

class WallDrawTest : public WallSetTest {
protected:
    // BuildFace has to run before the context is used, as it connects the device. The lot owns the
    // returned face. The part checks make a missing part show up here and not as a shorter draw
    // list later.
    EIWallPart* BuildFace()
    {
        AddWall(2, 2, TileWalls::kEdge1);
        MakeRooms();
        Load();
        EIWallPart* face = Walls().GetRuns(3)[0]->pieces[0];
        EXPECT_NE(face->GetModel(), nullptr);
        for (u32 k = 0; k < EIWallPart::kParts; ++k)
            EXPECT_TRUE(face->HasPart(k)) << k;
        EXPECT_EQ(face->GetSortShaderId(), EIWallPart::kPartIds[0]) << "unpainted: the first group's shader";
        context.device = &device;
        return face;
    }
    std::vector<u32> DrawnParts() const
    {
        std::vector<u32> out;
        for (const FadeLog::Part& p : device.drawn)
            out.push_back(p.k);
        return out;
    }
    FadeLog        device;
    ERenderContext context;
};

TEST_F(WallDrawTest, EachStateDrawsItsPartsAtOnce)
{
    EIWallPart* face = BuildFace();
    // Parts 0 and 4 are drawn in all three states. Of the others, a standing face shows 1 and 3, a
    // cut away one shows 2, and an unset one shows them all.
    const struct {
        u32              mode;   // 255: never set
        std::vector<u32> parts;
    } cases[] = {{255, {0, 1, 2, 3, 4}}, {0, {0, 1, 3, 4}}, {2, {0, 2, 4}}};
    for (const auto& c : cases) {
        if (c.mode != 255)
            face->SetViewState(c.mode, 1);
        else
            face->viewState[0] = EIWallPart::kUnset;   // as made, before any wall mode
        device.drawn.clear();
        face->Draw(&context);
        EXPECT_EQ(DrawnParts(), c.parts) << c.mode;
        EXPECT_EQ(level->GetQueuedCount(), 0u) << c.mode;
    }
}

TEST_F(WallDrawTest, AFadingFaceDrawsThroughTheOrderTableFromPartFourDown)
{
    EIWallPart* face = BuildFace();
    face->SetViewState(1, 1);
    face->fade[0] = 0.5f;
    face->Draw(&context);
    EXPECT_TRUE(device.drawn.empty()) << "queued, not drawn";
    ASSERT_EQ(level->GetQueuedCount(), 1u);
    // DrawFaded is called directly with a record naming the face. The five entries are counted
    // after the flush, so the flush must not add draws to this log.
    EOrderRecord record;
    record.instance = face;
    EIWallPart::DrawFaded(&context, &record);
    level->FlushOrderTable();
    const std::array<u8, 4> translucent = {1, 2, 1, 0}, opaque = {1, 2, 0, 0};
    // A fading face needs the parts of both end states. Parts 0 and 4 belong to standing and cut
    // away alike and stay at 1.0; parts 1 to 3 differ between the two and are drawn translucent.
    const struct {
        u32 k;
        f32 alpha;
    } expected[] = {{4, 1.0f}, {3, 0.2f}, {2, 0.5f}, {1, 0.5f}, {0, 1.0f}};
    ASSERT_EQ(device.drawn.size(), 5u);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(device.drawn[i].k, expected[i].k) << i;
        EXPECT_FLOAT_EQ(device.drawn[i].alpha, expected[i].alpha) << i;
        EXPECT_EQ(device.drawn[i].blend, expected[i].alpha < 0.9f ? translucent : opaque) << i;
    }
}

} // namespace walltest

} // namespace walls_test
