// The marker model holder: one model of the models set, and optionally a second one, floating at a position.
// While its users enable them, each draw turns the model about its up axis at the marker tuning's spin speed
// and bobs it between the tuning's two offsets above its base height. The selection marker, the loading
// screen and the create-a-character screens draw their markers through it; the cursor tools place things
// above it with `GetTop`.
//
// The models are requested from the models set by id (a model still loading is found at its first draw) and
// given back when replaced or when the holder goes. A holder whose model is not resident draws nothing and
// moves no timer. Application thread only.
#pragma once

#include "base/e_types.h"
#include "resource/e_resourcehandle.h"

class ERenderDevice;
class ERModel;

class BeaconModel {
public:
    BeaconModel();                                 // scale 1, no tilt, the tuning's base height, no models
    ~BeaconModel();                                // gives both models back
    BeaconModel(const BeaconModel&) = delete;
    BeaconModel& operator=(const BeaconModel&) = delete;

    u32  SetModel(u32 id);                         // the id held before (0: none); the same id keeps it
    u32  SetSecondModel(u32 id);                   // the same for the second model
    // Spins and bobs when enabled, then sets the model matrix (tilt about x, the scale with the vertical
    // factor on z, raised so that a grown model keeps its base) and draws the model's sub-models.
    void Draw(ERenderDevice* device);
    // The second model at the position's x and y on the ground, at its own scale. Nothing without it.
    void DrawSecond(ERenderDevice* device);
    // Width of the held model at the holder's scale and the height of its top; both left alone without a
    // resident model.
    void GetTop(f32* width, f32* height);

    u32      GetModelId() const { return mMain.id; }
    u32      GetSecondModelId() const { return mSecond.id; }
    ERModel* GetModel();                           // null while not resident
    ERModel* GetSecondModel();

    f32 scale = 1.0f;
    f32 verticalFactor = 1.0f;                     // extra scale of the z axis
    f32 tilt = 0.0f;                               // radians about x
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 height;                                    // base height above the position
    f32 currentHeight = 0.0f;                      // height of the last draw, with the bob
    u32 bobEnabled = 0;
    u32 spinEnabled = 0;
    f32 bobTimer = 0.0f;                           // seconds into the bob's period
    f32 spin = 0.0f;                               // radians, 0..2 pi
    u32 bobIndex = 0;                              // which end of the bob table the bob starts from
    u32 draws = 0;                                 // draws that found their model resident
    u32 secondDraws = 0;                           // the same for the second model

private:
    struct Held {
        u32             id = 0;
        EResourceHandle model;                     // holds a load still queued too, so it is given back
    };
    static u32      Swap(Held& held, u32 id);
    static ERModel* Resolve(Held& held);

    Held  mMain;
    Held  mSecond;
};
