// The game-state machine: a state that owns a set of registered states and switches between them.
//
// Requests are plain field writes (ChangeState, PushState, PopState, usually posted by the states through
// GameState) and are applied once a frame by Update, in this order: pushes (the whole state record, pending
// change included, is saved, and the pushed state starts), a pop (the current state shuts down and the
// saved record comes back, with the pop value for the resumed state to read), the change delay, and
// changes whose delay is exactly 0. When anything switched, the current state gets Reset, and then Update
// unless its update flag is false. A change armed with a positive delay grows every frame and never applies
// on its own: only a later change with delay 0 replaces it.
//
// A machine is itself a state, so machines nest. Root machines live in RootStateMachineList. The machine
// does not own its registered states until DeleteAllStates, which destroys them. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "states/gamestate.h"

// Set every frame by the main game machine's Draw; while false no machine draws its topmost layer.
extern bool gStateDrawTopmostFlag;

class GameStateMachine : public GameState {
public:
    // The machine's tag is a four-character code, first character in the most significant byte.
    static constexpr u32 MakeTag(char a, char b, char c, char d)
    {
        return u32(u8(a)) << 24 | u32(u8(b)) << 16 | u32(u8(c)) << 8 | u32(u8(d));
    }

    struct StateRecord {
        GameState* current = nullptr;
        GameState* pending = nullptr;     // target of the change request
        GameState* previous = nullptr;    // current before the last switch, or the one just popped
        GameState* pusher = nullptr;      // current when the current state was pushed
        f32        delay = 0.0f;          // of the pending change
        f32        timeInState = 0.0f;
    };

    GameStateMachine(s32 stateId, u32 machineTag);
    ~GameStateMachine() override;          // frees the saved records and the state array, not the states

    void Startup() override {}
    void Shutdown() override;              // shuts the current state down and clears it
    void Reset() override {}
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;
    void DrawTopmost(ERenderDevice* device) override;

    GameState* AddState(GameState* state);          // once per state (pointer compare); null ignored
    GameState* FindState(s32 stateId) const;        // first registered state with the id, or null
    // The registered states in registration order; null outside.
    GameState* StateAt(u32 index) const { return index < mStates.size() ? mStates[index] : nullptr; }
    void       ChangeState(s32 stateId, f32 delay); // an unregistered id does nothing
    void       PushState(s32 stateId);              // an unregistered id does nothing
    void       PopState(s32 value);
    void       SetCurrentState(GameState* state);
    void       DeleteAllStates();

    s32        CurrentStateId() const { return mRecord.current ? mRecord.current->id : -1; }
    GameState* GetCurrentState() const { return mRecord.current; }
    const StateRecord& GetRecord() const { return mRecord; }
    f32        GetTimeInState() const { return mRecord.timeInState; }
    f32        GetLastFrameTime() const { return mLastFrameTime; }
    u32        GetSavedCount() const { return u32(mSaved.size()); }
    u32        GetStateCount() const { return u32(mStates.size()); }
    s32        GetPoppedValue() const { return mPoppedValue; }
    void       SetPoppedValue(s32 value) { mPoppedValue = value; }
    // Pops that found no saved record to go back to (ignored, each with a log line).
    u32        GetIgnoredPops() const { return mIgnoredPops; }

    u32        tag;
    bool       onRootList = false;              // the application put the machine on the root list
    bool       suspended = false;               // while true Update does nothing
    bool       enabled = true;                  // while false Update, Draw and DrawTopmost do nothing

private:
    bool       ApplyPushes();
    bool       ApplyPop();
    bool       ApplyChanges();

    f32                      mLastFrameTime = 0.0f;
    std::vector<GameState*>  mStates;
    StateRecord              mRecord;
    std::vector<StateRecord> mSaved;           // one per open push, last on top
    GameState*               mPushRequest = nullptr;
    bool                     mPopRequest = false;
    s32                      mPopValue = 0;
    s32                      mPoppedValue = 0;
    u32                      mIgnoredPops = 0;
};
