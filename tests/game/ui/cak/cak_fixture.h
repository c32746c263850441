// The create-a-character screen's test bench: a registry whose UI string table holds the texts the screens
// read, the UI variables, a screen manager (no movie: a screen the screen asks to close is gone once
// `Settle` delivers the movie's notice), the sound registry on a recording device, a sound controller and an
// audio device that record what the screen asks of them, the shell's hooks over a record of the test's own,
// and the flow requests game code makes. `Make` builds the screen in a mode.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "../../support/recording_dialog_screen.h"
#include "audio/e_audiodevice.h"
#include "recorded_movie_calls.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_backgroundworker.h"
#include "ui/base/uidb.h"
#include "ui/base/uiframework.h"
#include "ui/cak/cakshell.h"
#include "ui/cak/caktarget.h"
#include "ui/cak/k2ytarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui_sound_bench.h"

namespace caktest {

// A Background worker of the test's own in place of the program's: `Start` makes and starts it, `Stop` (also at
// the end of its life) stops and deletes it and puts the program's back.
class OwnWorker {
public:
    // Covers a test that leaves early; after an explicit `Stop` the second call finds no worker
    // and returns.
    ~OwnWorker() { Stop(); }
    // Saves the program's pointer before constructing the new worker, and reports success only
    // when the worker's own Start answers 1. Pair each call with a `Stop`: a second call in a row
    // would overwrite `worker` and leave the first one undeleted.
    bool Start()
    {
        programWorker = gBackgroundWorker;
        worker = new EBackgroundWorker();
        return worker->Start() == 1;
    }
    void Stop()
    {
        if (!worker)
            return;
        // The worker is stopped before it is deleted, so the object is not destroyed while still
        // running.
        worker->Stop();
        delete worker;
        worker = nullptr;
        // Written after the delete, so the program's pointer is what remains whatever the worker
        // did to the global.
        gBackgroundWorker = programWorker;
    }

private:
    EBackgroundWorker* worker = nullptr;
    EBackgroundWorker* programWorker = nullptr;
};

using registrytest::Strings;

// Keeps the requested modes in order instead of acting on them.
class MusicLog : public SoundController {
public:
    void SetMusicMode(s32 mode) override { modes.push_back(mode); }
    std::vector<s32> modes;
};

class StreamLog : public EAudioDevice {
public:
    void StopStream() override { ++stops; }
    u32 stops = 0;
};

// Every event the dispatcher delivers, as a line.
class EventLog : public CakListener {
public:
    void OnChangeFocus(const CakEventChangeFocus& e) override
    {
        // Four numbers follow the word: the new focus, the control, then the two screen words.
        lines.push_back("focus " + std::to_string(e.newFocus) + " " + std::to_string(e.control) + " " +
                        std::to_string(e.screenWords[0]) + " " + std::to_string(e.screenWords[1]));
    }
    void OnResetKin(const CakEventResetKin& e) override { lines.push_back("reset " + std::to_string(e.male)); }
    void OnStoreKin(const CakEventStoreKin&) override { lines.push_back("store"); }
    void OnInitKin(const CakEventInitKin& e) override
    {
        std::string name;
        // Narrows each UTF-16 unit to one char, which is exact for plain ASCII names such as
        // "Pat". The loop stops at the zero unit, so the name must be terminated.
        for (const char16_t* unit = e.description.firstName; *unit; ++unit)
            name += char(*unit);
        lines.push_back("init " + name);
    }
    void OnChangeKin(const CakEventChangeKin& e) override
    {
        // The order is part, change type, new index, old index: "change 18 1 0 0" is part 18,
        // change type 1, both indexes 0.
        lines.push_back("change " + std::to_string(e.part) + " " + std::to_string(e.changeType) + " " +
                        std::to_string(e.newIndex) + " " + std::to_string(e.oldIndex));
    }
    void OnMorphKin(const CakEventMorphKin& e) override
    {
        char value[32];
        // Six significant digits hide the float's rounding, so 0.9 of a range of 3 reads "2.7".
        // The longest such number fits easily in the 32 bytes.
        std::snprintf(value, sizeof value, "%g", double(e.value));
        lines.push_back("morph " + std::to_string(e.part) + " " + value);
    }
    void OnResetKinDraw(const CakEventResetKinDraw& e) override
    {
        lines.push_back("draw " + std::to_string(e.genderChanged));
    }
    std::vector<std::string> lines;
};

// What the shell hooks work on: the record they hand out, the lines they write, and the answer
// household creation gives.
struct ShellLog {
    HouseholdCreationRecord  record;
    std::vector<std::string> calls;
    // Returned by the createHousehold hook; a test sets it to false to make the creation fail.
    bool                     created = true;
};
// The hooks in `SetUp` capture nothing, so they reach the running test's log through this pointer.
// It is valid only between `SetUp` and `TearDown`.
inline ShellLog* gShell = nullptr;
inline std::vector<std::string>* gFlows = nullptr;

// A null pointer gives an empty string, since constructing a std::u16string from null is
// undefined.
inline std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Owns the globals' replacements for one test. `SetUp` points the globals at members of this
// object and `TearDown` takes them away again, so nothing built here may outlive the test.
class CakTest : public registrytest::RegistryFixture {
protected:
    // Builds from the bottom up: registry texts, UI variables, sounds, screen manager, then the
    // globals and hooks. The screen itself is left to `Make`, so a test can adjust the bench
    // first.
    void SetUp() override
    {
        RegistryFixture::SetUp();
        gGameRegistry = &WithUIText({Strings("NewUIStrings", Texts()), Strings("PDAStrings", PDATexts())});
        UIDB::Create();
        sounds = std::make_unique<uisoundtest::SoundBench>(
            std::vector<u32>{K2YTarget::kSoundSelect, K2YTarget::kSoundBack, K2YTarget::kSoundError});
        screens = std::make_unique<UIScreenManager>();
        gSoundController = &music;
        savedAudio = gAudioDevice;
        gAudioDevice = &streams;
        // The flags are copied by value, so whatever a test changes in them is undone by one
        // assignment in `TearDown`.
        savedFlags = gGameFlowFlags;
        // Set before the hooks are installed, because their bodies dereference it without a check.
        gShell = &shell;
        gFlows = &flows;
        CakShellHooks hooks;
        // Gives out the address of the test's own record, so what is written through it can be
        // read in `shell.record`.
        hooks.record = [] { return &gShell->record; };
        hooks.createHousehold = [] {
            gShell->calls.push_back("create");
            return gShell->created;
        };
        hooks.updateExistingPerson = [](u32 id, u32 household, s32 slot, s32 player) {
            // The line lists id, household, slot and player in that order.
            gShell->calls.push_back("person " + std::to_string(id) + " " + std::to_string(household) + " " +
                                    std::to_string(slot) + " " + std::to_string(player));
        };
        hooks.setCakMode = [](s32 mode) { gShell->calls.push_back("mode " + std::to_string(mode)); };
        hooks.setLotNumber = [](s32 lot) { gShell->calls.push_back("lot " + std::to_string(lot)); };
        hooks.hideUILayer = [](bool preview) { gShell->calls.push_back(preview ? "hide preview" : "hide"); };
        hooks.setPendingMusicModes = [](s32 mode) { gShell->calls.push_back("pending " + std::to_string(mode)); };
        hooks.saveNeighborhood = [] {
            gShell->calls.push_back("save");
            return true;
        };
        CakShell::Install(hooks);
        // Copies the whole hook table, though only one entry is replaced below; the other entries
        // keep their current values during the test.
        savedFramework = UIFrameworkHooks();
        UIFrameworkHooks().setRootVariable = [](const char* name, const char* value) {
            gFlows->push_back(std::string(name) + "=" + value);
        };
        // The keyboard's state is static and would otherwise carry over from the test before;
        // `TearDown` clears it again for the one after.
        K2YTarget::Reset();
    }
    void TearDown() override
    {
        // The screen goes first, while the variables, sounds, hooks and screen manager it was
        // built on still exist.
        screen.reset();
        UIFrameworkHooks() = savedFramework;
        // Empty hooks go in before `gShell` turns null, so no installed hook is left that would
        // dereference it.
        CakShell::Install({});
        gShell = nullptr;
        gFlows = nullptr;
        gGameFlowFlags = savedFlags;
        gAudioDevice = savedAudio;
        // Cleared and not restored, unlike the audio device and the flags, whose earlier values
        // were saved.
        gSoundController = nullptr;
        screens.reset();
        sounds.reset();
        UIDB::Destroy();
        K2YTarget::Reset();
        RegistryFixture::TearDown();
    }

    // Label and text pairs for the "NewUIStrings" table. Among the numbered keyboard labels,
    // `k2y_1309` and `k2y_0102` hold two characters and the others one, so both lengths are there
    // to type.
    static std::vector<std::pair<std::string, std::u16string>> Texts()
    {
        return {{"cak_title_headmorph", u"Face"},
                {"cak_title_name", u"Name"},
                {"cak_main", u"Main"},
                {"cak_done", u"Done"},
                {"cak_body", u"Body"},
                {"cak_title_fashion", u"Fashion"},
                {"cak_enter_game", u"Play"},
                {"cak_return_to_car", u"Back to the family"},
                {"default_player1_first_name", u"Pat"},
                {"default_player1_last_name", u"Smith"},
                {"default_player2_first_name", u"Sam"},
                {"default_player2_last_name", u"Jones"},
                {"yes", u"Yes"},
                {"no", u"No"},
                {"ok", u"OK"},
                {"car_exit_prompt", u"Leave the family?"},
                {"cak_confirm_cancel", u"Throw the names away?"},
                {"cak_personality_pts_prompt", u"Spend every point"},
                {"cak_genetics_gen2_warning", u"Another family?"},
                {"cak_asp_wealth_desc", u"Wants money"},
                {"cak_asp_high", u"Best"},
                {"k2y_enter_family_only_name", u"Family name"},
                {"k2y_1300", u"A"}, {"k2y_1301", u"B"}, {"k2y_1302", u"C"}, {"k2y_1303", u"D"},
                {"k2y_1304", u"E"}, {"k2y_1305", u"$"}, {"k2y_1306", u"F"}, {"k2y_1307", u"G"},
                {"k2y_1308", u"H"}, {"k2y_1309", u"IJ"}, {"k2y_1310", u"K"}, {"k2y_1311", u"L"},
                {"k2y_0101", u"h"},
                {"k2y_0102", u"xy"}};
    }

    static std::vector<std::pair<std::string, std::u16string>> PDATexts()
    {
        return {{"zodiac_aries", u"Aries"}, {"zodiac_pisces", u"Pisces"}, {"personality_1neat", u"Neat"},
                {"personality_5grouchy", u"Grouchy <money>"}};
    }

    // The screen built in `mode` for `player` (development entry 0).
    CAKTarget& Make(s32 mode, s32 player = 0)
    {
        // The constructor takes neither the mode nor the player, so both must be in the UI
        // variables before it runs.
        UIDB::SetInt("CAK_mode", mode);
        UIDB::SetInt("PlayerNumber", player);
        // The new screen is constructed before the assignment destroys an old one. A test that
        // makes a second screen calls `screen.reset()` first if the two must not overlap.
        screen = std::make_unique<CAKTarget>(0);
        // Added after construction, so events posted by the constructor itself are not in the log.
        screen->dispatcher.AddListener(&events);
        return *screen;
    }

    // The movie's notice for every screen being removed: the screen manager lets them go.
    void Settle()
    {
        for (u32 i = 0; i < UIScreenManager::kSlots; ++i) {
            const UIScreenManager::Slot& slot = screens->GetSlot(i);
            // Only slots waiting for removal get the notice; screens in other states stay open.
            if (slot.state != UIScreenManager::kRemoving)
                continue;
            char name[UIScreenManager::kNameBytes];
            UIScreenManager::GetScreenName(slot.id, name, sizeof(name));
            // The notice carries the screen's name, not its slot or id, so the name is built from
            // the id first.
            screens->SetVariable("USM_screen_unloaded", name);
        }
    }

    // Opens `id` as the current screen (the one before it let go).
    void Open(s32 id)
    {
        screen->GoToScreen(id);
        Settle();
    }

    // Copies the answer before freeing it, because the returned buffer belongs to the caller. A
    // null answer becomes "(null)", which keeps it distinct from an empty string.
    std::string Get(const char* name)
    {
        char* answer = screen->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // Takes the target as a parameter, so the sub-screens' own texts can be read as well as the
    // screen's.
    std::u16string Localized(UITarget& target, const char* name)
    {
        char16_t* answer = target.GetLocalizable(name);
        std::u16string text = answer ? answer : u"(null)";
        JotViewer::Free(answer);
        return text;
    }

    // Hands over the lines and leaves the log empty, so each call returns only what came since the
    // last one.
    std::vector<std::string> TakeEvents() { return std::exchange(events.lines, {}); }
    std::vector<u32>         Played() const { return sounds->device.Played(); }

    std::unique_ptr<uisoundtest::SoundBench> sounds;
    std::unique_ptr<UIScreenManager>         screens;
    // `TearDown` resets this explicitly. Members are destroyed in reverse order, so `events`,
    // declared below, would otherwise go while the screen's dispatcher still lists it.
    std::unique_ptr<CAKTarget>               screen;
    RecordingDialogScreen                    dialogs;
    MusicLog                                 music;
    StreamLog                                streams;
    EAudioDevice*                            savedAudio = nullptr;
    EventLog                                 events;
    ShellLog                                 shell;
    std::vector<std::string>                 flows;
    GameFlowFlags                            savedFlags;
    UIFramework                              savedFramework;
};

// The bench with a UI host whose movie-function calls are written down (`RootCalls`).
class CakMovieTest : public CakTest {
protected:
    void SetUp() override
    {
        CakTest::SetUp();
        movie = std::make_unique<RecordedMovieCalls>();   // the host takes the heaps the bench made
    }
    void TearDown() override
    {
        // Released here so that the screen goes before the movie host; the reset in
        // CakTest::TearDown then finds nothing to do.
        screen.reset();
        movie.reset();
        CakTest::TearDown();
    }
    // The calls are kept in a static list, so taking them also empties it for the next check.
    std::vector<std::string> RootCalls() { return std::exchange(RecordedMovieCalls::Calls(), {}); }

    std::unique_ptr<RecordedMovieCalls> movie;
};

} // namespace caktest
