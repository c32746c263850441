// Actions: one thing a person means to do — run an interaction of a target object, with arguments, at a
// priority. Queues, menus and the interpreter copy actions by value.
//
// A copy owns its own argument list and shares the display name's text; it never carries the queue word
// (an action copied out of a queue reads 0 there). Copying an action onto itself changes nothing.
//
// Flags used by the interaction tests: 4 tested, 8 test passed, 16 the test tree reported result 1, 0x200 a
// debug entry (always passes), 0x800 (bit 11, the menu flag) the test tree reported result 2; bits 12 to 14
// are the colour class. The constructors from a person stand in for the people subsystem's until it comes
// (stubs/unlk_action_stub.cpp): they name the objects and the interaction and leave everything else 0.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class Interaction;
class WorldObject;

class Action {
public:
    static constexpr u32 kFlagTested = 4;
    static constexpr u32 kFlagPassed = 8;
    static constexpr u32 kFlagResult1 = 0x10;
    static constexpr u32 kFlagDebug = 0x200;
    static constexpr u32 kFlagResult2 = 0x800;     // bit 11, which the menu hands on as the item's flag

    Action() = default;
    // The person's action for the interaction of that id in the target's table; no icon object.
    Action(WorldObject* person, WorldObject* target, s32 interactionId, s32 priority);
    // The person's action that joins the other object's current action: its target with the follow-up
    // interaction of its interaction, when the target's table has that id; no target otherwise.
    Action(WorldObject* person, WorldObject* other);
    Action(const Action& other);
    Action& operator=(const Action& other);
    virtual ~Action();

    void    SetArgumentList(const s16* values, s32 count);   // replaces the old list; count <= 0 clears it
    s32     GetArgumentCount() const { return mArgumentCount; }
    const s16* GetArgumentList() const { return mArgumentList; }
    s16*    GetArgumentList() { return mArgumentList; }

    WorldObject* GetStackObject() const { return actor; }
    WorldObject* GetTargetObject() const { return target; }
    // The interaction of the target's table with the action's id; null without a target, a table or that id.
    Interaction* GetInteractionEntry() const;

    u32              queueWord = 0;      // the queue's own; 0 in every copy
    u32              kind = 0;           // 0 for an interaction of an object, 1 from another person's action
    WorldObject*     actor = nullptr;    // the object whose tree runs: the person who performs it
    WorldObject*     target = nullptr;   // the object whose interaction runs
    WorldObject*     iconObject = nullptr;
    s32              interaction = -1;   // the interaction's id in the target's table; -1 none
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
