// The direct control (see livetools/directinteractor.h).
#include "livetools/directinteractor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "animation/postures.h"
#include "camera/lotcamera.h"
#include "camera/lotcameratuning.h"
#include "characters/kininstance.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "interactors/interactorutil.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimpose.h"
#include "livetools/kincursorworld.h"
#include "livetools/livetoolparts.h"
#include "marker/beacon.h"
#include "marker/beaconmodel.h"
#include "math/e_geometry.h"

namespace {

// A, B, Y, Z and the unset button of action 13; the main stick moves the person, the C stick the camera.
constexpr ButtonBinding kDirectButtons[] = {
    {5, EICMD_ACCEPT_1}, {13, EICMD_SELECT_PREVIOUS}, {14, EICMD_SELECT_NEXT}, {6, EICMD_CANCEL}, {49, EICMD_TO_CURSOR},
};
constexpr AxisBinding kDirectAxes[] = {
    {0, 0, EICMD_MOVE_X}, {0, 1, EICMD_MOVE_Y}, {1, 0, EICMD_CAMERA_TRANSLATE_X}, {1, 1, EICMD_CAMERA_TRANSLATE_Y},
};

// Control mode given to the camera in Enter, so that it follows the person while this tool runs.
constexpr s32 kCameraFollowsPerson = 1;
// The director state in which DrawVisuals leaves the selection marker out.
constexpr s32 kDirectorCloseUp = 8;
// Matches what KinCursorWorld::DirectorMode returns for a player without a camera director, so the
// two values must change together.
constexpr s32 kNoDirector = -1;
// Turns the controller's facing into an angle for cos and sin: facing 0 becomes a quarter turn,
// which is the direction (0, 1), along positive y.
constexpr f32 kHalfPi = 1.5707964f;
constexpr f32 kUnplacedCursorWidth = 1.0f;   // tiles

// Exact float comparison is enough here, because an unplaced position is a plain copy of kNowhere
// and not a computed value.
bool NotPlacedYet(const f32 p[3])
{
    return p[0] == DirectInteractor::kNowhere[0] && p[1] == DirectInteractor::kNowhere[1] &&
           p[2] == DirectInteractor::kNowhere[2];
}

} // namespace

Interactor* MakeDirectInteractor() { return new DirectInteractor(); }

DirectInteractor::DirectInteractor() { mode = kModeSteer; }

// Looked up afresh from `person` on each call, so `person` must be current before anything here
// steers. Null when there is no person or it has no controller of this kind, and callers have to
// test for that.
KinAnimController* DirectInteractor::Controller() const { return KinCursorWorld::Get().Controller(person); }

u32 DirectInteractor::HighlightBit() const
{
    // Players beyond the second have no highlight bit; UpdateHighlights takes the 0 as a reason to
    // light nothing of its own.
    return player == 0 ? IKinInstance::kDisplayHighlight0 : player == 1 ? IKinInstance::kDisplayHighlight1 : 0u;
}

// ---- Life --------------------------------------------------------------------------------------------------------

void DirectInteractor::Enter(const InteractorEnterParams& params)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    // Set before the calls below, since the selection, the input bindings, the camera and the
    // marker are all looked up by player.
    player = u32(params.player);
    // A hold or pending stop left on the person would make OnCommandPressed swallow its buttons,
    // or make the hand-over in Update idle it later.
    if (WorldObjectImpl* selected = world.Selection(s32(player)))
        world.ClearPersonHold(selected);
    if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
        inputs->Init(player, this, u32(std::size(kDirectButtons)), kDirectButtons, u32(std::size(kDirectAxes)),
                     kDirectAxes, "DirectInteractor");
    world.SetCameraControlMode(s32(player), kCameraFollowsPerson);
    // The cursor starts unplaced at kNowhere; Update calls PlaceCursor on each frame until the
    // person stands on the lot.
    cursorPlaced = 0;
    std::copy(kNowhere, kNowhere + 3, position);
    person = world.Selection(s32(player));
    ResetAxes();
    marker = world.Marker(s32(player));
    if (marker && marker->GetModel()) {
        marker->GetModel()->bobEnabled = 1;
        marker->GetModel()->spinEnabled = 1;
    }
    // Runs after `player` is set, because it reads the selection again. If the tool is still
    // marked as settled, this also cancels the person's actions and clears the mark.
    OnInputActivity();
    switchRequested = 0;
    switchTimerActive = 0;
    switchTimer = 0.0f;
    // The person starts from a standing request with no heading, so a posture requested earlier
    // does not carry on under the new tool.
    if (person)
        StopPerson();
}

void DirectInteractor::Exit() { marker = livetools::LeaveLiveTool(this, 0); }

// ---- Frame -------------------------------------------------------------------------------------------------------

void DirectInteractor::Update(f32 dt)
{
    // Frame order: finish a pending hand-over, refresh the person, handle the long idle, place the
    // cursor, steer, then menu and marker. The early returns leave the later steps for another
    // frame.
    KinCursorWorld& world = KinCursorWorld::Get();
    if (world.IsSuspended())
        return;
    if (WorldObjectImpl* selected = world.Selection(s32(player)))
        world.RunPendingHandOver(selected);
    UpdateAxesIdle();
    // Saved before anything below moves the cursor, so previousPosition holds the place of the
    // last frame.
    std::copy(position, position + 3, previousPosition);
    person = world.Selection(s32(player));
    // Without a person the frame counts as input, so the rest request is not built up for whoever
    // is selected next.
    if (!person) {
        OnInputActivity();
        return;
    }
    // While the game's idle clock is stopped each frame counts as input too, which also ends a
    // settled state.
    if (world.IdleClockStopped())
        OnInputActivity();
    KinAnimController* controller = Controller();
    // Repeated each frame until NotifySettled sets `settled`. The steering block below is skipped
    // past the same limit, otherwise its Steer call would overwrite the rest request at once.
    if (!settled && idleTime > kRestAfter) {
        if (controller)
            controller->requestedPosture = postures::kRest;
        mode = kModeStop;
    }
    // With the person off the lot nothing further happens this frame: no steering, no menu and no
    // marker update.
    if (!cursorPlaced && !PlaceCursor())
        return;
    if (marker)
        marker->ResetUpdateCounter();
    if (!IsSimulationHalted()) {
        // The delay after a change of person counts simulation time, since it stands still while
        // halted. The comparison is strict: with frames of 0.25 s, the second reaches 0.5 and does
        // nothing, and the third, at 0.75, drops the actions.
        if (switchTimerActive) {
            switchTimer += dt;
            if (switchTimer > kSwitchDelay) {
                switchTimerActive = 0;
                // The new person drops its plans: everything while it walks a route, else what waits.
                if (controller && controller->IsWalking())
                    world.CancelAllActions(person);
                else
                    world.CancelQueuedActions(person);
            }
        }
        // Once the switch to the other cursor is requested, steering stops, so the standing
        // posture requested in OnCommandPressed is not replaced by the stick.
        if (!switchRequested && idleTime <= kRestAfter) {
            ChooseMode();
            EVector3 at{0.0f, 0.0f, 0.0f};
            switch (mode) {
            case kModeSteer:
                // The cursor takes the controller's world position, height included, whereas
                // PlaceCursor uses the tile position at height 0.
                world.PersonPosition(person, &at);
                position[0] = at.x, position[1] = at.y, position[2] = at.z;
                DriveFromStick();
                // The camera's zoom fraction feeds the gait, so the same stick deflection can give
                // a different pace as the player zooms.
                if (controller)
                    controller->gaitBoost = camera ? camera->GetZoomFraction() : 0.0f;
                break;
            case kModeStop:
                world.PersonPosition(person, &at);
                position[0] = at.x, position[1] = at.y, position[2] = at.z;
                StopPerson();
                break;
            case kModeJump:
                // Cleared as the jump is taken, so the next frame chooses its mode from the
                // controller again.
                targetPending = 0;
                std::copy(targetPosition, targetPosition + 3, position);
                StopPerson();
                break;
            // The blocked mode lands here: cursor and controller keep their last values until the
            // player is free again.
            default:
                break;
            }
        }
    }
    // Outside the halted check on purpose of order: at speed 0 the person does not steer, yet a
    // held A still opens the menu and the marker still follows.
    if (world.OtherPlayerInLiveMode(s32(player))) {
        if (held)
            OpenInteractionMenu();
        if (marker)
            UpdateMarker();
    }
}

// Gives the cursor its first place and returns whether it has one. The marker's model is made
// before the lot test, so it can exist while the person is still outside; later frames then try
// again.
bool DirectInteractor::PlaceCursor()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    f32 p[3];
    world.PersonTile(person, p);
    if (!markerShown && !world.IsPassPending() && marker) {
        marker->EnsureModel();
        markerShown = 1;
        // Replaces the kNowhere placeholder even when the lot test below fails, so drawing has a
        // real position.
        if (NotPlacedYet(position))
            std::copy(p, p + 3, position);
    }
    if (world.IsOutsideLot(EVector3{p[0], p[1], p[2]}))
        return false;
    cursorPlaced = 1;
    std::copy(p, p + 3, position);
    // The cursor already stands on the person, so a jump left pending has no more use.
    targetPending = 0;
    return true;
}

// Decides in order of priority: a missing camera or busy player blocks everything, then a pending
// jump, then a stop for a person whose controller is not under direct control. What remains is
// steering.
void DirectInteractor::ChooseMode()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    const KinAnimController* controller = Controller();
    mode = kModeSteer;
    // Because a null camera ends here, DriveFromStick can hand the camera to GetStickHeading
    // without testing it.
    if (!camera || world.IsPlayerBusy(s32(player)))
        mode = kModeBlocked;
    else if (targetPending)
        mode = kModeJump;
    else if (!controller || !controller->IsDirectlyControlled())
        mode = kModeStop;
}

s32 DirectInteractor::ClassifyStick(bool idle, const f32 stick[2])
{
    // The squared length is compared with a squared threshold, which saves the root. A stick at
    // (0.6, 0.7) gives 0.85 and walks; (0.8, 0.6) gives 1.0, above 0.9604, and runs.
    const f32 lengthSquared = stick[0] * stick[0] + stick[1] * stick[1];
    if (idle || lengthSquared <= 0.0f)
        return postures::kStand;
    return lengthSquared <= kRunThreshold ? postures::kDirectWalk : postures::kDirectRun;
}

void DirectInteractor::DriveFromStick()
{
    const f32 stick[2] = {analog[0], analog[1]};
    const s32 posture = ClassifyStick(cursorAxesIdle != 0, stick);
    // A standing person gets no heading, so a centred stick does not turn it to some arbitrary
    // direction.
    const f32 heading = posture == postures::kStand ? kNoHeading : InteractorUtil::GetStickHeading(stick, camera, nullptr);
    Steer(posture, heading);
}

void DirectInteractor::StopPerson() { Steer(postures::kStand, kNoHeading); }

// Shared by stick driving and stopping. It acts on `person`, which is why ChangePerson swaps that
// field around its call.
void DirectInteractor::Steer(s32 posture, f32 heading)
{
    KinAnimController* controller = Controller();
    if (!controller)
        return;
    // A heading more than 22.5 degrees off the target starts the walk's turn afresh (SetTargetFacing).
    controller->requestedPosture = posture;
    controller->SetTargetFacing(heading);
}

bool DirectInteractor::IsSimulationHalted()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    // Also true without world globals, since SpeedMultiplier then returns 0.
    return world.SpeedMultiplier() == 0.0f || !world.OtherPlayerInLiveMode(s32(player));
}

// Called from Update with a marker and a person already known to exist; neither is tested again
// here.
void DirectInteractor::UpdateMarker()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    EVector3 standing;
    world.PersonPoint(person, &standing);
    const f32 p[3] = {standing.x, standing.y, standing.z};
    marker->SetMode(Beacon::kFly);
    marker->SetRestPosition(p);
    marker->SetPlayer(s32(player));
    // Width and top height stay at their last values while the marker has no model.
    if (BeaconModel* model = marker->GetModel())
        model->GetTop(&auxWords[0], &auxWords[1]);
    // emittersShown carries the last state between frames, so the helper can tell a change from a
    // repeat.
    livetools::ShowMarkerEmitters(marker, IsSimulationHalted(), &emittersShown);
}

void DirectInteractor::GetCursorState(CursorRecord* record) const
{
    // The base fills the whole record first; the cases below replace just the fields that differ.
    Interactor::GetCursorState(record);
    if (!cursorPlaced && camera) {
        // Nobody to steer yet: no cursor of its own. The record stands at the camera's focus, a tile wide and
        // as high as the focus, as the lot reads it without a tool, so that the walls between the eye and the
        // focus still fade (the marker, not placed yet, would put it at the lot's corner).
        EVector3 focus;
        InteractorUtil::GetCameraFocus(s32(player), &focus);
        record->x = focus.x;
        record->y = focus.y;
        record->aux0 = kUnplacedCursorWidth;
        record->aux1 = LotCameraTuning::ForPlayer(s32(player)).focusHeight;
        return;
    }
    // Reached with a placed cursor, or with an unplaced one when there is no camera. Only x and y
    // come from the marker.
    if (marker) {
        record->x = marker->position[0];
        record->y = marker->position[1];
    }
}

// ---- Menus -------------------------------------------------------------------------------------------------------

void DirectInteractor::OpenInteractionMenu()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (!world.HasHUD() || !world.HUDAllowsMenu(s32(player)) || world.RefusesMenu(person)) {
        // The refusal is heard when a director exists and has no target; in the other refused
        // cases the press is dropped silently.
        const s32 director = world.DirectorMode(s32(player));
        if (director != kNoDirector && !world.DirectorHasTarget(s32(player)))
            world.PlaySound(kSoundRefused);
        // Update calls this on each frame while `held` is set, so clearing it limits one press to
        // one attempt.
        held = 0;
        return;
    }
    std::vector<IKinInstance*> lit;
    livetools::LitModels(HighlightBit(), world.HeldModel(person), &lit);
    // Nothing lit gives the refusal sound. A menu that does not open, although models were lit,
    // stays silent.
    if (lit.empty())
        world.PlaySound(kSoundRefused);
    else if (world.OpenMenu(s32(player), lit))
        world.PlaySound(kSoundMenuOpened);
    // Clears `held` as well, which keeps the next frame from opening the menu again while A is
    // still down.
    ResetAxes();
}

void DirectInteractor::OfferActionList(WorldObjectImpl* object)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    // A settled person gets no offers; the next input clears that state in OnInputActivity.
    if (settled || !world.HasHUD() || !world.HUDAllowsMenu(s32(player)))
        return;
    IKinInstance* model = object ? world.ModelOf(object) : nullptr;
    if (model) {
        const std::vector<IKinInstance*> one{model};
        if (world.OpenMenu(s32(player), one))
            world.PlaySound(kSoundMenuOpened);
    }
    ResetAxes();
}

void DirectInteractor::CloseMenus()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (world.HasHUD())
        world.CloseActionMenu(s32(player));
}

bool DirectInteractor::SubmitAction(const Action& action) { return KinCursorWorld::Get().SubmitAction(action); }

void DirectInteractor::NotifySettled()
{
    // Stops the repeated rest request in Update. The next OnInputActivity sees the mark, cancels
    // the person's actions and clears it.
    settled = 1;
    CloseMenus();
}

// ---- Highlights --------------------------------------------------------------------------------------------------

bool DirectInteractor::IsPickable(WorldObjectImpl* object, f32 radius)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    WorldObjectImpl* selected = world.Selection(s32(player));
    if (!selected || !object)
        return false;
    // The selected person can pick itself only while its sleep state is negative.
    if (object == selected && world.SleepState(selected) >= 0.0f)
        return false;
    f32 at[3];
    world.PersonTile(object, at);
    // The target's height is taken as 0, so the cursor's own height adds to the distance.
    const f32 dx = at[0] - position[0], dy = at[1] - position[1], dz = 0.0f - position[2];
    // Strict reach: with the cursor at height 0, an object 3 tiles away in x and 4 in y gives 25,
    // which is refused for a radius of 5.
    if (dx * dx + dy * dy + dz * dz >= radius * radius)
        return false;
    IKinInstance* model = world.ModelOf(object);
    if (!model)
        return false;
    const KinAnimController* controller = world.Controller(selected);
    const f32 facing = (controller ? controller->facing : 0.0f) + kHalfPi;
    const f32 apex[2] = {position[0], position[1]};
    const f32 direction[2] = {std::cos(facing), std::sin(facing)};
    // Bounds hold the minimum corner in 0 to 2 and the maximum in 3 to 5; x and y of each make the
    // footprint.
    const f32* box = model->GetBounds();
    const f32 rectMin[2] = {box[0], box[1]};
    const f32 rectMax[2] = {box[3], box[4]};
    // Tests the whole footprint against the cone, so a large object counts when just an edge
    // reaches into it, even if its centre lies outside.
    if (!WedgeOverlapsRect(apex, direction, pickConeHalfAngle, rectMin, rectMax))
        return false;
    return model->HasInteractionsForView(s32(player));
}

void DirectInteractor::UpdateHighlights(const std::vector<IKinInstance*>& models)
{
    Interactor::UpdateHighlights(models);
    const u32 bit = HighlightBit();
    if (!bit)
        return;
    KinCursorWorld& world = KinCursorWorld::Get();
    // Adds the bit to the flags already there, so the other player's highlight on the same model
    // survives.
    auto light = [&](WorldObjectImpl* object) {
        if (IKinInstance* model = world.ModelOf(object))
            model->SetCursorFlags(model->GetCursorFlags() | bit);
    };
    std::vector<WorldObjectImpl*> found;
    // Candidates come from the cursor's own tile, so the reach of 5 tiles only filters what that
    // tile's list returns.
    world.ObjectsOnTile(position, &found);
    for (WorldObjectImpl* object : found)
        if (IsPickable(object, kObjectReach))
            light(object);
    WorldObjectImpl* selected = world.Selection(s32(player));
    // People clears the list before filling it, so the objects above are not tested twice.
    world.People(&found);
    for (WorldObjectImpl* other : found)
        if (IsPickable(other, kPersonReach) && !world.WallBetween(other, selected))
            light(other);
}

// ---- Commands ----------------------------------------------------------------------------------------------------

void DirectInteractor::OnInputActivity()
{
    Interactor::OnInputActivity();
    KinCursorWorld& world = KinCursorWorld::Get();
    // Input arrives before the tool's frame: the selection as it is now, not a person that may have gone
    // since the last frame.
    person = world.Selection(s32(player));
    // Waking from the settled state drops whatever the person began while left alone.
    if (settled) {
        if (person)
            world.CancelAllActions(person);
        settled = 0;
    }
    // Tests the posture the controller is in, not the requested one, so a person already resting
    // is asked to stand up.
    if (KinAnimController* controller = Controller())
        if (controller->posture == postures::kRest)
            controller->requestedPosture = postures::kStand;
}

void DirectInteractor::OnCommandPressed(s32 command, f32 value)
{
    (void)value;
    KinCursorWorld& world = KinCursorWorld::Get();
    person = world.Selection(s32(player));
    // An occupied person swallows these four buttons; cancel still gets through, so the player can
    // end what holds it.
    if (person && world.IsOccupied(person) &&
        (command == EICMD_ACCEPT_1 || command == EICMD_SELECT_NEXT || command == EICMD_SELECT_PREVIOUS ||
         command == EICMD_TO_CURSOR))
        return;
    switch (command) {
    case EICMD_ACCEPT_1:
        // Only noted here: Update opens the menu, so a press released before that frame's check
        // opens nothing.
        held = 1;
        break;
    case EICMD_TO_CURSOR: {
        // A player without a camera director switches as freely as it selects people.
        if (!livetools::IsFreeDirectorMode(world.DirectorMode(s32(player))))
            break;
        switchRequested = 1;
        // Steering ends with switchRequested, so this is the last posture the tool asks for
        // through the stick path.
        if (KinAnimController* controller = Controller())
            controller->requestedPosture = postures::kStand;
        InteractorManager::Instance()->RequestInteractor(s32(player), kInteractorCursor);
        world.CloseActionMenu(s32(player));
        break;
    }
    case EICMD_SELECT_NEXT:
    case EICMD_SELECT_PREVIOUS:
        ChangePerson(command == EICMD_SELECT_NEXT);
        break;
    case EICMD_CANCEL:
        if (person)
            world.CancelAllActions(person);
        break;
    default:
        break;
    }
}

void DirectInteractor::ChangePerson(bool next)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (!livetools::MayChangeSelection(s32(player)))
        return;
    WorldObjectImpl* before = world.Selection(s32(player));
    world.SelectPerson(s32(player), next);
    WorldObjectImpl* after = world.Selection(s32(player));
    // Selecting again can return the same person, for instance when nobody else can be chosen; it
    // then keeps its walk and its actions.
    if (after == before)
        return;
    // A person held by an action keeps its animation; any other old person goes idle.
    if (KinAnimController* old = world.Controller(before)) {
        if (!postures::IsHeldByAction(*old))
            old->StartIdle();
    }
    // StopPerson works on `person`, so the old one is put back for this call and the new one set
    // right after.
    person = before;
    StopPerson();
    person = after;
    if (after) {
        f32 point[3];
        world.PersonTile(after, point);
        SetTargetPosition(point);
    }
    // When the social hand-shake does not take the change, the new person's plans are dropped
    // after kSwitchDelay. A further change within that time starts the count again from 0; a
    // successful hand-shake stops it.
    if (!world.MarkSocialReady(s32(player))) {
        switchTimerActive = 1;
        switchTimer = 0.0f;
    } else {
        switchTimerActive = 0;
    }
}

void DirectInteractor::OnCommandReleased(s32 command)
{
    // Axis releases are handled as zero values, so a stick let go cannot leave the person walking.
    switch (command) {
    case EICMD_ACCEPT_1:           held = 0; break;
    case EICMD_MOVE_X:             analog[0] = 0.0f; break;
    case EICMD_MOVE_Y:             analog[1] = 0.0f; break;
    case EICMD_CAMERA_TRANSLATE_X: analog[2] = 0.0f; break;
    case EICMD_CAMERA_TRANSLATE_Y: analog[3] = 0.0f; break;
    default:                       break;
    }
}

void DirectInteractor::OnAnalog(s32 command, f32 value)
{
    switch (command) {
    case EICMD_MOVE_X:             analog[0] = value; break;
    case EICMD_MOVE_Y:             analog[1] = value; break;
    case EICMD_CAMERA_TRANSLATE_X: analog[2] = value; break;
    case EICMD_CAMERA_TRANSLATE_Y: analog[3] = value; break;
    default:                       break;
    }
}

void DirectInteractor::ResetAxes()
{
    Interactor::ResetAxes();
    held = 0;
}

// ---- Visuals -------------------------------------------------------------------------------------------------

void DirectInteractor::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, position);
}

void DirectInteractor::DrawVisuals(CursorVisuals* visuals)
{
    // Only the first two players have a marker drawn here.
    if (!visuals || player > 1)
        return;
    KinCursorWorld& world = KinCursorWorld::Get();
    ERenderDevice* device = CursorVisuals::GetCurrentDevice();
    WorldObjectImpl* selected = world.Selection(s32(player));
    // Fetched from the world instead of the `marker` field, so drawing follows the marker the
    // player has now.
    Beacon* selection = world.Marker(s32(player));
    // A player without a camera director sees the marker as in the free mode.
    if (!selection || !selected || !device || !world.ShowsMarker(selected) ||
        world.DirectorMode(s32(player)) == kDirectorCloseUp)
        return;
    selection->Draw(device);
}
