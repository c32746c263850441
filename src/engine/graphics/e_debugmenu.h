// The on-screen debug menu's entry list, as far as the game's debug entries use it (the overlay that draws
// and steps the entries comes with the graphics work).
//
// An entry is an `EDebugMenuItem`: two list links, cleared by its constructor, and the operations the
// overlay calls: the entry's name into a buffer of a given size, its value as text into a buffer of a given
// size (both always terminated), a step of the value (direction 0 down, 1 up) and a step by an analog
// amount. The overlay shows an entry as its name, ": " and its value text (`FormatLine`).
//
// The list is {first, last, count}; the engine's own list lives in static storage (`EDebugMenu::Items`).
// An entry is in at most one list. Application thread only.
#pragma once

#include "base/e_types.h"

class EDebugMenuItem {
public:
    EDebugMenuItem() = default;
    virtual ~EDebugMenuItem() = default;

    EDebugMenuItem(const EDebugMenuItem&) = delete;
    EDebugMenuItem& operator=(const EDebugMenuItem&) = delete;

    virtual void GetName(char* buffer, u32 size) const = 0;
    virtual void GetValueText(char* buffer, u32 size) const = 0;
    virtual void Step(s32 direction) = 0;                      // 0 down, 1 up
    virtual void StepBy(s32 direction, f32 amount) = 0;        // amount: the stick's deflection, 0..1

    EDebugMenuItem* mPrevious = nullptr;
    EDebugMenuItem* mNext = nullptr;
};

struct EDebugMenuList {
    EDebugMenuItem* first = nullptr;
    EDebugMenuItem* last = nullptr;
    u32             count = 0;
};

namespace EDebugMenu {
EDebugMenuList& Items();                                        // the engine's menu
void Append(EDebugMenuList& list, EDebugMenuItem* item);        // at the end; null ignored
// Unlinks the entry and counts it off. An entry that is not in the list (or an empty list) changes nothing.
void Remove(EDebugMenuList& list, EDebugMenuItem* item);
// "name: value" into a buffer of `size` bytes, cut and terminated.
void FormatLine(const EDebugMenuItem& item, char* buffer, u32 size);
} // namespace EDebugMenu
