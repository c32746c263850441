// Shared by the script-thread and engine tests: an engine over the real sound player (no device behind it,
// so voices record what they are told), events with settings by name and tracks of instruction words.
#pragma once

#include <string>
#include <vector>

#include "audio/soundengine.h"
#include "audio/soundpatch.h"
#include "audio/soundscripthandles.h"
#include "audio_fixture.h"
#include "foundation/random.h"
#include "registry/settingsblock.h"
#include "simulator/world/soundplayer.h"

namespace audiotest {

// A sound event's settings by name, in the order the resource stores them.
struct Settings {
    u8  positionMode = 0;
    u8  priority = 0;
    u8  category = 0;
    u16 volume = 1024;
    u8  chance = 100;
    u8  loop = 0;
    u8  duck = 0;
    u8  noRestart = 0;
    u8  silence = 0;
    u8  distanceA = 0;   // the distance model's two bytes (a quarter of a tile each)
    u8  distanceB = 0;

    std::vector<u8> Bytes() const
    {
        return {positionMode, priority, category, 0, u8(volume >> 8), u8(volume), chance, loop, duck,
                noRestart, silence, distanceA, distanceB};
    }
};

inline u32 Imm(u8 op, u8 a, u16 immediate) { return u32(op) << 24 | u32(a) << 16 | immediate; }

class ScriptFixture : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        sErrors.clear();
        mEngine.Init(&mPlayer);
        mEngine.SetErrorHook([](const SoundScriptThread*, const char* message) { sErrors.push_back(message); });
    }

    void TearDown() override
    {
        mEngine.Shutdown();
        AudioFixture::TearDown();
    }

    // An event running the given words (stored form) with one list of one sample entry unless lists are given.
    ERSoundEvent* ScriptEvent(const std::vector<u32>& words, const Settings& settings = {},
                              const std::vector<std::vector<Patch>>& lists = {{{0, 0x5A}}})
    {
        const u32 id = mNextId++;
        ERSoundTrackData* track = Soundtrack(id + 1000, words);
        gSoundTrackDataSet.AddResource(track, id + 1000);   // resident, so the event's reader finds it
        ERSoundEvent* event = Event(id, lists, settings.Bytes(), id + 1000);
        track->Release();                                   // the event holds its own reference
        return event;
    }

    // The event's thread, started (owner, volume, pan) and resumed.
    SoundScriptThread* Play(ERSoundEvent* event, s32 owner = 5, s32 volume = 1024, s32 pan = 512)
    {
        SoundScriptThread* t = mEngine.GetThreads().FindThread(event, true);
        if (t) {
            t->Start(owner, volume, pan, 0.0f);
            t->Resume();
        }
        return t;
    }

    SoundInstance* VoiceOf(const SoundScriptThread* t)
    {
        return t && t->GetChannel() ? static_cast<SoundInstance*>(t->GetChannel()->GetVoice()) : nullptr;
    }

    inline static std::vector<std::string> sErrors;
    SoundPlayer mPlayer;
    SoundEngine mEngine;
    inline static u32 mNextId = 1;   // ids unique across tests: the sets outlive a test
};

}   // namespace audiotest
