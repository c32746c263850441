// The HUD's tests' world: the real UI host (movie calls recorded instead of played), the screen manager, the
// UI root and database, the sound registry, and recording doubles of the simulation globals and the sound
// controller, published where the HUD looks for them; live mode on for one player.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "message_box_double.h"
#include "recorded_movie_calls.h"
#include "hud/h2dtarget.h"
#include "hud/hudtarget.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/inttarget.h"
#include "hudpanels/modtarget.h"
#include "hudpanels/mottarget.h"
#include "hudpanels/waftarget.h"
#include "registry/gameregistry.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "ui_sound_bench.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace hud_fixture {

// Every movie function call, as "name arg arg".
inline std::vector<std::string>& MovieCalls() { return RecordedMovieCalls::Calls(); }

class RecordingGlobals : public WorldGlobals {
public:
    s16  GetGlobal(s32 n) override { return n >= 0 && n < 48 ? values[n] : 0; }
    void SetSpeed(s16 speed) override { speeds.push_back(speed); }
    void Pause() override { log.push_back("Pause"); }
    void Resume() override { log.push_back("Resume"); }
    s16 values[48] = {};
    std::vector<s16> speeds;
    std::vector<std::string> log;
};

class RecordingSound : public SoundController {
public:
    explicit RecordingSound(std::vector<std::string>* log) : mLog(log) {}
    void PauseGame() override { mLog->push_back("PauseGame"); }
    void ResumeGame() override { mLog->push_back("ResumeGame"); }
    void SetMusicMode(s32 mode) override { mLog->push_back("SetMusicMode " + std::to_string(mode)); }

private:
    std::vector<std::string>* mLog;
};

// The HUD's sounds and the queue panel's refused cancel, resident in the sound registry's set in these tests.
inline std::vector<u32> HudSoundIds()
{
    std::vector<u32> ids;
    for (const HUDTarget::SoundName& sound : HUDTarget::kSounds)
        ids.push_back(sound.id);
    ids.push_back(ACTTarget::kSoundAlreadyCancelled);
    for (u32 id : {WAFTarget::kSoundPlatinum, WAFTarget::kSoundGold, WAFTarget::kSoundSpin})
        ids.push_back(id);
    return ids;
}

// The HUD's world over a base fixture that gives the main heap (the world of another subsystem's tests, for a
// test that runs through both).
template <class Base>
class HudWorldOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        mRecorder = std::make_unique<RecordedMovieCalls>();
        mHost = mRecorder->Host();
        UIDB::Create();
        mSounds = std::make_unique<uisoundtest::SoundBench>(HudSoundIds());
        mScreens = std::make_unique<UIScreenManager>();
        mRoot = std::make_unique<UIRootTarget>();
        mGlobals = std::make_unique<RecordingGlobals>();
        mSound = std::make_unique<RecordingSound>(&mGlobals->log);
        gWorldGlobals = mGlobals.get();
        gSoundController = mSound.get();
        mSavedFlags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 0;
        gGameFlowFlags.liveMode = 1;
        gGameFlowFlags.liveModeHud = 1;
        gGameRegistry = &gTheGameRegistry;
        gTheGameRegistry.Leave() = GameRegistry::LeaveWords{};
        MovieCalls().clear();
        MessageBoxDouble::Install(true);
    }
    void TearDown() override
    {
        mHud.reset();
        MessageBoxDouble::Install(false);
        gWorldGlobals = nullptr;
        gSoundController = nullptr;
        mGlobals.reset();
        mSound.reset();
        mRoot.reset();
        mScreens.reset();
        gTheGameRegistry.Leave() = GameRegistry::LeaveWords{};
        gGameFlowFlags = mSavedFlags;
        mSounds.reset();
        UIDB::Destroy();
        mRecorder.reset();
        mHost = nullptr;
        Base::TearDown();
    }
    void MakeHud() { mHud = std::make_unique<HUDTarget>(); }
    std::vector<std::string> TakeMovieCalls()
    {
        std::vector<std::string> calls;
        calls.swap(MovieCalls());
        return calls;
    }
    std::string Get(const char* name)
    {
        char* answer = mHud->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    std::u16string Localizable(const char* name)
    {
        char16_t* answer = mHud->GetLocalizable(name);
        std::u16string text = answer ? answer : u"(null)";
        JotViewer::Free(answer);
        return text;
    }
    static std::string UIDBString(const char* name)
    {
        const char16_t* text = UIDB::GetString(name);
        std::string out;
        for (; text && *text; ++text)
            out += char(*text);
        return out;
    }

    std::unique_ptr<RecordedMovieCalls> mRecorder;
    JotViewer*                        mHost = nullptr;
    GameFlowFlags                     mSavedFlags{};
    std::unique_ptr<UIScreenManager>  mScreens;
    std::unique_ptr<UIRootTarget>     mRoot;
    std::unique_ptr<RecordingGlobals> mGlobals;
    std::unique_ptr<RecordingSound>   mSound;
    std::unique_ptr<HUDTarget>        mHud;
    std::unique_ptr<uisoundtest::SoundBench> mSounds;
};

using HudWorld = HudWorldOn<heaptest::WithMainHeap>;

} // namespace hud_fixture
