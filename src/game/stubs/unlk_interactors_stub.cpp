// Stand-in cursor tools (see stubs/unlk_interactors_stub.h).
#include "stubs/unlk_interactors_stub.h"

#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "interactors/interactorinput.h"

namespace {

constexpr f32 kStandInCursorWidth = 1.0f;   // the live tools' stand-in cursor, in tiles

// Built on first use, so a call can be logged whatever order the program's static objects are made
// in.
std::vector<InteractorCall>& CallLog()
{
    static std::vector<InteractorCall> log;
    return log;
}

}  // namespace

void InteractorCallLog::Add(s32 kind, u32 player, const char* operation)
{
    std::vector<InteractorCall>& log = CallLog();
    // Dropping the oldest entry before adding keeps the log at no more than kCallsKept calls.
    if (log.size() >= kCallsKept)
        log.erase(log.begin());
    log.push_back({kind, player, operation});
}

const std::vector<InteractorCall>& InteractorCallLog::Calls() { return CallLog(); }

void InteractorCallLog::Clear() { CallLog().clear(); }

// Joins kind and operation for easy comparison: kind 2 with "Enter" gives "2:Enter". The player is
// left out.
std::vector<std::string> InteractorCallLog::Operations()
{
    std::vector<std::string> out;
    for (const InteractorCall& call : CallLog())
        out.push_back(std::to_string(call.kind) + ":" + call.operation);
    return out;
}

void StandInInteractor::Enter(const InteractorEnterParams& params)
{
    // Exit finds the input record by this number, so Enter has to store it first.
    player = u32(params.player);
    Record("Enter");
}

void StandInInteractor::Exit()
{
    Record("Exit");
    if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
        if (InteractorInputManager* record = inputs->Get(player))
            if (record->GetTarget() == this)
                record->Teardown();
}

void StandInInteractor::SetCamera(LotCamera* lotCamera)
{
    Interactor::SetCamera(lotCamera);
    Record(lotCamera ? "SetCamera" : "SetCamera(null)");
}

void StandInInteractor::UpdateHighlights(const std::vector<IKinInstance*>& models)
{
    Record("UpdateHighlights");
    Interactor::UpdateHighlights(models);
}

void StandInInteractor::Update(f32)
{
    Record("Update");
    ++updates;
    // Just these two kinds follow the camera's focus, and without a camera the position stays as
    // it was.
    if (camera && (kind == kInteractorDirect || kind == kInteractorCursor)) {
        EVector3 eye, focus, up;
        camera->GetFrame(&eye, &focus, &up);
        position[0] = focus.x;
        position[1] = focus.y;
    }
}

void StandInInteractor::GetCursorState(CursorRecord* record) const
{
    Record("GetCursorState");
    // The base fills the record first; the values set below must come after it or they would be
    // overwritten.
    Interactor::GetCursorState(record);
    // The live tools' stand-ins place no cursor of their own: theirs stands at the camera's focus, a tile wide
    // and as high as the camera's focus height.
    if (camera && (kind == kInteractorDirect || kind == kInteractorCursor)) {
        EVector3 eye, focus, up;
        camera->GetFrame(&eye, &focus, &up);
        record->x = focus.x;
        record->y = focus.y;
        record->aux0 = kStandInCursorWidth;
        record->aux1 = LotCameraTuning::ForPlayer(s32(player)).focusHeight;
    }
}

// Keeps the latest kCommandsKept commands, oldest first. The how value tells the source: 0 for a
// press, 1 for a release, 2 for an analog value.
void StandInInteractor::KeepCommand(s32 command, s32 how, f32 value)
{
    if (commands.size() >= kCommandsKept)
        commands.erase(commands.begin());
    commands.push_back({command, how, value});
}

void StandInInteractor::OnCommandPressed(s32 command, f32 value)
{
    // Each handler logs the command and then passes it to the base class, so recording does not
    // replace the normal handling.
    KeepCommand(command, 0, value);
    Interactor::OnCommandPressed(command, value);
}

void StandInInteractor::OnCommandReleased(s32 command)
{
    KeepCommand(command, 1, 0.0f);
    Interactor::OnCommandReleased(command);
}

void StandInInteractor::OnAnalog(s32 command, f32 value)
{
    KeepCommand(command, 2, value);
    Interactor::OnAnalog(command, value);
}

Interactor* MakeStandInInteractor(s32 kind)
{
    // A kind outside 0 to kKindCount - 1 gives null; otherwise the caller receives a new object
    // that it must delete or hand on.
    return kind >= 0 && kind < InteractorManager::kKindCount ? new StandInInteractor(kind) : nullptr;
}

bool StandInInteractor::SubmitAction(const Action& action)
{
    // Recorded even when the answer is a refusal, so a test sees each submitted action;
    // queueAnswer alone decides the result.
    queued.push_back(action);
    return queueAnswer != 0;
}

StandInInteractor* AsStandIn(Interactor* tool) { return dynamic_cast<StandInInteractor*>(tool); }
const StandInInteractor* AsStandIn(const Interactor* tool) { return dynamic_cast<const StandInInteractor*>(tool); }
