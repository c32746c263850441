// The character cursor: its growth after Enter, where it first appears, its trail of tile markers, the height
// it takes near the person, the menu on A, Y and Z, the busy player, its highlights and its Exit.
#include "livetools_fixture.h"

#include <algorithm>
#include <cmath>

#include "camera/cameradirector.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactorinput.h"
#include "livetools/livetoolparts.h"
#include "registry/gameregistry.h"

namespace livetools_test {

// ---- Growth ----------------------------------------------------------------------------------------------------

TEST_F(CursorTest, TheCursorGrowsInBetweenHalfASecondAndOneAndAHalfSecondsAfterEnter)
{
    struct Case {
        f32 seconds, height;
    };
    // The height is the seconds since Enter minus 0.5, held between 0.01 and 1. At 0.8 s that
    // gives 0.3, at 0.51 s it is just the lower bound of 0.01, and from 1.5 s on it stays at 1.
    const Case cases[] = {{0.0f, 0.01f}, {0.5f, 0.01f}, {0.51f, 0.01f}, {0.8f, 0.3f},
                          {1.0f, 0.5f},  {1.25f, 0.75f}, {1.5f, 1.0f},  {4.0f, 1.0f}};
    for (const Case& c : cases) {
        // The same cursor is entered again for each row without an Exit in between, so the rows
        // also rely on Enter starting the seconds from zero.
        cursor->Enter(InteractorEnterParams(kInteractorCursor, 0));
        // The row of 0 seconds runs no frame at all, so it checks the height that Enter itself
        // leaves.
        if (c.seconds > 0.0f)
            Frame(c.seconds);
        EXPECT_NEAR(cursor->GetCursorHeight(), c.height, 1e-5f) << c.seconds << " s";
    }
}

TEST_F(CursorTest, TheSecondsAfterEnterStopCountingAt1000)
{
    Enter();
    Frame(999.0f);
    Frame(2.0f);
    // 999 s and 2 s have been added by now. The exact value at which the count stops is left open;
    // what matters is that it has reached 1000 and that 5 more seconds no longer change it.
    const f32 held = cursor->GetShownTime();
    EXPECT_GE(held, 1000.0f);
    Frame(5.0f);
    EXPECT_EQ(cursor->GetShownTime(), held);
}

// ---- First placement -------------------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    bool        marker;
    // Expected position after the first frame. Its height is 0 even where the person stands at
    // 1.2, because the first placement takes over x and y alone.
    f32         cursor[3];
    // Expected ripple position: the centre of the cursor's tile, a little above the floor. A
    // cursor at (4.3, 6.8) is on tile (4, 6), so the ripple lies at (4.5, 6.5, 0.05).
    f32         ripple[3];
};

TEST_F(CursorTest, TheCursorFirstAppearsOnThePersonWithAMarkerElseAtOneOneWithARippleOnItsTile)
{
    const StartCase cases[] = {
        {"no marker", false, {1.0f, 1.0f, 0.0f}, {1.5f, 1.5f, 0.05f}},
        {"marker", true, {4.3f, 6.8f, 0.0f}, {4.5f, 6.5f, 0.05f}},
    };
    for (const StartCase& c : cases) {
        Beacon marker;
        // The stand point is the same in both rows, so the marker alone decides whether the cursor
        // starts on the person or at (1, 1).
        world.marker = c.marker ? &marker : nullptr;
        world.stand = {4.3f, 6.8f, 1.2f};
        cursor->Enter(InteractorEnterParams(kInteractorCursor, 0));
        // A frame of no length places the cursor without letting any time pass, so the ripple's
        // scale and fade value below are its starting values.
        Frame(0.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(cursor->position[i], c.cursor[i]) << c.name << " " << i;
        // The first placement takes trail slot 0, which is why the first tile entered later gets
        // slot 1.
        const TrailMarker& ripple = cursor->GetTrailMarker(0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(ripple.GetPosition()[i], c.ripple[i]) << c.name << " " << i;
        EXPECT_TRUE(ripple.IsRipple()) << c.name;
        EXPECT_TRUE(ripple.IsFading()) << c.name;
        EXPECT_FLOAT_EQ(ripple.DrawScale(), 3.0f) << c.name << ": three times its size";
        EXPECT_FLOAT_EQ(ripple.FadeValue(), 0.0f) << c.name;
        // The marker lives for one pass of the loop, so the world must drop its pointer before the
        // pass ends.
        world.marker = nullptr;
    }
}

TEST_F(CursorTest, TheFirstPlacementSetsTheMarkerUpAndEveryFrameLetsItUpdateOnceMore)
{
    Beacon marker;
    world.marker = &marker;
    cursor->Enter(InteractorEnterParams(kInteractorCursor, 0));
    // Enter alone leaves the marker without a model; the setup belongs to the frame that first
    // places the cursor.
    ASSERT_EQ(marker.GetModel(), nullptr);
    Frame();
    ASSERT_NE(marker.GetModel(), nullptr) << "its model and its effects";
    // An update raises the marker's counter to 1, and the next cursor frame puts it back to 0.
    // Without that frame the counter would stay at 1.
    marker.Update(0);
    ASSERT_EQ(marker.GetUpdateCounter(), 1);
    Frame();
    EXPECT_EQ(marker.GetUpdateCounter(), 0);
}

TEST_F(CursorTest, EachFrameWithASelectedPersonRunsItsPendingRelease)
{
    cursor->Enter(InteractorEnterParams(kInteractorCursor, 0));
    Frame();
    Frame();
    EXPECT_EQ(world.releases, 2);
    // Taking the person away must leave the count at the 2 of the frames before.
    world.person = nullptr;
    Frame();
    EXPECT_EQ(world.releases, 2) << "no person, nothing to release";
}

TEST_F(CursorTest, WithoutASelectedPersonTheFrameStopsAfterTheTimers)
{
    world.person = nullptr;
    Enter();
    Frame(0.25f);
    // The position still holds the value that stands for not placed, while the 0.25 s have been
    // counted. The timers therefore run before the check for a person, and the placement after it.
    EXPECT_EQ(cursor->position[0], KinInteractor::kNowhere[0]);
    EXPECT_FLOAT_EQ(cursor->GetShownTime(), 0.25f);
}

// ---- The trail -------------------------------------------------------------------------------------------------

TEST_F(CursorTest, ATileTheCursorLeavesKeepsAMarkerThatShrinksAndFadesOverHalfASecond)
{
    world.stand = {20.5f, 20.5f, 0.0f};   // far from the cursor: its height stays 0
    Enter();
    Frame();                        // placed at (1, 1), idle becomes moving
    Move(1.0f, 0.0f);               // into tile (2, 1): a marker placed there
    // Slot 0 went to the ripple of the first placement, so the first tile entered gets slot 1.
    ASSERT_EQ(cursor->GetTrailIndex(), 1);
    const TrailMarker& kept = cursor->GetTrailMarker(1);
    EXPECT_FLOAT_EQ(kept.GetPosition()[0], 2.5f);
    EXPECT_FLOAT_EQ(kept.GetPosition()[1], 1.5f);
    EXPECT_FLOAT_EQ(kept.GetPosition()[2], 0.05f);
    EXPECT_FALSE(kept.IsFading()) << "full size while the cursor is on its tile";
    Frame(0.2f);
    // The 0.2 s frame before this took nothing off the timer: it stays at its full 0.5 until the
    // cursor leaves the tile.
    EXPECT_FLOAT_EQ(kept.GetTimer(), 0.5f);

    Move(1.0f, 0.0f);               // into tile (3, 1): the marker of (2, 1) starts to fade
    EXPECT_TRUE(kept.IsFading());
    struct Step {
        f32 dt, timer, scale;
        bool visible;
    };
    // With a full timer of 0.5 the steps leave 0.4, 0.2 and 0. The draw scale is the timer plus
    // 0.5, so it goes 0.9, 0.7, 0.5: the marker vanishes at half its size, not at zero.
    const Step steps[] = {{0.1f, 0.4f, 0.9f, true}, {0.2f, 0.2f, 0.7f, true}, {0.2f, 0.0f, 0.5f, false}};
    // The move that starts the fade may already have used up part of the half second. The
    // difference between this value and 0.5 is added to each expectation below, so the test
    // doesn't depend on the length of that move.
    const f32 start = kept.GetTimer();
    f32 elapsed = 0.0f;
    for (const Step& s : steps) {
        Frame(s.dt);
        elapsed += s.dt;
        EXPECT_NEAR(kept.GetTimer(), s.timer + (start - 0.5f), 1e-5f) << "after " << elapsed << " s";
        EXPECT_NEAR(kept.DrawScale(), s.scale + (start - 0.5f), 1e-5f) << "(timer + 0.5) times its scale";
        EXPECT_NEAR(kept.FadeValue(), kept.GetTimer(), 1e-6f);
        EXPECT_EQ(kept.IsVisible(), s.visible && kept.GetTimer() > 0.0f);
    }
}

TEST_F(CursorTest, TheEleventhTileReusesSlotZero)
{
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    Frame();
    // The trail has ten slots used in a ring. Move i enters tile 1 + i and takes slot i modulo 10,
    // so the tenth move reaches tile 11 and comes back to slot 0.
    for (int i = 1; i <= 10; ++i) {
        Move(1.0f, 0.0f);
        EXPECT_EQ(cursor->GetTrailIndex(), i % 10) << "tile " << i;
    }
    // Slot 0 last held the fading ripple of the first placement. Reusing it must clear both of
    // those states as well as move it to the centre of tile 11, or the new marker would be drawn
    // as a ripple.
    const TrailMarker& reused = cursor->GetTrailMarker(0);
    EXPECT_FLOAT_EQ(reused.GetPosition()[0], 11.5f);
    EXPECT_FALSE(reused.IsRipple());
    EXPECT_FALSE(reused.IsFading());
}

TEST_F(CursorTest, AMarkerStillFadingOnTheTileTheCursorReturnsToIsResetFirst)
{
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    Frame();
    Move(1.0f, 0.0f);   // slot 1 on (2, 1)
    Move(1.0f, 0.0f);   // slot 2 on (3, 1); slot 1 fading
    Move(-1.0f, 0.0f);  // back on (2, 1): slot 1 reset, slot 3 placed there
    // Coming back takes a new slot instead of reviving slot 1. The old marker is hidden first, so
    // the tile doesn't show two markers at once.
    EXPECT_EQ(cursor->GetTrailIndex(), 3);
    EXPECT_FALSE(cursor->GetTrailMarker(1).IsVisible()) << "the old marker of the tile is hidden";
    EXPECT_FLOAT_EQ(cursor->GetTrailMarker(3).GetPosition()[0], 2.5f);
    EXPECT_TRUE(cursor->GetTrailMarker(3).IsVisible());
}

TEST_F(CursorTest, AStickMoveThatWouldLeaveTheLotIsDroppedAndTheStickZeroed)
{
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    Frame();
    // The cursor stands at x = 1, near the low edge of the lot. The move is refused as a whole,
    // not cut short at the edge, so x stays exactly 1, and the cleared stick word keeps later
    // frames from trying the same move again.
    cursor->OnAnalog(EICMD_CURSOR_TRANSLATE_X, -5.0f);
    Frame();
    EXPECT_FLOAT_EQ(cursor->position[0], 1.0f);
    EXPECT_EQ(cursor->analog[0], 0.0f);
}

// ---- Height near the person --------------------------------------------------------------------------------

TEST_F(CursorTest, WithinAQuarterTileOfThePersonTheCursorEasesToItsHeight)
{
    world.stand = {1.1f, 1.1f, 1.2f};   // 0.14 tiles from the cursor's start
    Beacon marker;
    world.marker = nullptr;
    Enter();
    Frame();   // placed at (1, 1), moving from now on
    Frame();
    // Each frame covers three tenths of the height still missing: 0.3 * 1.2 = 0.36, then 0.36 +
    // 0.3 * (1.2 - 0.36) = 0.612. The height nears the person's without a jump.
    EXPECT_NEAR(cursor->position[2], 0.36f, 1e-5f);
    Frame();
    EXPECT_NEAR(cursor->position[2], 0.612f, 1e-5f);
}

TEST_F(CursorTest, FartherThanAQuarterTileTheHeightTargetStays)
{
    // The offsets 0.3 and 0.1 are each small, but the distance is the root of 0.09 + 0.01. Compare
    // the test above, where 0.1 and 0.1 give 0.14 and the height does follow.
    world.stand = {1.3f, 1.1f, 1.2f};   // 0.316 tiles away
    Enter();
    Frame();
    Frame();
    EXPECT_EQ(cursor->position[2], 0.0f);
}

// ---- A: the interaction menu -------------------------------------------------------------------------------

TEST_F(CursorTest, AOpensTheMenuOfTheHighlightedModelsTheHeldOneFirstAndPlaysItsSound)
{
    Pickable plain(0, 0, 0, 1, 1, 1), held(0, 0, 0, 1, 1, 1), dark(0, 0, 0, 1, 1, 1);
    // The held model comes last here, so finding it first in the menu shows that it was moved to
    // the front and not merely met first.
    tools.models = {&plain, &dark, &held};
    world.held = &held;
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    Frame();
    // What the frames' highlights left lit (the manager tests the models after each frame of the tool).
    plain.SetCursorFlags(1);
    // Bit 4 beside the player's own bit 1 must not keep a model out of the menu.
    held.SetCursorFlags(1 | 4);
    dark.SetCursorFlags(8);   // player 1's highlight
    cursor->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    // The press is only noted when it arrives; the menu opens in the frame that follows, from the
    // flags the models carry at that moment.
    Frame();
    ASSERT_EQ(world.menus.size(), 1u);
    EXPECT_EQ(world.menus[0], (std::vector<IKinInstance*>{&held, &plain}));
    EXPECT_EQ(world.sounds, (std::vector<u32>{KinInteractor::kSoundMenuOpened}));
    EXPECT_EQ(cursor->GetCursorMode(), KinInteractor::kMenuOpen);
    // The frame has used up the press, and the mode stays on the open menu until the button is
    // released.
    EXPECT_EQ(cursor->held, 0u);
    cursor->OnCommandReleased(EICMD_ACCEPT_1);
    EXPECT_EQ(cursor->GetCursorMode(), KinInteractor::kMoving);
}

TEST_F(CursorTest, AWithoutAHUDOrARefusingOnePlaysTheRefusal)
{
    // The first pass has no HUD at all, the second has one that refuses. Both must end in the
    // refusal sound and no menu.
    for (bool hud : {false, true}) {
        world.hud = hud;
        world.hudAllows = false;
        world.sounds.clear();
        world.menus.clear();
        Enter();
        Frame();
        cursor->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
        Frame();
        EXPECT_TRUE(world.menus.empty());
        EXPECT_EQ(world.sounds, (std::vector<u32>{KinInteractor::kSoundRefused})) << "HUD " << hud;
        // The request takes effect in the manager's update. Leaving the cursor here lets the next
        // pass enter it afresh.
        manager->RequestNone(0);
        manager->Update(0.0f);
    }
}

// ---- Y and Z ---------------------------------------------------------------------------------------------------

TEST_F(CursorTest, YSelectsTheNextPersonAndTheSameFrameTakesTheCursorAndCameraThere)
{
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    Frame();
    // Y fires its two bindings in command order during the input dispatch.
    cursor->OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
    cursor->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
    EXPECT_EQ(world.calls.back(), "select next");
    // Selecting only leaves this word set. The next frame reads it and moves the cursor and the
    // camera, so the jump goes to the person selected by then.
    EXPECT_EQ(cursor->targetPending, 1u);
    Frame();
    EXPECT_FLOAT_EQ(cursor->position[0], 9.5f);
    EXPECT_FLOAT_EQ(cursor->position[1], 2.5f);
    // One press gives one camera jump, to the same point as the cursor.
    EXPECT_EQ(world.focusCount, 1);
    EXPECT_FLOAT_EQ(world.focus[0], 9.5f);
    EXPECT_FLOAT_EQ(world.focus[1], 2.5f);
    EXPECT_EQ(cursor->IsAccept2Pressed(), 0u);
}

TEST_F(CursorTest, YSelectsWithAFreeCameraDirectorOrOneWhoseShotEndsAndOnlyWithAHUD)
{
    struct Case {
        const char* name;
        s32         director;
        bool        shot, hud, selects, shotEnded;
    };
    // A director in state 3 blocks the selection unless it holds a shot, in which case the shot is
    // released and the selection goes ahead. States 0 and 8 and a missing director let it through,
    // and a missing HUD stops it even when the director is free.
    const Case cases[] = {
        {"no director", -1, false, true, true, false},   {"free", 0, false, true, true, false},
        {"close-up", 8, false, true, true, false},       {"moving the camera", 3, false, true, false, false},
        {"holding a shot", 3, true, true, true, true},   {"free, no HUD", 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        world.director = c.director;
        world.shot = c.shot;
        world.hud = c.hud;
        // A selection may leave another person in the world, so each row starts again from the
        // same one.
        world.person = Person(0);
        cursor->Enter(InteractorEnterParams(kInteractorCursor, 0));
        // Enter writes calls of its own into the log; clearing it leaves those of the key press.
        world.calls.clear();
        cursor->OnCommandPressed(EICMD_SELECT_NEXT, 1.0f);
        const auto called = [&](const char* what) {
            return std::find(world.calls.begin(), world.calls.end(), what) != world.calls.end();
        };
        EXPECT_EQ(called("select next"), c.selects) << c.name;
        EXPECT_EQ(cursor->targetPending, c.selects ? 1u : 0u) << c.name;
        EXPECT_EQ(called("release shot"), c.shotEnded) << c.name;
    }
}

TEST_F(CursorTest, AnOccupiedPersonIgnoresTheMenuSelectionAndSwitchCommands)
{
    world.occupied = true;
    Enter();
    // These commands are dropped on arrival: no press is kept for a later frame and no change of
    // tool is requested.
    for (s32 command : {EICMD_ACCEPT_1, EICMD_SELECT_NEXT, EICMD_SELECT_PREVIOUS, EICMD_TO_DIRECT})
        cursor->OnCommandPressed(command, 1.0f);
    EXPECT_EQ(cursor->held, 0u);
    s32 kind = -2;
    EXPECT_FALSE(manager->GetPendingRequest(0, &kind));
    cursor->OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
    EXPECT_EQ(cursor->IsAccept2Pressed(), 1u) << "accept 2 still goes";
}

struct SwitchCase {
    const char* name;
    u32         lock;
    f32         sleep;
    bool        requested;
    // The call expected after the menu is closed. Ordinary sleep at -10 still cancels everything,
    // as when awake, while at -31 just the queued actions are cancelled.
    const char* cancel;   // null: none
};

TEST_F(CursorTest, ZHandsOverToDirectControlUnlessLiveModeIsLocked)
{
    const SwitchCase cases[] = {
        {"awake", 0, 10.0f, true, "cancel all"},
        {"asleep", 0, -10.0f, true, "cancel all"},
        {"deeply asleep", 0, -31.0f, true, "cancel queued"},
        {"locked", 1, 10.0f, false, nullptr},
    };
    for (const SwitchCase& c : cases) {
        world.lock = c.lock;
        world.sleep = c.sleep;
        world.calls.clear();
        Enter();
        world.calls.clear();
        cursor->OnCommandPressed(EICMD_TO_DIRECT, 1.0f);
        s32 kind = -2;
        EXPECT_EQ(manager->GetPendingRequest(0, &kind), c.requested) << c.name;
        if (c.requested) {
            EXPECT_EQ(kind, kInteractorDirect) << c.name;
            // The order counts: the menu is closed before the person's actions are cancelled.
            EXPECT_EQ(world.calls, (std::vector<std::string>{"close menu", c.cancel})) << c.name;
        } else {
            EXPECT_TRUE(world.calls.empty()) << c.name;
        }
        // The first update carries out the pending switch to direct control; the request for no
        // tool and the second update then clear the player for the next row.
        manager->Update(0.0f);
        manager->RequestNone(0);
        manager->Update(0.0f);
    }
}

TEST_F(CursorTest, TheLiveModeLockIsTheRegistrysWord)
{
    KinCursorWorld::Install(nullptr);   // the game's own
    GameRegistry registry;
    gGameRegistry = &registry;
    registry.Live().liveModeLock = 1;
    EXPECT_EQ(KinCursorWorld::Get().LiveModeLock(), 1u);
    Enter();
    cursor->OnCommandPressed(EICMD_TO_DIRECT, 1.0f);
    s32 kind = -2;
    EXPECT_FALSE(manager->GetPendingRequest(0, &kind));
    registry.Live().liveModeLock = 0;
    // The lock is read at each press, so the same entered cursor that was refused before is now
    // let through. The switch goes ahead although this registry has no selected person.
    cursor->OnCommandPressed(EICMD_TO_DIRECT, 1.0f);
    ASSERT_TRUE(manager->GetPendingRequest(0, &kind));
    EXPECT_EQ(kind, kInteractorDirect);
    EXPECT_EQ(KinCursorWorld::Get().Selection(0), nullptr) << "no one is selected in a fresh registry";
    // The registry is a local object, so the global pointer must be cleared before the test
    // returns.
    gGameRegistry = nullptr;
}

// The game's answer to "does the director hold a shot" is the registry's director's shot word: a selection
// change ends a shot and waits for a director busy with anything else (an arrival flight).
TEST_F(CursorTest, ASelectionChangeEndsTheDirectorsShotAndWaitsForAnythingElse)
{
    KinCursorWorld::Install(nullptr);   // the game's own
    GameRegistry registry;
    gGameRegistry = &registry;
    registry.CreateCameraDirectors();
    CameraDirector* director = registry.GetCameraDirector(0);
    ASSERT_NE(director, nullptr);
    KinCursorWorld& game = KinCursorWorld::Get();

    director->state = 6;   // playing an animation of its own
    EXPECT_FALSE(game.DirectorHoldsShot(0));
    // Asking is not a plain query: it can end a shot, as the second half shows. Here the director
    // is busy without a shot, so the answer is no and its state is left alone.
    EXPECT_FALSE(livetools::MayChangeSelection(0));
    EXPECT_EQ(director->state, 6) << "not ended";

    director->state = 1;
    director->shot = 1;
    EXPECT_TRUE(game.DirectorHoldsShot(0));
    EXPECT_FALSE(game.DirectorHoldsShot(1)) << "the other player's director holds none";
    // The shot is ended before the HUD is looked for. The answer is still no, but the director's
    // state has already gone from 1 to 0.
    EXPECT_FALSE(livetools::MayChangeSelection(0)) << "no HUD to select with";
    EXPECT_EQ(director->state, 0) << "the shot ended all the same";
    EXPECT_FALSE(game.DirectorHoldsShot(0));

    registry.DeleteCameraDirectors();
    EXPECT_FALSE(game.DirectorHoldsShot(0)) << "no director";
    gGameRegistry = nullptr;
}

TEST_F(CursorTest, CancelMakesThePersonCancelItsLastAction)
{
    Enter();
    world.calls.clear();
    cursor->OnCommandPressed(EICMD_CANCEL, 1.0f);
    // The cancel goes out during the press itself; no frame is needed.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"cancel last"}));
}

// ---- Busy player and highlights --------------------------------------------------------------------------

TEST_F(CursorTest, WhileThePlayerIsBusyTheCursorStaysAndItsRadiusIs0)
{
    Beacon marker;
    world.marker = &marker;
    world.stand = {20.5f, 20.5f, 0.0f};
    Enter();
    // With a marker present the first frame puts the cursor on the person at (20.5, 20.5), which
    // is the position it must keep below.
    Frame();   // on the person
    Frame();
    cursor->SetCamera(&camera);
    EXPECT_GT(cursor->GetCursorRadius(), 0.0f) << "moving: the camera's radius";
    world.busy = true;
    cursor->OnAnalog(EICMD_CURSOR_TRANSLATE_X, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(cursor->position[0], 20.5f);
    EXPECT_EQ(cursor->GetCursorMode(), KinInteractor::kIdle);
    // The camera is given once more so that the radius of 0 comes from the idle cursor and not
    // from a missing camera.
    cursor->SetCamera(&camera);
    EXPECT_EQ(cursor->GetCursorRadius(), 0.0f);
    cursor->SetCamera(nullptr);
}

TEST_F(CursorTest, HighlightsTestTheBoxAroundTheCursorAndLightTheOwnModelOnlyWhileItSleeps)
{
    Beacon marker;
    world.marker = &marker;   // the cursor starts on the person
    world.stand = {5.5f, 5.5f, 0.0f};
    Enter();
    Frame();
    Frame();
    // An idle cursor has radius 0, so the box below would have no width if the cursor were not
    // moving yet.
    ASSERT_EQ(cursor->GetCursorMode(), KinInteractor::kMoving);
    cursor->SetCamera(&camera);
    const f32 r = cursor->GetCursorRadius();
    ASSERT_GT(r, 0.0f);
    ASSERT_FLOAT_EQ(cursor->position[0], 5.5f);

    // The box reaches r to each side of the cursor and up to height 10. Models that start exactly
    // at 5.5 + r or at 10 are lit; one hundredth farther they are not.
    Pickable touching(5.5f + r, 5.0f, 0.0f, 7.0f, 6.0f, 1.0f);      // its edge on the box's: touching counts
    Pickable beside(5.5f + r + 0.01f, 5.0f, 0.0f, 7.0f, 6.0f, 1.0f);
    Pickable above(5.0f, 5.0f, 10.0f, 6.0f, 6.0f, 11.0f);            // from the top of the box up
    Pickable high(5.0f, 5.0f, 10.01f, 6.0f, 6.0f, 11.0f);
    Pickable refuses(5.0f, 5.0f, 0.0f, 6.0f, 6.0f, 1.0f, false);
    Pickable own(5.0f, 5.0f, 0.0f, 6.0f, 6.0f, 1.0f);
    world.own = &own;
    // All models start out lit for player 0, so a model outside the box must have its bit 1 taken
    // away, not merely left unset.
    for (Pickable* m : {&touching, &beside, &above, &high, &refuses, &own})
        m->SetCursorFlags(4 | 32 | 1);
    const std::vector<IKinInstance*> models = {&touching, &beside, &above, &high, &refuses, &own};

    world.sleep = 5.0f;
    cursor->UpdateHighlights(models);
    struct Expect {
        Pickable* model;
        u32       flags;
        const char* name;
    };
    const Expect awake[] = {{&touching, 1 | 4 | 32, "touching"}, {&beside, 4 | 32, "beside"},
                            {&above, 1 | 4 | 32, "above"},       {&high, 4 | 32, "high"},
                            {&refuses, 4 | 32, "refuses"},        {&own, 4 | 32, "own, awake"}};
    for (const Expect& e : awake)
        EXPECT_EQ(e.model->GetCursorFlags(), e.flags) << e.name << ": bits 4 and 32 stay";

    // A negative sleep value counts as asleep. The own model has not moved; the sleep value alone
    // turns its highlight on.
    world.sleep = -1.0f;
    cursor->UpdateHighlights(models);
    EXPECT_EQ(own.GetCursorFlags(), 1u | 4 | 32) << "own, asleep";
    cursor->SetCamera(nullptr);
}

TEST_F(CursorTest, PlayerOneLightsBit8)
{
    KinInteractor* second = dynamic_cast<KinInteractor*>(manager->GetTool(1, kInteractorCursor));
    ASSERT_NE(second, nullptr);
    Pickable model(0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 1.0f);
    second->Enter(InteractorEnterParams(kInteractorCursor, 1));
    // The position is set by hand, inside the model's box, because no frame places this second
    // cursor.
    second->position[0] = 1.0f, second->position[1] = 1.0f;
    second->UpdateHighlights({&model});
    EXPECT_EQ(model.GetCursorFlags(), 8u);
    // This cursor was entered directly and not through a request to the manager, so the test has
    // to leave it itself.
    second->Exit();
}

// ---- Exit, bindings and visuals ------------------------------------------------------------------------------

TEST_F(CursorTest, ExitWritesPreference1AndSendsTheMarkerToMode3)
{
    Beacon marker;
    world.marker = &marker;
    Enter();
    EXPECT_EQ(world.calls.front(), "clear hold");
    EXPECT_NE(std::find(world.calls.begin(), world.calls.end(), "control mode 0"), world.calls.end());
    // The marker is put in another mode first, so the mode 3 found below must come from the Exit.
    marker.SetMode(Beacon::kIdle);
    manager->RequestNone(0);
    manager->Update(0.0f);
    EXPECT_EQ(tools.preference[0], 1u);
    EXPECT_EQ(marker.GetMode(), 3);
    const InteractorInputManager* input = manager->GetInputSet()->Get(0);
    EXPECT_TRUE(!input || input->GetTarget() != cursor) << "unbound";
}

TEST_F(CursorTest, EnterBindsTheCursorTableAndReleasesZeroTheStickWords)
{
    Enter();
    const InteractorInputManager* input = manager->GetInputSet()->Get(0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetTarget(), cursor);
    // The order is that of the stick words: command i writes analog[i], the cursor's two axes
    // first and then the camera's.
    const s32 commands[] = {EICMD_CURSOR_TRANSLATE_X, EICMD_CURSOR_TRANSLATE_Y, EICMD_CAMERA_TRANSLATE_X,
                            EICMD_CAMERA_TRANSLATE_Y};
    for (int i = 0; i < 4; ++i) {
        // Each axis gets a value of its own, from 0.5 to 3.5, so a command that wrote to the wrong
        // word would show.
        cursor->OnAnalog(commands[i], 0.5f + f32(i));
        EXPECT_EQ(cursor->analog[i], 0.5f + f32(i));
        cursor->OnCommandReleased(commands[i]);
        EXPECT_EQ(cursor->analog[i], 0.0f);
    }
    cursor->OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    cursor->OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
    // Despite its name the reset also drops the two noted button presses.
    cursor->ResetAxes();
    EXPECT_EQ(cursor->held, 0u);
    EXPECT_EQ(cursor->IsAccept2Pressed(), 0u);
}

TEST_F(CursorTest, TheCursorHasASetOfItsOwnInTheVisualsAndQueuesThePlayersSharedRecordAtItsPoint)
{
    CursorVisuals* visuals = manager->GetCursorVisuals();
    ASSERT_NE(visuals, nullptr);
    CursorVisualSet* set = visuals->FindSet(cursor);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetModelIds(), (std::vector<u32>{KinInteractor::kCursorModel}));
    // A tool has one set, so adding a second for the same cursor gives null.
    EXPECT_EQ(visuals->AddSet(cursor), nullptr);

    // The sink is a lambda without captures, which can reach this list because it is static. It
    // outlives the test, hence the clearing.
    static std::vector<EOrderRecord*> queued;
    queued.clear();
    CursorVisuals::SetSceneSink([](EOrderRecord* record) { queued.push_back(record); });
    Enter();
    manager->QueueCursorVisuals(0);
    // The sink is taken out before the checks, so a failed assertion can't leave it in place for
    // later tests.
    CursorVisuals::SetSceneSink(nullptr);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], visuals->GetSharedRecord(0));
    // This compares addresses: the record points at the cursor's own position instead of holding a
    // copy, so it follows the cursor and relies on the cursor staying alive while it is queued.
    EXPECT_EQ(queued[0]->point, cursor->position);
}

} // namespace livetools_test
