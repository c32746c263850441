// The passive-influence source set (see influencesources.h).
#include "simulator/navigation/influencesources.h"

#include <algorithm>
#include <cmath>

#include "e_system.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"

// Owns the lot's emitters, listeners and radiators and turns them into motive drift for persons
// and events for radiator owners. Emitters and listeners are held in the lists here and also, as
// raw pointers, in the cells of gInfluenceMap, so each has to leave the grid before it is
// destroyed; radiators are only in their list. ApplyMotiveDeltas reads the emitters in one cell,
// while Tick walks the radiators and searches the cells under them for listeners. Motive deltas
// and a reaction animation can be attached only after AddSource has made the owner's emitter.
InfluenceSources* InfluenceSources::sInstance = nullptr;

namespace {

constexpr s32 kWordClass = 5;              // the definition word that names the radiator class
constexpr s32 kFieldInfluenceOff = 34;     // an emitter whose owner has it nonzero does nothing
constexpr u32 kMotives = 16;
constexpr f32 kRateStep = 0.0333f;         // the rates are per thirtieth of a second of simulated time

bool IsRadiatorClass(s16 value) { return value == 43 || value == 27 || value == 62; }

InfluenceTile InfluenceTileOf(WorldObjectImpl* object)
{
    // The components swap places on the way into the tile. Sixteen fine units make one tile, so a
    // component of 40 gives tile 2.
    const FinePoint& position = *object->GetPosition();
    return {position.second / 16, position.first / 16};
}

template <class T> T* FindOf(const std::vector<std::unique_ptr<T>>& list, const WorldObjectImpl* owner)
{
    for (const std::unique_ptr<T>& source : list)
        if (source->GetOwner() == owner)
            return source.get();
    return nullptr;
}

// Takes the owner's source out of the grid and the list and destroys it.
template <class T> void Drop(std::vector<std::unique_ptr<T>>& list, const WorldObjectImpl* owner)
{
    for (auto at = list.begin(); at != list.end(); ++at) {
        if ((*at)->GetOwner() != owner)
            continue;
        // The cells hold raw pointers, so the source leaves them while it is still alive.
        if (gInfluenceMap)
            gInfluenceMap->Unregister(at->get());
        // Erasing invalidates the iterator, so the loop must end here; an owner has at most one
        // source per list.
        list.erase(at);
        return;
    }
}

} // namespace

InfluenceSources::InfluenceSources()
{
    if (!sInstance)
        sInstance = this;
}

InfluenceSources::~InfluenceSources()
{
    // The lists are destroyed only after this body has run, so in both branches the grid has let
    // go of the sources by then.
    if (sInstance == this) {
        sInstance = nullptr;
        if (gInfluenceMap)
            gInfluenceMap->ClearCells();
    } else if (gInfluenceMap) {
        // A set that is not current may still have sources in the grid's cells: they go before the
        // sources do, or the cells would point at freed sources.
        for (auto& emitter : mEmitters)
            gInfluenceMap->Unregister(emitter.get());
        for (auto& listener : mListeners)
            gInfluenceMap->Unregister(listener.get());
    }
}

void InfluenceSources::ClearGridIfCurrent()
{
    // A set that is not current must not empty cells that the current set's sources use.
    if (sInstance == this && gInfluenceMap)
        gInfluenceMap->ClearCells();
}

EmitterSource* InfluenceSources::FindEmitter(const WorldObjectImpl* owner) const { return FindOf(mEmitters, owner); }
ListenerSource* InfluenceSources::FindListener(const WorldObjectImpl* owner) const { return FindOf(mListeners, owner); }
RadiatorSource* InfluenceSources::FindRadiator(const WorldObjectImpl* owner) const { return FindOf(mRadiators, owner); }

bool InfluenceSources::AddSource(WorldObjectImpl* owner, s8 reactionOrClass, s8 shape, s8 radius, s8 flags)
{
    if (!owner || radius < 1 || shape == InfluenceSources::kShapeRemove)
        return false;
    const InfluenceArea area{u8(shape), u8(radius), u8(flags)};
    InfluenceSource* added = nullptr;
    if ((u8(flags) & InfluenceSource::kFlagListener) != 0) {
        // A second source of the same kind is refused, not merged: to change shape or radius, the
        // old one must be removed first. One object may still have both an emitter and a listener.
        if (FindListener(owner))
            return false;
        // Each source has its own allocation, so the pointer given to the grid stays valid when
        // the vector grows.
        mListeners.push_back(std::make_unique<ListenerSource>(owner, area, u8(reactionOrClass)));
        added = mListeners.back().get();
    } else {
        if (FindEmitter(owner))
            return false;
        mEmitters.push_back(std::make_unique<EmitterSource>(owner, area, u8(reactionOrClass)));
        added = mEmitters.back().get();
    }
    // Without a grid the source is still kept and true is answered; RebuildSourcesForObject can
    // register it once a grid exists.
    if (gInfluenceMap)
        gInfluenceMap->Register(added);
    return true;
}

void InfluenceSources::RemoveSources(WorldObjectImpl* owner)
{
    Drop(mEmitters, owner);
    Drop(mListeners, owner);
}

void InfluenceSources::RemoveAllSources(WorldObjectImpl* owner)
{
    RemoveSources(owner);
    Drop(mRadiators, owner);
}

void InfluenceSources::RebuildSourcesForObject(WorldObjectImpl* owner)
{
    if (!owner)
        return;
    if (gInfluenceMap) {
        // The same source object is taken out and put back, so an emitter keeps its deltas and
        // reaction animation when its owner moves.
        if (EmitterSource* emitter = FindEmitter(owner)) {
            gInfluenceMap->Unregister(emitter);
            gInfluenceMap->Register(emitter);
        }
        if (ListenerSource* listener = FindListener(owner)) {
            gInfluenceMap->Unregister(listener);
            gInfluenceMap->Register(listener);
        }
    }
    // A radiator covers its owner's tile without being put in the grid: the radiators are walked from the
    // source list each tick, never found through a cell.
    RadiatorSource* radiator = FindRadiator(owner);
    if (!radiator) {
        // The class is read only when a radiator is made; an existing one keeps the class it
        // started with.
        const s16 radiatorClass = owner->GetDefinitionWord(kWordClass);
        if (!owner->IsOnLot() || !IsRadiatorClass(radiatorClass))
            return;
        mRadiators.push_back(std::make_unique<RadiatorSource>(owner, u8(radiatorClass)));
        mRadiators.back()->GetCells().push_back(InfluenceTileOf(owner));
    } else if (!owner->IsOnLot()) {
        Drop(mRadiators, owner);
    } else {
        // Only the tile is replaced. The notified list stays, so moving does not make the radiator
        // offer a listener again early.
        radiator->GetCells().clear();
        radiator->GetCells().push_back(InfluenceTileOf(owner));
    }
}

bool InfluenceSources::AddMotiveDelta(WorldObjectImpl* owner, s32 motive, s16 limit, f32 rate)
{
    EmitterSource* emitter = FindEmitter(owner);
    if (!emitter)
        return false;
    // Deltas accumulate, even for the same motive, and are averaged when applied. The motive index
    // is not checked here; ApplyMotiveDeltas skips those outside 0 to 15.
    emitter->deltas.push_back({motive, rate, f32(limit)});
    return true;
}

void InfluenceSources::ClearMotiveDeltas(WorldObjectImpl* owner)
{
    if (EmitterSource* emitter = FindEmitter(owner))
        emitter->deltas.clear();
}

bool InfluenceSources::SetReactionAnimation(WorldObjectImpl* owner, u32 animation)
{
    EmitterSource* emitter = FindEmitter(owner);
    if (!emitter)
        return false;
    emitter->reactionAnimation = animation;
    return true;
}

EmitterSource* InfluenceSources::ApplyMotiveDeltas(Person* person, s32 x, s32 y)
{
    InfluenceMap::Cell* cell = gInfluenceMap ? gInfluenceMap->CellAt(x, y) : nullptr;
    if (!person || !cell || cell->empty())
        return nullptr;
    s32 count[kMotives] = {};
    f32 sum[kMotives] = {};
    // Both limits start at 0, so an upward limit below 0 or a downward limit above 0 counts as 0.
    f32 highest[kMotives] = {};
    f32 lowest[kMotives] = {};
    EmitterSource* strongest = nullptr;
    // Starting below zero lets a delta with rate 0 still name a strongest emitter.
    f32 largest = -1.0f;
    for (InfluenceSource* source : *cell) {
        if (source->GetKind() != InfluenceSource::kEmitter)
            continue;
        EmitterSource* emitter = static_cast<EmitterSource*>(source);
        WorldObjectImpl* owner = emitter->GetOwner();
        // A switched-off emitter is left out entirely: it neither enters the averages nor can be
        // the strongest.
        if (owner->GetObjectData(kFieldInfluenceOff) != 0)
            continue;
        if (WorldObjectImpl* holder = owner->GetContainer(); holder && holder->IsPerson()) {
            if ((emitter->area.flags & InfluenceSource::kFlagNotWhileHeld) != 0)
                continue;
            if ((emitter->area.flags & InfluenceSource::kFlagNotOnHolder) != 0 &&
                holder->GetObjectId() == person->GetObjectId())
                continue;
        }
        for (const MotiveDelta& delta : emitter->deltas) {
            if (delta.motive < 0 || u32(delta.motive) >= kMotives)
                continue;
            const u32 m = u32(delta.motive);
            count[m] += 1;
            sum[m] += delta.rate;
            // Single deltas are compared, not an emitter's total: one rate of 4 beats two rates of
            // 3. On a tie the first in the cell stays.
            if (std::fabs(delta.rate) > largest) {
                largest = std::fabs(delta.rate);
                strongest = emitter;
            }
            if (delta.rate > 0.0f)
                highest[m] = std::max(highest[m], delta.limit);
            else
                lowest[m] = std::min(lowest[m], delta.limit);
        }
    }
    // The motives of such a person stay put, but the emitter is still answered so that its
    // reaction can play.
    if (person->GetPersonData(Person::kFieldDecayOff) != 0)
        return strongest;
    const f32 speed = gWorldGlobals ? gWorldGlobals->GetSpeedMultiplier() : 0.0f;
    // A frame of 0.0333 s at speed 2 gives a factor of 2. Without world globals the speed is 0 and
    // no motive moves.
    const f32 factor = ESystem::sFrameTime * speed / kRateStep;
    for (u32 m = 0; m < kMotives; ++m) {
        if (count[m] == 0)
            continue;
        // The rates are averaged, not added, so more emitters do not mean a faster drift. Rates 4
        // and 2 with factor 2 give a step of 6: with limit 50, a motive of 40 goes to 46, while
        // one of 45 would reach 51 and stays at 45.
        const f32 step = sum[m] / f32(count[m]) * factor;
        f32 value = person->GetMotive(m);
        const f32 moved = value + step;
        // A drift stops short of the strongest limit: a step that would reach it leaves the motive as it is.
        if (step > 0.0f ? moved < highest[m] : moved > lowest[m])
            value = moved;
        person->SetMotive(m, value);
    }
    return strongest;
}

bool InfluenceSources::Tick(s32 ticks)
{
    if (!gInfluenceMap)
        return false;
    // OfferListener advances the index itself, because the tree it runs may shift the list. When
    // it answers false, the radiators after it get no turn in this tick.
    for (size_t index = 0; index < mRadiators.size();)
        if (!OfferListener(index, ticks))
            break;
    return true;
}

bool InfluenceSources::OfferListener(size_t& index, s32 ticks)
{
    RadiatorSource* radiator = mRadiators[index].get();
    // Counting down before the search lets a listener whose time has just run out be offered in
    // this same turn.
    std::erase_if(radiator->notified, [ticks](RadiatorSource::Notified& entry) {
        entry.ticksLeft -= ticks;
        return entry.ticksLeft <= 0;
    });
    WorldObjectImpl* owner = radiator->GetOwner();
    // This is a copy, since the tree may move the owner and the two positions are compared
    // afterwards.
    const FinePoint before = *owner->GetPosition();

    ListenerSource* chosen = nullptr;
    for (const InfluenceTile& tile : radiator->GetCells()) {
        InfluenceMap::Cell* cell = gInfluenceMap->CellAt(tile.x, tile.y);
        for (size_t i = 0; cell && !chosen && i < cell->size(); ++i) {
            InfluenceSource* source = (*cell)[i];
            if (source->GetKind() != InfluenceSource::kListener)
                continue;
            ListenerSource* listener = static_cast<ListenerSource*>(source);
            const bool told = std::any_of(radiator->notified.begin(), radiator->notified.end(),
                                          [listener](const RadiatorSource::Notified& entry) {
                                              return entry.listener == listener->GetOwner();
                                          });
            // The first match in cell order wins, so a radiator makes at most one offer per turn.
            if (listener->listenedClass == radiator->radiatorClass && !told)
                chosen = listener;
        }
        if (chosen)
            break;
    }

    // A turn without a listener counts as accepted, so the walk goes on to the next radiator.
    bool accepted = true;
    if (chosen) {
        // Fetched before the tree runs, because the tree may destroy the listener source itself.
        WorldObjectImpl* listenerOwner = chosen->GetOwner();
        s16 arguments[4] = {listenerOwner->GetObjectId(), 0, 0, 0};
        accepted = owner->RunEventTree(kListenerEvent, 0, arguments);
        // The tree may have changed the sources (moved its owner, added or removed some, destroyed an
        // object): the radiator is looked for again, and a pass whose radiator went ends here.
        auto at = std::find_if(mRadiators.begin(), mRadiators.end(),
                               [radiator](const std::unique_ptr<RadiatorSource>& r) { return r.get() == radiator; });
        if (at == mRadiators.end())
            return false;
        // If the tree removed an earlier radiator, this one has moved down, for example from 3 to
        // 2.
        index = size_t(at - mRadiators.begin());
        if (accepted) {
            const s16 hold = owner->GetDefaultArgument(0);
            radiator->notified.push_back({listenerOwner, hold != 0 ? s32(hold) : kDefaultNotifyTicks});
        }
    }
    const FinePoint& after = *owner->GetPosition();
    const bool moved = after.first != before.first || after.second != before.second;
    if (!accepted) {
        // A refusal drops the radiator only if its owner stayed where it was on the lot. Radiators
        // are not in the grid, so erasing the list entry is enough.
        if (owner->IsOnLot() && !moved)
            mRadiators.erase(mRadiators.begin() + std::ptrdiff_t(index));
        return false;
    }
    if (!owner->IsOnLot() || moved)
        return false;
    ++index;
    return true;
}

EmitterSource* ApplyPassiveInfluence(Person* person, s32 x, s32 y)
{
    return InfluenceSources::sInstance ? InfluenceSources::sInstance->ApplyMotiveDeltas(person, x, y) : nullptr;
}
