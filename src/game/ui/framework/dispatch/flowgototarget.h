// Flow requests: the names movies (and game code, through `UIRequestFlowChange`) write to "flowGoto" become
// request codes that the main game machine picks up.
//
// The machine makes and keeps one target. It has a request pending while `request` differs from `current`,
// reads `request`, and acknowledges by copying it into `current`; a second request of the same code after
// the acknowledgement is not new. A flow name that maps to no code (and "testbox", "LoadingBar", "switch")
// leaves the request as it was. A movie reads "flowGoto_exists" as "loaded"; "flowGoto" itself reads empty.
// Application thread only.
#pragma once

#include "ui/framework/targets/uitarget.h"

class FlowGotoTarget : public UITarget {
public:
    // The request codes, by flow name (see CodeOf).
    static constexpr s32 kMainMenu = 1;
    static constexpr s32 kFreeplay = 2;
    static constexpr s32 kCreateCharacter = 3;        // any "CAK_" name
    static constexpr s32 kCreateFamily = 4;           // any "CAF_" name
    static constexpr s32 kWardrobe = 5;
    static constexpr s32 kInLevel = 6;
    static constexpr s32 kKeyboard = 7;
    static constexpr s32 kInGame = 8;                 // "ingame" or any "HUD_" name but "HUD_transition"
    static constexpr s32 kHUDTransition = 9;
    static constexpr s32 kMovie = 10;
    static constexpr s32 kPDA = 11;                   // any other "PDA_" name
    static constexpr s32 kPDARelationships = 12;
    static constexpr s32 kPause = 21;
    static constexpr s32 kOptions = 22;
    static constexpr s32 kSlotSelect = 23;
    static constexpr s32 kCredits = 24;
    static constexpr s32 kMixIngredients = 25;
    static constexpr s32 kTombstonePlayer1 = 42;
    static constexpr s32 kTombstonePlayer2 = 43;
    static constexpr s32 kCreateAKinSaveAccept = 44;
    static constexpr s32 kCreateAKinSaveCancel = 45;
    static constexpr s32 kMainMenuLoadAccept = 46;
    static constexpr s32 kMainMenuLoadCancel = 47;
    static constexpr s32 kMainMenuBootCheckAccept = 48;
    static constexpr s32 kMainMenuBootCheckCancel = 49;
    static constexpr s32 kCAKBackoutP1 = 50;
    static constexpr s32 kCAKBackoutP2 = 51;
    static constexpr u32 kAnswerBytes = 32;

    FlowGotoTarget();
    ~FlowGotoTarget() override;

    // The code of a flow name; 0 when the name changes nothing (unknown, ignored or null).
    static s32 CodeOf(const char* flow);

    void  SetVariable(const char* name, const char* value) override;
    char* GetVariable(const char* name) override;

    s32 request = 0;
    s32 current = 0;   // the last request the machine acknowledged
};
