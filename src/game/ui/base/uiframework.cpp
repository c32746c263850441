// The UI framework's entries for the game below it (see ui/base/uiframework.h).
#include "ui/base/uiframework.h"

namespace {
UIFramework gFramework;
UIShell     gShell;
} // namespace

UIFramework&       UIFrameworkHooks() { return gFramework; }
const UIFramework& UIFrameworkCalls() { return gFramework; }

void UIPlaySound(u32 soundId)
{
    if (gFramework.playSound)
        gFramework.playSound(soundId);
}

UIShell&       UIShellHooks() { return gShell; }
const UIShell& UIShellCalls() { return gShell; }
