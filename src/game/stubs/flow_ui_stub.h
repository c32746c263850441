// Stand-in for the UI framework's menu-result target as the main game machine uses it: the vector-UI movies
// name the flow the player chose, the target maps the name to a menu result code and keeps the last result
// and the last acknowledged one.
//
// The real target comes with the UI framework; the stand-in keeps the codes the flow states act on and the
// two words, and answers 0 for a name it does not know. Application thread only.
#pragma once

#include "base/e_types.h"

class FlowGotoTarget {
public:
    static constexpr s32 kMainMenu = 1;
    static constexpr s32 kFreeplay = 2;
    static constexpr s32 kCreateCharacter = 3;    // any "CAK_" flow
    static constexpr s32 kInGame = 8;             // "ingame" or any "HUD_" flow but "HUD_transition"
    static constexpr s32 kHUDTransition = 9;
    static constexpr s32 kMovie = 10;
    static constexpr s32 kOptions = 22;
    static constexpr s32 kCredits = 24;
    static constexpr s32 kMainMenuLoadAccept = 46;
    static constexpr s32 kMainMenuLoadCancel = 47;
    static constexpr s32 kMainMenuBootCheckAccept = 48;
    static constexpr s32 kMainMenuBootCheckCancel = 49;

    static s32 CodeOf(const char* flow);          // 0: not a flow the states know (or null)

    // A flow named by a movie: its code becomes the last result (a name without a code changes nothing).
    void Post(const char* flow);
    void PostCode(s32 code) { lastResult = code; }

    s32 lastResult = 0;
    s32 lastAcknowledged = 0;
};
