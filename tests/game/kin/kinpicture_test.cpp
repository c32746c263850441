// A picture of a person's draw: a person whose body is two lit boxes on the one bone of its skeleton, standing
// in a room that gathers no light (so its ambient is lifted to the least luminance) and keyed by the view
// camera's light, under player 1's cursor (the hover ring, both ring models) and with the marker model holder
// above it, drawn by the person's own draw and the level's order table into the console frame device; the
// substitute's lighting and pixel pipeline draw it. The frame is compared with the picture the generator
// computes from the same numbers (tools/make_reference_pictures.py, scene "kin-lit-body", its numbers in
// tools/reference_kin.py); a failing comparison writes actual, reference and difference pictures.
//
// The body is the person's stand-alone model (a person of a stand-alone body kind), so that the picture needs
// no part catalogue: the body routine's parts and the stand-alone routine share the lights, the pose and the
// ring. Nothing installs a marker routine in the game yet; the test's routine places the holder above the
// person and lights it with the marker's colour light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "../../support/data_bytes.h"
#include "../../support/heap_test_support.h"
#include "../../support/kinanim_double.h"
#include "../../support/oblique_lit_view.h"
#include "../../support/resource_set_drain.h"
#include "../../support/resource_test_support.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_ranim.h"
#include "data/e_rcharacter.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kindraw.h"
#include "kin/kindrawrules.h"
#include "marker/beaconmodel.h"
#include "marker/beacontuning.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "simulator/people/person.h"

using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;

namespace kinpicture_test {

constexpr u32 kTypeId = 0x1A2B;
constexpr u32 kWhiteShader = 0x5600, kGreyShader = 0x5601;
constexpr u32 kBodyModel = 0x5A1B0D1E;
// A stand-alone model record: its third word names the model.
const u32 kStandAloneRecord[3] = {0, 0, kBodyModel};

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

// A model read from the spec, its groups holding their shaders as loading leaves them, in the models set.
ERModel* AddModel(const modeltest::ModelSpec& spec, u32 id)
{
    ERModel* model = modeltest::ReadModel(spec);
    if (!model)
        return nullptr;
    model->AcquireDependencies();
    gModelSet.AddResource(model, id);
    return model;
}

// The body: both boxes in one sub-model riding bone 0, stored in the pose's units (the bone matrices carry
// the pose scale).
modeltest::ModelSpec BodySpec()
{
    f32 low[2][3], high[2][3];
    for (u32 b = 0; b < 2; ++b)
        for (u32 i = 0; i < 3; ++i) {
            low[b][i] = kBodyBoxes[b][0][i] / EKin::kPoseScale;
            high[b][i] = kBodyBoxes[b][1][i] / EKin::kPoseScale;
        }
    modeltest::ModelSpec spec = obliqueview::LitBox(kWhiteShader, low[0], high[0]);
    const modeltest::ModelSpec torso = obliqueview::LitBox(kWhiteShader, low[1], high[1]);
    spec.entries[0].insert(spec.entries[0].end(), torso.entries[0].begin(), torso.entries[0].end());
    for (u32 i = 0; i < 3; ++i) {
        spec.box[i] = std::min(low[0][i], low[1][i]);
        spec.box[3 + i] = std::max(high[0][i], high[1][i]);
    }
    spec.bones = {0};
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
        EResourceLoader::sMissingResource = [](const char*, u32) {};
        RunAt(kApplication);

        AddShader(kWhiteShader, 1.0f);
        AddShader(kGreyShader, 0.5f);
        ASSERT_NE(AddModel(BodySpec(), kBodyModel), nullptr);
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
        gShaderSet.PurgeAll();
        gShaderSet.Shutdown();
        EKin::SetHooks({});
        ESystem::sFrameTime = savedFrameTime;
        SubRasterEnable(false);
        PersonTest::TearDown();
    }
    static std::vector<EResourceSet*> Sets()
    {
        return {&gCharacterSet, &gAnimationSet, &gModelSet, &gDatasetSet, &gEffectsAttachmentSet};
    }

    // A started person of a stand-alone body kind, its instance initialised in the level at its place and
    // past its first skipped draw.
    EKin* ReadyKin()
    {
        person = MakePerson(1, kTypeId);
        if (!person)
            return nullptr;
        person->SetStandAlone(Person::kBodyStandAloneFirst, kStandAloneRecord);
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
    f32                       savedFrameTime = 0.0f;
};

TEST_F(KinPicture, ALitBodyUnderPlayerOnesCursorWithItsRingAndMarkerMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    EKin* person = ReadyKin();
    ASSERT_NE(person, nullptr);
    ASSERT_NE(person->GetRingModel(0), nullptr);
    ASSERT_NE(person->GetRingModel(1), nullptr);
    f32 place[3];
    person->GetPosition(place);
    for (int i = 0; i < 3; ++i)
        ASSERT_FLOAT_EQ(place[i], kPerson[i]) << i;
    EMatrix4 world;
    person->GetMatrix(world);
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
    person->displayFlags = IKinInstance::kDisplayHighlight0;
    ESystem::sFrameTime = kFrameTime;

    KinDrawing::Draw(*person, &context);
    ASSERT_TRUE(person->IsDrawnThisFrame());
    level->FlushOrderTable();
    GXDrawDone();

    // What the draw lit the body with: black gathered, lifted to 0.2 grey, and the key light along the
    // camera's first row.
    const KinDrawRecords& r = person->GetDrawRecords();
    ASSERT_EQ(r.lights.directionalCount, 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(r.lights.ambient[i], 0.2f) << i;
        EXPECT_FLOAT_EQ(r.lights.directional[0].colour[i], 0.8f) << i;
        EXPECT_NEAR(r.lights.directional[0].direction[i], kCameraRows[0][i], 1e-6f) << i;
    }
    EXPECT_EQ(gMarkerDraws, 1u);
    EXPECT_EQ(marker->draws, 1u);
    EXPECT_EQ(r.body.callback, &KinDrawing::StandAloneRoutine) << "the body is the person's stand-alone model";
    // The ring's scale in the generator's picture: the pulse after one frame of 0.1 s.
    f32 timer = 0.0f;
    u32 pulse[2] = {0, 1};
    EXPECT_NEAR(kindraw::StepHoverRing(&timer, pulse, kFrameTime), kRingScale, 1e-6f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("kin-lit-body-efb"), "kin-lit-body"));
}

} // namespace kinpicture_test
