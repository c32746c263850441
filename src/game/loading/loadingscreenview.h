// The view of a loading screen: a small 3D scene drawn over the whole screen with the fade's alpha.
//
// It draws a textured backdrop, two copies of a pulsing, spinning model, the spinning marker model and,
// for kinds 0 to 5, the localised text "loading_please_wait". Its three resources (the backdrop shader
// and the two models) are asked for without waiting when the view is made; each update looks for the ones
// still missing, and once all three are resident the view is ready and switches on the third effect of
// player 1's camera director (a soft glow while the screen is up). Until then it draws nothing, while the
// fade runs its full time all the same. It draws nothing either while a full-motion movie plays.
//
// What the view needs of the game registry (the UI text, the UI font, the default shader, the players'
// camera directors) it reaches through `LoadingScreenServices`, which the registry installs; without them
// the text is empty, nothing is written, the backdrop falls back to no shader and no effect is touched.
//
// Views come from MainHeap, 16-byte aligned (the camera's allocation). Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "graphics/e_camera.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

class BeaconModel;
class CameraDirector;
class EResource;
class ERFont;
class ERModel;
class ERShader;

struct LoadingScreenServices {
    RefWString&     (*uiString)(RefWString& out, const char* key) = nullptr;
    ERFont*         (*uiFont)() = nullptr;
    ERShader*       (*defaultShader)() = nullptr;
    CameraDirector* (*cameraDirector)(s32 player) = nullptr;
};

// The fixed values of the scene.
struct LoadingScreenSceneConstants {
    static const EVector3 kEye;
    static const EVector3 kTarget;
    static const EVector3 kUp;
    static const f32      kPulseAmbient[3];       // the pulse copies, no lights
    static const f32      kMarkerAmbient[3];
    static const f32      kMarkerLightColour[3];
    static const f32      kMarkerLightDirection[3];
    static const f32      kPulseExtremes[2];      // the scale swings between these
    static constexpr f32  kPulseRateFactor = 0.75f;
    static const f32      kPulseRate[2];          // per second, times the factor
    static const f32      kSpinRate[2];           // radians per second
    static constexpr f32  kFieldOfView = 45.0f;   // degrees, times the screen's height over its width
    static constexpr f32  kNear = 1.0f;
    static constexpr f32  kFar = 200.0f;
    static constexpr f32  kTextSize = 16.0f;
    static constexpr f32  kTextX = 0.5f;
    static constexpr f32  kTextY = 0.85f;
    static constexpr f32  kTextShadowOffset = 2.0f;
    static constexpr const char* kTextKey = "loading_please_wait";
};

class LoadingScreenView : public EViewCamera {
public:
    static constexpr u32 kShaderId = 0x7F5ABC2D;    // the backdrop, in the shaders set
    static constexpr u32 kMarkerModelId = 0x6D1F0956;
    static constexpr u32 kPulseModelId = 0x6FAC867F;
    static constexpr s32 kLoading = 0;
    static constexpr s32 kLoaded = 3;
    static constexpr s32 kLastTextKind = 5;
    static constexpr s32 kGlowEffect = 2;           // the director's third effect
    static constexpr f32 kGlowParameters[5] = {0.0f, 0.7f, 0.7f, 0.7f, 0.3f};

    struct Pulse {
        f32 phase = 0.0f;
        s32 direction = 0;                          // 0: from the first extreme to the second
        f32 scale = 1.0f;
        f32 angle = 0.0f;                           // radians, about y
    };

    explicit LoadingScreenView(s32 kind);
    ~LoadingScreenView() override;

    void Update();
    void OnReady();
    void Draw(ERenderDevice* device, f32 alpha);

    // Advances one pulse copy by `time` seconds and gives its scale and spin (no model scale applied).
    static void AdvancePulse(Pulse& pulse, s32 copy, f32 time);

    static void SetServices(const LoadingScreenServices& services) { sServices = services; }
    static const LoadingScreenServices& GetServices() { return sServices; }

    bool         IsReady() const { return ready != 0; }
    s32          GetKind() const { return kind; }
    bool         ShowsText() const { return showText != 0; }
    const Pulse& GetPulse(s32 copy) const { return pulses[copy & 1]; }
    BeaconModel* GetMarker() const { return marker; }

    s32          ready = 0;
    s32          kind = 0;
    EResource*   shader = nullptr;
    EResource*   markerModel = nullptr;
    EResource*   pulseModel = nullptr;
    BeaconModel* marker = nullptr;
    Pulse        pulses[2];
    s32          showText = 0;
    s32          loadState = kLoading;

private:
    void DrawBackdrop(ERenderDevice* device, f32 alpha);
    void DrawPulses(ERenderDevice* device, f32 alpha);
    void DrawMarker(ERenderDevice* device, f32 alpha);
    void DrawText(ERenderDevice* device, f32 alpha);
    void SwitchGlow(bool on);

    static LoadingScreenServices sServices;
};
