// Static model and sub-model instances: binding and the model's scale, the group table and its pass flags,
// drawing at once or through the order table, the type names, shader clones and the stored bodies.
#include <cmath>
#include <cstring>
#include <string>

#include "../model/model_test_support.h"
#include "scene/e_istaticmodel.h"
#include "scene/e_istaticsubmodel.h"
#include "scene/e_level.h"
#include "text/e_crc.h"

using namespace modeltest;

namespace {

constexpr u32 kPlainShader = 0x5100, kBlendShader = 0x5200, kRoomShader = 0x5300, kTwoRoomShader = 0x5400,
              kUnsortedBlendShader = 0x5500;

// The models set ready, with models entered under ids; every model and the set leave with the case.
class StaticModelTest : public ModelTest {
protected:
    void SetUp() override
    {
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
        blend.PassFlags = 0x800;
        AddShaderRecord(kUnsortedBlendShader, blend);
    }

    void TearDown() override
    {
        EInstance::SetActiveView(0);
        EIStaticModel::sWallMode = 1;
        SetLoadedVersions(-1, -1);
        // What lies unused in the sets goes by their purge, so that no purge list keeps a destroyed one.
        gModelSet.PurgeAll();
        gShaderSet.PurgeAll();
        while (gModelSet.GetTable().Count() != 0) {
            EResource* r = gModelSet.GetTable().At(0).resource;
            gModelSet.GetTable().Remove(r->GetId());
            r->Destroy();
        }
        gModelSet.Shutdown();
        ModelTest::TearDown();
    }

    static void SetLoadedVersions(s16 instance, s16 models)
    {
        EInstance::sClassRecord.loadedVersion = instance;
        EIGameInstance::sClassRecord.loadedVersion = models;
        EIStaticModel::sClassRecord.loadedVersion = models;
        EIStaticSubModel::sClassRecord.loadedVersion = models;
    }

    static void AddShaderRecord(u32 id, const mattest::RecordSpec& record)
    {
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
        for (size_t i = 0; i < shaders.size(); ++i)
            spec.entries[0].push_back(Entry(shaders[i], {0, 0, 0}, {}, false, f32(i + 1)));
        ERModel* model = ReadModel(spec);
        EXPECT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
        return model;
    }

    static void ExpectDiagonal(const EMatrix4& m, f32 d)
    {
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
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);
    EMatrix4 placement;
    instance.GetMatrix(placement);
    ExpectDiagonal(placement, 1.0f);

    instance.SetModel(0xA1, nullptr, 0, nullptr);   // the same id: nothing changes
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);

    instance.SetModel(0xA2, nullptr, 0, nullptr);
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 1.0f);
}

TEST_F(StaticModelTest, AStoredScaleOfZeroCountsAsOneOnEitherSideOfARebind)
{
    struct Case {
        f32 first, second, diagonal;
    } cases[] = {{0.0f, 2.0f, 2.0f}, {2.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {3.0f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        AddModel(0xB1, c.first);
        AddModel(0xB2, c.second);
        {
            EIStaticModel instance;
            instance.SetModel(0xB1, nullptr, 0, nullptr);
            instance.SetModel(0xB2, nullptr, 0, nullptr);
            ASSERT_NE(instance.GetModel(), nullptr);
            for (f32 v : instance.GetDrawMatrixPointer()->m)
                EXPECT_TRUE(std::isfinite(v)) << c.first << " -> " << c.second;
            ExpectDiagonal(*instance.GetDrawMatrixPointer(), c.diagonal);
        }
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
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 2.0f);
    f32 position[3];
    instance.GetPosition(position);
    EXPECT_EQ(position[0], 10.0f);
    EXPECT_EQ(position[1], 20.0f);
    instance.Rebind(0, nullptr);
    // The builder's model sphere is (1, 2, 3) radius 4 and box (-1, -2, -3)..(1, 2, 3).
    f32 sphere[4];
    instance.GetBoundingSphere(sphere);
    EXPECT_FLOAT_EQ(sphere[0], 12.0f);
    EXPECT_FLOAT_EQ(sphere[1], 24.0f);
    EXPECT_FLOAT_EQ(sphere[2], 6.0f);
    EXPECT_FLOAT_EQ(sphere[3], 8.0f);
    const f32 box[6] = {8.0f, 16.0f, -6.0f, 12.0f, 24.0f, 6.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(instance.GetBounds()[i], box[i]) << i;
}

TEST_F(StaticModelTest, AnIdTheSetCannotSupplyLeavesTheInstanceUnbound)
{
    EIStaticModel instance;
    instance.SetModel(0xDEAD, nullptr, 0, nullptr);
    EXPECT_EQ(instance.GetModel(), nullptr);
    EXPECT_EQ(instance.GetGroupCount(), 0);
    ExpectDiagonal(*instance.GetDrawMatrixPointer(), 1.0f);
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
    const u16 plainRefs = plain->GetRefCount(), roomRefs = room->GetRefCount();
    {
        EIStaticModel instance;
        instance.SetModel(0xA1, nullptr, 0, nullptr);
        EXPECT_EQ(plain->GetRefCount(), plainRefs + 1);
        EXPECT_EQ(room->GetRefCount(), roomRefs);   // the room-pass group's shader went back at once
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
    instance.SetModel(0xA1, nullptr, 1, nullptr);
    ASSERT_TRUE(level.AddInstance(&instance));
    level.renderContext.device = &device;
    struct Case {
        f32 alpha;
        u32 queued;
        std::vector<int> drawnAtOnce;   // draw parameters - 1
    } cases[] = {{0.5f, 3, {}}, {1.0f, 1, {0, 2}}};
    for (const Case& c : cases) {
        instance.SetViewAlpha(c.alpha);
        device.ClearCalls();
        level.renderContext.ResetCache();
        instance.Draw(&level.renderContext);
        EXPECT_EQ(level.GetQueuedCount(), c.queued) << c.alpha;
        EXPECT_EQ(Drawn(), c.drawnAtOnce) << c.alpha;
        device.ClearCalls();
        level.FlushOrderTable();
        EXPECT_EQ(Drawn().size(), c.queued) << c.alpha;   // the deferred groups draw on the flush
    }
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
    owned.SetModel(0xA1, &owner, 1, nullptr);
    free.SetModel(0xA1, nullptr, 1, nullptr);
    struct Case {
        u32 wallMode;
        size_t drawn;
    } cases[] = {{1, 2}, {2, 1}};
    for (const Case& c : cases) {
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
    for (const Case& c : cases) {
        instance.locate = [](u32 context, s32, s16* floor, s16* room) {
            *floor = 0;
            *room = s16(s32(context));
        };
        instance.locateContext = u32(c.room);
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
    std::vector<ERShader*> taken;
    for (u32 n = 1; n <= 3; ++n)
        taken.push_back(AddShader(CloneId(n, kPlainShader)));
    EIStaticModel instance;
    instance.SetModel(0xA1, nullptr, 0, nullptr);
    ASSERT_TRUE(instance.SetTextureOnShaderClones(texture, 0, nullptr));
    ERShader* clone = instance.GetGroup(0).shader;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetId(), CloneId(4, kPlainShader));
    EXPECT_EQ(clone->GetStageTexture(0), texture);
    EXPECT_EQ(gShaderSet.GetTable().Find(CloneId(4, kPlainShader)), clone);
    // The wanted texture is shown already: no second clone.
    ASSERT_TRUE(instance.SetTextureOnShaderClones(texture, 0, nullptr));
    EXPECT_EQ(instance.GetGroup(0).shader, clone);
    texture->Release();
}

TEST_F(StaticModelTest, AllNamesTakenPurgesOnceAndASecondOverflowEndsTheOperation)
{
    AddModel(0xA1, 1.0f);
    ERTexture* texture = MakeTexture();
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
            EXPECT_EQ(instance.GetGroup(0).shader, before);
            for (ERShader* shader : taken)
                shader->Release();
            gShaderSet.PurgeAll();
        } else {
            EXPECT_EQ(instance.GetGroup(0).shader->GetId(), CloneId(1, kPlainShader));
        }
    }
    texture->Release();
}

// ---- Stored bodies -------------------------------------------------------------------------------------

Bytes Written(const EStorable& object)
{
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
    EXPECT_EQ(std::memcmp(copy.GetDrawMatrixPointer()->m, instance.GetDrawMatrixPointer()->m, sizeof m.m), 0);
    EXPECT_EQ(Written(copy), bytes);

    // Through an object graph as well.
    EStorable* cloned = EStorable::Clone(&instance);
    EIStaticModel* graphCopy = EStorableCast<EIStaticModel>(cloned);
    ASSERT_NE(graphCopy, nullptr);
    EXPECT_EQ(graphCopy->GetModel(), instance.GetModel());
    EXPECT_EQ(Written(*graphCopy), bytes);
    delete cloned;
}

TEST_F(StaticModelTest, ASubModelBodyIsTwentyFourBigEndianBytesAndReadsBackEqual)
{
    AddModel(0xA1, 1.0f, {kPlainShader, kBlendShader});
    EIStaticSubModel instance;
    instance.Bind(0xA1, 0);
    const f32 sphere[4] = {1.0f, -2.0f, 0.5f, 7.0f};
    std::memcpy(instance.sphere, sphere, sizeof sphere);
    const Bytes bytes = Written(instance);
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
        const Bytes part(c.body->begin() + EInstance::kBodyBytes, c.body->end());
        for (u32 length = 0; length <= part.size(); ++length) {
            const Bytes copy(part.begin(), part.begin() + length);
            u32 modelId = 0xFFFF;
            EXPECT_EQ(c.read(copy.data(), length, modelId), length == part.size()) << length;
            EXPECT_EQ(modelId, length == part.size() ? 0xA1u : 0u) << length;
        }
        c.record->loadedVersion = 1;
        u32 modelId = 0xFFFF;
        EXPECT_FALSE(c.read(part.data(), u32(part.size()), modelId));
        EXPECT_EQ(modelId, 0u);
        c.record->loadedVersion = 0;
    }
}

TEST_F(StaticModelTest, ASubModelIndexPastTheRecordsBuildsNoTable)
{
    AddModel(0xA1, 1.0f);
    EIStaticSubModel sub;
    for (s32 index : {1, -1, 7}) {
        sub.Bind(0xA1, index);
        EXPECT_NE(sub.GetModel(), nullptr) << index;
        EXPECT_EQ(sub.GetGroupCount(), 0) << index;
    }
    sub.Bind(0xA1, 0);
    EXPECT_EQ(sub.GetGroupCount(), 1);
}

} // namespace
