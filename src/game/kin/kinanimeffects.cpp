// The running attached effects of an animation controller (see kin/kinanimeffects.h).
#include "kin/kinanimeffects.h"

void KinEffectMap::Start(s32 bone, u32 emitter, s32 flags) { mBones[bone][emitter] = Entry{flags, false}; }

void KinEffectMap::Toggle(s32 bone, u32 emitter, s32 flags)
{
    auto bone_it = mBones.find(bone);
    if (bone_it != mBones.end()) {
        auto it = bone_it->second.find(emitter);
        if (it != bone_it->second.end() && !it->second.stopping) {
            bone_it->second.erase(it);
            if (bone_it->second.empty())
                mBones.erase(bone_it);
            return;
        }
    }
    Start(bone, emitter, flags);
}

void KinEffectMap::StopAll()
{
    for (auto& bone : mBones)
        for (auto& entry : bone.second)
            entry.second.stopping = true;
}

void KinEffectMap::Prune()
{
    for (auto bone = mBones.begin(); bone != mBones.end();) {
        for (auto it = bone->second.begin(); it != bone->second.end();)
            it = it->second.stopping ? bone->second.erase(it) : std::next(it);
        bone = bone->second.empty() ? mBones.erase(bone) : std::next(bone);
    }
}

u32 KinEffectMap::Count() const
{
    u32 n = 0;
    for (const auto& bone : mBones)
        n += u32(bone.second.size());
    return n;
}

const KinEffectMap::Entry* KinEffectMap::Find(s32 bone, u32 emitter) const
{
    auto bone_it = mBones.find(bone);
    if (bone_it == mBones.end())
        return nullptr;
    auto it = bone_it->second.find(emitter);
    return it == bone_it->second.end() ? nullptr : &it->second;
}
