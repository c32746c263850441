// Object model instances: the class records, construction, graphic-state look-up, what a graphic change
// rebinds, hiding through field 34 with the effect sets, counter inserts, culling, the attached models, and
// what the object's presentation shows the camera.
#include "objectmodel_fixture.h"

#include <cstring>

#include "io/e_classregistry.h"

namespace objectmodel_test {

using namespace objmodeltest;

TEST_F(ObjectModelTest, TheFiveClassesRegisterInOrderUnderTheObjectModel)
{
    // The registry lists the newest registration first: the five records follow each other, oldest last.
    std::vector<const char*> names;
    // Walks the registry's linked list through next and copies the names out, so that the order
    // can be checked by position.
    for (EClassRecord* record = EClassRecord::GetFirst(); record; record = record->next)
        names.push_back(record->name);
    const char* expected[] = {"IShrubObject", "IKinsCounterTopObject", "IKinsMultiTileObjectModel",
                              "IKinsWallObjectModel", "IKinsObjectModel"};
    // Other classes may sit on either side in the registry, so the block of five is located by the
    // name of its newest member rather than by a fixed position.
    size_t at = 0;
    while (at < names.size() && std::strcmp(names[at], expected[0]) != 0)
        ++at;
    // If the first name is missing, at ends equal to names.size() and this assertion stops the
    // test. It also keeps names[at + i] in range in the loop below.
    ASSERT_LE(at + 5, names.size());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(names[at + i], expected[i]);
    EXPECT_EQ(IKinsObjectModel::sClassRecord.parent, &IKinInstance::sClassRecord);
    for (const EClassRecord* record : {&IKinsWallObjectModel::sClassRecord, &IKinsMultiTileObjectModel::sClassRecord,
                                       &IKinsCounterTopObject::sClassRecord, &IShrubObject::sClassRecord})
        EXPECT_EQ(record->parent, &IKinsObjectModel::sClassRecord) << record->name;
    // The object model's parent must itself lead back to the static model, so all five classes
    // count as static models through the chain of parents.
    EXPECT_TRUE(EClassRecord::IsKindOf(&IKinInstance::sClassRecord, &EIStaticModel::sClassRecord));

    // Made through the registry: a shrub is an object model with the construction state.
    EStorable* made = IShrubObject::sClassRecord.create();
    // The registry returns a storable base pointer to a heap object. The test checks the cast
    // before using it and deletes the object itself.
    IKinsObjectModel* shrub = EStorableCast<IKinsObjectModel>(made);
    ASSERT_NE(shrub, nullptr);
    // Both bits of 0x300 must be set; the mask leaves the other flags free to hold any value.
    EXPECT_EQ(shrub->flags & 0x300u, 0x300u);
    // -1 stands for no graphic applied yet, which keeps it distinct from graphic 0, a valid state
    // number.
    EXPECT_EQ(shrub->graphic, -1);
    EXPECT_EQ(shrub->stateFlags, 0u);
    EXPECT_EQ(shrub->animationState, 0u);
    delete shrub;
}

TEST_F(ObjectModelTest, TheHighlightColoursOfTheTwoViews)
{
    // Rows are views and columns are colour channels. The 1.1 in the second row is above 1, so
    // these values must not be clamped to the 0 to 1 range.
    const f32 expected[2][3] = {{1.0f, 1.0f, 0.65f}, {1.1f, 0.65f, 0.65f}};
    for (int v = 0; v < 2; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(IKinsObjectModel::sHighlightColour[v][c], expected[v][c]) << v << "," << c;
}

TEST_F(ObjectModelTest, AGraphicNumberFindsItsStateByIndexOrByKey)
{
    // The first set starts with key -1 and is expected to go by position: graphic 2 gives record 2
    // although no record there has key 2. The second set starts with a real key and goes by key,
    // with key 7 present twice.
    GraphicsSpec indexed;
    indexed.states = {State(kModelA, -1), State(kModelB, 5), State(kModelA, 9)};
    GraphicsSpec keyed;
    keyed.states = {State(kModelA, 3), State(kModelB, 7), State(kModelA, 7)};
    IKinsObjectModel* byIndex = ModelFor(Object(2, indexed));
    // The owner is set by hand because ModelFor makes the model the object's presentation without
    // attaching it. That gives GetGraphics its object while no state has been applied.
    byIndex->kinOwner = static_cast<WorldObjectImpl*>(module.GetObjectById(2));
    IKinsObjectModel* byKey = ModelFor(Object(3, keyed));
    byKey->kinOwner = static_cast<WorldObjectImpl*>(module.GetObjectById(3));
    // The table below holds references to these two values, so they have to outlive it.
    const ObjectGraphics a = byIndex->GetGraphics(), b = byKey->GetGraphics();
    ASSERT_EQ(a.GetStateCount(), 3u);
    ASSERT_EQ(b.GetStateCount(), 3u);
    const struct {
        IKinsObjectModel* model;
        const ObjectGraphics& graphics;
        s32 graphic;
        u32 index;
    } cases[] = {
        {byIndex, a, 0, 0}, {byIndex, a, 2, 2}, {byIndex, a, 7, 0},  {byIndex, a, 3, 0},
        {byIndex, a, -4, 0}, {byKey, b, 3, 0},  {byKey, b, 7, 1},    {byKey, b, 42, 0},
        {byKey, b, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "graphic " << c.graphic);
        EXPECT_EQ(c.model->FindGraphicState(c.graphic), c.graphics.GetState(c.index));
    }
}

TEST_F(ObjectModelTest, ATypeWithoutStatesFindsNoStateAndItsModelBindsNothing)
{
    // Two ways of having no states: the first graphics record holds address 0 for its array, the
    // second holds an address whose preceding count is zero.
    GraphicsSpec none;
    none.statesPresent = false;
    GraphicsSpec empty;   // an array of no records
    for (const GraphicsSpec* spec : {&none, &empty}) {
        // The objects get different ids because both exist in the module at the same time.
        RecordingObject* object = Object(spec == &none ? 2 : 3, *spec);
        IKinsObjectModel* model = Attached(object, 4, 4, 0);
        EXPECT_EQ(model->FindGraphicState(0), nullptr);
        EXPECT_EQ(model->GetModel(), nullptr);
        EXPECT_EQ(model->graphic, -1) << "nothing was applied";
        // A frame update has to cope with a missing state as well, not just the attach.
        model->Update();
        EXPECT_EQ(model->GetModel(), nullptr);
    }
}

TEST_F(ObjectModelTest, AttachingBindsTheStateOfTheGraphicAndAGraphicChangeRebindsOnlyWhatDiffers)
{
    // The keys equal the positions, so graphic n finds record n by either kind of look-up. Record
    // 0 has a shader target but shader id 0, record 1 swaps kShader for kOtherShader, record 2 has
    // no model, and record 3 changes the model.
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0, 0, 0, kShader, 0), State(kModelA, 1, 0, 0, kShader, kOtherShader),
                   State(0, 2), State(kModelB, 3)};
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 4, 4, 0);
    // No Update has run yet, so this binding comes from the attach alone.
    ASSERT_NE(model->GetModel(), nullptr);
    EXPECT_EQ(model->GetModelId(), kModelA);
    EXPECT_EQ(model->graphic, 0);
    ASSERT_GT(model->GetGroupCount(), 0);
    // With shader id 0 there is no override, and the group keeps the shader that the fixture built
    // the model with.
    EXPECT_EQ(model->GetGroup(0).shader, gShaderSet.GetAndWait(kShader));

    // Only the shader id changes: the same model stays bound, the group draws with the override.
    ERModel* bound = model->GetModel();
    object->SetObjectData(kFieldGraphic, 1);
    model->Update();
    EXPECT_EQ(model->GetModel(), bound);
    EXPECT_EQ(model->shaderId, kOtherShader);
    EXPECT_EQ(model->GetGroup(0).shader, gShaderSet.GetAndWait(kOtherShader));

    // A state with model id 0 keeps the previous model.
    object->SetObjectData(kFieldGraphic, 2);
    model->Update();
    EXPECT_EQ(model->GetModel(), bound);
    EXPECT_EQ(model->graphic, 2);

    // After the state without a model, a state that names a different one must still replace the
    // binding.
    object->SetObjectData(kFieldGraphic, 3);
    model->Update();
    EXPECT_EQ(model->GetModelId(), kModelB);
    EXPECT_EQ(model->direction, 0);
    object->SetObjectData(ObjectData::kFieldDirection, 6);
    model->Update();
    EXPECT_EQ(model->direction, 6) << "the direction is read every frame";
}

TEST_F(ObjectModelTest, ThePresentationShowsTheCameraTheBoundModelAsItsOnePartAtThePlacedDrawMatrix)
{
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0), State(kModelB, 1)};
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 3, 5, 2);
    // This local hides the fixture's list of the same name, which ModelFor fills and TearDown goes
    // through to clear the presentations.
    TreePresentation* shown = object->GetPresentation();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(model->GetModel(), nullptr);
    EXPECT_EQ(shown->GetPart(0), model->GetModel());
    for (u32 slot : {1u, 25u, 26u})
        EXPECT_EQ(shown->GetPart(slot), nullptr) << slot;
    // Comparing pointers shows that the camera gets the model's own matrix, so it follows later
    // changes without being copied.
    ASSERT_EQ(shown->GetTransformMatrix(), model->GetDrawMatrixPointer()) << "the matrix it is drawn with";
    // The translation is in row 3 with the tile axes swapped: tile (3, 5) has its centre at 5.5 in
    // the first component and 3.5 in the second.
    EXPECT_FLOAT_EQ(shown->GetTransformMatrix()->At(3, 0), 5.5f) << "placed on its tile";
    EXPECT_FLOAT_EQ(shown->GetTransformMatrix()->At(3, 1), 3.5f);

    // Another graphic's model is the part from then on.
    object->SetObjectData(kFieldGraphic, 1);
    model->Update();
    EXPECT_EQ(shown->GetPart(0), gModelSet.FindById(kModelB));
}

TEST_F(ObjectModelTest, HidingTheObjectCullsTheModelAndDropsItsEffectsUntilItShowsAgain)
{
    // The two states differ in their animation id: the first has effects alone, the second has
    // effects and an animation, which decides whether showing the object again rebuilds them.
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0, 0x77), State(kModelA, 1, 0x88, 0x99)};
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 4, 4, 0);
    ASSERT_EQ(model->GetEffectSetCount(), 1u);
    EXPECT_EQ(CountedEffects::sLive, 1);
    EXPECT_EQ(model->IsCulled(nullptr), 0);

    object->SetObjectData(kFieldHidden, 1);
    model->Update();
    EXPECT_EQ(model->IsCulled(nullptr), EInstance::kCulled);
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    EXPECT_EQ(CountedEffects::sLive, 0);
    EXPECT_NE(model->stateFlags & IKinsObjectModel::kEffectsSuppressed, 0u);
    model->Update();
    // sBuilt is not lowered when a set is destroyed, so a value of 1 also rules out a set that was
    // built and dropped again within the hidden update.
    EXPECT_EQ(CountedEffects::sBuilt, 1) << "nothing is built while hidden";

    object->SetObjectData(kFieldHidden, 0);
    model->Update();
    EXPECT_EQ(model->IsCulled(nullptr), 0);
    EXPECT_EQ(model->GetEffectSetCount(), 1u) << "rebuilt";
    EXPECT_EQ(model->stateFlags & IKinsObjectModel::kEffectsSuppressed, 0u);

    // A state with an animation: its effects are not rebuilt when the object shows again.
    object->SetObjectData(kFieldGraphic, 1);
    model->Update();
    ASSERT_EQ(model->effectsId, 0x88u);
    object->SetObjectData(kFieldHidden, 1);
    model->Update();
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    object->SetObjectData(kFieldHidden, 0);
    model->Update();
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    EXPECT_NE(model->stateFlags & IKinsObjectModel::kEffectsSuppressed, 0u);
}

TEST_F(ObjectModelTest, ACounterInsertNeverRunsItsOwnUpdate)
{
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0), State(kModelB, 1)};
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 4, 4, 0);
    // The flag is set after attaching, so the model has already bound kModelA and direction 0
    // before its updates are held back.
    model->stateFlags |= IKinsObjectModel::kCounterInsert;
    object->SetObjectData(kFieldGraphic, 1);
    object->SetObjectData(ObjectData::kFieldDirection, 3);
    model->SetCursorFlags(IKinInstance::kDisplayHighlight0);
    // A nonzero frame time is needed here: with zero, the highlight timer could stay at 0 even if
    // the update ran. TearDown restores the saved value.
    EFrameClock::sFrameTime = 0.5f;
    model->Update();
    EXPECT_EQ(model->GetModelId(), kModelA);
    EXPECT_EQ(model->direction, 0);
    EXPECT_EQ(model->GetHighlightTimer(0), 0.0f);
    // The object's fields still hold the new graphic and direction, so the first update after the
    // flag is cleared picks both up.
    model->stateFlags &= ~IKinsObjectModel::kCounterInsert;
    model->Update();
    EXPECT_EQ(model->GetModelId(), kModelB);
    EXPECT_EQ(model->direction, 3);
}

TEST_F(ObjectModelTest, AModelIsCulledWithoutAModelOrWhenItsQueryAnswers)
{
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0)};
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 4, 4, 0);
    EXPECT_EQ(model->IsCulled(nullptr), 0);
    // The query is a plain function with a u32 context. IsOwnerHidden takes the object's id, so
    // the context must be that id and not a pointer.
    model->query = IKinsObjectModel::IsOwnerHidden;
    model->queryContext = u32(object->GetObjectId());
    EXPECT_EQ(model->IsCulled(nullptr), 0);
    // The value 2 shows that hiding is not tied to the value 1. No Update follows, so the cull
    // result comes from asking the query at the time of the call.
    object->SetObjectData(kFieldHidden, 2);
    EXPECT_EQ(IKinsObjectModel::IsOwnerHidden(u32(object->GetObjectId())), 1u);
    EXPECT_EQ(model->IsCulled(nullptr), EInstance::kCulled);
    IKinsObjectModel bare;
    EXPECT_EQ(bare.IsCulled(nullptr), EInstance::kCulled) << "no model bound";
}

TEST_F(ObjectModelTest, ReleasingLevelResourcesTakesTheObjectLightAndEffectsOutOfTheLevel)
{
    GraphicsSpec spec;
    // The last argument is light state 1; together with the light description in the record it
    // gives the model an object light. The 0x77 gives it an effect set to release as well.
    spec.states = {State(kModelA, 0, 0x77, 0, 0, 0, 1)};
    spec.hasLight = true;
    spec.light.innerRadius = 2.0f;
    spec.light.outerRadius = 4.0f;
    RecordingObject* object = Object(2, spec);
    IKinsObjectModel* model = Attached(object, 4, 4, 0);
    ASSERT_NE(model->GetObjectLight(), nullptr);
    // Either sign of membership is accepted: the level contains the light, or the light points to
    // the level.
    EXPECT_TRUE(level->Contains(model->GetObjectLight()) || model->GetObjectLight()->level == level);
    model->ReleaseLevelResources(level);
    EXPECT_EQ(model->GetObjectLight(), nullptr);
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    EXPECT_EQ(CountedEffects::sLive, 0);
}

TEST_F(ObjectModelTest, AttachedModelsTakeTheDisplayFlagsAndAreToldWhenTheModelMoves)
{
    GraphicsSpec spec;
    spec.states = {State(kModelA, 0)};
    RecordingObject* counter = Object(2, spec);
    RecordingObject* sink = Object(3, spec);
    sink->PlaceAt(Centre(6, 6), 1, nullptr, -1);
    IKinsObjectModel* model = Attached(counter, 4, 4, 0);
    // The insert is made directly because ModelFor would put it in the fixture's own list and make
    // it the sink's presentation.
    auto* insert = new IKinsObjectModel();
    insert->AttachToObject(sink, lot.get());
    ASSERT_TRUE(model->AddAttached(insert));
    model->SetCursorFlags(0x9);
    // The flags are set on the counter's model and reach the insert through this separate call.
    model->PropagateDisplayFlags();
    EXPECT_EQ(insert->GetCursorFlags(), 0x9u);

    IKinInstance* base = model;   // the sub-instances are the base's operations
    base->AddSubInstancesToLevel(level);
    EXPECT_EQ(insert->level, level);
    // A light the insert owns, listed for the light grid, leaves the level and its list with the insert.
    auto* light = new EIPortalPointLight();
    // The light is entered in two places, as an instance and in the list keyed by its address, so
    // the checks after the removal look at both.
    level->AddInstance(light);
    level->AddListed(light);
    insert->SetPortalLight(0, light);
    base->RemoveSubInstancesFromLevel(level);
    EXPECT_EQ(insert->level, nullptr);
    EXPECT_EQ(light->GetLevel(), nullptr);
    EXPECT_EQ(level->instanceList.Find(uintptr_t(light)), nullptr) << "still listed for the light grid";

    // Moving the insert's object and then the model re-places the insert.
    sink->PlaceAt(Centre(8, 2), 1, nullptr, -1);
    // The notice goes to the counter's model, which has not moved itself; it must pass it on so
    // that the insert reads its own object's new place. Tile (8, 2) then gives 2.5 and 8.5.
    model->NotifyMoved();
    EMatrix4 m;
    insert->GetMatrix(m);
    EXPECT_FLOAT_EQ(m.At(3, 0), 2.5f);
    EXPECT_FLOAT_EQ(m.At(3, 1), 8.5f);
}

} // namespace objectmodel_test
