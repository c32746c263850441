// The running attached effects of a person's animation controller: one map for the effects started by the
// main animation and one for the effect ("fx") animation's, each keyed by bone and then by emitter id, and
// owning its effects.
//
// An effect is made by the maker the animation code installs (`SetMaker`: the particle effect that follows
// the bone); without one the map keeps a plain record of the request, so that the controller's bookkeeping
// works in programs that draw nothing. Each effect keeps its creation mode: 1 for the effects the character
// instance starts (`KinAnimController::StartEffect`), which persist, 0 for all others.
//
// Toggling an effect that runs ends it, its particles finishing on their own; toggling one that does not run
// makes it. `Stop` (a new main animation, or the fx animation ended) ends every effect of mode 0 the same
// way; `End` (the controller goes) ends every effect at once. A bone keeps its effects of mode 0 beside one
// of mode 1: pruning removes a bone's effects only when none of them has mode 1. A bone whose effects are
// all gone has no entry. Application thread only.
#pragma once

#include <map>
#include <memory>

#include "base/e_types.h"

class KinAnimController;

// What an animation event or the instance asks for: the bone, the emitter's resource id and the flags (the
// kind in the low bits, 0x40 made hidden, 0x80 no particle kind of its own).
struct KinEffectRequest {
    s32 bone = 0;
    u32 emitter = 0;
    u16 flags = 0;
};

class KinAttachedEffect {
public:
    static constexpr u16 kRequestHidden = 0x40;

    KinAttachedEffect() = default;
    virtual ~KinAttachedEffect() = default;
    KinAttachedEffect(const KinAttachedEffect&) = delete;
    KinAttachedEffect& operator=(const KinAttachedEffect&) = delete;

    virtual void Update() {}                                  // follows its bone; the record: nothing
    // Whether the person is hidden, given each frame: the effect's own emitter takes it when there is one;
    // else the effect keeps it for when the emitter is made.
    virtual void SetHidden(bool on) { hidden = on ? 1 : 0; }

    s32 flags = 0;          // the request's flags
    u32 hidden = 0;
    u32 stopAtOnce = 0;     // destruction ends the particles at once instead of letting them finish
    u32 mode = 0;           // 1 started to persist, 0 pruned with its animation
};

class KinEffectMap {
public:
    using Maker = KinAttachedEffect* (*)(KinAnimController* owner, const KinEffectRequest& request, u32 mode);
    static void  SetMaker(Maker maker) { sMaker = maker; }
    static Maker GetMaker() { return sMaker; }

    KinEffectMap() = default;
    ~KinEffectMap() { End(); }
    KinEffectMap(const KinEffectMap&) = delete;
    KinEffectMap& operator=(const KinEffectMap&) = delete;

    // Ends the effect of the bone and emitter when it runs; else makes one with the mode and gives it
    // `hidden`.
    void Toggle(KinAnimController* owner, const KinEffectRequest& request, u32 mode, bool hidden);
    void Stop();                                        // effects of mode 0 end, their particles finishing
    void End();                                         // every effect ends at once
    void Prune();                                       // bones without an effect of mode 1 emptied

    bool HasBone(s32 bone) const { return mBones.count(bone) != 0; }
    u32  Count() const;
    const KinAttachedEffect* Find(s32 bone, u32 emitter) const;   // null when not there
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (const auto& bone : mBones)
            for (const auto& entry : bone.second)
                visit(*entry.second);
    }

private:
    using Effects = std::map<u32, std::unique_ptr<KinAttachedEffect>>;
    std::map<s32, Effects> mBones;

    static Maker sMaker;
};
