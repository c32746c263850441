// A flow state of the game: one screen, menu or phase of play, registered with the GameStateMachine that
// owns it.
//
// The machine calls Startup when the state becomes current, Shutdown when it stops being current, Reset when
// it is current after a frame's transitions (or was made current again while already current), then Update
// with the frame time; Draw and DrawTopmost draw into the frame's device. Every default does nothing.
//
// States never switch each other directly: ChangeState, PushState and PopState post a request to the owning
// machine, which applies it at a fixed point of its next Update (or of the running one, when posted from
// Startup or Shutdown during the transitions). A state not registered with a machine has no owner, and its
// requests do nothing. Application thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class GameStateMachine;

class GameState {
public:
    explicit GameState(s32 stateId = -1) : id(stateId) {}
    virtual ~GameState() = default;

    virtual void Startup() {}
    virtual void Shutdown() {}
    virtual void Reset() {}
    virtual void Update(f32 dt) { (void)dt; }
    virtual void Draw(ERenderDevice* device) { (void)device; }
    virtual void DrawTopmost(ERenderDevice* device) { (void)device; }

    // Requests to the owner.
    void ChangeState(s32 stateId, f32 delay);   // after `delay` seconds; only a delay of exactly 0 ever applies
    void PushState(s32 stateId);                // the current state stays suspended under the pushed one
    void PopState(s32 value);                   // back to the state that pushed; it reads `value`
    s32  GetPoppedValue() const;                // what the last pop handed back (0 after a push, or unowned)
    void ClearPoppedValue();

    // The menu-result mailbox of the game's root machine, reached through the chain of owners: a state
    // asks its owner, a nested machine its own owner, and the machine that keeps the mailbox answers. With
    // no mailbox up the chain there is no result (false, 0) and an acknowledgement does nothing.
    virtual bool HasMenuResult() const;
    virtual s32  GetMenuResult() const;
    virtual void AckMenuResult();

    s32               id;                    // unique within the owning machine
    s32               linkId = -1;
    GameStateMachine* owner = nullptr;       // set by GameStateMachine::AddState
    s32               step = -1;             // the state's own step counter; the machine never reads it
    void*             link = nullptr;
    // False: in a frame in which a transition happened, the machine skips this state's Update.
    bool              updateFlag = true;

    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};
