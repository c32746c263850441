// The pause screen with a save entry (`PSETarget`, "PSETarget"): while it lives the simulation and the
// game's sounds stand still and each player's controller belongs to its "PSETarget" layer. It tells its
// movie whether saving is possible now ("PSE_save_enabled", the registry's player-control test), shows the
// logo of the game's language ("PSE_logo") and turns the player's choice into the "MEM_source" the
// memory-card screens read (1 for choice 1, 6 for choice 2, nothing else).
//
// It pauses the simulation only when it was running, and resumes only what it paused; the music director's
// pause count goes up while it lives. No flow of the game opens it yet: its creator keeps the one instance
// and deletes it to close the screen. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/targets/uitarget.h"

class PSETarget : public UITarget {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr u32 kNoLayer = 0xFFFFFFFFu;

    PSETarget();
    ~PSETarget() override;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    bool IsPausingSimulation() const { return mPausedBySelf != 0; }
    u32  GetButtonFilter(s32 player) const { return mButtonFilter[player & 1]; }

private:
    u32 mPausedBySelf = 0;
    u32 mButtonFilter[kPlayers] = {kNoLayer, kNoLayer};
};
