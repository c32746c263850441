// UI sounds by name (see ui/framework/dispatch/uiaudiotarget.h).
#include "ui/framework/dispatch/uiaudiotarget.h"

#include "stubs/registry_ui_stub.h"

UIAUDIOTarget::UIAUDIOTarget() : UITarget("UIAUDIOTarget") { RegisterSet("audio:"); }

UIAUDIOTarget::~UIAUDIOTarget() { UnregisterAll(); }

void UIAUDIOTarget::SetVariable(const char* name, const char* value)
{
    if (!name || !name[0] || !value || !soundRegistry)
        return;
    const char* c = name;
    while (*c && *c != ':')
        ++c;
    if (*c == ':')
        ++c;
    char sound[kSoundNameBytes];
    u32 length = 0;
    for (; *c && *c != ':' && length + 1 < kSoundNameBytes; ++c)
        sound[length++] = *c;
    sound[length] = '\0';
    u32 id = 0;
    if (length && soundRegistry->Find(sound, &id))
        soundRegistry->Play(id);
}
