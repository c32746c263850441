// How a person is lit: the lights gathered at its place, adjusted for characters, with a key light from the
// camera added, and sent to the device as its light block.
//
// The level's light grid gathers one directional light and up to four point lights; a character's set holds
// up to four directional lights, so that the key light joins the gathered ones (replacing the fourth when all
// four are taken). The usual look multiplies the gathered ambient by the ambient scale and lifts it to a
// minimum luminance (0.3 R + 0.59 G + 0.11 B), and multiplies every other light by the light scale; the
// special look (display flag 4) replaces the ambient with a bluish one, tints the directional lights and
// drops the point lights. The flat set (display flag 2) is one ambient colour and no lights. Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "body/kinlightset.h"

struct EMatrix4;

struct KinLightingSettings {
    f32 ambientScale = 1.0f;
    f32 lightScale = 1.0f;
    f32 keyIntensity = 0.8f;                         // grey level of the camera key light
    f32 minimumAmbientLuminance = 0.2f;
    f32 specialAmbientScale = 1.46f;
    f32 specialKeyIntensity = 0.94f;
    f32 specialKeyAngle = 1.53f;                     // radians about y
    f32 specialAmbient[3] = {0.05f, 0.1f, 0.25f};
    f32 specialTint[3] = {0.32f, 0.34f, 0.45f};      // per channel, on the directional lights
};
extern KinLightingSettings gKinLighting;

// Adjusts a gathered set for a character: the usual look or, for display flag 4, the special look; then
// adds the key light, its direction (0, 0, -1) turned about y by the look's angle (-pi/2 for the usual
// look) and taken into the world through the rotation part of the camera's matrix.
void AdjustKinLights(KinLightSet* lights, bool specialLook, const EMatrix4& camera,
                     const KinLightingSettings& settings = gKinLighting);
