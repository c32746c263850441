// The cursor tools' helpers over the drawn models of objects, with the real object manager and object models:
// the models of an object, the owners of the models highlighted for a player, and the invalid-placement look
// put on and taken off an object with what is stacked on it.
#include "../../objectmodels/objectmodel_fixture.h"

#include "interactors/world/interactorobjects.h"
#include "objectmodels/objectmanager.h"

namespace interactormodels_test {

using namespace objmodeltest;

class InteractorModelsTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        manager = std::make_unique<EIObjectMan>(lot.get());
    }
    void TearDown() override
    {
        manager->RemoveAllFromLevel(level);
        manager.reset();
        ObjectModelTest::TearDown();
    }
    // An object on tile (x, 3) with a model the manager made and shows as its presentation.
    IKinsObjectModel* Modelled(s32 id, s32 x)
    {
        GraphicsSpec spec;
        spec.states = {State(kModelA, 0)};
        RecordingObject* object = Object(id, spec);
        if (!object)
            return nullptr;
        object->AddSlot(1, 0);
        object->PlaceAt(Centre(x, 3), 1, nullptr, -1);
        return manager->AddObject(object, level);
    }
    std::unique_ptr<EIObjectMan> manager;
};

TEST_F(InteractorModelsTest, TheOwnersOfTheModelsHighlightedForAPlayerAreCollectedInTheManagersOrder)
{
    const u32 flags[4] = {0x1, 0x8, 0x9, 0x4};
    for (s32 i = 0; i < 4; ++i) {
        IKinsObjectModel* model = Modelled(2 + i, 2 + i);
        ASSERT_NE(model, nullptr);
        model->SetDisplayFlags(flags[i]);
    }
    std::vector<s16> ids = {77};
    InteractorUtil::CollectFlaggedObjectIds(&ids, 0);
    EXPECT_EQ(ids, (std::vector<s16>{2, 4})) << "bit 1: player 0's highlight; the list emptied first";
    InteractorUtil::CollectFlaggedObjectIds(&ids, 1);
    EXPECT_EQ(ids, (std::vector<s16>{3, 4})) << "bit 8: player 1's";
    InteractorUtil::CollectFlaggedObjectIds(&ids, 5);
    EXPECT_EQ(ids, (std::vector<s16>{3, 4})) << "any nonzero asks for bit 8";
}

TEST_F(InteractorModelsTest, TheInvalidLookGoesOnAndOffTheObjectAndWhatIsStackedInItsFirstSlot)
{
    IKinsObjectModel* table = Modelled(2, 4);
    IKinsObjectModel* tray = Modelled(3, 6);
    IKinsObjectModel* cup = Modelled(4, 8);
    IKinsObjectModel* apart = Modelled(5, 10);
    ASSERT_TRUE(table && tray && cup && apart);
    WorldObjectImpl* tableObject = module.GetObjectById(2);
    ASSERT_EQ(tableObject->GetPresentationInstance(), table);
    tableObject->GetContainerSlot(0)->occupant = 3;                 // the tray on the table,
    module.GetObjectById(3)->GetContainerSlot(0)->occupant = 4;     // the cup on the tray
    for (IKinsObjectModel* model : {table, tray, cup, apart})
        model->SetDisplayFlags(0x1);

    InteractorUtil::SetObjectModelsState(tableObject, false);
    for (IKinsObjectModel* model : {table, tray, cup})
        EXPECT_EQ(model->GetDisplayFlags(), 0x5u) << "the invalid look on, the highlight kept";
    EXPECT_EQ(apart->GetDisplayFlags(), 0x1u) << "an object not stacked there";
    InteractorUtil::SetObjectModelsState(tableObject, true);
    for (IKinsObjectModel* model : {table, tray, cup})
        EXPECT_EQ(model->GetDisplayFlags(), 0x1u);

    module.GetObjectById(4)->GetContainerSlot(0)->occupant = 2;     // a stack that loops back
    InteractorUtil::SetObjectModelsState(tableObject, false);
    EXPECT_EQ(cup->GetDisplayFlags(), 0x5u) << "a looping stack ends";
    module.GetObjectById(4)->GetContainerSlot(0)->occupant = 0;

    std::vector<IKinInstance*> list = {tray};
    InteractorUtil::CollectObjectModels(tableObject, &list);
    InteractorUtil::CollectObjectModels(tableObject, &list);
    InteractorUtil::CollectObjectModels(module.GetObjectById(3), &list);
    EXPECT_EQ(list, (std::vector<IKinInstance*>{tray, table})) << "each model once";
    InteractorUtil::CollectObjectModels(nullptr, &list);
    EXPECT_EQ(list.size(), 2u);
    InteractorUtil::SetObjectModelsState(nullptr, false);
}

}  // namespace interactormodels_test
