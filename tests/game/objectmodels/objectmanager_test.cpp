// The object manager over real simulation objects: which model class an object gets, keys, removal, the
// highlight queries, the statistics, portals, and the manager the lot level makes and unloads.
#include "objectmodel_fixture.h"

#include "../../support/anim_player_builders.h"

#include "lot/houserating.h"
#include "objectmodels/objectmanager.h"
#include "scene/e_light.h"
#include "simulator/world/objectcomponents.h"

namespace objectmanager_test {

using namespace objmodeltest;

// Indexes into the s16 words of an object's definition, used as keys in the words given to
// ObjectWith.
constexpr s32 kWordMultiTile = 10, kWordFlags = 91;
constexpr s16 kKindPerson = 2, kKindPortal = 8;

// Runs a manager over the fixture's lot. ObjectWith makes a placed simulation object whose
// definition names graphics in the image. AddObject then makes its model, files it under a key and
// puts it in the level, while CreateModel only makes the model and leaves filing to InsertModel.
class ObjectManagerTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The hedge is recognised by the model id of its first state, so a model has to exist
        // under that id.
        AddModel(IShrubObject::HedgeModelId());
        manager = std::make_unique<EIObjectMan>(lot.get());
    }
    void TearDown() override
    {
        // The models must leave while the level still exists, so this comes before the manager
        // goes and before the base class tears down. The manager can be null here, because one
        // test gives it up early.
        if (manager)
            manager->RemoveAllFromLevel(level);
        manager.reset();
        ObjectModelTest::TearDown();
    }
    GraphicsSpec Graphics(u32 model, u8 wall = 0, u8 counter = 0)
    {
        GraphicsSpec spec;
        spec.states = {State(model, 0)};
        spec.wallMounted = wall;
        spec.counterTop = counter;
        return spec;
    }
    // An object with extra definition words, of a kind and type id, standing on (x, y).
    RecordingObject* ObjectWith(s32 id, const GraphicsSpec& spec, std::map<s32, s16> words = {}, s16 kind = 4,
                                u32 typeId = 0, s32 x = 3, s32 y = 3)
    {
        const u32 address = image->Add(spec);
        // Adding a record changes the image, so the view is taken again to cover it before an
        // object is made.
        view = image->View();
        // The address is split over two 16-bit words: 0x00123456 would give 0x0012 and 0x3456.
        // These two replace any words the caller passed under the same keys.
        words[kWordGraphicsHigh] = s16(address >> 16);
        words[kWordGraphicsLow] = s16(address);
        RecordingObject* object = Make<RecordingObject>(id, words, kind, typeId);
        // The object is placed before a model is made for it, since the model takes its matrix
        // from the object's place. A failed Make gives null, which is passed on for the caller to
        // check.
        if (object)
            object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return object;
    }
    static EMatrix4 MatrixOf(const IKinsObjectModel* model)
    {
        EMatrix4 m;
        model->GetMatrix(m);
        return m;
    }

    std::unique_ptr<EIObjectMan> manager;
};

TEST_F(ObjectManagerTest, TheGraphicDataChoosesTheModelClass)
{
    const u32 hedge = IShrubObject::HedgeModelId();
    GraphicsSpec none;
    none.statesPresent = false;
    // The cases fix the order in which the classes are chosen. Wall-mounted and counter-top both
    // win over multi-tile, multi-tile wins over the hedge, and the plain class is what remains.
    // Type 1988 gets no model although its graphics are in order, and neither does an object whose
    // first state names model 0 or that has no states.
    const struct {
        const char* name;
        GraphicsSpec spec;
        std::map<s32, s16> words;
        u32 typeId;
        const EClassRecord* expected;   // null: no model
    } cases[] = {
        {"the menu marker", Graphics(kModelA), {}, 1988, nullptr},
        {"a first state without a model", Graphics(0), {}, 0, nullptr},
        {"no states", none, {}, 0, nullptr},
        {"plain", Graphics(kModelA), {}, 0, &IKinsObjectModel::sClassRecord},
        {"wall-mounted", Graphics(kModelA, 1), {}, 0, &IKinsWallObjectModel::sClassRecord},
        {"counter-top", Graphics(kModelA, 0, 1), {}, 0, &IKinsCounterTopObject::sClassRecord},
        {"multi-tile", Graphics(kModelA), {{kWordMultiTile, 1}}, 0, &IKinsMultiTileObjectModel::sClassRecord},
        {"multi-tile and wall-mounted", Graphics(kModelA, 1), {{kWordMultiTile, 1}}, 0,
         &IKinsWallObjectModel::sClassRecord},
        {"multi-tile and counter-top", Graphics(kModelA, 0, 1), {{kWordMultiTile, 1}}, 0,
         &IKinsCounterTopObject::sClassRecord},
        {"the hedge", Graphics(hedge), {}, 0, &IShrubObject::sClassRecord},
        {"a multi-tile hedge", Graphics(hedge), {{kWordMultiTile, 1}}, 0, &IKinsMultiTileObjectModel::sClassRecord},
    };
    // Ids run on through the table, so the objects of all the cases exist side by side.
    s32 id = 2;
    for (const auto& c : cases) {
        RecordingObject* object = ObjectWith(id++, c.spec, c.words, 4, c.typeId);
        ASSERT_NE(object, nullptr) << c.name;
        IKinsObjectModel* model = manager->AddObject(object, level);
        if (!c.expected) {
            EXPECT_EQ(model, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(model, nullptr) << c.name;
        // Class records are compared by address, so this asks for the exact class; a model of a
        // derived class would fail.
        EXPECT_EQ(model->GetClassRecord(), c.expected) << c.name;
        EXPECT_EQ(model->GetOwnerObject(), object) << c.name;
        EXPECT_EQ(model->lotLevel, lot.get()) << c.name;
        EXPECT_EQ(model->GetLevel(), level) << c.name;
        // The link works both ways: the model knows its owner, and the owner hands out the model.
        EXPECT_EQ(object->GetPresentationInstance(), model) << c.name << ": the object finds its model";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(model) % 16, 0u) << c.name;
    }
}

TEST_F(ObjectManagerTest, KeysAreNeverReusedAndRemovingAModelNotFiledStillDestroysIt)
{
    IKinsObjectModel* a = manager->AddObject(ObjectWith(2, Graphics(kModelA)), level);
    IKinsObjectModel* b = manager->AddObject(ObjectWith(3, Graphics(kModelA)), level);
    ASSERT_TRUE(a && b);
    // Keys start at 0 and go up by one with each model filed, whatever is removed in between.
    EXPECT_EQ(manager->FindKey(a), 0);
    EXPECT_EQ(manager->FindKey(b), 1);
    manager->RemoveModel(a);
    EXPECT_EQ(manager->FindKey(a), -1);
    EXPECT_EQ(manager->GetCount(), 1u);
    IKinsObjectModel* c = manager->AddObject(ObjectWith(4, Graphics(kModelA)), level);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(manager->FindKey(c), 2) << "key 0 is free again but never reused";
    EXPECT_EQ(manager->FindByKey(2), c);
    EXPECT_EQ(manager->FindByKey(0), nullptr);

    // A model with an effect set that was never filed: removing it destroys it (its effects go with it).
    GraphicsSpec effects;
    effects.states = {State(kModelA, 0, 0x77)};
    // CreateModel doesn't file the model, so it has no key and doesn't count, and nothing but
    // RemoveModel would destroy it here.
    IKinsObjectModel* loose = manager->CreateModel(ObjectWith(5, effects));
    ASSERT_NE(loose, nullptr);
    // The counter holds the effect objects alive; it is 1 because this state names an effect set,
    // which the earlier models' states don't.
    EXPECT_EQ(CountedEffects::sLive, 1);
    EXPECT_EQ(manager->FindKey(loose), -1);
    manager->RemoveModel(loose);
    EXPECT_EQ(CountedEffects::sLive, 0);
    // Still b and c: the loose model was never part of the count.
    EXPECT_EQ(manager->GetCount(), 2u);
}

TEST_F(ObjectManagerTest, HighlightQueriesUseEachPlayersBits)
{
    IKinsObjectModel* models[4];
    // Bit 0x1 is player 0's highlight and 0x8 player 1's. The third model has both and 0x20 as
    // well, 0x29 in all; the fourth has only 0x4, which neither query collects.
    const u32 flags[4] = {0x1, 0x8, 0x9 | 0x20, 0x4};
    for (s32 i = 0; i < 4; ++i) {
        models[i] = manager->AddObject(ObjectWith(2 + i, Graphics(kModelA)), level);
        ASSERT_NE(models[i], nullptr);
        models[i]->SetCursorFlags(flags[i]);
    }
    std::vector<EInstance*> zero, one, two;
    manager->CollectHighlighted(0, zero);
    manager->CollectHighlighted(1, one);
    manager->CollectHighlighted(2, two);
    // The models come out in the order they were filed.
    EXPECT_EQ(zero, (std::vector<EInstance*>{models[0], models[2]}));
    EXPECT_EQ(one, (std::vector<EInstance*>{models[1], models[2]}));
    EXPECT_EQ(two, one) << "any other player collects by bit 0x8";

    // The order of the three calls matters. Player 2 comes first, while all the bits are still
    // set, to show that it changes nothing. Player 1 then takes 0x8 and 0x20 from 0x29 and leaves
    // 0x1, and player 0 clears that along with the fourth model's 0x4.
    manager->ClearHighlight(2);
    EXPECT_EQ(models[2]->GetCursorFlags(), 0x29u) << "other players clear nothing";
    manager->ClearHighlight(1);
    EXPECT_EQ(models[1]->GetCursorFlags(), 0u);
    EXPECT_EQ(models[2]->GetCursorFlags(), 0x1u) << "0x8 and 0x20 cleared";
    manager->ClearHighlight(0);
    EXPECT_EQ(models[0]->GetCursorFlags(), 0u);
    EXPECT_EQ(models[2]->GetCursorFlags(), 0u);
    EXPECT_EQ(models[3]->GetCursorFlags(), 0u) << "0x4 cleared for player 0";

    // Clearing the highlights touches only the flags: all four models are still filed.
    std::vector<EInstance*> all;
    manager->CollectAll(all);
    EXPECT_EQ(all, (std::vector<EInstance*>{models[0], models[1], models[2], models[3]}));
}

TEST_F(ObjectManagerTest, NotifyAllMovedReplacesEveryModelButThoseOfPersons)
{
    RecordingObject* chair = ObjectWith(2, Graphics(kModelA));
    RecordingObject* person = ObjectWith(3, Graphics(kModelA), {}, kKindPerson);
    ASSERT_TRUE(chair && person);
    ASSERT_TRUE(person->IsPerson());
    IKinsObjectModel* chairModel = manager->AddObject(chair, level);
    IKinsObjectModel* personModel = manager->CreateModel(person);
    // The person's model is made and filed in two steps, without AddObject, so it is in the
    // manager's list when everything is placed again.
    ASSERT_TRUE(chairModel && personModel);
    ASSERT_TRUE(manager->InsertModel(personModel));
    // Both objects move from tile (3, 3) to (6, 7), so the only difference left between them is
    // that one is a person.
    chair->PlaceAt(Centre(6, 7), 1, nullptr, -1);
    person->PlaceAt(Centre(6, 7), 1, nullptr, -1);
    manager->NotifyAllMoved();
    // Row 3 of the matrix holds the position. The centre of tile (6, 7) is (6.5, 7.5), and with
    // the axes exchanged x is 7.5 and y is 6.5. The person's model still has the 3.5 of its first
    // tile.
    EXPECT_FLOAT_EQ(MatrixOf(chairModel).At(3, 0), 7.5f);
    EXPECT_FLOAT_EQ(MatrixOf(chairModel).At(3, 1), 6.5f);
    EXPECT_FLOAT_EQ(MatrixOf(personModel).At(3, 0), 3.5f) << "the person's model stays";
}

TEST_F(ObjectManagerTest, StatisticsSkipPersonsTheFirstFifteenFlaggedObjectsAndType1079)
{
    s32 id = 2;
    // All sixteen carry flag 0x10. The first fifteen are passed over, so 16 - 15 = 1 is counted.
    for (s32 i = 0; i < 16; ++i)
        ASSERT_NE(manager->AddObject(ObjectWith(id++, Graphics(kModelA), {{kWordFlags, 0x10}}), level), nullptr);
    // The results start at -1, which no statistic can give, so one that is never written would
    // show.
    f32 distinct = -1.0f, objects = -1.0f, weighted = -1.0f, size = -1.0f;
    manager->ComputeModelStats(&distinct, &objects, &weighted, &size);
    EXPECT_EQ(objects, 1.0f) << "the sixteenth flagged object counts";
    EXPECT_EQ(weighted, 1.0f) << "no skeleton: weight 1";
    EXPECT_EQ(distinct, 1.0f);
    const f32 sizeA = f32(gModelSet.FindById(kModelA)->GetSize());
    // The size adds up distinct models, not objects.
    EXPECT_EQ(size, sizeA);

    ASSERT_NE(manager->AddObject(ObjectWith(id++, Graphics(kModelB)), level), nullptr);
    ASSERT_NE(manager->AddObject(ObjectWith(id++, Graphics(kModelB), {}, 4, 1079), level), nullptr);
    // The person and the object of type 1079 use kModelB, which the object before them has already
    // brought in. Only the object count can show that they were skipped; the distinct count would
    // be 2 either way.
    IKinsObjectModel* personModel = manager->CreateModel(ObjectWith(id++, Graphics(kModelB), {}, kKindPerson));
    ASSERT_TRUE(personModel && manager->InsertModel(personModel));
    manager->ComputeModelStats(&distinct, &objects, &weighted, &size);
    EXPECT_EQ(objects, 2.0f) << "type 1079 and the person are not counted";
    EXPECT_EQ(distinct, 2.0f);
    EXPECT_EQ(size, sizeA + f32(gModelSet.FindById(kModelB)->GetSize()));
}

TEST_F(ObjectManagerTest, AModelPosedByASkeletonWeighsOneAndItsBonesOverSixAndThreeQuarters)
{
    // A real skeleton of 27 bones in a chain, in the characters set, named by the type's graphics.
    heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
    animtest::Resources skeletons(false);
    constexpr u32 kSkeleton = 0xC27;
    std::vector<animtest::BoneSpec> bones;
    // Each bone names the one before it as its parent; bone 0 gets -1 and so becomes the root.
    for (s32 i = 0; i < 27; ++i)
        bones.push_back({i - 1, {0.0f, 0.0f, f32(i) * 0.1f}});
    ASSERT_NE(skeletons.Character(kSkeleton, bones), nullptr);
    GraphicsSpec posed = Graphics(kModelA);
    posed.skeleton = kSkeleton;

    IKinsObjectModel* skinned = manager->AddObject(ObjectWith(2, posed), level);
    ASSERT_NE(skinned, nullptr);
    // The weight depends on the bone count, so the skeleton has to be found and in use before the
    // statistics are worth checking.
    ASSERT_EQ(skinned->animPlayer.GetBoneCount(), 27u);
    f32 distinct = -1.0f, objects = -1.0f, weighted = -1.0f, size = -1.0f;
    manager->ComputeModelStats(&distinct, &objects, &weighted, &size);
    EXPECT_EQ(objects, 1.0f);
    EXPECT_FLOAT_EQ(weighted, 5.0f) << "1 + 27 / 6.75";

    // A second object of the same model without a skeleton weighs 1; one model resource, counted once.
    ASSERT_NE(manager->AddObject(ObjectWith(3, Graphics(kModelA)), level), nullptr);
    manager->ComputeModelStats(&distinct, &objects, &weighted, &size);
    EXPECT_EQ(objects, 2.0f);
    // 5 for the skinned object and 1 for the plain one.
    EXPECT_FLOAT_EQ(weighted, 6.0f);
    EXPECT_EQ(distinct, 1.0f);
    // The models pose by a skeleton that lives in this test's local resources. TearDown would
    // remove them too late, after those are gone.
    manager->RemoveAllFromLevel(level);
}

TEST_F(ObjectManagerTest, APortalsLightsAreItsTwoAttachmentsDetachedAsItsOwnerGoes)
{
    RecordingObject* door = ObjectWith(2, Graphics(kModelA), {}, kKindPortal);
    ASSERT_NE(door, nullptr);
    // The object keeps a pointer to the facet, so it must not live on the stack of a test that
    // could end early; static storage keeps it valid.
    static ObjectFacet facet;
    facet.owner = door;
    facet.iface = door;
    // The entry is in place before the manager makes the door's model, and it is taken out again
    // at the end of the test.
    ObjectComponents::SetEntry(*door, ObjectComponents::kLotModelWord, &facet);
    IKinsObjectModel* model = manager->AddObject(door, level);
    ASSERT_NE(model, nullptr);
    // The attachments are read through the base class, which knows them only by index: side 0 and
    // side 1.
    IKinInstance* instance = model;
    for (u32 side = 0; side < 2; ++side)
        EXPECT_EQ(instance->GetAttachment(side), static_cast<EInstance*>(model->GetPortalLight(side))) << side;

    // Detaching takes the lights out of the level and its list but doesn't destroy them, so the
    // pointers can still be followed in the loop below. They go when the model does.
    instance->DetachAttachments(level);
    for (u32 side = 0; side < 2; ++side) {
        EInstance* light = instance->GetAttachment(side);
        ASSERT_NE(light, nullptr) << side << ": still the model's until it goes";
        EXPECT_FALSE(level->Contains(light)) << side;
        EXPECT_EQ(level->instanceList.Find(uintptr_t(light)), nullptr) << side << ": off the light grid's list";
    }
    EXPECT_TRUE(level->Contains(model)) << "detaching leaves the model where it is";
    manager->RemoveAllFromLevel(level);
    ObjectComponents::SetEntry(*door, ObjectComponents::kLotModelWord, nullptr);
}

TEST_F(ObjectManagerTest, APortalGetsTwoPortalLightsAndItsReservedWord)
{
    RecordingObject* door = ObjectWith(2, Graphics(kModelA), {}, kKindPortal);
    ASSERT_NE(door, nullptr);
    static ObjectFacet facet;
    facet.owner = door;
    facet.iface = door;
    ObjectComponents::SetEntry(*door, ObjectComponents::kLotModelWord, &facet);
    // Being of the portal kind isn't enough: a type flag can rule the object out. This makes sure
    // that the door qualifies before its lights are looked for.
    ASSERT_TRUE(door->IsPortalWithoutTypeFlag15());
    IKinsObjectModel* model = manager->AddObject(door, level);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->reservedA, 1u);
    for (u32 side = 0; side < 2; ++side) {
        ASSERT_NE(model->GetPortalLight(side), nullptr) << side;
        EXPECT_EQ(model->GetPortalLight(side)->side, side);
        // Each light points back at its model and knows its side, 0 or 1.
        EXPECT_EQ(model->GetPortalLight(side)->portal, model);
        EXPECT_EQ(model->GetPortalLight(side)->GetLevel(), level);
        EXPECT_NE(level->instanceList.Find(uintptr_t(model->GetPortalLight(side))), nullptr)
            << side << ": listed, so that the light grid takes it";
    }
    // Kept for the check after the removal, where they are only searched for and not followed.
    const EInstance* lights[2] = {model->GetPortalLight(0), model->GetPortalLight(1)};
    // The order inside adding shows here. The model is placed first and its callbacks are set
    // afterwards, so the wall piece callback is the one that stays. NotifyMoved places the model
    // again, and for a portal that puts in the tile key callback.
    EXPECT_EQ(model->locate2, &IKinsObjectModel::GetRoomFromWallPiece) << "adding sets the callbacks after placing";
    model->NotifyMoved();
    EXPECT_EQ(model->locate2, &IKinsObjectModel::GetRoomForTileKey) << "placed again: the rooms on its two sides";
    EXPECT_EQ(model->GetWallPieceRoomKey(true), -1) << "no wall here";

    // The same checks on an object that isn't a portal: it has no portal lights, a reserved word
    // of 0, and keeps the wall piece callback.
    IKinsObjectModel* plain = manager->AddObject(ObjectWith(3, Graphics(kModelA)), level);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPortalLight(0), nullptr);
    EXPECT_EQ(plain->reservedA, 0u);
    EXPECT_EQ(plain->GetWallPieceRoomKey(true), -1) << "not a portal";
    EXPECT_EQ(plain->locate2, &IKinsObjectModel::GetRoomFromWallPiece);
    // The floor starts at 0, so the -1 read below must have come from the callback.
    s16 floor = 0, room = 0;
    plain->Locate2(0, &floor, &room);
    EXPECT_EQ(floor, -1) << "no wall piece: key -1";
    // The model goes while the door's entry is still set, and its two lights go with it; only then
    // is the entry cleared.
    manager->RemoveAllFromLevel(level);
    for (const EInstance* light : lights)
        EXPECT_EQ(level->instanceList.Find(uintptr_t(light)), nullptr) << "a destroyed light leaves the list";
    ObjectComponents::SetEntry(*door, ObjectComponents::kLotModelWord, nullptr);
}

TEST_F(ObjectManagerTest, DroppingStaleEntriesDestroysTheModelsOfKilledObjects)
{
    IKinsObjectModel* kept = manager->AddObject(ObjectWith(2, Graphics(kModelA)), level);
    ASSERT_NE(manager->AddObject(ObjectWith(3, Graphics(kModelA)), level), nullptr);
    // Killing the object doesn't touch the manager's list; the entry stays until DropStaleEntries
    // finds that its object is gone.
    module.KillObject(3);
    manager->DropStaleEntries();
    EXPECT_EQ(manager->GetCount(), 1u);
    // The entry that stays keeps its key: nothing moves up when another one is dropped.
    EXPECT_EQ(manager->FindByKey(0), kept);
    EXPECT_EQ(manager->FindByKey(1), nullptr);
}

TEST_F(ObjectManagerTest, TheLotLevelMakesTheManagerAndUnloadingDestroysEveryModel)
{
    // The lot made below sets the global manager itself, so the fixture's manager and its models
    // have to be gone first.
    manager->RemoveAllFromLevel(level);
    manager.reset();
    EXPECT_EQ(gLotObjectManager, nullptr);
    // The maker has to be installed before the lot is built, because the lot's constructor calls
    // it.
    EIObjectMan::InstallMaker();
    ERLevel* own = new ERLevel;
    auto made = std::make_unique<LotLevel>(0.5f, 0.5f, 1, own, 1, 1, 0, 0);
    // The lot holds its own reference to the level, so the test can give back the one from new.
    // The pointer stays good for comparing as long as the lot lives.
    own->Release();
    EXPECT_EQ(made->GetObjectManager(), gLotObjectManager);
    ASSERT_NE(gLotObjectManager, nullptr);
    EXPECT_EQ(gLotObjectManager->GetLotLevel(), made.get());

    GraphicsSpec effects;
    effects.states = {State(kModelA, 0, 0x77)};
    // The object exists before the lot loads, and nobody calls AddObject for it: the load has to
    // find it by itself.
    RecordingObject* lamp = ObjectWith(2, effects);
    made->Load();
    EXPECT_TRUE(EIObjectMan::GetBoundRect().made);
    EXPECT_STREQ(EIObjectMan::GetBoundRect().label, "EIObjectMan::Init _pBoundRectDL");
    IKinsObjectModel* model = gLotObjectManager->FindModel(lamp);
    ASSERT_NE(model, nullptr) << "loading gave the lot's object its model";
    EXPECT_EQ(model->GetLevel(), own);
    EXPECT_EQ(CountedEffects::sLive, 1);
    // The house rating counts the lot's objects through the manager the maker made.
    HouseRating rating;
    rating.Compute();
    EXPECT_EQ(rating.GetInstances(), 1);
    EXPECT_EQ(rating.GetModels(), 1);

    // Destroying the lot does all the cleaning up: the manager goes with its models, the effects
    // go with the models, and the object no longer has a presentation.
    made.reset();
    EXPECT_EQ(gLotObjectManager, nullptr);
    EXPECT_EQ(CountedEffects::sLive, 0) << "the unload destroyed the model";
    EXPECT_EQ(lamp->GetPresentation(), nullptr);
    // The maker and the statistics query are global, so both are cleared; a later test would
    // otherwise get a manager with every lot it builds.
    LotObjectManager::SetMaker(nullptr);
    HouseRating::SetStatsQuery(nullptr);
}

} // namespace objectmanager_test

namespace objectmanager_test {

constexpr u32 kOverlayShader = 0x5300, kOverlayModel = 0xA300;

// The skinning set-up the manager runs after attaching: which models are posed by their animation player and
// become their own shadow instance.
TEST_F(ObjectManagerTest, TheSkinningSetUpPosesOpaqueModelsOfTheSkinnableCategories)
{
    // A model whose only group stays out of the opaque pass (pass flag 0x1).
    AddShader(kOverlayShader, 0x1);
    // The model refers to the shader by id, so the shader is added first.
    AddModel(kOverlayModel, kOverlayShader);

    // An opaque model qualifies in categories 4, 12, 14 and 15. Definition flags 0x2 and 0x4 each
    // rule it out while 0x8 does not, and a wall object stays out even in category 4. Each failing
    // case breaks just one condition, so a failure points at the rule concerned.
    const struct {
        const char* name;
        GraphicsSpec spec;
        s16 category;
        s16 definitionFlags;
        bool skinned;
    } cases[] = {
        {"furniture", Graphics(kModelA), 4, 0, true},
        {"category 12", Graphics(kModelA), 12, 0, true},
        {"category 14", Graphics(kModelA), 14, 0, true},
        {"category 15", Graphics(kModelA), 15, 0, true},
        {"another category", Graphics(kModelA), 5, 0, false},
        {"no opaque group", Graphics(kOverlayModel), 4, 0, false},
        {"definition flag 0x2", Graphics(kModelA), 4, 0x2, false},
        {"definition flag 0x4", Graphics(kModelA), 4, 0x4, false},
        {"definition flag 0x8", Graphics(kModelA), 4, 0x8, true},
        {"a wall object", Graphics(kModelA, 1), 4, 0, false},
    };
    s32 id = 10;
    for (const auto& c : cases) {
        // The model is neither filed nor put in a level, so the set-up must already have run
        // within CreateModel. The category goes in as the object's kind and the flags as
        // definition word 91.
        IKinsObjectModel* model = manager->CreateModel(ObjectWith(id++, c.spec, {{kWordFlags, c.definitionFlags}}, c.category));
        ASSERT_NE(model, nullptr) << c.name;
        ASSERT_NE(model->GetModel(), nullptr) << c.name;
        // The three results go together: the player as pose source, the model as its own shadow
        // instance, and the room-listed flag. A model that doesn't qualify has none of them.
        EXPECT_EQ(model->poseSource, c.skinned ? &model->animPlayer : nullptr) << c.name;
        EXPECT_EQ(model->GetShadowInstance(), c.skinned ? model : nullptr) << c.name;
        EXPECT_EQ((model->flags & EInstance::kRoomListed) != 0, c.skinned) << c.name;
        // Destroys the model at once, so each case starts without those before it.
        manager->RemoveModel(model);
    }

    // The shadow instance is cleared even when the model does not qualify.
    IKinsObjectModel* plain = manager->CreateModel(ObjectWith(id++, Graphics(kModelA), {}, 5));
    ASSERT_NE(plain, nullptr);
    // Category 5 doesn't qualify, so the shadow instance has to be set by hand; otherwise the null
    // below would prove nothing.
    plain->SetShadowInstance(plain);
    plain->SetupSkinning();
    EXPECT_EQ(plain->GetShadowInstance(), nullptr);
    manager->RemoveModel(plain);
}

} // namespace objectmanager_test
