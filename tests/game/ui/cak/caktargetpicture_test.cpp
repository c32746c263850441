// The create-a-character screen's 3D part as a picture: the screen built over the sample disc's stage, bodies
// and rigs (as their generator writes them from their readable sources), slot 0 holding the sample's first
// person, drawn through `CAKTarget::Render` on the console frame device and the substitute's pixel pipeline,
// compared with the generator's picture of the same view (tools/reference_cak_stage.py).
#include <gtest/gtest.h>

#include <string>

#include "../../support/cak_stage_loaders.h"
#include "../../support/served_sample_movie.h"
#include "Jot.h"
#include "cak_fixture.h"
#include "data/e_rflash.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "ui/framework/host/jotviewer.h"
#include "tree_paths.h"

namespace caktargetpicture_test {

using caktest::CakStageLoaders;

class CakTargetPictureTest : public caktest::CakTest {
protected:
    void SetUp() override
    {
        CakTest::SetUp();
        // The frame's buffers first, while MainHeap still has room for them whole.
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_EQ(gNgcRenderer->InitGraphics(), 1);
        CakStageLoaders::GiveHeaps();
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadBodyPartsSource(treepaths::SampleDiscSources(), &parts, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadCakStageSource(treepaths::SampleDiscSources(), &stage, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem))
            << problem;
        CakStageLoaders::AddCreateAKin(parts, stage);
        CakStageLoaders::EnterStage(stage);
        CakStageLoaders::EnterBodies(savedHooks);
        CakStageLoaders::EnterRigs();
    }
    void TearDown() override
    {
        screen.reset();
        if (gSystem)
            gSystem->SetCurrentLevel(nullptr);
        CakStageLoaders::Release(savedHooks);
        CakStageLoaders::RemoveCreateAKin();
        CakTest::TearDown();
    }

    KinDescription Person(u32 index) const { return CakStageLoaders::Person(neighborhood, index); }

    // The screen's 3D part drawn through `CAKTarget::Render`, compared with the generator's `reference`.
    static void RenderAndCompare(CAKTarget& target, const char* reference, const char* name)
    {
        CakStageLoaders::DrawAndCompare([&target](ERenderDevice* device) { target.Render(device); }, reference, name);
    }

    // A new person's editor (mode 0) on its main screen, slot 0 editing the sample's first person, the
    // camera at rest on the main screen's view.
    CAKTarget& OpenMainScreenWithFirstPerson()
    {
        CAKTarget& target = Make(0);
        EXPECT_NE(target.lightRig, nullptr) << "the default light rig";
        target.Update();   // the stage starts at the first frame
        target.GoToStartScreen();
        Settle();
        target.GoToScreen(4);
        Settle();
        CakStageLoaders::EnterBodies(savedHooks);
        target.dispatcher.Post(CakEventInitKin(Person(0)));
        for (int frame = 0; frame < 90; ++frame)
            target.Update();
        return target;
    }

    sampledisc::BodyPartsSource    parts;
    sampledisc::CakStageSource     stage;
    sampledisc::NeighborhoodSource neighborhood;
    KinDescriptionHooks            savedHooks = GetKinDescriptionHooks();
};

// The household screen (mode 3) with slot 0 holding the sample's first person and the first option
// highlighted (focus 67: the roommate view, view 9, and its lights): the stage's floor, then slot 0's preview
// posed by its idle on its roommate spot, as the generator draws scene "cak-stage-person". (In the other
// modes every view but the genetics arrangement shows the mirror, and the person stands at the mirror's
// spot: the household screen is where the roommate view shows the person on the floor.)
TEST_F(CakTargetPictureTest, TheHouseholdScreensRoommateViewMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NE(gGXDevice, nullptr);
    shell.record.slots[0].used = 1;
    shell.record.slots[0].description = Person(0);
    CAKTarget& target = Make(3);
    ASSERT_NE(target.lightRig, nullptr) << "the default light rig";
    ASSERT_EQ(target.flags & CAKTarget::kSlotBits, 1u) << "slot 0 alone in use";
    target.Update();   // the stage starts at the first frame
    ASSERT_EQ(target.lightRig->GetView(), 0);
    target.GoToStartScreen();
    Settle();
    ASSERT_EQ(target.currentScreen, 24);
    // Construction took the person (the slot's description, then its body rebuilt); the models it took out
    // of the table are read again, as the disc would give them, and the household screen rebuilds the slot.
    CakStageLoaders::EnterBodies(savedHooks);
    target.RebuildSlotBody();
    // The move waits 0.4 s and takes 1.0 s: 90 frames bring the camera to rest on view 9.
    for (int frame = 0; frame < 90; ++frame)
        target.Update();
    ASSERT_EQ(target.lightRig->GetView(), 9);
    ASSERT_EQ(target.lightRig->GetPublishedLightSet(), 1) << "the roommate lights";
    ASSERT_NE(target.previews[0].GetBody().GetPart(kKinHead), nullptr) << "the person's game-detail parts";
    RenderAndCompare(target, "cak-stage-person-efb", "cak-target-person");
}

// A new person's editor (mode 0) on its main screen (4, focus 9: view 1 and the clothing lights, a wide view:
// the mirror shown), slot 0 editing the sample's first person, who stands on the mirror's spot: the
// reflection (the floor in the mirror view's lights, the person and her shadow) kept to the mirror's outline
// under its darkened glass, then the floor, the mirror's frame and the person with her shadow, as the generator
// draws scene "cak-stage-mirror".
TEST_F(CakTargetPictureTest, TheNewPersonsMainScreenShowsHerInTheMirrorAsTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    CAKTarget& target = OpenMainScreenWithFirstPerson();
    ASSERT_EQ(target.currentScreen, 4);
    ASSERT_TRUE(target.IsWideFocus()) << "focus 9: the mirror shown";
    ASSERT_EQ(target.lightRig->GetView(), 1);
    ASSERT_EQ(target.lightRig->GetPublishedLightSet(), 0) << "the clothing lights";
    CakPreviewScene& preview = target.previews[0];
    EXPECT_FLOAT_EQ(preview.position[0], 0.0f) << "on the mirror's spot";
    EXPECT_FLOAT_EQ(preview.position[1], 0.0f);
    ASSERT_NE(preview.GetBody().GetPart(kKinHead), nullptr) << "the person's game-detail parts";
    ASSERT_NE(preview.GetShadowModel(), nullptr) << "kin.txt's shadow model, shaped";
    RenderAndCompare(target, "cak-stage-mirror-efb", "cak-target-mirror");
}

// The same frame with the main screen's movie (the sample disc's cak_main) drawn over the stage by the UI host
// in the same frame, after `CAKTarget::Render`, as the create-a-character states draw them: the host here has
// no font, so the movie's texts are not drawn (the generator's scene "cak-stage-mirror-screen").
TEST_F(CakTargetPictureTest, TheMainScreensMovieLiesOverItsStageInTheSameFrame)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    CAKTarget& target = OpenMainScreenWithFirstPerson();
    ASSERT_EQ(target.lightRig->GetView(), 1);
    heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
    ERFlash::InstallReader();
    gFlashSet.Init("flashes");
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(
        servedmovie::Serve(treepaths::SampleDiscSources() + "/movies/cak_main.txt", "cak_main", &stage));
    JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
    JotViewer* host = JotViewer::Create();
    host->Start(nullptr);
    host->filtersEnabled = 0;
    host->LoadRootMovie("cak_main", 0);
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked
    EXPECT_NE(JotGetLevel(0), nullptr) << "the screen's movie";
    CakStageLoaders::DrawAndCompare(
        [&](ERenderDevice* device) {
            target.Render(device);
            ERenderDevice* ui = gRenderer->GetDevice(0);
            ASSERT_EQ(ui, device) << "the host draws into the same frame";
            host->Render(ui);
            gRenderer->ReleaseDevice(ui);
        },
        "cak-stage-mirror-screen-efb", "cak-target-mirror-screen");
    host->UnloadRootMovie();
    JotViewer::Destroy();
    gFlashSet.Shutdown();
}

} // namespace caktargetpicture_test
