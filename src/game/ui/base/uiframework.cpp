// The UI framework's entries for the game below it (see ui/base/uiframework.h).
#include "ui/base/uiframework.h"

namespace {
UIFramework gFramework;
UIShell     gShell;
} // namespace

UIFramework&       UIFrameworkHooks() { return gFramework; }
const UIFramework& UIFrameworkCalls() { return gFramework; }

UIShell&       UIShellHooks() { return gShell; }
const UIShell& UIShellCalls() { return gShell; }
