// Stand-in for the interactor manager and the cursor tools of each kind, over the tools' real base
// (interactors/interactor.h), as far as the interaction tests, the interaction menus and the persons use
// them: a player directs a person while the player has an active interactor of kind 0; a stand-in tool has
// a kind, a current target object, an activity word (0 while it is idle; the object checks ask for it), two
// busy words (the lot camera's tool-busy state), and takes an action the player chose (true when queued).
// Beside them, each player's control object (`PlayerControl`): the mode it runs in and the object it targets.
//
// Two kinds have more: the ordinary tool (`KinInteractor`, kind 0) keeps whether its player's selected person
// chooses on its own (the autonomy field) and a menu-closed flag, and takes a call when its player's person
// is told to leave the conversation menu (its operation 16); the social-mode tool (`SocialModeInteractor`,
// kind 7) shows a list of actions as the player's menu and keeps the player's choice and a time-out.
//
// The manager switches a player's tool on request: one pending request per player (an 8-bit mask of pending
// players beside the list of requests); a request is taken only for a valid player with no request pending,
// and the manager's next update makes a tool of the asked kind the player's active one.
//
// The real manager is made on first use and owns the tools; until it comes, the manager holds each player's
// active interactor as a plain pointer that the test sets (null: none) and makes its own tools only when it
// carries out a request; a tool keeps a copy of every action submitted to it and answers `queueAnswer`;
// the control objects are plain pointers a test sets too. It counts its updates (keeping the last time step)
// and the players' initialisations and releases. Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "interactors/interactor.h"
#include "simulator/action.h"

class WorldObjectImpl;

// A tool of a kind until the tools are built: the cursor tool base with the stand-in's fields.
class StandInInteractor : public Interactor {
public:
    explicit StandInInteractor(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }
    WorldObjectImpl* GetTarget() const { return target; }

    void    AttachVisuals() override {}
    void    DetachVisuals() override {}
    void    Enter(const InteractorEnterParams& params) override { player = u32(params.player); }
    void    Exit() override {}
    void    Update(f32) override {}
    void    QueueVisuals(CursorVisuals*) override {}
    void    DrawVisuals(CursorVisuals*) override {}
    bool    SubmitAction(const Action& action) override;   // true: queued
    // A tree offers the tool an object for the player's menu, or tells it to close the menus.
    void    OfferActionList(WorldObjectImpl* object) override { offered = object; }
    void    CloseMenus() override { offered = nullptr; ++menuCloses; }
    // Back to the idle axes (pause screens open over it). Stand-in: counted.
    void    ResetAxes() override { Interactor::ResetAxes(); ++axisResets; }

    s32     kind;
    WorldObjectImpl* target = nullptr;             // not owned
    u32     state = 0;                             // the activity word: 0 while the tool is idle
    u32     busy[2] = {0, 0};                      // the two busy words: either set, the tool is busy
    WorldObjectImpl* offered = nullptr;            // the object a tree offered, not owned
    u32     menuCloses = 0;                        // stand-in: how often it was told to close the menus
    u32     axisResets = 0;                        // stand-in: how often its axes were reset
    // Stand-in only: the answer of SubmitAction and a copy of every action it was given.
    u32     queueAnswer = 1;
    std::vector<Action> queued;
};

// The stand-in part of a tool, or null for a tool that is not a stand-in.
StandInInteractor*       AsStandIn(Interactor* tool);
const StandInInteractor* AsStandIn(const Interactor* tool);

// The ordinary tool (kind 0).
class KinInteractor : public StandInInteractor {
public:
    static constexpr s32 kKind = 0;

    KinInteractor() : StandInInteractor(kKind) {}
    // Operation 16: the player's selected person set its social word 2 (the player and 0).
    void    Operation16(s32 player, s32 value) { operation16Calls.push_back({player, value}); }

    u32     autonomy = 1;                          // 0: the player's selected person does not choose on its own
    u32     menuClosed = 0;                        // set to 1 when the person closes the player's menu
    // Stand-in only: every operation 16, in order.
    struct Call {
        s32 player;
        s32 value;
    };
    std::vector<Call> operation16Calls;
};

// The social-mode tool (kind 7).
class SocialModeInteractor : public StandInInteractor {
public:
    static constexpr s32 kKind = 7;
    static constexpr s16 kNoChoice = -1;
    static constexpr s16 kCancelled = -2;
    static constexpr s32 kNoTimeOut = -1;

    SocialModeInteractor() : StandInInteractor(kKind) {}
    // Shows the actions as the player's interaction menu; the choice is reset either way. 1 when shown, 0 when
    // the HUD takes no menu for the player now. The real tool asks the HUD; the stand-in keeps the list and
    // answers `menuAnswer`.
    u32     ShowMenu(const Action* actions, s32 count);
    void    ResetChoice() { choice = kNoChoice; }
    s16     GetChoice() const { return choice; }
    s32     GetTimeOut() const { return timeOut; }
    void    SetTimeOut(s32 tick) { timeOut = tick; }

    s16     choice = kNoChoice;                    // -1 none yet, -2 cancelled, else an interaction number
    s32     timeOut = kNoTimeOut;                  // a tick of the person's tick counter; -1 none
    // Stand-in only.
    u32     menuAnswer = 1;
    std::vector<Action> shown;                     // the last list shown
};

// A player's control object: the mode it runs in (1: working on a target) and its target, or null.
class PlayerControl {
public:
    static constexpr s32 kModeTargeting = 1;

    static PlayerControl* ForPlayer(s32 player);   // null when the player has none and outside 0..1
    s32     GetMode() const { return mode; }
    WorldObjectImpl* GetTarget() const { return target; }

    // Stand-in only: each player's control object (not owned), its mode and target.
    static PlayerControl* sControls[2];
    s32     mode = 0;
    WorldObjectImpl* target = nullptr;
};

class InteractorManager {
public:
    static constexpr s32 kMaxPlayers = 8;          // the pending mask has one bit a player

    // A switch of a player's tool, carried out at the manager's next update.
    struct ToolRequest {
        s32 player;
        s32 kind;
    };

    static InteractorManager* Instance();   // made on first use
    bool    IsInitialized() const { return initialised; }
    // The player's active interactor when it is of that kind (-1: any kind); null otherwise and for players
    // other than 0 and 1.
    Interactor* GetInteractor(s32 player, s32 kind) const;
    // The player's active tool as the ordinary tool or the social-mode tool; null when it is not that one.
    KinInteractor*        GetKinInteractor(s32 player) const;
    SocialModeInteractor* GetSocialModeInteractor(s32 player) const;

    // True when the manager is initialised, 0 <= player < the player count and player < 8.
    bool    IsValidPlayer(s32 player) const;
    // Asks for a switch of the player's tool to that kind: recorded (true) only for a valid player whose
    // pending bit is clear; the bit is then set.
    bool    RequestTool(s32 player, s32 kind);
    bool    IsRequestPending(s32 player) const;
    const std::vector<ToolRequest>& GetRequests() const { return requests; }
    // The next update, given the frame's time step: every pending bit is cleared and each request makes a
    // tool of its kind the player's active one (kind 0 the ordinary tool, kind 7 the social-mode tool).
    void    Update(f32 step = 0.0f);
    // The player's cursor record: x, y, width and height of the cursor on the lot; false (the record
    // untouched) when the player has none. Stand-in: no cursor tool keeps a record yet, so never one.
    bool    GetCursorRecord(s32 player, f32 record[4]) const
    {
        (void)player;
        (void)record;
        return false;
    }
    // Sets the cursor-tool input of both players up again (entering live play).
    void    InitPlayers();
    // Releases both players' cursor tools and forgets the per-player camera pair's cameras (leaving a lot).
    void    ReleasePlayers();
    // Draws the player's cursor visuals (cursor, target highlight) into the view being drawn. Stand-in: the
    // player of each of the last kCursorDrawsKept calls, oldest first (a frame draws one or two views, and a
    // run draws for hours: the record must not grow with the frames).
    void    DrawCursorVisuals(s32 player);
    static constexpr size_t kCursorDrawsKept = 16;

    // Stand-in only: each player's active interactor (not owned unless the manager made it), whether the
    // manager is initialised and its player count, and `Reset` back to the first state.
    Interactor* active[2] = {nullptr, nullptr};
    bool    initialised = true;
    s32     playerCount = 2;
    u32     updates = 0;           // updates run, and the time step of the last
    f32     lastStep = 0.0f;
    u32     playerInits = 0;       // InitPlayers and ReleasePlayers calls
    u32     playerReleases = 0;
    std::vector<s32> cursorDraws;
    void    Reset();

private:
    u8      pendingMask = 0;
    std::vector<ToolRequest> requests;
    std::vector<std::unique_ptr<Interactor>> made;   // the tools the updates made
};

// While not 0 the room manager writes no walls: the object grab and place tools set it to 1 around placing
// an object and back to 0 afterwards. Stand-in: the tools are not built, so only tests set it.
extern u32 gSuppressWallWrites;
