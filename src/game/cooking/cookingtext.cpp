// The cooking screens' shared texts and calls (see cookingtext.h).
#include "cooking/cookingtext.h"

#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "ui/framework/dispatch/uitokens.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace cooking {

// `length` counts 16-bit units, not bytes: unit i is read from bytes 2i and 2i + 1, high byte
// first, so the bytes 00 41 give "A".
std::u16string FromUnits(const u8* units, u32 length)
{
    std::u16string text;
    for (u32 i = 0; units && i < length; ++i)
        text += char16_t(EBE::Read16(units + 2 * i));
    return text;
}

std::u16string UIText(const char* key)
{
    RefWString text;
    CurrentGameRegistry().GetUIString(text, key);
    // A string built from a null pointer is undefined behaviour, so a text that was not filled in
    // becomes an empty string here.
    return text.CStr() ? std::u16string(text.CStr()) : std::u16string();
}

std::u16string PDAText(const char* key)
{
    RefWString text;
    CurrentGameRegistry().GetPDAString(text, key);
    return text.CStr() ? std::u16string(text.CStr()) : std::u16string();
}

std::u16string Number(s32 value)
{
    // The buffer starts zeroed, so it reads as an empty text until the formatter writes to it.
    char16_t units[kUINumberUnits] = {};
    UIFormatNumber(value, units);
    return units;
}

std::u16string Money(s32 amount)
{
    char16_t units[kUIMoneyUnits] = {};
    UIFormatMoney(amount, units, kUIMoneyUnits, 1);
    return units;
}

char* Answer(const char* text, u32 bytes)
{
    // The size includes the terminator: a block of 128 bytes holds at most 127 characters, and
    // snprintf cuts the rest.
    char* out = static_cast<char*>(JotViewer::Alloc(bytes));
    if (out)
        std::snprintf(out, bytes, "%s", text);
    return out;
}

char16_t* AnswerWide(const std::u16string& text) { return UILocalizableAnswer(text.c_str()); }

bool ParseInt(const char* value, s32* out)
{
    // sscanf skips leading white space and ignores what follows the number, so " 12abc" gives 12.
    // An empty text returns EOF rather than 0, hence the test against 1.
    int parsed = 0;
    if (!value || std::sscanf(value, "%d", &parsed) != 1)
        return false;
    *out = s32(parsed);
    return true;
}

void CallMovie(const char* function, u32 count, const char* first, const char* second)
{
    JotViewer* host = JotViewer::Get();
    if (!host)
        return;
    // `count` must not exceed 2, the size of this array.
    const char* args[2] = {first, second};
    host->CallMovieFunctionArray(function, nullptr, nullptr, count, args);
}

void PlaySound(u32 soundId)
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(soundId);
}

void ClaimButtons(const char* screenName, u32 filters[2])
{
    filters[0] = UIButtonFilter::PushClaimAll(0, screenName);
    // A 0 in the second place means that player 1 has no filter; CloseScreen skips it.
    filters[1] = gGameFlowFlags.twoPlayer ? UIButtonFilter::PushClaimAll(1, screenName) : 0;
}

void RegisterSounds(const Sound* sounds, u32 count, const char* group)
{
    if (UISoundRegistry* registry = UISoundRegistry::Get())
        for (u32 i = 0; i < count; ++i)
            registry->Register(sounds[i].name, sounds[i].id, group);
}

void BindIcon(const char* shape, u32 icon, const char* group)
{
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->RegisterById(shape, icon ? icon : kBlankIcon, group, 0);
}

// Unloads the screen first, then pops each player's filter. The handles are not cleared here, so a
// second call with the same array would pop them again.
void CloseScreen(s32 screen, u32 filters[2])
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(screen);
    for (u32 player = 0; player < 2; ++player)
        if (filters[player])
            UIButtonFilter::Pop(player, filters[player]);
}

} // namespace cooking
