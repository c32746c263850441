// The social-mode tool (kind 7) as the people code sees it: while a social exchange waits for the player's
// answer, the people code shows the social menu on the player's HUD through the player's active tool of kind
// 7, reads back the interaction the player picked there (or that the player cancelled) and keeps a word of
// its own in the tool (the tick at which the menu times out). The tool itself lives with the live tools;
// this interface sits here, beside the tool base, so that the people code reaches it without knowing the
// HUD. Application thread only.
#pragma once

#include "base/e_types.h"
#include "interactors/interactor.h"

class SocialModeTool : public Interactor {
public:
    static constexpr s16 kNoChoice = -1;
    static constexpr s16 kCancelled = -2;
    static constexpr u32 kNoTag = 0xFFFFFFFFu;

    // Shows the actions as the player's social menu; the choice goes back to none either way. False when no
    // menu can be shown now (no HUD, or the HUD refuses one for the player).
    virtual bool ShowSocialMenu(const Action* actions, s32 count) = 0;
    // The player's answer: null cancels (the choice becomes kCancelled), otherwise the choice becomes the
    // low 16 bits of the action's interaction index. Always taken.
    virtual bool SubmitChoice(const Action* action) = 0;
    bool         SubmitAction(const Action& action) override { return SubmitChoice(&action); }

    s16          GetChoice() const { return choice; }
    void         ClearChoice() { choice = kNoChoice; }
    u32          GetTag() const { return tag; }
    void         SetTag(u32 value) { tag = value; }

protected:
    s16          choice = kNoChoice;       // kNoChoice none yet, kCancelled cancelled, else an interaction
    u32          tag = kNoTag;             // the people code's word
};

// The player's active tool when it is the social-mode tool; null otherwise.
SocialModeTool* ActiveSocialModeTool(s32 player);
