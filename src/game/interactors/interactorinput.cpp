// The cursor tools' input bindings (see interactors/interactorinput.h).
#include "interactors/interactorinput.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactors/interactor.h"

// Binds one tool to one player's controller: the tables become a single command list, which Update
// walks each frame and Teardown empties. Without a controller the bindings are still recorded, but
// the handle stays at kNoFocusLayer and Update delivers nothing.
u32 InteractorInputManager::Init(u32 playerIndex, Interactor* tool, u32 buttonCount, const ButtonBinding* buttons,
                                 u32 axisCount, const AxisBinding* axes, const char* name)
{
    target = tool;
    player = playerIndex;
    EController* controller = EPlayerPorts::GetController(s32(player));
    if (controller)
        focusHandle = controller->PushFocus(0, name ? name : kUnknownName, kPriority);
    // A null table counts as empty, whatever its count says.
    for (u32 i = 0; buttons && i < buttonCount; ++i) {
        Insert({buttons[i].command, 0, buttons[i].action});
        if (controller)
            controller->ClaimAction(focusHandle, buttons[i].action);
    }
    // Stick and axis share one word, stick in the upper half: stick 1, axis 0 becomes 0x10000,
    // which DispatchAxis splits again. Axes go in after buttons, so an axis replaces a button
    // bound to the same command.
    for (u32 i = 0; axes && i < axisCount; ++i)
        Insert({axes[i].command, 1, u32(axes[i].stick) << 16 | axes[i].axis});
    return 1;
}

void InteractorInputManager::Insert(const InteractorBinding& binding)
{
    // The binary search needs the list sorted by command, and inserting at the found place keeps
    // it so. It also finds a duplicate, which is overwritten so that no command is dispatched
    // twice.
    auto at = std::lower_bound(bindings.begin(), bindings.end(), binding.command,
                               [](const InteractorBinding& a, s32 command) { return a.command < command; });
    if (at != bindings.end() && at->command == binding.command)
        *at = binding;
    else
        bindings.insert(at, binding);
}

void InteractorInputManager::Teardown()
{
    if (focusHandle != kNoFocusLayer) {
        if (EController* controller = EPlayerPorts::GetController(s32(player)))
            controller->PopFocus(focusHandle);
        focusHandle = kNoFocusLayer;
    }
    // This can run inside Update's loop over the same vector, when a command makes the tool
    // unbind. The null target is what tells that loop to stop.
    bindings.clear();
    target = nullptr;
}

void InteractorInputManager::DispatchAxis(EController* controller, const InteractorBinding& binding)
{
    const int stick = int(binding.control >> 16);
    const int axis = int(binding.control & 0xFFFF);
    const f32 previous = controller->GetPreviousStick(stick, axis, focusHandle);
    const f32 current = controller->GetStick(stick, axis, focusHandle);
    // With a dead zone of 0.1, a move from 0.05 to 0.5 is a press and 0.3 to 0.5 an analog value.
    // A slow exit from 0.05 to 0.12 changes by only 0.07 and arrives as analog without any press,
    // so a tool can't count on a press coming first.
    if (std::fabs(current) <= kDeadZone)
        target->OnCommandReleased(binding.command);
    else if (std::fabs(previous - current) > kDeadZone && std::fabs(previous) <= kDeadZone)
        target->OnCommandPressed(binding.command, current);
    else
        target->OnAnalog(binding.command, current);
}

void InteractorInputManager::Update(f32 dt)
{
    if (!target)
        return;
    EController* controller = EPlayerPorts::GetController(s32(player));
    if (!controller)
        return;
    for (const InteractorBinding& binding : bindings) {
        if (binding.isAxis) {
            DispatchAxis(controller, binding);
        } else if (controller->TestAction(binding.control, controller->GetPressed(focusHandle),
                                          controller->GetDown(focusHandle), false)) {
            target->OnCommandPressed(binding.command, 1.0f);
        } else if (controller->TestAction(binding.control, controller->GetReleased(focusHandle),
                                          controller->GetUp(focusHandle), false)) {
            target->OnCommandReleased(binding.command);
        }
        // The return must come before the loop advances, because Teardown has cleared the vector
        // being walked; the idle code below also needs a target.
        if (!target)   // a command made the tool unbind itself
            return;
    }
    // Commands were already delivered above; only the activity check is skipped, so idle time
    // grows even while the controller is used.
    if (sequenceLots) {
        target->AddIdleTime(dt);
        return;
    }
    // Activity is asked with kNoFocus, not with this tool's layer, and a held button counts even
    // if no binding names it.
    if (controller->StickMoved(0, kNoFocus, kDeadZone) || controller->StickMoved(1, kNoFocus, kDeadZone) ||
        controller->GetDown(kNoFocus) != 0)
        target->OnInputActivity();
    else
        target->AddIdleTime(dt);
}

InteractorInputSet::InteractorInputSet(u32 playerCount)
{
    records = new (std::nothrow) InteractorInputManager[playerCount];
    // After a failed allocation the count is 0, so the loops do nothing and Get answers null.
    count = records ? playerCount : 0;
}

InteractorInputSet::~InteractorInputSet()
{
    // The last player unbinds first. The records' own destructors call Teardown again, which then
    // finds nothing left.
    for (u32 i = count; i > 0; --i)
        records[i - 1].Teardown();
    delete[] records;
}

void InteractorInputSet::UpdateAll(f32 dt)
{
    for (u32 i = 0; i < count; ++i)
        records[i].Update(dt);
}

u32 InteractorInputSet::Init(u32 player, Interactor* tool, u32 buttonCount, const ButtonBinding* buttons,
                             u32 axisCount, const AxisBinding* axes, const char* name)
{
    InteractorInputManager* record = Get(player);
    // 0 means the player is outside the set; a bound record answers 1.
    return record ? record->Init(player, tool, buttonCount, buttons, axisCount, axes, name) : 0;
}

void InteractorInputSet::Teardown(u32 player)
{
    if (InteractorInputManager* record = Get(player))
        record->Teardown();
}

InteractorInputManager* InteractorInputSet::Get(u32 player) { return records && player < count ? &records[player] : nullptr; }

void InteractorInputSet::SetSequenceLots(bool on)
{
    // The flag lives in the records, so a newly made set starts with it off.
    for (u32 i = 0; i < count; ++i)
        records[i].SetSequenceLots(on);
}
