// The lot level and the resource sets: the lot model found by the level's id without a load or a reference,
// and the quick-data purge on the first player's button 0x200.
#include "lot_fixture.h"

#include "input/e_controllermanager.h"
#include "model/e_rmodel.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"

namespace lottest {
namespace lotresources_test {

constexpr u32 kLevelId = 0x4C455645u;

class LotResourcesTest : public LotTest {
protected:
    // A test initialises just the set it needs, the models in one and the quick data in the other,
    // so the loop skips the set that was never initialised.
    void TearDown() override
    {
        LotTest::TearDown();
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gModelSet), static_cast<EResourceSet*>(&gQuickDataSet)}) {
            if (!set->IsInitialised())
                continue;
            // The purge takes the unused resources. The first test never releases its model, so
            // the table is emptied as well before the set shuts down.
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
    }

    // A lot level over a level whose resource id is kLevelId.
    LotLevel* MakeWithId(s32 house)
    {
        // The previous lot level goes before its level is replaced. The id is put on the new level
        // before the lot level is built, since the lot model is looked up by that id.
        lot.reset();
        level = new ERLevel;
        level->SetId(kLevelId);
        lot = std::make_unique<LotLevel>(0.5f, 0.5f, house, level, 1, 1, 1, 0);
        // Gives up the creating reference. From here `level` is a borrowed pointer, good for as
        // long as the lot level holds the level.
        level->Release();
        return lot.get();
    }
};

TEST_F(LotResourcesTest, TheLotModelIsTheResidentModelOfTheLevelsIdTakenWithoutAReference)
{
    gModelSet.Init("models");
    EXPECT_EQ(MakeWithId(8)->GetLotModel(), nullptr) << "nothing resident under the level's id";

    ERModel* model = new ERModel;
    gModelSet.AddResource(model, kLevelId);
    // Counted after the set has taken the model, so that a further reference taken by the lot
    // level would show as a difference.
    const u16 refs = model->GetRefCount();
    LotLevel* l = MakeWithId(8);
    EXPECT_EQ(l->GetLotModel(), model);
    EXPECT_EQ(model->GetRefCount(), refs);
    EXPECT_EQ(gModelSet.GetTable().Count(), 1u) << "no load was requested";
    l->UnloadContents();
    EXPECT_EQ(l->GetLotModel(), nullptr);
}

TEST_F(LotResourcesTest, ANewPressOfButton0x200PurgesUpToThreeUnusedQuickData)
{
    gQuickDataSet.Init("quickdatas");
    ASSERT_NE(gControllerManager, nullptr);
    ASSERT_EQ(gControllerManager->Init(), 1u);
    EPlayerPorts::Assign(0, 0);
    EController* controller = EPlayerPorts::GetController(0);
    ASSERT_NE(controller, nullptr);
    for (u32 id = 1; id <= 5; ++id) {
        EResource* unused = new EResource;
        gQuickDataSet.AddResource(unused, id);
        unused->Release();   // kept by the set, held by nobody
    }
    ASSERT_EQ(gQuickDataSet.GetPurgeCount(), 5u);
    LotLevel* l = Make(8);
    // The rows run in order on the same set and controller, each starting from what the last one
    // left. The first press takes three of the five and leaves 2, holding takes nothing, and the
    // release arms the button again. The second press finds two, fewer than its limit of three,
    // and leaves 0.
    struct Case {
        u32 buttons;
        u32 left;
        const char* what;
    } cases[] = {
        {0x100, 5, "another button"},
        {0x200, 2, "newly pressed"},
        {0x200, 2, "held"},
        {0, 2, "released"},
        {0x200, 0, "pressed again"},
    };
    for (const Case& c : cases) {
        // The controller takes its sample before the lot level updates, so the lot level sees the
        // press in the same pass.
        controller->BeginSample(true);
        controller->UpdateButtons(c.buttons);
        controller->Update();
        l->Update();
        EXPECT_EQ(gQuickDataSet.GetPurgeCount(), c.left) << c.what;
        EXPECT_EQ(gQuickDataSet.GetTable().Count(), c.left) << c.what;
    }
    EXPECT_EQ(controller->GetPressed(kNoFocus), 0x200u) << "the press is left for others";
    controller->BeginSample(true);
    controller->UpdateButtons(0);
    controller->Update();
    EPlayerPorts::Release(0);
}

} // namespace lottest

} // namespace lotresources_test
