// The grab and place tools' base on the real object module and room manager: quarter turns with the
// marker, the held object kept on the lot (single tiles and turned groups), the invalid look outside the
// buildable area, picking up with its marker, entry 12 and message 222, the pick target and the cursor's
// height, dropping, returning and discarding, the moving-by-tool flag, and the highlights.
#include "objecttools_fixture.h"

#include <cmath>

namespace objecttools_test {
namespace {

// Drives the grab tool and the held object through the steps of play: pick up, move the cursor,
// run a frame, press a command. A test writes the cursor straight into the tool's position, and
// Frame then corrects it to the lot and brings the held object and its marker under it, so a frame
// has to run before a turn or a drop that depends on the new tile. Results are read back from
// object fields, tile registration, marker parts, model flags and the list of sounds. That list is
// compared whole, so tests empty it just before the step they look at.
struct TurnCase {
    const char* name;
    s16 from;
    bool clockwise;
    s32 to;
};

// Directions here are the even values 0, 2, 4 and 6. Clockwise takes 2 away and counter-clockwise
// adds 2, modulo 8, so 0 clockwise gives 6 and 6 counter-clockwise gives 0.
TEST(HeldObjectTurns, AQuarterTurnWrapsRoundTheFourDirections)
{
    // Both wraps across 0 are listed beside plain steps; arithmetic without the modulo would give
    // -2 or 8 for them.
    const TurnCase cases[] = {
        {"clockwise from 2", 2, true, 0},  {"counter-clockwise from 4", 4, false, 6},
        {"clockwise from 0", 0, true, 6},  {"counter-clockwise from 6", 6, false, 0},
        {"clockwise from 6", 6, true, 4},  {"counter-clockwise from 0", 0, false, 2},
    };
    for (const TurnCase& c : cases)
        EXPECT_EQ(HeldObject::TurnedDirection(c.from, c.clockwise), c.to) << c.name;
}

// Follows one turn through the whole path: the command reaches the tool, the held object turns,
// and field 1 of both the object and its marker must hold the new direction. A turn changes no
// position, so both are still centred on the cursor's tile.
TEST_F(ObjectToolTest, TurningTheHeldObjectTurnsObjectAndMarkerWithItsSound)
{
    const TurnCase cases[] = {{"clockwise from 2", 2, true, 0}, {"counter-clockwise from 4", 4, false, 6}};
    s32 id = 1;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelledObject* chair = Standing(id, 10 + id, 10);
        ASSERT_TRUE(chair);
        // Field 1 holds the direction. It is set before the pick-up, so the turn starts from the
        // case's own value.
        chair->SetObjectData(1, c.from);
        GrabModeInteractor tool;
        tool.PickUpById(s16(id));
        // Positions count in tiles with the centre at one half: id 1 stands on tile 11, so the
        // cursor goes to 11.5.
        tool.position[0] = f32(10 + id) + 0.5f, tool.position[1] = 10.5f;
        Frame(tool);   // the object in hand stands under the cursor
        HeldObject& held = tool.GetHeld();
        ASSERT_TRUE(held.IsHolding());
        // Drops the pick-up's sound, since the comparison below expects the turn's sound and
        // nothing else.
        world.sounds.clear();
        tool.OnCommandPressed(c.clockwise ? EICMD_CURSOR_ROTATE_CW : EICMD_CURSOR_ROTATE_CCW, 1.0f);
        EXPECT_EQ(chair->GetObjectData(1), c.to);
        ASSERT_NE(held.GetMarker(), nullptr);
        EXPECT_EQ(held.GetMarker()->GetObjectData(1), c.to) << "the marker turns with it";
        EXPECT_EQ(Pair(*held.GetMarker()->GetPosition()), Pair(Centre(10 + id, 10)));
        EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundRotated});
        EXPECT_TRUE(chair->IsOnLot()) << "set down again where it was";
        EXPECT_EQ(Pair(*chair->GetPosition()), Pair(Centre(10 + id, 10)));
        // The flag has to be back at 0 once the turn is finished, or it would still be up for work
        // that is not the tool's.
        EXPECT_EQ(gSuppressWallWrites, 0u);
        id += 2;
    }
}

// An empty hand has neither object nor marker, so Rotate must return without touching either and
// without playing a sound.
TEST_F(ObjectToolTest, WithoutAnObjectInHandNothingTurnsAndNothingSounds)
{
    HeldObject held;
    held.Rotate(true);
    EXPECT_TRUE(world.sounds.empty());
    EXPECT_FALSE(held.IsHolding());
}

// One cursor coordinate before a frame and the value the frame should leave in its place; the
// single-tile and the group test share it.
struct EdgeCase {
    const char* name;
    f32 x;
    f32 expected;
};

// The clamp for one tile sets a fixed value and drops the fraction. On an extent of 20 the limit
// is 19: 19.2 and 19.0 both become 18.0, while 18.5 lies below the limit and is left alone,
// although it is larger than the clamped value.
TEST_F(ObjectToolTest, ASingleTileObjectInHandKeepsTheCursorOffTheLotsOuterRing)
{
    // The two extents differ, so a coordinate checked against the wrong one gives a wrong number.
    ASSERT_EQ(rooms.Resize(20, 30, 0), 1);
    const EdgeCase cases[] = {
        {"below 1 becomes 1", 0.6f, 1.0f},
        {"at or past extent - 1 becomes extent - 2", 19.2f, 18.0f},
        {"exactly extent - 1", 19.0f, 18.0f},
        {"inside stays", 18.5f, 18.5f},
    };
    ModelledObject* vase = Standing(1, 5, 5);
    ASSERT_TRUE(vase);
    GrabModeInteractor tool;
    tool.GetHeld().PickUp(1);
    ASSERT_TRUE(tool.GetHeld().IsHolding());
    for (const EdgeCase& c : cases) {
        // Both coordinates are written anew for each case, because a frame may have changed the
        // position.
        tool.position[0] = c.x;
        tool.position[1] = 10.5f;
        Frame(tool);
        EXPECT_FLOAT_EQ(tool.position[0], c.expected) << c.name;
        EXPECT_FLOAT_EQ(tool.position[1], 10.5f) << c.name;
    }
    // 29.7 is past 30 - 1, so it becomes 30 - 2 = 28. Measured against the width of 20 it would
    // have become 18.
    tool.position[0] = 7.5f, tool.position[1] = 29.7f;
    Frame(tool);
    EXPECT_FLOAT_EQ(tool.position[1], 28.0f) << "the second coordinate against the height";
}

// A group is shifted by whole tiles, so the cursor keeps its fraction, unlike the single-tile
// clamp: 0.6 becomes 1.6, not 1.0. At 19.4 the rectangle would cover tiles 19 and 20 of a lot
// whose last column is 19, so it moves back by one to 18.4.
TEST_F(ObjectToolTest, ATurnedGroupInHandIsShiftedSoThatItsTurnedRectangleStaysOnTheLot)
{
    ASSERT_EQ(rooms.Resize(20, 30, 0), 1);
    // Two parts along the first coordinate (extents 2 and 1, the lead at offsets 0), turned to direction 2:
    // tiles 0..1 along the first coordinate and 0..2 along the second from the cursor's tile.
    MultiTileWorldObject* sofa = Group(1, {0x0000, 0x0100});
    ASSERT_TRUE(sofa);
    // The span is checked before the turn; the expected shifts further down rest on these extents.
    s32 w = 0, h = 0;
    sofa->GetTileSpan(&w, &h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);
    // The order matters: the direction goes to the parts first, then their offsets are worked out
    // for it, and only then is the group placed. The tool thus picks up a group that is already
    // turned.
    sofa->SetDataOnAllParts(1, 2);
    sofa->UpdatePartOffsets();
    sofa->PlaceAt(Centre(8, 8), 1, nullptr, -1);
    ASSERT_TRUE(sofa->IsOnLot());
    GrabModeInteractor tool;
    ASSERT_TRUE(tool.GetHeld().PickUp(1));
    const EdgeCase cases[] = {{"low edge: moved by 1", 0.6f, 1.6f}, {"high edge: moved back by 1", 19.4f, 18.4f},
                              {"inside: stays", 10.3f, 10.3f}};
    for (const EdgeCase& c : cases) {
        tool.position[0] = c.x;
        tool.position[1] = 10.3f;
        Frame(tool);
        EXPECT_NEAR(tool.position[0], c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(tool.position[1], 10.3f, 1e-5f) << c.name << ": the second coordinate is within";
    }
    // From tile 28 the rectangle would reach tile 30, one past the last row 29, so the cursor goes
    // back by one tile to 27.6.
    tool.position[0] = 10.3f, tool.position[1] = 28.6f;
    Frame(tool);
    EXPECT_NEAR(tool.position[1], 27.6f, 1e-5f) << "tiles 0..2 along the second coordinate: the last on 29";
}

// Bit 0x4 of the model's cursor flags is the invalid look. The first frame on a free tile shows it
// down, so the second shows that the refused tile raised it.
TEST_F(ObjectToolTest, OutsideTheBuildableAreaTheHeldObjectIsShownInvalid)
{
    ModelledObject* lamp = Standing(1, 6, 6);
    ASSERT_TRUE(lamp);
    GrabModeInteractor tool;
    ASSERT_TRUE(tool.GetHeld().PickUp(1));
    tool.position[0] = 9.5f, tool.position[1] = 9.5f;
    Frame(tool);
    EXPECT_EQ(lamp->model.GetCursorFlags() & 0x4, 0u) << "a free tile: valid";
    EXPECT_TRUE(StandsOn(lamp, 9, 9)) << "the object stands under the cursor";
    EXPECT_TRUE(StandsOn(tool.GetHeld().GetMarker(), 9, 9)) << "with its marker";
    // A tile of the outer ring (the single-tile rule keeps the cursor off it, so the lot is larger than the
    // cursor's clamp: the last row of a group cannot be reached; here the row is made unbuildable instead).
    rooms.SetTileFlags(Tile(12, 9), RoomManager::kTileNotBuildable);
    // Only the first coordinate changes, which brings the cursor onto tile (12, 9), the one just
    // made unbuildable. The look is renewed by the frame, not by writing the position.
    tool.position[0] = 12.5f;
    Frame(tool);
    EXPECT_NE(lamp->model.GetCursorFlags() & 0x4, 0u) << "refused by the placement test: invalid";
    EXPECT_TRUE(tool.GetHeld().IsHolding()) << "still in hand";
    // A refused placement must lower the flag as well, not just a successful one.
    EXPECT_EQ(gSuppressWallWrites, 0u);
}

// A refused pick-up must change nothing but the result code and the sound: no marker is made, the
// plain cursor stays, and the table keeps its registration on its tile.
TEST_F(ObjectToolTest, APickUpTheGrabTestRefusesLeavesItsCodeAndTheRefusedSound)
{
    ModelledObject* table = Standing(1, 6, 6);
    ASSERT_TRUE(table);
    // In field 43 bit 2 allows the pick-up and bit 8 the deletion, so 8 alone fails the grab test.
    table->SetObjectData(43, 8);   // may be deleted, not picked up
    GrabModeInteractor tool;
    tool.PickUpById(1);
    EXPECT_EQ(gPlacementResult.code, 37);
    EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundRefused});
    EXPECT_FALSE(tool.GetHeld().IsHolding());
    EXPECT_EQ(tool.GetShowCursor(), 1u);
    EXPECT_TRUE(MarkerParts().empty());
    EXPECT_EQ(Registered(6, 6), 1) << "still standing";
}

// No frame runs after the pick-up, so this is the state in between: the marker already covers tile
// (6, 7) while the table itself stands nowhere. A frame would put the table back on the lot under
// the cursor.
TEST_F(ObjectToolTest, APickUpMarksTheTilesTellsTheObjectAndBroadcasts222WithTheMarkersLead)
{
    ModelledObject* table = Standing(1, 6, 7);
    ASSERT_TRUE(table);
    // The log and the heard messages are emptied after the table is set up, so what is found later
    // comes from the pick-up.
    table->log.clear();
    recorder.heard.clear();
    GrabModeInteractor tool;
    tool.PickUpById(1);
    ASSERT_TRUE(tool.GetHeld().IsHolding());
    EXPECT_EQ(tool.GetShowCursor(), 0u);
    EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundPickedUp});
    const std::vector<WorldObjectImpl*> parts = MarkerParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0]->TestFlags(HeldObject::kMarkerFlag));
    EXPECT_EQ(Pair(*parts[0]->GetPosition()), Pair(Centre(6, 7))) << "where the object stood";
    EXPECT_FALSE(table->IsOnLot()) << "taken off its tile";
    EXPECT_NE(std::find(table->log.begin(), table->log.end(), "RunEventTree 12"), table->log.end())
        << "entry point 12 ran";
    // Searches the whole list, since other messages may be heard too. The argument has to be the
    // id of the marker's first part, not that of the table.
    bool heard = false;
    for (const auto& [message, argument] : recorder.heard)
        heard |= message == HeldObject::kMessageInHand && argument == u32(parts[0]->GetObjectId());
    EXPECT_TRUE(heard) << "message 222 with the marker's id";
    EXPECT_EQ(world.shown, std::vector<WorldObjectImpl*>{table}) << "the catalogue is told the held object";
}

// Picking up any part takes the whole group: id 2 is the second part, yet the object in hand is
// the lead. The marker is a group of its own, with its parts chained in the same order.
TEST_F(ObjectToolTest, AGroupsMarkerHasAPartForEachPartWithItsOffsets)
{
    MultiTileWorldObject* bed = Group(1, {0x0000, 0x0100, 0x0001});
    ASSERT_TRUE(bed);
    bed->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    // The positions are noted before the pick-up, because it takes the parts off their tiles and
    // the marker is compared with where they stood.
    std::vector<std::pair<s32, s32>> stood;
    for (MultiTileWorldObject* at = bed; at; at = at->GetNextPart())
        stood.push_back(Pair(*at->GetPosition()));
    // The high byte of a part's offset counts along the first coordinate, so 0x0100 puts the
    // second part one tile on from (10, 10).
    ASSERT_EQ(stood[1], Pair(Centre(11, 10)));
    HeldObject held;
    ASSERT_TRUE(held.PickUp(2)) << "a part picks up its group's lead";
    EXPECT_EQ(held.GetObject(), bed);
    const std::vector<WorldObjectImpl*> parts = MarkerParts();
    ASSERT_EQ(parts.size(), 3u);
    MultiTileWorldObject* part = held.GetMarker();
    size_t index = 0;
    // Walks the group and the marker in step. The check for null comes first, so a marker with too
    // few parts ends the test instead of being read through null.
    for (MultiTileWorldObject* at = bed; at; at = at->GetNextPart(), part = part->GetNextPart(), ++index) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetPlacedOffsets()[0], at->GetPlacedOffsets()[0]);
        EXPECT_EQ(part->GetPlacedOffsets()[1], at->GetPlacedOffsets()[1]);
        EXPECT_EQ(Pair(*part->GetPosition()), stood[index]) << "the marker covers the group's tiles";
        EXPECT_FALSE(at->IsOnLot()) << "the group is off its tiles";
        EXPECT_TRUE(part->TestFlags(HeldObject::kMarkerFlag));
    }
    // Both chains must end together; a part left over here would mean the marker is longer than
    // the group.
    EXPECT_EQ(part, nullptr);
}

TEST_F(ObjectToolTest, TheNearestCandidateSetsThePickTargetAndTheCursorEasesTowardIt)
{
    GrabModeInteractor tool;
    tool.position[0] = 5.0f, tool.position[1] = 5.0f, tool.position[2] = 0.0f;
    // A null candidate begins a new search: it clears the distance and the target left by the
    // previous one.
    tool.ConsiderPickCandidate(nullptr);
    const f32 far[6] = {6.0f, 5.0f, 0.0f, 7.0f, 6.0f, 2.0f};      // centre 1.58 away
    const f32 near[6] = {4.5f, 4.0f, 0.0f, 5.5f, 5.0f, 0.8f};     // centre 0.5 away
    const f32 tie[6] = {4.5f, 5.0f, 0.0f, 5.5f, 6.0f, 3.0f};      // also 0.5 away
    // The order is part of the test: the nearer box must replace the farther one, and the equal
    // one, coming last, must not replace it. If it did, the target height would be 3.0.
    tool.ConsiderPickBounds(far);
    tool.ConsiderPickBounds(near);
    tool.ConsiderPickBounds(tie);
    EXPECT_FLOAT_EQ(tool.GetPickTarget()[2], 0.8f) << "the nearest; a tie keeps the first";
    EXPECT_FLOAT_EQ(tool.GetPickTarget()[0], 5.0f);
    EXPECT_FLOAT_EQ(tool.GetPickTarget()[1], 4.5f);
    EXPECT_FLOAT_EQ(tool.GetPickDistance(), 0.5f);
    Frame(tool);
    EXPECT_NEAR(tool.position[2], 0.24f, 1e-6f);
    // No new candidate is offered between the frames, so the target must last until the search is
    // begun again.
    Frame(tool);
    EXPECT_NEAR(tool.position[2], 0.408f, 1e-6f);
    tool.ConsiderPickCandidate(nullptr);
    EXPECT_FLOAT_EQ(tool.GetPickDistance(), GrabPlaceInteractor::kNoPick);
    Frame(tool);
    // With the target back at height 0 the same 0.3 is taken off, which leaves 0.7 of 0.408.
    EXPECT_NEAR(tool.position[2], 0.408f * 0.7f, 1e-6f) << "without candidates back toward 0";
}

// With a full hand the target must not move, or the cursor's height would be drawn to other
// objects while one is carried. The box's top of 2.0 must therefore not show up in the target.
TEST_F(ObjectToolTest, CandidatesAreIgnoredWhileAnObjectIsHeld)
{
    ASSERT_TRUE(Standing(1, 5, 5));
    GrabModeInteractor tool;
    tool.PickUpById(1);
    ASSERT_EQ(tool.GetShowCursor(), 0u);
    const f32 box[6] = {4.0f, 4.0f, 0.0f, 5.0f, 5.0f, 2.0f};
    tool.ConsiderPickBounds(box);
    tool.ConsiderPickCandidate(nullptr);
    EXPECT_FLOAT_EQ(tool.GetPickDistance(), GrabPlaceInteractor::kNoPick);
    EXPECT_FLOAT_EQ(tool.GetPickTarget()[2], 0.0f);
}

// The same command is pressed twice, and only the tile under the cursor decides the outcome. After
// the refusal object and marker both remain, so the player can move on and try again.
TEST_F(ObjectToolTest, ARefusedDropKeepsTheObjectAndADropDeletesTheMarker)
{
    ModelledObject* chair = Standing(1, 5, 5);
    ModelledObject* desk = Standing(2, 8, 5);
    ASSERT_TRUE(chair && desk);
    GrabModeInteractor tool;
    tool.PickUpById(1);
    // Over the desk's tile the chair fits nowhere (the desk has no slot).
    tool.position[0] = 8.5f, tool.position[1] = 5.5f;
    // The frame brings the chair over the desk's tile before the press; without it the drop would
    // be tried from the state the pick-up left.
    Frame(tool);
    world.sounds.clear();
    tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundRefused});
    EXPECT_TRUE(tool.GetHeld().IsHolding());
    EXPECT_EQ(MarkerParts().size(), 1u);
    tool.position[0] = 11.5f;
    Frame(tool);
    world.sounds.clear();
    tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    EXPECT_EQ(world.sounds, std::vector<u32>{HeldObject::kSoundDropped});
    EXPECT_FALSE(tool.GetHeld().IsHolding());
    EXPECT_TRUE(MarkerParts().empty()) << "the marker is deleted";
    EXPECT_EQ(Registered(11, 5), 1);
    EXPECT_EQ(tool.GetShowCursor(), 1u);
}

// Position and direction are both changed while the chair is held, so Return has to restore the
// two values from the time of the pick-up: tile (5, 6) and direction 2.
TEST_F(ObjectToolTest, ReturnPutsTheObjectBackWhereAndAsItWasPickedUp)
{
    ModelledObject* chair = Standing(1, 5, 6);
    ASSERT_TRUE(chair);
    chair->SetObjectData(1, 2);
    GrabModeInteractor tool;
    tool.PickUpById(1);
    tool.OnCommandPressed(EICMD_CURSOR_ROTATE_CCW, 1.0f);
    tool.position[0] = 12.5f, tool.position[1] = 12.5f;
    Frame(tool);
    // Makes sure the chair really moved and turned first; otherwise the checks after Return would
    // pass without it doing anything.
    ASSERT_EQ(Pair(*chair->GetPosition()), Pair(Centre(12, 12)));
    ASSERT_EQ(chair->GetObjectData(1), 4);
    tool.GetHeld().Return();
    EXPECT_EQ(Pair(*chair->GetPosition()), Pair(Centre(5, 6)));
    EXPECT_EQ(chair->GetObjectData(1), 2);
    EXPECT_EQ(Registered(5, 6), 1);
    // The tile it was held over must not keep a registration of the chair.
    EXPECT_EQ(Registered(12, 12), 0);
    EXPECT_FALSE(tool.GetHeld().IsHolding());
    EXPECT_TRUE(MarkerParts().empty());
    EXPECT_EQ(chair->model.GetCursorFlags() & 0x4, 0u) << "shown valid";
}

// Discard returns whether the object was deleted, and empties the hand and removes the marker
// whichever way it goes.
TEST_F(ObjectToolTest, DiscardDeletesAMovableObjectAndLeavesOneThatMayNotBeMoved)
{
    struct Case {
        const char* name;
        // Both values contain bit 2, so both pick-ups succeed; bit 8 alone decides whether the
        // object is deleted.
        s16 field43;
        bool deleted;
    } cases[] = {{"may be deleted", 2 | 8, true}, {"may not be moved", 2, false}};
    s32 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelledObject* plant = Standing(id, 5 + id, 5);
        ASSERT_TRUE(plant);
        plant->SetObjectData(43, c.field43);
        HeldObject held;
        ASSERT_TRUE(held.PickUp(s16(id)));
        EXPECT_EQ(held.Discard(), c.deleted);
        EXPECT_FALSE(held.IsHolding()) << "out of the hand in either case";
        EXPECT_EQ(module.GetObjectById(id) == nullptr, c.deleted);
        EXPECT_TRUE(MarkerParts().empty());
        id += 2;
    }
}

// The watched object notes the flag each time it is moved, which shows its value during a step;
// reading it from the test shows only the value between steps.
TEST_F(ObjectToolTest, TheMovingFlagIsUpOnlyWhileTheHeldObjectIsLiftedMovedTurnedOrDeleted)
{
    WatchedObject* stool = Standing<WatchedObject>(1, 5, 5);
    ASSERT_TRUE(stool);
    // Forgets the moves made while the stool was set up, when no tool was at work and the flag was
    // down.
    stool->flagWhenMoved.clear();
    GrabModeInteractor tool;
    tool.PickUpById(1);
    tool.position[0] = 9.5f, tool.position[1] = 9.5f;
    Frame(tool);
    tool.OnCommandPressed(EICMD_CURSOR_ROTATE_CW, 1.0f);
    // An empty list would let the loop below pass without checking anything. The loop also has to
    // come before the discard, which deletes the stool and its list with it.
    ASSERT_FALSE(stool->flagWhenMoved.empty());
    for (u32 flag : stool->flagWhenMoved)
        EXPECT_EQ(flag, 1u);
    EXPECT_EQ(gSuppressWallWrites, 0u) << "down between the steps";
    tool.DiscardHeld();
    EXPECT_EQ(gSuppressWallWrites, 0u);
    EXPECT_EQ(module.GetObjectById(1), nullptr);
}

// Without a menu model, a model is lit if it is within reach and its object may be picked up. A
// model from the menu replaces that rule entirely. Each pass also takes the bit away from models
// that no longer qualify.
TEST_F(ObjectToolTest, TheHighlightsAreThePickableCandidatesOrTheHudMenusCurrentModel)
{
    ModelledObject* near = Standing(1, 5, 5);
    ModelledObject* fixed = Standing(2, 5, 6);
    ModelledObject* away = Standing(3, 12, 12);
    ModelledObject* stuck = Standing(4, 6, 5);
    ASSERT_TRUE(near && fixed && away && stuck);
    fixed->SetObjectData(34, 1);   // never picked
    stuck->SetObjectData(43, 8);   // fails the grab test
    GrabModeInteractor tool;
    // The cursor is in tile (5, 5), close to the tiles of the fixed and the stuck object, so those
    // two are left out for their fields and not for their distance.
    tool.position[0] = 5.8f, tool.position[1] = 5.9f;
    const std::vector<IKinInstance*> models = {&near->model, &fixed->model, &away->model, &stuck->model};
    tool.UpdateHighlights(models);
    EXPECT_EQ(near->model.GetCursorFlags() & 1u, 1u);
    EXPECT_EQ(fixed->model.GetCursorFlags() & 1u, 0u) << "field 34";
    EXPECT_EQ(away->model.GetCursorFlags() & 1u, 0u) << "out of reach";
    EXPECT_EQ(stuck->model.GetCursorFlags() & 1u, 0u) << "the grab test";
    EXPECT_FLOAT_EQ(tool.GetPickTarget()[2], 1.0f);

    // The menu's model is lit even though it stands out of reach, and the near one loses the bit
    // it got in the pass before.
    world.highlight = &away->model;
    tool.UpdateHighlights(models);
    EXPECT_EQ(near->model.GetCursorFlags() & 1u, 0u) << "the menu's model only";
    EXPECT_EQ(away->model.GetCursorFlags() & 1u, 1u);

    world.highlight = nullptr;
    // Each player has a separate bit, 1 for player 0 and 8 for player 1, so both can highlight in
    // the same flags word.
    tool.player = 1;
    tool.UpdateHighlights(models);
    EXPECT_EQ(near->model.GetCursorFlags() & 8u, 8u) << "player 1's bit";

    tool.PickUpById(1);
    // Compared with a copy and not with a fixed number, since earlier passes may have left bits in
    // the word.
    const u32 before = away->model.GetCursorFlags();
    world.highlight = &near->model;
    tool.UpdateHighlights(models);
    EXPECT_EQ(away->model.GetCursorFlags(), before) << "nothing changes while holding";
}

} // namespace
} // namespace objecttools_test
