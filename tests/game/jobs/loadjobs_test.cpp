// Load jobs: the done flag, posting to the Background worker, each job's work, and a refused post.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "jobs/loadjobs.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighborhood.h"
#include "ui/base/uidb.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/host/jotviewer.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"
#include "threads/e_backgroundworker.h"

namespace loadjobs_test {

// What the installed hook saw, in order. The job's thread appends to it without a lock, so a test
// may read it only before the worker gets to run or after the job is reported done.
std::vector<std::string> gTrace;

// Serves as the load hook. It notes the thread it was called on, and having no worker at all
// counts as "other".
void RecordThread()
{
    gTrace.push_back(gBackgroundWorker && gBackgroundWorker->IsWorkerThread() ? "worker" : "other");
}

// The done flag, the hooks, the create-a-character slot and the registry's lot are shared by the
// whole program. They are therefore reset both before a case, against what ran earlier, and after
// it, for what runs next.
class LoadJobsTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        // The worker in use before the case is remembered, since a case puts its own worker or
        // none in its place; TearDown puts it back.
        mProgramWorker = gBackgroundWorker;
        gTrace.clear();
        LoadJobs::Reset();
        LoadJobs::SetHooks({});
        gTheGameRegistry.DestroyLotLevel();
        gTheGameRegistry.SetCurrentLot(-1);
        gTheGameRegistry.GetPlayWords().Reset();
    }
    void TearDown() override
    {
        if (mWorker) {
            // The worker is stopped before it is deleted and before the lot level is destroyed, so
            // no job is still running on either of them.
            mWorker->Stop();
            delete mWorker;
        }
        gBackgroundWorker = mProgramWorker;
        LoadJobs::Reset();
        LoadJobs::SetHooks({});
        gTheGameRegistry.DestroyLotLevel();
        gTheGameRegistry.SetCurrentLot(-1);
        gTheGameRegistry.GetPlayWords().Reset();
        heaptest::WithMainHeap::TearDown();
    }
    void StartWorker()
    {
        mWorker = new EBackgroundWorker();
        ASSERT_EQ(mWorker->Start(), 1);
    }
    // Polls as the states do until the job reports done; false when it did not within `frames` polls.
    static bool WaitForJob(int frames = 8)
    {
        // The loop does not sleep itself. The worker runs below this thread, so it is the poll
        // that has to give it time; a job that cannot finish uses up all the polls and the answer
        // is false.
        for (int i = 0; i < frames; ++i)
            if (LoadJobs::PollLoadJob())
                return true;
        return false;
    }

    EBackgroundWorker* mWorker = nullptr;
    EBackgroundWorker* mProgramWorker = nullptr;   // the program's own worker, never started in tests
};

TEST_F(LoadJobsTest, TheFlagIsSetBeforeAnyPostSoTheFirstPollPasses)
{
    EXPECT_TRUE(LoadJobDone.load());
    EXPECT_TRUE(LoadJobs::PollLoadJob());
}

// The post returns at once with the flag cleared, and the job runs only when this thread starts to
// wait. The lot number 5 is set before the post and comes back as the house number of the lot
// level the job made.
TEST_F(LoadJobsTest, APostClearsTheFlagAndTheJobRunsOnTheBackgroundThreadWhileTheStateWaits)
{
    StartWorker();
    gTheGameRegistry.SetCurrentLot(5);
    ASSERT_TRUE(LoadJobs::PostCreateLotLevel());
    EXPECT_FALSE(LoadJobs::IsDone()) << "the worker runs below the Application thread";
    EXPECT_EQ(gTheGameRegistry.GetLotLevel(), nullptr) << "nothing ran yet";
    ASSERT_TRUE(WaitForJob());
    ASSERT_NE(gTheGameRegistry.GetLotLevel(), nullptr);
    EXPECT_EQ(gTheGameRegistry.GetLotLevel()->GetHouseNumber(), 5) << "the lot level of the registry's current lot";
}

TEST_F(LoadJobsTest, TheDefaultNeighbourhoodJobRunsTheInstalledLoadOnTheWorker)
{
    StartWorker();
    LoadJobs::SetHooks({RecordThread});
    ASSERT_TRUE(LoadJobs::PostLoadDefaultNeighborhood());
    EXPECT_TRUE(gTrace.empty());
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(gTrace, (std::vector<std::string>{"worker"}));
}

// A post can be refused for want of a worker or because the worker was never started. In both
// cases it returns false and the flag reads done, so a state that ignores the result still gets
// past its poll.
TEST_F(LoadJobsTest, APostTheWorkerRefusesRunsNothingAndLeavesTheFlagSet)
{
    gBackgroundWorker = nullptr;
    LoadJobs::SetHooks({RecordThread});
    EXPECT_FALSE(LoadJobs::PostLoadDefaultNeighborhood());
    EXPECT_TRUE(LoadJobs::IsDone()) << "a state polling for it would otherwise wait for ever";
    EXPECT_TRUE(gTrace.empty());

    // This worker is a local that is never given to mWorker, so TearDown does not stop or delete
    // it and only puts the earlier worker back.
    EBackgroundWorker stopped;   // made but never started
    EXPECT_FALSE(LoadJobs::PostCreateLotLevel());
    EXPECT_TRUE(LoadJobs::IsDone());
    EXPECT_EQ(gTheGameRegistry.GetLotLevel(), nullptr);
}

// The test holds the UI host's lock while the job is posted, as the UI update would. Four polls
// pass without the job finishing and the slot stays empty; once the lock is released the job
// completes.
TEST_F(LoadJobsTest, TheCreateJobWaitsForTheUIHostsLockAndHoldsItWhileItBuilds)
{
    StartWorker();
    UIDB::Create();
    JotViewer* host = JotViewer::Create();
    host->GetLock().Lock();   // the Application thread inside the UI update
    ASSERT_TRUE(LoadJobs::PostCreateCakScreen(0));
    EXPECT_FALSE(WaitForJob(4)) << "the construction waits for the UI update to end";
    EXPECT_EQ(LoadJobs::GetCakScreen(), nullptr);
    host->GetLock().Unlock();
    ASSERT_TRUE(WaitForJob());
    ASSERT_NE(LoadJobs::GetCakScreen(), nullptr);
    // A successful try shows that the job released the lock, but it also takes it, so it has to be
    // unlocked again before the host is destroyed.
    EXPECT_EQ(host->GetLock().TryLock(), 1) << "and gave the lock back";
    host->GetLock().Unlock();
    // Taken down in the reverse of the order in which they were made: screen, viewer, database.
    LoadJobs::DeleteCakScreen();
    JotViewer::Destroy();
    UIDB::Destroy();
}

// The job makes a screen only when the slot is empty. The argument of the post picks the entry: 0
// gives a screen with a light rig, 1 gives one without. It has no effect on a screen that is
// already there.
TEST_F(LoadJobsTest, TheCreateJobFillsAnEmptyScreenSlotOnlyOnce)
{
    StartWorker();
    UIDB::Create();
    // Set before the post, because the job reads the mode while it builds the screen on the other
    // thread.
    UIDB::SetInt("CAK_mode", 3);
    ASSERT_TRUE(LoadJobs::PostCreateCakScreen(0));
    ASSERT_TRUE(WaitForJob());
    CAKTarget* first = LoadJobs::GetCakScreen();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMode(), 3) << "the mode comes from \"CAK_mode\"";
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_NE(first->lightRig, nullptr) << "the normal entry makes the light rig";

    ASSERT_TRUE(LoadJobs::PostCreateCakScreen(1));
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(LoadJobs::GetCakScreen(), first) << "a screen already in the slot is kept";

    // The slot must be emptied for the second entry to be seen at all; otherwise the job would
    // again keep the first screen.
    LoadJobs::DeleteCakScreen();
    EXPECT_EQ(LoadJobs::GetCakScreen(), nullptr);
    ASSERT_TRUE(LoadJobs::PostCreateCakScreen(1));
    ASSERT_TRUE(WaitForJob());
    ASSERT_NE(LoadJobs::GetCakScreen(), nullptr);
    EXPECT_EQ(LoadJobs::GetCakScreen()->lightRig, nullptr) << "the development entry has no light rig";
    LoadJobs::DeleteCakScreen();
    UIDB::Destroy();
}

TEST_F(LoadJobsTest, TheBuildJobBuildsTheRegistrysLotLevelAndFinishesWithoutOne)
{
    StartWorker();
    ASSERT_TRUE(LoadJobs::PostBuildLot());
    ASSERT_TRUE(WaitForJob()) << "no lot level: the job still finishes";

    // Creating the lot level does not load it. The job does that, which is what the loaded flag
    // shows afterwards.
    gTheGameRegistry.CreateLotLevel(2);
    ASSERT_TRUE(LoadJobs::PostBuildLot());
    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(gTheGameRegistry.GetLotLevel()->IsLoaded()) << "the job loaded the lot level's contents";
}

TEST_F(LoadJobsTest, TheHouseJobLoadsTheRegistrysCurrentLotFromTheNeighbourhoodFile)
{
    StartWorker();
    ASSERT_TRUE(LoadJobs::PostLoadHouse());
    ASSERT_TRUE(WaitForJob()) << "no neighbourhood: the job still finishes";

    Neighborhood neighborhood;
    NghResFile file;
    // Both globals point at locals of this case. They are cleared again at its end, before the
    // locals go.
    gNeighborhood = &neighborhood;
    gNghResFile = &file;
    // The registry's current lot picks the house: with 6 here, the file must report house 6 once
    // the job is done.
    gTheGameRegistry.SetCurrentLot(6);
    ASSERT_TRUE(LoadJobs::PostLoadHouse());
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(file.GetCurrentHouse(), 6u) << "the house of the registry's current lot was selected for loading";
    gNeighborhood = nullptr;
    gNghResFile = nullptr;
}

// The first call has no controller and must simply return. The second sets music mode 1 exactly
// once and posts events, so both effects are seen on the recorder.
TEST_F(LoadJobsTest, LiveMusicIsModeOneWithTheGameSoundResumed)
{
    LoadJobs::StartLiveMusic();   // no sound controller: nothing to do
    RecordingSoundController controller;
    gSoundController = &controller;
    LoadJobs::StartLiveMusic();
    EXPECT_EQ(controller.musicModes, (std::vector<s32>{1}));
    EXPECT_FALSE(controller.postedEvents.empty()) << "resuming the game posts its sound events";
    gSoundController = nullptr;
}

} // namespace loadjobs_test
