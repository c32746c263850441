// What the per-player panels ask of the 2D HUD host above them.
//
// The host (hud/h2dtarget.h) fills this interface and publishes itself through `gHUDPanelHost` for as long as
// it lives; null while no host exists, and every panel tests it. The panels lie below the host, so this is
// their only way up. Application thread only.
#pragma once

#include "base/e_types.h"

class MODTarget;

class HUDPanelHost {
public:
    virtual bool       IsHudActive(s32 player) const = 0;           // the player's HUD may show
    virtual MODTarget* GetModePanel(s32 player) const = 0;          // null for a player without one
    virtual void       SetMenuIconVisible(s32 player, s32 on) = 0;  // the context menu's icon
    virtual void       SetSkillNotice(s32 player, s32 state) = 0;   // the mode panel's skills entry flagged
    virtual void       EndQueueSelection(s32 player) = 0;           // the queue panel left its cancel mode
    // The mode panel's wants alert: on, and the variant (0 a fear came true, 1 a want).
    virtual void       FlashWantsHint(s32 player, s32 state, s32 variant) = 0;

protected:
    ~HUDPanelHost() = default;
};

extern HUDPanelHost* gHUDPanelHost;
