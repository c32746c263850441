// A picture of a person's draw: a person whose body is two lit boxes on the one bone of its skeleton, standing
// in a room that gathers no light (so its ambient is lifted to the least luminance) and keyed by the view
// camera's light, under player 1's cursor (the hover ring, both ring models) and with the marker model holder
// above it, drawn by the person's own draw and the level's order table into the console frame device; the
// substitute's lighting and pixel pipeline draw it. The frame is compared with the picture the generator
// computes from the same numbers (tools/make_reference_pictures.py, scene "kin-lit-body", its numbers in
// tools/reference_kin.py); a failing comparison writes actual, reference and difference pictures.
//
// The body is drawn twice over, to the same picture: by the body routine, the body built from the type's
// description with a catalogue whose one part (the shoes) is the two-box model, and by the stand-alone
// routine, a person of a stand-alone body kind whose own model is the same. Nothing installs a marker routine
// in the game yet; the test's routine places the holder above the person and lights it with the marker's
// colour light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../support/data_bytes.h"
#include "../../support/heap_test_support.h"
#include "../../support/kinparts_builders.h"
#include "../../support/kinanim_double.h"
#include "../../support/oblique_lit_view.h"
#include "../../support/resource_set_drain.h"
#include "../../support/resource_test_support.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_ranim.h"
#include "body/kinbody.h"
#include "body/kinpartatlas.h"
#include "data/e_quickdata.h"
#include "data/e_rcharacter.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kindraw.h"
#include "kin/kindrawrules.h"
#include "camera/lotcamera.h"
#include "kin/kinmarker.h"
#include "marker/beacon.h"
#include "marker/beaconmodel.h"
#include "marker/playermarker.h"
#include "marker/beacontuning.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "simulator/people/person.h"
#include "../support/registry_selection_double.h"
#include "threads/e_frameclock.h"

using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;

namespace kinpicture_test {

constexpr u32 kTypeId = 0x1A2B;
constexpr u32 kWhiteShader = 0x5600, kGreyShader = 0x5601;
constexpr u32 kBodyModel = 0x5A1B0D1E;
// A stand-alone model record: its third word names the model.
const u32 kStandAloneRecord[3] = {0, 0, kBodyModel};

// The description the person's type gives: a woman whose one part, her shoes, is the two-box model.
class ShoesOnly : public DescriptionSource {
public:
    ShoesOnly()
    {
        description = KinDescription::Create();
        description.isMale = 0;
        description.shoes = 0;
    }
    KinDescription* GetDescription() override { return &description; }
    KinDescription  description{};
};

// The generator's numbers (tools/reference_kin.py).
constexpr f32 kPerson[3] = {6.0f, 3.0f, 0.0f};
// The body's boxes relative to the person, in body units: the legs, then the torso.
constexpr f32 kBodyBoxes[2][2][3] = {{{-0.2f, -0.1f, 0.0f}, {0.2f, 0.1f, 0.8f}},
                                     {{-0.3f, -0.15f, 0.8f}, {0.3f, 0.15f, 1.6f}}};
// The view camera's rotation rows: the key light, (1, 0, 0) in the camera's space, runs along the first.
constexpr f32 kCameraRows[3][3] = {{-2.0f / 7, 3.0f / 7, -6.0f / 7}, {3.0f / 7, 6.0f / 7, 2.0f / 7},
                                   {6.0f / 7, -2.0f / 7, -3.0f / 7}};
constexpr f32 kFrameTime = 0.1f;   // the ring timer after the frame
constexpr f32 kRingScale = 1.178125f;
constexpr f32 kOuterRing[2][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
constexpr f32 kInnerRing[2][3] = {{-0.3f, -0.3f, 0.005f}, {0.3f, 0.3f, 0.005f}};
constexpr f32 kMarkerLift = 1.6f;   // the holder's place above the person
constexpr f32 kMarkerBox[2][3] = {{-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 0.5f}};
constexpr f32 kMarkerLight[3] = {-0.48f, 0.6f, -0.64f};
constexpr u32 kTopFace = 1u << 2;

KinDrawView gView;
bool        ViewHook(s32, KinDrawView* out)
{
    *out = gView;
    return true;
}

// The marker record's routine: the holder at the person's place raised above its body, lit by player 1's
// colour as a directional light with three tenths of it as ambient.
BeaconModel* gMarker = nullptr;
u32          gMarkerDraws = 0;
void DrawMarker(ERenderContext* context, EKin* kin)
{
    if (!gMarker || !context || !context->device)
        return;
    kin->GetPosition(gMarker->position);
    gMarker->position[2] += kMarkerLift;
    KinLightSet lights;
    lights.directionalCount = 1;
    for (int c = 0; c < 3; ++c) {
        lights.ambient[c] = gBeaconTuning.colours[0][c] * gBeaconTuning.ambientFactor;
        lights.directional[0].colour[c] = gBeaconTuning.colours[0][c];
        lights.directional[0].direction[c] = kMarkerLight[c];
    }
    ELightBlock block;
    lights.ToLightBlock(&block);
    context->device->SetLights(&block);
    gMarker->Draw(context->device);
    ++gMarkerDraws;
}

// A lit, untextured shader of the given material grey that tests and writes depth, in the shaders set.
void AddShader(u32 id, f32 grey)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
    for (u32 c = 0; c < 3; ++c)
        spec.AmbientColor[c] = spec.DiffuseColor[c] = grey;
    ERShader* shader = new ERShader();
    mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
    shader->ReadFromFile(stream);
    gShaderSet.AddResource(shader, id);
}

// A model written from its test description and read back, its groups holding their shaders as loading leaves
// them, entered in the models set.
ERModel* AddModel(const modeltest::ModelSpec& spec, u32 id)
{
    ERModel* model = modeltest::ReadModel(spec);
    if (!model)
        return nullptr;
    model->AcquireDependencies();
    gModelSet.AddResource(model, id);
    return model;
}

// A face block of four corners with its normal, after the bone record that puts it on bone 0 of the palette
// the body is drawn with.
void AddFaceOnBoneZero(std::vector<modeltest::Bytes>& records, const f32 corners[4][3], const s8 normal[3])
{
    modeltest::BlockSpec b;
    b.vertices = 4;
    for (u32 v = 0; v < 4; ++v) {
        b.positions.insert(b.positions.end(), {corners[v][0], corners[v][1], corners[v][2], 1.0f});
        b.normals.insert(b.normals.end(), {u8(normal[0]), u8(normal[1]), u8(normal[2]), 0x55});
    }
    records.push_back(modeltest::BoneRecord(0, 0));
    records.push_back(modeltest::BlockRecord(b, modeltest::kNormals));
}

// The body: both boxes in one sub-model, every face riding bone 0, stored in the pose's units (the bone
// matrices carry the pose scale).
modeltest::ModelSpec BodySpec()
{
    modeltest::ModelSpec spec;
    spec.scale = 1.0f;
    spec.bones = {0};
    spec.entries.emplace_back();
    for (u32 i = 0; i < 3; ++i) {
        spec.box[i] = std::min(kBodyBoxes[0][0][i], kBodyBoxes[1][0][i]) / EKin::kPoseScale;
        spec.box[3 + i] = std::max(kBodyBoxes[0][1][i], kBodyBoxes[1][1][i]) / EKin::kPoseScale;
    }
    for (const auto& box : kBodyBoxes) {
        f32 lo[3], hi[3];
        for (u32 i = 0; i < 3; ++i) {
            lo[i] = box[0][i] / EKin::kPoseScale;
            hi[i] = box[1][i] / EKin::kPoseScale;
        }
        const f32 x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
        const f32 faces[6][4][3] = {{{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}},
                                    {{x1, y1, z0}, {x0, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
                                    {{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                                    {{x0, y1, z0}, {x1, y1, z0}, {x0, y0, z0}, {x1, y0, z0}},
                                    {{x1, y0, z0}, {x1, y1, z0}, {x1, y0, z1}, {x1, y1, z1}},
                                    {{x0, y1, z0}, {x0, y0, z0}, {x0, y1, z1}, {x0, y0, z1}}};
        const s8 normals[6][3] = {{0, -127, 0}, {0, 127, 0}, {0, 0, 127}, {0, 0, -127}, {127, 0, 0}, {-127, 0, 0}};
        std::vector<modeltest::Bytes> records;
        for (u32 f = 0; f < 6; ++f)
            AddFaceOnBoneZero(records, faces[f], normals[f]);
        // One group a box, one block a face.
        spec.entries[0].push_back(modeltest::EntryPayload(modeltest::kNormals, kWhiteShader, 6, records));
    }
    return spec;
}

class KinPicture : public persontest::PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap(), EHeap::GetVMHeap()})
            heaptest::GiveHeap(heap, 4u << 20);
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        EKin::SetHooks({.modeFlag = [] { return true; }, .rememberedPersonId = [](s32) { return -1; }});
        gView = KinDrawView{};
        gMarkerDraws = 0;
        KinDrawing::SetViewHook(&ViewHook);
        KinDrawing::SetMarkerRoutine(&DrawMarker);
        KinDrawing::SetPass(0);
        savedFrameTime = ESystem::sFrameTime;
        ESystem::sFrameTime = 1.0f / 60.0f;
        disctest::Archive characters;   // rig 0's skeleton: one bone
        characters.Add(EKin::kSkeletonRig0, datatest::CharacterFile(datatest::CharacterBody({{.name = "root",
                                                                                             .word0 = 0xFFFFFFFFu}})));
        disc.Put("DATA/CHARACTE.ARC", characters.bytes);
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"characters", characters.Table()},
                                                         {"animations", disctest::Archive().Table()},
                                                         {"models", disctest::Archive().Table()},
                                                         {"datasets", disctest::Archive().Table()},
                                                         {"effectsAttachments", disctest::Archive().Table()}}));
        disc.Put("DATA/EFFECTSA.ARC", disctest::Archive().bytes);
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        for (EResourceSet* set : Sets())
            set->Init(set->GetKindName());
        gShaderSet.Init("shaders");
        gQuickDataSet.Init("quickdatas");
        gTextureSet.Init("textures");
        kinpartstest::Gender female;
        female.arrays[kinpartstest::kShoes] = {kinpartstest::Part().Word(0, kBodyModel)};
        auto* catalogue = new ERQuickData();
        streamtest::ByteStream catalogueStream(quicktest::Resource(kinpartstest::CatalogueImage(&female, nullptr)));
        catalogue->Read(&catalogueStream, 0);
        gQuickDataSet.AddResource(catalogue, KinParts::kQuickDataId);
        EResourceLoader::sMissingResource = [](const char*, u32) {};
        RunAt(kApplication);

        AddShader(kWhiteShader, 1.0f);
        AddShader(kGreyShader, 0.5f);
        ASSERT_NE(AddModel(BodySpec(), kBodyModel), nullptr);
        // The body's parts are the catalogue's models at game detail.
        ASSERT_NE(KinLodModelId(kBodyModel, 0), kBodyModel);
        ASSERT_NE(AddModel(BodySpec(), KinLodModelId(kBodyModel, 0)), nullptr);
        ASSERT_NE(AddModel(obliqueview::LitBox(kWhiteShader, kOuterRing[0], kOuterRing[1], kTopFace), EKin::kRingModels[0]),
                  nullptr);
        ASSERT_NE(AddModel(obliqueview::LitBox(kGreyShader, kInnerRing[0], kInnerRing[1], kTopFace), EKin::kRingModels[1]),
                  nullptr);
        ASSERT_NE(AddModel(obliqueview::LitBox(kWhiteShader, kMarkerBox[0], kMarkerBox[1]), EKin::kMarkerModel), nullptr);

        level = std::make_unique<ERLevel>();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_TRUE(obliqueview::OpenBlackFrame());
        device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        obliqueview::SetView(device);
        level->renderContext.device = device;
        context.device = device;
    }
    void TearDown() override
    {
        KinDrawing::SetViewHook(nullptr);
        KinDrawing::SetMarkerRoutine(nullptr);
        if (person)
            person->GetObjectType()->SetDescriptionSource(nullptr);
        gMarker = nullptr;
        marker.reset();
        EInstance::SetActiveView(0);
        if (level)
            level->FlushOrderTable();
        KinAnimDouble::Install();
        RunAt(kApplication);
        kin.reset();
        level.reset();
        EKin::FreeCachedBodies();
        gKinDataSet.WaitForJobs();
        EResourceLoader::sMissingResource = nullptr;
        for (EResourceSet* set : Sets()) {
            DestroyTableResources(*set);
            set->Shutdown();
        }
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gTextureSet), static_cast<EResourceSet*>(&gQuickDataSet),
                                  static_cast<EResourceSet*>(&gShaderSet)}) {
            set->PurgeAll();
            DestroyTableResources(*set);
            set->Shutdown();
        }
        EKin::SetHooks({});
        ESystem::sFrameTime = savedFrameTime;
        SubRasterEnable(false);
        PersonTest::TearDown();
    }
    static std::vector<EResourceSet*> Sets()
    {
        return {&gCharacterSet, &gAnimationSet, &gModelSet, &gDatasetSet, &gEffectsAttachmentSet};
    }

    // A started person, its instance initialised in the level at its place and past its first skipped draw:
    // of a stand-alone body kind, or built from its type's description.
    EKin* ReadyKin(bool standAlone)
    {
        person = MakePerson(1, kTypeId);
        if (!person)
            return nullptr;
        if (standAlone)
            person->SetStandAlone(Person::kBodyStandAloneFirst, kStandAloneRecord);
        else
            person->GetObjectType()->SetDescriptionSource(&shoesOnly);
        person->SetFlags(WorldObjectImpl::kFlagStarted, true);
        RunAt(kAboveLoader);
        kin = std::make_unique<EKin>(person);
        gKinDataSet.WaitForJobs();
        kin->Update();
        RunAt(kApplication);
        if (!kin->IsInitialised() || !kin->JoinLevel(level.get(), 0.5f, 0.5f))
            return nullptr;
        // Where the person stands, unturned (the controller's transform waits for its first animation, which
        // this disc does not hold).
        EMatrix4 place;
        EMatrix4::SetIdentity(place);
        for (u32 i = 0; i < 3; ++i)
            place.At(3, i) = kPerson[i];
        kin->SetMatrix(place);
        KinDrawing::Draw(*kin, &context);   // the first draw after initialisation is skipped
        level->FlushOrderTable();
        return kin.get();
    }

    streamtest::ScratchDisc   disc;
    std::unique_ptr<ERLevel>  level;
    ENgcRenderDevice*         device = nullptr;
    ERenderContext            context;
    Person*                   person = nullptr;
    std::unique_ptr<EKin>     kin;
    std::unique_ptr<BeaconModel> marker;
    ShoesOnly                 shoesOnly;
    f32                       savedFrameTime = 0.0f;
};

// The body drawn by the body routine (its one part, the shoes, drawn by the body's parts) or by the
// stand-alone routine (the person's own model): the same boxes, lights, ring and marker.
class KinPictureOfRoutine : public KinPicture, public ::testing::WithParamInterface<bool> {};

TEST_P(KinPictureOfRoutine, ALitBodyUnderPlayerOnesCursorWithItsRingAndMarkerMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const bool standAlone = GetParam();
    EKin* drawn = ReadyKin(standAlone);
    ASSERT_NE(drawn, nullptr);
    if (!standAlone) {
        ASSERT_NE(drawn->GetBody(), nullptr);
        ASSERT_NE(drawn->GetBody()->GetPart(kKinShoes), nullptr) << "the shoes";
    }
    ASSERT_NE(drawn->GetRingModel(0), nullptr);
    ASSERT_NE(drawn->GetRingModel(1), nullptr);
    f32 place[3];
    drawn->GetPosition(place);
    for (int i = 0; i < 3; ++i)
        ASSERT_FLOAT_EQ(place[i], kPerson[i]) << i;
    EMatrix4 world;
    drawn->GetMatrix(world);
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            ASSERT_NEAR(world.At(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << "the person stands unturned";

    marker = std::make_unique<BeaconModel>();
    ASSERT_EQ(marker->SetModel(EKin::kMarkerModel), 0u);
    gMarker = marker.get();
    for (u32 r = 0; r < 3; ++r)
        for (u32 c = 0; c < 3; ++c)
            gView.camera.At(r, c) = kCameraRows[r][c];
    gView.ringShown[0] = true;
    EInstance::SetActiveView(0);
    drawn->SetCursorFlags(IKinInstance::kDisplayHighlight0);
    ESystem::sFrameTime = kFrameTime;

    // The level's draw walk: the pose at the instance's matrix for the frame, then the draw.
    EFrameClock::sFrameCount += 2;
    drawn->PrepareDraw();
    KinDrawing::Draw(*drawn, &context);
    ASSERT_TRUE(drawn->IsDrawnThisFrame());
    level->FlushOrderTable();
    GXDrawDone();

    // What the draw lit the body with: black gathered, lifted to 0.2 grey, and the key light along the
    // camera's first row.
    const KinDrawRecords& r = drawn->GetDrawRecords();
    ASSERT_EQ(r.lights.directionalCount, 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(r.lights.ambient[i], 0.2f) << i;
        EXPECT_FLOAT_EQ(r.lights.directional[0].colour[i], 0.8f) << i;
        EXPECT_NEAR(r.lights.directional[0].direction[i], kCameraRows[0][i], 1e-6f) << i;
    }
    EXPECT_EQ(gMarkerDraws, 1u);
    EXPECT_EQ(marker->draws, 1u);
    EXPECT_EQ(r.body.callback, standAlone ? &KinDrawing::StandAloneRoutine : &KinDrawing::BodyRoutine);
    // The ring's scale in the generator's picture: the pulse after one frame of 0.1 s.
    f32 timer = 0.0f;
    u32 pulse[2] = {0, 1};
    EXPECT_NEAR(kindraw::StepHoverRing(&timer, pulse, kFrameTime), kRingScale, 1e-6f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("kin-lit-body-efb"), "kin-lit-body"));
}

INSTANTIATE_TEST_SUITE_P(Routines, KinPictureOfRoutine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("StandAlone") : std::string("Body");
                         });

// The alternate marker in colour A, filled to half, over the person's head: its gauge (the first sub-model)
// and its cap (the second) lit from beside player 1's lot camera, which looks along (3, 4). The head is the
// controller's tracked point 1. The frame is compared with the generator's scene "kin-alternate-marker"
// (tools/reference_marker.py, which holds the same numbers).
constexpr u32 kAlternateMarker = 0x4FFAFD38;
constexpr f32 kHead[3] = {6.0f, 3.0f, 1.6f};
constexpr f32 kGauge[2][3] = {{-0.15f, -0.15f, 0.0f}, {0.15f, 0.15f, 0.5f}};
constexpr f32 kCap[2][3] = {{-0.25f, -0.25f, 0.55f}, {0.25f, 0.25f, 0.7f}};
constexpr f32 kFill = 0.5f;

TEST_F(KinPicture, TheAlternateMarkerInColourAHalfFilledOverTheHeadMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    // The marker model: the gauge's box, then the cap's, one sub-model each.
    modeltest::ModelSpec spec = obliqueview::LitBox(kWhiteShader, kGauge[0], kGauge[1]);
    const modeltest::ModelSpec cap = obliqueview::LitBox(kWhiteShader, kCap[0], kCap[1]);
    spec.bones.push_back(-1);
    spec.entries.push_back(cap.entries[0]);
    ASSERT_NE(AddModel(spec, kAlternateMarker), nullptr);
    EKin* drawn = ReadyKin(false);
    ASSERT_NE(drawn, nullptr);
    auto* controller = dynamic_cast<KinAnimController*>(person->GetAnimController());
    ASSERT_NE(controller, nullptr);
    controller->instance = drawn;
    controller->boneIndex[1] = 0;   // the head is tracked
    for (int i = 0; i < 3; ++i)
        controller->headPosition[i] = kHead[i];

    RegistrySelection::SetPlayerSelection(0, person);
    ASSERT_NE(ClaimPlayerMarker(0, u32(s32(person->GetObjectId()))), nullptr);
    LotCamera camera(0);
    camera.SetFrame({1.0f, 1.0f, 5.0f}, {4.0f, 5.0f, 5.0f}, {0.0f, 0.0f, 1.0f});
    LotCamera::sPlayerCameras[0] = &camera;
    KinMarkerMachine::SharedAnimation() = {};
    KinMarkerMachine::SetSimulationFrameTime(nullptr);   // standing still: no bob step, no spin
    EInstance::SetActiveView(0);

    drawn->markerState = 7;
    drawn->SetMarkerMode(1);   // at once to the alternate model, growing
    ASSERT_EQ(drawn->markerState, 8u);
    ASSERT_NE(drawn->GetMarkerModel(), nullptr);
    ASSERT_EQ(drawn->GetMarkerModel()->GetSubModelCount(), 2u);
    drawn->markerState = 1;    // grown: colour A at rest
    drawn->markerFill = kFill;
    SubGxFillEfb(0, 0, obliqueview::kWidth, obliqueview::kHeight, 0xFF000000);
    SubGxFillEfbDepth(0, 0, obliqueview::kWidth, obliqueview::kHeight, 0xFFFFFF);
    drawn->DrawMarker(&context);
    GXDrawDone();
    LotCamera::sPlayerCameras[0] = nullptr;
    RegistrySelection::SetPlayerSelection(0, nullptr);
    Beacon::DestroyMarkers();
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("kin-alternate-marker-efb"), "kin-alternate-marker"));
}

} // namespace kinpicture_test
