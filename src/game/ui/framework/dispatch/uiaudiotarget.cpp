// UI sounds by name (see ui/framework/dispatch/uiaudiotarget.h).
#include "ui/framework/dispatch/uiaudiotarget.h"

#include "ui/framework/targets/uisoundregistry.h"

// Plays a UI sound named in the variable itself: the constructor registers the "audio:" prefix,
// and SetVariable cuts the sound name out and plays it through the sound registry.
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
    // Stopping one short of the buffer leaves room for the terminator.
    for (; *c && *c != ':' && length + 1 < kSoundNameBytes; ++c)
        sound[length++] = *c;
    sound[length] = '\0';
    const u32 id = length ? soundRegistry->Find(sound) : 0;
    if (id)
        soundRegistry->Play(id);
}
