// Morph groups: the renderer's objects that move a model's vertices by named channels.
//
// A model owns an array of them, read from its payload; its sub-model records bind them, and each frame the
// model's morph update lets every group update before the records blend. A channel holds one float; setting
// one reports whether its value changed, so that the model re-runs its morph only then.
//
// This is the host stand-in, kept until the graphics work replaces it: it cannot read a stored group (a
// model announcing morph groups is refused) and keeps its channels in memory; tests give a group its
// channels with SetChannelCount.
#pragma once

#include <vector>

#include "base/e_types.h"

class EMorphGroup {
public:
    EMorphGroup() : mUpdates(0) {}

    u32  ReadFromMemory(const u8* cursor, u32 available);   // bytes used; 0 when it cannot be read
    s32  GetChannelCount() const { return s32(mChannels.size()); }
    bool SetChannel(s32 channel, f32 value);                 // true when the value changed
    void Update() { ++mUpdates; }

    // ---- Stand-in controls --------------------------------------------------------------------------------
    void SetChannelCount(s32 n) { mChannels.assign(n > 0 ? size_t(n) : 0, 0.0f); }
    f32  GetChannel(s32 channel) const { return mChannels.at(size_t(channel)); }
    u32  GetUpdateCount() const { return mUpdates; }

private:
    std::vector<f32> mChannels;
    u32              mUpdates;
};
