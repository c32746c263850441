// The current camera, as drawing code asks it: where the eye is and which way it looks, how large its
// viewport is and the matrix that takes the world to its screen.
//
// The renderer makes a camera current while a view is drawn; null when none is. It also has a current view
// camera while a 3-D view is drawn, whose combined matrix places screen-facing geometry such as transformed
// text. Models sort their bone-attached sub-models by distance along the view direction.
//
// This is the host stand-in of the renderer's camera, kept until the graphics work replaces it.
#pragma once

#include "math/e_matrix.h"
#include "math/e_vector.h"

class ECamera {
public:
    EVector3 eye{ 0.0f, 0.0f, 0.0f };
    EVector3 forward{ 0.0f, 0.0f, -1.0f };   // not necessarily of unit length
    // The viewport's size in pixels: the x and y scale of the camera's viewport-to-pixel matrix.
    f32      viewportWidth = 640.0f;
    f32      viewportHeight = 480.0f;
    // World to screen: the view and projection in one matrix.
    EMatrix4 combined{ { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                         0.0f, 0.0f, 0.0f, 1.0f } };

    static ECamera* GetCurrent() { return sCurrent; }
    static void     SetCurrent(ECamera* camera) { sCurrent = camera; }
    static ECamera* GetCurrentView() { return sCurrentView; }
    static void     SetCurrentView(ECamera* camera) { sCurrentView = camera; }

private:
    static inline ECamera* sCurrent = nullptr;
    static inline ECamera* sCurrentView = nullptr;
};
