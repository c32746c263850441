// A frame of the live HUD in a two-player game: the UI host's update and render (its movie calls counted, not
// played, so that the figure is the HUD's own work, without the rasteriser), the 2D HUD host and its fourteen
// panels (mode, motives, wants and fears, notice, action queue, skills and context menu, a set a player), each
// player's person selected with six actions queued, the wants and fears panel open with its fill bar moving
// towards a new mood, and both context menus open with their three lines. Measured against 1 ms a frame on
// one core.
// Beside it the same HUD in the recorded game day (tools/sample_disc/game_day_input.txt): the game program run
// headless on the virtual clock on the sample disc, its frame-cost record's UI-host figure (the UI host's
// update and drawing, the pixel pipeline left out) over the frames of live play in which both players open
// their panels, move their cursors and choose from their interaction menus, against the same 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "queue_person.h"
#include "hud/h2dtarget.h"
#include "hud/hudtarget.h"
#include "hudpanels/acttarget.h"
#include "hudpanels/contextmenu.h"
#include "hudpanels/inttarget.h"
#include "hudpanels/modtarget.h"
#include "hudpanels/mottarget.h"
#include "hudpanels/skltarget.h"
#include "hudpanels/waftarget.h"
#include "registry/gameregistry.h"
#include "simulator/action.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/hudlink.h"
#include "ui/base/uidb.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "tree_paths.h"

namespace {

constexpr int kPlayers = 2;
constexpr int kQueued = 6;

unsigned gMovieCalls;   // what the movie would have been asked, counted so that nothing is folded away

class StillGlobals : public WorldGlobals {
public:
    s16  GetGlobal(s32) override { return 0; }
    void SetSpeed(s16) override {}
    void Pause() override {}
    void Resume() override {}
};

void Ask(UITarget& target, const char* name) { JotViewer::Free(target.GetVariable(name)); }

void TwoPlayerHud(benchmark::State& state)
{
    const JotPlayerEntries saved = JotViewer::GetPlayerEntries();
    JotPlayerEntries entries = {};
    entries.callFunction = [](const char*, char*, const char*, u32, const char* const*) { ++gMovieCalls; };
    JotViewer::SetPlayerEntries(entries);
    JotViewer* host = JotViewer::Create();
    host->movieLoaded = 1;
    UIDB::Create();
    {
        auto screens = std::make_unique<UIScreenManager>();
        auto root = std::make_unique<UIRootTarget>();
        StillGlobals globals;
        gWorldGlobals = &globals;
        const GameFlowFlags flags = gGameFlowFlags;
        gGameFlowFlags.twoPlayer = 1;
        gGameFlowFlags.liveMode = 1;
        gGameFlowFlags.liveModeHud = 1;
        gGameRegistry = &gTheGameRegistry;
        auto people = std::make_unique<QueuePerson[]>(kPlayers);
        {
            HUDTarget hud;
            H2DTarget& hud2d = *hud.GetHost();
            for (int p = 0; p < kPlayers; ++p) {
                const std::string d = std::to_string(p);
                UITarget* panels[] = {hud2d.GetModePanel(p), hud2d.GetMotivesPanel(p), hud2d.GetWantsPanel(p),
                                      hud2d.GetNotice(p),    hud2d.GetQueuePanel(p),   hud2d.GetSkillsPanel(p),
                                      hud2d.GetContextMenu(p)};
                const char* prefixes[] = {"MOD", "MOT", "WAF", "INT", "ACT", "SKL", "CXM"};
                for (size_t i = 0; i < std::size(panels); ++i)
                    Ask(*panels[i], (d + prefixes[i] + "_exists").c_str());
                gTheGameRegistry.SetPlayerSelection(p, &people[p]);
            }
            hud2d.Update();
            for (int p = 0; p < kPlayers; ++p) {
                const std::string d = std::to_string(p);
                for (u32 id = 1; id <= kQueued; ++id) {
                    Action& action = people[p].Queue(100 * u32(p) + id);
                    gHUDLink->AddQueuedAction(p, &action, action.GetName(), 0x1000 + id, nullptr, 0);
                }
                WAFTarget& wants = *hud2d.GetWantsPanel(p);
                wants.Show();
                wants.Update();
                wants.SetVariable((d + "WAF_show_callback").c_str(), "");
                people[p].SetMoodScaled(950.0f);   // the fill bar moves
                CXMTarget& menu = *hud2d.GetContextMenu(p);
                menu.Show();
                RefWString lines[4];
                const char* texts[4] = {"Fridge", "Have a snack", "Have a meal", "Look inside"};
                for (int i = 0; i < 4; ++i)
                    lines[i].AssignNarrow(texts[i]);
                menu.SetChoices(lines[0], lines[1], lines[2], lines[3], 1, 1);
            }
            // Once a second of frames the movie's tweens end (the entry that left a second ago frees its slot, and
            // its action goes), each player's head action ends and a new one joins the queue, and the mood swings,
            // so that the fill bar moves on.
            u32 frame = 0, nextId = 1000;
            gMovieCalls = 0;
            std::vector<std::unique_ptr<Action>> leaving;
            for (auto _ : state) {
                host->Update();
                host->Render(nullptr);
                if (++frame % 60 != 0)
                    continue;
                for (int p = 0; p < kPlayers; ++p) {
                    const std::string d = std::to_string(p);
                    for (s32 n = 0; n < ACTTarget::kSlots; ++n)
                        hud2d.GetQueuePanel(p)->SetVariable((d + "ACT_item_tween" + std::to_string(n)).c_str(), "");
                    WAFTarget& wants = *hud2d.GetWantsPanel(p);
                    for (const char* done : {"WAF_top_tween_complete", "WAF_bottom_tween_complete",
                                             "WAF_glow_full_complete", "WAF_glow_away_complete"})
                        wants.SetVariable((d + done).c_str(), "");
                }
                leaving.clear();
                for (int p = 0; p < kPlayers; ++p) {
                    QueuePerson& person = people[p];
                    gHUDLink->RemoveQueuedAction(p, person.actions.front().get());
                    leaving.push_back(std::move(person.actions.front()));
                    person.actions.erase(person.actions.begin());
                    Action& action = person.Queue(++nextId);
                    gHUDLink->AddQueuedAction(p, &action, action.GetName(), 0x1000 + nextId % 8, nullptr, 0);
                    person.SetMoodScaled((frame / 60) % 2 ? 150.0f : 950.0f);
                }
            }
            state.counters["movie_calls"] =
                benchmark::Counter(double(gMovieCalls), benchmark::Counter::kAvgIterations);
            for (int p = 0; p < kPlayers; ++p)
                gTheGameRegistry.SetPlayerSelection(p, nullptr);
        }
        gGameFlowFlags = flags;
        gWorldGlobals = nullptr;
    }
    UIDB::Destroy();
    host->movieLoaded = 0;
    JotViewer::Destroy();
    JotViewer::SetPlayerEntries(saved);
    benchmark::DoNotOptimize(gMovieCalls);
}

BENCHMARK(TwoPlayerHud)->Name("hud/two-player")->Unit(benchmark::kMicrosecond);

// The game day's two-player live play before the first pause: both players' panels, character cursors and
// interaction menus, their actions queued and done (live play starts at frame 690; the first player pauses at
// 1100).
constexpr unsigned kDayFirstFrame = 720;
constexpr unsigned kDayLastFrame = 1099;
constexpr int kLivePlay = 13;   // the main machine's state in live play

// The recorded game day to `frames` frames, headless on the virtual clock, under `prefix` with the host
// options `more` added.
bool RunGameDay(int frames, const std::vector<std::string>& prefix, const std::vector<std::string>& more)
{
    const std::string cards = treepaths::FromProgram("game-day-cards");
    std::vector<std::string> words = prefix;
    const std::vector<std::string> game = {treepaths::GameProgram(), "--frames", std::to_string(frames),
                                           "--virtual-clock", "--disc", treepaths::SampleDisc(), "--cards", cards,
                                           "--debug-option",
                                           "skip_startup_movies=1", "--debug-option", "enable_development_menu=1",
                                           "--replay-input", treepaths::SampleDisc() + "/../input/game_day.padlog"};
    words.insert(words.end(), game.begin(), game.end());
    words.insert(words.end(), more.begin(), more.end());
    return bench::RunProgram(words, "");
}

// The median UI-host time (seconds) of the game day's measured frames; negative, with why in `why`, when the
// game could not run or its record holds too few of them.
double GameDayHudSeconds(std::string* why)
{
    const std::string costs = treepaths::FromProgram("game-day-frame-costs.txt");
    if (!RunGameDay(int(kDayLastFrame), {}, {"--frame-costs", costs})) {
        *why = "the game did not run the game day to its frame limit (build `game` and `sample_disc`)";
        return -1.0;
    }
    std::FILE* file = std::fopen(costs.c_str(), "r");
    if (!file) {
        *why = "the game wrote no frame-cost record";
        return -1.0;
    }
    std::vector<double> hud;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned frame = 0;
        int state = 0;
        double drawing = 0, raster = 0, whole = 0, uiHost = 0;
        if (line[0] != '#' &&
            std::sscanf(line, "%u %d %lf %lf %lf %lf", &frame, &state, &drawing, &raster, &whole, &uiHost) == 6 &&
            frame >= kDayFirstFrame && frame <= kDayLastFrame && state == kLivePlay)
            hud.push_back(uiHost * 1e-6);
    }
    std::fclose(file);
    if (hud.size() < (kDayLastFrame - kDayFirstFrame) / 2) {
        *why = "the game day's record holds " + std::to_string(hud.size()) + " frames of live play, too few";
        return -1.0;
    }
    std::nth_element(hud.begin(), hud.begin() + hud.size() / 2, hud.end());
    return hud[hud.size() / 2];
}

void GameDayHud(benchmark::State& state)
{
    for (auto _ : state) {
        std::string why;
        const double seconds = GameDayHudSeconds(&why);
        if (seconds < 0) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations());
    // The whole frames' profile (the UI host's share is the figure; the profile says what else the frames do).
    if (bench::WantsProfile("hud/game-day"))
        bench::NoteProfile("hud/game-day", bench::ProfileRun(&RunGameDay, int(kDayFirstFrame), int(kDayLastFrame)));
}

// Each iteration runs the game for a few seconds: a few repetitions are enough for a median.
BENCHMARK(GameDayHud)
    ->Name("hud/game-day")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
