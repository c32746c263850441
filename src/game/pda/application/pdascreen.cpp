// The handheld's application screens (see pda/application/pdascreen.h).
#include "pda/application/pdascreen.h"

#include <cstring>

#include "text/e_scan.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uisoundregistry.h"

// Gives the handheld's screens a common lifetime and helpers for names, sounds, buttons and list
// answers. UITarget is the first base, so the comma expression consolidates the heaps before
// anything else is built. PushLayer keeps its handle in mButtonFilter for the destructor to pop.
// The mPlayer here is limited to 0 or 1, while PDAApplication keeps the number it was given.
PDAScreen::PDAScreen(const char* name, s32 player, s32 id)
    : UITarget((ConsolidateHeaps(), name)), PDAApplication(player, id), mPlayer(player == 1 ? 1 : 0)
{
}

PDAScreen::~PDAScreen()
{
    // A pop takes the player's top layer whatever the handle: with none pushed it would take another's.
    if (mButtonFilter)
        UIButtonFilter::Pop(u32(mPlayer), mButtonFilter);
    UnregisterAll();   // its names, sounds and shaders
    ConsolidateHeaps();
}

void PDAScreen::RegisterNames(const char* const* gets, u32 getCount, const char* const* sets, u32 setCount)
{
    for (u32 i = 0; i < getCount; ++i)
        RegisterGet(gets[i]);
    for (u32 i = 0; i < setCount; ++i)
        RegisterSet(sets[i]);
}

void PDAScreen::RegisterSounds(const SoundName* sounds, u32 count)
{
    if (!registered || !soundRegistry)
        return;
    for (u32 i = 0; i < count; ++i)
        soundRegistry->Register(sounds[i].name, sounds[i].id, name);
}

void PDAScreen::PushLayer(const u32* actions, u32 count)
{
    // Only one handle is kept, so a second call would lose the first layer's. A zero handle tells
    // the destructor to pop nothing.
    mButtonFilter = UIButtonFilter::Push(u32(mPlayer), name);
    if (!mButtonFilter)
        return;
    for (u32 i = 0; i < count; ++i)
        UIButtonFilter::Claim(u32(mPlayer), mButtonFilter, actions[i]);
}

// Strips one digit at most and reads the first character at once, so the name must not be null.
const char* PDAScreen::Bare(const char* name) { return (name[0] == '0' || name[0] == '1') ? name + 1 : name; }

s32 PDAScreen::Number(const char* value) { return value ? EAtoi(value) : 0; }

char* PDAScreen::AnswerList(const char* name, const char* prefix, s32 count)
{
    if (!name)
        return nullptr;
    const char* bare = Bare(name);
    const size_t length = std::strlen(prefix);
    if (std::strncmp(bare, prefix, length) != 0)
        return nullptr;
    // The 7 counts the six letters and the terminating null.
    if (std::strcmp(bare + length, "_exists") == 0)
        return UIDialogAnswers::Text("loaded", 7);
    if (std::strcmp(bare + length, "_num_items") == 0)
        return UIDialogAnswers::Number(count);
    return nullptr;
}
