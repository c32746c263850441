// Load jobs (see jobs/loadjobs.h).
#include "jobs/loadjobs.h"

#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/soundcontroller.h"
#include "sync/e_sync.h"
#include "text/e_log.h"
#include "threads/e_backgroundworker.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/host/jotviewer.h"


// Runs long loads on the Background worker and reports their end through one shared flag. A
// posting function clears the flag and queues a job, the worker runs it, and the job sets the flag
// as its last step, which the polling thread then sees. Since the flag does not say which job
// ended, a new post has to wait until the previous job is done. The create-a-character screen and
// its argument are also kept here, shared between the posting side and the job.
std::atomic<bool> LoadJobDone{true};

namespace LoadJobs {
namespace {

Hooks      sHooks{};
CAKTarget* sCakScreen = nullptr;
// Carries the argument across threads, because the job itself is posted without one.
u32        sCakDevelopment = 0; // the argument of the create-a-character screen job

constexpr s32 kLiveMusicMode = 1;

void Finish() { LoadJobDone.store(true, std::memory_order_release); }

bool Refused(const char* name)
{
    // Nothing will run the job: a waiting state would wait for ever.
    LoadJobDone.store(true, std::memory_order_release);
    ELog("load job %s: the Background worker refused it; nothing was run\n", name);
    return false;
}

// Shared by the jobs without an argument; the name is used only in the log line of a refusal.
bool Post(EBackgroundCall job, const char* name)
{
    // Cleared before queueing: a short job could otherwise finish first, and a later clear would
    // wipe out its signal and leave the poller waiting for ever.
    LoadJobDone.store(false, std::memory_order_release);
    if (gBackgroundWorker && gBackgroundWorker->PostCall(job) == 1)
        return true;
    return Refused(name);
}

} // namespace

void SetHooks(const Hooks& hooks) { sHooks = hooks; }
const Hooks& GetHooks() { return sHooks; }

bool IsDone() { return LoadJobDone.load(std::memory_order_acquire); }

bool PollLoadJob()
{
    // The wait comes before the read, so a call made after the job has finished still spends it.
    ETimedEvent wait;
    wait.Sleep(kPollMilliseconds);
    return IsDone();
}

// ---- Posting -------------------------------------------------------------------------------------------

bool PostLoadDefaultNeighborhood() { return Post(LoadDefaultNeighborhoodJob, "load default neighbourhood"); }
bool PostLoadHouse() { return Post(LoadHouseJob, "load house"); }
bool PostBuildLot() { return Post(BuildLotJob, "build lot"); }
bool PostFlushLoader() { return Post(FlushLoaderJob, "flush loader"); }
bool PostCreateLotLevel() { return Post(CreateLotLevelJob, "create lot level"); }
// Follows the same order as Post, but the caller's job must call FinishJob itself on every path
// out, or polling never ends.
bool PostJob(void (*job)(uintptr_t), uintptr_t argument, const char* name)
{
    LoadJobDone.store(false, std::memory_order_release);
    if (gBackgroundWorker && gBackgroundWorker->PostCall1(job, argument) == 1)
        return true;
    return Refused(name);
}

void FinishJob() { Finish(); }

bool PostStartSimulator() { return Post(StartSimulatorJob, "start simulator"); }

bool PostCreateCakScreen(u32 developmentEntry)
{
    // Stored before the post, so the value is in place when the worker starts the job.
    sCakDevelopment = developmentEntry;
    return Post(CreateCakScreenJob, "create create-a-character screen");
}

// ---- The jobs ------------------------------------------------------------------------------------------

void LoadDefaultNeighborhoodJob()
{
    // An empty hook still leads to Finish, so the waiting state moves on.
    if (sHooks.loadDefaultNeighborhood)
        sHooks.loadDefaultNeighborhood();
    Finish();
}

void LoadHouseJob()
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (neighborhood && gNghResFile) {
        const s32 result = neighborhood->LoadHouse(*gNghResFile, gTheGameRegistry.GetCurrentLot(),
                                                   gTheGameRegistry.GetPlayWords().houseLoadFlag);
        // A failed load is only logged and the flag is set all the same: done means that the job
        // ended, not that the house was loaded.
        if (result != 0)
            ELog("load job load house: lot %d failed with %d\n", gTheGameRegistry.GetCurrentLot(), result);
    }
    Finish();
}

void BuildLotJob()
{
    // The lot level builds its object models, walls, room lights and floors from the loaded house.
    if (LotLevel* level = gTheGameRegistry.GetLotLevel())
        level->Load();
    Finish();
}

void FlushLoaderJob()
{
    if (gResourceLoader)
        gResourceLoader->Flush();
    Finish();
}

void CreateLotLevelJob()
{
    gTheGameRegistry.CreateLotLevel(gTheGameRegistry.GetCurrentLot());
    Finish();
}

void CreateCakScreenJob()
{
    // The Application thread's UI update walks the lists, registries and filters the construction fills
    // (and may block inside it on a resource load): the whole construction holds the UI host's lock.
    JotViewer* host = JotViewer::Get();
    if (host)
        host->GetLock().Lock();
    CreateCakScreen(sCakDevelopment);
    // Released before Finish, so whoever sees the flag set does not find the lock still held by
    // this job.
    if (host)
        host->GetLock().Unlock();
    Finish();
}

void RegistryHookJob() { Finish(); }

void StartSimulatorJob()
{
    gTheGameRegistry.Start();
    Finish();
}

void StartLiveMusic()
{
    if (!gSoundController)
        return;
    gSoundController->SetMusicMode(kLiveMusicMode);
    gSoundController->ResumeGame();
}

CAKTarget* GetCakScreen() { return sCakScreen; }

// The argument counts only when the slot is empty: a call with 1 after one with 0 returns the
// screen built with 0.
CAKTarget* CreateCakScreen(u32 developmentEntry)
{
    if (!sCakScreen)
        sCakScreen = new CAKTarget(developmentEntry);
    return sCakScreen;
}

void DeleteCakScreen()
{
    delete sCakScreen;
    // Clearing the slot lets the next CreateCakScreen build a new screen and makes a second delete
    // harmless.
    sCakScreen = nullptr;
}

// The installed hooks stay in place. The flag is set without waiting for the worker, so no job
// should be in flight.
void Reset()
{
    DeleteCakScreen();
    sCakDevelopment = 0;
    LoadJobDone.store(true, std::memory_order_release);
}

} // namespace LoadJobs
