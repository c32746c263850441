// The passive-influence source set: every emitter, listener and radiator of the lot (see influencemap.h).
//
// The simulation globals own one set and tick it once per simulation tick; the first set made while none
// is current becomes the current one (`sInstance`). An object has at most one source of each kind.
// Emitters and listeners come and go with the behaviour trees' primitives; a radiator is made whenever an
// object of class 27, 43 or 62 on the lot has its sources rebuilt (it moved, or the lot's objects were
// streamed), and goes when the object leaves the lot or its tree refuses a listener. Sources are not saved.
//
// Each tick a radiator offers the first listener of its class on its tile, that it has not been told about
// lately, to its owner's tree for event 13; an accepted listener is not offered again for the ticks in the
// owner's temp 0 (30 when that is 0). A person standing on a tile takes the motive deltas of the emitters
// there (`ApplyPassiveInfluence`, asked by its animation controller on each of its updates).
//
// Every operation that looks an owner's source up does nothing when the owner has none of that kind (false
// where it answers). Application thread only: the primitives, the tick and the animation controllers all
// run inside the simulation tick.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "simulator/navigation/influencemap.h"

class Person;
class WorldObjectImpl;

class InfluenceSources {
public:
    static constexpr s32 kListenerEvent = 13;            // the radiator owner's tree for a listener nearby
    static constexpr s32 kDefaultNotifyTicks = 30;
    static constexpr s8  kShapeRemove = 5;               // the shape that takes a source away

    InfluenceSources();                                   // becomes the current set when there is none
    ~InfluenceSources();                                  // destroys every source, out of the grid first
    InfluenceSources(const InfluenceSources&) = delete;
    InfluenceSources& operator=(const InfluenceSources&) = delete;

    static InfluenceSources* sInstance;                   // the current set, null when none

    void    Reset() {}                                    // told after each globals record; nothing to do
    bool    Tick(s32 ticks);                              // the radiators' offers; false without a grid
    void    ClearGridIfCurrent();                         // empties the grid's cells (the lot is cleared)

    // An emitter (a listener with flag 0x04) for the owner; false when the owner is null, the radius is
    // below 1, the shape is 5 or the owner has a source of that kind already. The first argument is the
    // emitter's reaction or the listener's class. Registered when a grid exists.
    bool    AddSource(WorldObjectImpl* owner, s8 reactionOrClass, s8 shape, s8 radius, s8 flags);
    void    RemoveSources(WorldObjectImpl* owner);        // its emitter and listener; the radiator stays
    void    RemoveAllSources(WorldObjectImpl* owner);     // every source of an object that is destroyed
    // After the owner moved or the lot's objects were streamed: its emitter and listener follow it, its
    // radiator is made, moved or dropped.
    void    RebuildSourcesForObject(WorldObjectImpl* owner);
    bool    AddMotiveDelta(WorldObjectImpl* owner, s32 motive, s16 limit, f32 rate);
    void    ClearMotiveDeltas(WorldObjectImpl* owner);
    bool    SetReactionAnimation(WorldObjectImpl* owner, u32 animation);
    // Drifts the person's motives by the emitters on the tile; the strongest emitter, or null.
    EmitterSource* ApplyMotiveDeltas(Person* person, s32 x, s32 y);

    EmitterSource*  FindEmitter(const WorldObjectImpl* owner) const;
    ListenerSource* FindListener(const WorldObjectImpl* owner) const;
    RadiatorSource* FindRadiator(const WorldObjectImpl* owner) const;
    size_t  GetEmitterCount() const { return mEmitters.size(); }
    size_t  GetListenerCount() const { return mListeners.size(); }
    size_t  GetRadiatorCount() const { return mRadiators.size(); }

private:
    bool    OfferListener(size_t& index, s32 ticks);      // one radiator's turn; false: the pass ends

    std::vector<std::unique_ptr<EmitterSource>>  mEmitters;    // in the order they were added
    std::vector<std::unique_ptr<ListenerSource>> mListeners;
    std::vector<std::unique_ptr<RadiatorSource>> mRadiators;
};

// Applies the emitters of the person's tile through the current source set and answers the strongest of
// them (the largest rate), whose reaction the person's animation controller plays; null when there is no
// current set or the tile has no motive delta.
EmitterSource* ApplyPassiveInfluence(Person* person, s32 x, s32 y);
