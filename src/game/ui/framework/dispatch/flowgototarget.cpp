// Flow requests (see ui/framework/dispatch/flowgototarget.h).
#include "ui/framework/dispatch/flowgototarget.h"

#include <cstdio>
#include <cstring>

#include "ui/framework/host/jotviewer.h"

namespace {

// Turns flow names written to "flowGoto" into request codes and answers reads about the request
// state as text. A write goes from SetVariable to CodeOf, which tries fixed names and prefixes
// first and then the exact-match tables, and a nonzero result lands in `request`. A read formats
// `request` or `current` into a block from the host's allocator. The order of the tests in CodeOf
// is part of the mapping, because some exact names also fit a broader prefix.
struct FlowName {
    const char* name;
    s32         code;   // 0: accepted and ignored
};

// Compares just the prefix's length, so a name equal to the prefix also matches: "CAK_" alone
// counts as a "CAK_" name. A shorter name fails at its terminator.
bool FlowBegins(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

// The names before the "PDA_" block, in the order they are tried.
constexpr FlowName kFlowsBefore[] = {
    {"Wardrobe", FlowGotoTarget::kWardrobe},
    {"INLEVEL", FlowGotoTarget::kInLevel},
    {"KEYBOARD", FlowGotoTarget::kKeyboard},
    {"SlotSelect", FlowGotoTarget::kSlotSelect},
    {"MainMenuBootCheckAccept", FlowGotoTarget::kMainMenuBootCheckAccept},
    {"MainMenuBootCheckCancel", FlowGotoTarget::kMainMenuBootCheckCancel},
    {"CreateAKinSaveAccept", FlowGotoTarget::kCreateAKinSaveAccept},
    {"CreateAKinSaveCancel", FlowGotoTarget::kCreateAKinSaveCancel},
    {"CAKBackoutP1", FlowGotoTarget::kCAKBackoutP1},
    {"CAKBackoutP2", FlowGotoTarget::kCAKBackoutP2},
    {"MainMenuLoadAccept", FlowGotoTarget::kMainMenuLoadAccept},
    {"MainMenuLoadCancel", FlowGotoTarget::kMainMenuLoadCancel},
};

// A "PDA_" name is tried against these only.
constexpr FlowName kPDAFlows[] = {
    {"PDA_Customize", 13},
    {"PDA_Customize_Eyetoy", 14},
    {"PDA_Customize_Skins", 15},
    {"PDA_Customize_Ringtones", 16},
    {"PDA_Goals", 17},
    {"PDA_Inventory", 18},
    {"PDA_Messaging", 20},
    {"PDA_Phone", 19},
    {"PDA_Relationships", FlowGotoTarget::kPDARelationships},
};

// Reached by names without the "PDA_" prefix. The 0 entries give the same result as an unknown
// name.
constexpr FlowName kFlowsAfter[] = {
    {"Pause", FlowGotoTarget::kPause},
    {"Options", FlowGotoTarget::kOptions},
    {"Credits", FlowGotoTarget::kCredits},
    {"testbox", 0},
    {"LoadingBar", 0},
    {"switch", 0},
    {"MixIngredients", FlowGotoTarget::kMixIngredients},
    {"PAUSE_SUBMENU_WAF", 26},
    {"PAUSE_WANTS", 27},
    {"PAUSE_FEARS", 28},
    {"PAUSE_PROGRESS", 29},
    {"PAUSE_SUBMENU_CAREER", 30},
    {"PAUSE_CAREER", 31},
    {"PAUSE_SKILLS", 32},
    {"PAUSE_PERSONALITY", 33},
    {"PAUSE_STATS", 34},
    {"PAUSE_RELATIONSHIPS", 35},
    {"PAUSE_DEATH_TOMBSTONE_PLAYER1", FlowGotoTarget::kTombstonePlayer1},
    {"PAUSE_DEATH_TOMBSTONE_PLAYER2", FlowGotoTarget::kTombstonePlayer2},
    {"PAUSE_BUY", 36},
    {"PAUSE_BUILD", 37},
    {"PAUSE_EYETOY", 38},
    {"PAUSE_SUBMENU_GAME", 39},
    {"PAUSE_OPTIONS", 40},
    {"PAUSE_SAVE", 41},
};

// The code of the first exact match in `table`, or -1 when none matches.
template <size_t N> s32 ExactFlow(const FlowName (&table)[N], const char* name)
{
    // The compare is case-sensitive and covers the whole name, so "Pause" gives 21 while "PAUSE"
    // finds nothing.
    for (const FlowName& f : table)
        if (std::strcmp(f.name, name) == 0)
            return f.code;
    // -1 keeps "not found" apart from a listed name whose code is 0.
    return -1;
}

} // namespace

FlowGotoTarget::FlowGotoTarget() : UITarget("FlowGotoTarget")
{
    RegisterGet("flowGoto");
    RegisterSet("flowGoto");
    RegisterGet("flowGoto_exists");
}

FlowGotoTarget::~FlowGotoTarget() { UnregisterAll(); }

s32 FlowGotoTarget::CodeOf(const char* flow)
{
    if (!flow)
        return 0;
    if (std::strcmp(flow, "MainMenu") == 0)
        return kMainMenu;
    if (std::strcmp(flow, "Freeplay") == 0)
        return kFreeplay;
    // Must come before the "HUD_" prefix test, which would otherwise turn "HUD_transition" into
    // kInGame (8) instead of 9.
    if (std::strcmp(flow, "HUD_transition") == 0)
        return kHUDTransition;
    if (std::strcmp(flow, "ingame") == 0 || FlowBegins(flow, "HUD_"))
        return kInGame;
    if (std::strcmp(flow, "Movie") == 0)
        return kMovie;
    // The underscore matters: "CAKBackoutP1" does not begin with "CAK_", so it passes this test
    // and gets 50 from the first table.
    if (FlowBegins(flow, "CAK_"))
        return kCreateCharacter;
    if (FlowBegins(flow, "CAF_"))
        return kCreateFamily;
    s32 code = ExactFlow(kFlowsBefore, flow);
    if (code >= 0)
        return code;
    if (FlowBegins(flow, "PDA_")) {
        code = ExactFlow(kPDAFlows, flow);
        // A "PDA_" name ends here whether or not it is listed: "PDA_Phone" gives 19, while an
        // unlisted "PDA_X" falls back to kPDA (11).
        return code >= 0 ? code : kPDA;
    }
    code = ExactFlow(kFlowsAfter, flow);
    return code >= 0 ? code : 0;
}

void FlowGotoTarget::SetVariable(const char* name, const char* value)
{
    if (!name || std::strcmp(name, "flowGoto") != 0)
        return;
    const s32 code = CodeOf(value);
    // A 0 must not be stored, or an unknown name would wipe out a request still waiting to be
    // picked up. A nonzero code replaces such a request, so the last write wins.
    if (code != 0)
        request = code;
}

char* FlowGotoTarget::GetVariable(const char* name)
{
    char* text = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (!text)
        return nullptr;
    // A null name, or one that matches no test below, gets this empty text rather than null; null
    // means the allocation failed.
    text[0] = '\0';
    if (!name)
        return text;
    if (std::strcmp(name, "flowGoto_exists") == 0)
        std::snprintf(text, kAnswerBytes, "loaded");
    else if (std::strcmp(name, "flowGoto_request") == 0)
        std::snprintf(text, kAnswerBytes, "%d", request);
    else if (std::strcmp(name, "flowGoto_current") == 0)
        std::snprintf(text, kAnswerBytes, "%d", current);
    return text;
}
