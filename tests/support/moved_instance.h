// A drawn instance for the tests of the code that writes an instance's flag word and tells it it moved: it
// counts the moves it is told of and remembers the flag word it held at the last one (so a test sees the word
// was written before the instance was told). No test framework here.
#pragma once

#include "base/e_types.h"
#include "characters/kininstance.h"

class MovedInstance : public IKinInstance {
public:
    MovedInstance() = default;
    explicit MovedInstance(WorldObjectImpl* owner) : IKinInstance(owner) {}

    void NotifyMoved() override
    {
        ++moves;
        movedFlags = GetCursorFlags();
    }

    u32 moves = 0;
    u32 movedFlags = 0;   // the flag word at the last move
};
