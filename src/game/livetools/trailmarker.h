// One tile marker of the character cursor's trail: a flat model on the centre of a tile the cursor passed,
// which shrinks from full to half size and fades out within half a second once the cursor has left the tile.
// A ripple marker (where the cursor first appears) first shrinks from three times its size to its full size
// while it fades in, then behaves like a marker left behind.
//
// The marker model is taken with the blocking get of the "models" set when the marker is made, looked up
// again (without loading) while it is missing, and given back when the marker goes. Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

class ERModel;
class ERenderDevice;

class TrailMarker {
public:
    static constexpr u32 kModel = 0x967660EA;
    static constexpr f32 kLife = 0.5f;            // seconds of the fade, and of the ripple before it
    static constexpr f32 kHeight = 0.05f;         // above the floor

    TrailMarker();
    ~TrailMarker();
    TrailMarker(const TrailMarker&) = delete;
    TrailMarker& operator=(const TrailMarker&) = delete;

    void  Place(const f32 point[3], bool ripple);   // full size, not fading yet
    void  StartFading() { fading = 1; }
    void  Reset();                                  // hidden
    void  Update(f32 dt);
    bool  IsVisible() const { return timer > 0.0f; }
    // The factor of the model's own scale the marker is drawn at, and the fade value the device gets.
    f32   DrawScale() const { return ripple ? timer * 4.0f + 1.0f : timer + 0.5f; }
    f32   FadeValue() const { return ripple ? kLife - timer : timer; }
    // The world matrix before the model's own scale: a translation to the position, scaled by DrawScale.
    void  GetMatrix(EMatrix4* out) const;

    const f32* GetPosition() const { return position; }
    f32   GetTimer() const { return timer; }
    bool  IsFading() const { return fading != 0; }
    bool  IsRipple() const { return ripple != 0; }
    ERModel* GetModel() const { return model; }

private:
    f32      position[3] = {0.0f, 0.0f, 0.0f};
    ERModel* model = nullptr;   // null while missing
    bool     referenced = false;   // the model came from the get, which took a reference to give back
    f32      timer = 0.0f;
    u32      fading = 0;
    u32      ripple = 0;
};
