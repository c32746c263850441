// Full-screen frame effects applied to the finished 3D picture (motion blur, bloom, depth of field) and the
// group of three a camera director or a game state holds.
//
// Each effect keeps three copies of its parameters: the target, the current values and the values at the
// start of the running fade. Showing an effect fades the current values from where they are to the target
// over `fadeInTime`; hiding it fades them to "no effect" over `fadeOutTime`. `Update` steps the fade and,
// while the effect is not off, draws it. Drawing is a pass description (sizes and the two colour constants)
// handed to the pass runner the console layer installs (EFrameEffectPasses); without one nothing is drawn.
// Application thread only.
#pragma once

#include "base/e_types.h"

// One effect pass as the console layer draws it: copy the viewport of the frame buffer, reduce it to a
// square of `reduction` texels (0: no reduction) and composite it back with the two constants.
struct EFrameEffectPass {
    enum Kind : u32 { kMotionBlur = 0, kBloom = 1, kDepthOfField = 2 };
    u32 kind = kMotionBlur;
    u32 reduction = 0;              // texels a side of the reduced copy; 0: composite at full size
    u8  constant0[4] = {0, 0, 0, 0};   // r, g, b, a
    u8  constant1[4] = {0, 0, 0, 0};
    // Bloom's bright pass.
    f32 frameAmp = 0.0f, bloomThreshold = 0.0f, bloomAmp = 0.0f;
};

// The pass runner: installed by the console layer; null draws nothing. `arg` is the caller's render context,
// passed through.
struct EFrameEffectPasses {
    using Runner = void (*)(void* arg, const EFrameEffectPass& pass);
    static Runner sRunner;
    static void Install(Runner runner) { sRunner = runner; }
};

// Linear fade of a value from a to b between t0 and t1, snapping to b within 0.001 of the end (and when the
// span is empty) and holding a within 0.001 of the start.
f32 EEffectRemap(f32 a, f32 b, f32 t0, f32 t1, f32 t);

class EEffectObject {
public:
    static constexpr u32 kOff = 1, kFadingIn = 2, kOn = 4, kFadingOut = 8;

    EEffectObject() = default;
    virtual ~EEffectObject() = default;
    EEffectObject(const EEffectObject&) = delete;
    EEffectObject& operator=(const EEffectObject&) = delete;

    virtual void UpdateParams(void* arg, f32 t) = 0;
    virtual void Draw(void* arg) = 0;
    virtual void OnFadeStart(u32 newState) = 0;
    virtual bool IsFadeInDone(f32 t) const { return t >= fadeInTime; }
    virtual bool IsFadeOutDone(f32 t) const { return t >= fadeOutTime; }

    // The tuning record's parameter fields in record order become the target block.
    virtual void SetTuning(const f32* values, u32 count) = 0;
    void SetFadeTimes(f32 in, f32 out)
    {
        fadeInTime = in;
        fadeOutTime = out;
    }

    void SetVisible(bool show);
    void Update(void* arg, f32 dt);
    bool IsFading() const { return state == kFadingIn || state == kFadingOut; }
    bool IsActive() const { return state != kOff; }
    bool IsOff() const { return state == kOff; }

    f32 fadeInTime = 0.0f;      // seconds
    f32 fadeOutTime = 0.0f;
    f32 timer = -1.0f;          // seconds since the last show or hide
    u32 state = kOff;

protected:
    // The fade length of the running fade.
    f32 FadeLength() const { return state == kFadingIn ? fadeInTime : fadeOutTime; }
};

// An effect's three parameter blocks: the target, the current values and the values at the start of the
// running fade (the current block is copied there when a fade starts).
template <typename BlockT> class EEffectBlocks : public EEffectObject {
public:
    using Block = BlockT;
    void OnFadeStart(u32 newState) override
    {
        if (newState == kFadingIn || newState == kFadingOut)
            fadeStart = current;
    }
    Block target, current, fadeStart;
};

struct EMotionBlurParams {
    f32 colorOffset = 0.12f;
    f32 previousFrameBlendAmount = 0.7f;
    s32 downSampleLevel = 0;
};

struct EBloomParams {
    f32 frameAmp = 1.0f;
    f32 bloomThreshold = 0.9f;
    f32 bloomAmp = 0.7f;
    f32 bloomFrameBlends[8] = {0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f};   // 00 01 10 11 20 21 30 31
};

struct EDepthOfFieldParams {
    s32 downSampleLevel = 0;
    f32 tint[3] = {0.7f, 0.7f, 0.7f};
    f32 blurFactor = 1.0f;
};

// Each kind fades its block and describes the pass it draws (Pass: what Draw hands to the pass runner).
class EMotionBlurEffect : public EEffectBlocks<EMotionBlurParams> {
public:
    void UpdateParams(void* arg, f32 t) override;
    void SetTuning(const f32* values, u32 count) override;
    void Draw(void* arg) override;
    EFrameEffectPass Pass() const;
};

class EBloomEffect : public EEffectBlocks<EBloomParams> {
public:
    static constexpr u32 kReduction = 128;
    void UpdateParams(void* arg, f32 t) override;
    void SetTuning(const f32* values, u32 count) override;
    void Draw(void* arg) override;
    EFrameEffectPass Pass() const;
};

class EDepthOfFieldEffect : public EEffectBlocks<EDepthOfFieldParams> {
public:
    void UpdateParams(void* arg, f32 t) override;
    void SetTuning(const f32* values, u32 count) override;
    void Draw(void* arg) override;
    EFrameEffectPass Pass() const;
};

// The three effects: motion blur, bloom, depth of field (created in that order, owned).
class EEffectGroup {
public:
    EEffectGroup();
    ~EEffectGroup();
    EEffectGroup(const EEffectGroup&) = delete;
    EEffectGroup& operator=(const EEffectGroup&) = delete;

    EMotionBlurEffect*   GetFirst() { return mMotionBlur; }
    EBloomEffect*        GetSecond() { return mBloom; }
    EDepthOfFieldEffect* GetThird() { return mDepthOfField; }

private:
    EMotionBlurEffect*   mMotionBlur = nullptr;
    EBloomEffect*        mBloom = nullptr;
    EDepthOfFieldEffect* mDepthOfField = nullptr;
};
