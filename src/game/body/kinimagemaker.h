// The portrait maker: renders a still picture of a character into a new platform texture, a head-and-
// shoulders portrait for the interface (32 x 32 for a person type's thumbnail, larger for the editor's
// screens) or the posed pictures the camera-capture slots ask for.
//
// It draws part instances of an existing body (not owned: the body must outlive the call) posed by a fixed
// skeleton and pose, from a fixed camera under a fixed light rig, into an off-screen target cleared to the key
// colour (magenta), then converts the picture to the size and depth asked for with the background made
// transparent. A 32-bit pixel is key colour when red >= 0xA2, green <= 2 and blue >= 0xA2; a 16-bit one
// (five bits a channel, widened by a shift of 3) when red >= 200, green <= 8 and blue >= 200.
//
// Results: depth 32 gives key pixels 0 and every other pixel alpha 0xFF; depth 16 gives key pixels 0; depth 8
// quantises the picture to n <= 255 colours with alpha 0xFF, gives palette entry n the transparent 0 and
// every key pixel, the top row and the right column index n. A 32 x 32 picture is rendered at 64 x 64 and
// halved, which smooths its edges. The caller owns the texture it gets and hands it back to the renderer;
// every intermediate texture is handed back before a call returns, and a texture that cannot be made gives
// null, never a partial picture.
//
// People are drawn with the game's standard model shader, which the game registry keeps above this layer: it
// installs the operation that applies it (`SetModelShader`); without one the device's state stays as it is.
//
// A maker is short-lived: construct, `SetRigIndex`, `SetPartsFromBody` (or `SetPart`), optionally
// `SetImageSize`, then `MakeImage` or `MakeCapturePortraits`, then destroy. Application thread, between frames:
// it uses the render device directly and lets the graphics processor finish before it makes and hands back
// its textures.
#pragma once

#include "anim/e_animplayer.h"
#include "base/e_types.h"
#include "body/kinlightset.h"
#include "body/kinpartatlas.h"

class EIStaticModel;
class ERenderDevice;
class ETexture;
class KinBody;

class KinImageMaker {
public:
    static constexpr u32 kSlots = kKinSlots;
    // Head, hair, the upper body's clothing, facial feature, hat, necklace and vest; not the lower body,
    // shoes, arm accessory or belts.
    static constexpr u32 kPortraitSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 25};
    static constexpr u32 kSkeletons[2] = {0x1FB80AF4, 0xFFA60350};   // by rig index
    static constexpr u32 kDefaultPose = 0xFCCC90BE;
    static constexpr f32 kPoseScale = 1.0f / 4096.0f;
    static constexpr u32 kCaptureSlots = 5;
    static constexpr u32 kCaptureSize = 128;
    static constexpr u32 kCaptureDepth = 16;
    static constexpr u32 kSmallSize = 32;             // rendered at twice the size and halved
    static constexpr u32 kHalvingAlphaFloor = 32;     // a halved block less opaque than this is background
    static constexpr u32 kKeyBackground = 0xFF00FF00;  // 0xRRGGBBAA: magenta, transparent
    static constexpr u32 kFormatRgba = 1;
    static constexpr u32 kFormat16 = 130;
    static constexpr u32 kFormatIndexed = 138;

    // One camera of a capture picture: its pose, eye, target and field of view (up is +z).
    struct CaptureCamera {
        u32 pose;
        f32 eye[3];
        f32 target[3];
        f32 fieldOfView;
    };
    static const CaptureCamera kCaptureCameras[kCaptureSlots];

    using ModelShaderHook = void (*)(ERenderDevice* device);
    static void SetModelShader(ModelShaderHook apply) { sModelShader = apply; }   // null: none

    KinImageMaker();
    ~KinImageMaker();
    KinImageMaker(const KinImageMaker&) = delete;
    KinImageMaker& operator=(const KinImageMaker&) = delete;

    void SetDefaults();
    void Reset();                                          // forgets the parts, then the defaults
    void SetRigIndex(u32 rig) { mRig = rig; }              // 0 or 1; another value counts as 0
    void SetPart(u32 slot, EIStaticModel* part);           // a slot above 25 is ignored
    void SetPartsFromBody(const KinBody* body);            // the portrait slots; null ignored
    void SetImageSize(u32 width, u32 height, u32 depth);   // depth 8, 16 or 32
    void SetCamera(u32 pose, const f32* eye, const f32* target, const f32* up, f32 fieldOfView);

    ETexture* MakeImage();                                 // "*KinImageMaker_final*", or null
    // Renders a 128 x 128 x 16 picture for each camera-capture slot that asks for one and hands it over.
    void      MakeCapturePortraits();

    static bool IsKeyColour32(u32 rgba);                   // 0xRRGGBBAA
    static bool IsKeyColour16(u16 pixel);                  // top bit, then five bits of red, green, blue
    // The final texture of the set size and depth from a rendered one of that size (32-bit, or 16-bit at
    // depth 16); the rendered texture stays the caller's. Null when the final texture or the quantiser
    // cannot be had.
    ETexture* ComposeFinalImage(ETexture* rendered) const;

    u32                GetWidth() const { return mWidth; }
    u32                GetHeight() const { return mHeight; }
    u32                GetDepth() const { return mDepth; }
    u32                GetRigIndex() const { return mRig; }
    EIStaticModel*     GetPart(u32 slot) const { return slot < kSlots ? mParts[slot] : nullptr; }
    const KinLightSet& GetLights() const { return mLights; }
    const f32*         GetEye() const { return mEye; }
    const f32*         GetTarget() const { return mTarget; }
    const f32*         GetUp() const { return mUp; }
    f32                GetFieldOfView() const { return mFieldOfView; }
    u32                GetPose() const { return mPose; }

private:
    ETexture* MakeSmallImage();
    ETexture* Render();                                    // the picture at the set size, composed

    static inline ModelShaderHook sModelShader = nullptr;

    u32            mWidth = kSmallSize;
    u32            mHeight = kSmallSize;
    u32            mDepth = 8;
    EAnimPlayer    mPlayer;
    u32            mRig = 0;
    EIStaticModel* mParts[kSlots] = {};
    KinLightSet    mLights;
    f32            mEye[3] = {};
    f32            mTarget[3] = {};
    f32            mUp[3] = {};
    f32            mFieldOfView = 0.0f;
    u32            mPose = 0;
};
