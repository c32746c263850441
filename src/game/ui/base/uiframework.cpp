// The UI framework's entries for the game below it (see ui/base/uiframework.h).
#include "ui/base/uiframework.h"

namespace {
UIFramework gFramework;
} // namespace

UIFramework&       UIFrameworkHooks() { return gFramework; }
const UIFramework& UIFrameworkCalls() { return gFramework; }
