// The render device as resources and passes use it: binding textures on stages and setting a pass's state.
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

// One recorded device call.
struct ERenderDeviceCall {
    enum Op : u32 {
        kSetStageTexture,      // object: the texture, stage
        kSetPassState,         // object: the record a pass applied
        kSetFixedState,        // a pass's alternate apply
    };
    Op          op;
    const void* object;
    u32         stage;
    u32         value;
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

    const std::vector<ERenderDeviceCall>& GetCalls() const { return mCalls; }
    void                                  ClearCalls() { mCalls.clear(); }

    ERenderDevice(const ERenderDevice&) = delete;
    ERenderDevice& operator=(const ERenderDevice&) = delete;

protected:
    void Record(ERenderDeviceCall::Op op, const void* object, u32 stage, u32 value)
    {
        mCalls.push_back({op, object, stage, value});
    }

private:
    std::vector<ERenderDeviceCall> mCalls;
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
