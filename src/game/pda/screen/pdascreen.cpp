// The base of the handheld's application screens (see pdascreen.h).
#include "pda/screen/pdascreen.h"

#include <cstdio>
#include <cstring>

#include "text/e_scan.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

// Ties the registrations of a screen to its lifetime: derived constructors register names, sounds,
// shaders and a button layer through these helpers, and the destructor withdraws them. A player
// other than 1 is treated as player 0, so the index always fits two-row tables.
PDAScreen::PDAScreen(const char* name, s32 player, s32 applicationId)
    : UITarget(name), PDAApplication(player, applicationId), mPlayer(player == 1 ? 1 : 0)
{
}

PDAScreen::~PDAScreen()
{
    if (mButtonFilter)
        UIButtonFilter::Pop(u32(mPlayer), mButtonFilter);
    UnregisterAll();   // its names, and the sounds and shaders of its group
    ConsolidateHeaps();
}

void PDAScreen::RegisterPlayerNames(const NameSpec* specs, size_t count, char (*names)[kNameBytes])
{
    // Counts rows across all specs: counts of 1 and 6 fill row 0 and then rows 1 to 6.
    s32 n = 0;
    for (size_t s = 0; s < count; ++s) {
        for (s32 i = 0; i < specs[s].count; ++i, ++n) {
            names[n][0] = mPlayer != 0 ? '1' : '0';
            // The digit takes the first byte, which leaves 39 for the formatted name and its
            // terminator; a longer name would be cut.
            std::snprintf(names[n] + 1, kNameBytes - 1, specs[s].pattern, int(i));
            switch (specs[s].kind) {
            case kGet:  RegisterGet(names[n]); break;
            case kSet:  RegisterSet(names[n]); break;
            case kText: RegisterLocalizable(names[n]); break;
            }
        }
    }
}

void PDAScreen::RegisterSounds(const SoundName* sounds, size_t count)
{
    if (!registered || !soundRegistry)
        return;
    for (size_t i = 0; i < count; ++i)
        soundRegistry->Register(sounds[i].name, sounds[i].id, name);
}

void PDAScreen::PushButtons(const u32* actions, size_t count)
{
    mButtonFilter = UIButtonFilter::Push(u32(mPlayer), name);
    // A zero handle means there is no layer to claim in, and it also tells the destructor not to
    // pop.
    if (!mButtonFilter)
        return;
    for (size_t i = 0; i < count; ++i)
        UIButtonFilter::Claim(u32(mPlayer), mButtonFilter, actions[i]);
}

void PDAScreen::BindShader(const char* shape, u32 textureId)
{
    if (!registered || !shaderRegistry)
        return;
    if (textureId != 0)
        shaderRegistry->RegisterById(shape, textureId, name, 0);
    else
        shaderRegistry->Unregister(shape);
}

void PDAScreen::BindShader(const char* shape, EResource* shader)
{
    // A null shader leaves the present binding in place, unlike texture id 0 above, which removes
    // it.
    if (registered && shaderRegistry && shader)
        shaderRegistry->RegisterResource(shape, shader, name, 0);
}

void PDAScreen::FormatRowName(char* out, s32 row, s32 player)
{
    // Row 5 of player 1 gives "Item_Count05P2", 14 characters plus the terminator.
    std::snprintf(out, kRowNameBytes, "Item_Count%2.2d%s", int(row), player == 1 ? "P2" : "");
}

const char* PDAScreen::Bare(const char* name)
{
    return name && (name[0] == '0' || name[0] == '1') ? name + 1 : name;
}

s32 PDAScreen::Number(const char* value) { return value ? EAtoi(value) : 0; }

char* PDAScreen::AnswerList(const char* name, const char* prefix, s32 count)
{
    if (!name)
        return nullptr;
    const char* bare = Bare(name);
    const size_t length = std::strlen(prefix);
    if (std::strncmp(bare, prefix, length) != 0)
        return nullptr;
    // The rest after the prefix must match completely: "0RGT_exists" with prefix "RGT" leaves
    // "_exists". The size 7 counts the terminator of "loaded".
    if (std::strcmp(bare + length, "_exists") == 0)
        return UIDialogAnswers::Text("loaded", 7);
    if (std::strcmp(bare + length, "_num_items") == 0)
        return UIDialogAnswers::Number(count);
    return nullptr;
}
