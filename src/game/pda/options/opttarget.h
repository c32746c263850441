// The options screen the pause menu opens during play (`OPTTarget`, "OPTTarget"; one instance serves the
// game, its names carry no player digit). It shows and edits the player's settings in the game's settings
// block: effects and music volume (0..10, shown as fractions 0..1), the screen position (offsets -25..25,
// shown with 0.5 for none; ui/base/uisliders.h), rumble, free will, auto zoom, inverted camera rotation and
// the fast-forward toggle. Every edit takes effect at once: volumes through the sound controller, the screen
// position clamped and handed on by the registry, and turning rumble on shakes each player's controller
// once. A snapshot of those settings is taken when the screen opens; the movie's "OPT_options_sync" renews
// it (0) or puts it back (1).
//
// The in-game state makes it when the options flow opens and deletes it when the flow returns to the pause
// menu or leaves play. It writes the settings in memory only: saving them is the settings block's business.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/targets/uitarget.h"

class OPTTarget : public UITarget {
public:
    static constexpr f32 kRumbleStrength = 1.0f;
    static constexpr f32 kRumbleSeconds = 0.5f;

    // The settings the screen can put back.
    struct Snapshot {
        s8  effectsVolume = 10;
        s8  musicVolume = 10;
        s8  offsetX = 0;
        s8  offsetY = 0;
        u32 rumble = 1;
        u32 freeWill = 1;
        u32 autoZoom = 1;
        u32 invertCameraRotation = 0;
        u32 ffToggle = 0;
    };

    OPTTarget();
    ~OPTTarget() override = default;

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;
    void  Update() override {}   // registered after the movies; nothing to do each frame

    void TakeSnapshot();
    void RestoreSnapshot();
    const Snapshot& GetSnapshot() const { return mSnapshot; }

private:
    Snapshot mSnapshot;
};
