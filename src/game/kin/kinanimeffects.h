// The running attached effects of a person's animation controller: one map for the effects started by the
// main animation and one for the effect ("fx") animation's, each keyed by bone and then by emitter id.
//
// An entry is started by an animation event or by the instance's display effects; toggling it ends it. When
// a new main animation starts (or the fx animation ends) the map's effects are told to stop: they are marked
// stopping and then pruned, so that an effect started again in the same frame is a new entry. Ending the
// map (the controller goes) drops every entry at once. The emitters themselves are not kept here: the map is
// the controller's record of what runs. Application thread only.
#pragma once

#include <map>

#include "base/e_types.h"

class KinEffectMap {
public:
    struct Entry {
        s32  flags = 0;
        bool stopping = false;
    };

    void Start(s32 bone, u32 emitter, s32 flags);       // a running entry, replacing a stopping one
    void Toggle(s32 bone, u32 emitter, s32 flags);      // ends a running entry; starts one that is not there
    void StopAll();                                     // every entry told to stop
    void Prune();                                       // the stopping entries removed
    void EndAll() { mBones.clear(); }

    u32          Count() const;
    const Entry* Find(s32 bone, u32 emitter) const;     // null when not there

private:
    std::map<s32, std::map<u32, Entry>> mBones;
};
