// The current camera, as drawing code asks it: where the eye is and which way it looks.
//
// The renderer makes a camera current while a view is drawn; null when none is. Models sort their
// bone-attached sub-models by distance along the view direction.
//
// This is the host stand-in of the renderer's camera, kept until the graphics work replaces it.
#pragma once

#include "math/e_vector.h"

class ECamera {
public:
    EVector3 eye{ 0.0f, 0.0f, 0.0f };
    EVector3 forward{ 0.0f, 0.0f, -1.0f };   // not necessarily of unit length

    static ECamera* GetCurrent() { return sCurrent; }
    static void     SetCurrent(ECamera* camera) { sCurrent = camera; }

private:
    static inline ECamera* sCurrent = nullptr;
};
