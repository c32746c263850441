// People on a lot whose animation controllers are the character code's, with the animation events
// installed: a skeleton of 58 bones in the characters set, animations read from their stored bytes into the
// animations set, a sound controller that records what is queued, and the registry's selections.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/kin_double.h"
#include "../../support/anim_player_builders.h"
#include "../support/recording_sound_controller.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_ranim.h"
#include "animation/animevents.h"
#include "characters/kinanimcontrollerbase.h"
#include "e_system.h"
#include "heap_test_support.h"
#include "kin/kinanimcontroller.h"
#include "registry/gameregistry.h"
#include "simulator/people/personkin.h"
#include "stream_test_support.h"
#include "text/e_crc.h"

namespace animationtest {

using streamtest::BE;
using streamtest::Bytes;

constexpr u32 kSkeleton = 0x5EE2;

struct Marker {
    u32         time;
    u32         type;
    std::string text;
};

// An animation as stored ("ANIM" version 18): no tracks or curves, its markers, `frames` at 60 a second.
inline Bytes AnimationBytes(u32 frames, const std::vector<Marker>& markers)
{
    auto bits = [](f32 f) { return animtest::FloatWord(f); };
    BE payload;
    payload.u32v(frames);
    for (int i = 0; i < 6; ++i)
        payload.u32v(0);                                   // vectors A and B
    payload.u32v(0).u32v(0).u32v(0).u32v(0);               // tracks, word C, constants, curve bits
    payload.u32v(bits(60.0f)).u32v(bits(1.0f)).u32v(0).u8v(0);
    for (int i = 0; i < 4; ++i)
        payload.u32v(0);
    payload.u8v(0).u8v(0);                                 // byte F, end mode 0: loops
    payload.u32v(u32(markers.size()));
    for (const Marker& m : markers)
        payload.u32v(m.time).u32v(m.type).text(m.text.c_str());
    payload.u32v(0);                                       // frame events
    BE out;
    out.u32v(18).text("ANIM", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
    return out.raw(payload.bytes).bytes;
}

// The simulation runs at speed 1, never paused.
class RunningGlobals : public WorldGlobals {
public:
    u32 IsPaused() const override { return 0; }
    u32 IsPassPending() const override { return 0; }
    u32 IsPassIncomplete() const override { return 0; }
    f32 GetSpeedMultiplier() const override { return 1.0f; }
};

class AnimationTest : public persontest::PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        made = std::make_unique<animtest::Resources>(false);
        made->Chain(kSkeleton, 58);
        ERAnim::InstallReader();
        previousMaker = KinAnimControllerBase::GetMaker();
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        AnimEvents::Install();
        sound = std::make_unique<RecordingSoundController>();
        gSoundController = sound.get();
        gWorldGlobals = &running;
        gGameRegistry = &gTheGameRegistry;
        ESystem::sFrameTime = 1.0f / 60.0f;
        animtest::SetFrame(100);
    }
    void TearDown() override
    {
        for (s32 player = 0; player < 2; ++player)
            gTheGameRegistry.SetPlayerSelection(player, nullptr);
        gGameRegistry = nullptr;
        for (Person* person : persons)
            person->GetKin()->GetAnimPlayer()->FreeAll();
        persons.clear();
        AnimEvents::Uninstall();
        gSoundController = nullptr;
        sound.reset();
        gWorldGlobals = globals;
        KinAnimControllerBase::SetMaker(previousMaker);
        for (ERAnim* anim : read) {
            anim->Unregister();
            anim->Destroy();
        }
        read.clear();
        made.reset();
        gAnimationSet.Shutdown();
        gCharacterSet.Shutdown();
        PersonTest::TearDown();
    }

    // A person on the lot with the character code's controller and a drawn character on the skeleton.
    KinAnimController* Controlled(s16 id = 1)
    {
        Person* person = MakePerson(id);
        if (!person)
            return nullptr;
        persons.push_back(person);
        EXPECT_TRUE(person->GetKin()->GetAnimPlayer()->SetCharacter(kSkeleton, 0, 0));
        return dynamic_cast<KinAnimController*>(person->GetAnimController());
    }

    // The animation the set's reader makes of its stored bytes, resident under the id.
    ERAnim* Read(u32 id, u32 frames, const std::vector<Marker>& markers)
    {
        const Bytes bytes = AnimationBytes(frames, markers);
        streamtest::ByteStream stream(bytes);
        ERAnim* anim = EStorableCast<ERAnim>(gAnimationSet.Create(&stream, u32(bytes.size()), id));
        EXPECT_NE(anim, nullptr);
        if (anim) {
            gAnimationSet.AddResource(anim, id);
            read.push_back(anim);
        }
        return anim;
    }

    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const auto& q : sound->queuedSounds)
            for (const std::string& known : knownSounds)
                if (EResourceNameToId(known.c_str()) == q.nameId)
                    names.push_back(known);
        return names;
    }

    RunningGlobals                            running;
    std::unique_ptr<animtest::Resources>      made;
    std::unique_ptr<RecordingSoundController> sound;
    std::vector<Person*>                      persons;
    std::vector<ERAnim*>                      read;
    std::vector<std::string>                  knownSounds;
    KinAnimControllerBase::Maker              previousMaker = nullptr;
};

} // namespace animationtest
