// The cursor tools for tests about their callers: the real interactor manager, set up with recording tools
// of each kind, and a player's tool made active the way the game does it (a request and the
// manager's next update). Header only; the test program links the game's simulator and interactors.
#pragma once

#include <vector>

#include "interactors/directcontroltool.h"
#include "interactors/interactormanager.h"
#include "interactors/socialmodetool.h"
#include "simulator/action.h"
#include "recording_tool.h"

namespace interactor_tools {

// A tool interface's double with nothing to draw or run: Enter only takes the player.
template <class Base>
class QuietTool : public Base {
public:
    void AttachVisuals() override {}
    void DetachVisuals() override {}
    void Enter(const InteractorEnterParams& params) override { this->player = u32(params.player); }
    void Exit() override {}
    void Update(f32) override {}
    void QueueVisuals(CursorVisuals*) override {}
    void DrawVisuals(CursorVisuals*) override {}
};

// The social-mode tool as the people code uses it: keeps the last list shown and answers `menuAnswer`; the
// choice and the tag behave as the real tool's.
class SocialToolDouble : public QuietTool<SocialModeTool> {
public:
    bool ShowSocialMenu(const Action* actions, s32 count) override
    {
        choice = kNoChoice;
        shown.assign(actions, actions + (actions && count > 0 ? count : 0));
        return menuAnswer;
    }
    bool SubmitChoice(const Action* action) override
    {
        choice = action ? s16(action->interaction) : kCancelled;
        return true;
    }
    void SetChoice(s16 value) { choice = value; }

    bool menuAnswer = true;
    std::vector<Action> shown;
};

// The direct control as the people code uses it: its mode, autonomy and menu-closed words as the real
// tool's, and a count of the input notices and settled notices it was given; its cursor's queueing goes
// to the recording tools' call log as theirs does.
class DirectToolDouble : public QuietTool<DirectControlTool> {
public:
    void QueueVisuals(CursorVisuals*) override { ToolCallLog::Add(kInteractorDirect, player, "QueueVisuals"); }
    void OnInputActivity() override
    {
        Interactor::OnInputActivity();
        ++inputNotices;
    }
    void NotifySettled() override { ++settledNotices; }

    u32 inputNotices = 0;
    u32 settledNotices = 0;
};

// A world that makes the recording tools (the doubles above for the direct control and social mode) and
// answers the defaults otherwise.
class RecordingToolWorld : public InteractorManagerWorld {
public:
    Interactor* MakeInteractor(s32 kind) override
    {
        if (kind == kInteractorDirect)
            return new DirectToolDouble;
        return kind == kInteractorSocial ? new SocialToolDouble : MakeRecordingTool(kind);
    }
};

inline RecordingToolWorld& ToolWorld()
{
    static RecordingToolWorld world;
    return world;
}

// The manager set up afresh for the players (two by default) with recording tools, no tool active, no request
// waiting and the tools' call log empty. The tools are made through this world whatever world is installed
// after.
inline void ResetTools(s32 players = 2)
{
    InteractorManagerWorld& before = InteractorManagerWorld::Get();
    InteractorManager* manager = InteractorManager::Instance();
    manager->Shutdown();
    InteractorManagerWorld::Install(&ToolWorld());
    manager->Init({players, 2});
    InteractorManagerWorld::Install(&before);
    ToolCallLog::Clear();
}

// The manager's tools deleted and the manager not initialised, as outside live play.
inline void ShutdownTools()
{
    InteractorManager::Instance()->Shutdown();
    ToolCallLog::Clear();
}

// Makes the player's tool of the kind its active one (a request and an update; the manager is set up first
// when it is not) and returns it as the recording type `T`, or null.
template <class T = RecordingTool>
T* Activate(s32 player, s32 kind)
{
    InteractorManager* manager = InteractorManager::Instance();
    if (!manager->IsValidPlayer(player))
        ResetTools();
    if (!manager->RequestInteractor(player, kind))
        return nullptr;
    manager->Update(0.0f);
    return dynamic_cast<T*>(manager->GetInteractor(player, kind));
}

// A request waiting for the manager's next update.
struct PendingRequest {
    s32 player;
    s32 kind;   // -1: the player's tool is put away
};

// The waiting requests in player order.
inline std::vector<PendingRequest> PendingRequests()
{
    std::vector<PendingRequest> out;
    const InteractorManager* manager = InteractorManager::Instance();
    for (s32 player = 0; player < InteractorManager::kMaxPlayers; ++player) {
        s32 kind = kInteractorNone;
        if (manager->GetPendingRequest(player, &kind))
            out.push_back({player, kind});
    }
    return out;
}

// The player's tool put away (a request and an update): the player has none.
inline void Deactivate(s32 player)
{
    InteractorManager* manager = InteractorManager::Instance();
    if (manager->RequestNone(player))
        manager->Update(0.0f);
}

}  // namespace interactor_tools
