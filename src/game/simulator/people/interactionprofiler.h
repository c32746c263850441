// The interaction profiling log: a debugging aid that measures, per person, how long each interaction
// runs, how much of that time goes to animation and to routing, and how every motive changed, and writes
// the results as tab-separated text to the debug text stream.
//
// One profiler exists for the whole program (gInteractionProfiler). It starts switched off and nothing in
// the running game switches it on: a debug build sets it active, calls Tick once per person per simulation
// tick and Dump when it wants the table. Application thread only.
//
// A run is the time a person spends on one interaction, told apart by (object type id, interaction id,
// the action's unique id as its slot): when the person's running action changes, the run of the previous
// one is closed (motive changes = now minus the snapshot taken at its start) and filed under the statistics
// entry of its object type and interaction, and a new run starts.
#pragma once

#include <vector>

#include "base/e_types.h"

class Person;

class InteractionProfiler {
public:
    static constexpr u32 kMotiveCount = 8;       // Energy, Comfort, Hunger, Hygiene, Bladder, Room, Social, Fun
    static constexpr u32 kNameCapacity = 64;
    static constexpr s32 kAnimateNew = 44;
    static constexpr s32 kIdleAnimate = 64;

    struct Key {
        u32 objectTypeId = 0;
        s32 interactionId = -1;
        u32 slot = 0;
        bool operator==(const Key& o) const
        {
            return objectTypeId == o.objectTypeId && interactionId == o.interactionId && slot == o.slot;
        }
    };

    // What one tick observes of a person.
    struct Sample {
        u32  personId = 0;
        Key  key;
        char objectName[kNameCapacity] = "Self";          // "Self" and "Idle" without an object type
        char interactionName[kNameCapacity] = "Idle";
        f32  mood = 0.0f;
        f32  motives[kMotiveCount] = {};
        bool routing = false;
        s32  opcode = -1;                                  // the primitive the person's tree runs
        u32  now = 0;                                      // the simulation clock
    };

    struct Run {
        u32 personId = 0;
        f32 mood = 0.0f;                         // the snapshot while running, the change once closed
        f32 motives[kMotiveCount] = {};
        u32 totalTicks = 0;
        u32 animationTicks = 0;
        u32 routingTicks = 0;
        u32 startTime = 0;
        u32 result = 0;                          // 1: failed
    };

    struct Statistics {
        Key              key;
        char             objectName[kNameCapacity] = {};
        char             interactionName[kNameCapacity] = {};
        std::vector<Run> runs;
    };

    // The person's name for the table into `out`; false when there is no such person.
    using NameLookup = bool (*)(u32 personId, char* out, u32 capacity);

    void SetActive(bool active) { mActive = active ? 1u : 0u; }
    bool IsActive() const { return mActive != 0; }

    // Per tick and person: nothing while switched off.
    void Tick(Person* person);
    void TickSample(const Sample& sample);
    // Writes the table to the debug text stream, then clears every list and switches the profiler off.
    void Dump();

    // What a tick of the person would observe (the running action, motives, route stack, tree, clock).
    static Sample Observe(Person& person);
    // The person's display name through the object module, else its type's name.
    static bool LookUpPersonName(u32 personId, char* out, u32 capacity);
    void SetNameLookup(NameLookup lookup) { mNameLookup = lookup; }

    const std::vector<Statistics>& GetStatistics() const { return mStatistics; }
    u32 GetTrackedPeople() const { return u32(mTrackers.size()); }

private:
    struct Tracker {
        u32  personId = 0;
        bool started = false;
        Key  key;
        char objectName[kNameCapacity] = {};
        char interactionName[kNameCapacity] = {};
        Run  run;
    };

    Tracker&    FindTracker(u32 personId);
    Statistics& FindStatistics(const Tracker& tracker);
    void        CloseRun(Tracker& tracker, const Sample& sample);

    u32                     mActive = 0;
    std::vector<Statistics> mStatistics;
    std::vector<Tracker>    mTrackers;
    NameLookup              mNameLookup = &LookUpPersonName;
};

extern InteractionProfiler gInteractionProfiler;
