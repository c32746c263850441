// The registry's text services for text tokens and dialogs (see texttokenhooks.h).
#include "registry/texttokenhooks.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "registry/consoletext.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/prepareddata.h"
#include "simulator/primitives/tokenexpansion.h"

namespace {

constexpr u32 kHouseDataRowBytes = 44;
constexpr u32 kLocationNameOffset = 20;   // the sixth word

// The hook has no parameter for FormatTime's third argument, so it is fixed at 0 here.
void HookFormatTime(s32 hour, s32 minute, FixedWString& out) { FormatTime(hour, minute, 0, out); }

void HookUIString(const char* key, RefWString& out)
{
    // Without a registry, out keeps whatever the caller had in it.
    if (gGameRegistry)
        gGameRegistry->GetUIString(out, key);
}

const ERQuickData* HookDialogIconData() { return gGameRegistry ? gGameRegistry->GetUIText() : nullptr; }

bool HookLocationName(s32 row, RefWString& out)
{
    const ERQuickData* data = gGameRegistry ? gGameRegistry->GetUIText() : nullptr;
    EQuickElement element;
    // The record size must match because the row address below is computed from that constant. The
    // sign test comes before the cast to u32, which would turn -1 into a huge index.
    if (!data || row < 0 || !data->GetElement(data->FindElement("HouseData"), &element) || !element.data ||
        element.recordSize != kHouseDataRowBytes || u32(row) >= element.count)
        return false;
    const PreparedData image = PreparedData::Of(data);
    // Widening to 64 bits keeps the product from wrapping; row 3 starts 132 bytes in.
    const u8* record = element.data + u64(row) * kHouseDataRowBytes;
    if (!image.Holds(record, kHouseDataRowBytes))
        return false;
    // From here the row counts as found: a null text word still answers true, with an empty name.
    // The earlier false returns leave out untouched.
    out = RefWString();
    const u32 textWord = image.Word(record + kLocationNameOffset);
    u32 length = 0;
    const u8* units = textWord ? image.WideText(textWord, &length) : nullptr;
    for (u32 i = 0; units && i < length; ++i)
        out.PushBack(char16_t(EBE::Read16(units + 2 * i)));
    return true;
}

} // namespace

void InstallTextTokenHooks()
{
    TextTokenHooks hooks;
    hooks.formatMoney = &FormatMoney;
    hooks.formatTime = &HookFormatTime;
    hooks.locationName = &HookLocationName;
    hooks.uiString = &HookUIString;
    hooks.dialogIconData = &HookDialogIconData;
    TextTokens::SetHooks(hooks);
}
