// Stand-in for the game registry's view heading as the people read it: the heading of the player's view, in
// degrees, which a person turns to face when its tree tells it to look towards the view.
//
// The registry keeps the heading with its camera state and sits above the simulator, so it installs a reader
// here at its start (`SetHeadingReader`). Until it does, the answer is a plain value a test sets (0 at
// start). Application thread only.
#pragma once

#include "base/e_types.h"

class RegistryView {
public:
    using HeadingReader = f32 (*)();

    static void SetHeadingReader(HeadingReader reader) { sReader = reader; }   // null: the stand-in's value
    static f32  GetViewHeading() { return sReader ? sReader() : sViewHeading; }

    // Stand-in only: the heading answered while no reader is installed.
    static inline f32 sViewHeading = 0.0f;

private:
    static inline HeadingReader sReader = nullptr;
};
