// The social-mode tool (see livetools/socialmodeinteractor.h).
#include "livetools/socialmodeinteractor.h"

#include "input/e_controller.h"
#include "interactors/cursorvisuals.h"
#include "input/e_controllermanager.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "livetools/kincursorworld.h"
#include "livetools/livetoolparts.h"
#include "math/e_vector.h"
#include "simulator/action.h"

// Holds the controller and follows the selected person while a social action is chosen from a
// menu. Enter pushes two focus layers and Exit pops them, so the two calls must be paired. In
// between, Update copies the person's position, ShowSocialMenu clears the last choice and opens
// the menu, and SubmitChoice stores the outcome in `choice`.
void SocialModeInteractor::AttachVisuals() { choice = kNoChoice; }

void SocialModeInteractor::Enter(const InteractorEnterParams& params)
{
    player = u32(params.player);
    choice = kNoChoice;
    if (EController* controller = EPlayerPorts::GetController(params.player)) {
        externalFilter = controller->PushFocus(kOuterClaim, kOuterName, kPriority);
        // The outer layer gives up the start button and action X from its claim.
        controller->RemoveClaim(externalFilter, kStartButton);
        controller->ReleaseAction(externalFilter, kActionX);
        // Pushed second at the same priority, the inner layer lies above the outer one and sees everything.
        internalFilter = controller->PushFocus(0, kInnerName, kPriority);
    }
    ResetAxes();
}

void SocialModeInteractor::Exit()
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (world.HasHUD())
        world.CloseActionMenu(s32(player));
    if (EController* controller = EPlayerPorts::GetController(s32(player))) {
        // A handle of 0 means no layer was pushed. The inner layer goes first, the reverse of the
        // order in Enter, and zeroing both handles keeps a second Exit from popping again.
        if (internalFilter != 0)
            controller->PopFocus(internalFilter);
        if (externalFilter != 0)
            controller->PopFocus(externalFilter);
    }
    internalFilter = externalFilter = 0;
    // Nothing is bound; the record is torn down all the same, as every tool leaves it.
    livetools::UnbindInput(this);
}

void SocialModeInteractor::Update(f32)
{
    for (int i = 0; i < 3; ++i)
        previousPosition[i] = position[i];
    KinCursorWorld& world = KinCursorWorld::Get();
    EVector3 point{0.0f, 0.0f, 0.0f};
    world.PersonPosition(world.Selection(s32(player)), &point);
    position[0] = point.x;
    position[1] = point.y;
    position[2] = point.z;
}

void SocialModeInteractor::GetCursorState(CursorRecord*) const
{
    // The record keeps the previous tool's values: this tool shows no cursor.
}

void SocialModeInteractor::ResetAxes()
{
    Interactor::ResetAxes();
    held = 0;
}

void SocialModeInteractor::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, position);
}

bool SocialModeInteractor::ShowSocialMenu(const Action* actions, s32 count)
{
    choice = kNoChoice;
    KinCursorWorld& world = KinCursorWorld::Get();
    if (!world.HasHUD() || !world.HUDAllowsMenu(s32(player)))
        return false;
    if (world.OpenSocialMenu(s32(player), actions, count))
        world.PlaySound(kSoundMenuOpened);
    return true;
}

bool SocialModeInteractor::SubmitChoice(const Action* action)
{
    // Keeps the low 16 bits: 0x12345 becomes 0x2345. A null action means the menu was cancelled,
    // which stays distinct from kNoChoice, where nothing was answered yet.
    choice = action ? s16(u16(u32(action->interaction) & 0xFFFFu)) : kCancelled;
    return true;
}

Interactor* MakeSocialModeInteractor() { return new SocialModeInteractor(); }
