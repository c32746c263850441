// The interactor manager: the one owner of every per-player cursor tool.
//
// For each player of the running game (eight at most) it makes the eight tools once, in kind order 0, 1, 2,
// 6, 3, 4, 5, 7, each given its cursor visuals right after construction, and keeps which one is the player's
// active tool. Requests to switch a player's tool wait until the next `Update`, one a player: a second request
// in the same frame is refused and allocates nothing. Each `Update` first delivers the frame's controller
// input to the bound tools (the input set), then applies the waiting requests (the old tool's `Exit` before
// the new tool's `Enter`) and runs each active tool's frame around the player's lot camera, keeping a cursor
// record per player for the lot level. The live-mode states start and stop it (`StartLiveInteractors`,
// `StopLiveInteractors`); everybody else reaches it through `Instance`.
//
// What it reads of the running game (the two-player flag, the players' live-tool preference, the lot's model
// list) and how it makes a tool of a kind come through the world the registry installs
// (`InteractorManagerWorld`); without one it serves one player and makes no tools. Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactor.h"

class IKinInstance;
class InteractorInputSet;
class LotCamera;

// The eight tools of a player, by index.
enum InteractorKind : s32 {
    kInteractorNone        = -1,
    kInteractorDirect      = 0,   // direct control of the selected person
    kInteractorCursor      = 1,   // the character cursor of live mode
    kInteractorGrab        = 2,   // grab an object on the lot
    kInteractorWall        = 3,   // wall manipulator
    kInteractorWallPainter = 4,
    kInteractorFloor       = 5,   // floor painter
    kInteractorPlace       = 6,   // place an object from a catalogue or the inventory
    kInteractorSocial      = 7,   // social mode
};

// What the manager reads of the running game, and the maker of its tools; the registry installs its own.
class InteractorManagerWorld {
public:
    virtual ~InteractorManagerWorld() = default;
    virtual bool TwoPlayerGame() const { return false; }
    // The player's live-tool preference: 1 the character cursor, anything else direct control.
    virtual u8   LiveToolPreference(s32 player) const { (void)player; return 0; }
    // Written by the live tools as they are left: 0 the direct control, 1 the character cursor.
    virtual void SetLiveToolPreference(s32 player, u8 value)
    {
        (void)player;
        (void)value;
    }
    // The lot's object models into `out`; false when no lot with a model list is loaded.
    virtual bool LotModels(std::vector<IKinInstance*>* out) const { (void)out; return false; }
    // A new tool of the kind; null leaves the slot empty (requests for it are dropped).
    virtual Interactor* MakeInteractor(s32 kind) { (void)kind; return nullptr; }
    // The player's active tool ran its frame: its camera follows the cursor. The lot camera reads the cursor
    // through its own world each frame, so there is nothing to hand over here by default.
    virtual void TrackCursor(LotCamera* camera, s32 player, const f32 position[3])
    {
        (void)camera;
        (void)player;
        (void)position;
    }
    // Logs a change of a player's active tool (-1: none) at the manager's update count.
    virtual void ToolChanged(s32 player, s32 kind, u32 frame);

    static InteractorManagerWorld& Get();            // the installed world, or one that answers the defaults
    static void Install(InteractorManagerWorld* world);   // null: back to the defaults
};

class InteractorManager {
public:
    static constexpr s32 kMaxPlayers = 8;   // the pending mask has one bit a player
    static constexpr s32 kKindCount = 8;

    struct Config {
        s32 playerCount;
        s32 playerCapacity;   // at least playerCount
    };

    static InteractorManager* Instance();   // made on first use, never destroyed

    // Makes the input set and every player's eight tools (an earlier set is destroyed first) and clears the
    // active tools, the requests and the cursor records. Unless 0 <= playerCount <= playerCapacity only the
    // two counts change.
    void    Init(const Config& config);
    // The active tools' `Exit`, then every tool detached and deleted, the input set with them.
    void    Shutdown();
    // One frame: the controller's commands to the bound tools, then the requests, then each active tool.
    void    Update(f32 dt);

    bool    IsInitialized() const { return initialized; }
    // True when initialised, 0 <= player < the player count and player < 8.
    bool    IsValidPlayer(s32 player) const;
    s32     GetPlayerCount() const { return playerCount; }
    s32     GetPlayerCapacity() const { return playerCapacity; }
    // The player's active tool when `kind` is -1 or its kind; null otherwise, with no tool and for an invalid
    // player.
    Interactor* GetInteractor(s32 player, s32 kind) const;
    s32     GetActiveKind(s32 player) const;        // -1 with no tool and for an invalid player
    // One of the player's eight tools, active or not; null for an invalid player or kind.
    Interactor* GetTool(s32 player, s32 kind) const;
    // The player's cursor record; an invalid player gets player 0's, and a zeroed record when there is none.
    const CursorRecord* GetCursorRecord(s32 player) const;

    // A switch of the player's tool to the kind (0..7), with the record it enters with. Taken (true) only for
    // a valid player with no request waiting; otherwise nothing is allocated.
    bool    RequestInteractor(s32 player, s32 kind, void* user = nullptr,
                              InteractorEnterParams::Listener listener = nullptr);
    // The same with a longer record, made only when the request is taken.
    template <class Params, class... Args>
    bool    RequestInteractorWith(s32 player, s32 kind, Args&&... args)
    {
        if (!MayRequest(player) || kind < 0 || kind >= kKindCount)
            return false;
        std::unique_ptr<InteractorEnterParams> params(new Params(std::forward<Args>(args)...));
        params->kind = kind;
        params->player = player;
        Post(player, kind, std::move(params));
        return true;
    }
    // The player's tool is put away at the next update; false for an invalid player or a waiting request.
    bool    RequestNone(s32 player);
    // The kind a waiting request asks for (-1: none) into `kind`; false when the player has none waiting.
    bool    GetPendingRequest(s32 player, s32* kind) const;

    InteractorInputSet* GetInputSet() const { return inputSet.get(); }
    // The cursor visuals the tools draw with: made by the set-up before the tools, deleted by the shutdown
    // after them; null outside.
    CursorVisuals* GetCursorVisuals() const { return visuals.get(); }
    // The player's active tool queues its cursor drawing for the view being drawn (the visuals'
    // `QueueForPlayer`).
    void    QueueCursorVisuals(s32 player);

    // The live-mode start: one or two players, each given the live tool of their preference.
    void    StartLiveInteractors();
    // The live-mode end: the players' lot cameras forgotten, then `Shutdown`.
    void    StopLiveInteractors();

    u32     GetUpdateCount() const { return updates; }

private:
    struct Slot {
        s32 kind = kInteractorNone;
        Interactor* tool = nullptr;
    };
    struct Request {
        s32 kind = kInteractorNone;
        std::unique_ptr<InteractorEnterParams> params;
    };

    bool    MayRequest(s32 player) const;
    void    Post(s32 player, s32 kind, std::unique_ptr<InteractorEnterParams> params);
    void    CreateInteractors();
    void    DestroyInteractors();
    void    ProcessRequests(f32 dt);
    void    RunTool(s32 player, f32 dt);

    bool    initialized = false;
    s32     playerCount = -1;
    s32     playerCapacity = -1;
    std::vector<std::vector<Interactor*>> tools;   // per player, eight by kind
    std::vector<Slot> active;
    std::vector<Request> pending;
    u8      pendingMask = 0;
    std::vector<CursorRecord> cursorRecords;
    std::unique_ptr<InteractorInputSet> inputSet;
    std::unique_ptr<CursorVisuals> visuals;
    u32     updates = 0;
    std::vector<IKinInstance*> lotModels;   // the frame's model list, its storage kept from frame to frame
};
