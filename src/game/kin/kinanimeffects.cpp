// The running attached effects of an animation controller (see kin/kinanimeffects.h).
#include "kin/kinanimeffects.h"

// Effects are owned in a two-level map, bone first and emitter second, and every ending works by
// destroying the owning pointer. Toggle removes a running effect or asks the installed maker for a
// new one. Stop and End first set how the particles are to end, then leave the removal to Prune,
// which reads the modes.
KinEffectMap::Maker KinEffectMap::sMaker = nullptr;

void KinEffectMap::Toggle(KinAnimController* owner, const KinEffectRequest& request, u32 mode, bool hidden)
{
    auto bone = mBones.find(request.bone);
    if (bone != mBones.end()) {
        auto it = bone->second.find(request.emitter);
        if (it != bone->second.end()) {
            // Ownership is taken before the erase, so the effect is still alive when its flag is
            // set; it is destroyed on return.
            std::unique_ptr<KinAttachedEffect> effect = std::move(it->second);
            bone->second.erase(it);
            if (bone->second.empty())
                mBones.erase(bone);
            effect->stopAtOnce = 0;   // its particles finish on their own
            return;
        }
    }
    KinAttachedEffect* made = sMaker ? sMaker(owner, request, mode) : new KinAttachedEffect();
    if (!made)
        return;
    std::unique_ptr<KinAttachedEffect> effect(made);
    effect->flags = request.flags;
    effect->mode = mode;
    effect->SetHidden(hidden);
    // The bone's entry is made only here, so a maker that returns null leaves no empty bone for
    // HasBone to report.
    mBones[request.bone][request.emitter] = std::move(effect);
}

void KinEffectMap::Stop()
{
    ForEach([](KinAttachedEffect& effect) { effect.stopAtOnce = 0; });
    Prune();
}

void KinEffectMap::End()
{
    ForEach([](KinAttachedEffect& effect) {
        // With mode 0 no effect can hold its bone in Prune.
        effect.mode = 0;
        effect.stopAtOnce = 1;
    });
    Prune();
}

void KinEffectMap::Prune()
{
    for (auto bone = mBones.begin(); bone != mBones.end();) {
        bool persists = false;
        for (const auto& entry : bone->second)
            persists = persists || entry.second->mode == 1;
        bone = persists ? std::next(bone) : mBones.erase(bone);
    }
}

u32 KinEffectMap::Count() const
{
    u32 n = 0;
    for (const auto& bone : mBones)
        n += u32(bone.second.size());
    return n;
}

const KinAttachedEffect* KinEffectMap::Find(s32 bone, u32 emitter) const
{
    auto bone_it = mBones.find(bone);
    if (bone_it == mBones.end())
        return nullptr;
    auto it = bone_it->second.find(emitter);
    return it == bone_it->second.end() ? nullptr : it->second.get();
}
