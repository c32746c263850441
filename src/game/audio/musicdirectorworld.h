// What the music director asks of the rest of the game: the movie state, the players' cameras and control
// objects, object positions and parameters, the simulation's state, the game flow, a running save, the
// current lot's score, and the sound controller's queue. The application installs the game's answers; the
// base answers "nothing there" (no movie, no cameras, no objects, flow started, no lot), so the director works
// alone in tests and before the game installs its world.
#pragma once

#include "audio/soundpositional.h"
#include "base/e_types.h"

class MusicDirectorWorld {
public:
    virtual ~MusicDirectorWorld() = default;

    virtual bool MoviePlayingNow() { return false; }
    virtual bool MoviePlayedLastFrame() { return false; }
    // The active players' cameras (1, or 2 in the two-player view) and their eye and viewing direction.
    virtual u32  CameraCount() { return 0; }
    virtual bool Camera(u32 player, SoundVec* eye, SoundVec* direction)
    {
        (void)player, (void)eye, (void)direction;
        return false;
    }
    // What player 0 or 1's control object answers to query 40: an object id, or 0.
    virtual s32  ControlQuery40(u32 player) { (void)player; return 0; }
    virtual u16  SimulationState() { return 0; }   // the simulation globals' 16-bit state
    virtual bool ObjectPosition(s32 id, SoundVec* position) { (void)id, (void)position; return false; }
    virtual bool ObjectParameter(s32 id, s32 index, s32* value) { (void)id, (void)index, (void)value; return false; }
    virtual s32  ContainerOf(s32 id) { (void)id; return 0; }   // the object it is part of, or 0
    virtual bool AlternativeView() { return false; }           // the live view shows its alternative view
    virtual bool GameFlowStarted() { return true; }
    virtual bool SaveInProgress() { return false; }
    virtual s32  LotScoreNumber() { return -1; }               // -1: no current lot
    virtual f32  TimeOfDay() { return 0.0f; }                  // the game clock's hours and minutes, in hours
    virtual bool ControllerPaused() { return false; }          // the sound controller's game pause
    virtual void CancelQueuedSounds() {}
    virtual void RemoveQueuedOf(s32 owner) { (void)owner; }
};
