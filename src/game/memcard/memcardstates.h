// The states of the memory-card machine: the dispatcher and the flow states (see
// memcard/memcardstatemachine.h for the ids). Each flow state keeps a step word (0 after Reset) and reacts
// in Update either to the answer the machine hands back after a pop (the dialog's 1, 2 or 3, or a pushed
// flow state's 1 failure or 2 success) or, without one, to the card's findings. A flow ends by popping
// the machine with 2 (success) or 1 (failure).
#pragma once

#include "base/e_types.h"

class GameState;
class MemCardStateMachine;

namespace MemCardStates {

// A new state of the id, owned by the caller; null for an id the machine does not have.
GameState* Create(s32 id, MemCardStateMachine* machine);

constexpr f32 kShortWait = 0.01f;        // seconds before a finished flow pops
constexpr f32 kBusyDisplaySeconds = 2.0f;
constexpr s32 kMaxRetries = 3;

} // namespace MemCardStates
