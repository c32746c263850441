// The lot-load state: the state of the main game machine that shows the full-motion movie played when a
// lot is entered, then hands over to the in-game state.
//
// Reset (entering the state) frees what the last lot left cached and behind, pauses the game's sounds and
// requests the movie; Update waits until the movie has ended (none playing now and none at the start of the
// frame, so that the frame the movie ends in is skipped too), then resumes the sounds, raises the lot-loaded
// event with loading screen 4, changes to the in-game state at once, brings up the HUD flow and
// acknowledges the last menu result. Shutdown leaves the renderer clearing to opaque black. Startup, Draw
// and DrawTopmost do nothing. Application thread only.
#pragma once

#include "base/e_types.h"
#include "loading/loadingscreen.h"
#include "states/gamestate.h"

class LotLoadState : public GameState {
public:
    static constexpr s32 kStateId           = 15;
    static constexpr s32 kInGameState       = 13;
    static constexpr s32 kLoadingScreenKind = 4;
    static constexpr u32 kMovie50Hz         = 0xE593C635;
    static constexpr u32 kMovie60Hz         = 0x96C85353;
    static constexpr u32 kMovieParameter    = 0xFFFFFFFF;   // -1: the movie's own placement
    static constexpr const char* kHUDFlow   = "HUD_";

    LotLoadState() : GameState(kStateId) {}

    void    Startup() override {}
    void    Shutdown() override;
    void    Reset() override;
    void    Update(f32 frameTime) override;
    void    Draw(ERenderDevice*) override {}
    void    DrawTopmost(ERenderDevice*) override {}
};

// The name id of the movie shown when a lot is entered, for the console's video standard.
u32 GetLotLoadMovieId(bool video50Hz);

// The game flow's event list: {key, handler} entries; dispatching a key calls the handler of the entry with
// that key (none: nothing happens). The game flow above adds its handlers; the lot-load state dispatches.
namespace GameFlowEvents {
using Handler = void (*)();
constexpr u32 kLotLoaded = 1;
void Add(u32 key, Handler handler);   // replaces the key's handler; null removes the entry
void Dispatch(u32 key);
} // namespace GameFlowEvents

// Clears the registry's live-mode-loading word (which the live-mode and change-house flows also set and read),
// then dispatches the lot-loaded event (key 1) through the game flow's event list.
void DispatchLotLoadedEvent();
