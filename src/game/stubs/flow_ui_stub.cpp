// Stand-in menu-result target (see stubs/flow_ui_stub.h).
#include "stubs/flow_ui_stub.h"

#include <cstring>

// Turns the name of a flow into a menu result code, by exact name first and then by prefix, and
// Post stores that code as the last result. Matching is case-sensitive.
s32 FlowGotoTarget::CodeOf(const char* flow)
{
    if (!flow)
        return 0;
    static const struct {
        const char* name;
        s32         code;
    } kExact[] = {
        {"MainMenu", kMainMenu},
        {"Freeplay", kFreeplay},
        {"ingame", kInGame},
        {"HUD_transition", kHUDTransition},
        {"Movie", kMovie},
        {"Options", kOptions},
        {"Credits", kCredits},
        {"MainMenuLoadAccept", kMainMenuLoadAccept},
        {"MainMenuLoadCancel", kMainMenuLoadCancel},
        {"MainMenuBootCheckAccept", kMainMenuBootCheckAccept},
        {"MainMenuBootCheckCancel", kMainMenuBootCheckCancel},
    };
    // Must precede the prefix tests: HUD_transition also begins with HUD_ and would otherwise come
    // back as kInGame.
    for (const auto& entry : kExact)
        if (std::strcmp(flow, entry.name) == 0)
            return entry.code;
    if (std::strncmp(flow, "CAK_", 4) == 0)
        return kCreateCharacter;
    if (std::strncmp(flow, "HUD_", 4) == 0)
        return kInGame;
    return 0;
}

void FlowGotoTarget::Post(const char* flow)
{
    const s32 code = CodeOf(flow);
    // An unknown or null name leaves the earlier result standing.
    if (code != 0)
        lastResult = code;
}
