// The game-state machine (see states/gamestatemachine.h).
#include "states/gamestatemachine.h"

#include <algorithm>

#include "text/e_log.h"

bool gStateDrawTopmostFlag;

GameStateMachine::GameStateMachine(s32 stateId, u32 machineTag) : GameState(stateId), tag(machineTag) {}

GameStateMachine::~GameStateMachine() = default;

void GameStateMachine::Shutdown()
{
    if (GameState* current = mRecord.current) {
        current->Shutdown();
        mRecord.current = nullptr;
    }
}

GameState* GameStateMachine::AddState(GameState* state)
{
    if (!state)
        return nullptr;
    if (std::find(mStates.begin(), mStates.end(), state) == mStates.end())
        mStates.push_back(state);
    state->owner = this;
    return state;
}

GameState* GameStateMachine::FindState(s32 stateId) const
{
    for (GameState* state : mStates)
        if (state->id == stateId)
            return state;
    return nullptr;
}

void GameStateMachine::ChangeState(s32 stateId, f32 delay)
{
    if (GameState* state = FindState(stateId)) {
        mRecord.pending = state;
        mRecord.delay = delay;
    }
}

void GameStateMachine::PushState(s32 stateId)
{
    if (GameState* state = FindState(stateId))
        mPushRequest = state;
}

void GameStateMachine::PopState(s32 value)
{
    mPopRequest = true;
    mPopValue = value;
}

void GameStateMachine::SetCurrentState(GameState* state)
{
    GameState* old = mRecord.current;
    if (state == old) {
        if (old)
            old->Reset();
        return;
    }
    if (old)
        old->Shutdown();
    mRecord.previous = old;
    mRecord.current = state;
    if (state) {
        state->Startup();
        mRecord.timeInState = 0.0f;
    }
}

void GameStateMachine::DeleteAllStates()
{
    Shutdown();
    mRecord.pending = nullptr;
    mRecord.delay = 0.0f;
    // The saved records and a posted push name states that are about to go: a later pop or push must not
    // bring a destroyed state back.
    mSaved.clear();
    mPushRequest = nullptr;
    mRecord.previous = nullptr;
    mRecord.pusher = nullptr;
    std::vector<GameState*> states;
    states.swap(mStates);
    for (GameState* state : states)
        delete state;
}

bool GameStateMachine::ApplyPushes()
{
    bool any = false;
    // A pushed state's Startup may post another push; each is applied in turn.
    while (GameState* pushed = mPushRequest) {
        mPushRequest = nullptr;
        mSaved.push_back(mRecord);
        GameState* pusher = mRecord.current;
        mRecord = StateRecord{};
        mRecord.pusher = pusher;
        // The pusher gets no Shutdown: it stays suspended in the saved record.
        SetCurrentState(pushed);
        mPoppedValue = 0;
        any = true;
    }
    return any;
}

bool GameStateMachine::ApplyPop()
{
    if (!mPopRequest)
        return false;
    mPopRequest = false;
    if (mSaved.empty()) {
        // Nothing was pushed: there is no state to go back to. Popping anyway would leave the machine with
        // no current state; the current state keeps running instead.
        ++mIgnoredPops;
        ELog("GameStateMachine %08X: pop %d with no pushed state, ignored\n", tag, mPopValue);
        return false;
    }
    GameState* popped = mRecord.current;
    if (popped)
        popped->Shutdown();
    mRecord = mSaved.back();
    mSaved.pop_back();
    mRecord.previous = popped;
    mPoppedValue = mPopValue;
    return true;
}

bool GameStateMachine::ApplyChanges()
{
    bool any = false;
    // Startup or Shutdown may post another change with delay 0; it applies in the same frame.
    while (mRecord.pending && mRecord.delay == 0.0f) {
        GameState* next = mRecord.pending;
        mRecord.pending = nullptr;
        SetCurrentState(next);
        any = true;
    }
    return any;
}

void GameStateMachine::Update(f32 dt)
{
    if (!enabled || suspended)
        return;
    mLastFrameTime = dt;
    mRecord.timeInState += dt;

    bool switched = ApplyPushes();
    switched = ApplyPop() || switched;
    // A positive delay grows and never reaches 0 on its own; a negative one waits as well.
    if (mRecord.delay > 0.0f) {
        mRecord.delay += dt;
        if (mRecord.delay < 0.0f)
            mRecord.delay = 0.0f;
    }
    switched = ApplyChanges() || switched;

    GameState* current = mRecord.current;
    // A machine left with no current state (a change to none, or a push from an empty machine followed by
    // its pop) has nothing to reset or update.
    if (!current)
        return;
    if (switched) {
        current->Reset();
        if (!current->updateFlag)
            return;
    }
    current->Update(dt);
}

void GameStateMachine::Draw(ERenderDevice* device)
{
    if (enabled && mRecord.current)
        mRecord.current->Draw(device);
}

void GameStateMachine::DrawTopmost(ERenderDevice* device)
{
    if (enabled && gStateDrawTopmostFlag && mRecord.current)
        mRecord.current->DrawTopmost(device);
}
