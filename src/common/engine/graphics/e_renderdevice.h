// The render device as resources and passes use it: binding textures on stages and setting a pass's state;
// and as models draw with it: per-group values and display lists, render flags, the three-value mode
// command and the matrix palettes.
//
// The console device (EGXDevice) also answers which texture is bound on its texture slots 0 and 1, which
// the texture resource asks before letting a purge delete a texture; it is reached through gGXDevice, null
// before the device exists.
//
// This is the host stand-in, kept until the graphics work replaces it: it binds nothing on a graphics
// processor and records every call in order, so that tests can check what drawing code asked for.
#pragma once

#include <vector>

#include "base/e_types.h"

class ETexture;
struct EMaterialState;
struct EMatrix4;

// One recorded device call.
struct ERenderDeviceCall {
    enum Op : u32 {
        kSetStageTexture,      // object: the texture, stage
        kSetPassState,         // object: the record a pass applied
        kSetFixedState,        // a pass's alternate apply
        kSetGroupValue,        // stage: the first argument, number: the value
        kDrawGroup,            // value: the display list
        kEnableFlags,          // value: the render flags
        kDisableFlags,
        kSetModeTriple,        // value: a << 16 | b << 8 | c
        kLoadSkinMatrices,     // object: the bone palette
        kLoadMatrices,         // object: the matrices, value: their count (copied: GetLoadedMatrices)
    };
    Op          op;
    const void* object;
    u32         stage;
    u32         value;
    f32         number = 0.0f;
};

class ERenderDevice {
public:
    ERenderDevice() = default;
    virtual ~ERenderDevice() = default;
    // Binds a texture (null: none) on a device texture stage.
    virtual void SetStageTexture(ETexture* texture, u32 stage, u32 value = 0);
    // The device state a pass sets from its record (the renderer's state calls, recorded as one).
    virtual void SetPassState(const EMaterialState* state);
    // The fixed device state of a pass's alternate apply.
    virtual void SetFixedState();

    virtual void SetGroupValue(u32 index, f32 value);        // the drawing value of the next group
    virtual void DrawGroup(u32 displayList);                  // one group's display list
    virtual void EnableFlags(u32 bits);                       // render flags on
    virtual void DisableFlags(u32 bits);                      // render flags off
    virtual void SetModeTriple(u8 a, u8 b, u8 c);             // (0, 0, 0) is the default
    virtual void LoadSkinMatrices(const EMatrix4* bones);     // the skinned bone palette
    virtual void LoadMatrices(const EMatrix4* matrices, u32 count);   // a plain palette; one: a model matrix

    // The sixteen floats of each matrix the last LoadMatrices loaded.
    const std::vector<f32>& GetLoadedMatrices() const { return mLoadedMatrices; }

    const std::vector<ERenderDeviceCall>& GetCalls() const { return mCalls; }
    void                                  ClearCalls() { mCalls.clear(); }

    ERenderDevice(const ERenderDevice&) = delete;
    ERenderDevice& operator=(const ERenderDevice&) = delete;

protected:
    void Record(ERenderDeviceCall::Op op, const void* object, u32 stage, u32 value, f32 number = 0.0f)
    {
        mCalls.push_back({op, object, stage, value, number});
    }

private:
    std::vector<ERenderDeviceCall> mCalls;
    std::vector<f32>               mLoadedMatrices;
};

// The console device: remembers the textures bound on its texture slots. Constructing one makes it the
// device gGXDevice answers; destroying it clears gGXDevice.
class EGXDevice : public ERenderDevice {
public:
    static constexpr u32 kSlots = 8;

    EGXDevice();
    ~EGXDevice() override;
    void      SetStageTexture(ETexture* texture, u32 stage, u32 value = 0) override;
    ETexture* GetBoundTexture(u32 slot) const;      // null when none or past the slots

private:
    ETexture* mBound[kSlots];
};

extern EGXDevice* gGXDevice;
