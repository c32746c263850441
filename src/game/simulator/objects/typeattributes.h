// The event-tree table of an object type: which behaviour tree handles each numbered event of its objects.
//
// Entries 0 to 29 each hold a tree id, 0 when the type has no tree for that event; entry 1 is the object's
// main tree, and the event numbers run 0 reset, 2 after load, 3 restart, 5 overlap permission, 6 wall sides
// changed, 9 placement or contents changed, 10 removed, 11 placed, 12 picked up, 13 a listener came near a
// radiator, 15 passing through a door, 26 passing through an object, 27 leaving a seat. The entries are the
// first list of the type's function table, read from the type's resource file when the type is first asked.
// A type whose file holds no table gets the default table: entry 1 (the main tree) is 271 and entry 2 (after
// load) 391, two global trees, every other entry 0. An entry above 29, or any entry of a type whose table
// cannot be made, reads 0. Application thread only.
#pragma once

#include "base/e_types.h"

class ObjectType;

class TypeAttributes {
public:
    static constexpr u32 kEntries = 30;
    static constexpr u32 kMainTree = 1;
    // Events the program runs by name.
    static constexpr s32 kEventReset = 0;
    static constexpr s32 kEventRestart = 3;
    static constexpr s32 kEventOverlap = 5;          // whether another object may overlap it
    static constexpr s32 kEventRemoved = 10;
    static constexpr s32 kEventPlaced = 11;
    static constexpr s32 kEventDoorPassage = 15;     // a type with this tree is a door part
    static constexpr s16 kDefaultMainTree = 271;
    static constexpr s16 kDefaultAfterLoadTree = 391;

    explicit TypeAttributes(ObjectType* type = nullptr) : mType(type) {}

    s16     Get(u32 entry) const;                   // the tree id of the event, 0 when none
    bool    Test(u32 entry) const { return Get(entry) != 0; }   // the type has a tree for the event
    ObjectType* GetType() const { return mType; }

private:
    ObjectType* mType;
};
