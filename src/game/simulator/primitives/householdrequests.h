// What the dialog, debug-text and inventory primitives read of the layers above the simulator: whether a
// player's control object is busy (in a mode other than 0 and 8 with its busy word set), the options
// "disable_quill_dialogs" and "disable_player_inventory_requirements", and the last debug line that
// kShowString sent. The game registry installs the hooks at its start; a hook that is not installed
// answers false (0). Application thread only.
#pragma once

#include "base/e_types.h"

struct HouseholdRequestHooks {
    bool (*playerControlBusy)(s32 player) = nullptr;   // player 0 or 1
    u32 (*quillDialogsDisabled)() = nullptr;
    u32 (*inventoryRequirementsDisabled)() = nullptr;
};

namespace HouseholdRequests {
void        SetHooks(const HouseholdRequestHooks& hooks);
// kShowString's line, "type name : text", kept until the next one; empty before the first. Message 231
// announces it with the line's length: the text itself does not fit the message's 32-bit argument.
const char* GetShownLine();
} // namespace HouseholdRequests
