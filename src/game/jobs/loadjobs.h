// Load jobs: the long loads that the game states hand to the Background worker so that the Application
// thread keeps drawing (usually a loading screen) while they run.
//
// One job is in flight at a time. Every posting function clears the shared done flag and queues its job on
// the worker; the job sets the flag when it has finished. A state polls the flag from its Update
// (`PollLoadJob`: a 16 ms wait, then the flag) and posts its next job only after the previous one reported
// done. The flag is set at program start, so a poll before any post passes.
//
// The flag is written on the Background thread and read on the Application thread: the job's store is a
// release and the poll's load an acquire, so a state that sees the flag set also sees everything the job
// wrote. A post the worker refuses (no worker, or one not started) runs nothing and leaves the flag set, so
// no state waits for a job that will never come; the posting function answers false and logs it.
//
// The game flow sits above this folder: the default-neighbourhood load, which is the game flow's operation,
// is reached through a hook the game flow installs (`LoadJobs::SetHooks`). Without the hook that job does
// nothing but finish.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/e_types.h"

class CAKTarget;

// The job done flag: true at program start, cleared by every post, set by the job when it has finished.
extern std::atomic<bool> LoadJobDone;

namespace LoadJobs {

constexpr u32 kPollMilliseconds = 16;

// What the jobs reach of the layers above.
struct Hooks {
    void (*loadDefaultNeighborhood)();    // the game flow's load of the default neighbourhood
};
void SetHooks(const Hooks& hooks);
const Hooks& GetHooks();

bool IsDone();                            // the done flag, read with acquire
// The polling pattern of the states: waits 16 ms (the Background thread runs meanwhile), then reads the flag.
bool PollLoadJob();

// ---- Posting functions: each clears the flag and queues its job; false when the worker refused ----------
bool PostLoadDefaultNeighborhood();       // the pre-game state
bool PostLoadHouse();                     // the live-mode start and the change of house
bool PostBuildLot();                      // the live-mode start and the change of house
bool PostFlushLoader();                   // the live-mode start
bool PostCreateLotLevel();                // the live-mode start and the change of house
// The create-a-character states (development entry 0) and the developer entry (1); the states set the UI
// variable "CAK_mode" first, which the screen reads.
bool PostCreateCakScreen(u32 developmentEntry);
bool PostStartSimulator();                // the main menu's entry, while the simulator does not run yet
// A job of a caller's own with its argument (the memory-card flows' load and save); the job sets the flag
// last (`FinishJob`).
bool PostJob(void (*job)(uintptr_t argument), uintptr_t argument, const char* name);
void FinishJob();                         // sets the flag with release: what the job wrote is seen with it

// ---- The jobs themselves (Background thread); each sets the flag last -------------------------------------
void LoadDefaultNeighborhoodJob();
// The neighbourhood loads the current house of the neighbourhood file into the registry's current lot,
// with the registry's house-load flag.
void LoadHouseJob();
void BuildLotJob();                       // the registry's lot level is built
void FlushLoaderJob();                    // returns once every queued resource load has run
void CreateLotLevelJob();                 // the registry's lot level for its current lot
// The create-a-character screen with the flag given to the last PostCreateCakScreen, into the screen slot
// when that slot is empty (a screen already there is kept); the whole construction holds the UI host's lock.
void CreateCakScreenJob();
void RegistryHookJob();                   // nothing to do but finish
// The registry's start: the game-wide objects of play and the simulator's start-up.
void StartSimulatorJob();

// ---- Not a job: live play's music (the sound controller's mode 1) and the game's sound resumed ----------
void StartLiveMusic();

// ---- The game flow's create-a-character screen slot, which the create job fills ---------------------------
CAKTarget* GetCakScreen();
CAKTarget* CreateCakScreen(u32 developmentEntry);   // made when the slot is empty; the slot's screen
void       DeleteCakScreen();             // the screen deleted and the slot cleared

void Reset();                             // as at program start: the flag set, no screen

} // namespace LoadJobs
