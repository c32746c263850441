// The engine's debug item list: the debug value items (graphics/e_debugvalue.h) the debug value overlay
// shows, as far as the game's debug entries use it. An item shows as its name, ": " and its value text
// (`FormatLine`).
//
// The list is {first, last, count}; the engine's own list lives in static storage (`EDebugMenu::Items`).
// An entry is in at most one list. Application thread only.
#pragma once

#include "base/e_types.h"
#include "graphics/e_debugvalue.h"

struct EDebugMenuList {
    EDebugValueItem* first = nullptr;
    EDebugValueItem* last = nullptr;
    u32             count = 0;
};

namespace EDebugMenu {
EDebugMenuList& Items();                                        // the engine's menu
void Append(EDebugMenuList& list, EDebugValueItem* item);        // at the end; null ignored
// Unlinks the entry and counts it off. An entry that is not in the list (or an empty list) changes nothing.
void Remove(EDebugMenuList& list, EDebugValueItem* item);
// "name: value" into a buffer of `size` bytes, cut and terminated.
void FormatLine(const EDebugValueItem& item, char* buffer, u32 size);
} // namespace EDebugMenu
