// What the pause menu's sub-screens share (see pausesupport.h).
#include "pausescreens/pausesupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hudpanels/panelsupport.h"
#include "registry/gameregistry.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/targets/uitarget.h"

namespace pausescreens {

// Gives the pause sub-screens one set of helpers over the HUD panel code, the string registry and
// the movie's registries. A sub-screen holds a ButtonClaims, opens with RegisterSounds and
// OpenScreen, binds pictures while it runs and ends with CloseScreen. The text answers funnel into
// hudpanels::Answer or hudpanels::AnswerWide, with null turned into the empty text on the way.
ButtonClaims::ButtonClaims(const char* name)
{
    mHandles[0] = UIButtonFilter::PushClaimAll(0, name);
    if (hudpanels::TwoPlayerGame())
        mHandles[1] = UIButtonFilter::PushClaimAll(1, name);
}

ButtonClaims::~ButtonClaims()
{
    // Goes by the stored handles and does not ask TwoPlayerGame again: a second handle left at 0
    // means that layer was never pushed, whatever the player count is by now.
    for (u32 player = 0; player < 2; ++player)
        if (mHandles[player])
            UIButtonFilter::Pop(player, mHandles[player]);
}

const char* StripDigit(const char* name) { return hudpanels::StripDigit(name); }

bool Is(const char* name, const char* known) { return name && std::strcmp(name, known) == 0; }

// Reading stops at the first character that is no digit, so "3x" gives 3 and "x" gives 0. A caller
// cannot tell a missing value from a real "0".
s32 Whole(const char* value) { return value ? s32(std::strtol(value, nullptr, 10)) : 0; }

void AppendAscii(RefWString& out, const char* text)
{
    // The u8 step keeps bytes above 127 from being sign-extended where char is signed: 0xE9
    // becomes unit 0x00E9, not 0xFFE9.
    for (; text && *text; ++text)
        out.PushBack(char16_t(u8(*text)));
}

char* Answer(const char* text) { return hudpanels::Answer(text ? text : ""); }

char* AnswerNumber(s32 value)
{
    char text[kNumberBytes];
    std::snprintf(text, sizeof text, "%d", int(value));
    return hudpanels::Answer(text);
}

char16_t* AnswerWide(const char16_t* text) { return hudpanels::AnswerWide(text ? text : u""); }

char16_t* AnswerText(const RefWString& text) { return AnswerWide(text.CStr()); }

RefWString& PDAText(RefWString& out, const char* key) { return CurrentGameRegistry().GetPDAString(out, key); }

RefWString& UIText(RefWString& out, const char* key) { return CurrentGameRegistry().GetUIString(out, key); }

char16_t* AnswerPDA(const char* key)
{
    RefWString text;
    return AnswerText(PDAText(text, key));
}

char16_t* AnswerUI(const char* key)
{
    RefWString text;
    return AnswerText(UIText(text, key));
}

char16_t* AnswerNumberText(s32 value)
{
    char16_t text[kUINumberUnits];
    UIFormatNumber(value, text);
    return AnswerWide(text);
}

WorldObjectImpl* Selection(s32 player) { return hudpanels::Selection(player); }

Person* SelectedPerson(s32 player) { return hudpanels::PersonOf(hudpanels::Selection(player)); }

void BindTexture(UITarget& target, const char* shape, u32 texture)
{
    if (target.registered && target.shaderRegistry)
        target.shaderRegistry->RegisterById(shape, texture, target.GetName(), 0);
}

void RegisterSounds(UITarget& target, const SoundName* sounds, u32 count)
{
    if (!target.registered || !target.soundRegistry)
        return;
    for (u32 i = 0; i < count; ++i)
        target.soundRegistry->Register(sounds[i].name, sounds[i].id, target.GetName());
}

void OpenScreen(s32 screen, s32 player)
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(screen, u32(player));
}

void CloseScreen(UITarget& target, s32 screen)
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(screen);
    if (target.registered) {
        if (target.shaderRegistry)
            target.shaderRegistry->UnregisterGroup(target.GetName());
        // Dropping by group name covers however many shapes and sounds were registered, since
        // BindTexture and RegisterSounds pass the same target name.
        if (target.soundRegistry)
            target.soundRegistry->UnregisterGroup(target.GetName());
    }
    target.UnregisterAll();
}

void ReturnToPause() { UIRequestFlowChange("Pause"); }

} // namespace pausescreens
