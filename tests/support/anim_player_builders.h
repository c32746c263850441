// Skeletons and animations built in memory and put in the characters and animations sets, for the tests of
// the animation player and of the code that drives one. No test framework here.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "animcurve_builders.h"
#include "data/e_rcharacter.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "threads/e_frameclock.h"

namespace animtest {

struct BoneSpec {
    s32      parent;        // -1 for a root
    EVector3 pivot;
};

inline u32 FloatWord(f32 f)
{
    u32 word;
    std::memcpy(&word, &f, 4);
    return word;
}

// The resources a case made; Release unregisters and destroys them (the players holding them go first).
class Resources {
public:
    // `giveHeaps` false: the program's console memory has set the heaps up already.
    explicit Resources(bool giveHeaps = true)
    {
        if (giveHeaps) {
            heaptest::GiveMainHeap();
            heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        }
        gAnimationSet.Init("animations");
        gCharacterSet.Init("characters");
    }
    ~Resources() { Release(); }

    void Release()
    {
        for (EResource* r : mMade) {
            r->Unregister();
            r->Destroy();
        }
        mMade.clear();
    }

    ERCharacter* Character(u32 id, const std::vector<BoneSpec>& bones)
    {
        ERCharacter* c = new ERCharacter();
        if (!c || !c->bones.Resize(u32(bones.size())))
            return c;
        for (u32 i = 0; i < bones.size(); ++i) {
            ERCharacter::Bone& b = c->bones[i];
            b.word0 = u32(bones[i].parent);
            b.restPosition = bones[i].pivot;
            b.quaternion = EQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
            EMatrix4::SetIdentity(b.restOrientation);
            EMatrix4::SetIdentity(b.matrix2);
            u32 children = 0;
            for (const BoneSpec& other : bones)
                children += other.parent == s32(i);
            b.indices.Resize(children);
            u32 k = 0;
            for (u32 j = 0; j < bones.size(); ++j)
                if (bones[j].parent == s32(i))
                    b.indices[k++] = j;
        }
        gCharacterSet.AddResource(c, id);
        mMade.push_back(c);
        return c;
    }

    // An animation of `frames` frames with `rows` bone rows, every channel at its default, and a constant
    // table whose word 0 is not used (a reference of 0 means the default).
    ERAnim* Anim(u32 id, u32 frames, u32 rows)
    {
        ERAnim* a = new ERAnim();
        a->frameCount = frames;
        a->boneTracks.Resize(rows);
        for (u32 i = 0; i < rows; ++i)
            for (u32& w : a->boneTracks[i].words)
                w = 0;
        a->constants.Resize(1);
        a->constants[0] = 0;
        gAnimationSet.AddResource(a, id);
        mMade.push_back(a);
        return a;
    }

    // A person's skeleton for the animation controller's cases: a chain of `count` bones, each 0.03 above
    // its parent.
    ERCharacter* Chain(u32 id, u32 count)
    {
        std::vector<BoneSpec> bones;
        for (u32 i = 0; i < count; ++i)
            bones.push_back({s32(i) - 1, EVector3{0.0f, 0.0f, i == 0 ? 0.0f : 0.03f}});
        return Character(id, bones);
    }

    // A 60-frame animation of `rows` rows played at 60 frames a second, 100 time units long, starting at full
    // weight, with every other playback value 0 but the end mode (0 loops, 1 holds at the end).
    ERAnim* Played(u32 id, u32 rows, u8 endMode)
    {
        ERAnim* anim = Anim(id, 60, rows);
        anim->framesPerSecond = 60.0f;
        anim->duration = 100;
        anim->valueD = 1.0f;
        anim->valueE = 0;
        anim->byteF = 0;
        anim->byteG = endMode;
        anim->byteH = 0;
        for (f32& v : anim->valuesJ)
            v = 0.0f;
        anim->valueK = 0.0f;
        return anim;
    }

    std::vector<EResource*> mMade;
};

// Appends constant words and answers the index of the first.
inline u32 AddConstants(ERAnim& a, std::initializer_list<f32> values)
{
    const u32 first = a.constants.Count();
    a.constants.Resize(first + u32(values.size()));
    u32 i = first;
    for (f32 v : values)
        a.constants[i++] = FloatWord(v);
    return first;
}

inline void SetConstant(ERAnim& a, u32 bone, u32 channel, std::initializer_list<f32> values)
{
    a.boneTracks[bone].words[channel] = AddConstants(a, values);
}

// A rotation by `angle` radians about an axis as a constant channel.
inline void SetRotation(ERAnim& a, u32 bone, const EVector3& axis, f32 angle)
{
    EQuaternion q;
    EQuaternion::FromAngleAxis(q, axis, angle);
    SetConstant(a, bone, EAnimNodeDataPos::kRotation, {q.x, q.y, q.z, q.w});
}

// Bone `bone`'s translation as a curve with one key a frame: x = xPerFrame x frame, y and z 0.
inline void SetTranslationRamp(ERAnim& a, u32 bone, f32 xPerFrame)
{
    const curvebuild::Format format{1, 0, 16};
    const f32 range = xPerFrame * f32(a.frameCount);
    const curvebuild::Axis axes[3] = {{range, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    std::vector<curvebuild::VecKey> keys;
    for (u32 f = 0; f < a.frameCount; ++f)
        keys.push_back({s32(f), EVector3{xPerFrame * f32(f), 0.0f, 0.0f}});
    if (a.curveBits.Size() == 0)
        a.curveBits.AppendBits(0, 1);   // a curve at bit 0 could not be referenced
    const u32 offset = curvebuild::AppendVecCurve(a.curveBits, format, axes, keys);
    a.boneTracks[bone].words[EAnimNodeDataPos::kTranslation] = 0u - offset;
}

// The frame clock of a case: frame `frame`, 1/60 s a frame.
inline void SetFrame(u32 frame, f32 step = 1.0f / 60.0f)
{
    EFrameClock::sFrameCount = frame;
    EFrameClock::sFrameParity = frame & 1;
    EFrameClock::sAnimTimeStep = step;
}

} // namespace animtest
