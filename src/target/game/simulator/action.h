// Actions: one thing a person means to do — run an interaction of a target object, with arguments, at a
// priority. Queues, menus and the interpreter copy actions by value.
//
// A copy owns its own argument list and shares the display name's text; it never carries the queue word
// (an action copied out of a queue reads 0 there). Copying an action onto itself changes nothing.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class PersonInterface;
class WorldObject;

class Action {
public:
    Action() = default;
    Action(const Action& other);
    Action& operator=(const Action& other);
    virtual ~Action();

    void    SetArgumentList(const s16* values, s32 count);   // replaces the old list; count <= 0 clears it
    s32     GetArgumentCount() const { return mArgumentCount; }
    const s16* GetArgumentList() const { return mArgumentList; }
    s16*    GetArgumentList() { return mArgumentList; }

    u32              queueWord = 0;      // the queue's own; 0 in every copy
    u32              kind = 0;           // 0 for an interaction of an object, 1 from another person's action
    PersonInterface* actor = nullptr;    // the person who performs it
    WorldObject*     target = nullptr;   // the object whose interaction runs
    WorldObject*     iconObject = nullptr;
    s32              interaction = -1;   // index into the target's interaction table; -1 none
    s16              arguments[4] = {0, 0, 0, 0};
    s32              priority = 0;
    s16              tree = 0;           // id of the interaction's action tree; 0 none
    f32              value = 0.0f;
    RefWString       name;
    u32              uniqueId = 0;
    u32              flags = 0;

private:
    s32              mArgumentCount = 0;
    s16*             mArgumentList = nullptr;   // owned; room for the count rounded up to four values
};
