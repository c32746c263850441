// What a lot camera reads of the game around it: the player's camera director, active interactor and
// selected person, the lot's size and rooms, the game flow's flags, the player's pad and options, and the
// game registry's active player control and shared camera yaw.
//
// The game installs one object over these questions (`LotCameraWorld::Install`); until it does, the base
// answers "nothing there": no director move, no interactor, no person, a 64 x 64 lot, not paused, in play,
// no stick deflection; the screen is the renderer's (640 x 448 at 4:3 while it has no size). Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class ERFont;

// The player's selected person as the camera sees it.
struct CameraPerson {
    bool     hasInstance = false;          // the person has a scene instance (then the bones are valid)
    EVector3 bone1{}, bone2{};             // world positions of bones 1 and 2 (bone 2: the body's reference)
    s32      instanceMode = 0;             // the scene instance's mode word
    s32      dataWord30 = 0;               // the person's data word 30
    s32      attribute17 = 0;              // the simulation object's attribute 17
    f32      tileX = 0.0f, tileY = 0.0f;   // the person's tile location as a point
};

class LotCameraWorld {
public:
    virtual ~LotCameraWorld() = default;

    static LotCameraWorld* Get();                  // the installed world, or the "nothing there" one
    static void            Install(LotCameraWorld* world);   // null: back to "nothing there"

    // The player's camera director state word (0 and 8 free; 8 holds the close-up).
    virtual u32  DirectorState(s32) const { return 0; }
    // The player's active interactor: whether there is one, its cursor and busy words, which kind it is.
    virtual bool HasInteractor(s32) const { return false; }
    virtual bool GetCursor(s32, f32* x, f32* y) const { *x = *y = 0.0f; return false; }
    virtual void SetCursor(s32, f32, f32) {}
    virtual bool InteractorBusy(s32) const { return false; }
    virtual bool InteractorIsDirect(s32) const { return false; }
    virtual bool InteractorIsDirectOrSocial(s32) const { return false; }
    // The player's selected person; false when none.
    virtual bool GetPerson(s32, CameraPerson*) const { return false; }
    // The tile the interactors place the cursor on for the player's selected person; false when none.
    virtual bool PersonTile(s32, f32* x, f32* y) const { *x = *y = 0.0f; return false; }
    // The lot's size in tiles and its grid origin.
    virtual void LotSize(s32* width, s32* height) const { *width = *height = 64; }
    virtual void GridOrigin(f32* x, f32* y) const { *x = *y = 0.5f; }
    // The room at a tile of floor level 1, merged rooms answered by their merged id; 65531 when none.
    virtual u16  RoomAt(s32, s32) const { return 65531; }
    // Whether both of the wall system's per-room cutaway flags are set for the room and player.
    virtual bool RoomCutawayFlagged(u16, s32) const { return false; }
    virtual bool Paused() const { return false; }
    virtual bool InPlay() const { return true; }
    virtual bool AnimationStatesBlocked() const { return false; }
    virtual bool SecondPlayerActive() const { return false; }
    // The player's invert option for the kind of control (direct or cursor).
    virtual bool InvertTurn(s32, bool) const { return false; }
    // The right stick through the camera's input focus (0: none), -1..1.
    virtual f32  RightStickX(s32, u32) const { return 0.0f; }
    virtual f32  RightStickY(s32, u32) const { return 0.0f; }
    // The registry's active player control (an opaque control object), making a player's control the
    // active one, and the yaw shared with the interface and input code.
    virtual void* ActivePlayerControl() const { return nullptr; }
    virtual void  RestoreActivePlayerControl(void*) {}
    virtual void  MakePlayerControlActive(s32) {}
    virtual void SetSharedCameraYaw(f32) {}
    // The director's close-up motion blur, faded out when a zoom transition ends.
    virtual void FadeOutCloseUpEffect(s32) {}
    // The font the camera's debug text is drawn in (null: none, no text).
    virtual ERFont* DebugFont() const { return nullptr; }
    // The renderer's screen in pixels and its aspect.
    virtual void ScreenSize(s32* width, s32* height) const;
    virtual f32  Aspect() const;
};
