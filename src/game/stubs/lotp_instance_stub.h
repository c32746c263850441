// Stand-in for the drawn model instance of the lot presentation (`IKinInstance`) as the simulation objects
// and the interaction menu use it: the simulation object that owns it, the definition of the object its
// owner names as related, and the instance's display flags.
//
// The display flags are a 32-bit word behind three operations: read it, write it, and apply it (the instance
// redraws itself with the word it holds). Bits 0x40 and 0x80 mark an instance lifted by a grab or an update
// request; a placement clears them. The real instance comes with the lot presentation; until then it keeps the
// word, counts every write and apply and remembers the word last applied, and its related object is the id a
// test gives it. Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

class IKinInstance {
public:
    static constexpr u32 kDisplayLifted = 0x40;
    static constexpr u32 kDisplayLiftedHigh = 0x80;

    explicit IKinInstance(WorldObjectImpl* owner = nullptr) : owner(owner) {}

    WorldObjectImpl* GetOwnerObject() const { return owner; }
    // The owning object is asked for its related object by id; that object's definition record, or null
    // (no owner, no related id, no such object).
    const u8*        GetOwnerDefinition() const;

    u32              GetDisplayFlags() const { return displayFlags; }
    void             SetDisplayFlags(u32 flags);
    void             ApplyDisplayFlags();

    WorldObjectImpl* owner;
    s16              relatedId = 0;       // stand-in: the id the owner is asked for
    u32              displayFlags = 0;
    u32              flagWrites = 0;      // stand-in: writes of the display flags
    u32              applies = 0;         // stand-in: applies of the display flags
    u32              appliedFlags = 0;    // stand-in: the word the last apply drew with
};
