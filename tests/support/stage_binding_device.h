// A graphics device double for tests without the console layer: it only keeps the textures bound on
// stages 0 and 1 (what the console device answers to GetBoundTexture) and is the current device while it
// lives.
#pragma once

#include "graphics/e_graphicsdevice.h"

class StageBindingDevice : public EGraphicsDevice {
public:
    StageBindingDevice() { Install(this); }
    ETexture* GetBoundTexture(u32 stage) const override { return stage < 2 ? mStage[stage] : nullptr; }
    void      SetStageTexture(ETexture* texture, u32 stage) override
    {
        if (stage < 2)
            mStage[stage] = texture;
    }

private:
    ETexture* mStage[2] = {nullptr, nullptr};
};
