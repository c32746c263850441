// The genetics screen's parents with the sample disc's body parts and rigs (as their generator writes them from
// their readable sources): a generation builds each parent's body on the Background worker, and the parent's
// portrait, made on the Application thread into the texture of the parent's name, shows that body.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "../../../engine/material/image_texture_support.h"
#include "../../support/cak_stage_loaders.h"
#include "cak_fixture.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "ngc/e_ngcrenderer.h"
#include "resource/e_resourcesets.h"
#include "sdk_raster.h"
#include "sync/e_sync.h"
#include "ui/cak/caksubscreens.h"
#include "tree_paths.h"

namespace caktest {

namespace {

// The genetics screen watched, and the thread of every part look-up made while the job building one of its
// parents' bodies runs (states 1 and 2, the job not done; the portraits are made after it): the look-up is
// where a body finds its parts' models.
CGETarget*               gWatched = nullptr;
std::vector<std::string> gBuildThreads;

u32 WatchPartLookups()
{
    const CGETarget* genetics = gWatched;
    if (genetics && !genetics->JobDone() &&
        (genetics->state == CGETarget::kBuildFather || genetics->state == CGETarget::kBuildMother))
        gBuildThreads.push_back(std::string(gBackgroundWorker && gBackgroundWorker->IsWorkerThread() ? "worker" : "other") +
                                (genetics->state == CGETarget::kBuildFather ? " father" : " mother"));
    return 1u;   // the game's assets, as the stage's bodies are entered
}

// Keeps the worker busy until the test lets it go: a job posted behind it waits.
std::atomic<bool> gHold{false};
void HoldWorker(uintptr_t)
{
    ETimedEvent wait;   // the console's sleep, which lets the other threads run
    while (gHold.load())
        wait.Sleep(1);
}

} // namespace

class CakGeneticsPortrait : public CakMovieTest {
protected:
    void SetUp() override
    {
        CakMovieTest::SetUp();
        CakStageLoaders::GiveHeaps();
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &parts, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadCakStageSource(treepaths::SampleDiscSources(), &stage, &problem)) << problem;
        CakStageLoaders::AddCreateAKin(parts, stage);
        CakStageLoaders::EnterStage(stage);
        CakStageLoaders::EnterBodies(savedHooks);
        CakStageLoaders::EnterRigs();
        WatchLookups();
        gBuildThreads.clear();
        ASSERT_TRUE(worker.Start());
    }
    void TearDown() override
    {
        gHold = false;
        gWatched = nullptr;
        screen.reset();
        worker.Stop();
        SubRasterEnable(false);
        CakStageLoaders::Release(savedHooks);
        CakStageLoaders::RemoveCreateAKin();
        CakMovieTest::TearDown();
    }

    static void WatchLookups()
    {
        KinDescriptionHooks hooks = GetKinDescriptionHooks();
        hooks.gameAssetsInEditor = &WatchPartLookups;
        SetKinDescriptionHooks(hooks);
    }

    sampledisc::BodyPartsSource parts;
    sampledisc::CakStageSource  stage;
    KinDescriptionHooks         savedHooks = GetKinDescriptionHooks();
    OwnWorker                   worker;
};

TEST_F(CakGeneticsPortrait, TheParentsBodiesAreBuiltOnTheWorkerAndTheirPortraitsShowThem)
{
    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    ASSERT_EQ(gNgcRenderer->InitGraphics(), 1);
    SubRasterEnable(true);
    for (u32 id : CGETarget::kParentShaders)
        gShaderSet.AddResource(new ERShader(), id);
    CAKTarget& cak = Make(0);
    ASSERT_NE(cak.genetics->ParentShader(0), nullptr);
    ASSERT_NE(cak.genetics->ParentShader(1), nullptr);
    gWatched = cak.genetics.get();
    cak.genetics->Generate();
    cak.genetics->Update();
    ASSERT_EQ(cak.genetics->state, CGETarget::kBuildFather);
    ETimedEvent wait;
    for (int tries = 0; tries < 5000 && !cak.genetics->JobDone(); ++tries)
        wait.Sleep(1);
    ASSERT_TRUE(cak.genetics->JobDone());
    // A body takes its part models out of the set's table, where the disc would give them again: with no
    // disc behind the sets, they are entered again before the mother's body is built, while the worker is
    // held.
    gHold = true;
    ASSERT_EQ(gBackgroundWorker->PostCall1(&HoldWorker, 0), 1);
    cak.genetics->Update();
    ASSERT_EQ(cak.genetics->state, CGETarget::kBuildMother);
    gWatched = nullptr;   // the test's own loads are not the build's
    CakStageLoaders::EnterBodies(savedHooks);
    WatchLookups();
    gWatched = cak.genetics.get();
    gHold = false;
    for (int frame = 0; frame < 200 && cak.genetics->state != CGETarget::kIdle; ++frame)
        cak.genetics->Update();
    ASSERT_EQ(cak.genetics->state, CGETarget::kIdle);
    gWatched = nullptr;

    // Both parents' builds looked their parts up, every time on the worker.
    for (const char* parent : {"father", "mother"}) {
        EXPECT_GT(std::count(gBuildThreads.begin(), gBuildThreads.end(), std::string("worker ") + parent), 0) << parent;
        EXPECT_EQ(std::count(gBuildThreads.begin(), gBuildThreads.end(), std::string("other ") + parent), 0) << parent;
    }

    // Each portrait: the body's opaque texels over a transparent background (palette entries with alpha 0).
    for (const char* name : CGETarget::kParentNames) {
        ERTexture* texture = EStorableCast<ERTexture>(gTextureSet.FindById(EResourceNameToId(name)));
        ASSERT_NE(texture, nullptr) << name;
        ETexture* image = texture->GetPlatformTexture();
        ASSERT_NE(image, nullptr) << name;
        const std::vector<u32> palette = imagetest::ReadPalette(image);
        const std::vector<u32> texels = imagetest::ReadTexels(image);
        ASSERT_EQ(texels.size(), 128u * 128u) << name;
        size_t opaque = 0;
        for (u32 index : texels)
            if (index < palette.size() && (palette[index] & 0xFFu) != 0)
                ++opaque;
        EXPECT_GT(opaque, texels.size() / 50) << name << ": the parent's body shows";
        EXPECT_LT(opaque, texels.size()) << name << ": around it the background is transparent";
    }
}

} // namespace caktest
