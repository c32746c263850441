// A cursor tool of any kind for tests about the tools' callers: it records the interactor manager's calls, the
// commands the input bindings deliver and the actions it is given, and answers the tool words (activity word,
// busy words, target object) from fields a test sets.
//
// Every recording tool logs its calls from the manager into one shared log (the last kCallsKept of all tools,
// oldest first). `Enter` takes the player; `Exit` unbinds the player's input record when it is bound to this
// tool. The direct control's and the character cursor's kinds keep their cursor point, and report their
// cursor record, at the player's camera focus (a tile wide and as high as the camera's focus height), so that
// a camera following the cursor stays where it is. Header only; the test program links the game's interactors
// and camera.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "interactors/interactor.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "simulator/action.h"

class WorldObjectImpl;

// One call the manager made on a recording tool.
struct InteractorCall {
    s32         kind;
    u32         player;
    const char* operation;   // "AttachVisuals", "Enter", "Update", "SetCamera", "SetCamera(null)", ...
};

// The last kCallsKept calls of all recording tools, oldest first (a test may add its own).
class ToolCallLog {
public:
    static constexpr size_t kCallsKept = 64;
    static void Add(s32 kind, u32 player, const char* operation)
    {
        std::vector<InteractorCall>& log = Log();
        if (log.size() >= kCallsKept)
            log.erase(log.begin());
        log.push_back({kind, player, operation});
    }
    static const std::vector<InteractorCall>& Calls() { return Log(); }
    static void Clear() { Log().clear(); }
    // The operations of the log in order, as "kind:operation" (a test's compact view).
    static std::vector<std::string> Operations()
    {
        std::vector<std::string> out;
        for (const InteractorCall& call : Log())
            out.push_back(std::to_string(call.kind) + ":" + call.operation);
        return out;
    }

private:
    static std::vector<InteractorCall>& Log()
    {
        static std::vector<InteractorCall> log;
        return log;
    }
};

class RecordingTool : public Interactor {
public:
    static constexpr f32 kCursorWidth = 1.0f;   // the live kinds' cursor record, in tiles

    explicit RecordingTool(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }

    u32     GetActivityWord() const override { return state; }
    bool    IsBusy() const override { return busy[0] != 0 || busy[1] != 0; }
    WorldObjectImpl* GetTargetObject() const override { return target; }

    void    AttachVisuals() override { Record("AttachVisuals"); }
    void    DetachVisuals() override { Record("DetachVisuals"); }
    void    Enter(const InteractorEnterParams& params) override
    {
        player = u32(params.player);
        Record("Enter");
    }
    void    Exit() override
    {
        Record("Exit");
        if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
            if (InteractorInputManager* record = inputs->Get(player))
                if (record->GetTarget() == this)
                    record->Teardown();
    }
    void    Update(f32) override
    {
        Record("Update");
        ++updates;
        EVector3 focus;
        if (CameraFocus(&focus)) {
            position[0] = focus.x;
            position[1] = focus.y;
        }
    }
    void    SetCamera(LotCamera* lotCamera) override
    {
        Interactor::SetCamera(lotCamera);
        Record(lotCamera ? "SetCamera" : "SetCamera(null)");
    }
    void    UpdateHighlights(const std::vector<IKinInstance*>& models) override
    {
        Record("UpdateHighlights");
        Interactor::UpdateHighlights(models);
    }
    void    GetCursorState(CursorRecord* record) const override
    {
        Record("GetCursorState");
        Interactor::GetCursorState(record);
        EVector3 focus;
        if (CameraFocus(&focus)) {
            record->x = focus.x;
            record->y = focus.y;
            record->aux0 = kCursorWidth;
            record->aux1 = LotCameraTuning::ForPlayer(s32(player)).focusHeight;
        }
    }
    void    QueueVisuals(CursorVisuals*) override { Record("QueueVisuals"); }
    void    DrawVisuals(CursorVisuals*) override { Record("DrawVisuals"); }
    bool    SubmitAction(const Action& action) override   // true: queued
    {
        queued.push_back(action);
        return queueAnswer != 0;
    }
    void    ChooseTarget(s16 objectId) override { chosenTargets.push_back(objectId); }
    void    OfferActionList(WorldObjectImpl* object) override { offered = object; }
    void    CloseMenus() override
    {
        offered = nullptr;
        ++menuCloses;
    }
    void    ResetAxes() override
    {
        Interactor::ResetAxes();
        ++axisResets;
    }
    void    OnCommandPressed(s32 command, f32 value) override
    {
        KeepCommand(command, 0, value);
        Interactor::OnCommandPressed(command, value);
    }
    void    OnCommandReleased(s32 command) override
    {
        KeepCommand(command, 1, 0.0f);
        Interactor::OnCommandReleased(command);
    }
    void    OnAnalog(s32 command, f32 value) override
    {
        KeepCommand(command, 2, value);
        Interactor::OnAnalog(command, value);
    }

    s32     kind;
    WorldObjectImpl* target = nullptr;             // not owned
    u32     state = 0;                             // the activity word
    u32     busy[2] = {0, 0};                      // the two busy words
    WorldObjectImpl* offered = nullptr;            // the object a tree offered, not owned
    std::vector<s16> chosenTargets;                // every object id the HUD menu chose
    u32     menuCloses = 0;
    u32     axisResets = 0;
    u32     updates = 0;
    u32     queueAnswer = 1;                       // what SubmitAction answers
    std::vector<Action> queued;                    // every action it was given
    // Every command the bindings delivered, in order (at most kCommandsKept, the latest).
    struct Command {
        s32 command;
        s32 how;        // 0 pressed, 1 released, 2 analog
        f32 value;
    };
    static constexpr size_t kCommandsKept = 32;
    std::vector<Command> commands;

protected:
    void    Record(const char* operation) const { ToolCallLog::Add(kind, player, operation); }
    void    KeepCommand(s32 command, s32 how, f32 value)
    {
        if (commands.size() >= kCommandsKept)
            commands.erase(commands.begin());
        commands.push_back({command, how, value});
    }
    // The live kinds' cursor sits at the camera's focus while the tool has a camera.
    bool    CameraFocus(EVector3* focus) const
    {
        if (!camera || (kind != kInteractorDirect && kind != kInteractorCursor))
            return false;
        EVector3 eye, up;
        camera->GetFrame(&eye, focus, &up);
        return true;
    }
};

// A recording tool of the kind (0..7), or null for another kind.
inline Interactor* MakeRecordingTool(s32 kind)
{
    return kind >= 0 && kind < InteractorManager::kKindCount ? new RecordingTool(kind) : nullptr;
}

// The recording part of a tool, or null for another tool.
inline RecordingTool*       AsRecordingTool(Interactor* tool) { return dynamic_cast<RecordingTool*>(tool); }
inline const RecordingTool* AsRecordingTool(const Interactor* tool) { return dynamic_cast<const RecordingTool*>(tool); }
