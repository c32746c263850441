// The registry's text services for text tokens and dialogs (see texttokenhooks.h).
#include "registry/texttokenhooks.h"

#include "data/e_quickdata.h"
#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/people/wantfear.h"
#include "simulator/primitives/tokenexpansion.h"

namespace {

// The hooks are plain functions with no context argument, so the registry they answer from is kept
// here. It is null before installation and after forgetting, and the hooks that read it test for
// that.
const GameRegistry* sRegistry = nullptr;

constexpr u32 kHouseDataRowBytes = 44;
constexpr u32 kLocationNameOffset = 20;   // the sixth word

void HookFormatTime(s32 hour, s32 minute, FixedWString& out) { FormatTime(hour, minute, 0, out); }

void HookUIString(const char* key, RefWString& out)
{
    if (sRegistry)
        sRegistry->GetUIString(out, key);
}

const ERQuickData* HookDialogIconData() { return sRegistry ? sRegistry->GetUIText() : nullptr; }

void HookWantCategory(s32 placeholderType, u16 target, RefWString& out)
{
    // The sign is tested before the cast, since -1 would turn into category 4294967295. When the
    // test fails, `out` stays as the caller left it.
    if (sRegistry && placeholderType >= 0)
        sRegistry->GetWantCategoryString(out, u32(placeholderType), target);
}

bool HookLocationName(s32 row, RefWString& out)
{
    return ReadLocationName(sRegistry ? sRegistry->GetUIText() : nullptr, row, out);
}

} // namespace

bool ReadLocationName(const ERQuickData* data, s32 row, RefWString& out)
{
    EQuickElement element;
    // The size test ties the element to the 44-byte stride used below, and a negative row is
    // refused before the cast to unsigned. With a count of 5, row 4 is the last one found.
    if (!data || row < 0 || !data->GetElement(data->FindElement("HouseData"), &element) || !element.data ||
        element.recordSize != kHouseDataRowBytes || u32(row) >= element.count)
        return false;
    const PreparedData image = PreparedData::Of(data);
    // Row 3 starts at byte 132 and its name word at byte 152. The 64-bit product keeps a large row
    // from wrapping before the image check.
    const u8* record = element.data + u64(row) * kHouseDataRowBytes;
    if (!image.Holds(record, kHouseDataRowBytes))
        return false;
    // A text word like the table's others; none (or one that leaves the image) is the empty name.
    StringTables(data, nullptr).ReadText(image, image.Word(record + kLocationNameOffset), out);
    return true;
}

void InstallTextTokenHooks(const GameRegistry* registry)
{
    sRegistry = registry;
    TextTokenHooks hooks;
    hooks.formatMoney = &FormatMoney;
    hooks.formatTime = &HookFormatTime;
    hooks.locationName = &HookLocationName;
    hooks.uiString = &HookUIString;
    hooks.dialogIconData = &HookDialogIconData;
    TextTokens::SetHooks(hooks);
    WantFearHooks wantFear;
    wantFear.categoryString = &HookWantCategory;
    WantFear::SetHooks(wantFear);
}

void ForgetTextTokenHooks(const GameRegistry* registry)
{
    // Once a second registry has installed itself, a late call for the first must not clear the
    // hooks of the second.
    if (sRegistry != registry)
        return;
    sRegistry = nullptr;
    TextTokens::SetHooks({});
    WantFear::SetHooks({});
}
