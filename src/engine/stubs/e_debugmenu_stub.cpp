// The engine's debug item list (stand-in until the list of its own comes).
#include "graphics/e_debugmenu.h"

#include "text/e_format.h"

namespace {

constexpr u32 kLinePart = EDebugValueItem::kTextSize;   // name and value text are each cut to this on a line

bool Contains(const EDebugMenuList& list, const EDebugValueItem* item)
{
    for (const EDebugValueItem* at = list.first; at; at = at->mNext)
        if (at == item)
            return true;
    return false;
}

} // namespace

EDebugMenuList& EDebugMenu::Items()
{
    static EDebugMenuList sItems;
    return sItems;
}

void EDebugMenu::Append(EDebugMenuList& list, EDebugValueItem* item)
{
    if (!item)
        return;
    item->mNext = nullptr;
    item->mPrevious = list.last;
    if (list.last)
        list.last->mNext = item;
    else
        list.first = item;
    list.last = item;
    ++list.count;
}

void EDebugMenu::Remove(EDebugMenuList& list, EDebugValueItem* item)
{
    // The walk keeps a stray entry (never appended, or in another list) from cutting this list's ends.
    if (!item || list.count == 0 || !Contains(list, item))
        return;
    if (item->mPrevious)
        item->mPrevious->mNext = item->mNext;
    else
        list.first = item->mNext;
    if (item->mNext)
        item->mNext->mPrevious = item->mPrevious;
    else
        list.last = item->mPrevious;
    item->mPrevious = nullptr;
    item->mNext = nullptr;
    --list.count;
}

void EDebugMenu::FormatLine(const EDebugValueItem& item, char* buffer, u32 size)
{
    char name[kLinePart];
    char value[kLinePart];
    item.GetName(name, kLinePart);
    item.GetValueText(value, kLinePart);
    ESnprintf(buffer, size, "%s: %s", name, value);
}
