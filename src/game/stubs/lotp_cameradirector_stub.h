// Stand-in for the lot presentation's camera director: one per player, held by the game registry, driving that
// player's lot camera through scripted shots for the camera-control primitive.
//
// The director's words are the ones the primitive and the dialogs read and write: the state word (0 and 8
// free, 1 and 2 on the way; its own operations set 3, 6 and 8), the busy word, the lock word (2 = locked:
// every operation that changes the shot does nothing) and the pending-reset word that `Stop` consumes. The
// real director blends the camera along the shot and moves its state word on as the shot runs; until it
// comes, each operation sets the state word as the real one does when it starts, keeps its arguments and
// writes one line to the director's call list ("SetCamera", "SetTargets", ...), a locked director writing
// nothing. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"
#include "graphics/e_effectgroup.h"

class ERenderDevice;
class LotCamera;
struct EMatrix4;
struct ModelFrameNode;

class CameraDirector {
public:
    static constexpr s32 kLocked = 2;

    explicit CameraDirector(s32 player);
    ~CameraDirector();

    void    SetCamera(LotCamera* lotCamera, s32 mode);          // the camera driven, re-initialised
    // The node's matrix becomes the shot frame and the matrix the reference frame; (null, null) clears both.
    void    SetTargets(const ModelFrameNode* frame, const EMatrix4* reference);
    void    SetStillShot(const void* shot);                      // state 3
    void    PoseFromAnimation(u32 animation);                    // state 3
    void    MoveToStillShot(const void* shot, s32 flag, f32 time);   // state 3
    // Moves the camera along the animation; state 8. The out word is left as it is.
    void    MoveByAnimation(u32 animation, u32 flag, u32* out, f32 speed, f32 duration);
    void    SetPendingEvent(s32 event);
    // Starts the shot record's camera animation and keeps the record: state 6; false when it cannot.
    bool    PlayCameraAnimationFor(const u8* shot, u32 flagA, u32 flagB);
    // The pending-reset word is consumed and the depth of field hidden unless it is off.
    void    Stop();
    // The per-frame update: the real director blends its camera along the running shot; the stand-in
    // counts the updates (not in the call list, which keeps the shot operations).
    void    Update() { ++updates; }
    void    ReturnToPlayer(u32 flag, f32 speed);                // as Stop, then state 0
    // Back to no shot, free (state 0, flags clear, no hold). Stand-in: counted, not in the call list.
    void    Reset() { state = 0; flagsWord = 0; busy = 0; hold = 0.0f; ++resets; }
    // Holds the camera where the shot left it: state 2 with that hold value.
    void    SetHold(f32 value) { state = 2; hold = value; calls.push_back("SetHold"); }
    // Draws the director's screen overlay: the letterbox bars while busy (a state other than 0 and 8) with the
    // letterbox flag set. Counted.
    void    DrawOverlay(ERenderDevice* device);
    EEffectGroup* GetEffectGroup() { return &effects; }         // the player's three frame effects

    s32     player;
    u32     state = 0;
    u32     busy = 0;
    u32     lock = 0;
    u32     pendingReset = 0;
    u32     flagsWord = 0;                                      // bit 0: a scripted shot owns the camera
    u32     letterbox = 1;                                      // 1: bars are drawn while busy
    f32     hold = 0.0f;
    EEffectGroup effects;

    // Stand-in only: what the operations were given last, and one line per operation that ran.
    LotCamera*            camera = nullptr;
    const ModelFrameNode* shotFrame = nullptr;
    const EMatrix4*       reference = nullptr;
    u32                   animation = 0;
    u32                   flags[2] = {0, 0};
    f32                   speed = 0.0f;
    f32                   duration = 0.0f;
    s32                   pendingEvent = -1;
    const u8*             shotRecord = nullptr;
    bool                  playAnswer = true;                    // what PlayCameraAnimationFor answers
    u32                   updates = 0;
    u32                   resets = 0;
    u32                   overlayDraws = 0;
    ERing<std::string> calls;

private:
    bool    Record(const char* call);                           // false while locked: nothing happens
};
