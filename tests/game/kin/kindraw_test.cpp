// A person's draw through a real level and a recording device: the records drawn at once, inserted and
// queued, the lights they carry, the camera fade and the hover ring.
#include "kindraw_fixture.h"

namespace kindraw_test {

const EOrderDrawFn kBody = &KinDrawing::BodyRoutine;
const EOrderDrawFn kCensor = &KinDrawing::CensorRoutine;
const EOrderDrawFn kAttach = &KinDrawing::AttachmentsRoutine;
const EOrderDrawFn kMarker = &KinDrawing::MarkerRoutineEntry;

TEST_F(KinDrawTest, RecordsAreDrawnAtOnceQueuedOrInsertedByAlphaLookAndScriptedCamera)
{
    struct Case {
        const char*               name;
        f32                       alpha;
        bool                      specialLook;
        bool                      scriptedOnSelected;
        u32                       pass;
        std::vector<EOrderDrawFn> inserted;     // the level's sorted list, first to last
        std::vector<EOrderDrawFn> queued;       // in the order queued
        u32                       lightLoads;   // drawn at once: each record sends its lights
    };
    // Inserting puts an equal key first, so the sorted list holds the inserts in reverse.
    const Case cases[] = {
        {"opaque", 1.0f, false, false, 0, {}, {kCensor, kMarker}, 2},
        {"half faded", 0.5f, false, false, 0, {}, {kBody, kAttach, kCensor, kMarker}, 0},
        {"special look", 1.0f, true, false, 0, {}, {kBody, kAttach, kCensor, kMarker}, 0},
        {"scripted camera", 1.0f, false, true, 0, {kAttach, kBody, kCensor}, {kMarker}, 0},
        {"scripted camera, another pass", 1.0f, false, true, 1, {}, {kCensor, kMarker}, 2},
        {"transparent", 0.0f, false, false, 0, {}, {}, 0},
    };
    s16 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKin* kin = ReadyKin(id++);
        ASSERT_NE(kin, nullptr);
        person->SetDisplayFlags(c.specialLook ? Person::kDisplaySpecialLook : 0);
        gHasView = true;
        gView.selected = c.scriptedOnSelected ? person : nullptr;
        gView.scriptedCamera = c.scriptedOnSelected;
        KinDrawing::SetPass(c.pass);
        kin->SetViewAlpha(c.alpha);
        KinDrawing::Draw(*kin, &context);
        EXPECT_TRUE(kin->IsDrawnThisFrame());
        EXPECT_EQ(Routines(level->GetSortedList()), c.inserted);
        std::vector<EOrderDrawFn> queued = Routines(level->GetQueue());
        EXPECT_EQ(std::vector<EOrderDrawFn>(queued.rbegin(), queued.rend()), c.queued);
        EXPECT_EQ(LightLoads(), c.lightLoads);
        if (c.lightLoads) {
            // The body took the adjusted set, the attachments after it the gathered copy.
            ELightBlock copy;
            kin->GetDrawRecords().lightCopy.ToLightBlock(&copy);
            EXPECT_EQ(std::memcmp(&device.GetLoadedLights(), &copy, sizeof(copy)), 0);
        }
        for (const EOrderRecord* r = level->GetQueue(); r; r = r->next) {
            EXPECT_EQ(r->object, kin);
            EXPECT_EQ(r->flags, EOrderRecord::kNoLightSet);
            if (r->callback == kCensor) {
                EXPECT_EQ(r->priority, -1);
                EXPECT_FLOAT_EQ(r->point[0], KinDrawing::kFarAway);
            }
            if (r->callback == kMarker) {
                EXPECT_EQ(r->instance, nullptr);
            }
        }
        Forget();
        KinDrawing::SetPass(0);
        kins.clear();
        NewLevel();   // the inserted records stay in the level until it draws or goes
    }
}

// A routine applies its own passes and lights on the device: whatever it ran, the next entry of the walk must
// send its matrix, lights, pass and shader again, or a model sharing the pass the context last applied would
// draw in the body's state.
TEST_F(KinDrawTest, EveryRoutineLeavesTheContextSendingItsStateAgain)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    KinDrawing::Draw(*kin, &context);   // the draw this frame is allowed
    ASSERT_TRUE(kin->IsDrawnThisFrame());
    Forget();
    const struct {
        const char*  name;
        EOrderDrawFn routine;
    } routines[] = {{"body", kBody},
                    {"stand-alone", &KinDrawing::StandAloneRoutine},
                    {"censor", kCensor},
                    {"attachments", kAttach},
                    {"marker", kMarker}};
    const EMatrix4  matrix{};
    const ELightSet lights = {};
    const int       pass = 0, shader = 0;
    for (const auto& r : routines) {
        SCOPED_TRACE(r.name);
        context.lastMatrix = &matrix;
        context.lastLightSet = &lights;
        context.lastPass = &pass;
        context.lastShader = &shader;
        EOrderRecord record = kin->GetDrawRecords().body;
        record.callback = r.routine;
        r.routine(&context, &record);
        EXPECT_EQ(context.lastMatrix, nullptr);
        EXPECT_EQ(context.lastLightSet, nullptr);
        EXPECT_EQ(context.lastPass, nullptr);
        EXPECT_EQ(context.lastShader, nullptr);
    }
}

TEST_F(KinDrawTest, TheFirstDrawAfterInitialisationIsSkippedOnceAndHiddenPersonsAreNotDrawn)
{
    person = MakePerson(1, kTypeId);
    ASSERT_NE(person, nullptr);
    person->SetFlags(WorldObjectImpl::kFlagStarted, true);
    RunAt(kAboveLoader);
    kins.push_back(std::make_unique<EKin>(person));
    EKin* kin = kins.back().get();
    gKinDataSet.WaitForJobs();
    kin->Update();
    RunAt(kApplication);
    ASSERT_TRUE(kin->JoinLevel(level.get(), 0.5f, 0.5f));
    ASSERT_TRUE(kin->GetSkipNextDraw());
    ASSERT_NE(kin->animPlayer.GetBoneMatrices(), nullptr) << "posed by the controller's frame";
    // The level calls the instance's draw, which is the person's draw.
    kin->Draw(&context);
    EXPECT_FALSE(kin->IsDrawnThisFrame());
    EXPECT_FALSE(kin->GetSkipNextDraw());
    EXPECT_EQ(Palettes(kin), 0u) << "the skipped draw submits no body";
    // The queued marker's routine still comes up; the body routine draws nothing without the frame's leave.
    level->FlushOrderTable();
    EXPECT_EQ(gMarkerDraws.size(), 1u);
    Forget();
    kin->Draw(&context);
    EXPECT_TRUE(kin->IsDrawnThisFrame());
    EXPECT_EQ(Palettes(kin), 1u) << "the opaque body is drawn at once with the posed bones";
    Forget();
    kin->SetVisible(false);
    KinDrawing::Draw(*kin, &context);
    EXPECT_FALSE(kin->IsDrawnThisFrame());
    EXPECT_EQ(Palettes(kin), 0u) << "an invisible person's body is not drawn";
    kin->SetVisible(true);
    Forget();

    person->SetObjectData(EKin::kFieldHidden, 1);
    KinDrawing::Draw(*kin, &context);
    EXPECT_EQ(level->GetQueue(), nullptr) << "object data field 34 draws nothing";
    EXPECT_EQ(LightLoads(), 0u);
}

TEST_F(KinDrawTest, LightsAreLiftedKeyedTintedOrFlatAndTheCopyKeepsTheGatheredSet)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    gHasView = true;   // identity camera
    struct Case {
        u32 display;
        f32 ambient[3];
        f32 copyAmbient[3];
        u32 directional;
        f32 key;           // grey of the last directional light
        f32 keyDirection[3];
    };
    const f32 s = 1.53f;
    const Case cases[] = {
        // An empty room gathers black: lifted to the minimum luminance, keyed 0.8 along (1, 0, 0).
        {0, {0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.0f}, 1, 0.8f, {1.0f, 0.0f, 0.0f}},
        {Person::kDisplaySpecialLook, {0.073f, 0.146f, 0.365f}, {0.0f, 0.0f, 0.0f}, 1, 0.94f,
         {-std::sin(s), 0.0f, -std::cos(s)}},
        {Person::kDisplayFlatLight, {0.8f, 1.8f, 0.65f}, {0.8f, 1.8f, 0.65f}, 0, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        person->SetDisplayFlags(c.display);
        KinDrawing::Draw(*kin, &context);
        const KinDrawRecords& r = kin->GetDrawRecords();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r.lights.ambient[i], c.ambient[i], 1e-4f) << i;
            EXPECT_NEAR(r.lightCopy.ambient[i], c.copyAmbient[i], 1e-4f) << i;
        }
        ASSERT_EQ(r.lights.directionalCount, c.directional);
        EXPECT_EQ(r.lights.pointCount, 0u);
        EXPECT_EQ(r.lightCopy.directionalCount, 0u);
        if (c.directional) {
            const KinLightSet::Directional& key = r.lights.directional[c.directional - 1];
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(key.colour[i], c.key);
                EXPECT_NEAR(key.direction[i], c.keyDirection[i], 1e-5f) << i;
            }
        }
        Forget();
    }
}

TEST_F(KinDrawTest, TheCameraFadeFollowsTheEyeAndFieldThirtysBitClearsAHalfFadedPerson)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    f32 centre[3];
    kin->GetPosition(centre);
    if (KinAnimController* controller = dynamic_cast<KinAnimController*>(person->GetAnimController()))
        controller->GetTrackedPoint(2, centre);
    gHasView = true;
    gView.hasLotCamera = true;
    gView.zoomFraction = 0.5f;
    gView.fieldOfView = 30.0f;   // threshold 1.16
    struct Case {
        f32 squaredDistance;
        f32 alpha;
        s16 field30;
        f32 expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0, 1.0f - 4.0f / 60.0f},
        {2.0f, 0.5f, 0, 0.5f + 4.0f / 60.0f},
        {2.0f, 1.0f, 0, 1.0f},
        {1.0f, 0.0f, 0, 0.0f},
        {2.0f, 0.5f, 0x80, 0.0f},
        {2.0f, 1.0f, 0x80, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.squaredDistance);
        SCOPED_TRACE(c.alpha);
        gView.eye[0] = centre[0] + std::sqrt(c.squaredDistance);
        gView.eye[1] = centre[1];
        gView.eye[2] = 2.0f;
        person->SetPersonData(EKin::kFieldAnimationState, c.field30);
        kin->SetViewAlpha(c.alpha);
        KinDrawing::Draw(*kin, &context);
        EXPECT_NEAR(kin->GetViewAlpha(), c.expected, 1e-5f);
        Forget();
    }
}

TEST_F(KinDrawTest, TheHoverRingIsLitByThePlayersRowUnderThatPlayersCursorOnly)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    gHasView = true;
    struct Case {
        const char* name;
        s32         view;
        u32         flags;
        bool        shown[2];
        bool        suppressed;
        bool        selected;
        bool        drawn;
    };
    const Case cases[] = {
        {"player 1's cursor", 0, 1, {true, true}, false, false, true},
        {"player 2's cursor in view 1", 1, 8, {true, true}, false, false, true},
        {"player 2's cursor in view 0", 0, 8, {true, true}, false, false, false},
        {"director in mode 8", 0, 1, {false, true}, false, false, false},
        {"suppressed", 0, 1, {true, true}, true, false, false},
        {"the view's selected person", 0, 1, {true, true}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EInstance::SetActiveView(c.view);
        kin->SetViewAlpha(1.0f);
        kin->SetCursorFlags(c.flags);
        gView.ringShown[0] = c.shown[0];
        gView.ringShown[1] = c.shown[1];
        gView.ringSuppressed = c.suppressed;
        gView.selected = c.selected ? person : nullptr;
        KinDrawing::Draw(*kin, &context);
        KinDrawing::DrawHoverRing(*kin, &device);
        const KinLightSet expected = [&] {
            KinLightSet set;
            for (int ch = 0; ch < 3; ++ch)
                set.ambient[ch] = gBeaconTuning.colours[c.view][ch];
            return set;
        }();
        ELightBlock block;
        expected.ToLightBlock(&block);
        const ELightBlock& last = device.GetLoadedLights();
        const bool rowLit = std::memcmp(&last, &block, sizeof(block)) == 0;
        EXPECT_EQ(rowLit, c.drawn);
        Forget();
    }
}

} // namespace kindraw_test

namespace kindraw_marker_test {

using kindraw_test::KinDrawTest;

// The marker record's routine of the game: the character's marker state drives its player's shared marker
// only while it owns it, and the alternate marker's shared bob and spin move only with player 1's selection.
class KinMarkerDrawTest : public KinDrawTest {
protected:
    void TearDown() override
    {
        Beacon::DestroyMarkers();
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        gGameFlowFlags.twoPlayer = 0;
        KinMarkerMachine::SetSimulationFrameTime(nullptr);
        KinMarkerMachine::SharedAnimation() = {};
        KinDrawTest::TearDown();
    }
    static u32 Owner(const Person* p) { return u32(s32(p->GetObjectId())); }
};

TEST_F(KinMarkerDrawTest, TheOwnersStateScalesTheSharedMarker)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    RegistrySelection::SetPlayerSelection(0, person);
    Beacon* marker = ClaimPlayerMarker(0, Owner(person));
    ASSERT_NE(marker, nullptr);
    Beacon::CreateMarkers();   // the marker's model holder
    ASSERT_NE(marker->GetModel(), nullptr);

    kin->SetMarkerMode(2);
    EXPECT_EQ(kin->markerState, 4u);
    kin->markerTimer = 0.06f;
    kin->DrawMarker(&context);
    EXPECT_NEAR(marker->GetModel()->verticalFactor, 0.8f, 1e-5f);
    EXPECT_EQ(marker->GetMode(), Beacon::kSnap);

    // Another person's marker is left alone.
    ClaimPlayerMarker(0, Owner(person) + 1);
    marker->GetModel()->verticalFactor = 1.0f;
    kin->markerTimer = 0.15f;
    kin->DrawMarker(&context);
    EXPECT_EQ(marker->GetModel()->verticalFactor, 1.0f);

    // The shrink's end puts the alternate model up on the shared marker and the instance.
    ClaimPlayerMarker(0, Owner(person));
    kin->markerTimer = 0.3f;
    kin->DrawMarker(&context);
    EXPECT_EQ(kin->markerState, 9u);
    EXPECT_EQ(marker->GetModel()->GetModelId(), KinMarkerMachine::kAlternateModel);
    EXPECT_EQ(marker->GetModel()->GetSecondModelId(), 0u);
}

TEST_F(KinMarkerDrawTest, OnlyPlayerOnesSelectionMovesTheBobAndSpinAndNotWhilePaused)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    gGameFlowFlags.twoPlayer = 1;
    f32 frameTime = 0.1f;
    KinMarkerMachine::SetSimulationFrameTime(&frameTime);
    kin->markerState = 2;   // alternate B at rest

    RegistrySelection::SetPlayerSelection(1, person);   // player 2's selection
    ClaimPlayerMarker(1, Owner(person));
    kin->DrawMarker(&context);
    EXPECT_EQ(KinMarkerMachine::SharedAnimation().spin, 0.0f) << "player 2's selection does not move them";

    RegistrySelection::SetPlayerSelection(1, nullptr);
    RegistrySelection::SetPlayerSelection(0, person);
    ClaimPlayerMarker(0, Owner(person));
    kin->DrawMarker(&context);
    EXPECT_NEAR(KinMarkerMachine::SharedAnimation().spin, 0.3f, 1e-6f);
    EXPECT_NEAR(KinMarkerMachine::SharedAnimation().bobTimer, 0.1f, 1e-6f);

    frameTime = 0.0f;   // paused
    kin->DrawMarker(&context);
    EXPECT_NEAR(KinMarkerMachine::SharedAnimation().spin, 0.3f, 1e-6f);
    EXPECT_EQ(kin->markerState, 2u);
}

} // namespace kindraw_marker_test
