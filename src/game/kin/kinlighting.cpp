// How a person is lit (see kin/kinlighting.h).
#include "kin/kinlighting.h"

#include "math/e_matrix.h"

namespace {

void Scale3(f32* c, f32 s)
{
    for (int i = 0; i < 3; ++i)
        c[i] *= s;
}

} // namespace

KinLightingSettings gKinLighting;

void AdjustKinLights(KinLightSet* lights, bool specialLook, const EMatrix4& camera, const KinLightingSettings& s)
{
    f32 keyAngle, keyIntensity;
    if (!specialLook) {
        // Scaling comes before the luminance is measured, so the minimum applies to the ambient as
        // it will be used.
        Scale3(lights->ambient, s.ambientScale);
        const f32* a = lights->ambient;
        const f32 luminance = 0.3f * a[0] + 0.59f * a[1] + 0.11f * a[2];
        if (luminance < s.minimumAmbientLuminance) {
            // Multiplying by the ratio keeps the hue: a grey of 0.1 with minimum 0.2 is doubled.
            // Near black the division would blow up, so a plain grey is set; the weights sum to 1,
            // so its luminance equals the minimum.
            if (luminance >= 1e-6f)
                Scale3(lights->ambient, s.minimumAmbientLuminance / luminance);
            else
                lights->ambient[0] = lights->ambient[1] = lights->ambient[2] = s.minimumAmbientLuminance;
        }
        for (u32 i = 0; i < lights->directionalCount && i < KinLightSet::kMaxLights; ++i)
            Scale3(lights->directional[i].colour, s.lightScale);
        for (u32 i = 0; i < lights->pointCount && i < KinLightSet::kMaxLights; ++i)
            Scale3(lights->points[i].colour, s.lightScale);
        keyAngle = -1.5707963f;
        keyIntensity = s.keyIntensity;
    } else {
        for (int c = 0; c < 3; ++c)
            lights->ambient[c] = s.specialAmbient[c] * s.specialAmbientScale;
        for (u32 i = 0; i < lights->directionalCount && i < KinLightSet::kMaxLights; ++i)
            for (int c = 0; c < 3; ++c)
                lights->directional[i].colour[c] *= s.specialTint[c];
        // Clearing the count is enough, since the lights are read by count.
        lights->pointCount = 0;
        keyAngle = s.specialKeyAngle;
        keyIntensity = s.specialKeyIntensity;
    }
    // Added last, so that neither the light scale nor the special tint touches the key light's own
    // intensity.
    lights->AddKeyLight(keyAngle, keyIntensity, camera);
}
