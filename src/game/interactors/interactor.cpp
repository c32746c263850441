// The cursor tools' shared base (see interactors/interactor.h).
#include "interactors/interactor.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "characters/kininstance.h"

namespace {

// The highlight bits of a player in a model's display flags: none for players other than 0 and 1.
u32 HighlightBits(u32 player)
{
    if (player == 0)
        return IKinInstance::kDisplayHighlight0 | IKinInstance::kDisplayFixedLights;
    if (player == 1)
        return IKinInstance::kDisplayHighlight1 | 0x20u;
    return 0;
}

}  // namespace

// Only x and y of the cursor point go into the record; the third coordinate stays behind, and aux1
// carries whatever height SetCursorExtra stored last.
void Interactor::GetCursorState(CursorRecord* record) const
{
    record->x = position[0];
    record->y = position[1];
    record->aux0 = auxWords[0];
    record->aux1 = auxWords[1];
}

void Interactor::SetCursorExtra(f32 width, f32 height)
{
    auxWords[0] = width;
    auxWords[1] = height;
}

void Interactor::UpdateHighlights(const std::vector<IKinInstance*>& models)
{
    const u32 bits = HighlightBits(player);
    if (bits == 0)
        return;
    // Masking with ~bits leaves the other display flags alone, so the other player's highlight on
    // the same model survives. Null entries in the list are skipped.
    for (IKinInstance* model : models)
        if (model)
            model->SetCursorFlags(model->GetCursorFlags() & ~bits);
}

void Interactor::OnCommandPressed(s32 command, f32 value)
{
    (void)command;
    (void)value;
}

void Interactor::OnCommandReleased(s32 command)
{
    // A stick back in the dead zone gets releases instead of analog calls, so without this reset
    // the last deflection would stay in the words. The release repeats each resting frame, which
    // does no harm here.
    if (command == EICMD_CURSOR_TRANSLATE_X)
        analog[0] = analog[1] = 0.0f;
    else if (command == EICMD_CURSOR_TRANSLATE_Y)
        analog[2] = analog[3] = 0.0f;
}

void Interactor::OnAnalog(s32 command, f32 value)
{
    if (command == EICMD_CURSOR_TRANSLATE_X)
        analog[0] = analog[1] = value;
    else if (command == EICMD_CURSOR_TRANSLATE_Y)
        analog[2] = analog[3] = value;
}

void Interactor::ResetAxes()
{
    // The flags are set directly instead of through UpdateAxesIdle, so they hold whatever the
    // tuning value is.
    cursorAxesIdle = 1;
    cameraAxesIdle = 1;
    for (f32& word : analog)
        word = 0.0f;
}

f32 Interactor::GetCursorRadius() const
{
    if (!camera)
        return 0.0f;
    // Linear between the two limits: a zoom fraction of 0.5 gives 0.35 + 0.65 * 0.5 = 0.675 tiles.
    // The manager clears the camera after the tool's frame, so a call outside it takes the 0.0
    // branch above.
    return kMinCursorRadius + (kMaxCursorRadius - kMinCursorRadius) * camera->GetZoomFraction();
}

void Interactor::SetTargetPosition(const f32 point[3])
{
    for (int i = 0; i < 3; ++i)
        targetPosition[i] = point[i];
    // There is one slot, not a queue: a second call before the tool consumes the point replaces
    // the first.
    targetPending = 1;
}

void Interactor::UpdateAxesIdle()
{
    // Each axis is tested alone and both of a stick must be strictly below the limit; a value
    // equal to it already counts as movement.
    const f32 idle = CameraCursorTuning::Shared().cursorToolConstant2;
    cursorAxesIdle = std::fabs(analog[0]) < idle && std::fabs(analog[1]) < idle ? 1 : 0;
    cameraAxesIdle = std::fabs(analog[2]) < idle && std::fabs(analog[3]) < idle ? 1 : 0;
}

const char* Interactor::CommandName(s32 command)
{
    switch (command) {
    case EICMD_INVALID:            return "InteractorInputManager::EICMD_INVALID";
    case EICMD_ACCEPT_1:           return "InteractorInputManager::EICMD_ACCEPT_1";
    case EICMD_ACCEPT_2:           return "InteractorInputManager::EICMD_ACCEPT_2";
    case EICMD_CANCEL:             return "InteractorInputManager::EICMD_CANCEL";
    case EICMD_CURSOR_ROTATE_CW:   return "InteractorInputManager::EICMD_CURSOR_ROTATE_CW";
    case EICMD_CURSOR_ROTATE_CCW:  return "InteractorInputManager::EICMD_CURSOR_ROTATE_CCW";
    case EICMD_CURSOR_TRANSLATE_X: return "InteractorInputManager::EICMD_CURSOR_TRANSLATE_X";
    case EICMD_CURSOR_TRANSLATE_Y: return "InteractorInputManager::EICMD_CURSOR_TRANSLATE_Y";
    case EICMD_CAMERA_ROTATE_CW:   return "InteractorInputManager::EICMD_CAMERA_ROTATE_CW";
    case EICMD_CAMERA_ROTATE_CCW:  return "InteractorInputManager::EICMD_CAMERA_ROTATE_CCW";
    case EICMD_CAMERA_TRANSLATE_X: return "InteractorInputManager::EICMD_CAMERA_TRANSLATE_X";
    case EICMD_CAMERA_TRANSLATE_Y: return "InteractorInputManager::EICMD_CAMERA_TRANSLATE_Y";
    // Commands the enum marks as unnamed, such as 2, 13 or 18, end here too, although they are
    // delivered like the others.
    default:                       return "InteractorInputManager::unknown cmd";
    }
}

bool Interactor::StoreAxis(s32 command, f32 value)
{
    // Each axis has a word of its own, x before y and cursor before camera, which is the split
    // UpdateAxesIdle tests. False tells the caller that the command is still unhandled.
    switch (command) {
    case EICMD_CURSOR_TRANSLATE_X: analog[0] = value; return true;
    case EICMD_CURSOR_TRANSLATE_Y: analog[1] = value; return true;
    case EICMD_CAMERA_TRANSLATE_X: analog[2] = value; return true;
    case EICMD_CAMERA_TRANSLATE_Y: analog[3] = value; return true;
    default:                       return false;
    }
}
