// Stand-ins for the cursor tools of each kind, made by the real interactor manager
// (interactors/interactormanager.h) through the registry's world until the tools themselves are built, as
// far as the interaction tests, the interaction menus and the persons use them: a stand-in tool has a kind,
// a current target object, an activity word (0 while it is idle; the object checks ask for it), two busy words
// (the lot camera's tool-busy state), and takes an action the player chose (true when queued).
//
// Every stand-in tool records its calls from the manager (the last kCallsKept of all tools, oldest first, so
// that a run of hours does not pile them up). The direct control binds its player's controller in `Enter`
// with its table of buttons and sticks and unbinds in `Exit`, so the pad's commands reach it; leaving, it
// writes the player's live-tool preference 0, so the next live start gives the player back the tool last
// used. It places no cursor of its own: its cursor record stands at the player's camera focus, a tile wide
// and as high as the camera's focus height. The character cursor (kind 1) is built (livetools/): the game
// makes the real one, and the stand-in of kind 1 serves the tests that only need a tool of that kind; so do
// the grab and place tools (kinds 2 and 6, objecttools/).
//
// One kind has more: the direct control (`DirectInteractor`, kind 0) keeps whether its player's selected
// person chooses on its own (the autonomy field) and a menu-closed flag, and takes a call when its player's
// person is told to leave the conversation menu (its operation 16). Social mode (kind 7) is built
// (livetools/); its stand-in here is a plain tool of that kind. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "interactors/interactor.h"
#include "interactors/interactormanager.h"
#include "simulator/action.h"

class WorldObjectImpl;

// One call the manager made on a stand-in tool.
struct InteractorCall {
    s32         kind;
    u32         player;
    const char* operation;   // "AttachVisuals", "Enter", "Update", "SetCamera", "SetCamera(null)", ...
};

// Stand-in only: the last kCallsKept calls of all stand-in tools, oldest first (a test may add its own).
class InteractorCallLog {
public:
    static constexpr size_t kCallsKept = 64;
    static void Add(s32 kind, u32 player, const char* operation);
    static const std::vector<InteractorCall>& Calls();
    static void Clear();
    // The operations of the log in order, as "kind:operation" (a test's compact view).
    static std::vector<std::string> Operations();
};

// A tool of a kind until the tools are built: the cursor tool base with the stand-in's fields.
class StandInInteractor : public Interactor {
public:
    explicit StandInInteractor(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }
    WorldObjectImpl* GetTarget() const { return target; }

    void    AttachVisuals() override { Record("AttachVisuals"); }
    void    DetachVisuals() override { Record("DetachVisuals"); }
    void    Enter(const InteractorEnterParams& params) override;
    void    Exit() override;
    // Counts the frame; the live tools' stand-ins keep their cursor point where their cursor record stands
    // (GetCursorState): at the camera's focus, so that a camera following the cursor stays where it is.
    void    Update(f32) override;
    void    SetCamera(LotCamera* lotCamera) override;
    void    UpdateHighlights(const std::vector<IKinInstance*>& models) override;
    void    GetCursorState(CursorRecord* record) const override;
    void    QueueVisuals(CursorVisuals*) override { Record("QueueVisuals"); }
    void    DrawVisuals(CursorVisuals*) override { Record("DrawVisuals"); }
    bool    SubmitAction(const Action& action) override;   // true: queued
    // The object the HUD menu chose as the tool's target. Stand-in: every id kept in `chosenTargets`.
    void    ChooseTarget(s16 objectId) override { chosenTargets.push_back(objectId); }
    std::vector<s16> chosenTargets;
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
    u32     updates = 0;                           // stand-in: frames run
    // Stand-in only: the answer of SubmitAction and a copy of every action it was given.
    u32     queueAnswer = 1;
    std::vector<Action> queued;
    // Stand-in only: every command the bindings delivered, in order (at most kCommandsKept, the latest).
    struct Command {
        s32 command;
        s32 how;        // 0 pressed, 1 released, 2 analog
        f32 value;
    };
    static constexpr size_t kCommandsKept = 32;
    std::vector<Command> commands;
    void    OnCommandPressed(s32 command, f32 value) override;
    void    OnCommandReleased(s32 command) override;
    void    OnAnalog(s32 command, f32 value) override;

protected:
    void    Record(const char* operation) const { InteractorCallLog::Add(kind, player, operation); }
    void    KeepCommand(s32 command, s32 how, f32 value);
};

// The stand-in tool of the kind (0..7), or null for another kind: what the registry's world makes.
Interactor* MakeStandInInteractor(s32 kind);

// The stand-in part of a tool, or null for a tool that is not a stand-in.
StandInInteractor*       AsStandIn(Interactor* tool);
const StandInInteractor* AsStandIn(const Interactor* tool);

