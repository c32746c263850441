// Object models over real simulation objects: the placement fixture's module, database and room manager, a
// room scorer, a lot level over a level of its own, the models and shaders sets with two plain models, and
// an image of graphic data (graphics records, graphic-state arrays, light descriptions) written field by
// field in big-endian order, which the objects' definitions name by address.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "../../engine/model/model_test_support.h"
#include "../simulator/objects/placement_fixture.h"
#include "lot/lotlevel.h"
#include "objectmodels/graphicdata.h"
#include "objectmodels/objectmodel.h"
#include "scene/e_level.h"
#include "sdk_memory.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/navigation/roomscorer.h"
#include "threads/e_frameclock.h"
#include "resource_set_drain.h"

namespace objmodeltest {

using namespace placementtest;

constexpr u32 kShader = 0x5100, kOtherShader = 0x5200;
constexpr u32 kModelA = 0xA100, kModelB = 0xA200;
constexpr s32 kFieldGraphic = 0, kFieldHolder = 2, kFieldCarry = 4, kFieldRoom = 29,
              kFieldHidden = 34;
constexpr s32 kWordGraphicsHigh = 96, kWordGraphicsLow = 97;

// What one type's graphics record holds.
struct GraphicsSpec {
    std::vector<GraphicStateRecord> states;
    bool statesPresent = true;   // false: the record names no state array
    bool hasLight = false;
    ObjectLightDescription light;
    u32 skeleton = 0;
    u8  lightFollowsModel = 0;
    u8  graphicsFlag = 0;
    u8  wallMounted = 0;
    u8  counterTop = 0;
    u8  fitsInCounter = 0;
};

inline GraphicStateRecord State(u32 model, s32 key, u32 effects = 0, u32 animation = 0, u32 shaderTarget = 0,
                                u32 shader = 0, s32 light = 0)
{
    GraphicStateRecord state;
    state.modelId = model;
    state.effectsId = effects;
    state.animationId = animation;
    state.shaderTarget = shaderTarget;
    state.shaderId = shader;
    state.lightState = light;
    state.key = key;
    return state;
}

// An image of graphics records in console memory; addresses stay valid while it lives (the buffer is
// reserved whole up front).
class GraphicsImage {
public:
    GraphicsImage() { bytes.reserve(kCapacity); }

    // Writes the records of a spec; answers the console address of its graphics record.
    u32 Add(const GraphicsSpec& spec)
    {
        u32 statesAt = 0, lightAt = 0;
        if (spec.statesPresent) {
            Put32(u32(spec.states.size()));
            statesAt = Here();
            for (const GraphicStateRecord& state : spec.states) {
                const size_t at = Grow(GraphicStateRecord::kBytes);
                GraphicStateRecord::Write(&bytes[at], state);
            }
        }
        if (spec.hasLight) {
            lightAt = Here();
            const size_t at = Grow(ObjectLightDescription::kBytes);
            ObjectLightDescription::Write(&bytes[at], spec.light);
        }
        const u32 header = Here();
        const size_t at = Grow(ObjectGraphics::kHeaderBytes);
        EBE::Write32(&bytes[at + ObjectGraphics::kStates], statesAt);
        EBE::Write32(&bytes[at + ObjectGraphics::kLight], lightAt);
        EBE::Write32(&bytes[at + ObjectGraphics::kSkeleton], spec.skeleton);
        bytes[at + ObjectGraphics::kGraphicsFlag] = spec.graphicsFlag;
        bytes[at + ObjectGraphics::kWallMounted] = spec.wallMounted;
        bytes[at + ObjectGraphics::kCounterTop] = spec.counterTop;
        bytes[at + ObjectGraphics::kFitsInCounter] = spec.fitsInCounter;
        bytes[at + ObjectGraphics::kLightFollowsModel] = spec.lightFollowsModel;
        return header;
    }
    PreparedData View() const { return PreparedData(bytes.data(), u32(bytes.size())); }

private:
    static constexpr size_t kCapacity = 16384;
    u32 Here() const { return ToAddr32(bytes.data() + bytes.size()); }
    size_t Grow(size_t n)
    {
        const size_t at = bytes.size();
        EXPECT_LE(at + n, kCapacity) << "the image would move";
        bytes.resize(at + n, 0);
        return at;
    }
    void Put32(u32 value) { EBE::Write32(&bytes[Grow(4)], value); }

    std::vector<u8> bytes;
};

// A presentation that shows an instance (how another object's model is found).
class Shown : public InstancePresentation {
public:
    explicit Shown(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return 1; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

// An effect set that counts the live sets and the matrices it was updated with.
class CountedEffects : public ObjectEffectSet {
public:
    explicit CountedEffects(u32 id) : id(id) { ++sLive; ++sBuilt; }
    ~CountedEffects() override { --sLive; }
    void Update(const EAnimPlayer&, const EMatrix4&, const f32*, f32) override { ++sUpdates; }
    u32 id;
    static inline s32 sLive = 0, sBuilt = 0, sUpdates = 0;
};

class ObjectModelTest : public PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        heaptest::GiveMainHeap(16u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        ERModel::InstallReader();
        gTextureSet.Init("textures");
        gShaderSet.Init("shaders");
        gModelSet.Init("models");
        AddShader(kShader);
        AddShader(kOtherShader);
        AddModel(kModelA);
        AddModel(kModelB);
        scorer = std::make_unique<RoomScorer>();
        image = std::make_unique<GraphicsImage>();
        view = image->View();
        IKinsObjectModel::SetGraphicsImage(&view);
        CountedEffects::sLive = CountedEffects::sBuilt = CountedEffects::sUpdates = 0;
        IKinsObjectModel::SetEffectFactory(
            [](u32 id, const EMatrix4&, ERLevel*) -> ObjectEffectSet* { return new CountedEffects(id); });
        IKinsObjectModel::SetHighlightOffSource(nullptr);
        EInstance::SetActiveView(0);
        savedFrameTime = EFrameClock::sFrameTime;
        level = new ERLevel;
        lot = std::make_unique<LotLevel>(0.5f, 0.5f, 1, level, 0, 0, 0, 0);
        level->Release();
    }

    void TearDown() override
    {
        for (WorldObjectImpl* object : shown)
            object->SetPresentation(nullptr);
        models.clear();
        lot.reset();
        level = nullptr;
        EFrameClock::sFrameTime = savedFrameTime;
        EInstance::SetActiveView(0);
        IKinsObjectModel::SetGraphicsImage(nullptr);
        IKinsObjectModel::SetEffectFactory(nullptr);
        IKinsObjectModel::SetHighlightOffSource(nullptr);
        image.reset();
        scorer.reset();
        gModelSet.PurgeAll();
        gShaderSet.PurgeAll();
        DestroyTableResources(gModelSet);
        gModelSet.Shutdown();
        DestroyTableResources(gShaderSet);
        PlacementTest::TearDown();
    }

    // A plain shader entered in the shaders set under `id` (the set holds its one reference), with the pass
    // flags given.
    static void AddShader(u32 id, u32 passFlags = 0)
    {
        mattest::RecordSpec r;
        r.PassFlags = passFlags;
        r.Stages[0].StateFlags = 24;
        ERShader* shader = new ERShader();
        mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(r)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, id);
    }

    // A one-group model drawn with `shader`, entered in the models set under `id`.
    static void AddModel(u32 id, u32 shader = kShader)
    {
        modeltest::ModelSpec spec;
        spec.scale = 1.0f;
        spec.bones = {-1};
        spec.entries.emplace_back();
        spec.entries[0].push_back(modeltest::Entry(shader, {0, 0, 0}, {}, false, 1.0f));
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }

    // A generic object (definition kind 4 unless given) whose definition names the graphics record.
    RecordingObject* Object(s32 id, const GraphicsSpec& spec, s16 kind = 4)
    {
        const u32 address = image->Add(spec);
        view = image->View();
        return Make<RecordingObject>(id, {{kWordGraphicsHigh, s16(address >> 16)}, {kWordGraphicsLow, s16(address)}},
                                     kind);
    }

    // A model of a class shown as the object's presentation (not attached yet).
    template <class T = IKinsObjectModel> T* ModelFor(WorldObjectImpl* object)
    {
        models.push_back(std::make_unique<T>());
        T* model = static_cast<T*>(models.back().get());
        presentations.emplace_back(model);
        object->SetPresentation(&presentations.back());
        shown.push_back(object);
        return model;
    }

    // The object standing on tile (x, y) facing `direction`, its model attached to the lot.
    IKinsObjectModel* Attached(RecordingObject* object, s32 x, s32 y, s32 direction)
    {
        object->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        IKinsObjectModel* model = ModelFor(object);
        model->AttachToObject(object, lot.get());
        return model;
    }

    std::unique_ptr<RoomScorer> scorer;
    std::unique_ptr<GraphicsImage> image;
    PreparedData view;
    ERLevel* level = nullptr;
    std::unique_ptr<LotLevel> lot;
    std::vector<std::unique_ptr<IKinsObjectModel>> models;
    std::deque<Shown> presentations;
    std::vector<WorldObjectImpl*> shown;
    f32 savedFrameTime = 0.0f;
};

} // namespace objmodeltest
