// The game registry's view heading as the people read it: the heading of the player's view, in degrees, which
// a person turns to face when its tree tells it to look towards the view.
//
// The registry keeps the heading with its camera state and sits above the simulator, so it installs a reader
// here at its start (`SetHeadingReader`) and removes it at its end; without a reader the heading is 0.
// Application thread only.
#pragma once

#include "base/e_types.h"

class RegistryView {
public:
    using HeadingReader = f32 (*)();

    static void SetHeadingReader(HeadingReader reader) { sReader = reader; }   // null: none
    static f32  GetViewHeading() { return sReader ? sReader() : 0.0f; }

private:
    static inline HeadingReader sReader = nullptr;
};
