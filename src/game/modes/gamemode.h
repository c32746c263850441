// The game's mode switch: which of the long-lived game modes drives the frame.
//
// A game mode is entered, updated and drawn each frame while it is current, and exited when another one (or
// the same one again) is set. There are two: the front-end mode (id 2), which does nothing, and the in-game
// mode (id 1, modes/ingamemode.h), which runs live play on a lot. The manager owns its modes: it is made
// empty at the application's start-up, the front-end mode is added first and the in-game mode second, and
// `DestroyModes` (at shutdown) exits the current mode and deletes them all. No mode is current until the
// first `SetMode`; `Update` and `Draw` then do nothing. Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"

class ERenderDevice;
class GameModeManager;

class GameMode {
public:
    explicit GameMode(u32 id) : id(id) {}
    virtual ~GameMode() = default;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    virtual void Enter(s32 id) = 0;                 // the id it was set with
    virtual void Update(f32 dt) = 0;
    virtual void Draw(ERenderDevice* device) = 0;
    virtual void Exit(s32 nextId) = 0;              // the id of the mode that follows (0 at shutdown)
    virtual u32  GetCountdownWord() const { return 0; }

    u32              id;
    GameModeManager* owner = nullptr;               // set when the mode is added
};

// Mode 2: the menus run in the state machines, so the front end has nothing to do as a mode.
class FrontEndMode : public GameMode {
public:
    static constexpr u32 kId = 2;

    FrontEndMode() : GameMode(kId) {}
    void Enter(s32) override {}
    void Update(f32) override {}
    void Draw(ERenderDevice*) override {}
    void Exit(s32) override {}
};

class GameModeManager {
public:
    GameModeManager() = default;
    ~GameModeManager();                             // DestroyModes
    GameModeManager(const GameModeManager&) = delete;
    GameModeManager& operator=(const GameModeManager&) = delete;

    // Appends the mode (owned from now on) and makes the manager its owner; null is ignored.
    void      AddMode(std::unique_ptr<GameMode> mode);
    // Makes the first mode of that id current: the current one (if any) is exited with the id, the id goes
    // into the registry's current-mode word, and the new one is entered. Setting the current mode again
    // exits and re-enters it; an id no mode has changes nothing (false).
    bool      SetMode(u32 id);
    void      SwitchToFrontEnd();                    // SetMode (2) when a mode is current
    void      Update(f32 dt);                        // the current mode's; nothing while none is current
    void      Draw(ERenderDevice* device);           // the current mode's; nothing while none is current
    // Exits the current mode (with 0) and clears it, deletes every mode, then releases the registry's lot data.
    void      DestroyModes();
    // Exits and forgets the current mode, releases the registry's lot data and starts the simulator again.
    void      ResetRegistry();

    GameMode* GetCurrent() const { return mCurrent; }
    GameMode* FindMode(u32 id) const;                // the first mode of that id, or null
    u32       GetModeCount() const { return u32(mModes.size()); }

private:
    void      ExitCurrent();                         // Exit (0) on the current mode, which is cleared

    GameMode*                              mCurrent = nullptr;
    std::vector<std::unique_ptr<GameMode>> mModes;   // in the order they were added
};
