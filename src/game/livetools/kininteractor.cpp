// The character cursor (see livetools/kininteractor.h).
#include "livetools/kininteractor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "characters/kininstance.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "livetools/kincursorworld.h"
#include "livetools/livetoolparts.h"
#include "marker/beacon.h"
#include "marker/beaconmodel.h"
#include "marker/beacontuning.h"

namespace {

// A, Y (accept 2 and select next), Z; the unset button of action 13 selects the previous person. The main
// stick moves the cursor, the C stick the camera. No button gives the cancel command.
constexpr ButtonBinding kCursorButtons[] = {
    {5, EICMD_ACCEPT_1}, {17, EICMD_ACCEPT_2}, {48, EICMD_TO_DIRECT}, {13, EICMD_SELECT_PREVIOUS}, {14, EICMD_SELECT_NEXT},
};
constexpr AxisBinding kCursorAxes[] = {
    {0, 0, EICMD_CURSOR_TRANSLATE_X}, {0, 1, EICMD_CURSOR_TRANSLATE_Y},
    {1, 0, EICMD_CAMERA_TRANSLATE_X}, {1, 1, EICMD_CAMERA_TRANSLATE_Y},
};

constexpr f32 kMinCursorHeight = 0.01f;
constexpr f32 kGrowDelay = 0.5f;       // seconds after Enter before the cursor grows
constexpr f32 kQueryTop = 10.0f;       // the highlight box runs from the floor to this height
// Separate bits in a model's cursor flags let both players light the same model without clearing
// each other's highlight.
constexpr u32 kHighlightPlayer0 = 1;
constexpr u32 kHighlightOthers = 8;

bool IsNowhere(const f32 p[3])
{
    // The exact comparison works because Enter copies these very values into the position.
    return p[0] == KinInteractor::kNowhere[0] && p[1] == KinInteractor::kNowhere[1] &&
           p[2] == KinInteractor::kNowhere[2];
}

// The centre of the tile under a point, at the trail's height.
void TileCentre(f32 x, f32 y, f32 out[3])
{
    // The point (3.7, 5.2) gives the centre (3.5, 5.5).
    out[0] = std::trunc(x) + 0.5f;
    out[1] = std::trunc(y) + 0.5f;
    out[2] = TrailMarker::kHeight;
}

const f32* PlayerColour(u32 player) { return gBeaconTuning.colours[player == 1 ? 1 : 0]; }

} // namespace

Interactor* MakeKinInteractor() { return new KinInteractor(); }

// ---- Life --------------------------------------------------------------------------------------------------------

void KinInteractor::AttachVisuals()
{
    CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals();
    if (visuals && visuals->AddSet(this))
        visuals->AddModelTo(this, kCursorModel);
}

void KinInteractor::DetachVisuals()
{
    if (CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals())
        visuals->RemoveSet(this);
}

// Puts the tool back to a state from which Update can start. The position becomes kNowhere and
// markerShown 0, which tells the first Update with a person to place the cursor. With the camera
// null, Update neither moves the cursor nor answers accept 2 until a camera is set.
void KinInteractor::Enter(const InteractorEnterParams& params)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    player = u32(params.player);
    if (WorldObjectImpl* person = world.Selection(s32(player)))
        world.ClearPersonHold(person);
    if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
        inputs->Init(player, this, u32(std::size(kCursorButtons)), kCursorButtons, u32(std::size(kCursorAxes)),
                     kCursorAxes, "KinInteractor");
    world.SetCameraControlMode(s32(player), 0);
    std::copy(kNowhere, kNowhere + 3, position);
    ResetAxes();
    marker = world.Marker(s32(player));
    camera = nullptr;
    cursorMode = kIdle;
    markerShown = 0;
    for (TrailMarker& m : trail)
        m.Reset();
    trailIndex = 0;
    shownTime = 0.0f;
    targetPending = 0;
}

void KinInteractor::Exit() { marker = livetools::LeaveLiveTool(this, 1); }

// ---- Frame -------------------------------------------------------------------------------------------------------

void KinInteractor::PlaceRipple(const f32 point[3])
{
    // The current slot is reused without advancing trailIndex, so the next tile change takes the
    // slot after it.
    TrailMarker& m = trail[trailIndex];
    m.Place(point, true);
    m.StartFading();
}

// Runs one frame in a fixed order: remember the old position, place the cursor if it is nowhere,
// age the trail, move, then update the marker. The old position must be saved first, because
// MoveOn compares it with the new one to notice a tile change. Button presses only leave flags,
// which are acted on here.
void KinInteractor::Update(f32 dt)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    std::copy(position, position + 3, previousPosition);
    UpdateAxesIdle();
    if (shownTime < kShownLimit)
        shownTime += dt;

    WorldObjectImpl* person = world.Selection(s32(player));
    // Without a selected person nothing moves, though shownTime has already advanced, so the
    // cursor's growth goes on.
    if (!person)
        return;
    world.RunPendingRelease(person);
    EVector3 standing;
    world.PersonPoint(person, &standing);
    const f32 p[3] = {standing.x, standing.y, standing.z};

    // The first frame with a marker sets its effects going again and puts the cursor on the person, a ripple
    // on its tile.
    if (!markerShown && !world.IsPassPending() && marker) {
        marker->EnsureModel();
        markerShown = 1;
        if (IsNowhere(position)) {
            position[0] = p[0], position[1] = p[1], position[2] = 0.0f;
            f32 centre[3];
            TileCentre(position[0], position[1], centre);
            PlaceRipple(centre);
        }
    }
    // Reached still unplaced when there is no marker or a simulation pass is pending. The cursor
    // then starts at (1, 1, 0), with its ripple at the tile centre (1.5, 1.5).
    if (IsNowhere(position)) {
        std::copy(kStartPoint, kStartPoint + 3, position);
        f32 centre[3];
        TileCentre(position[0], position[1], centre);
        PlaceRipple(centre);
    }
    // The marker may update once more this frame.
    if (marker)
        marker->ResetUpdateCounter();
    // The trail ages before the cursor moves, so a marker placed by LeaveTile below gets its first
    // Update in the next frame.
    for (TrailMarker& m : trail)
        m.Update(dt);

    const bool busy = world.IsPlayerBusy(s32(player));
    if (camera && !busy) {
        // A pending target takes the place of stick movement and the mode switch for this frame.
        // While the director drives the camera the target stays pending.
        if (targetPending) {
            targetPending = 0;
            std::copy(targetPosition, targetPosition + 3, position);
        } else {
            if (!cursorAxesIdle) {
                // The move is tried on a copy, so a result outside the lot is dropped whole and
                // the position stays at its last valid value.
                EVector3 q{position[0], position[1], position[2]};
                f32 stick[2] = {analog[0], analog[1]};
                world.MoveCursor(camera, &q, stick);
                if (!world.IsOutsideLot(q)) {
                    position[0] = q.x, position[1] = q.y, position[2] = q.z;
                } else {
                    // The cursor stops at the edge of the lot.
                    analog[0] = analog[1] = 0.0f;
                }
            }
            // Leaving kIdle takes a frame of its own: MoveOn, and with it the trail and the menu,
            // first runs in the frame after. An open menu gives way to movement once the stick is
            // used.
            switch (cursorMode) {
            case kIdle:
                cursorMode = kMoving;
                break;
            case kMenuOpen:
                if (!cursorAxesIdle)
                    cursorMode = kMoving;
                break;
            default:
                MoveOn(p);
                break;
            }
        }
        // Runs after the pending target, so when one press both selects a person and sets this
        // flag, the person's point wins. That point was read this frame, from the new selection.
        if (accept2Pressed) {
            accept2Pressed = 0;
            JumpToPerson(p);
        }
    }
    if (busy) {
        if (!marker)
            return;
        // Back to kIdle while the director has the camera: the cursor radius drops to 0, and
        // movement starts afresh afterwards.
        cursorMode = kIdle;
    }
    if (marker)
        UpdateMarker(p);
}

void KinInteractor::MoveOn(const f32 p[3])
{
    const f32 dx = position[0] - p[0], dy = position[1] - p[1];
    // Both sides are squared: offsets of 0.2 and 0.1 give 0.05, within 0.0625, so the person's
    // height becomes the target. Further away the last target is kept.
    if (dx * dx + dy * dy <= kNearPerson)
        cursorHeightTarget = p[2];
    // Closes a fixed share of the remaining gap each frame, so the height eases towards its target
    // instead of jumping.
    position[2] += (cursorHeightTarget - position[2]) * CameraCursorTuning::Shared().cursorToolConstant1;
    if (marker) {
        marker->SetMode(Beacon::kFly);
        marker->SetRestPosition(p);
    }
    if (std::trunc(position[0]) != std::trunc(previousPosition[0]) ||
        std::trunc(position[1]) != std::trunc(previousPosition[1]))
        LeaveTile();
    // The press is used up here, in kMoving only. The mode changes before the menu is tried, so a
    // refused menu also waits for the stick or the button's release.
    if (held) {
        cursorMode = kMenuOpen;
        OpenInteractionMenu();
        held = 0;
    }
}

// Lets the marker of the tile just left fade and puts a full one on the new tile. The slots form a
// ring: after index 9 comes 0, so the oldest marker is overwritten.
void KinInteractor::LeaveTile()
{
    trail[trailIndex].StartFading();
    f32 centre[3];
    TileCentre(position[0], position[1], centre);
    // A marker still fading on the tile the cursor enters makes way for the new one.
    for (TrailMarker& m : trail) {
        const f32* at = m.GetPosition();
        if (at[0] == centre[0] && at[1] == centre[1] && at[2] == centre[2])
            m.Reset();
    }
    trailIndex = (trailIndex + 1) % kTrailLength;
    // It stays at full size until the cursor leaves its tile.
    trail[trailIndex].Place(centre, false);
}

void KinInteractor::UpdateMarker(const f32 p[3])
{
    (void)p;
    KinCursorWorld& world = KinCursorWorld::Get();
    marker->SetPlayer(s32(player));
    // The marker may have no model yet; auxWords then keep their former values.
    if (BeaconModel* model = marker->GetModel())
        model->GetTop(&auxWords[0], &auxWords[1]);
    livetools::ShowMarkerEmitters(marker, world.IsSimulationHalted(), &emittersShown);
}

void KinInteractor::JumpToPerson(const f32 point[3])
{
    std::copy(point, point + 3, position);
    KinCursorWorld::Get().FocusCamera(s32(player), point);
}

// Offers the models whose flags carry this player's bit, as UpdateHighlights last left them, with
// the held object first if it is lit.
void KinInteractor::OpenInteractionMenu()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (!world.HasHUD() || !world.HUDAllowsMenu(s32(player))) {
        world.PlaySound(kSoundRefused);
        held = 0;
        return;
    }
    const u32 bit = player == 0 ? kHighlightPlayer0 : kHighlightOthers;
    std::vector<IKinInstance*> lit;
    livetools::LitModels(bit, world.HeldModel(world.Selection(s32(player))), &lit);
    if (world.OpenMenu(s32(player), lit))
        world.PlaySound(kSoundMenuOpened);
    // Done even when no menu opened. It also drops a waiting accept 2 press, so nothing stored
    // before the menu acts after it.
    ResetAxes();
}

// Sets or clears this player's bit on each given model, by testing its bounds against a box around
// the cursor. In kIdle the radius is 0 and the box shrinks to a vertical line.
void KinInteractor::UpdateHighlights(const std::vector<IKinInstance*>& models)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    WorldObjectImpl* person = world.Selection(s32(player));
    const IKinInstance* own = person ? world.ModelOf(person) : nullptr;
    const bool asleep = person && world.SleepState(person) < 0.0f;
    const f32 r = GetCursorRadius();
    const f32 box[6] = {position[0] - r, position[1] - r, 0.0f, position[0] + r, position[1] + r, kQueryTop};
    const u32 bit = player == 0 ? kHighlightPlayer0 : kHighlightOthers;
    for (IKinInstance* model : models) {
        if (!model)
            continue;
        bool on = false;
        // The player's own person lights up only while its sleep state is below 0.
        if (model != own || asleep) {
            // The bounds hold the three minimums, then the three maximums. Touching counts: with
            // the cursor at x 4 and radius 0.5, a model starting at x 4.5 still overlaps.
            const f32* b = model->GetBounds();
            const bool overlaps = b[0] <= box[3] && b[3] >= box[0] && b[1] <= box[4] && b[4] >= box[1] &&
                                  b[2] <= box[5] && b[5] >= box[2];
            on = overlaps && model->HasInteractionsForView(s32(player));
        }
        // Only this player's bit changes; the other flags are written back as they were.
        model->SetCursorFlags(on ? model->GetCursorFlags() | bit : model->GetCursorFlags() & ~bit);
    }
}

f32 KinInteractor::GetCursorHeight() const
{
    // At 0.3 seconds the difference is -0.2, so 0.01 is returned; at 1 second it is 0.5; from 1.5
    // seconds on it stays 1. The lower limit keeps the model's scale above zero.
    return std::max(kMinCursorHeight, std::min(1.0f, shownTime - kGrowDelay));
}

f32 KinInteractor::GetCursorRadius() const { return cursorMode != kIdle ? Interactor::GetCursorRadius() : 0.0f; }

bool KinInteractor::SubmitAction(const Action& action) { return KinCursorWorld::Get().SubmitAction(action); }

// ---- Commands ------------------------------------------------------------------------------------------------

void KinInteractor::OnCommandPressed(s32 command, f32 value)
{
    (void)value;
    KinCursorWorld& world = KinCursorWorld::Get();
    WorldObjectImpl* person = world.Selection(s32(player));
    // An occupied person blocks these four commands; accept 2 and cancel still go through.
    if (person && world.IsOccupied(person) &&
        (command == EICMD_ACCEPT_1 || command == EICMD_SELECT_NEXT || command == EICMD_SELECT_PREVIOUS ||
         command == EICMD_TO_DIRECT))
        return;
    switch (command) {
    case EICMD_ACCEPT_1:
        // Only a flag: the menu opens from MoveOn, during a later Update.
        held = 1;
        break;
    case EICMD_ACCEPT_2:
        accept2Pressed = 1;
        break;
    case EICMD_TO_DIRECT:
        if (world.LiveModeLock() != 0)
            break;
        InteractorManager::Instance()->RequestInteractor(s32(player), kInteractorDirect);
        world.CloseActionMenu(s32(player));
        if (person) {
            // At -40 only the queued actions are cancelled; at -10, or exactly -30, all of them
            // are.
            if (world.SleepState(person) < kDeepSleep)
                world.CancelQueuedActions(person);
            else
                world.CancelAllActions(person);
        }
        break;
    case EICMD_SELECT_NEXT:
    case EICMD_SELECT_PREVIOUS: {
        // Asked only when a change is really wanted, since the check itself may end the director's
        // shot.
        if (!livetools::MayChangeSelection(s32(player)))
            break;
        world.SelectPerson(s32(player), command == EICMD_SELECT_NEXT);
        // Read again because SelectPerson may have changed it; `person` above is still the earlier
        // selection.
        if (WorldObjectImpl* selected = world.Selection(s32(player))) {
            f32 point[3];
            world.PersonTile(selected, point);
            SetTargetPosition(point);
            world.MarkSocialReady(s32(player));
        }
        break;
    }
    case EICMD_CANCEL:
        if (person)
            world.CancelLastAction(person);
        break;
    default:
        break;
    }
}

// Ends what a press began. A press that no Update has used by then is dropped, and releasing
// accept 1 over an open menu returns the cursor to kMoving.
void KinInteractor::OnCommandReleased(s32 command)
{
    switch (command) {
    case EICMD_ACCEPT_1:
        held = 0;
        if (cursorMode == kMenuOpen)
            cursorMode = kMoving;
        break;
    case EICMD_ACCEPT_2:            accept2Pressed = 0; break;
    default:                        StoreAxis(command, 0.0f); break;
    }
}

void KinInteractor::OnAnalog(s32 command, f32 value) { StoreAxis(command, value); }

void KinInteractor::ResetAxes()
{
    Interactor::ResetAxes();
    accept2Pressed = 0;
    held = 0;
}

// ---- Visuals -------------------------------------------------------------------------------------------------

void KinInteractor::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, position);
}

void KinInteractor::DrawVisuals(CursorVisuals* visuals)
{
    if (!visuals)
        return;
    KinCursorWorld& world = KinCursorWorld::Get();
    const f32* colour = PlayerColour(player);
    ERenderDevice* device = CursorVisuals::GetCurrentDevice();
    WorldObjectImpl* person = world.Selection(s32(player));
    if (Beacon* selection = world.Marker(s32(player)))
        if (person && device && world.ShowsMarker(person)) {
            selection->SetColor(colour);
            selection->Draw(device);
        }
    // Slots that are faded out, unused or still without a model are skipped.
    for (const TrailMarker& m : trail)
        if (m.IsVisible() && m.GetModel()) {
            EMatrix4 at;
            m.GetMatrix(&at);
            visuals->DrawLoadedModel(this, m.GetModel(), colour, at, m.FadeValue());
        }
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    // Only the height is scaled. The translation is written afterwards with z 0, so the cursor
    // stands on the floor whatever height position[2] has reached.
    EMatrix4::ScaleAxes(matrix, EVector3{1.0f, 1.0f, GetCursorHeight()});
    matrix.At(3, 0) = position[0];
    matrix.At(3, 1) = position[1];
    matrix.At(3, 2) = 0.0f;
    visuals->DrawModel(this, kCursorModel, colour, matrix);
}
