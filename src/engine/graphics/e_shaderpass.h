// Shader passes: the render pass a shader draws with, built by the renderer from a material record.
//
// A pass keeps a copy of its record (EMaterialState) and applies it to the device: each stage's texture (for
// an animated pass, the current frame's texture on stage 0) and the state the record describes. Passes whose
// record scrolls texture coordinates or cycles frame textures are on the renderer's list of passes updated
// every frame (ERenderer::UpdatePasses). The renderer makes and destroys passes (ERenderer::CreatePass,
// DestroyPass); the frame-texture array and frame sequence of an animated pass belong to the shader that
// made its record, which frees them before the pass is destroyed.
//
// This is the host stand-in of the console pass, kept until the graphics work replaces it.
#pragma once

#include "base/e_types.h"
#include "graphics/e_materialstate.h"

class ERenderDevice;
class ETexture;

class EShaderPass {
public:
    EShaderPass();
    virtual ~EShaderPass();
    virtual int          Init(const EMaterialState* state);       // copies the record; 1
    virtual void         Apply(ERenderDevice* device, u32 flags);  // textures and record state
    virtual void         ApplyAlternate(ERenderDevice* device);    // no textures, a fixed state
    virtual void         Update(f32 timeStep);                     // frame animation and scrolling
    virtual EShaderPass* Clone() const;                            // null when the renderer refuses
    virtual void         SetStageTexture(ETexture* texture, u32 stage);
    virtual void         SetFrameTexture(ETexture* texture, u32 frame);
    virtual void         SetStageValue(f32 alphaThreshold, u32 stage);
    virtual void         Changed() {}
    virtual void         Touch(f32) {}

    EMaterialState&       GetState() { return mState; }
    const EMaterialState& GetState() const { return mState; }
    u32  GetValid() const { return mValid; }
    u8   GetCurrentFrame() const { return mCurrentFrame; }
    u8   GetSequencePosition() const { return mSequencePosition; }
    u16  GetStepCount() const { return mStepCount; }
    f32  GetScrollOffset(u32 stage, u32 axis) const { return mScroll[stage & 1][axis & 1]; }
    // The texture Apply binds on a stage: for stage 0 of an animated pass the current frame's (null when the
    // frame is past the frame count), else the stage's.
    ETexture* GetAppliedTexture(u32 stage) const;
    bool      IsUpdatedEveryFrame() const;

    // The pass's place on the renderer's list of passes updated every frame.
    struct UpdateLink {
        EShaderPass* pass;
        UpdateLink*  prev;
        UpdateLink*  next;
        bool         listed;
    };
    UpdateLink mUpdateLink;

    EShaderPass(const EShaderPass&) = delete;
    EShaderPass& operator=(const EShaderPass&) = delete;

private:
    EMaterialState mState;
    u32            mValid;
    f32            mScroll[EMaterialState::kStages][2];   // texture offsets of the scrolling stages
    u8             mCurrentFrame;
    u8             mSequencePosition;
    u16            mStepCount;
};
