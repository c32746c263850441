// A graphics device double for tests without the console layer: it only keeps the textures bound on
// stages 0 and 1 (what the console device answers to GetBoundTexture) and is the current device while it
// lives. A list played on it binds what its texture commands (opcode 17) name, as the console device's
// player does; every other command is passed over.
#pragma once

#include "base/e_endian.h"
#include "graphics/e_graphicsdevice.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderlist.h"
#include "sdk_memory.h"

class StageBindingDevice : public EGraphicsDevice {
public:
    StageBindingDevice() { Install(this); }
    ETexture* GetBoundTexture(u32 stage) const override { return stage < 2 ? mStage[stage] : nullptr; }
    void      SetStageTexture(ETexture* texture, u32 stage) override
    {
        if (stage < 2)
            mStage[stage] = texture;
    }
    void PlayListRequest(ERenderList* list, u32 deleteAfter) override
    {
        using namespace ERenderCmd;
        const u8* at = list ? list->mFirstBlock : nullptr;
        while (at && at[0] != kEnd && at[0] <= kLastOpcode) {
            if (at[0] == kJump) {
                at = static_cast<const u8*>(FromAddr32(EBE::Read32(at + 4)));
                continue;
            }
            if (at[0] == kSetTexture)
                SetStageTexture(static_cast<ETexture*>(FromAddr32(EBE::Read32(at + 4))), at[1]);
            at += UnitsOf(at[0]) * kUnitBytes;
        }
        EGraphicsDevice::PlayListRequest(list, deleteAfter);
    }

private:
    ETexture* mStage[2] = {nullptr, nullptr};
};
