// The cursor visuals: the tools' sets kept sorted by owner with one reference per resource id, the shared
// and own draw records, the draw callback through the interactor manager, and the toolkit's light direction,
// colours and wall strips, drawn into a recording device over real model resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/lotcamera.h"
#include "interactor_fixture.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "lit_model_sets.h"
#include "model/e_rmodel.h"
#include "oblique_lit_view.h"
#include "recording_render_device.h"
#include "registry/sharedcolours.h"
#include "resource/e_resourcesets.h"
#include "scene/e_instance.h"
#include "recording_tool.h"

namespace cursorvisuals_test {

using interactor_fixture::PlainTool;

// Each test builds its own set of cursor visuals on box models registered in the global resource
// sets, then reads the outcome back from set contents, reference counts, queued records or the
// calls kept by a recording device. The fixture opens the sets, registers one shader and two
// models, and initialises `visuals`; afterwards it undoes this and clears the static device, scene
// sink and camera slots, which outlive a test. A drawing test that expects output needs a set for
// the tool, the model added to it, a camera in player 0's slot and a current device, in place
// before the draw. The last test leaves the fixture's visuals aside and goes through the ones that
// the interactor manager owns.
constexpr u32 kShader = 0x5601;
constexpr u32 kModel = 0x13187659;
constexpr u32 kOtherModel = 0x967660EA;
constexpr u32 kMissingModel = 0x0BAD0BAD;
// The box is one unit wide, centred on the origin in x and y, and stands on z = 0.
constexpr f32 kLow[3] = {-0.5f, -0.5f, 0.0f}, kHigh[3] = {0.5f, 0.5f, 1.0f};

class CursorVisualsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets();
        obliqueview::AddLitShader(kShader);
        // A failed assertion here leaves SetUp at once; gtest then skips the test body but still
        // runs TearDown, so TearDown has to cope with visuals that were not initialised.
        for (u32 id : {kModel, kOtherModel})
            ASSERT_NE(litmodels::AddLitBox(id, kShader, kLow, kHigh), nullptr);
        visuals.Init();
        // The current device is static, so it is cleared in case an earlier test left one behind.
        CursorVisuals::SetCurrentDevice(nullptr);
    }
    void TearDown() override
    {
        // The visuals go before the sets are closed, because their references are held on
        // resources in those sets. One test has already released them itself, so a second Release
        // must be harmless.
        visuals.Release();
        CursorVisuals::SetCurrentDevice(nullptr);
        CursorVisuals::SetSceneSink(nullptr);
        // The slots hold plain pointers, and `camera` dies with the fixture; left set, they would
        // dangle into the next test.
        LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
        litmodels::CloseSets();
    }
    // The model is not under an id yet; the caller registers it under the one it wants.
    static ERModel* Model() { return litmodels::LitBoxModel(kShader, kLow, kHigh); }
    // Gives 0 both for an id that is not resident and for a resource with no references, so tests
    // compare against a count taken beforehand rather than against a fixed number.
    static u16 References(u32 id)
    {
        EResource* resource = gModelSet.FindById(id);
        return resource ? resource->GetRefCount() : 0;
    }
    // The camera of the view being drawn (player 0's) at `eye`, looking at `target`.
    void PlaceCamera(const EVector3& eye, const EVector3& target)
    {
        // The block is read, changed and written back so that just the focus moves and the
        // camera's other target values stay as they were.
        LotCamera::Block block = camera.GetTarget();
        block.focus = target;
        camera.SetTargetBlock(block);
        camera.SetEye(eye);
        LotCamera::sPlayerCameras[0] = &camera;
        // View 0 has to be the active one, since the camera was put in player 0's slot.
        EInstance::SetActiveView(0);
    }

    CursorVisuals visuals;
    LotCamera camera{0};
};

// ---- Sets --------------------------------------------------------------------------------------------------------

TEST_F(CursorVisualsTest, ASecondSetForAToolIsRefusedAndRemovingASetThatIsNotThereChangesNothing)
{
    PlainTool tool, other;
    ASSERT_NE(visuals.AddSet(&tool), nullptr);
    // The refusal is a null result, not the existing set, so a caller that wants the existing one
    // has to ask FindSet.
    EXPECT_EQ(visuals.AddSet(&tool), nullptr);
    EXPECT_EQ(visuals.GetSetCount(), 1u);
    EXPECT_FALSE(visuals.RemoveSet(&other));
    EXPECT_EQ(visuals.GetSetCount(), 1u);
    EXPECT_EQ(visuals.FindSet(nullptr), nullptr);
    EXPECT_EQ(visuals.FindSet(&other), nullptr);
    EXPECT_FALSE(visuals.AddModelTo(&other, kModel)) << "no set, nothing loaded";
    EXPECT_TRUE(visuals.RemoveSet(&tool));
    // The second removal fails because the first one took the owner out of the list.
    EXPECT_FALSE(visuals.RemoveSet(&tool));
}

TEST_F(CursorVisualsTest, SetsStaySortedByOwnerAddressThroughInsertsAndRemovalsInAnyOrder)
{
    // The tools share one array, so their addresses rise with their index and the expected order
    // can be read off the indices.
    PlainTool tools[5];
    struct Order {
        std::vector<int> adds, removes;
    };
    // The adds run upwards, downwards and mixed, so inserts land at the front, in the middle and
    // at the end. The third row, for example, adds 2, 4, 0, 3, 1 and removes 3, 2, 0, which leaves
    // tools 1 and 4 at positions 0 and 1.
    const Order orders[] = {
        {{0, 1, 2, 3, 4}, {2, 0}},
        {{4, 3, 2, 1, 0}, {4, 1}},
        {{2, 4, 0, 3, 1}, {3, 2, 0}},
        {{1, 3, 0, 4, 2}, {0, 4}},
    };
    for (const Order& order : orders) {
        // A fresh object per order, without Init: keeping sets does not depend on the shared
        // records.
        CursorVisuals own;
        std::vector<const Interactor*> expected;
        for (int i : order.adds) {
            ASSERT_NE(own.AddSet(&tools[i]), nullptr);
            expected.push_back(&tools[i]);
        }
        for (int i : order.removes) {
            ASSERT_TRUE(own.RemoveSet(&tools[i]));
            expected.erase(std::find(expected.begin(), expected.end(), &tools[i]));
        }
        // The expected list is sorted only here, after being built in insertion order, so it does
        // not lean on the ordering under test.
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(own.GetSetCount(), expected.size());
        for (u32 i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(own.GetSetOwner(i), expected[i]) << "position " << i;
            EXPECT_NE(own.FindSet(expected[i]), nullptr);
        }
        // The index one past the last set gives null instead of reading beyond the list.
        EXPECT_EQ(own.GetSetOwner(u32(expected.size())), nullptr);
    }
}

TEST_F(CursorVisualsTest, AModelAddedTwiceLoadsOnceAndReleaseAllGivesBackOneReferencePerIdAFailedOneIncluded)
{
    PlainTool tool;
    CursorVisualSet* set = visuals.AddSet(&tool);
    ASSERT_NE(set, nullptr);
    // The fixture's own registration may already count, so the tests look at differences from this
    // value.
    const u16 before = References(kModel);
    ASSERT_TRUE(visuals.AddModelTo(&tool, kModel));
    EXPECT_FALSE(set->AddModel(kModel)) << "already in the set";
    EXPECT_EQ(References(kModel), before + 1) << "one load for the two adds";
    EXPECT_TRUE(set->AddModel(kOtherModel));
    EXPECT_FALSE(set->AddModel(kMissingModel)) << "the load fails";
    // Ids stay in the order they were added, with the failed one in its place. That is why
    // GetModelIds cannot be taken as a list of loaded models; GetModel returns null for an id that
    // is not resident.
    EXPECT_EQ(set->GetModelIds(), (std::vector<u32>{kModel, kOtherModel, kMissingModel}))
        << "the failed id is kept for the release";
    EXPECT_EQ(set->GetModel(kMissingModel), nullptr);
    EXPECT_NE(set->GetModel(kModel), nullptr);

    // The failed model turns up later (resident with a reference of the set's): the set finds it and the
    // release gives that reference back too.
    ERModel* late = Model();
    ASSERT_NE(late, nullptr);
    // Registering under the id that failed before makes it resident without another AddModel. The
    // set finds it because GetModel looks the id up again at the time of the call.
    gModelSet.AddResource(late, kMissingModel);
    EXPECT_EQ(set->GetModel(kMissingModel), late);
    // Both counts are taken after the late registration and just before the release, so the
    // differences below come from ReleaseAll alone.
    const u16 lateBefore = References(kMissingModel);
    const u16 otherBefore = References(kOtherModel);

    // One reference goes back per listed id, not per AddModel call: kModel was asked for twice but
    // loaded once, so dropping two would take it below `before`.
    set->ReleaseAll();
    EXPECT_EQ(References(kModel), before);
    EXPECT_EQ(References(kOtherModel), otherBefore - 1);
    // Holds whether the late model stays registered with no references or leaves the set, as
    // References gives 0 for both.
    EXPECT_EQ(References(kMissingModel), lateBefore - 1);
    EXPECT_TRUE(set->GetModelIds().empty());
    EXPECT_EQ(set->GetDrawRecordCount(), 0u);
}

TEST_F(CursorVisualsTest, RemovingAModelDropsItsReferenceOnlyWhenTheSetAddedIt)
{
    PlainTool tool;
    CursorVisualSet* set = visuals.AddSet(&tool);
    const u16 before = References(kModel);
    // The model is resident through the fixture though this set did not add it. Dropping a
    // reference here would take one that belongs to someone else, and the unchanged count shows
    // that this does not happen.
    EXPECT_FALSE(set->RemoveModel(kModel));
    EXPECT_EQ(References(kModel), before);
    ASSERT_TRUE(set->AddModel(kModel));
    EXPECT_TRUE(set->RemoveModel(kModel));
    EXPECT_EQ(References(kModel), before);
    EXPECT_TRUE(set->GetModelIds().empty());
}

TEST_F(CursorVisualsTest, RemovingASetReleasesItsResources)
{
    PlainTool tool;
    const u16 before = References(kModel);
    visuals.AddSet(&tool);
    ASSERT_TRUE(visuals.AddModelTo(&tool, kModel));
    EXPECT_EQ(References(kModel), before + 1);
    // No ReleaseAll comes first: removing the set must give the references back by itself, or the
    // model would stay loaded after its tool had gone.
    EXPECT_TRUE(visuals.RemoveSet(&tool));
    EXPECT_EQ(References(kModel), before);
}

// ---- Records ------------------------------------------------------------------------------------------------------

TEST_F(CursorVisualsTest, InitMakesTwoSharedRecordsWithTheCallbackAndEveryOtherWordZero)
{
    // Player 0 and player 1 are checked alike. The zero words matter because QueueShared later
    // fills in the point and the player, and nothing stale may be left from before.
    for (u32 player = 0; player < CursorVisuals::kPlayers; ++player) {
        const EOrderRecord* record = visuals.GetSharedRecord(player);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->callback, &CursorVisuals::DrawCallback);
        EXPECT_EQ(record->sortKey, 0u);
        EXPECT_EQ(record->priority, 0);
        EXPECT_EQ(record->point, nullptr);
        EXPECT_EQ(record->words[0], 0u);
        EXPECT_EQ(record->words[1], 0u);
        EXPECT_EQ(record->next, nullptr);
        EXPECT_EQ(record->flags, 0u);
    }
    EXPECT_NE(visuals.GetSharedRecord(0), visuals.GetSharedRecord(1));
    // Index 2 is the first one past the two players and gives null.
    EXPECT_EQ(visuals.GetSharedRecord(2), nullptr);
    visuals.Release();
    EXPECT_EQ(visuals.GetSharedRecord(0), nullptr);
}

TEST_F(CursorVisualsTest, TheOwnRecordSortsFarWithOrder2048AndDrawFlag1AndAnAppendedCopyHasNoLink)
{
    // Player 1 is used rather than 0, so a record whose player was left at zero would not pass.
    const EOrderRecord own = CursorVisuals::MakeOwnRecord(1);
    EXPECT_EQ(own.sortKey, 2048u);
    EXPECT_EQ(own.priority, 0);
    ASSERT_NE(own.point, nullptr);
    EXPECT_EQ(own.point[0], -1000.0f);
    EXPECT_EQ(own.point[1], -1000.0f);
    EXPECT_EQ(own.point[2], -1000.0f);
    EXPECT_EQ(own.callback, &CursorVisuals::DrawCallback);
    EXPECT_EQ(CursorVisuals::RecordPlayer(own), 1u);
    EXPECT_EQ(CursorVisuals::RecordDrawFlag(own), 1u);

    PlainTool tool;
    visuals.AddSet(&tool);
    // The link is set on purpose before appending. A copy that kept `next` would chain the set's
    // record to one of the caller's locals; only the address of `chained` is used here.
    EOrderRecord linked = own;
    EOrderRecord chained;
    linked.next = &chained;
    ASSERT_TRUE(visuals.AppendDrawRecordTo(&tool, linked));
    const EOrderRecord* copy = visuals.FindSet(&tool)->GetDrawRecord(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->sortKey, 2048u);
    EXPECT_EQ(visuals.FindSet(&tool)->GetDrawRecord(1), nullptr);
    PlainTool other;
    // Without a set there is nowhere to keep the copy, so the append reports failure.
    EXPECT_FALSE(visuals.AppendDrawRecordTo(&other, linked));
}

// The scene sink is a plain function pointer and cannot carry state, so the captured records go
// into this global. It holds pointers to records owned by the visuals and has to be emptied before
// they go.
std::vector<EOrderRecord*> gQueued;
void Capture(EOrderRecord* record) { gQueued.push_back(record); }

TEST_F(CursorVisualsTest, QueueingPointsThePlayersSharedRecordAtTheCursorOrRefreshesTheOwnRecord)
{
    gQueued.clear();
    CursorVisuals::SetSceneSink(&Capture);
    PlainTool tool;
    // Set by hand, because PlainTool's Enter ignores its parameters.
    tool.player = 1;
    visuals.QueueShared(&tool, tool.position);
    ASSERT_EQ(gQueued.size(), 1u);
    EXPECT_EQ(gQueued[0], visuals.GetSharedRecord(1));
    // This compares addresses: the record points at the tool's own position instead of copying it,
    // so it follows the cursor, and the tool must live as long as the record is in use.
    EXPECT_EQ(gQueued[0]->point, tool.position);
    EXPECT_EQ(CursorVisuals::RecordPlayer(*gQueued[0]), 1u);

    visuals.QueueOwnRecord(&tool);
    EXPECT_EQ(gQueued.size(), 1u) << "no set, no record";
    visuals.AddSet(&tool);
    // The record is made for player 0 while the tool belongs to player 1, so the check below can
    // tell that queueing writes the tool's current player into it.
    visuals.AppendDrawRecordTo(&tool, CursorVisuals::MakeOwnRecord(0));
    visuals.QueueOwnRecord(&tool);
    ASSERT_EQ(gQueued.size(), 2u);
    // The sink gets the set's stored record itself, not a temporary, so its address has to stay
    // valid until the scene has drawn it.
    EXPECT_EQ(gQueued[1], visuals.FindSet(&tool)->GetDrawRecord(0));
    EXPECT_EQ(CursorVisuals::RecordPlayer(*gQueued[1]), 1u) << "the player refreshed";
    // Emptied again because the tool's record does not outlive this test.
    gQueued.clear();
}

// ---- The toolkit ---------------------------------------------------------------------------------------------

struct LightCase {
    const char* name;
    EVector3    eye, target;
    f32         direction[3];
};

TEST_F(CursorVisualsTest, TheLightComesFromAQuarterTurnOfTheViewDirectionNormalisedUnlessZero)
{
    // For the level view the direction is (3, 4, 0); a quarter turn about z gives (-4, 3, 0), and
    // dividing by its length 5 gives (-0.8, 0.6, 0). Looking straight down, (0, 0, -9) is
    // unchanged by the turn and becomes (0, 0, -1). With the eye at the target the length is 0, so
    // the vector is left at zero instead of being divided.
    const LightCase cases[] = {
        {"level view", {0.0f, 0.0f, 10.0f}, {3.0f, 4.0f, 10.0f}, {-0.8f, 0.6f, 0.0f}},
        {"eye at the target", {2.0f, 2.0f, 5.0f}, {2.0f, 2.0f, 5.0f}, {0.0f, 0.0f, 0.0f}},
        {"straight down", {1.0f, 1.0f, 9.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    };
    for (const LightCase& c : cases) {
        const f32 eye[3] = {c.eye.x, c.eye.y, c.eye.z}, target[3] = {c.target.x, c.target.y, c.target.z};
        f32 out[3];
        CursorVisuals::LightDirection(eye, target, out);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.direction[i], 1e-6f) << c.name << " component " << i;
    }
}

TEST_F(CursorVisualsTest, DrawModelLightsTheMarkerTintFromTheViewAndDrawsTheModelScaledAtTheMatrix)
{
    PlainTool tool;
    visuals.AddSet(&tool);
    ASSERT_TRUE(visuals.AddModelTo(&tool, kModel));
    // The same eye and target as the level view of the light test, so the light direction expected
    // is again (-0.8, 0.6, 0).
    PlaceCamera({0.0f, 0.0f, 10.0f}, {3.0f, 4.0f, 10.0f});
    RecordingRenderDevice device;
    CursorVisuals::SetCurrentDevice(&device);
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    // Row 3 holds the translation, which appears as words 12 and 13 of the loaded matrix below.
    matrix.At(3, 0) = 2.0f;
    matrix.At(3, 1) = 3.0f;

    visuals.DrawModel(&tool, kModel, GetMarkerTint(), matrix);

    const CursorMaterial& m = visuals.GetMaterial();
    EXPECT_EQ(m.lit, 1u);
    EXPECT_EQ(m.lightScale, 0.0f);
    // For this tint the flat colour is 0.3 of the lit one, component by component: 1 gives 0.3 and
    // 3 gives 0.9. The blue value above 1 is kept and not clamped.
    const f32 lit[3] = {1.0f, 1.0f, 3.0f}, flat[3] = {0.3f, 0.3f, 0.9f}, direction[3] = {-0.8f, 0.6f, 0.0f};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m.litColour[i], lit[i]);
        EXPECT_FLOAT_EQ(m.flatColour[i], flat[i]);
        EXPECT_NEAR(m.direction[i], direction[i], 1e-6f);
    }
    const std::vector<f32>& loaded = device.GetLoadedMatrices();   // the last world matrix, row by row
    ASSERT_EQ(loaded.size(), 16u);
    EXPECT_EQ(loaded[12], 2.0f);
    EXPECT_EQ(loaded[13], 3.0f);
    EXPECT_EQ(loaded[0], 1.0f) << "the model's own scale is 1";
    // Other calls may come before or after, so the test looks for a light call anywhere in the log
    // instead of at a fixed position.
    const bool lights = std::any_of(device.GetCalls().begin(), device.GetCalls().end(),
                                    [](const RecordedCall& call) { return call.op == RecordedCall::kSetLights; });
    EXPECT_TRUE(lights) << "the colours reach the device as its light set";
}

TEST_F(CursorVisualsTest, DrawModelWithoutTheModelOrASetDrawsNothing)
{
    PlainTool tool, bare;
    visuals.AddSet(&tool);
    RecordingRenderDevice device;
    CursorVisuals::SetCurrentDevice(&device);
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    visuals.DrawModel(&tool, kMissingModel, CursorVisuals::kWhite, matrix);   // not loaded anywhere
    // kModel is resident here, but `bare` has no set. A model is drawn through the tool's own set,
    // so being loaded is not enough.
    visuals.DrawModel(&bare, kModel, CursorVisuals::kWhite, matrix);
    EXPECT_TRUE(device.GetCalls().empty());
    // The material still has its initial value, which shows that the draw gives up before it
    // touches the material as well as before it reaches the device.
    EXPECT_EQ(visuals.GetMaterial().lit, 0u);
}

// A model as the disc's load leaves it keeps only its groups' shader ids. Drawn without its pass, it took the pass
// state of the draw before it: after a faded draw, a blend that left the frame as it was (the character cursor
// did not show behind its fading trail marker). The toolkit takes each group's shader once it is resident, and
// does not draw a model while one is missing.
TEST_F(CursorVisualsTest, AModelTakesItsGroupsShadersBeforeItIsDrawnAndOneWhoseShaderIsMissingIsNotDrawn)
{
    // These ids are separate from the fixture's models, and nothing registers kAbsentShader, so
    // the second case cannot find its shader.
    constexpr u32 kBareModel = 0x0A0B0C0D, kUnshadedModel = 0x0A0B0C0E, kAbsentShader = 0x5699;
    struct Case {
        const char* what;
        u32         model;
        u32         shader;
        bool        drawn;
    };
    const Case cases[] = {{"its shader resident", kBareModel, kShader, true},
                          {"its shader not in the set", kUnshadedModel, kAbsentShader, false}};
    PlainTool tool;
    visuals.AddSet(&tool);
    PlaceCamera({0.0f, 0.0f, 10.0f}, {3.0f, 4.0f, 10.0f});
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERModel* model = modeltest::ReadModel(obliqueview::LitBox(c.shader, kLow, kHigh));
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, c.model);
        // The group is kept by reference so that the same object can be looked at before and after
        // the draw.
        ESubModelShader& group = model->GetSubModel(0).GetGroup(0);
        ASSERT_EQ(group.GetShader(), nullptr) << "read without its shader";
        ASSERT_TRUE(visuals.AddModelTo(&tool, c.model));
        // A new device for each case, so the calls of the first draw are not counted in the
        // second.
        RecordingRenderDevice device;
        CursorVisuals::SetCurrentDevice(&device);

        visuals.DrawModel(&tool, c.model, CursorVisuals::kWhite, matrix);

        EXPECT_EQ(group.GetShader() != nullptr, c.drawn);
        const auto& calls = device.GetCalls();
        const bool passes = std::any_of(calls.begin(), calls.end(), [](const RecordedCall& call) {
            return call.op == RecordedCall::kSetPassState;
        });
        const bool lists = std::any_of(calls.begin(), calls.end(),
                                       [](const RecordedCall& call) { return call.op == RecordedCall::kCallList; });
        EXPECT_EQ(passes, c.drawn) << "every group's pass applied";
        EXPECT_EQ(lists, c.drawn);
        // For the missing shader the log has to be quite empty: not even a matrix or light call
        // may go out ahead of the refusal.
        EXPECT_EQ(calls.empty(), !c.drawn);
        // The device is local to the loop body, so the static pointer is cleared before it goes.
        CursorVisuals::SetCurrentDevice(nullptr);
    }
}

TEST_F(CursorVisualsTest, TheFlatMaterialIsUnlitWhite)
{
    PlainTool tool;
    visuals.AddSet(&tool);
    visuals.AddModelTo(&tool, kModel);
    EMatrix4 matrix;
    EMatrix4::SetIdentity(matrix);
    // No device is current at this point. The draw runs first with another colour so that
    // SetFlatMaterial has to reset the material whatever state the draw left.
    visuals.DrawModel(&tool, kModel, CursorVisuals::kRed, matrix);
    visuals.SetFlatMaterial();
    EXPECT_EQ(visuals.GetMaterial().lit, 0u);
    EXPECT_EQ(visuals.GetMaterial().lightScale, 0.0f);
    for (f32 c : visuals.GetMaterial().flatColour)
        EXPECT_EQ(c, 1.0f);
}

// One strip between the plan positions `a` and `b`, with the number of vertex pairs and the
// texture coordinates expected from it.
struct StripCase {
    const char*      name;
    f32              a[2], b[2];
    bool             validBuild;
    u32              pairs;
    std::vector<f32> v;   // per pair; empty: every vertex (0.5, 0.5)
};

TEST_F(CursorVisualsTest, AWallStripHasAVertexPairATileStepAndItsTextureCoordinatesByKind)
{
    // The longer side gives the tile steps, and there is one pair more than steps. From x = 2 to 5
    // is 3 steps, so 4 pairs; the diagonal has sides 2 and 1, so 2 steps and 3 pairs. A longest
    // side of 0 or 0.4 gives no step, and then there is no pair at all, not a single one. On a
    // valid build `v` rises by 1 from pair to pair.
    const StripCase cases[] = {
        {"valid build along x", {2.0f, 2.0f}, {5.0f, 2.0f}, true, 4, {-1.0f, 0.0f, 1.0f, 2.0f}},
        {"other strip along x", {2.0f, 2.0f}, {5.0f, 2.0f}, false, 4, {}},
        {"valid build backwards along y", {4.0f, 6.0f}, {4.0f, 2.0f}, true, 5, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}},
        {"diagonal takes the longer side", {1.0f, 1.0f}, {3.0f, 2.0f}, false, 3, {}},
        {"length 0", {2.0f, 2.0f}, {2.0f, 2.0f}, true, 0, {}},
        {"under half a tile", {2.0f, 2.0f}, {2.4f, 2.3f}, false, 0, {}},
    };
    for (const StripCase& c : cases) {
        std::vector<CursorVertex> out;
        const u32 pairs = CursorVisuals::BuildWallStrip(c.a, c.b, 3.0f, c.validBuild, &out);
        // Checked as fatal before the loop, since the indexing below relies on both sizes.
        ASSERT_EQ(pairs, c.pairs) << c.name;
        ASSERT_EQ(out.size(), 2u * pairs) << c.name;
        for (u32 i = 0; i < pairs; ++i) {
            // Pairs are stored bottom first, so even indices lie on the floor and odd ones at the
            // wall height.
            const CursorVertex& bottom = out[2 * i];
            const CursorVertex& top = out[2 * i + 1];
            // Pairs are spread evenly from `a` to `b`. In the diagonal case pair 1 of 3 has t =
            // 0.5 and lies at (2, 1.5). The division by pairs - 1 is fine here because the table
            // has no case with one pair.
            const f32 t = f32(i) / f32(pairs - 1);
            EXPECT_FLOAT_EQ(bottom.position[0], c.a[0] + (c.b[0] - c.a[0]) * t) << c.name << " pair " << i;
            EXPECT_FLOAT_EQ(bottom.position[1], c.a[1] + (c.b[1] - c.a[1]) * t) << c.name << " pair " << i;
            EXPECT_EQ(bottom.position[2], 0.0f);
            EXPECT_EQ(top.position[2], 3.0f);
            if (c.v.empty()) {
                for (const CursorVertex* vertex : {&bottom, &top}) {
                    EXPECT_EQ(vertex->uv[0], 0.5f) << c.name;
                    EXPECT_EQ(vertex->uv[1], 0.5f) << c.name;
                }
            } else {
                EXPECT_EQ(bottom.uv[0], 0.0f) << c.name;
                EXPECT_EQ(top.uv[0], 1.0f) << c.name;
                EXPECT_EQ(bottom.uv[1], c.v[i]) << c.name << " pair " << i;
                EXPECT_EQ(top.uv[1], c.v[i]) << c.name << " pair " << i;
            }
        }
    }
}

TEST_F(CursorVisualsTest, AWallStripDrawsOneStripOfItsVertexPairsAndAStripOfLength0DrawsNothing)
{
    RecordingRenderDevice device;
    CursorVisuals::SetCurrentDevice(&device);
    visuals.SetFlatMaterial();
    const size_t before = device.GetCalls().size();
    const f32 a[2] = {2.0f, 2.0f}, b[2] = {5.0f, 2.0f};
    // Both ends are the same point. The call count must not move, so no state calls go out for an
    // empty strip either.
    visuals.DrawWallStrip(a, a, 3.0f, true);
    EXPECT_EQ(device.GetCalls().size(), before);
    visuals.DrawWallStrip(a, b, 3.0f, true);
    ASSERT_FALSE(device.GetCalls().empty());
    const RecordedCall& last = device.GetCalls().back();
    EXPECT_EQ(last.op, RecordedCall::kDrawVertexStrip);
    // Three tiles give 4 pairs, so the device is given 8 vertices; the count is in vertices, not
    // pairs.
    EXPECT_EQ(last.value, 8u);
}

// ---- The draw callback through the manager ------------------------------------------------------------------

class DrawingWorld : public InteractorManagerWorld {
public:
    // Kind 0 gets the recording tool, whose log shows which operations the manager and the
    // callback reach; other kinds get none.
    Interactor* MakeInteractor(s32 kind) override { return kind == 0 ? new interactor_fixture::RecordingTool : nullptr; }
};

TEST_F(CursorVisualsTest, TheCallbackDrawsThePlayersActiveToolWithTheRecordsDrawFlagAndAlwaysClearsTheContext)
{
    DrawingWorld world;
    // The world goes in before the manager's Init, because the manager gets its tools from it.
    InteractorManagerWorld::Install(&world);
    InteractorManager* manager = InteractorManager::Instance();
    manager->Init({1, 2});
    // These visuals belong to the manager and are separate from the fixture's `visuals`.
    CursorVisuals* real = manager->GetCursorVisuals();
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real->GetSharedRecord(0), nullptr) << "the set-up makes the shared records";

    RecordingRenderDevice device;
    ERenderContext context;
    EMatrix4 matrix;
    int pass = 0;
    // Fills the four cached pointers with addresses that merely serve as non-null marks, so a
    // pointer the callback fails to clear is noticed.
    auto dirty = [&] {
        context.lastMatrix = &matrix;
        context.lastLightSet = reinterpret_cast<const ELightSet*>(&pass);
        context.lastPass = &pass;
        context.lastShader = &pass;
    };
    auto clean = [&] {
        return context.lastMatrix == nullptr && context.lastLightSet == nullptr && context.lastPass == nullptr &&
               context.lastShader == nullptr;
    };
    context.device = &device;
    EOrderRecord record = CursorVisuals::MakeOwnRecord(0);

    // No active tool yet: nothing drawn, the context cleared all the same.
    dirty();
    // The context must be cleared on this early way out too, or the next draw would trust cached
    // state that may no longer match the device.
    CursorVisuals::DrawCallback(&context, &record);
    EXPECT_TRUE(clean());
    // The cast holds because the world above makes a RecordingTool for kind 0.
    auto* tool = static_cast<interactor_fixture::RecordingTool*>(manager->GetTool(0, 0));
    ASSERT_NE(tool, nullptr);
    // Testing for an empty log first keeps back() from being called on an empty vector.
    EXPECT_TRUE(tool->log.empty() || tool->log.back() != "draw visuals");

    ASSERT_TRUE(manager->RequestInteractor(0, 0));
    // A request is carried out by the next Update, so the tool is not active until this has run.
    manager->Update(0.0f);
    // Drops the lines logged while the tool was made active, so the log below holds just what the
    // callback caused.
    tool->log.clear();
    dirty();
    CursorVisuals::DrawCallback(&context, &record);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"draw visuals"}));
    // The 1 comes from MakeOwnRecord and is handed to the tool by the callback.
    EXPECT_EQ(tool->GetDrawFlag(), 1u);
    EXPECT_EQ(CursorVisuals::GetCurrentDevice(), &device);
    EXPECT_TRUE(clean());

    // Queueing for the view goes to the player's active tool with the real visuals.
    tool->log.clear();
    manager->QueueCursorVisuals(0);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"queue visuals"}));

    manager->Shutdown();
    EXPECT_EQ(manager->GetCursorVisuals(), nullptr);
    // Uninstalled after Shutdown, as the manager may use the world until then and `world` is a
    // local of this test.
    InteractorManagerWorld::Install(nullptr);
}

} // namespace cursorvisuals_test
