// Plain UI screen targets (see memcard/screentarget.h).
#include "memcard/screentarget.h"

// Switches a target's widget groups on and off together with its own active flag.
void PlainScreenTarget::Activate()
{
    for (auto& group : mGroups)
        group->registered = true;
    mActive = true;
}

void PlainScreenTarget::Deactivate()
{
    for (auto& group : mGroups)
        group->registered = false;
    mActive = false;
}

UIWidgetGroup* PlainScreenTarget::AddGroup(std::unique_ptr<UIWidgetGroup> group)
{
    if (!group)
        return nullptr;
    // A late group takes the current state, since Activate's loop has already run.
    group->registered = mActive;
    mGroups.push_back(std::move(group));
    return mGroups.back().get();
}
