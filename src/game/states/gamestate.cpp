// Flow-state requests (see states/gamestate.h): each goes to the owning machine.
#include "states/gamestate.h"

#include "states/gamestatemachine.h"

void GameState::ChangeState(s32 stateId, f32 delay)
{
    if (owner)
        owner->ChangeState(stateId, delay);
}

void GameState::PushState(s32 stateId)
{
    // The owner keeps a single push request, so a second one posted before it is applied replaces
    // the first.
    if (owner)
        owner->PushState(stateId);
}

void GameState::PopState(s32 value)
{
    if (owner)
        owner->PopState(value);
}

s32 GameState::GetPoppedValue() const { return owner ? owner->GetPoppedValue() : 0; }

void GameState::ClearPoppedValue()
{
    // Written at once, unlike the posted requests above; a 0 read afterwards looks the same as a
    // pop that handed back 0.
    if (owner)
        owner->SetPoppedValue(0);
}

bool GameState::HasMenuResult() const { return owner && owner->HasMenuResult(); }
s32  GameState::GetMenuResult() const { return owner ? owner->GetMenuResult() : 0; }

void GameState::AckMenuResult()
{
    if (owner)
        owner->AckMenuResult();
}
