// A person of the simulation on a lot with the character code's animation controller (kin/kinanimcontroller.h)
// and a drawn character (the recording double of tests/support/kin_double.h) whose animation player plays a
// chain of 58 bones, the slots the controller indexes. A case puts its animations in the animations set
// through `made`; the frame time is 1/60 s and the frame clock at frame 100.
#pragma once

#include <memory>
#include <vector>

#include "../../support/anim_player_builders.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_animplayer.h"
#include "characters/kinanimcontrollerbase.h"
#include "e_system.h"
#include "heap_test_support.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimloads.h"
#include "resource/e_resourcesets.h"
#include "simulator/people/personkin.h"

namespace kinanimtest {

class ControlledPersonTest : public persontest::PersonTest {
protected:
    static constexpr u32 kSkeleton = 0x5EE1;
    static constexpr u32 kBones = 58;

    void SetUp() override
    {
        PersonTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        made = std::make_unique<animtest::Resources>(false);
        made->Chain(kSkeleton, kBones);
        KinAnimLoads::ResetCount();
        previousMaker = KinAnimControllerBase::GetMaker();
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        ESystem::sFrameTime = 1.0f / 60.0f;
        animtest::SetFrame(100);
    }
    void TearDown() override
    {
        for (Person* person : persons)
            person->GetKin()->GetAnimPlayer()->FreeAll();
        KinAnimLoads::ResetCount();
        PersonTest::TearDown();
        KinAnimControllerBase::SetMaker(previousMaker);
        made.reset();
        gAnimationSet.Shutdown();
        gCharacterSet.Shutdown();
    }

    // A person on the lot with the character code's controller and a drawn character playing the skeleton.
    KinAnimController* Controlled(s16 id = 1)
    {
        Person* person = MakePerson(id);
        if (!person)
            return nullptr;
        persons.push_back(person);
        EXPECT_TRUE(person->GetKin()->GetAnimPlayer()->SetCharacter(kSkeleton, 0, 0));
        return dynamic_cast<KinAnimController*>(person->GetAnimController());
    }

    std::unique_ptr<animtest::Resources> made;
    std::vector<Person*>                 persons;
    KinAnimControllerBase::Maker         previousMaker = nullptr;
};

} // namespace kinanimtest
