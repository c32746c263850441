// People on a lot whose animation controllers are the character code's, with the animate primitives and the
// animation events installed (the fixture of ../animation_fixture.h and the events on top): a sound
// controller that records what is queued, a simulation that runs at speed 1, and the registry's selections.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../support/recording_sound_controller.h"
#include "../animation_fixture.h"
#include "animation/events/animevents.h"
#include "registry/gameregistry.h"
#include "text/e_crc.h"

namespace animationtest {

class AnimationTest : public AnimatedPeopleTest {
protected:
    void SetUp() override
    {
        AnimatedPeopleTest::SetUp();
        AnimEvents::Install();
        sound = std::make_unique<RecordingSoundController>();
        gSoundController = sound.get();
        gWorldGlobals = &running;
        gGameRegistry = &gTheGameRegistry;
    }
    void TearDown() override
    {
        for (s32 player = 0; player < 2; ++player)
            gTheGameRegistry.SetPlayerSelection(player, nullptr);
        gGameRegistry = nullptr;
        AnimEvents::Uninstall();
        gSoundController = nullptr;
        gWorldGlobals = globals;
        AnimatedPeopleTest::TearDown();
        sound.reset();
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
    std::unique_ptr<RecordingSoundController> sound;
    std::vector<std::string>                  knownSounds;
};

} // namespace animationtest
