// The screens the program describes itself (HUD panels, dialogs, credits, the money display), as the screen
// table names them by their three-letter prefix. Each is a constant array of texts ended by a null pointer,
// in the form `UIScreenDescriptionLoader` reads (ui/framework/commands/uiscreendescriptionloader.h).
#pragma once

#include "base/e_types.h"

struct UIScreenDescription {
    const char*        prefix;        // "MDI"
    const char* const* texts;         // "<scrn>" ... "</scrn>", null
};

const UIScreenDescription* UIFindScreenDescription(const char* prefix);   // null for a screen not described
u32                        UIScreenDescriptionCount();
const UIScreenDescription* UIScreenDescriptionAt(u32 index);              // null beyond the count
