// The grab and place tools' shared base (see objecttools/grabplaceinteractor.h).
#include "objecttools/grabplaceinteractor.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "characters/kininstance.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "interactors/world/interactorworld.h"
#include "math/e_matrix.h"
#include "objecttools/objecttoolworld.h"
#include "registry/sharedcolours.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/objectdata.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// A accepts, X takes away, B cancels, L and R turn; the main stick moves the cursor, the C stick the camera.
constexpr ButtonBinding kButtons[] = {
    {5, EICMD_ACCEPT_1}, {46, EICMD_ACCEPT_2}, {6, EICMD_CANCEL}, {19, EICMD_CURSOR_ROTATE_CW}, {20, EICMD_CURSOR_ROTATE_CCW},
};
constexpr AxisBinding kAxes[] = {
    {0, 0, EICMD_CURSOR_TRANSLATE_X}, {0, 1, EICMD_CURSOR_TRANSLATE_Y},
    {1, 0, EICMD_CAMERA_TRANSLATE_X}, {1, 1, EICMD_CAMERA_TRANSLATE_Y},
};

// Rounds down, where plain integer division would round towards zero: -1 gives -1, -16 gives -1
// and -17 gives -2. Rectangle edges are negative on the near side of the lead, so truncation would
// put them a tile off.
s32 FloorDiv16(s32 value) { return value >= 0 ? value / 16 : -((15 - value) / 16); }

// A group's rectangle relative to its lead (1/16 tile; a along the first coordinate, b along the second),
// turned to the direction.
void TurnRectangle(s32 direction, s32* minA, s32* minB, s32* maxA, s32* maxB)
{
    // The inputs are copied first because the outputs overwrite them. Negating an axis also swaps
    // its minimum and maximum, which keeps min below max: a from -8 to 24 and b from -8 to 8,
    // turned to direction 2, become a from -8 to 8 and b from -8 to 24.
    const s32 a0 = *minA, b0 = *minB, a1 = *maxA, b1 = *maxB;
    switch (direction) {
    case 2: *minA = -b1, *minB = a0, *maxA = -b0, *maxB = a1; break;
    case 4: *minA = -a1, *minB = -b1, *maxA = -a0, *maxB = -b0; break;
    case 6: *minA = b0, *minB = -a1, *maxA = b1, *maxB = -a0; break;
    default: break;
    }
}

// Shifts a cursor coordinate so that tiles from `low` to `high` lie within 1 .. extent - 1.
f32 ShiftInto(f32 value, s32 low, s32 high, s32 extent)
{
    // The shift is a whole number of tiles, so the cursor keeps its place within the tile. A low
    // of -1 adds 2; a high of 65 with an extent of 64 subtracts 2.
    if (low < 1)
        value += f32(1 - low);
    if (high > extent - 1)
        value += f32((extent - 1) - high);
    return value;
}

} // namespace

GrabPlaceInteractor::GrabPlaceInteractor(s32 toolKind, const char* name) : kind(toolKind), kindInputName(name)
{
    params.kind = toolKind;
}

// ---- Life --------------------------------------------------------------------------------------------------------

void GrabPlaceInteractor::AttachVisuals()
{
    CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals();
    if (visuals && visuals->AddSet(this)) {
        visuals->AddModelTo(this, kPointerModel);
        visuals->AddModelTo(this, kFootModel);
    }
    // Enter hands inputName to the input set, and it is null until this line has run, so the
    // visuals have to be attached before the tool is entered. The name is set even when no visual
    // set could be added.
    inputName = kindInputName;
}

void GrabPlaceInteractor::DetachVisuals()
{
    if (CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals())
        visuals->RemoveSet(this);
}

// The derived tools call this before their own entry steps, since it sets the player and the
// starting cursor position they rely on. Just the shared fields are copied here; each tool keeps
// its full record itself.
void GrabPlaceInteractor::Enter(const InteractorEnterParams& record)
{
    player = u32(record.player);
    params.kind = kind;
    params.player = record.player;
    params.user = record.user;
    params.listener = record.listener;
    if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet()) {
        inputs->Init(player, this, u32(std::size(kButtons)), kButtons, u32(std::size(kAxes)), kAxes, inputName);
        InteractorUtil::AttachCameraInput(s32(player), inputs);
    }
    EVector3 point;
    InteractorUtil::GetCameraFocus(s32(player), &point);
    // The camera may be looking past the edge of the lot, so its focus is clamped before it
    // becomes the cursor's start.
    InteractorUtil::ClampToLot(&point);
    position[0] = point.x, position[1] = point.y, position[2] = point.z;
    auxWords[0] = auxWords[1] = 1.0f;
}

void GrabPlaceInteractor::Exit()
{
    // The held object stays in hand.
    InteractorUtil::ReleaseToolInput(this, s32(player), InteractorManager::Instance()->GetInputSet());
}

void GrabPlaceInteractor::DiscardHeld()
{
    held.Discard();
    showCursor = 1;
}

void GrabPlaceInteractor::NotifyListener(InteractorEvent& event) const
{
    // Without a listener the event's result stays at its initial 0. The tools read that as a
    // refusal to take the object away, or as no further object to place.
    if (params.listener)
        params.listener(params.user, &event);
}

// ---- Frame -------------------------------------------------------------------------------------------------------

void GrabPlaceInteractor::Update(f32)
{
    // The old position is saved before anything below moves the cursor. The stick moves it first,
    // then the lot clamp, then FollowCursor may shift it again to fit the held object.
    for (int i = 0; i < 3; ++i)
        previousPosition[i] = position[i];
    if (camera) {
        EVector3 point{position[0], position[1], position[2]};
        f32 stick[2] = {analog[0], analog[1]};
        InteractorUtil::MoveCursorFree(&point, stick, camera, camera->LerpByZoom());
        InteractorUtil::ClampToLot(&point);
        position[0] = point.x, position[1] = point.y, position[2] = point.z;
    }
    if (held.IsHolding())
        FollowCursor();
    // Closes a share of the gap to the pick target's height. The target comes from
    // UpdateHighlights: the top of the nearest candidate's box, or 0 when there is none, so the
    // pointer sinks back to the floor.
    if (showCursor)
        position[2] += (pickTarget[2] - position[2]) * CameraCursorTuning::Shared().cursorToolConstant1;
}

void GrabPlaceInteractor::KeepHeldOnLot()
{
    WorldObjectImpl* object = held.GetObject();
    if (!gRoomManager || !object)
        return;
    // The cursor's x runs along a tile location's first coordinate (the room manager's width), its y along
    // the second (the height).
    const s32 extentX = gRoomManager->GetWidth(), extentY = gRoomManager->GetHeight();
    // A single object keeps to tiles 1 to extent - 2: with a width of 64, a cursor at 63.4 is set
    // to 62.
    if (!object->IsMultiTile()) {
        if (position[0] < 1.0f)
            position[0] = 1.0f;
        else if (position[0] >= f32(extentX - 1))
            position[0] = f32(extentX - 2);
        if (position[1] < 1.0f)
            position[1] = 1.0f;
        else if (position[1] >= f32(extentY - 1))
            position[1] = f32(extentY - 2);
        return;
    }
    // The group's rectangle relative to its lead along the first coordinate (extent w, the lead's offset in
    // the high byte of its definition word) and the second (extent h, the low byte), in 1/16 tile.
    s32 w = 1, h = 1;
    object->GetTileSpan(&w, &h);
    const u16 offsets = u16(object->GetDefinitionWord(kWordLeadOffsets));
    const s32 oa = offsets >> 8, ob = offsets & 0xFF;
    // The lead's tile centre is the origin, so edges lie half a tile (8) off the multiples of 16.
    // A width of 2 with the lead first runs from -8 to 24.
    s32 minA = -16 * oa - 8, minB = -16 * ob - 8, maxA = 16 * (w - oa) - 8, maxB = 16 * (h - ob) - 8;
    TurnRectangle(object->GetObjectData(ObjectData::kFieldDirection), &minA, &minB, &maxA, &maxB);
    const s32 tileX = s32(std::floor(position[0])), tileY = s32(std::floor(position[1]));
    // Adding 8 turns an edge back into a tile count, and the upper one is one past the last tile.
    // For the -8 to 24 group at tile 62 of 64, low is 62 and high is 64; high exceeds 63, so the
    // cursor moves to 61 and the group covers tiles 61 and 62.
    position[0] = ShiftInto(position[0], FloorDiv16(minA + 8) + tileX, FloorDiv16(maxA + 8) + tileX, extentX);
    position[1] = ShiftInto(position[1], FloorDiv16(minB + 8) + tileY, FloorDiv16(maxB + 8) + tileY, extentY);
}

void GrabPlaceInteractor::FollowCursor()
{
    WorldObjectImpl* object = held.GetObject();
    // This can move the cursor, so it has to run before the tile is worked out from the position.
    KeepHeldOnLot();
    const s32 tileX = s32(std::floor(position[0])), tileY = s32(std::floor(position[1]));
    // Fine points count 16 to the tile and take the second coordinate first: a cursor at (3.7,
    // 5.2) gives {80, 48}.
    FinePoint p{tileY * 16, tileX * 16};
    const TileLocation tile(tileX, tileY, HeldObject::kLevel);
    InteractorUtil::SlotPlacement record;
    bool valid = false;
    // On the border no placement test is made: the object still follows the cursor, without a
    // slot, and is shown invalid.
    if (gRoomManager && gRoomManager->IsOnBorder(tile)) {
        held.RemoveFromWorld();
        held.MoveTo(p, nullptr);
    } else {
        // The turn flag is 1 when the container field's id finds no object, and 0 while the held
        // object has a container.
        record.turn = object->FindObjectById(object->GetObjectData(kFieldContainerId)) == nullptr ? 1 : 0;
        // The object has to be off its tiles before the test, which one standing on the lot does
        // not pass. The test receives the point and the record by address, and MoveTo then uses
        // both as the test left them.
        held.RemoveFromWorld();
        valid = held.TestAt(&p, &record);
        held.MoveTo(p, &record);
    }
    held.ShowState(valid);
}

void GrabPlaceInteractor::UpdateHighlights(const std::vector<IKinInstance*>& models)
{
    if (held.IsHolding())
        return;
    const f32 r = GetCursorRadius();
    const f32 box[6] = {position[0] - r, position[1] - r, 0.0f, position[0] + r, position[1] + r, kQueryTop};
    const u32 bit = player == 0 ? kHighlightPlayer0 : kHighlightOthers;
    IKinInstance* chosen = ObjectToolWorld::Get().MenuHighlight(s32(player));
    // A null candidate resets the target to the floor under the cursor and the distance to
    // kNoPick, so the search for the nearest box starts afresh on each call.
    ConsiderPickCandidate(nullptr);
    for (IKinInstance* model : models) {
        if (!model)
            continue;
        WorldObjectImpl* owner = model->GetOwnerObject();
        const f32* b = model->GetBounds();
        const bool overlaps = b[0] <= box[3] && b[3] >= box[0] && b[1] <= box[4] && b[4] >= box[1] &&
                              b[2] <= box[5] && b[5] >= box[2];
        const bool candidate = overlaps && owner && owner->GetObjectData(kFieldNotPickable) == 0 && owner->CanPickUp();
        if (candidate)
            ConsiderPickBounds(b);
        // An object chosen in the menu is lit alone, wherever the cursor is. The candidates still
        // compete for the pick target.
        const bool on = chosen ? model == chosen : candidate;
        // Just this player's bit changes, so other flags on the model survive. PickUpAtCursor
        // later reads the same bit to learn what can be taken.
        model->SetCursorFlags(on ? model->GetCursorFlags() | bit : model->GetCursorFlags() & ~bit);
    }
}

void GrabPlaceInteractor::ConsiderPickCandidate(WorldObjectImpl* candidate)
{
    if (!showCursor)
        return;
    if (!candidate) {
        pickTarget[0] = position[0], pickTarget[1] = position[1], pickTarget[2] = 0.0f;
        pickDistance = kNoPick;
        return;
    }
    if (const IKinInstance* model = candidate->GetPresentationInstance())
        ConsiderPickBounds(model->GetBounds());
}

void GrabPlaceInteractor::ConsiderPickBounds(const f32 b[6])
{
    if (!showCursor)
        return;
    const f32 cx = (b[0] + b[3]) * 0.5f, cy = (b[1] + b[4]) * 0.5f;
    // The distance ignores height, so a tall object and a low one compete on equal terms.
    const f32 d = std::sqrt((cx - position[0]) * (cx - position[0]) + (cy - position[1]) * (cy - position[1]));
    if (d < pickDistance) {
        pickTarget[0] = cx, pickTarget[1] = cy, pickTarget[2] = b[5];
        pickDistance = d;
    }
}

// ---- Commands ------------------------------------------------------------------------------------------------

bool GrabPlaceInteractor::TurnHeld(s32 command)
{
    if (command != EICMD_CURSOR_ROTATE_CW && command != EICMD_CURSOR_ROTATE_CCW)
        return false;
    // With an empty hand Rotate does nothing, yet the command still counts as handled.
    held.Rotate(command == EICMD_CURSOR_ROTATE_CW);
    return true;
}

void GrabPlaceInteractor::OnCommandReleased(s32 command) { StoreAxis(command, 0.0f); }

void GrabPlaceInteractor::OnAnalog(s32 command, f32 value) { StoreAxis(command, value); }

// ---- Visuals -------------------------------------------------------------------------------------------------

void GrabPlaceInteractor::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, position);
}

void GrabPlaceInteractor::DrawVisuals(CursorVisuals* visuals)
{
    // A held object is seen where it stands in the world; the plain cursor shows only with nothing held.
    if (!visuals || !showCursor)
        return;
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    matrix.At(3, 0) = position[0];
    matrix.At(3, 1) = position[1];
    matrix.At(3, 2) = 0.0f;
    visuals->DrawModel(this, kFootModel, GetMarkerTint(), matrix);
    // The same matrix is reused with a new height: the foot stays on the floor, while the pointer
    // floats above the eased height, at 1.5 for a position of 1.0.
    matrix.At(3, 2) = position[2] + kPointerLift;
    visuals->DrawModel(this, kPointerModel, GetMarkerTint(), matrix);
}
