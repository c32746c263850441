// The game shell as the create-a-character screen reaches it (see ui/cak/cakshell.h).
#include "ui/cak/cakshell.h"

#include "cak/cakpreview.h"
#include "household/cakunlockflags.h"
#include "ui/cak/cakselection.h"

namespace {
CakShellHooks sHooks;

CakUnlockFlags* UnlockFlags() { return sHooks.unlockFlags ? sHooks.unlockFlags() : nullptr; }

// A negative index has no flag byte; the flags read 0 for it as for any index past their arrays.
u8 PartFlags(u32 isMale, u32 category, s32 index)
{
    const CakUnlockFlags* flags = UnlockFlags();
    return flags && index >= 0 ? flags->GetPartFlags(isMale, category, u32(index)) : u8(0);
}

u8 TattooFlags(u32 isMale, s32 region, s32 index)
{
    const CakUnlockFlags* flags = UnlockFlags();
    return flags && region >= 0 && index >= 0 ? flags->GetTattooFlags(isMale, u32(region), u32(index)) : u8(0);
}
} // namespace

namespace CakShell {

void Install(const CakShellHooks& hooks)
{
    sHooks = hooks;
    const bool flags = hooks.unlockFlags != nullptr;
    CAKSelectionTarget::SetProgressSource(flags ? &UnlockFlags : nullptr);
    CakPreviewScene::SetUnlockFlagSource({flags ? &PartFlags : nullptr, flags ? &TattooFlags : nullptr});
}

const CakShellHooks& Hooks() { return sHooks; }

HouseholdCreationRecord* Record() { return sHooks.record ? sHooks.record() : nullptr; }

} // namespace CakShell
