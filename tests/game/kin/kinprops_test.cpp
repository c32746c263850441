// A person's props and censor boxes through its instance, its animation controller and the draw's record
// routines: the props posed by the instance's bones in order, the caller's pass before the special props,
// flagged props only in the shadow, sorted props queued; the censor update and the boxes drawn as the
// device's mosaic commands over a skeleton of 52 bones seen by the current view camera.
#include <map>

#include "../../engine/graphics/renderlist_reading.h"
#include "../../engine/model/model_test_support.h"
#include "../../support/heap_test_support.h"
#include "../../support/oblique_lit_view.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_picture.h"
#include "threads/e_timer.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_screenboxes.h"
#include "graphics/e_shaderpass.h"
#include "kin/kincensor.h"
#include "kindraw_fixture.h"
#include "kin/kinshadowmodel.h"
#include "model/e_rmodel.h"
#include "scene/e_ordertable.h"

namespace kinprops_test {

using kindraw_test::KinDrawTest;
using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;

constexpr u32 kOrdinary = 0x0A11CE01, kOrdinary2 = 0x0A11CE02, kSorted = 0x0A11CE03;
constexpr u32 kSpecial = 0xDF85DFA0, kSpecial2 = 0xBE8F6817;

// A pass that notes how many device calls had been recorded each time it was applied.
class NotingPass : public EShaderPass {
public:
    explicit NotingPass(const RecordingRenderDevice& device) : mDevice(device) {}
    void Apply(ERenderDevice*, u32) override { applied.push_back(mDevice.GetCalls().size()); }
    std::vector<size_t> applied;

private:
    const RecordingRenderDevice& mDevice;
};

class KinPropsTest : public KinDrawTest {
protected:
    u32 SkeletonBones() const override { return kincensor::kMinBones; }

    // A skinned prop model with no geometry of its own (its palette load shows where it draws), entered in the
    // models set; with `sort` its sorted-drawing word is set.
    static void AddProp(u32 id, bool sort = false)
    {
        modeltest::ModelSpec spec;
        spec.skinned = 1;
        spec.sort = sort ? 1 : 0;
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }
    // The person's controller, driving the test's instance.
    KinAnimController* Controller() const
    {
        auto* controller = person ? dynamic_cast<KinAnimController*>(person->GetAnimController()) : nullptr;
        if (controller && !kins.empty())
            controller->instance = kins.back().get();
        return controller;
    }
    // A rebuild queued and held on the loader (the instance is busy until EndBusy lets it run).
    static void MakeBusy(EKin* kin)
    {
        kin->SetAppearanceChanged();
        ASSERT_TRUE(kin->RequestRebuild());
        RunAt(kAboveLoader);
        kin->UpdateRebuild();
        ASSERT_TRUE(kin->IsBusy());
    }
    static void EndBusy(EKin* kin)
    {
        gKinDataSet.WaitForJobs();
        RunAt(kApplication);
        kin->Update();
    }
    // The calls of the recording device that loaded the instance's bones as a palette.
    u32 PaletteLoads(const EKin* kin) const
    {
        u32 n = 0;
        for (size_t i = 0; i < device.GetCalls().size(); ++i) {
            const RecordedCall& call = device.GetCalls()[i];
            n += call.op == RecordedCall::kSetMatrixPalette && call.object == kin->animPlayer.GetBoneMatrices() ? 1 : 0;
        }
        return n;
    }
};

TEST_F(KinPropsTest, PropsDrawInOrderAndTheCallersPassComesBeforeEachRunOfSpecialProps)
{
    for (u32 id : {kOrdinary, kOrdinary2, kSpecial, kSpecial2})
        AddProp(id);
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(kin->animPlayer.GetBoneMatrices(), nullptr);
    // Special, ordinary, special, special, ordinary.
    controller->AddModel(kSpecial, 0);
    controller->AddModel(kOrdinary, 1);
    controller->AddModel(kSpecial2, 0);
    controller->AddModel(kSpecial, 1);
    controller->AddModel(kOrdinary2, 0);

    NotingPass pass(device);
    controller->DrawAttachedModels(&device, false, &pass);
    EXPECT_EQ(PaletteLoads(kin), 5u) << "every prop is posed by the instance's bones";
    // The pass before the first special prop and again after the ordinary prop, not between two specials.
    EXPECT_EQ(pass.applied, (std::vector<size_t>{1, 3})) << "palette loads before them";

    device.ClearCalls();
    pass.applied.clear();
    controller->DrawAttachedModels(&device, true, &pass);
    EXPECT_EQ(PaletteLoads(kin), 2u) << "flagged only: the ordinary prop and the second special";
    EXPECT_EQ(pass.applied, (std::vector<size_t>{2}));

    device.ClearCalls();
    controller->DrawAttachedModels(&device, false, nullptr);
    EXPECT_EQ(PaletteLoads(kin), 5u) << "without a pass the special props draw as the others do";
}

TEST_F(KinPropsTest, TheAttachmentsRoutineDrawsThePropsAndASortedPropQueuesThem)
{
    AddProp(kOrdinary);
    AddProp(kSorted, true);
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    controller->AttachModel(s32(kOrdinary));
    EXPECT_FALSE(controller->HasSortedModels());

    KinDrawing::Draw(*kin, &context);   // opaque: body and attachments at once
    ASSERT_TRUE(kin->IsDrawnThisFrame());
    EXPECT_EQ(PaletteLoads(kin), 2u) << "the body's palette and the prop's";
    Forget();

    controller->AttachModel(s32(kSorted));
    EXPECT_TRUE(controller->HasSortedModels());
    KinDrawing::Draw(*kin, &context);
    bool queued = false;
    for (const EOrderRecord* r = level->GetQueue(); r; r = r->next)
        queued = queued || r->callback == &KinDrawing::AttachmentsRoutine;
    EXPECT_TRUE(queued) << "a sorted prop puts the attachments into the order table";
    device.ClearCalls();
    level->FlushOrderTable();
    EXPECT_EQ(PaletteLoads(kin), 2u) << "both props drawn from the queued record";
}

TEST_F(KinPropsTest, OnlyFlaggedPropsCastShadowsAndABusyInstanceDrawsNoProp)
{
    // Props with one lit face each, so that their sub-models reach the device.
    const f32 low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.1f, 0.1f, 0.1f};
    for (u32 id : {kOrdinary, kOrdinary2}) {
        ERModel* model = modeltest::ReadModel(obliqueview::LitBox(0x5600, low, high, 1));
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ERenderContext shadow;
    shadow.device = &device;

    controller->CastAttachedShadows(&shadow);
    EXPECT_EQ(device.GetCalls().size(), 0u) << "no props";
    controller->AddModel(kOrdinary, 0);
    controller->CastAttachedShadows(&shadow);
    EXPECT_EQ(device.GetCalls().size(), 0u) << "an unflagged prop casts no shadow";
    controller->AddModel(kOrdinary2, 1);
    controller->CastAttachedShadows(&shadow);
    const size_t oneProp = device.GetCalls().size();
    EXPECT_GT(oneProp, 0u) << "the flagged prop's sub-model goes to the pass";
    EXPECT_EQ(PaletteLoads(kin), 0u) << "in the shadow's state: no palette of its own";

    device.ClearCalls();
    MakeBusy(kin);
    controller->CastAttachedShadows(&shadow);
    controller->DrawAttachedModels(&device, false, nullptr);
    EXPECT_EQ(device.GetCalls().size(), 0u);
    EndBusy(kin);
}

TEST_F(KinPropsTest, TheShadowModelCastsItsOwnShadowThenTheFlaggedProps)
{
    // The shadow model and a prop, each a box with one lit face.
    const f32 low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {0.1f, 0.1f, 0.1f};
    for (u32 id : {EKin::kShadowModel, kOrdinary}) {
        ERModel* model = modeltest::ReadModel(obliqueview::LitBox(0x5600, low, high, 1));
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    KinShadowModel* shadow = kin->GetShadow();
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(shadow->GetModel(), nullptr);
    ERenderContext pass;
    pass.device = &device;

    shadow->DrawShadow(&pass);
    const size_t own = device.GetCalls().size();
    EXPECT_GT(own, 0u) << "the model's own shadow";
    device.ClearCalls();
    controller->AddModel(kOrdinary, 0);
    shadow->DrawShadow(&pass);
    EXPECT_EQ(device.GetCalls().size(), own) << "an unflagged prop adds nothing";
    device.ClearCalls();
    controller->AddModel(kOrdinary, 1);
    shadow->DrawShadow(&pass);
    EXPECT_GT(device.GetCalls().size(), own) << "the flagged prop follows in the same pass";
}

// The censor: the person is a woman (rig 0) standing 5 units in front of the view camera, her four body
// bones placed by the test.
class KinCensorDrawTest : public KinPropsTest {
protected:
    void SetUp() override
    {
        KinPropsTest::SetUp();
        camera.SetPerspective(60.0f, 4.0f / 3.0f, 0.5f, 100.0f);
        camera.SetLookAt({0.0f, -5.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
        savedCurrent = ECamera::GetCurrent();
        savedView = ECamera::GetCurrentView();
        ECamera::SetCurrent(&camera);
        ECamera::SetCurrentView(&camera);
    }
    void TearDown() override
    {
        ECamera::SetCurrent(savedCurrent);
        ECamera::SetCurrentView(savedView);
        KinPropsTest::TearDown();
    }
    void PlaceBones(EKin* kin) const
    {
        EMatrix4* bones = const_cast<EMatrix4*>(kin->animPlayer.GetBoneMatrices());
        for (u32 i = 0; i < kin->animPlayer.GetBoneCount(); ++i) {
            EMatrix4::SetIdentity(bones[i]);
            bones[i].At(3, 2) = 1.0f;
        }
        bones[kincensor::kBoneB].At(3, 0) = 0.2f;
        bones[kincensor::kBoneC].At(3, 2) = 0.5f;
        bones[kincensor::kBoneD].At(3, 2) = 0.5f;
    }
    // The censor routine's mosaic commands, drawn through a device that records a list.
    std::vector<std::vector<f32>> CensorMosaics(EKin* kin)
    {
        ERenderDevice recorder;
        recorder.BeginList(1);
        ERenderContext censorContext;
        censorContext.device = &recorder;
        EOrderRecord record = kin->GetDrawRecords().censor;
        KinDrawing::CensorRoutine(&censorContext, &record);
        recorder.EndList();
        ERenderList* list = recorder.TakeList();
        std::vector<std::vector<f32>> out;
        if (!list)
            return out;
        out = listread::Mosaics(list);
        gRenderer->DeleteList(list);
        return out;
    }
    EViewCamera camera;
    ECamera*    savedCurrent = nullptr;
    EViewCamera* savedView = nullptr;
};

TEST_F(KinCensorDrawTest, ANakedWomanWithFieldThirtyOnGetsTheGroinAndChestBoxes)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(kin->GetRigIndex(), 0u);
    KinDrawing::Draw(*kin, &context);
    ASSERT_TRUE(kin->IsDrawnThisFrame());
    PlaceBones(kin);
    person->SetPersonData(EKin::kFieldOutfit, 1);
    kin->SetBodyDrawSuppressed(true);

    struct Case {
        const char* name;
        s16         field;
        u32         active;
        u32         boxes;
    } cases[] = {
        {"naked, censoring off", 0, 0, 0},
        {"naked, on", 0x80, 1, 2},
        {"naked, on, and region 0x8", 0x88, 1, 3},
        {"naked, a region only", 0x10, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        person->SetPersonData(EKin::kFieldAnimationState, c.field);
        controller->UpdateCensor();
        EXPECT_EQ(controller->censorActive, c.active);
        EXPECT_FALSE(kin->IsBodyDrawSuppressed());
        EXPECT_EQ(kin->GetDrawRecords().censorViewWord, c.field != 0 ? 2u : 0u) << "the fade holds while censored";
        const std::vector<std::vector<f32>> mosaics = CensorMosaics(kin);
        ASSERT_EQ(mosaics.size(), c.boxes);
        if (c.boxes >= 2) {
            // The groin box below and about the chest box, both at the hips' depth, behind the near plane.
            EXPECT_LT(mosaics[0][0], mosaics[0][2]);
            EXPECT_LT(mosaics[0][1], mosaics[0][3]);
            EXPECT_LT(mosaics[0][4], 0.0f);
            EXPECT_GT(mosaics[0][4], -1.0f);
            EXPECT_EQ(mosaics[0][4], mosaics[1][4]);
            EXPECT_NE(mosaics[0][0], mosaics[1][0]);
        }
        EXPECT_EQ(gRenderer->GetScreenBoxes().Count(), 0u) << "the list is drawn and emptied";
    }

    // A point behind the eye, a busy instance, no camera: nothing.
    person->SetPersonData(EKin::kFieldAnimationState, 0x80);
    controller->UpdateCensor();
    ECamera::SetCurrentView(nullptr);
    EXPECT_TRUE(CensorMosaics(kin).empty()) << "no camera";
    ECamera::SetCurrentView(&camera);
    MakeBusy(kin);
    EXPECT_TRUE(CensorMosaics(kin).empty()) << "busy";
    EndBusy(kin);
    KinDrawing::Draw(*kin, &context);
    ASSERT_EQ(CensorMosaics(kin).size(), 2u) << "drawn again once idle";
    PlaceBones(kin);
    EMatrix4* bones = const_cast<EMatrix4*>(kin->animPlayer.GetBoneMatrices());
    bones[kincensor::kBoneD].At(3, 1) = -6.0f;
    EXPECT_TRUE(CensorMosaics(kin).empty()) << "bone 51 behind the eye";
}

// A skeleton of 51 bones is left alone: bone 51 would be read past it.
class KinCensorShortSkeletonTest : public KinDrawTest {
protected:
    u32 SkeletonBones() const override { return kincensor::kMinBones - 1; }
};

TEST_F(KinCensorShortSkeletonTest, FiftyOneBonesAreNeverCensored)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    auto* controller = dynamic_cast<KinAnimController*>(person->GetAnimController());
    ASSERT_NE(controller, nullptr);
    controller->instance = kin;
    ASSERT_EQ(kin->animPlayer.GetBoneCount(), 51u);
    person->SetPersonData(EKin::kFieldAnimationState, 0x80);
    kin->SetBodyDrawSuppressed(true);
    controller->UpdateCensor();
    EXPECT_EQ(controller->censorActive, 0u);
    EXPECT_TRUE(kin->IsBodyDrawSuppressed()) << "the update did not run";
    EXPECT_EQ(kin->GetDrawRecords().censorViewWord, 0u);
}

} // namespace kinprops_test

namespace kinprops_picture_test {

using kinprops_test::KinCensorDrawTest;

// The censor boxes through the console's device and the substitute's frame buffer: a naked woman whose hips
// (bones 14 and 3) lie far enough apart for her groin and chest boxes not to meet, in front of a test
// pattern of 4 x 4 cells at the far depth, seen by the view camera of the censor fixture, the mosaic's
// pattern started from 0 (no timer). The frame is compared with the generator's scene "censor-boxes"
// (tools/reference_censor.py, which holds the same numbers).
class KinCensorPicture : public KinCensorDrawTest {
protected:
    static constexpr f32 kHipSpan = 2.4f;   // bone 3's x; bone 14 at 0

    void SetUp() override
    {
        KinCensorDrawTest::SetUp();
        for (EHeap* heap : {EHeap::GetResourceHeap(), EHeap::GetModelHeap(), EHeap::GetVMHeap()})
            heaptest::GiveHeap(heap, 4u << 20);
        camera.SetPerspective(60.0f, 1.25f, 0.5f, 100.0f);
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        KinCensorDrawTest::TearDown();
    }
    // Cell (cx, cy)'s colour: red, green and blue from the cell's column and row.
    static u32 Cell(u32 cx, u32 cy)
    {
        return 0xFF000000u | ((cx * 37u) & 0xFFu) << 16 | ((cy * 53u) & 0xFFu) << 8 | (((cx + cy) * 29u) & 0xFFu);
    }
};

TEST_F(KinCensorPicture, TheGroinAndChestBoxesOfANakedWomanPixelateTheTestPattern)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinAnimController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    KinDrawing::Draw(*kin, &context);
    ASSERT_TRUE(kin->IsDrawnThisFrame());
    PlaceBones(kin);
    EMatrix4* bones = const_cast<EMatrix4*>(kin->animPlayer.GetBoneMatrices());
    bones[kincensor::kBoneB].At(3, 0) = kHipSpan;
    person->SetPersonData(EKin::kFieldOutfit, 1);
    person->SetPersonData(EKin::kFieldAnimationState, 0x80);
    controller->UpdateCensor();

    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    ASSERT_TRUE(obliqueview::OpenBlackFrame());
    for (u32 cy = 0; cy < obliqueview::kHeight / 4; ++cy)
        for (u32 cx = 0; cx < obliqueview::kWidth / 4; ++cx)
            SubGxFillEfb(4 * cx, 4 * cy, 4, 4, Cell(cx, cy));
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    ERenderContext censorContext;
    censorContext.device = frame;
    EOrderRecord record = kin->GetDrawRecords().censor;
    ETimer* timer = gTimer;
    gTimer = nullptr;   // the mosaic's pattern starts from 0
    KinDrawing::CensorRoutine(&censorContext, &record);
    gRenderer->ReleaseDevice(frame);
    GXDrawDone();
    gTimer = timer;
    EXPECT_TRUE(PicturesMatch(EfbPicture(obliqueview::kWidth, obliqueview::kHeight),
                              ReferencePicture("censor-boxes-efb"), "censor-boxes"));
}

} // namespace kinprops_picture_test
