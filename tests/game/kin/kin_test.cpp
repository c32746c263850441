// The character instance: construction and its shadow, the initialisation job on the loader thread (the
// resources it asks for, names, the ready wait and its cancellation), rebuild states and their owner, the
// change effect, display effects, the body cache, the centre and the per-frame update, and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/data_bytes.h"
#include "../../support/flat_shader.h"
#include "../../support/resource_set_drain.h"
#include "../../support/resource_test_support.h"
#include "../simulator/people/person_fixture.h"
#include "anim/e_ranim.h"
#include "body/kinbody.h"
#include "data/e_rcharacter.h"
#include "data/e_quickdata.h"
#include "description/costumetable.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "e_system.h"
#include "foundation/random.h"
#include "effects/e_reffectsattachment.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinfacecamera.h"
#include "kin/kinshadowmodel.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "material/e_rshader.h"
#include "simulator/objectdata/objecttype.h"
#include "eyecapture_slots.h"
#include "../support/registry_selection_double.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "../../support/kinanim_double.h"
#include "text/e_crc.h"
#include "threads/e_frameclock.h"
#include "graphics/e_camera.h"
#include "kinparts_wardrobe.h"
#include "../support/loaded_careers.h"
#include "stream_test_support.h"

using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;
using streamtest::BE;
using streamtest::Bytes;

namespace kin_test {

// Easy to recognise in the names made from it: the data set is "kin_00001A2B", with capital
// digits, and the baked pages are "00001a2b_npc", with small ones.
constexpr u32 kTypeId = 0x1A2B;
constexpr u32 kStandAlone[3] = {0, 0, 0x5A5A0001};   // a stand-alone model record: its third word the model

// What the game's sets were asked for that the disc does not hold, by set.
struct Asked {
    std::string set;
    u32         id;
};
// Only requests that the disc cannot meet end up here. A resource that is on the disc leaves no
// entry, so the cases check it by what was bound instead.
std::vector<Asked> gAsked;
void RecordMissing(const char* set, u32 id) { gAsked.push_back({set, id}); }

// The person id remembered for each of the two players, with -1 for none. The hook set in SetUp
// reads it at each call, so a case can change it between two instances.
s32  gRemembered[2] = {-1, -1};
bool gModeFlag = true;

// Hands out its own member, so a case can edit the description in place and the person's type sees
// the change. The type keeps a pointer to the source, which must be taken back before the source
// goes.
class FixedDescription : public DescriptionSource {
public:
    KinDescription* GetDescription() override { return &description; }
    KinDescription  description{};
};

// The test's simulation speed multiplier.
class SpeedGlobals : public WorldGlobals {
public:
    f32 GetSpeedMultiplier() const override { return speed; }
    f32 speed = 1.0f;
};

// Builds the bytes of an attachment resource. Each entry is 8 bytes: one for the flags, one for
// the bone, two of zero and four for the emitter. The header carries the payload's length, so it
// is written after the entries are gathered; two entries make 16.
Bytes EffectsAttachment(const std::vector<std::array<u32, 3>>& entries)   // flags, bone, emitter
{
    BE payload;
    for (const auto& e : entries)
        payload.u8v(u8(e[0])).u8v(u8(e[1])).u16v(0).u32v(e[2]);
    BE out;
    out.u32v(2).text("EATC", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.bytes.size()));
    return out.raw(payload.bytes).bytes;
}

// The character code's controller behind a person, and how often a controller ran its frame.
KinAnimController* RealController(Person* person)
{
    // Null for no person, and also for a person whose controller is of another kind, so the
    // callers assert on the result before they use it.
    return person ? dynamic_cast<KinAnimController*>(person->GetAnimController()) : nullptr;
}
std::vector<const KinAnimController*> gUpdated;
// A controller reports several kinds of step. Only CarryUpdate is counted, so that one frame adds
// one entry.
void CountUpdates(const KinAnimController* controller, KinAnimController::Step step, const KinEventWindow*)
{
    if (step == KinAnimController::Step::CarryUpdate)
        gUpdated.push_back(controller);
}
u32 Updates(const KinAnimController* controller)
{
    u32 n = 0;
    for (const KinAnimController* c : gUpdated)
        n += c == controller ? 1 : 0;
    return n;
}

// Runs instances against the real loader thread and resource sets. The thread's priority decides
// when their jobs run: at kApplication the loader gets ahead and a job is normally done when Make
// returns, while at kAboveLoader a job stays queued until the case waits for it. Cases use the
// second to look at the states in between.
class KinTest : public persontest::PersonTest {
protected:
    void SetUp() override
    {
        PersonTest::SetUp();
        // Every person gets the character code's controller, as in the game.
        KinAnimControllerBase::SetMaker([]() -> KinAnimControllerBase* { return new KinAnimController(); });
        gUpdated.clear();
        KinAnimController::SetTrace(&CountUpdates);
        // Takes the place of the base fixture's globals, so that a case can set the simulation
        // speed. TearDown points gWorldGlobals back at the base's object before this one is
        // deleted.
        speedGlobals = new SpeedGlobals();
        gWorldGlobals = speedGlobals;
        gAsked.clear();
        gRemembered[0] = gRemembered[1] = -1;
        gModeFlag = true;
        // The hooks read the test's variables when they are called, so setting gModeFlag or
        // gRemembered before making an instance is enough.
        EKin::SetHooks({.modeFlag = [] { return gModeFlag; },
                        .rememberedPersonId = [](s32 player) { return gRemembered[player]; }});
        eyetest::ClearSlotModes();
        // A fixed frame time makes frame counts exact: the change effect moves by twice this at
        // speed 1, which is 1/30 per frame.
        ESystem::sFrameTime = 1.0f / 60.0f;
        // The game's sets over a disc that holds only the display-effects attachment: every other request
        // is told to the missing-resource hook.
        disctest::Archive effects;
        // The two entries differ on purpose: flags 1 on bone 4, and flags 0xFF on bone 7 to show
        // how a byte with its top bit set is widened.
        effects.Add(EKin::kDisplayEffects, EffectsAttachment({{1, 4, 0xE1}, {0xFF, 7, 0xE2}}));
        disctest::Archive characters;   // rig 0's skeleton only: one bone
        characters.Add(EKin::kSkeletonRig0, datatest::CharacterFile(datatest::CharacterBody({{.name = "root",
                                                                                             .word0 = 0xFFFFFFFFu}})));
        disc.Put("DATA/CHARACTE.ARC", characters.bytes);
        // Animations, models and datasets get empty tables. Their sets can be initialised like the
        // others, yet each request to them is one the disc cannot meet and is recorded.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"characters", characters.Table()},
                                                         {"animations", disctest::Archive().Table()},
                                                         {"models", disctest::Archive().Table()},
                                                         {"datasets", disctest::Archive().Table()},
                                                         {"effectsAttachments", effects.Table()}}));
        disc.Put("DATA/EFFECTSA.ARC", effects.bytes);
        // The disc is filled and the readers are installed before the loader starts and the sets
        // are initialised, so the first request already finds both.
        REffectsAttachment::InstallReader();
        ERCharacter::InstallReader();
        ERAnim::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        for (EResourceSet* set : Sets())
            set->Init(set->GetKindName());
        // Hooked up only after the sets are initialised, so the record holds what the instances
        // ask for.
        EResourceLoader::sMissingResource = &RecordMissing;
        RunAt(kApplication);
    }
    void TearDown() override
    {
        KinAnimDouble::Install();
        KinAnimController::SetTrace(nullptr);
        // The instances go first, while the loader and the sets still work, because destroying one
        // waits for its job. Destroying them can park bodies in the cache, so the cache is freed
        // after that, and the jobs are waited for before the sets lose their resources.
        RunAt(kApplication);
        kins.clear();
        EKin::FreeCachedBodies();
        gKinDataSet.WaitForJobs();
        EResourceLoader::sMissingResource = nullptr;
        for (EResourceSet* set : Sets()) {
            DestroyTableResources(*set);
            set->Shutdown();
        }
        EKin::SetHooks({});
        RegistrySelection::SetHooks({});
        // The base fixture's globals are put back before the test's are deleted, and before the
        // base's own TearDown runs.
        gWorldGlobals = globals;
        delete speedGlobals;
        PersonTest::TearDown();
    }
    static std::vector<EResourceSet*> Sets()
    {
        return {&gCharacterSet, &gAnimationSet, &gModelSet, &gDatasetSet, &gEffectsAttachmentSet};
    }

    // A ready person of the type kTypeId (named Ann Lee), and its instance made on the Application thread.
    Person* ReadyPerson(s16 id = 1)
    {
        Person* person = MakePerson(id, kTypeId);
        // The initialisation job waits for the started flag, so without this the instance would
        // stay busy.
        if (person)
            person->SetFlags(WorldObjectImpl::kFlagStarted, true);
        ObjectType* type = person ? person->GetObjectType() : nullptr;
        // The name belongs to the type, not to the person. A type that has one already keeps it,
        // so later persons of the same type change nothing.
        if (type && type->GetNameString().Length() == 0) {
            type->SetNameString(RefWString().AssignNarrow("Ann"));
            type->SetAltNameString(RefWString().AssignNarrow("Lee"));
        }
        return person;
    }
    // The fixture owns the instance. The vector holds pointers, so an instance keeps its address
    // when more are made, and the returned pointer is good until Destroy or TearDown.
    EKin* Make(Person* person)
    {
        kins.push_back(std::make_unique<EKin>(person));
        return kins.back().get();
    }
    void Destroy(EKin* kin)
    {
        for (auto it = kins.begin(); it != kins.end(); ++it)
            if (it->get() == kin) {
                // Erasing deletes the instance and spoils the iterator, so the search ends here.
                kins.erase(it);
                return;
            }
    }
    // The ids come back in the order they were asked for, and with repeats. Several cases compare
    // the whole list, so an extra request or a changed order fails them.
    static std::vector<u32> AskedOf(const char* set)
    {
        std::vector<u32> ids;
        for (const Asked& a : gAsked)
            if (a.set == set)
                ids.push_back(a.id);
        return ids;
    }
    void Frames(EKin* kin, u32 n)
    {
        for (u32 i = 0; i < n; ++i)
            kin->Update();
    }

    streamtest::ScratchDisc            disc;
    SpeedGlobals*                      speedGlobals = nullptr;
    std::vector<std::unique_ptr<EKin>> kins;
};

// The face and box shaders every instance shares: one reference each taken at game start (a second start
// takes none) and given back at shutdown (a second shutdown gives none).
TEST_F(KinTest, ConstructionSetsItsFlagsAndPoseScaleAndQueuesTheInitialisationJob)
{
    Person* person = ReadyPerson();
    ASSERT_NE(person, nullptr);
    RunAt(kAboveLoader);   // the job stays queued until the test waits
    EKin* kin = Make(person);
    EXPECT_NE(kin->flags & EKin::kUpdatedFlag, 0u);
    EXPECT_EQ(kin->flags & EKin::kModelFlag, 0u);
    // This is 1/4096, a power of two that a float holds exactly, so it can be compared with
    // EXPECT_EQ.
    EXPECT_EQ(kin->animPlayer.globalScale, 0.000244140625f);
    EXPECT_EQ(kin->GetRebuildState(), EKin::kRebuildIdle);
    EXPECT_EQ(kin->GetPendingJobs(), 1);
    EXPECT_TRUE(kin->IsBusy());
    EXPECT_TRUE(kin->IsJobRunning());
    EXPECT_FALSE(kin->IsInitialised());
    EXPECT_EQ(kin->GetOwnerObject(), static_cast<WorldObjectImpl*>(person));
    ASSERT_NE(kin->GetFaceCamera(), nullptr);
    EXPECT_EQ(kin->GetFaceCamera()->GetOwner(), kin);
    EXPECT_EQ(kin->GetFaceCamera()->GetPerson(), person);
    gKinDataSet.WaitForJobs();
    EXPECT_TRUE(kin->IsInitialised());
    // The count of pending jobs and the job flag end at different times: the count is down to 0 as
    // soon as the job has run, while the flag stays until the instance's next update.
    EXPECT_EQ(kin->GetPendingJobs(), 0);
    EXPECT_TRUE(kin->IsJobRunning()) << "the job flag is cleared by the next update";
    kin->Update();
    EXPECT_FALSE(kin->IsBusy());
}

// The person's own model is used for body kinds 2 to 4, and the common shadow model for kinds 0
// and 5. The last row also has a record, which shows that the record alone does not decide it.
// Either way the shadow sits 0.1 above the instance's origin.
TEST_F(KinTest, TheShadowIsTheShadowModelOrTheStandAloneModelLiftedATenthWithStateWordOne)
{
    struct Case {
        s32  bodyKind;
        bool record;
        u32  model;
    } cases[] = {{0, false, EKin::kShadowModel}, {2, true, kStandAlone[2]}, {3, true, kStandAlone[2]},
                 {4, true, kStandAlone[2]},      {5, true, EKin::kShadowModel}};
    s16 id = 1;
    for (const Case& c : cases) {
        Person* person = ReadyPerson(id++);
        ASSERT_NE(person, nullptr);
        person->SetStandAlone(c.bodyKind, c.record ? kStandAlone : nullptr);
        // Emptied for each row, so that the first entry for the models set is the first one this
        // instance asked for.
        gAsked.clear();
        EKin* kin = Make(person);
        KinShadowModel* shadow = kin->GetShadow();
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(kin->GetCompanionInstance(), static_cast<EInstance*>(shadow));
        EXPECT_EQ(shadow->GetPerson(), person);
        EXPECT_EQ(shadow->modelId, c.model) << c.bodyKind;
        EXPECT_EQ(shadow->owner, static_cast<void*>(kin));
        EXPECT_EQ(shadow->stateWord, 1u);
        EMatrix4 matrix;
        shadow->GetMatrix(matrix);
        EXPECT_FLOAT_EQ(matrix.At(3, 0), 0.0f);
        EXPECT_FLOAT_EQ(matrix.At(3, 1), 0.0f);
        EXPECT_FLOAT_EQ(matrix.At(3, 2), 0.1f) << c.bodyKind;
        ASSERT_FALSE(AskedOf("models").empty());
        EXPECT_EQ(AskedOf("models")[0], c.model) << "the shadow binds its model first";
    }
}

TEST_F(KinTest, InitialisationBindsTheRigsSkeletonAndAsksForTheFirstAnimationTheDataSetAndTheModels)
{
    // Rig 1's skeleton is not on the test disc (asked for, nothing bound); rig 0's is, and the first
    // animation is asked for on it.
    struct Case {
        u32                   rig;
        std::vector<u32>      missingSkeleton;
        u32                   bound;
        std::vector<u32>      animations;
    } cases[] = {{1, {EKin::kSkeletonRig1}, 0, {}}, {0, {}, EKin::kSkeletonRig0, {EKin::kFirstAnimation}}};
    s16 id = 1;
    for (const Case& c : cases) {
        Person* person = ReadyPerson(id++);
        ASSERT_NE(person, nullptr);
        person->SetRigIndex(c.rig);
        gAsked.clear();
        EKin* kin = Make(person);
        // No wait is needed here: the case runs at kApplication, so the loader finishes the job
        // before Make returns to it.
        ASSERT_TRUE(kin->IsInitialised());
        EXPECT_EQ(AskedOf("characters"), c.missingSkeleton) << c.rig;
        // With rig 1 nothing is bound, so there is no skeleton to ask an animation for, and the
        // row expects an empty list. With rig 0 the skeleton's id is the proof that it was bound,
        // as a request that is met is not recorded.
        const ERCharacter* skeleton = kin->animPlayer.GetCharacter();
        EXPECT_EQ(skeleton ? skeleton->GetId() : 0u, c.bound) << c.rig;
        EXPECT_EQ(AskedOf("animations"), c.animations) << c.rig;
        EXPECT_EQ(kin->animPlayer.speed, 1.0f);
        EXPECT_STREQ(kin->GetDatasetName(), "kin_00001A2B");
        EXPECT_EQ(AskedOf("datasets"), std::vector<u32>{EResourceNameToId("kin_00001A2B")});
        // In the order of asking: the shadow's model comes from the construction, the rest from
        // the job.
        const std::vector<u32> models = {EKin::kShadowModel,   EKin::kMarkerModel,    EKin::kRingModels[0],
                                         EKin::kRingModels[1], EKin::kRingModels[2], EKin::kChangeEffectModel};
        EXPECT_EQ(AskedOf("models"), models);
        EXPECT_STREQ(kin->GetPageBaseName(), "Ann_Lee");
        EXPECT_TRUE(kin->GetSkipNextDraw());
        EXPECT_TRUE(kin->NeedsBodyFinishing());
        EXPECT_EQ(kin->GetRebuildState(), EKin::kRebuildIdle);
        EXPECT_FALSE(kin->IsRebuildPending());
        EXPECT_EQ(kin->markerState, 0u);
    }
}

TEST_F(KinTest, BakedPagesAreNamedByTheTypeIdAndAStandAlonePersonLoadsItsModelInstead)
{
    Person* baked = ReadyPerson(1);
    ASSERT_NE(baked, nullptr);
    FixedDescription source;
    source.description.bakedPages = 1;
    // The source is a local of this case. The instance takes its page name during Make, so the
    // type can be detached from the source right after.
    baked->GetObjectType()->SetDescriptionSource(&source);
    EXPECT_STREQ(Make(baked)->GetPageBaseName(), "00001a2b_npc");
    baked->GetObjectType()->SetDescriptionSource(nullptr);

    Person* standAlone = MakePerson(2, 0x2000);
    ASSERT_NE(standAlone, nullptr);
    standAlone->SetFlags(WorldObjectImpl::kFlagStarted, true);
    standAlone->SetStandAlone(3, kStandAlone);
    gAsked.clear();
    EKin* kin = Make(standAlone);
    EXPECT_STREQ(kin->GetPageBaseName(), "") << "no body is built";
    // The record's model is there twice: first for the shadow and then for the person, at the
    // place where other persons ask for the marker model. The rings and the change effect follow
    // as usual.
    EXPECT_EQ(AskedOf("models"), (std::vector<u32>{kStandAlone[2], kStandAlone[2], EKin::kRingModels[0],
                                                   EKin::kRingModels[1], EKin::kRingModels[2],
                                                   EKin::kChangeEffectModel}));
}

// An instance starts out visible only if the mode flag is set and the person may be drawn. A later
// SetVisible(true) gets past the mode flag, so the second row turns visible, but not past
// kDisplayNeverDrawn, so the third stays hidden.
TEST_F(KinTest, VisibilityFollowsTheModeFlagUnlessThePersonIsNeverDrawn)
{
    struct Case {
        bool mode;
        u32  displayFlags;
        bool visible;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, Person::kDisplayNeverDrawn, false}};
    s16 id = 1;
    for (const Case& c : cases) {
        gModeFlag = c.mode;
        Person* person = ReadyPerson(id++);
        ASSERT_NE(person, nullptr);
        person->SetDisplayFlags(c.displayFlags);
        EKin* kin = Make(person);
        EXPECT_EQ(kin->IsVisible(), c.visible) << c.mode << " " << c.displayFlags;
        kin->SetVisible(true);
        EXPECT_EQ(kin->IsVisible(), c.displayFlags == 0);
    }
}

TEST_F(KinTest, InitialisationWaitsForTheStartedFlagAndADestroyedWaitingInstanceEndsItsJob)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    // Cleared before the instance is made, because at this priority the job starts during Make.
    person->SetFlags(WorldObjectImpl::kFlagStarted, false);
    EKin* kin = Make(person);
    // The job waits on the loader thread in 10 ms steps while the Application thread goes on.
    EXPECT_TRUE(kin->IsBusy());
    EXPECT_FALSE(kin->IsInitialised());
    // Long enough for several of the 10 ms steps, so a job that gave up waiting after one or two
    // would be noticed.
    ETimedEvent().Sleep(50);
    EXPECT_FALSE(kin->IsInitialised());
    person->SetFlags(WorldObjectImpl::kFlagStarted, true);
    gKinDataSet.WaitForJobs();
    EXPECT_TRUE(kin->IsInitialised());

    // An object that never gets started: destroying its instance ends the wait without building.
    Person* never = ReadyPerson(2);
    ASSERT_NE(never, nullptr);
    never->SetFlags(WorldObjectImpl::kFlagStarted, false);
    EKin* waiting = Make(never);
    ETimedEvent().Sleep(30);
    EXPECT_TRUE(waiting->IsBusy());
    // Emptied while the job is still waiting, so a skeleton request found after the destruction
    // could only come from a job that went on to build.
    gAsked.clear();
    Destroy(waiting);
    EXPECT_EQ(gKinDataSet.GetOutstanding(), 0);
    EXPECT_TRUE(AskedOf("characters").empty()) << "nothing was bound";
}

TEST_F(KinTest, ARebuildIsRefusedWhileBusyOrRebuildingAndRunsItsStatesWithOneOwner)
{
    Person* a = ReadyPerson(1);
    Person* b = ReadyPerson(2);
    ASSERT_TRUE(a && b);
    // Held above the loader so that the first instance is still busy at the refused request below.
    // An instance takes a request only after its job has run and an update has cleared the flag.
    RunAt(kAboveLoader);
    EKin* first = Make(a);
    EXPECT_FALSE(first->RequestRebuild()) << "busy";
    gKinDataSet.WaitForJobs();
    first->Update();
    EKin* second = Make(b);
    gKinDataSet.WaitForJobs();
    second->Update();
    RunAt(kApplication);

    ASSERT_TRUE(first->RequestRebuild());
    EXPECT_EQ(first->GetRebuildState(), EKin::kRebuildRequested);
    EXPECT_TRUE(first->IsRebuildPending());
    EXPECT_FALSE(first->RequestRebuild()) << "already rebuilding";
    ASSERT_TRUE(second->RequestRebuild());

    // The effect grows in over 30 frames at speed 1 (one frame to show it), then the job is queued.
    first->Update();
    EXPECT_TRUE(first->IsChangeEffectShown());
    EXPECT_EQ(first->GetChangeEffectAmount(), 0.0f);
    // Raised before the rebuild is queued; otherwise the loader would run the job at once and the
    // queued state could not be relied on below.
    RunAt(kAboveLoader);
    // The amount is 0 after the frame that shows the effect, 29/30 after these frames and 1 after
    // one more. The job is queued by the update that follows, not by the one that reaches 1.
    Frames(first, 29);
    EXPECT_EQ(first->GetRebuildState(), EKin::kRebuildRequested);
    Frames(first, 1);
    EXPECT_FLOAT_EQ(first->GetChangeEffectAmount(), 1.0f);
    Frames(first, 1);
    EXPECT_EQ(first->GetRebuildState(), EKin::kRebuildQueued);
    EXPECT_EQ(EKin::GetRebuildOwner(), first);
    EXPECT_TRUE(first->IsBusy());
    // The flag lets the second instance skip the growing effect, so the only thing that can hold
    // it back in these two frames is that the first one owns the rebuild.
    second->SetAppearanceChanged();
    Frames(second, 2);
    EXPECT_EQ(second->GetRebuildState(), EKin::kRebuildRequested) << "another instance owns the rebuild";

    gKinDataSet.WaitForJobs();
    first->Update();   // the job has run: the flag clears and the state moves on
    EXPECT_EQ(first->GetRebuildState(), EKin::kRebuildDone);
    EXPECT_EQ(EKin::GetRebuildOwner(), nullptr);
    first->Update();
    EXPECT_EQ(first->GetRebuildState(), EKin::kRebuildIdle);
    EXPECT_FALSE(first->IsRebuildPending());
    // One update is enough now: the owner is gone and the flag set earlier still holds, so the 30
    // frames of the effect are not waited for.
    second->Update();
    EXPECT_EQ(second->GetRebuildState(), EKin::kRebuildQueued) << "forced by the appearance-changed flag";
    gKinDataSet.WaitForJobs();
    // The first of the two updates sees that the job has run and moves to the done state, the
    // second goes back to idle.
    Frames(second, 2);
    EXPECT_EQ(second->GetRebuildState(), EKin::kRebuildIdle);
    RunAt(kApplication);
}

TEST_F(KinTest, AStandAlonePersonsRebuildGoesBackToIdleWithoutAJob)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    person->SetStandAlone(2, kStandAlone);
    EKin* kin = Make(person);
    kin->Update();
    ASSERT_TRUE(kin->RequestRebuild());
    // Skips the growth of the effect, so that a single update reaches the point where another
    // person's rebuild would be queued.
    kin->SetAppearanceChanged();
    // Above the loader a queued job would still be pending when the count is checked, so the 0
    // below means that none was queued.
    RunAt(kAboveLoader);
    kin->Update();
    EXPECT_EQ(kin->GetRebuildState(), EKin::kRebuildIdle);
    EXPECT_EQ(kin->GetPendingJobs(), 0);
    EXPECT_EQ(EKin::GetRebuildOwner(), nullptr);
    RunAt(kApplication);
}

// The step per frame is 2 x 1/60 x speed. At speed 1 ten frames give 10/30, at speed 5 two frames
// give the same, at speed 30 one frame gives the full 1, and at speed 0 the amount never leaves 0
// and the rebuild stays requested.
TEST_F(KinTest, TheChangeEffectGrowsByTwiceTheFrameTimeAtTheSimulationSpeedAndFallsBackTheSameWay)
{
    struct Case {
        f32 speed;
        u32 frames;
        f32 amount;
    } cases[] = {{1.0f, 10, 1.0f / 3.0f}, {30.0f, 1, 1.0f}, {0.0f, 20, 0.0f}, {5.0f, 2, 1.0f / 3.0f}};
    s16 id = 1;
    for (const Case& c : cases) {
        Person* person = ReadyPerson(id++);
        ASSERT_NE(person, nullptr);
        EKin* kin = Make(person);
        // Clears the job flag left by the initialisation; a busy instance would refuse the request
        // below.
        kin->Update();
        speedGlobals->speed = c.speed;
        ASSERT_TRUE(kin->RequestRebuild());
        kin->Update();   // shows the effect at 0
        Frames(kin, c.frames);
        EXPECT_NEAR(kin->GetChangeEffectAmount(), c.amount, 1e-5f) << c.speed;
        if (c.speed == 0.0f) {
            EXPECT_EQ(kin->GetRebuildState(), EKin::kRebuildRequested) << "paused, the rebuild waits";
        }
        speedGlobals->speed = 1.0f;
    }

    // Wanted through bit 0x80 of data field 30, then no longer: it falls back by the same step.
    Person* person = ReadyPerson(id++);
    ASSERT_NE(person, nullptr);
    EKin* kin = Make(person);
    person->GetPersonDataAddress()[EKin::kFieldAnimationState] = 0x80;
    // One frame to show the effect at 0 and thirty to grow it to 1.
    Frames(kin, 1 + 30);
    EXPECT_FLOAT_EQ(kin->GetChangeEffectAmount(), 1.0f);
    person->GetPersonDataAddress()[EKin::kFieldAnimationState] = 0;
    // Falling needs no extra first frame: ten frames take off 10/30 and leave 2/3. The twenty
    // after them reach 0, where the effect is also hidden.
    Frames(kin, 10);
    EXPECT_NEAR(kin->GetChangeEffectAmount(), 2.0f / 3.0f, 1e-5f);
    Frames(kin, 20);
    EXPECT_FALSE(kin->IsChangeEffectShown());
    EXPECT_EQ(kin->GetChangeEffectAmount(), 0.0f);
}

// The flag makes the instance take the attachment resource and start one effect on the controller
// for each entry. When the flag goes, the effects are toggled off and the resource is released, so
// it can no longer be found in its set.
TEST_F(KinTest, DisplayFlagFourStartsTheAttachmentsEffectsAndClearingItTogglesThemOff)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    KinAnimController* own = RealController(person);
    ASSERT_NE(own, nullptr);
    EKin* kin = Make(person);
    kin->Update();
    EXPECT_EQ(own->effects.Count(), 0u);
    person->SetDisplayFlags(Person::kDisplaySpecialLook);
    kin->Update();
    ASSERT_NE(kin->GetDisplayEffects(), nullptr);
    ASSERT_EQ(own->effects.Count(), 2u);
    ASSERT_NE(own->effects.Find(4, 0xE1), nullptr);
    EXPECT_EQ(own->effects.Find(4, 0xE1)->flags, 1);
    ASSERT_NE(own->effects.Find(7, 0xE2), nullptr);
    EXPECT_EQ(own->effects.Find(7, 0xE2)->flags, 0xFFFF) << "the entry's signed byte as the request's 16 bits";
    // A further update with the flag still set must not ask again: as the requests are toggles, a
    // second round would turn the effects off.
    kin->Update();
    EXPECT_EQ(own->effects.Count(), 2u) << "started once";
    person->SetDisplayFlags(0);
    kin->Update();
    EXPECT_EQ(own->effects.Count(), 0u) << "both toggled off";
    EXPECT_EQ(kin->GetDisplayEffects(), nullptr);
    EXPECT_EQ(gEffectsAttachmentSet.FindById(EKin::kDisplayEffects), nullptr) << "released";
}

// A body is kept in the slot of the player whose remembered person it belongs to: gRemembered[0]
// goes with slot 1 and gRemembered[1] with slot 2. The next instance of that person takes it over,
// but only while no other instance uses it and the person wears no outfit.
TEST_F(KinTest, ARememberedPersonsBodyIsParkedAndTakenAgainButNotWithAnOutfitOrTwice)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    // Set before the instance is made, so that its body counts as the remembered person's from the
    // start.
    gRemembered[0] = person->GetPersonNeighborId();
    EKin* first = Make(person);
    KinBody* body = first->GetBody();
    ASSERT_NE(body, nullptr);
    Destroy(first);
    EXPECT_EQ(EKin::GetCachedBody(1), body) << "parked in player 1's slot";

    EKin* again = Make(person);
    EXPECT_EQ(again->GetBody(), body) << "taken again, not built anew";
    EXPECT_EQ(again->GetBodyCacheSlot(), 1u);
    EKin* twin = Make(person);
    EXPECT_NE(twin->GetBody(), body) << "a body another instance uses is not taken twice";
    Destroy(twin);
    // The twin is of the same person, yet its body must not replace the one in the slot, which the
    // other instance is still using.
    EXPECT_EQ(EKin::GetCachedBody(1), body) << "the second instance deleted its own body";
    EXPECT_EQ(again->GetBody(), body);
    Destroy(again);
    EXPECT_EQ(EKin::GetCachedBody(1), body);

    person->GetPersonDataAddress()[EKin::kFieldOutfit] = 1;
    EKin* dressed = Make(person);
    EXPECT_NE(dressed->GetBody(), body) << "data field 8 set: built anew";
    Destroy(dressed);
    // The slot is empty by now, so the everyday body that was parked there before is gone as well.
    EXPECT_EQ(EKin::GetCachedBody(1), nullptr) << "and not parked either";

    person->GetPersonDataAddress()[EKin::kFieldOutfit] = 0;
    // Both players now remember the same person, so both slots would fit; the body goes to slot 2.
    gRemembered[1] = gRemembered[0];
    Destroy(Make(person));
    EXPECT_NE(EKin::GetCachedBody(2), nullptr) << "the second player's test wins";
    gRemembered[1] = -1;
    Destroy(Make(person));
    EXPECT_NE(EKin::GetCachedBody(1), nullptr);
    // The two instances before this left a body in each slot, so the call has both to free.
    EKin::FreeCachedBodies();
    EXPECT_EQ(EKin::GetCachedBody(1), nullptr);
    EXPECT_EQ(EKin::GetCachedBody(2), nullptr);
}

// What the person's character answers the view check with: the instance base's cached query, asked about
// the person's own object.
struct ViewQuery {
    u32                                 frame = 0;
    std::vector<const WorldObjectImpl*> owners;
};
// The lambdas given as hooks capture nothing, so they reach the frame number and the list of
// owners through this global.
ViewQuery gViewQuery;

TEST_F(KinTest, ThePersonsCharacterAnswersTheViewCheckAboutItsPersonAndCachesIt)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    EKin* kin = Make(person);
    gViewQuery = {};
    IKinInstance::InteractionHooks hooks;
    hooks.offersInteractions = [](WorldObjectImpl* owner, s32) {
        gViewQuery.owners.push_back(owner);
        return true;
    };
    hooks.frameCounter = [] { return gViewQuery.frame; };
    // A fixed number in place of a random one makes the life of the cached answer known: asked at
    // frame 100, it still holds at 112 and is asked for anew at 113.
    hooks.random = []() -> u32 { return 0x23; };
    IKinInstance::SetInteractionHooks(hooks);
    // A failed ASSERT leaves the case early. The destructor removes the hooks on that way out too.
    struct Uninstall {
        ~Uninstall() { IKinInstance::SetInteractionHooks({}); }
    } uninstall;
    // Asked through the base class, as the tools would do it, so the call also has to reach the
    // person's character from there.
    IKinInstance* instance = kin;
    gViewQuery.frame = 100;
    EXPECT_TRUE(instance->HasInteractionsForView(0));
    gViewQuery.frame = 112;
    EXPECT_TRUE(instance->HasInteractionsForView(0));
    ASSERT_EQ(gViewQuery.owners.size(), 1u) << "cached until frame 113";
    EXPECT_EQ(gViewQuery.owners[0], static_cast<const WorldObjectImpl*>(person));
    gViewQuery.frame = 113;
    EXPECT_TRUE(instance->HasInteractionsForView(0));
    EXPECT_EQ(gViewQuery.owners.size(), 2u);
}

TEST_F(KinTest, TheCentreIsTheMiddleOfTheBoxAboutTheBodyCentre)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    EKin* kin = Make(person);
    // The height of 42 is there to be ignored: x and y follow the controller's centre, while z is
    // 0.9 for the instance and 0 for its shadow.
    const f32 point[3] = {3.25f, 7.5f, 42.0f};
    ASSERT_NE(RealController(person), nullptr);
    std::memcpy(RealController(person)->centrePosition, point, sizeof point);
    f32 centre[3] = {};
    IKinInstance* instance = kin;   // the tools ask through the instance base
    instance->GetCentre(centre);
    EXPECT_FLOAT_EQ(centre[0], 3.25f);
    EXPECT_FLOAT_EQ(centre[1], 7.5f);
    EXPECT_FLOAT_EQ(centre[2], 0.9f);
    f32 shadow[3] = {1, 1, 1};
    kin->GetShadow()->GetShadowCenter(shadow);
    EXPECT_FLOAT_EQ(shadow[0], 3.25f);
    EXPECT_FLOAT_EQ(shadow[1], 7.5f);
    EXPECT_FLOAT_EQ(shadow[2], 0.0f);
}

TEST_F(KinTest, UpdateResetsTheViewAlphasWhenFieldThirtyEndsAndOnlyHidesTheShadowWhileBusy)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    EKin* kin = Make(person);
    KinAnimController* controller = RealController(person);
    ASSERT_NE(controller, nullptr);
    kin->Update();
    EXPECT_EQ(Updates(controller), 1u);
    EXPECT_NE(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u) << "the first draw is skipped, with the shadow";
    // Drawing is what uses up the skipped first draw. Until then each update keeps the shadow
    // hidden, so it shows only from the update after this.
    kin->Draw(nullptr);
    EXPECT_FALSE(kin->GetSkipNextDraw());
    kin->Update();
    EXPECT_EQ(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u) << "drawn: the shadow shows";
    kin->SetVisible(false);
    kin->Update();
    EXPECT_NE(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u) << "hidden with the person";
    kin->SetVisible(true);
    person->SetDisplayFlags(Person::kDisplaySpecialLook);
    kin->Update();
    EXPECT_NE(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u) << "no shadow in the special look";
    person->SetDisplayFlags(0);

    person->GetPersonDataAddress()[EKin::kFieldAnimationState] = 5;
    // Set by hand while the field is 5. The alphas are left alone as long as the field is not 0,
    // and both return to 1 in the update that finds it 0 again. The value 5 does not contain bit
    // 0x80, so the change effect stays out of it.
    kin->viewAlpha[0] = 0.25f;
    kin->viewAlpha[1] = 0.5f;
    kin->Update();
    EXPECT_EQ(kin->viewAlpha[0], 0.25f);
    person->GetPersonDataAddress()[EKin::kFieldAnimationState] = 0;
    kin->Update();
    EXPECT_EQ(kin->viewAlpha[0], 1.0f);
    EXPECT_EQ(kin->viewAlpha[1], 1.0f);

    // Busy: only the shadow is hidden.
    kin->Update();
    ASSERT_EQ(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u);
    // Keeps the job below queued, so that the instance is still busy when it is updated.
    RunAt(kAboveLoader);
    gKinDataSet.QueueKinJob(kin, 7);   // a kind that does nothing
    const u32 updates = Updates(controller);
    kin->Update();
    EXPECT_NE(kin->GetShadow()->flags & EKin::kHiddenFlag, 0u);
    // The controller's frame did not run either: a busy instance's update stops before the
    // animation.
    EXPECT_EQ(Updates(controller), updates);
    gKinDataSet.WaitForJobs();
    RunAt(kApplication);

    // On another thread it does nothing.
    struct OnLoader : KinJobTarget {
        // Runs on the loader's thread, where the update must return without doing its work. The
        // controller's count stays the same there and goes up by one for the same call from this
        // thread.
        void OnLoaderJob(u32) override { kin->Update(); }
        EKin* kin = nullptr;
    };
    auto job = std::make_unique<OnLoader>();   // in console memory, as a request carries it
    job->kin = kin;
    const u32 before = Updates(controller);
    gKinDataSet.QueueKinJob(job.get(), 0);
    // The job object belongs to this case, so the wait also makes sure that the loader is finished
    // with it before it is deleted.
    gKinDataSet.WaitForJobs();
    EXPECT_EQ(Updates(controller), before);
    kin->Update();
    EXPECT_EQ(Updates(controller), before + 1);
}

// The next rebuild is forced only if an outfit is worn when the mark of a loaded save is found.
// The mark itself is used up by one update in both rows, so a later update does not force anything
// again.
TEST_F(KinTest, ASaveLoadedWithAnOutfitOnForcesTheNextRebuildAtTheControllersNextUpdate)
{
    const struct {
        s16  outfit;
        bool forced;
    } cases[] = {{0, false}, {2, true}};
    s16 id = 1;
    for (const auto& k : cases) {
        Person* person = ReadyPerson(id++);
        ASSERT_NE(person, nullptr);
        EKin* kin = Make(person);
        KinAnimController* controller = RealController(person);
        ASSERT_NE(controller, nullptr);
        controller->instance = kin;   // the registry's maker would have made this instance the person's
        kin->Update();
        ASSERT_FALSE(kin->IsAppearanceChanged());
        person->GetPersonDataAddress()[EKin::kFieldOutfit] = k.outfit;
        controller->saved.loadedFromSave = 1;
        kin->Update();
        EXPECT_EQ(kin->IsAppearanceChanged(), k.forced) << "outfit " << k.outfit;
        EXPECT_EQ(controller->saved.loadedFromSave, 0u) << "consumed";
        person->GetPersonDataAddress()[EKin::kFieldOutfit] = 0;
        // Put back so that the controller does not keep pointing at the test's instance, which
        // TearDown destroys before the person.
        controller->instance = person->GetKin();
    }
}

// Before the level draws it, the instance poses its skeleton at its own matrix (where the animation controller
// placed it), at the pose scale; culling tests the box of the posed bones against the view, and a busy
// instance is neither posed nor culled.
TEST_F(KinTest, ThePoseIsEvaluatedAtTheInstancesMatrixAndCullingTestsThePosedBones)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    EViewCamera camera;
    camera.SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    // The camera is about 14 units from the point it looks at, where a view of 60 degrees reaches
    // about 8 to each side. An instance at x = 50 is in the middle, and one at x = 10 is 40 to the
    // side.
    camera.SetLookAt(EVector3{50.0f, 40.0f, 10.0f}, EVector3{50.0f, 50.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    EMatrix4 far;
    EMatrix4::SetTranslation(far, EVector3{10.0f, 50.0f, 0.0f});

    RunAt(kAboveLoader);
    EKin* kin = Make(person);
    // Placed out of view on purpose: if the bones were tested, this instance would be culled, so
    // the 0 below shows that being busy is checked first.
    kin->SetMatrix(far);
    kin->PrepareDraw();
    EXPECT_EQ(kin->IsCulled(&camera), 0) << "busy: not culled, and not drawn either";
    gKinDataSet.WaitForJobs();
    kin->Update();
    RunAt(kApplication);
    ASSERT_TRUE(kin->IsInitialised());
    ASSERT_EQ(kin->animPlayer.GetBoneCount(), 1u);

    const struct {
        const char* what;
        f32         x, y;
        bool        culled;
    } cases[] = {{"in view", 50.0f, 50.0f, false}, {"out of view", 10.0f, 50.0f, true}};
    for (const auto& c : cases) {
        EMatrix4 at;
        EMatrix4::SetTranslation(at, EVector3{c.x, c.y, 0.0f});
        kin->SetMatrix(at);
        ++EFrameClock::sFrameCount;   // a new frame: the pose is evaluated anew
        kin->PrepareDraw();
        const EMatrix4* bones = kin->animPlayer.GetBoneMatrices();
        ASSERT_NE(bones, nullptr) << c.what;
        // The skeleton has the root bone only, so its matrix carries the instance's own position
        // in m[12] and m[13], and the pose scale on the diagonal.
        EXPECT_FLOAT_EQ(bones[0].m[12], c.x) << c.what;
        EXPECT_FLOAT_EQ(bones[0].m[13], c.y) << c.what;
        EXPECT_FLOAT_EQ(bones[0].m[0], EKin::kPoseScale) << c.what << ": the pose scale";
        // The answer is a word of flags, so the cull bit is masked out before it is compared.
        EXPECT_EQ((kin->IsCulled(&camera) & EInstance::kCulled) != 0, c.culled) << c.what;
    }
    EXPECT_EQ(kin->IsCulled(nullptr), 0) << "no camera: nothing to cull by";
    EXPECT_STREQ(kin->GetTypeName(nullptr), "EKin");
}

TEST_F(KinTest, PortraitsTakeTheRigAndTheBodysParts)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    person->SetRigIndex(1);
    EKin* kin = Make(person);
    ASSERT_NE(person->GetObjectType(), nullptr);
    // Peeking does not make a thumbnail, so null here shows that the one found below came from
    // MakePortrait.
    EXPECT_EQ(person->GetObjectType()->PeekThumbnail(), nullptr);
    kin->MakePortrait();
    ASSERT_NE(person->GetObjectType()->PeekThumbnail(), nullptr) << "the portrait became the type's thumbnail";
    EXPECT_NE(person->GetObjectType()->PeekThumbnail()->GetStageTexture(0), nullptr);
    EyeCapture::SetSlotMode(2, EyeCapture::kSlotCamera);
    kin->MakeCapturePortraits();
    EXPECT_EQ(EyeCapture::GetSlotMode(0), EyeCapture::kSlotPortrait);
    EXPECT_EQ(EyeCapture::GetSlotMode(2), EyeCapture::kSlotCamera) << "a slot that asks for nothing gets nothing";
    eyetest::ClearSlotModes();
    EXPECT_EQ(kin->NotifyPerson(), 1);
    // The index is looked up in the players' selections at each call: -1 while nobody has selected
    // the person, then the number of the player who has.
    EXPECT_EQ(kin->GetPlayerIndex(), -1);
    RegistrySelection::SetPlayerSelection(1, person);
    EXPECT_EQ(kin->GetPlayerIndex(), 1);
    // The selection points at a person that the base fixture removes, so it is taken back here.
    RegistrySelection::SetPlayerSelection(1, nullptr);
}

TEST_F(KinTest, DestructionFlushesTheLoaderAndTakesTheShadowOutOfItsLevel)
{
    Person* person = ReadyPerson(1);
    ASSERT_NE(person, nullptr);
    ERLevel level;
    RunAt(kAboveLoader);
    EKin* kin = Make(person);
    ASSERT_TRUE(level.AddInstance(kin->GetShadow()));
    ASSERT_TRUE(level.Contains(kin->GetShadow()));
    // Kept to compare addresses only. The shadow is deleted with the instance, and the pointer
    // must not be followed after Destroy.
    const EInstance* shadow = kin->GetShadow();
    EXPECT_TRUE(kin->IsBusy());
    Destroy(kin);
    // The job was still queued when the destruction began, as the thread runs above the loader.
    // The destructor has to wait for it, or the job would run on a deleted instance.
    EXPECT_EQ(gKinDataSet.GetOutstanding(), 0) << "the queued job ran before the instance went";
    EXPECT_FALSE(level.Contains(shadow)) << "the shadow left its level before it was deleted";
    EXPECT_EQ(level.shadowCasters.Find(uintptr_t(shadow)), nullptr);
    RunAt(kApplication);
}

// The suit primitive's test of a model that is not resident asks the loader for it and answers false.
TEST_F(KinTest, TheSuitTestAsksTheLoaderForAModelThatIsNotThere)
{
    Person* person = ReadyPerson();
    ASSERT_NE(person, nullptr);
    KinAnimController* controller = RealController(person);
    ASSERT_NE(controller, nullptr);
    gAsked.clear();
    // The answer comes at once and does not wait for the load. The request it leaves behind is
    // seen only after the jobs have run.
    EXPECT_EQ(controller->HasModel(0x5EED0001), 0);
    gKinDataSet.WaitForJobs();
    RunAt(kApplication);
    EXPECT_EQ(AskedOf("models"), std::vector<u32>{0x5EED0001u});
    EXPECT_EQ(controller->FindModel(0x5EED0001u), -1) << "a test attaches nothing";
}

// Outfits: the costume table's entries dressed over a person's everyday description, which comes back when
// the outfit is taken off. The catalogue is a small wardrobe in which both descriptions are valid, and the
// person is a stand-alone one, whose rebuilds go back to idle without a job.
class KinOutfitTest : public KinTest {
protected:
    void SetUp() override
    {
        KinTest::SetUp();
        gQuickDataSet.Init("quickdatas");
        ERQuickData::InstallReader();
        const kinpartstest::Gender wardrobe = kinpartstest::Wardrobe();
        catalogue = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(kinpartstest::CatalogueImage(&wardrobe, &wardrobe)));
        // The catalogue is read from bytes made in memory and put into its set by hand, under the
        // id that the parts code looks it up by. It therefore never goes through the disc or the
        // loader.
        catalogue->Read(&stream, 0);
        gQuickDataSet.AddResource(catalogue, KinParts::kQuickDataId);
        costumes.BuildDefaults();
        // The controllers share one pointer to the table, and the table is a member of this
        // fixture, so TearDown takes it back before anything else.
        KinAnimController::SetCostumeTable(&costumes);
    }
    void TearDown() override
    {
        KinAnimController::SetCostumeTable(nullptr);
        // The person is null if a case never got as far as dressing one. The source is a member of
        // this fixture, so the type must let go of it before the fixture is destroyed.
        if (person)
            person->GetObjectType()->SetDescriptionSource(nullptr);
        // The instances go in here, and only then is the catalogue they were dressed from
        // destroyed.
        KinTest::TearDown();
        DestroyTableResources(gQuickDataSet);
        gQuickDataSet.Shutdown();
    }
    // A stand-alone person in everyday clothes (a hat, the long-haired head), its instance and controller.
    KinAnimController* Dressed()
    {
        // Leaves the instance idle with its rebuild settled, so the case's first UpdateOutfit is
        // not turned away. Each field set below is a value that a case later looks for, either
        // kept by an outfit or replaced by it.
        person = ReadyPerson(1);
        if (!person)
            return nullptr;
        person->SetStandAlone(2, kStandAlone);
        KinDescription& d = source.description;
        d.InitForGender(0);
        d.SetName(0, u"Ann");
        d.SetName(1, u"Lee");
        d.skinColor = 3;
        d.head = 1;
        d.hat = 1;
        d.morphHead = 4.0f;
        d.personality[0] = 9;
        d.Validate();
        person->GetObjectType()->SetDescriptionSource(&source);
        kin = Make(person);
        KinAnimController* controller = RealController(person);
        if (controller)
            controller->instance = kin;   // the test's instance is not the person's own
        kin->Update();
        Settle();
        return controller;
    }
    // Brings a requested rebuild to its end in one frame. The flag saves the growing effect, and a
    // stand-alone person goes back to idle without a job.
    void Settle()
    {
        kin->SetAppearanceChanged();
        RunAt(kAboveLoader);
        kin->Update();
        RunAt(kApplication);
    }
    static std::vector<u8> Stored(KinDescription d)
    {
        // The description is compared by its stored bytes, which covers the saved fields at once.
        // The buffer starts at zero, so bytes that the save does not write are equal on both
        // sides.
        std::vector<u8> bytes(KinDescription::kStoredBytes, 0);
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        d.Serialize(recon);
        return bytes;
    }

    CostumeTable     costumes;
    FixedDescription source;
    ERQuickData*     catalogue = nullptr;
    Person*          person = nullptr;
    EKin*            kin = nullptr;
};

// An outfit replaces the clothes in the type's description but keeps the person: names, skin,
// head, head morph and personality. The everyday description is saved when the first costume goes
// on and is put back when the outfit returns to 0.
TEST_F(KinOutfitTest, TheNakedCostumeKeepsThePersonAndTheEverydayClothesComeBackExactly)
{
    KinAnimController* controller = Dressed();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(kin->GetRebuildState(), EKin::kRebuildIdle);
    ASSERT_FALSE(kin->IsBusy());
    ASSERT_EQ(controller->GetInstance(), static_cast<PersonKin*>(kin));
    KinDescription& d = source.description;
    const std::vector<u8> everyday = Stored(d);

    person->SetPersonData(8, 1);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 1);
    // The answer is 2 as long as the rebuild is under way and 1 once it has settled, so an
    // animation can wait for the new clothes.
    EXPECT_EQ(controller->WaitForOutfit(), 2) << "the instance is rebuilding";
    EXPECT_TRUE(kin->IsRebuildPending());
    EXPECT_EQ(std::u16string(d.firstName), u"Ann");
    EXPECT_EQ(std::u16string(d.lastName), u"Lee");
    EXPECT_EQ(d.skinColor, 3);
    EXPECT_EQ(d.head, 1);
    EXPECT_EQ(d.morphHead, 4.0f);
    EXPECT_EQ(d.personality[0], 9);
    EXPECT_EQ(d.hat, 0) << "the costume's clothes";
    ASSERT_NE(controller->saved.savedDescription, nullptr);
    Settle();
    EXPECT_EQ(controller->WaitForOutfit(), 1);
    EXPECT_FALSE(kin->IsRebuildPending());

    // From costume to costume: the saved everyday description stays the first one.
    KinDescription suit = *costumes.Find(kin->GetRigIndex(), "robot");
    suit.head = 1;   // a costume with a head of its own
    suit.skinColor = 2;
    // The table's own entry is replaced, so that outfit 10 dresses the altered costume. With a
    // head of its own it also brings its skin, 2 in place of 3, while the name and the personality
    // stay.
    ASSERT_TRUE(costumes.SetByName(kin->GetRigIndex(), "robot", suit));
    person->SetPersonData(8, 10);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 10);
    EXPECT_EQ(d.skinColor, 2) << "a costume with its own head keeps its skin";
    EXPECT_EQ(std::u16string(d.firstName), u"Ann");
    EXPECT_EQ(d.personality[0], 9);
    // Changing straight from one costume to another must not save again, or the first costume
    // would be taken for the everyday clothes.
    EXPECT_EQ(Stored(*controller->saved.savedDescription), everyday);
    Settle();

    person->SetPersonData(8, 0);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 0);
    // Compared byte for byte with the state before the first costume. The saved copy is given up
    // once it has been put back.
    EXPECT_EQ(Stored(d), everyday);
    EXPECT_EQ(controller->saved.savedDescription, nullptr);
}

TEST_F(KinOutfitTest, NothingIsDressedWhileTheInstanceIsBusyOrWithoutACostumeTable)
{
    KinAnimController* controller = Dressed();
    ASSERT_NE(controller, nullptr);
    // A rebuild that was only requested already stops the outfit from changing. The controller's
    // outfit stays 0 although field 8 asks for 5, so the difference is still there to be acted on
    // later.
    ASSERT_TRUE(kin->RequestRebuild());   // a rebuild under way
    person->SetPersonData(8, 5);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 0);
    EXPECT_EQ(controller->WaitForOutfit(), 2);
    KinAnimController::SetCostumeTable(nullptr);
    Settle();   // the frame's own outfit check finds no table
    EXPECT_EQ(kin->GetRebuildState(), EKin::kRebuildIdle);
    // The instance is idle now, so the absent table is the only thing in the way. The outfit is
    // again not recorded, and the same call works as soon as the table is back.
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 0) << "tried again next frame";
    KinAnimController::SetCostumeTable(&costumes);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 5);
    EXPECT_EQ(std::u16string(source.description.firstName), u"Ann") << "the pyjamas keep the person";
}

TEST_F(KinOutfitTest, TheCareerOutfitIsTheUniformNamedByTheLevelOrTheEverydayClothes)
{
    careertest::Level uniformed, plain;
    // The level's text 26 names the uniform. The second level leaves it empty and so has none.
    uniformed.texts[26] = careertest::Units(u"doctor3");
    careertest::LoadedCareers careers;
    ASSERT_TRUE(careers.Load({{7, {uniformed, plain}}}));
    KinAnimController* controller = Dressed();
    ASSERT_NE(controller, nullptr);
    KinDescription coat = *costumes.Find(kin->GetRigIndex(), "doctor3");
    coat.shoes = 1;   // boots: what tells the uniform from the pyjamas that an unknown name would give
    ASSERT_TRUE(costumes.SetByName(kin->GetRigIndex(), "doctor3", coat));
    KinDescription& d = source.description;
    const std::vector<u8> everyday = Stored(d);
    // Makes sure that the person starts with the hat and without the boots, so that the checks
    // below show a change made by the uniform.
    ASSERT_EQ(d.hat, 1);
    ASSERT_NE(d.shoes, 1);

    // Field 56 picks the career and field 57 the level in it. Both are set before field 8 asks for
    // outfit 3, because the uniform is looked up when the outfit changes.
    person->SetPersonData(56, 7);
    person->SetPersonData(57, 0);
    person->SetPersonData(8, 3);
    controller->UpdateOutfit();
    EXPECT_EQ(controller->outfit, 3);
    EXPECT_EQ(d.shoes, 1) << "the uniform \"doctor3\"";
    EXPECT_EQ(d.hat, 0);
    ASSERT_NE(controller->saved.savedDescription, nullptr);
    EXPECT_EQ(Stored(*controller->saved.savedDescription), everyday);
    Settle();

    // A level without a uniform: the everyday clothes.
    person->SetPersonData(57, 1);
    // The outfit goes back to 0 first, so that the change to 3 is a new one and the uniform is
    // looked up for the second level.
    person->SetPersonData(8, 0);
    controller->UpdateOutfit();
    Settle();
    person->SetPersonData(8, 3);
    controller->UpdateOutfit();
    // The outfit counts as worn although the clothes did not change; no description is saved, as
    // there is nothing to put back.
    EXPECT_EQ(controller->outfit, 3);
    EXPECT_EQ(Stored(d), everyday);
    EXPECT_EQ(controller->saved.savedDescription, nullptr);
}

TEST_F(KinOutfitTest, TheSwimsuitIsDrawnAmongThreeAndUnknownOutfitsAreEveryday)
{
    const char* swimsuits[3] = {"swimsuit", "swimsuit2", "swimsuit3"};
    bool drawn[3] = {false, false, false};
    for (u32 seed = 0; seed < 12; ++seed) {
        // The same seed is set twice: once to see which of the three the next number picks, once
        // for the call itself. This expects the call to draw one number and take it modulo 3.
        Random::SetSeed(seed);
        const u32 expected = Random::Next() % 3;
        Random::SetSeed(seed);
        EXPECT_STREQ(KinAnimController::CostumeName(2), swimsuits[expected]) << seed;
        drawn[expected] = true;
    }
    // Twelve seeds have to reach each of the three, so a choice that never comes up is noticed.
    EXPECT_TRUE(drawn[0] && drawn[1] && drawn[2]);
    EXPECT_STREQ(KinAnimController::CostumeName(7), "sci_fi_jumpsuit");
    EXPECT_STREQ(KinAnimController::CostumeName(9), "panda");
    // Outfit 3 has no fixed name because it depends on the person's career; 0, 11 and -1 name no
    // costume, and null leaves the everyday clothes on.
    for (s32 outfit : {0, 3, 11, -1})
        EXPECT_EQ(KinAnimController::CostumeName(outfit), nullptr) << outfit;
}

} // namespace kin_test
