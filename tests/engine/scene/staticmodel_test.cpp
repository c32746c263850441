// Static model and sub-model instances: binding and the model's scale, the group table and its pass flags,
// drawing at once or through the order table, the type names, shader clones and the stored bodies.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "../model/model_test_support.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_istaticsubmodel.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "scene/e_timeofday.h"
#include "text/e_crc.h"
#include "resource_test_support.h"   // the loader stops after each case
#include "sdk_os.h"
#include "resource_set_drain.h"

using namespace modeltest;

namespace staticmodel_test {

// Builds small models in memory, enters them in gModelSet by id, binds static model and sub-model
// instances to them, and reads the results from the instances, the reference counts, the written
// bytes or the calls a recording device kept. The shader ids here stand for different pass flags,
// which decide how a group enters an instance's group table and how it is drawn. The sets, the
// loaded versions, the wall mode and the tunings are shared state, so SetUp prepares and TearDown
// or the case itself restores them. Instances have to be gone before their models are destroyed.
constexpr u32 kPlainShader = 0x5100, kBlendShader = 0x5200, kRoomShader = 0x5300, kTwoRoomShader = 0x5400,
              kUnsortedBlendShader = 0x5500;

// The models set ready, with models entered under ids; every model and the set leave with the case.
class StaticModelTest : public ModelTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the shaders added below need the shader set it works with. The
        // model reader is installed before a case parses its first model.
        ModelTest::SetUp();
        ERModel::InstallReader();
        gModelSet.Init("models");
        // Bodies read outside a graph are read at the versions the classes write.
        SetLoadedVersions(1, 0);
        mattest::RecordSpec blend;
        blend.Stages[0].BlendFlags = 0x40 | 8;   // blending, with the default equation's term B of 1
        AddShader(kPlainShader);
        AddShaderRecord(kBlendShader, blend);
        AddShader(kRoomShader, 0x400);
        AddShader(kTwoRoomShader, 0x20);
        // The same blending record is used again with one more pass flag. With 0x800 set, the
        // group table does not add the 0x8000 that it gives to the plain blending shader's group.
        blend.PassFlags = 0x800;
        AddShaderRecord(kUnsortedBlendShader, blend);
    }

    void TearDown() override
    {
        // The active view and the wall mode are static and outlive the case, so a case that
        // changes them and then fails part way still leaves the next one a known start.
        EInstance::SetActiveView(0);
        EIStaticModel::sWallMode = 1;
        SetLoadedVersions(-1, -1);
        // What lies unused in the sets goes by their purge, so that no purge list keeps a destroyed one.
        gModelSet.PurgeAll();
        gShaderSet.PurgeAll();
        // What the purge left in the table is destroyed before the set shuts down, and the base
        // goes last because the models and shaders were made on top of what it set up.
        DestroyTableResources(gModelSet);
        gModelSet.Shutdown();
        ModelTest::TearDown();
    }

    static void SetLoadedVersions(s16 instance, s16 models)
    {
        // EInstance takes a version of its own, while the three classes built on it share the
        // second number. In SetUp that is 1 for the base and 0 for the others.
        EInstance::sClassRecord.loadedVersion = instance;
        EIGameInstance::sClassRecord.loadedVersion = models;
        EIStaticModel::sClassRecord.loadedVersion = models;
        EIStaticSubModel::sClassRecord.loadedVersion = models;
    }

    static void AddShaderRecord(u32 id, const mattest::RecordSpec& record)
    {
        // The record is wrapped into a whole shader file and parsed, so the shader comes from the
        // same reader as one loaded from disc rather than being filled in by hand.
        gShaderSet.AddResource(ReadShader(mattest::ShaderFile(mattest::Record(record))), id);
    }

    // A model of one sub-model record whose groups draw with `shaders` (group i with draw parameter
    // i + 1), entered under `id` with the scale.
    static ERModel* AddModel(u32 id, f32 scale, const std::vector<u32>& shaders = {kPlainShader})
    {
        ModelSpec spec;
        spec.scale = scale;
        spec.bones = {-1};
        spec.entries.emplace_back();
        // Draw parameters start at 1 because Drawn() answers the parameter less 1. Its numbers are
        // therefore group indices: group 0 is sent with 1.0 and read back as 0.
        for (size_t i = 0; i < shaders.size(); ++i)
            spec.entries[0].push_back(Entry(shaders[i], {0, 0, 0}, {}, false, f32(i + 1)));
        ERModel* model = ReadModel(spec);
        // A fatal ASSERT needs a function that returns void, so a failed parse is just recorded
        // here.
        EXPECT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
        return model;
    }

    static void ExpectDiagonal(const EMatrix4& m, f32 d)
    {
        // The three rows and columns of rotation and scale are compared; the translation in row 3
        // is left to the caller.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(m.At(r, c), r == c ? d : 0.0f) << r << "," << c;
    }
};

// ---- Binding and the scale -----------------------------------------------------------------------------

TEST_F(StaticModelTest, BindingRescalesTheDrawMatrixByTheNewOverTheOldScale)
{
    AddModel(0xA1, 2.0f);
    AddModel(0xA2, 1.0f);
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    ASSERT_NE(instance.GetModel(), nullptr);
    // The model's scale lives in the draw matrix, while GetMatrix gives the placement with the
    // scale taken out again, hence 2 here and 1 below.
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);
    EMatrix4 placement;
    instance.GetMatrix(placement);
    ExpectDiagonal(placement, 1.0f);

    instance.SetModel(0xA1, nullptr, 0, nullptr);   // the same id: nothing changes
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);

    // The matrix is multiplied by new over old scale, 2 x (1 / 2) = 1. Setting the new scale on
    // top without the division would leave 2.
    instance.SetModel(0xA2, nullptr, 0, nullptr);
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 1.0f);
}

TEST_F(StaticModelTest, AStoredScaleOfZeroCountsAsOneOnEitherSideOfARebind)
{
    // A zero counts as 1 before the division. From 2 to 0 the diagonal goes 2 x (1 / 2) = 1, from
    // 0 to 2 it goes 1 x (2 / 1) = 2, and from 3 to 0.5 it ends at 0.5.
    struct Case {
        f32 first, second, diagonal;
    } cases[] = {{0.0f, 2.0f, 2.0f}, {2.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {3.0f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        AddModel(0xB1, c.first);
        AddModel(0xB2, c.second);
        {
            // The inner block ends the instance's life, and with it its hold on the models, before
            // the loop below destroys them.
            EIStaticModel instance;
            instance.SetModel(0xB1, nullptr, 0, nullptr);
            instance.SetModel(0xB2, nullptr, 0, nullptr);
            ASSERT_NE(instance.GetModel(), nullptr);
            // The elements are looked at one by one because dividing by a raw zero scale would
            // give infinities or NaNs, also outside the diagonal.
            for (f32 v : instance.GetDrawMatrixPointer()->m)
                EXPECT_TRUE(std::isfinite(v)) << c.first << " -> " << c.second;
            ExpectDiagonal(*instance.GetDrawMatrixPointer(), c.diagonal);
        }
        // Both ids are used again in the next round, so the models must leave the table. The
        // pointer is looked up first, since the id no longer finds it after Remove.
        for (u32 id : {0xB1u, 0xB2u}) {
            EResource* r = gModelSet.GetTable().Find(id);
            gModelSet.GetTable().Remove(id);
            r->Destroy();
        }
    }
}

TEST_F(StaticModelTest, SetMatrixScalesTheDrawMatrixAndBoundsFollowTheModel)
{
    AddModel(0xA1, 2.0f);
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    EMatrix4 m;
    EMatrix4::SetTranslation(m, EVector3{10.0f, 20.0f, 0.0f});
    instance.SetMatrix(m);
    // The scale multiplies the axes and not the translation: the diagonal is 2, but the position
    // read below is still (10, 20) and not (20, 40).
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);
    f32 position[3];
    instance.GetPosition(position);
    EXPECT_EQ(position[0], 10.0f);
    EXPECT_EQ(position[1], 20.0f);
    instance.Rebind(0, nullptr);
    // The builder's model sphere is (1, 2, 3) radius 4 and box (-1, -2, -3)..(1, 2, 3).
    f32 sphere[4];
    // The model's centre and radius are scaled and then moved: 10 + 2 x 1 = 12, 20 + 2 x 2 = 24, 0
    // + 2 x 3 = 6, and 4 x 2 = 8. The box goes the same way, so x runs from 10 - 2 to 10 + 2.
    instance.GetBoundingSphere(sphere);
    EXPECT_FLOAT_EQ(sphere[0], 12.0f);
    EXPECT_FLOAT_EQ(sphere[1], 24.0f);
    EXPECT_FLOAT_EQ(sphere[2], 6.0f);
    EXPECT_FLOAT_EQ(sphere[3], 8.0f);
    const f32 box[6] = {8.0f, 16.0f, -6.0f, 12.0f, 24.0f, 6.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(instance.GetBounds()[i], box[i]) << i;
}

// A model placed after it was bound (as every object model and wall piece is) is culled, lit and faded where it
// stands: its bounds and sphere follow each placement, not the place it had when bound.
TEST_F(StaticModelTest, BoundsFollowAPlacementMadeAfterBindingAndCullingSeesIt)
{
    AddModel(0xA1, 1.0f);
    EViewCamera camera;
    camera.SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    // The target is about 14.1 from the eye, where a 60 degree view reaches about 8.2 to either
    // side. A model at (50, 50) is in view and one at (10, 50), 40 to the side, is not.
    camera.SetLookAt(EVector3{50.0f, 40.0f, 10.0f}, EVector3{50.0f, 50.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    struct Case {
        const char* what;
        bool        pair;    // placed through SetMatrices, else SetMatrix
        f32         x, y;
        bool        culled;
    } cases[] = {
        {"moved into view", false, 50.0f, 50.0f, false},
        {"moved into view by both matrices", true, 50.0f, 50.0f, false},
        {"moved out of view", false, 10.0f, 50.0f, true},
    };
    for (const Case& c : cases) {
        EIStaticModel instance;
        instance.SetModel(0xA1, nullptr, 0, nullptr);   // bound at the origin, out of the camera's view
        ASSERT_NE(instance.GetModel(), nullptr);
        // The origin lies behind the eye. Being culled there first proves that a later change of
        // answer comes from the placement.
        ASSERT_EQ(instance.IsCulled(&camera) & EInstance::kCulled, EInstance::kCulled) << c.what;
        EMatrix4 m;
        EMatrix4::SetTranslation(m, EVector3{c.x, c.y, 0.0f});
        if (c.pair)
            instance.SetMatrices(m, m);
        else
            instance.SetMatrix(m);
        // The builder's model box is (-1, -2, -3)..(1, 2, 3), its sphere (1, 2, 3) radius 4.
        const f32 box[6] = {c.x - 1.0f, c.y - 2.0f, -3.0f, c.x + 1.0f, c.y + 2.0f, 3.0f};
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(instance.GetBounds()[i], box[i]) << c.what << ": " << i;
        f32 sphere[4];
        instance.GetBoundingSphere(sphere);
        EXPECT_FLOAT_EQ(sphere[0], c.x + 1.0f) << c.what;
        EXPECT_FLOAT_EQ(sphere[1], c.y + 2.0f) << c.what;
        // IsCulled answers a set of bits, so the one bit is masked out and turned into a bool
        // before the comparison.
        EXPECT_EQ((instance.IsCulled(&camera) & EInstance::kCulled) != 0, c.culled) << c.what;
    }
}

TEST_F(StaticModelTest, AnIdTheSetCannotSupplyLeavesTheInstanceUnbound)
{
    EIStaticModel instance;
    instance.SetModel(0xDEAD, nullptr, 0, nullptr);
    // A failed bind is no error for the caller: there is no model and no group, and the draw
    // matrix stays the identity it began as.
    EXPECT_EQ(instance.GetModel(), nullptr);
    EXPECT_EQ(instance.GetGroupCount(), 0);
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 1.0f);
}

TEST_F(StaticModelTest, AModelStillOnTheDiscIsReadBeforeTheBindAndItsOneReferenceIsTheInstances)
{
    constexpr u32 kWhole = 0xC1, kPart = 0xC2;
    ModelSpec spec;
    spec.scale = 2.0f;
    spec.bones = {-1};
    spec.entries.emplace_back();
    spec.entries[0].push_back(Entry(kPlainShader, {0, 0, 0}, {}, false, 1.0f));
    streamtest::ScratchDisc disc;
    disctest::Archive models;
    // Both ids get the same model file, one for the static model and one for the sub-model, so
    // that the two reference counts can be read apart.
    for (u32 id : {kWhole, kPart})
        models.Add(id, ModelFile(Payload(spec)));
    disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"models", models.Table()}}));
    disc.Put("DATA/MODELS.ARC", models.bytes);
    // The index and the archive must be on the disc before the loader starts and the set is
    // initialised from them.
    ASSERT_TRUE(gResourceLoader->Start());
    gModelSet.Shutdown();
    gModelSet.Init("models");   // again, now that the index lists the models
    // More urgent than the loader: a load that was only queued would not have run by the bind's end.
    OSSetThreadPriority(OSGetCurrentThread(), 16);
    {
        EIStaticModel whole;
        EIStaticSubModel part;
        whole.SetModel(kWhole, nullptr, 0, nullptr);
        part.Bind(kPart, 0);
        // The bind is checked straight after SetModel with no wait in between, so the read must
        // have finished inside the call.
        ASSERT_NE(whole.GetModel(), nullptr) << "bound to the model read for it";
        ExpectDiagonal(*whole.GetDrawMatrixPointer(), 2.0f);
        EXPECT_EQ(whole.GetGroupCount(), 1);
        EXPECT_NE(part.GetModel(), nullptr);
        for (u32 id : {kWhole, kPart}) {
            ASSERT_NE(gModelSet.FindById(id), nullptr) << id;
            // Two would mean that the load kept a reference of its own, and the model would then
            // stay behind when the instance goes.
            EXPECT_EQ(gModelSet.FindById(id)->GetRefCount(), 1) << "the instance's reference, and no other";
        }
    }
    // The block above has destroyed both instances, so the last references are gone and the set no
    // longer finds the models.
    for (u32 id : {kWhole, kPart})
        EXPECT_EQ(gModelSet.FindById(id), nullptr) << "given back with the instance: " << id;
    OSSetThreadPriority(OSGetCurrentThread(), 24);
}

// ---- Type names ----------------------------------------------------------------------------------------

TEST_F(StaticModelTest, TypeNamesSayWhetherAModelIsBound)
{
    AddModel(0xA1, 1.0f);
    EIStaticModel model;
    EIStaticSubModel sub;
    struct Case {
        const EInstance* instance;
        s32 kind;
    } cases[] = {{&model, 3}, {&sub, 4}};
    // The calls go through the base class pointer, so the overrides are what is checked. Binding
    // changes the name but not the kind, 3 for the model and 4 for the sub-model.
    for (const Case& c : cases) {
        s32 kind = -1;
        EXPECT_STREQ(c.instance->GetTypeName(&kind), "Unnamed Model");
        EXPECT_EQ(kind, c.kind);
    }
    model.SetModel(0xA1, nullptr, 0, nullptr);
    sub.Bind(0xA1, 0);
    for (const Case& c : cases) {
        s32 kind = -1;
        EXPECT_STREQ(c.instance->GetTypeName(&kind), "N/A");
        EXPECT_EQ(kind, c.kind);
    }
}

// ---- The group table -----------------------------------------------------------------------------------

TEST_F(StaticModelTest, TheGroupTableTakesPassFlagsAndLeavesRoomPassGroupsOut)
{
    // A shader with 0x400 is taken out of the table and sets kRoomNotify on the instance, so with
    // two shaders one group is left, and group 0 is the plain one. The 0x20 shader stays in the
    // table and sets twoRooms as well.
    struct Case {
        std::vector<u32> shaders;
        s32  groups;
        u32  roomNotify;
        u32  twoRooms;
        u32  firstFlags;
    } cases[] = {
        {{kPlainShader}, 1, 0, 0, 0},
        {{kBlendShader}, 1, 0, 0, 0x8000},
        {{kUnsortedBlendShader}, 1, 0, 0, 0x800},
        {{kRoomShader, kPlainShader}, 1, EInstance::kRoomNotify, 0, 0},
        {{kTwoRoomShader}, 1, 0, 1, 0x20},
    };
    u32 id = 0xC0;
    for (const Case& c : cases) {
        // The id is raised before use, giving 0xC1 onwards, so a case does not meet the model that
        // an earlier one left in the set.
        AddModel(++id, 1.0f, c.shaders);
        EIStaticModel instance;
        instance.SetModel(id, nullptr, 0, nullptr);
        ASSERT_EQ(instance.GetGroupCount(), c.groups) << id;
        EXPECT_EQ(instance.flags & EInstance::kRoomNotify, c.roomNotify) << id;
        EXPECT_EQ(instance.twoRooms, c.twoRooms) << id;
        EXPECT_EQ(instance.GetGroup(0).passFlags, c.firstFlags) << id;
        EXPECT_NE(instance.GetGroup(0).shader, nullptr);
    }
}

TEST_F(StaticModelTest, GroupShadersAreReferencedWhileBoundAndGivenBackOnRelease)
{
    AddModel(0xA1, 1.0f, {kPlainShader, kRoomShader});
    ERShader* plain = EStorableCast<ERShader>(gShaderSet.GetTable().Find(kPlainShader));
    ERShader* room = EStorableCast<ERShader>(gShaderSet.GetTable().Find(kRoomShader));
    // The counts are taken after the model is made, so that references held by the set or the
    // model drop out of the comparison.
    const u16 plainRefs = plain->GetRefCount(), roomRefs = room->GetRefCount();
    {
        EIStaticModel instance;
        instance.SetModel(0xA1, nullptr, 0, nullptr);
        EXPECT_EQ(plain->GetRefCount(), plainRefs + 1);
        EXPECT_EQ(room->GetRefCount(), roomRefs);   // the room-pass group's shader went back at once
        // ReleaseResources leaves the group's shader reference in place; it is given back when the
        // instance is destroyed at the end of the block.
        instance.ReleaseResources();
        EXPECT_EQ(plain->GetRefCount(), plainRefs + 1);
    }
    EXPECT_EQ(plain->GetRefCount(), plainRefs);
}

// ---- Drawing -------------------------------------------------------------------------------------------

TEST_F(StaticModelTest, ViewAlphaDecidesWhichGroupsGoThroughTheOrderTable)
{
    AddModel(0xA1, 1.0f, {kPlainShader, kBlendShader, kPlainShader});
    ERLevel level;
    level.SetRoomCount(1);
    EIStaticModel instance;
    // The third argument sets the draw-mode flag that leaves out lighting, so the calls below hold
    // no light loads.
    instance.SetModel(0xA1, nullptr, 1, nullptr);
    ASSERT_TRUE(level.AddInstance(&instance));
    level.renderContext.device = &device;
    struct Case {
        f32 alpha;
        u32 queued;
        std::vector<int> drawnAtOnce;   // draw parameters - 1
    } cases[] = {{0.5f, 3, {}}, {1.0f, 1, {0, 2}}};
    for (const Case& c : cases) {
        // At 0.5 the whole instance is see-through, so its three groups are queued. At 1.0 just
        // the blending group in the middle waits, and groups 0 and 2 draw at once.
        instance.SetViewAlpha(c.alpha);
        device.ClearCalls();
        // An empty cache makes the draw send its states again, so a round does not depend on what
        // the one before left set.
        level.renderContext.ResetCache();
        instance.Draw(&level.renderContext);
        EXPECT_EQ(level.GetQueuedCount(), c.queued) << c.alpha;
        EXPECT_EQ(Drawn(), c.drawnAtOnce) << c.alpha;
        device.ClearCalls();
        level.FlushOrderTable();
        EXPECT_EQ(Drawn().size(), c.queued) << c.alpha;   // the deferred groups draw on the flush
    }
    // Locals are destroyed in reverse order, the instance before the level, so it is taken out
    // while both still exist.
    level.RemoveInstance(&instance);
}

TEST_F(StaticModelTest, OwnedModelsAreNotDrawnInWallModeTwo)
{
    AddModel(0xA1, 1.0f);
    ERLevel level;
    level.SetRoomCount(1);
    level.renderContext.device = &device;
    int owner = 0;
    EIStaticModel owned, free;
    // The owner is a bare address here. Having one is what sets this model apart from the free
    // one, which wall mode 2 still draws.
    owned.SetModel(0xA1, &owner, 1, nullptr);
    free.SetModel(0xA1, nullptr, 1, nullptr);
    struct Case {
        u32 wallMode;
        size_t drawn;
    } cases[] = {{1, 2}, {2, 1}};
    for (const Case& c : cases) {
        // The mode is static and reaches both instances. TearDown sets it back to 1, also when a
        // check here fails.
        EIStaticModel::sWallMode = c.wallMode;
        device.ClearCalls();
        level.renderContext.ResetCache();
        owned.Draw(&level.renderContext);
        free.Draw(&level.renderContext);
        EXPECT_EQ(Drawn().size(), c.drawn) << c.wallMode;
    }
}

TEST_F(StaticModelTest, TheShadowPassDrawsOnlyOpaqueGroupsOfARoomTheInstanceStandsIn)
{
    constexpr u32 kNotOpaqueShader = 0x5600;
    // Pass flag 0x1 keeps group 1 out of the shadow pass by its shader, and the state bit set
    // below keeps group 2 out by the instance. Group 0 is what remains.
    AddShader(kNotOpaqueShader, 0x1);
    AddModel(0xA1, 1.0f, {kPlainShader, kNotOpaqueShader, kPlainShader});
    ERLevel level;
    level.SetRoomCount(1);
    level.renderContext.device = &device;
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    ASSERT_EQ(instance.GetGroupCount(), 3);
    instance.GetGroup(2).state |= EStaticModelGroup::kNoOpaque;   // the owner keeps it out
    struct Case {
        s32  room;
        u32  query;
        std::vector<int> drawn;
    } cases[] = {{0, 0, {0}}, {-1, 0, {}}, {0, 1, {}}};
    // Room -1 means that the instance stands in no room, and a query that answers nonzero hides
    // it; either one alone is enough to draw nothing.
    for (const Case& c : cases) {
        instance.locate = [](u32 context, s32, s16* floor, s16* room) {
            *floor = 0;
            *room = s16(s32(context));
        };
        instance.locateContext = u32(c.room);
        // The query hands back its own context, so the case sets the answer through queryContext
        // without the lambda capturing a thing.
        instance.query = [](u32 context) { return context; };
        instance.queryContext = c.query;
        device.ClearCalls();
        level.renderContext.ResetCache();
        instance.DrawShadow(&level.renderContext);
        EXPECT_EQ(Drawn(), c.drawn) << c.room << " " << c.query;
    }
}

// ---- Shader clones -------------------------------------------------------------------------------------

u32 CloneId(u32 n, u32 shaderId) { return ECrc32::OfIdentifier(("clone" + std::to_string(n)).c_str(), shaderId); }

TEST_F(StaticModelTest, ACloneTakesTheFirstFreeNameAndShowsTheWantedTexture)
{
    AddModel(0xA1, 1.0f);
    ERTexture* texture = MakeTexture();
    // The ids of "clone1" to "clone3", worked out together with the source shader's id, are taken,
    // so the search has to step on to 4.
    std::vector<ERShader*> taken;
    for (u32 n = 1; n <= 3; ++n)
        taken.push_back(AddShader(CloneId(n, kPlainShader)));
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    ASSERT_TRUE(instance.SetTextureOnShaderClones(texture, 0, nullptr));
    ERShader* clone = instance.GetGroup(0).shader;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetId(), CloneId(4, kPlainShader));
    // The clone is both shown by the group and entered in the shader set under its new id, so a
    // later search finds that name taken.
    EXPECT_EQ(clone->GetStageTexture(0), texture);
    EXPECT_EQ(gShaderSet.GetTable().Find(CloneId(4, kPlainShader)), clone);
    // The wanted texture is shown already: no second clone.
    ASSERT_TRUE(instance.SetTextureOnShaderClones(texture, 0, nullptr));
    EXPECT_EQ(instance.GetGroup(0).shader, clone);
    // This gives back the case's own reference, which is separate from the clone's use of the
    // texture.
    texture->Release();
}

TEST_F(StaticModelTest, AllNamesTakenPurgesOnceAndASecondOverflowEndsTheOperation)
{
    AddModel(0xA1, 1.0f);
    ERTexture* texture = MakeTexture();
    // In the first round the names stay referenced, so the purge frees none and the second search
    // runs past 99 too. In the second round they are unused, the purge clears them, and the search
    // starts over.
    for (bool held : {true, false}) {
        std::vector<ERShader*> taken;
        for (u32 n = 1; n <= 99; ++n) {
            ERShader* shader = AddShader(CloneId(n, kPlainShader));
            if (!held)
                shader->Release();   // unused but kept: the purge can take it
            taken.push_back(shader);
        }
        EIStaticModel instance;
        instance.SetModel(0xA1, nullptr, 0, nullptr);
        ERShader* before = instance.GetGroup(0).shader;
        EXPECT_EQ(instance.SetTextureOnShaderClones(texture, 0, nullptr), !held) << held;
        if (held) {
            // The failed call leaves the group on the shader it had, so the instance can still be
            // drawn.
            EXPECT_EQ(instance.GetGroup(0).shader, before);
            // The references are dropped and the set purged so that the next round can enter the
            // same 99 names.
            for (ERShader* shader : taken)
                shader->Release();
            gShaderSet.PurgeAll();
        } else {
            // After the purge the first name is free again, so the clone is number 1 and not 100.
            EXPECT_EQ(instance.GetGroup(0).shader->GetId(), CloneId(1, kPlainShader));
        }
    }
    texture->Release();
}

// ---- Stored bodies -------------------------------------------------------------------------------------

Bytes Written(const EStorable& object)
{
    // The object writes its own body without a graph around it, and the bytes are copied out one
    // by one for comparison.
    EMemoryStream stream;
    object.Write(stream);
    Bytes bytes(stream.GetSize());
    for (u32 i = 0; i < stream.GetSize(); ++i)
        bytes[i] = stream.ByteAt(i);
    return bytes;
}

TEST_F(StaticModelTest, AStaticModelBodyIsSixtyEightBigEndianBytesAndReadsBackEqual)
{
    AddModel(0xA1, 2.0f);
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    EMatrix4 m;
    EMatrix4::SetTranslation(m, EVector3{1.5f, -2.0f, 3.0f});
    instance.SetMatrix(m);
    instance.Rebind(0, nullptr);   // the bounds follow the matrix
    const Bytes bytes = Written(instance);
    // The instance part comes first. The model part is the id and 16 floats, 4 + 64 = 68 bytes.
    ASSERT_EQ(bytes.size(), EInstance::kBodyBytes + EIStaticModel::kStoredBytes);
    BE expected;
    expected.u32v(0xA1);
    for (f32 v : instance.GetDrawMatrixPointer()->m)
        F32(expected, v);
    EXPECT_EQ(Bytes(bytes.begin() + EInstance::kBodyBytes, bytes.end()), expected.bytes);

    EIStaticModel copy;
    EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
    copy.Read(reader);
    EXPECT_EQ(copy.GetModel(), instance.GetModel());
    // The stored matrix already holds the scale of 2. Bitwise equality shows that binding the
    // model during the read does not scale it once more.
    EXPECT_EQ(std::memcmp(copy.GetDrawMatrixPointer()->m, instance.GetDrawMatrixPointer()->m, sizeof m.m), 0);
    // Writing the copy again covers the instance part as well, which is not compared field by
    // field.
    EXPECT_EQ(Written(copy), bytes);

    // Through an object graph as well.
    EStorable* cloned = EStorable::Clone(&instance);
    EIStaticModel* graphCopy = EStorableCast<EIStaticModel>(cloned);
    ASSERT_NE(graphCopy, nullptr);
    EXPECT_EQ(graphCopy->GetModel(), instance.GetModel());
    EXPECT_EQ(Written(*graphCopy), bytes);
    // The clone belongs to the caller, and deleting it gives back its hold on the model before
    // TearDown.
    delete cloned;
}

TEST_F(StaticModelTest, ASubModelBodyIsTwentyFourBigEndianBytesAndReadsBackEqual)
{
    AddModel(0xA1, 1.0f, {kPlainShader, kBlendShader});
    EIStaticSubModel instance;
    instance.Bind(0xA1, 0);
    const f32 sphere[4] = {1.0f, -2.0f, 0.5f, 7.0f};
    // These numbers are not the model's own sphere, so finding them in the copy shows that the
    // stored sphere is kept and not worked out again from the model.
    std::memcpy(instance.sphere, sphere, sizeof sphere);
    const Bytes bytes = Written(instance);
    // The sub-model part is the id, the index and the sphere, 4 + 4 + 16 = 24 bytes.
    ASSERT_EQ(bytes.size(), EInstance::kBodyBytes + EIStaticSubModel::kStoredBytes);
    BE expected;
    expected.u32v(0xA1).u32v(0);
    for (f32 v : sphere)
        F32(expected, v);
    EXPECT_EQ(Bytes(bytes.begin() + EInstance::kBodyBytes, bytes.end()), expected.bytes);

    EIStaticSubModel copy;
    EMemoryReadStream reader(bytes.data(), u32(bytes.size()));
    copy.Read(reader);
    EXPECT_EQ(copy.GetModel(), instance.GetModel());
    // The groups are not among the stored bytes, so the read has to build the table again from the
    // id and the index.
    EXPECT_EQ(copy.GetGroupCount(), 2);
    EXPECT_EQ(Written(copy), bytes);
}

TEST_F(StaticModelTest, BodiesCutShortOrOfAnotherVersionLeaveTheInstanceAsItWas)
{
    AddModel(0xA1, 1.0f);
    EIStaticModel model;
    model.SetModel(0xA1, nullptr, 0, nullptr);
    EIStaticSubModel sub;
    sub.Bind(0xA1, 0);
    const Bytes modelBody = Written(model), subBody = Written(sub);
    // The function reads a fresh instance, hands its model id out, and answers true if the body
    // was read and a model bound as well.
    struct Case {
        const Bytes* body;
        EClassRecord* record;
        bool (*read)(const u8* data, u32 size, u32& modelId);
    } cases[] = {
        {&modelBody, &EIStaticModel::sClassRecord,
         [](const u8* data, u32 size, u32& modelId) {
             EIStaticModel fresh;
             EMemoryReadStream stream(data, size);
             const bool read = fresh.ReadModelBody(stream);
             modelId = fresh.modelId;
             return read && fresh.GetModel() != nullptr;
         }},
        {&subBody, &EIStaticSubModel::sClassRecord,
         [](const u8* data, u32 size, u32& modelId) {
             EIStaticSubModel fresh;
             EMemoryReadStream stream(data, size);
             const bool read = fresh.ReadSubModelBody(stream);
             modelId = fresh.modelId;
             return read && fresh.GetModel() != nullptr;
         }},
    };
    for (const Case& c : cases) {
        // ReadModelBody and ReadSubModelBody take just their own class's part, so the instance
        // bytes in front are cut off.
        const Bytes part(c.body->begin() + EInstance::kBodyBytes, c.body->end());
        for (u32 length = 0; length <= part.size(); ++length) {
            // The copy holds exactly `length` bytes, so the stream has no valid bytes left over
            // beyond the cut.
            const Bytes copy(part.begin(), part.begin() + length);
            u32 modelId = 0xFFFF;
            EXPECT_EQ(c.read(copy.data(), length, modelId), length == part.size()) << length;
            // From length 4 on the id itself is complete, yet it must stay 0 until the last byte
            // is there. A reader that stored fields as they came would leave the id behind without
            // its model.
            EXPECT_EQ(modelId, length == part.size() ? 0xA1u : 0u) << length;
        }
        // The bytes are whole and the version alone is different, so the refusal comes from the
        // version check and not from the length.
        c.record->loadedVersion = 1;
        u32 modelId = 0xFFFF;
        EXPECT_FALSE(c.read(part.data(), u32(part.size()), modelId));
        EXPECT_EQ(modelId, 0u);
        // The record is static, so it goes back to 0 before the next case reads.
        c.record->loadedVersion = 0;
    }
}

TEST_F(StaticModelTest, ASubModelIndexPastTheRecordsBuildsNoTable)
{
    AddModel(0xA1, 1.0f);
    EIStaticSubModel sub;
    for (s32 index : {1, -1, 7}) {
        // The model has one record, so 0 is its one valid index. The others still bind the model
        // and leave the table empty, so drawing finds no groups.
        sub.Bind(0xA1, index);
        EXPECT_NE(sub.GetModel(), nullptr) << index;
        EXPECT_EQ(sub.GetGroupCount(), 0) << index;
    }
    // The id is the same as before but the index is new, and the table is built again. SetModel,
    // in contrast, changes nothing when given the id it already has.
    sub.Bind(0xA1, 0);
    EXPECT_EQ(sub.GetGroupCount(), 1);
}

// ---- Silhouettes ---------------------------------------------------------------------------------------

TEST_F(StaticModelTest, ASilhouetteBlendsAtTheTunedShareBehindNearerThingsAndCutsOutFlaggedPasses)
{
    constexpr u32 kCutOutShader = 0x5700;
    AddShader(kCutOutShader, 0x10);
    // Three records (bones), each of one group: plain, cut-out, plain.
    ModelSpec spec;
    // A record for each bone gives the mask below one entry per record.
    spec.bones = {-1, -1, -1};
    for (u32 shader : {kPlainShader, kCutOutShader, kPlainShader}) {
        spec.entries.emplace_back();
        // The record has been added by the time its size is read, so the draw parameters are 1, 2
        // and 3 and Drawn() answers 0, 1 and 2.
        spec.entries.back().push_back(Entry(shader, {0, 0, 0}, {}, false, f32(spec.entries.size())));
    }
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    gModelSet.AddResource(model, 0xA1);
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 1, nullptr);
    ASSERT_EQ(instance.GetGroupCount(), 3);
    const f32 saved = gLevelLightSettings.tunings[13];
    // The tuning is global, so it is saved above and put back at the end of the case. With 0.3 a
    // silhouette pixel becomes 0.3 of the source and 0.7 of the frame.
    gLevelLightSettings.tunings[13] = 0.3f;

    const u16 mask[3] = {0, 0, EStaticModelGroup::kNoOpaque};   // the third record is left out
    device.ClearCalls();
    instance.DrawSilhouette(&device, mask);
    EXPECT_EQ(Drawn(), (std::vector<int>{0, 1}));
    std::vector<u32> alphaTests;
    bool blendSeen = false, depthSeen = false, blendOn = false;
    for (const RecordedCall& c : device.GetCalls()) {
        if (c.op == RecordedCall::kSetBlendEquation) {
            blendSeen = true;
            EXPECT_EQ(c.value, 0u | 1u << 2 | 2u << 4 | 1u << 6) << "(source - frame) x fixed + frame";
            EXPECT_FLOAT_EQ(c.number, 0.3f);
        } else if (c.op == RecordedCall::kSetDepthState) {
            depthSeen = true;
            EXPECT_EQ(c.value, 1u << 16 | 6u << 8 | 1u) << "tested greater, not written";
        } else if (c.op == RecordedCall::kSetStates2) {
            // Later state calls overwrite the flag, so it ends up holding what the last one left.
            blendOn = (c.value & 64) != 0;
        } else if (c.op == RecordedCall::kSetAlphaTest) {
            // The upper half of the value holds whether the test is on. The reference of 0.5 is
            // sent with both settings.
            alphaTests.push_back(c.value >> 16);
            EXPECT_FLOAT_EQ(c.number, 0.5f);
        } else if (c.op == RecordedCall::kSetPassState) {
            // A pass would bring its shader's own blending and depth states in place of those the
            // silhouette sets.
            ADD_FAILURE() << "a silhouette applies no pass";
        }
    }
    EXPECT_TRUE(blendSeen && depthSeen && blendOn);
    EXPECT_EQ(alphaTests, (std::vector<u32>{0, 1})) << "only the cut-out pass tests alpha";

    // The owner's query answering nonzero keeps the silhouette and the plain draw out.
    instance.query = [](u32) { return 1u; };
    device.ClearCalls();
    instance.DrawSilhouette(&device, nullptr);
    instance.DrawWithDevice(&device, nullptr);
    EXPECT_TRUE(device.GetCalls().empty());
    gLevelLightSettings.tunings[13] = saved;
}

// ---- Light sets reach the device -----------------------------------------------------------------------

TEST_F(StaticModelTest, ALitDrawHandsTheDeviceTheLightsGatheredForItsRoom)
{
    AddModel(0xA1, 1.0f);
    ERLevel level;
    level.SetRoomCount(1);
    // The order table reaches the grid through this static function pointer, so without it the
    // gathered lights would not get to the device.
    ASSERT_EQ(EOrderTable::sLoadLightSet, &ELightGrid::LoadLightSet);
    level.renderContext.device = &device;
    level.ambient.colour[0] = 0.5f, level.ambient.colour[1] = 0.25f, level.ambient.colour[2] = 1.0f;
    level.ambient.intensity = 0.5f;
    const f32 sunColour[3] = {1.0f, 0.75f, 0.5f}, sunDirection[3] = {0.0f, 0.6f, -0.8f};
    std::memcpy(level.sun.colour, sunColour, sizeof sunColour);
    std::memcpy(level.sun.direction, sunDirection, sizeof sunDirection);
    level.sun.intensity = 2.0f;
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    ASSERT_TRUE(level.AddInstance(&instance));
    // The update rebuilds the level's grid from the sun and the ambient light set above; a draw
    // before it would not see these colours.
    level.Update();

    device.ClearCalls();
    level.renderContext.ResetCache();
    instance.Draw(&level.renderContext);
    ASSERT_EQ(Drawn().size(), 1u);
    u32 loads = 0;
    for (const RecordedCall& c : device.GetCalls())
        loads += c.op == RecordedCall::kSetLights;
    EXPECT_EQ(loads, 1u);
    const ELightBlock& block = device.GetLoadedLights();
    auto at = [&](u32 offset) {
        f32 v;
        // The block is addressed in bytes, and memcpy reads a float from an offset without caring
        // about its alignment.
        std::memcpy(&v, block.lights + offset, 4);
        return v;
    };
    // Ambient is colour times intensity: 0.5 x 0.5, 0.25 x 0.5 and 1.0 x 0.5.
    EXPECT_FLOAT_EQ(at(0), 0.25f);
    EXPECT_FLOAT_EQ(at(4), 0.125f);
    EXPECT_FLOAT_EQ(at(8), 0.5f);
    EXPECT_EQ(block.count, 1) << "the outdoors has the sun";
    // The sun's slot starts at byte 16 with colour times intensity, 1.0 x 2, 0.75 x 2 and 0.5 x 2.
    // Its direction follows from byte 28, unscaled.
    EXPECT_FLOAT_EQ(at(16), 2.0f);
    EXPECT_FLOAT_EQ(at(20), 1.5f);
    EXPECT_FLOAT_EQ(at(24), 1.0f);
    EXPECT_FLOAT_EQ(at(28), 0.0f);
    EXPECT_FLOAT_EQ(at(32), 0.6f);
    EXPECT_FLOAT_EQ(at(36), -0.8f);
    EXPECT_EQ(block.secondCount, 0);

    // Unlit (draw-mode flag set): no light set is gathered or sent.
    instance.SetModel(0, nullptr, 0, nullptr);
    // The model is unbound first, because SetModel with the id already bound changes nothing and
    // the new draw mode would not be taken.
    instance.SetModel(0xA1, nullptr, 1, nullptr);
    device.ClearCalls();
    level.renderContext.ResetCache();
    instance.Draw(&level.renderContext);
    for (const RecordedCall& c : device.GetCalls())
        EXPECT_NE(c.op, RecordedCall::kSetLights);
    level.RemoveInstance(&instance);
}

TEST(LightBlocks, PointLightsFollowTheDirectionalSlotsAndAreCutToFour)
{
    ELightSet set{};
    set.ambient[0] = 0.1f, set.ambient[1] = 0.2f, set.ambient[2] = 0.3f;
    set.pointCount = 6;
    for (u32 i = 0; i < 6; ++i) {
        // The set has room for four points, so rounds 4 and 5 write over slot 3, which ends with
        // the values of round 5.
        ELightEntry& p = set.points[i < 4 ? i : 3];
        p.position[0] = f32(i), p.position[1] = 10.0f + f32(i), p.position[2] = 20.0f + f32(i);
        p.range = 5.0f + f32(i);
        p.colour[0] = 0.5f, p.colour[1] = 0.25f + 0.1f * f32(i), p.colour[2] = 1.0f;
    }
    set.pointCount = 6;   // more than the set holds: the block keeps four
    ELightBlock block;
    ELightGrid::ToLightBlock(set, &block);
    auto at = [&](u32 offset) {
        f32 v;
        std::memcpy(&v, block.lights + offset, 4);
        return v;
    };
    EXPECT_EQ(block.count, 0) << "no directional light";
    EXPECT_EQ(block.secondCount, 4);
    EXPECT_FLOAT_EQ(at(8), 0.3f);
    EXPECT_FLOAT_EQ(at(16), 0.0f) << "the directional slots stay empty";
    for (u32 i = 0; i < 3; ++i) {
        // Point slots start at byte 112 and are 32 bytes apart, so point 2 is at 176. A slot holds
        // the position, the range at 12 and the colour from 16, with green at 20.
        const u32 base = 112 + 32 * i;
        EXPECT_FLOAT_EQ(at(base), f32(i)) << i;
        EXPECT_FLOAT_EQ(at(base + 4), 10.0f + f32(i)) << i;
        EXPECT_FLOAT_EQ(at(base + 8), 20.0f + f32(i)) << i;
        EXPECT_FLOAT_EQ(at(base + 12), 5.0f + f32(i)) << i;
        EXPECT_FLOAT_EQ(at(base + 20), 0.25f + 0.1f * f32(i)) << i;
    }
    // Slot 3 was last written in round 5, so its range is 5 + 5 = 10.
    EXPECT_FLOAT_EQ(at(112 + 32 * 3 + 12), 10.0f) << "the fourth slot holds the set's fourth point";
}

// ---- Camera-facing sub-models --------------------------------------------------------------------------

TEST_F(StaticModelTest, CameraFacingGroupsTurnAboutTheirPivotToTheCamerasAxes)
{
    constexpr u32 kFacingShader = 0x5800;
    AddShader(kFacingShader, 0x4);
    // One record: a facing card around (3, 0, 3) between (2, 0, 2) and (4, 0, 4), then a plain group.
    ModelSpec spec;
    spec.scale = 2.0f;
    spec.bones = {-1};
    spec.entries.emplace_back();
    // The card's four corners average to (3, 0, 3), which is the pivot the group turns about.
    spec.entries[0].push_back(Entry(kFacingShader, {2, 0, 2, 4, 0, 2, 2, 0, 4, 4, 0, 4}, {}, false, 1.0f));
    spec.entries[0].push_back(Entry(kPlainShader, {0, 0, 0}, {}, false, 2.0f));
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    gModelSet.AddResource(model, 0xA1);
    EIStaticSubModel sub;
    sub.Bind(0xA1, 0);
    ASSERT_EQ(sub.GetGroupCount(), 2);

    // The camera looks along +x from (-10, 0, 0) with z up: its right is -y, its forward +x.
    EViewCamera camera;
    camera.SetLookAt(EVector3{-10.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    ERLevel level;
    level.SetRoomCount(1);
    ASSERT_TRUE(level.AddInstance(&sub));
    level.renderContext.device = &device;
    level.renderContext.camera = &camera;

    device.ClearCalls();
    level.renderContext.ResetCache();
    sub.Draw(&level.renderContext);
    EXPECT_EQ(Drawn(), (std::vector<int>{0, 1}));
    // Each group's draw follows the last matrix load before it.
    std::vector<const void*> matrixBefore;
    const void* last = nullptr;
    for (const RecordedCall& c : device.GetCalls()) {
        // The device records the address of the matrix and not its numbers, which lets the checks
        // below tell the model's scale matrix from a facing one.
        if (c.op == RecordedCall::kSetMatrices)
            last = c.object;
        // The float option carries a group's draw parameter, so it marks the group's draw and the
        // matrix in force for it.
        if (c.op == RecordedCall::kSetFloatOption)
            matrixBefore.push_back(last);
    }
    ASSERT_EQ(matrixBefore.size(), 2u);
    EXPECT_EQ(matrixBefore[1], &model->GetScaleMatrix()) << "the plain group draws at the scale matrix again";
    ASSERT_NE(matrixBefore[0], nullptr);
    EXPECT_NE(matrixBefore[0], &model->GetScaleMatrix());

    EMatrix4 facing;
    EIStaticSubModel::FacingMatrix(model->GetScaleMatrix(), std::array<f32, 3>{3, 0, 3}.data(),
                                   camera.GetCameraMatrix(), facing);
    auto place = [&](f32 x, f32 y, f32 z) {
        std::array<f32, 3> out{};
        // Points are row vectors: rows 0 to 2 are the images of the model's axes and row 3 is the
        // translation. One unit along an axis moves the result by 2, the model's scale.
        for (int c = 0; c < 3; ++c)
            out[c] = x * facing.At(0, c) + y * facing.At(1, c) + z * facing.At(2, c) + facing.At(3, c);
        return out;
    };
    struct Case {
        f32 in[3];
        f32 out[3];
    } cases[] = {
        {{3, 0, 3}, {6, 0, 6}},    // the pivot stays where the scale puts it
        {{4, 0, 3}, {6, -2, 6}},   // model x runs along the camera's right (-y), scaled
        {{3, 1, 3}, {8, 0, 6}},    // model y runs away from the eye (+x)
        {{3, 0, 4}, {6, 0, 8}},    // model z runs along the camera's up
    };
    for (const Case& c : cases) {
        const auto p = place(c.in[0], c.in[1], c.in[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.out[i], 1e-4f) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " [" << i << "]";
    }
    // The device received that matrix for the facing group.
    const f32* sent = static_cast<const EMatrix4*>(matrixBefore[0])->m;
    // The matrix is read through the recorded address after Draw has returned, so the one handed
    // to the device must outlive the call.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sent[i], facing.m[i], 1e-5f) << i;
    f32 pivot[3];
    ASSERT_TRUE(EIStaticSubModel::GroupPivot(*sub.GetGroup(0).group, pivot));
    EXPECT_FLOAT_EQ(pivot[0], 3.0f);
    EXPECT_FLOAT_EQ(pivot[1], 0.0f);
    EXPECT_FLOAT_EQ(pivot[2], 3.0f);
    // The sub-model is declared before the level and outlives it, so it is taken out while the
    // level still exists.
    level.RemoveInstance(&sub);
}

} // namespace staticmodel_test
