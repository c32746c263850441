// Stand-in for the person object of the people subsystem, as far as the interaction tables, the id lookups,
// the object module and the behaviour trees' operands use it: the six attenuation values of the autonomy
// tuning, the person's category queries, person data fields and motive block, the person's current action as
// far as its target and icon object go, the action queue as far as the trees read it (each entry's target id
// and interaction number), the person record its type keeps (person operation 42), and what the object
// module tells a person or asks of it (forgetting removed objects, a critical motive, availability, pushed
// interactions, room and route changes), recorded.
//
// The real person reads the six values from its autonomy tuning table; until it comes, `LoadAutonomyTuning`
// reads them from a tuning table it is given, and both sets start at low 0.002, moderate 0.02 and high 0.1.
// A person's category value (1 to 4), its second category bit and its person data fields are plain values
// here, set by whoever makes the person, and so is the current action: the object it targets, and its icon
// object's kind (2 a person) and person facet. The simulation object that shows the person (`object`) is set
// by that object (see stubs/objm_people_stub.h). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "stubs/nbr_motives_stub.h"

class TuningTable;
class WorldObjectImpl;

// An interaction pushed on a person's action queue: the object whose tree runs, the icon object, the
// priority and the four arguments.
struct PushedInteraction {
    WorldObjectImpl* stackObject;
    WorldObjectImpl* iconObject;
    s32              priority;
    s16              arguments[4];
};

// The person's action queue as the trees read it (named apart from the real `ActionQueue`): a ring of ten
// entries of which tail - head are in use, entry i (0 the head, the running action) in ring slot
// (head + i) mod 10; both counters only grow. The real queue holds actions; the stand-in keeps what the trees
// read of each: its target's object id (0 none) and interaction number.
struct ActionRing {
    static constexpr u32 kCapacity = 10;
    struct Entry {
        s16 targetId = 0;
        s32 interaction = -1;
    };
    u32  Count() const { return tail - head; }
    bool Append(s16 targetId, s32 interaction)   // false when full
    {
        if (Count() >= kCapacity)
            return false;
        ring[tail % kCapacity] = {targetId, interaction};
        ++tail;
        return true;
    }
    Entry ring[kCapacity];
    u32   head = 0;
    u32   tail = 0;
};

// Attenuation levels of the autonomy tuning.
enum AttenuationLevel : u32 { kAttenuationLow = 0, kAttenuationModerate = 1, kAttenuationHigh = 2 };

class Person {
public:
    static constexpr u32 kPersonDataFields = 128;

    // The attenuation value of a level for family members (isVisitor 0) or visitors.
    static f32  GetAttenuation(u32 isVisitor, AttenuationLevel level);
    // Takes the six values "low attenuation", "moderate attenuation", "high attenuation", "visitor low
    // attenuation", "visitor moderate attenuation" and "visitor high attenuation" from the table, each
    // keeping its current value when the table has none.
    static void LoadAutonomyTuning(const TuningTable& table);
    static void ResetAutonomyTuning();   // stand-in only: back to the starting values

    s32 GetCategory() const { return mCategory; }                             // 1 to 4
    u32 IsCategory(s32 value) const { return mCategory == value ? 1 : 0; }
    u32 GetSecondCategoryBit() const { return mSecondCategoryBit; }
    s16 GetPersonData(s32 field) const;                                      // 0 outside the fields
    void SetPersonData(s32 field, s16 value);                                // nothing outside the fields
    s16* GetPersonDataAddress(s32 field);                                    // null outside the fields
    f32  GetMotive(u32 index) const { return index < MotiveBlock::kMotives ? motives.motives[index] : 0.0f; }
    f32* GetMotivePtr(u32 index) { return index < MotiveBlock::kMotives ? &motives.motives[index] : nullptr; }
    ActionRing& GetActionQueue() { return actionRing; }
    // The person record the person's type keeps (person operation 42), or null.
    const void* GetTypePersonRecord() const { return typePersonRecord; }

    // The current action: the object it targets (null without an action), its icon object's kind (0 without
    // an icon object) and the icon object's person facet (null when it has none).
    WorldObjectImpl* GetCurrentActionTarget() const { return mActionTarget; }
    s16              GetCurrentActionIconKind() const { return mActionIconKind; }
    const Person*    GetCurrentActionIconPerson() const { return mActionIconPerson; }

    // What the object module tells the person and asks of it.
    void ForgetObject(WorldObjectImpl* removed) { forgotObjects.push_back(removed); }
    void ForgetObjectHistory(WorldObjectImpl* deleted) { forgotHistory.push_back(deleted); }
    bool IsMotiveCritical() const { return motiveCritical; }
    bool IsAvailable(s32) const { return available; }      // stand-in: one answer for every player
    // Builds the action (no icon object for pushed interactions) and appends it to the action queue.
    void PushInteraction(WorldObjectImpl* stackObject, WorldObjectImpl* iconObject, s32 priority, const s16 arguments[4])
    {
        actionQueue.push_back({stackObject, iconObject, priority, {arguments[0], arguments[1], arguments[2], arguments[3]}});
    }
    void ClearRoomRouteData() { ++routeDataClears; }
    void OnRoomChanged() { ++roomChanges; }

    // Stand-in only: what the people subsystem will work out, and what the person was told.
    void SetCategory(s32 value) { mCategory = value; }
    void SetSecondCategoryBit(u32 bit) { mSecondCategoryBit = bit ? 1 : 0; }
    void SetCurrentAction(WorldObjectImpl* target, s16 iconKind, const Person* iconPerson)
    {
        mActionTarget = target;
        mActionIconKind = iconKind;
        mActionIconPerson = iconPerson;
    }
    WorldObjectImpl* object = nullptr;                  // the simulation object showing the person, or none
    MotiveBlock motives;                                // the person's motive block
    ActionRing actionRing;                              // the queue as the trees read it
    const void* typePersonRecord = nullptr;             // what person operation 42 answers
    std::vector<WorldObjectImpl*> forgotObjects;
    std::vector<WorldObjectImpl*> forgotHistory;
    std::vector<PushedInteraction> actionQueue;
    bool motiveCritical = false;
    bool available = true;
    u32  routeDataClears = 0;
    u32  roomChanges = 0;
    WorldObjectImpl* pendingObject = nullptr;           // the object the pending word holds (operation 99)

private:
    s32 mCategory = 1;
    u32 mSecondCategoryBit = 0;
    s16 mPersonData[kPersonDataFields] = {};
    WorldObjectImpl* mActionTarget = nullptr;
    s16              mActionIconKind = 0;
    const Person*    mActionIconPerson = nullptr;
};
