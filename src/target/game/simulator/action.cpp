/*
 * Gives actions their copy and ownership rules. Construction from another action runs through
 * assignment, and assignment hands the argument list to SetArgumentList, which makes a fresh
 * allocation, so no two actions share one.
 */
#include "simulator/action.h"

#include <cstring>

Action::Action(const Action& other) { *this = other; }

Action::~Action() { delete[] mArgumentList; }

Action& Action::operator=(const Action& other)
{
    // Copying onto itself would free the list it is about to copy.
    if (&other == this)
        return *this;
    kind = other.kind;
    actor = other.actor;
    target = other.target;
    iconObject = other.iconObject;
    interaction = other.interaction;
    for (int i = 0; i < 4; ++i)
        arguments[i] = other.arguments[i];
    priority = other.priority;
    tree = other.tree;
    value = other.value;
    uniqueId = other.uniqueId;
    flags = other.flags;
    name = other.name;   // shares the text
    queueWord = 0;
    SetArgumentList(other.mArgumentList, other.mArgumentCount);
    return *this;
}

void Action::SetArgumentList(const s16* values, s32 count)
{
    // The old list goes first, so values must not point into it.
    delete[] mArgumentList;
    mArgumentList = nullptr;
    mArgumentCount = 0;
    if (values == nullptr || count <= 0)
        return;
    // Five values get eight zeroed slots, while the count stays 5.
    mArgumentList = new s16[(u32(count) + 3u) & ~3u]();
    std::memcpy(mArgumentList, values, u32(count) * sizeof(s16));
    mArgumentCount = count;
}
