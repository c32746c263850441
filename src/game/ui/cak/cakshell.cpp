// The game shell as the create-a-character screen reaches it (see ui/cak/cakshell.h).
#include "ui/cak/cakshell.h"

namespace {
CakShellHooks sHooks;
}

namespace CakShell {

void Install(const CakShellHooks& hooks) { sHooks = hooks; }

const CakShellHooks& Hooks() { return sHooks; }

HouseholdCreationRecord* Record() { return sHooks.record ? sHooks.record() : nullptr; }

} // namespace CakShell
