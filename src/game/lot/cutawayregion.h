// The wall cutaway region: where, for the player view about to be drawn, the walls are cut away so that the
// player sees the spot under the cursor, the person they steer and the object that person uses.
//
// `UpdateCutawayRegion` turns what the layers above report for the view (`CutawayInputs`, from the source
// they install) into a vertical quad on the floor seen from the camera's eye, builds the shared cutaway
// volumes from it (the region into `gCullVolume`, the fade band the wall faces test into `gFadeVolume`, the
// sight line to the focus at height 0.5 into `gLineSegment`), chooses the active wall fade tuning (the
// direct-control record while the player steers a person directly, the classic one otherwise) and leaves the
// values in `gCutawayState`. Without a source, or without a lot camera, or with the "enable_3d_wall_fade"
// option off, the cutaway is disabled for the frame. A busy camera director or a nested live-mode state
// disables it too, but the region is still computed. Application thread only.
#pragma once

#include "base/e_types.h"

class EInstance;

// What the view's player and camera look like this frame.
struct CutawayInputs {
    u32 optionEnabled = 1;          // "enable_3d_wall_fade"
    u32 hasCamera = 0;              // the view has a lot camera
    u32 directorBusy = 0;           // the camera director runs a scripted move
    u32 nestedState = 0;            // the live-mode state runs a nested state
    u32 directControl = 0;          // the player has an active interactor of kind 0
    f32 eye[3] = {0.0f, 0.0f, 0.0f};
    f32 cameraFocus[3] = {0.0f, 0.0f, 0.0f};
    f32 viewDirection[2] = {1.0f, 0.0f};   // the camera's horizontal view direction
    f32 cursor[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // x, y, width, height of the player's cursor record
    u32 hasControl = 0;             // the player has a control object
    s32 controlMode = 0;            // its control mode (0 and 8: not steering)
    u32 steersPerson = 0;           // it steers a person, standing at `person`
    f32 person[2] = {0.0f, 0.0f};
    const EInstance* focused = nullptr;     // the model of the object the selected person's action uses
    const EInstance* container = nullptr;   // the model of that object's container
    u32 hasFocusedObject = 0;
    f32 objectCentre[2] = {0.0f, 0.0f};     // its box centre
    u32 focusEffect = 0;            // a camera focus effect runs (present and not in its state 1)
};

// The shared record of the last view's region.
struct CutawayState {
    u32 enabled = 0;
    u32 changed = 0;
    f32 eye[3] = {0.0f, 0.0f, 0.0f};
    f32 cameraFocus[3] = {0.0f, 0.0f, 0.0f};
    f32 focus[3] = {0.0f, 0.0f, 0.0f};            // x, y, top height
    f32 baseStart[2] = {0.0f, 0.0f};
    f32 baseEnd[2] = {0.0f, 0.0f};
    f32 volumeLength = 0.0f;
    f32 volumeWidth = 0.0f;
    f32 range = 0.0f;
    f32 near = 0.0f;
    f32 invRange = 0.0f;
    f32 standAt = 0.0f;
    f32 cutBelow = 0.0f;
    f32 cutValue = 0.0f;
    u32 mode = 0;
    u32 kind = 3;
    const EInstance* instances[2] = {nullptr, nullptr};
    u32 singleTarget = 1;
    f32 nearFactor = 1.5f;
    f32 farFactor = 0.25f;
    u32 widened = 0;
};

extern CutawayState gCutawayState;

namespace CutawayRegion {

// The layers above fill the inputs of a view (null: no source, the cutaway stays off).
void SetSource(void (*source)(s32 view, CutawayInputs* out));
// Run first in the lot level's draw, for the view about to be drawn.
void Update(s32 view);
// The region of given inputs (the update's work once it has them).
void Compute(const CutawayInputs& in);

} // namespace CutawayRegion
