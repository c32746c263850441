// The sample house's objects as the generator writes them (objects.txt, object_shapes.txt): each object's
// shaders and its model of parts read back through the engine's readers, and each object type, with its
// definition and graphics record from the generated "KinsObjects", given a model by the game's object manager
// that is bound to its parts, stands on its tile and draws each part's faces in the part's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../game/objectmodels/objectmodel_fixture.h"
#include "../sample_disc_support.h"
#include "data/e_quickdata.h"
#include "graphics/e_rendercontext.h"
#include "graphics/e_shaderpass.h"
#include "objectmodels/objectmanager.h"
#include "simulator/objectdata/objectdefinition.h"
#include "recording_render_device.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"
#include "sample_objects.h"
#include "text/e_crc.h"
#include "tree_paths.h"

namespace sample_object_models_test {

using namespace objmodeltest;
using sampledisc::ObjectSource;

// The object's own shader, then its parts' other colours' shaders, each once.
std::vector<u32> ShaderIds(const ObjectSource& object)
{
    std::vector<u32> ids{sampledisc::ObjectShaderId(object.name)};
    for (const ObjectSource::Part& part : object.parts)
        if (std::find(ids.begin(), ids.end(), sampledisc::PartShaderId(object, part)) == ids.end())
            ids.push_back(sampledisc::PartShaderId(object, part));
    return ids;
}

class SampleObjectModels : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        resources = sampletest::SampleResources();
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadObjectShapes(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
        ASSERT_EQ(objects.size(), 9u) << "a bed, a fridge, a chair, a sink and a toilet; outdoors a bench and a grill; "
                                         "the catalogue's armchair and counter";
        for (const ObjectSource& object : objects)
            ASSERT_GE(object.parts.size(), 3u) << object.name << " is drawn as a few parts";
        ERQuickData::InstallReader();
    }
    void TearDown() override
    {
        if (manager)
            manager->RemoveAllFromLevel(level);
        manager.reset();
        IKinsObjectModel::SetGraphicsImage(nullptr);
        if (kins)
            kins->Release();
        kins = nullptr;
        ObjectModelTest::TearDown();
    }

    // The generator's resource of that set and id, or null.
    const sampledisc::Resource* Generated(const std::string& set, u32 id) const
    {
        for (const sampledisc::Resource& r : resources)
            if (set == r.set && r.id == id)
                return &r;
        return nullptr;
    }

    // The generated resource read by its set's reader, which must take the whole of it, and entered in the set
    // (the set holds its one reference); null when it is missing or refused.
    static EResource* Enter(EResourceSet& set, const sampledisc::Resource* generated)
    {
        if (!generated)
            return nullptr;
        streamtest::ByteStream stream(generated->bytes);
        EResource* made = set.Create(&stream, u32(generated->bytes.size()), generated->id);
        if (!made)
            return nullptr;
        EXPECT_EQ(stream.Tell(), generated->bytes.size()) << "the reader left bytes";
        set.AddResource(made, generated->id);
        return made;
    }

    // Every object's shaders (its own and its parts'), then every object's model, entered in their sets.
    void EnterShadersAndModels()
    {
        for (const ObjectSource& object : objects)
            for (u32 id : ShaderIds(object))
                ASSERT_NE(Enter(gShaderSet, Generated("shaders", id)), nullptr) << object.name;
        for (const ObjectSource& object : objects)
            ASSERT_NE(Enter(gModelSet, Generated("models", sampledisc::ObjectModelId(object.name))), nullptr)
                << object.name;
    }

    // The generated "KinsObjects" read by the quick-data reader; the object models read graphics from it.
    void ReadKins()
    {
        const sampledisc::Resource* generated = Generated("quickdatas", ECrc32::OfIdentifier("KinsObjects"));
        ASSERT_NE(generated, nullptr);
        streamtest::ByteStream stream(generated->bytes);
        kins = EStorableCast<ERQuickData>(gQuickDataSet.Create(&stream, u32(generated->bytes.size()), generated->id));
        ASSERT_NE(kins, nullptr);
        kinsView = PreparedData::Of(kins);
        IKinsObjectModel::SetGraphicsImage(&kinsView);
    }

    // An object of the type objects.txt names, its definition the generated one, standing on its tile (direction
    // 0, as the house's save leaves it).
    RecordingObject* HouseObject(const ObjectSource& source, s32 id)
    {
        // The definition record of "ObjectDefs" whose type id is the object's.
        EQuickElement definitions{};
        EXPECT_TRUE(kins->GetElement(kins->FindElement("ObjectDefs"), &definitions));
        const u8* definition = nullptr;
        for (u32 i = 0; i < definitions.count && definitions.recordSize == Objd::kBytes; ++i)
            if (EBE::Read32(definitions.data + Objd::kBytes * i + Objd::kTypeId) == source.typeId)
                definition = definitions.data + Objd::kBytes * i;
        EXPECT_NE(definition, nullptr) << source.name;
        if (!definition)
            return nullptr;
        database.AddType(definition, source.name.c_str(), source.name.c_str(), nullptr, 1, nullptr);
        ObjectType* type = database.FindTypeById(source.typeId);
        EXPECT_NE(type, nullptr) << source.name;
        if (!type)
            return nullptr;
        RecordingObject* object = new RecordingObject(type, &module);
        if (module.AddObject(object, id, 1) == 0) {
            delete object;
            ADD_FAILURE() << source.name << " was not added";
            return nullptr;
        }
        object->InitAfterCreate();
        object->SetObjectData(4, 1);
        object->SetObjectData(42, 0x3);
        object->PlaceAt(Centre(source.x, source.y), 1, nullptr, -1);
        return object;
    }

    std::vector<sampledisc::Resource> resources;
    std::vector<ObjectSource> objects;
    ERQuickData* kins = nullptr;
    PreparedData kinsView;
    std::unique_ptr<EIObjectMan> manager;
};


// A colour as the shader's material colours hold it.
f32 Channel(const u8 colour[3], u32 c) { return f32(colour[c]) / 255.0f; }

// The colour a shader id of the object stands for: the object's own, or that of the parts that use it.
const u8* ColourOfShader(const ObjectSource& object, u32 id)
{
    if (id == sampledisc::ObjectShaderId(object.name))
        return object.colour;
    for (const ObjectSource::Part& part : object.parts)
        if (sampledisc::PartShaderId(object, part) == id)
            return part.colour;
    return nullptr;
}

// The object's own shader has its colour; each part's colour has a shader of its own (the object's when it is
// the object's colour), lit and untextured like the box's.
TEST_F(SampleObjectModels, EachObjectsShaderReadsBackAsALitUntexturedMaterialOfItsColour)
{
    for (const ObjectSource& object : objects)
        for (u32 id : ShaderIds(object)) {
            SCOPED_TRACE(object.name);
            SCOPED_TRACE(id);
            const u8* colour = ColourOfShader(object, id);
            ASSERT_NE(colour, nullptr);
            auto* shader = EStorableCast<ERShader>(Enter(gShaderSet, Generated("shaders", id)));
            ASSERT_NE(shader, nullptr);
            const EShaderPass* pass = shader->GetPass();
            ASSERT_NE(pass, nullptr);
            EXPECT_EQ(pass->StagesInUse(), 0u) << "no texture";
            EXPECT_NE(pass->MaterialFlags & EMaterialState::kLit, 0u) << "the lights light it";
            for (u32 c = 0; c < 3; ++c) {
                EXPECT_FLOAT_EQ(pass->DiffuseColor[c], Channel(colour, c)) << c;
                EXPECT_FLOAT_EQ(pass->AmbientColor[c], Channel(colour, c)) << c;
            }
            const EShaderStage& stage = pass->Stages[0];
            EXPECT_NE(stage.StateFlags & EShaderStage::kDepthTest, 0u);
            EXPECT_NE(stage.StateFlags & EShaderStage::kDepthWrite, 0u);
            EXPECT_EQ(stage.StateFlags & EShaderStage::kAlphaTest, 0u);
            EXPECT_EQ(stage.BlendFlags & EShaderStage::kBlend, 0u) << "opaque";
            EXPECT_EQ(EStaticGroupTable::PassFlagsOf(shader) & (EStaticGroupTable::kNotOpaque | EStaticGroupTable::kOrderTable),
                      0u) << "drawn in the opaque pass, at once";
        }
}

// An object offered in colours (object_shapes.txt's "colours" row: the chair) has colourable part shaders
// whose nine entries its model answers; entry 0, which the lot draws with, tints nothing. The others have none.
TEST_F(SampleObjectModels, TheChairsModelOffersItsColourEntries)
{
    ASSERT_NO_FATAL_FAILURE(EnterShadersAndModels());
    u32 coloured = 0;
    for (const ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        auto* model = EStorableCast<ERModel>(gModelSet.FindById(sampledisc::ObjectModelId(object.name)));
        ASSERT_NE(model, nullptr);
        model->AcquireDependencies();   // its groups take their shaders
        EXPECT_EQ(model->HasFlaggedShader(), !object.colourEntries.empty());
        if (object.colourEntries.empty()) {
            EXPECT_EQ(model->GetColorEntry(3), 0u);
            continue;
        }
        ++coloured;
        ASSERT_EQ(object.colourEntries.size(), 9u);
        for (u32 k = 0; k < 9; ++k)
            EXPECT_EQ(model->GetColorEntry(k), object.colourEntries[k]) << k;
        EXPECT_EQ(model->GetColorEntry(0), 0xFFFFFFFFu) << "the lot draws the parts' own colours";
    }
    EXPECT_EQ(coloured, 1u) << "the chair";
    const auto chair = std::find_if(objects.begin(), objects.end(), [](const ObjectSource& o) { return o.name == "chair"; });
    ASSERT_NE(chair, objects.end());
    EXPECT_EQ(chair->colourEntries.size(), 9u);
}

// Each model is the object's parts (object_shapes.txt), one after the other: each part six groups of four
// corners drawn with the part's colour's shader, each face flat on its side of the part's box with its outward
// normal, the six normals the six axis directions; the model's bounds are the object's box, which holds every
// part, and its sphere encloses the box about its centre.
TEST_F(SampleObjectModels, EachObjectsModelReadsBackAsItsPartsStandingOnTheFloor)
{
    ASSERT_NO_FATAL_FAILURE(EnterShadersAndModels());
    for (const ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        auto* model = EStorableCast<ERModel>(gModelSet.FindById(sampledisc::ObjectModelId(object.name)));
        ASSERT_NE(model, nullptr);
        const f32 half[3] = {0.5f * object.size[0], 0.5f * object.size[1], object.size[2]};
        const f32 low[3] = {-half[0], -half[1], 0.0f};
        const EBoundBox& box = model->GetBox();
        for (u32 a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(box.v[a], low[a]) << a;
            EXPECT_FLOAT_EQ(box.v[3 + a], half[a]) << a;
        }
        const EBoundSphere& sphere = model->GetSphere();
        const f32 diagonal = std::sqrt(object.size[0] * object.size[0] + object.size[1] * object.size[1] +
                                       object.size[2] * object.size[2]);
        EXPECT_FLOAT_EQ(sphere.centre.x, 0.0f);
        EXPECT_FLOAT_EQ(sphere.centre.y, 0.0f);
        EXPECT_FLOAT_EQ(sphere.centre.z, 0.5f * object.size[2]);
        EXPECT_FLOAT_EQ(sphere.radius, 0.5f * diagonal);
        EXPECT_FLOAT_EQ(model->UniformScale(), 1.0f);
        ASSERT_EQ(model->GetSubModelCount(), 1u);
        ESubModelShaderList& record = model->GetSubModel(0);
        ASSERT_EQ(record.GetGroupCount(), 6u * object.parts.size());
        for (size_t k = 0; k < object.parts.size(); ++k) {
            SCOPED_TRACE(k);
            const ObjectSource::Part& part = object.parts[k];
            const f32* partLow = part.box;
            const f32* partHigh = part.box + 3;
            for (u32 a = 0; a < 3; ++a) {
                EXPECT_GE(partLow[a], low[a]) << "inside the object's box";
                EXPECT_LE(partHigh[a], half[a]) << "inside the object's box";
            }
            u32 directions = 0;   // bit 2a: -axis a, bit 2a+1: +axis a
            for (u32 g = u32(6 * k); g < u32(6 * k + 6); ++g) {
                SCOPED_TRACE(g);
                const ESubModelShader& group = record.GetGroup(g);
                EXPECT_EQ(group.GetShaderId(), sampledisc::PartShaderId(object, part));
                ASSERT_EQ(group.GetBlockCount(), 1u);
                const ESubModelBlock& block = group.GetBlock(0);
                ASSERT_EQ(block.vertexCount, 4u);
                ASSERT_NE(block.normals, nullptr);
                // The face's normal: one axis, at full length.
                const s8 n[3] = {s8(block.normals[0]), s8(block.normals[1]), s8(block.normals[2])};
                s32 axis = -1;
                for (u32 a = 0; a < 3; ++a)
                    if (n[a] != 0) {
                        EXPECT_EQ(axis, -1) << "one axis only";
                        axis = s32(a);
                    }
                ASSERT_GE(axis, 0);
                ASSERT_EQ(std::abs(n[axis]), 127);
                const bool positive = n[axis] > 0;
                directions |= 1u << (2 * u32(axis) + (positive ? 1 : 0));
                const f32 plane = positive ? partHigh[axis] : partLow[axis];
                for (u32 v = 0; v < 4; ++v) {
                    for (u32 c = 0; c < 3; ++c)
                        EXPECT_EQ(s8(block.normals[4 * v + c]), n[c]) << "vertex " << v;
                    EVector3 p{};
                    ASSERT_TRUE(record.GetVertexPosition(g, p, 0, v));
                    const f32 at[3] = {p.x, p.y, p.z};
                    EXPECT_FLOAT_EQ(at[axis], plane) << "vertex " << v << " lies on its face";
                    for (u32 c = 0; c < 3; ++c)
                        EXPECT_TRUE(std::fabs(at[c] - partLow[c]) < 1e-6f || std::fabs(at[c] - partHigh[c]) < 1e-6f)
                            << "vertex " << v << " is a corner of the part";
                }
            }
            EXPECT_EQ(directions, 0x3Fu) << "the six faces of a box";
        }
    }
}

// The object manager gives each house object, of its generated type, a plain object model bound to the
// object's parts with each part's shader on its six groups, standing on the middle of its tile with its bounds
// (which the camera culls by and the lights are gathered for) there too; drawn, it applies the object's pass
// and calls each face's display list.
TEST_F(SampleObjectModels, TheObjectManagerBindsPlacesAndDrawsEachHouseObjectsParts)
{
    ASSERT_NO_FATAL_FAILURE(EnterShadersAndModels());
    ASSERT_NO_FATAL_FAILURE(ReadKins());
    manager = std::make_unique<EIObjectMan>(lot.get());
    s32 id = 2;
    for (const ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        RecordingObject* owner = HouseObject(object, id++);
        ASSERT_NE(owner, nullptr);
        const ObjectGraphics graphics = IKinsObjectModel::GraphicsOf(owner);
        ASSERT_TRUE(graphics.IsPresent()) << "the definition names its graphics record";
        ASSERT_EQ(graphics.GetStateCount(), 1u);
        EXPECT_EQ(GraphicStateRecord::Read(graphics.GetState(0)).modelId, sampledisc::ObjectModelId(object.name));

        IKinsObjectModel* model = manager->AddObject(owner, level);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetClassRecord(), &IKinsObjectModel::sClassRecord);
        EXPECT_EQ(model->GetLevel(), level);
        EXPECT_EQ(owner->GetPresentationInstance(), model);
        ASSERT_NE(model->GetModel(), nullptr) << "the model is bound";
        EXPECT_EQ(model->GetModel()->GetId(), sampledisc::ObjectModelId(object.name));
        ASSERT_EQ(model->GetGroupCount(), s32(6 * object.parts.size()));
        for (s32 g = 0; g < model->GetGroupCount(); ++g) {
            const ERShader* shader = EStorableCast<ERShader>(
                gShaderSet.FindById(sampledisc::PartShaderId(object, object.parts[size_t(g / 6)])));
            ASSERT_NE(shader, nullptr) << g;
            EXPECT_EQ(model->GetGroup(g).shader, shader) << g;
        }

        // The tile's middle: tile x runs along the engine's y, tile y along its x.
        const EMatrix4& matrix = *model->GetDrawMatrixPointer();
        EXPECT_NEAR(matrix.At(3, 0), f32(object.y) + 0.5f, 1e-5f);
        EXPECT_NEAR(matrix.At(3, 1), f32(object.x) + 0.5f, 1e-5f);
        EXPECT_NEAR(matrix.At(3, 2), 0.0f, 1e-5f);
        f32 sphere[4];
        model->GetBoundingSphere(sphere);
        EXPECT_NEAR(sphere[0], f32(object.y) + 0.5f, 1e-5f);
        EXPECT_NEAR(sphere[1], f32(object.x) + 0.5f, 1e-5f);
        EXPECT_NEAR(sphere[2], 0.5f * object.size[2], 1e-5f);
        // The bounds: the box about the tile's middle (its width along the engine's y at direction 0).
        const f32 box[6] = {f32(object.y) + 0.5f - 0.5f * object.size[1], f32(object.x) + 0.5f - 0.5f * object.size[0],
                            0.0f, f32(object.y) + 0.5f + 0.5f * object.size[1],
                            f32(object.x) + 0.5f + 0.5f * object.size[0], object.size[2]};
        for (u32 i = 0; i < 6; ++i)
            EXPECT_NEAR(model->bounds[i], box[i], 1e-5f) << i;

        RecordingRenderDevice device;
        ERenderContext context;
        context.device = &device;
        model->PrepareDraw();
        model->Draw(&context);
        std::set<const void*> lists;
        u32 passes = 0;
        for (const RecordedCall& call : device.GetCalls()) {
            if (call.op == RecordedCall::kCallList && call.object)
                lists.insert(call.object);
            if (call.op != RecordedCall::kSetPassState)
                continue;
            ++passes;
            const auto* state = static_cast<const EMaterialState*>(call.object);
            ASSERT_NE(state, nullptr);
            bool ofAPart = false;
            for (const ObjectSource::Part& part : object.parts) {
                bool same = true;
                for (u32 c = 0; c < 3; ++c)
                    same = same && state->DiffuseColor[c] == Channel(part.colour, c);
                ofAPart = ofAPart || same;
            }
            EXPECT_TRUE(ofAPart) << "a pass of one of the parts' colours";
        }
        EXPECT_EQ(lists.size(), 6u * object.parts.size()) << "each face's display list is called";
        EXPECT_GE(passes, 1u) << "the object's pass is applied";
    }
    EXPECT_EQ(manager->GetCount(), objects.size());
}

} // namespace sample_object_models_test
