// The front end's answer texts (see ui/frontend/uinames.h).
#include "ui/frontend/uinames.h"

#include <cstdio>
#include <cstring>

#include "registry/gameregistry.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/targets/uitarget.h"
#include "ui/framework/host/jotviewer.h"

namespace uinames {

namespace {
// The size is in 16-bit units with the terminator included, so at most 1023 units of text fit, and
// the array takes 2 KB of stack.
constexpr u32 kScratchUnits = 1024;
}

char* AnswerText(const char* text)
{
    // The block has the full 32 bytes whatever the length of the text, and snprintf keeps the last
    // byte for the terminator.
    char* out = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (out)
        std::snprintf(out, kAnswerBytes, "%s", text ? text : "");
    return out;
}

char16_t* AnswerWide(const char16_t* text)
{
    // A text longer than the scratch is cut to it; the substitution works in place within it.
    char16_t scratch[kScratchUnits];
    u32 length = 0;
    for (; text && text[length] && length + 1 < kScratchUnits; ++length)
        scratch[length] = text[length];
    scratch[length] = 0;
    UIQDTarget::SubstituteTokens(scratch, kScratchUnits);
    // Substitution can change the length, so the text is measured again before the answer is
    // allocated and copied.
    length = 0;
    while (scratch[length])
        ++length;
    char16_t* out = static_cast<char16_t*>(JotViewer::Alloc((length + 1) * sizeof(char16_t)));
    if (out)
        std::memcpy(out, scratch, (length + 1) * sizeof(char16_t));
    return out;
}

char16_t* AnswerUIString(const char* key)
{
    RefWString text;
    return AnswerWide(CurrentGameRegistry().GetUIString(text, key).CStr());
}

void CloseScreenTarget(UITarget& target, s32 screen)
{
    if (UIScreenManager* screens = UIScreenManager::Get(); screens && screen >= 0)
        screens->UnloadScreen(screen);
    // The groups are keyed by the target's name and are dropped before UnregisterAll withdraws the
    // target's own names. A negative screen skips only the unload above, not this part.
    if (target.registered) {
        if (target.shaderRegistry)
            target.shaderRegistry->UnregisterGroup(target.name);
        if (target.soundRegistry)
            target.soundRegistry->UnregisterGroup(target.name);
    }
    target.UnregisterAll();
}

} // namespace uinames
