// Attached effects of a person's animation events and the controller's effect maps: kind-0 emitter
// instances named after their id once the description is resident, kind-1 particle emitters, both following
// the person's field 34 and hidden state, their ends (let finish, or at once when the controller goes), the
// effects started to persist and those toggled with the main animation, the entries of an attachment that
// are skipped; and the camera effects of type-14 events in the players' camera directors.
#include "events_fixture.h"

#include <cstring>

#include "../../../support/interactor_tools.h"
#include "../../../support/quickdata_builders.h"
#include "../../objectmodels/effectattachment_fixture.h"
#include "animation/events/animeffects.h"
#include "camera/cameradirector.h"
#include "data/e_quickdata.h"
#include "effects/e_particleemitter.h"
#include "effects/e_particlesystem.h"
#include "lot/lotlevel.h"
#include "scene/e_level.h"
#include "objectmodels/effectattachments.h"
#include "scene/e_iemitterinstance.h"
#include "simulator/world/gameflowflags.h"
#include "tuning/frameeffectstuning.h"

namespace animeffects_test {

using namespace animationtest;

// Spark and smoke are used as descriptions of kind-0 effects, glow as a particle emitter of kind
// 1. The values matter, since an instance's name is its id in hexadecimal.
constexpr u32 kSpark = 0xE1, kSmoke = 0xE2, kGlow = 0xF1;
// Two independent bits of a description's flags: one keeps the description's own offset, the other
// lets the emitter take the bone's rotation.
constexpr u32 kKeepsOffset = 0x8000, kTurns = 0x10000;

class AnimEffectsTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        resources = std::make_unique<attachtest::AttachmentResources>();
    }
    void TearDown() override
    {
        // The effects go with the persons before their resources do.
        for (Person* person : persons)
            if (auto* c = dynamic_cast<KinAnimController*>(person->GetAnimController())) {
                // Both maps have to be ended, because effects started by fx events live in a map
                // of their own. A person without this kind of controller is passed over by the
                // cast.
                c->effects.End();
                c->fxEffects.End();
            }
        // The resources go between the effects that refer to them and the persons that the base
        // removes.
        resources.reset();
        AnimationTest::TearDown();
    }
    static const AttachedEffect* Effect(const KinEffectMap& map, s32 bone, u32 emitter)
    {
        // Null when the map has no entry for this bone and emitter. The result is const, so cases
        // that step an effect by hand cast that away.
        return dynamic_cast<const AttachedEffect*>(map.Find(bone, emitter));
    }
    static ELocalEmitter* Local(const AttachedEffect* effect)
    {
        // Each link is checked, so a missing effect or one not yet realised gives null and fails
        // an ASSERT instead of crashing the run.
        return effect && effect->GetInstance() ? effect->GetInstance()->GetEmitter() : nullptr;
    }
    std::unique_ptr<attachtest::AttachmentResources> resources;
};

TEST_F(AnimEffectsTest, AKindZeroEffectMakesAnInstanceNamedAfterItsIdWhenTheDescriptionIsResident)
{
    RParticle* description = resources->Description(kSpark, 0);
    ASSERT_NE(description, nullptr);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // The last argument is the kind, 0 for an emitter instance. The description is already
    // resident, so the instance exists as soon as the toggle returns.
    c->ToggleEffect(5, kSpark, 0);
    const AttachedEffect* effect = Effect(c->effects, 5, kSpark);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetKind(), AttachedEffect::kKindInstance);
    ELocalEmitter* local = Local(effect);
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->name, "0xe1");
    EXPECT_EQ(local->system, globalpsys) << "attached to its particle system";
    EXPECT_EQ(description->GetRefCount(), 3u) << "the set's, the request's and the instance's end's";
    // Another call reports success without making a second instance.
    EXPECT_TRUE(const_cast<AttachedEffect*>(effect)->Realise()) << "made once";
}

TEST_F(AnimEffectsTest, AKindZeroInstanceJoinsTheLotsLevel)
{
    resources->Description(kSpark, 0);
    ERLevel* level = new ERLevel;
    auto lot = std::make_unique<LotLevel>(0.5f, 0.5f, 1, level, 0, 0, 0, 1);
    // The test gives up its own reference here; afterwards `level` serves only as a pointer to
    // compare with.
    level->Release();
    // Building the lot is enough to make it the global one.
    ASSERT_EQ(gLotLevel, lot.get());
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->ToggleEffect(5, kSpark, 0);
    const AttachedEffect* effect = Effect(c->effects, 5, kSpark);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetInstance(), nullptr);
    EXPECT_EQ(effect->GetInstance()->GetLevel(), level);
    c->effects.End();   // gone before the level
    lot.reset();
}

TEST_F(AnimEffectsTest, AnEffectWhoseResourceIsNotResidentWaitsAndIsMadeInALaterFrame)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // The description is not there yet, but the effect still gets its entry in the map and waits
    // in it.
    c->ToggleEffect(5, kSmoke, 0);
    AttachedEffect* effect = const_cast<AttachedEffect*>(Effect(c->effects, 5, kSmoke));
    ASSERT_NE(effect, nullptr);
    // False means not yet, and leaves the effect to be tried again in later updates.
    EXPECT_FALSE(effect->Realise());
    EXPECT_EQ(effect->GetInstance(), nullptr);
    c->Update();
    EXPECT_EQ(effect->GetInstance(), nullptr) << "still waiting";
    resources->Description(kSmoke, 0);
    // The controller's update tries waiting effects again, so nobody has to toggle the effect a
    // second time.
    c->Update();
    ASSERT_NE(Local(effect), nullptr) << "made in the frame after the description arrived";
    EXPECT_STREQ(Local(effect)->name, "0xe2");
}

TEST_F(AnimEffectsTest, ADescriptionThatCannotBeSetUpLeavesTheEffectSilentButRealised)
{
    RParticle* description = resources->Description(kSpark, 0);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    EParticleSystem::ShutdownSystems();   // no emitter records: the instance's Init fails
    c->ToggleEffect(5, kSpark, 0);
    AttachedEffect* effect = const_cast<AttachedEffect*>(Effect(c->effects, 5, kSpark));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetInstance(), nullptr) << "the instance was dropped";
    // True means that the attempt is over, not that there is an emitter, so code using the effect
    // must still check the instance for null.
    EXPECT_TRUE(effect->Realise());
    // One fewer than the 3 of a working effect. The failed attempt must not keep its reference, or
    // the description could never be freed.
    EXPECT_EQ(description->GetRefCount(), 2u) << "the set's and the request's: the lookup's given back";
    c->Update();
    // The description is still resident, so a retry would be possible; the effect stays silent
    // because it already counts as realised.
    EXPECT_EQ(effect->GetInstance(), nullptr) << "not tried again";
}

TEST_F(AnimEffectsTest, TheFxAnimationsEventsStartTheirEffectsInTheFxMapOnly)
{
    resources->Description(kSpark, 0);
    // An event's text finds its attachment list through the id made from the name. In an entry the
    // second value is the bone and the fourth the emitter, here bone 5 with the spark.
    resources->List(EResourceNameToId("sparkles"), {{0, 5, 0, kSpark}});
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    const ERAnim* anim = Read(0xF00, 60, {{100, 10, "sparkles"}});
    ASSERT_NE(anim, nullptr);
    // Dispatched as the fx animation's events, so the spark lands in the fx map under bone 5 while
    // the main map stays empty.
    AnimEvents::DispatchEvents(*c, *anim, 0, -1, false, 1);
    EXPECT_NE(c->fxEffects.Find(5, kSpark), nullptr);
    EXPECT_EQ(c->effects.Count(), 0u);
    // The flag chooses the map. Left set after the dispatch, it would send later effects of the
    // main animation to the wrong one.
    EXPECT_EQ(c->flags & KinAnimController::kFlagFxEvents, 0u) << "marked only while they fire";
    c->StartEffect(6, kSpark, 0);
    EXPECT_NE(c->effects.Find(6, kSpark), nullptr) << "the instance's effect goes to the main map";
}

TEST_F(AnimEffectsTest, TheDescriptionDecidesWhatOfTheBoneAndItsOwnOffsetTheEmitterKeeps)
{
    EMatrix4 bone;
    // The bone gets both a turn and a position, so that taking one without the other shows up in
    // the result.
    EMatrix4::SetRotationZ(bone, 0.5f);
    bone.m[12] = 10.0f, bone.m[13] = 20.0f, bone.m[14] = 30.0f;
    const f32 offset[3] = {1.0f, 2.0f, 3.0f};
    const struct {
        u32  flags;
        bool turned;
        bool offset;
    } cases[] = {{0, false, false}, {kTurns, true, false}, {kKeepsOffset, false, true}, {kTurns | kKeepsOffset, true, true}};
    for (const auto& k : cases) {
        // Dividing by 0x8000 gives the rows the ids 0x100, 0x102, 0x101 and 0x103, so no row meets
        // the description of an earlier one.
        RParticle* description = resources->Description(0x100 + k.flags / 0x8000, k.flags, offset);
        ASSERT_NE(description, nullptr);
        EMatrix4 placed;
        ObjectEffectAttachment::PlaceDescription(RParticleData(description->GetRecord()), bone, &placed);
        EXPECT_NEAR(placed.m[0], k.turned ? bone.m[0] : 1.0f, 1e-6f) << k.flags;
        EXPECT_NEAR(placed.m[1], k.turned ? bone.m[1] : 0.0f, 1e-6f) << k.flags;
        // The bone's position in elements 12 to 14 is kept in every row. Without the turn flag the
        // loop makes the rotation part the identity: of the indices 0 to 10, those divisible by 5
        // (0, 5 and 10) are the diagonal.
        EMatrix4 expected = bone;
        if (!k.turned)
            for (u32 i = 0; i < 11; ++i)
                expected.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        const f32 ox = k.offset ? 1.0f : 0.0f, oy = k.offset ? 2.0f : 0.0f, oz = k.offset ? 3.0f : 0.0f;
        // The offset goes through whichever rotation was kept before the bone's position is added.
        // With the offset alone the emitter stands at 11, 22, 33; with neither flag it stands at
        // the bone, 10, 20, 30. With both, x and y turn and z is still 33, as the turn is about z.
        EXPECT_NEAR(placed.m[12], ox * expected.m[0] + oy * expected.m[4] + oz * expected.m[8] + 10.0f, 1e-5f) << k.flags;
        EXPECT_NEAR(placed.m[13], ox * expected.m[1] + oy * expected.m[5] + oz * expected.m[9] + 20.0f, 1e-5f) << k.flags;
        EXPECT_NEAR(placed.m[14], ox * expected.m[2] + oy * expected.m[6] + oz * expected.m[10] + 30.0f, 1e-5f) << k.flags;
    }
}

TEST_F(AnimEffectsTest, FieldThirtyFourKeepsAKindZeroEmitterUnseenAndWhereItIs)
{
    const f32 offset[3] = {1.0f, 2.0f, 3.0f};
    resources->Description(kSpark, kKeepsOffset, offset);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->ToggleEffect(5, kSpark, 0);
    AttachedEffect* effect = const_cast<AttachedEffect*>(Effect(c->effects, 5, kSpark));
    ELocalEmitter* local = Local(effect);
    ASSERT_NE(local, nullptr);
    // Setting the person's field alone changes nothing on the emitter; the effect reads it at its
    // next Update.
    persons[0]->SetObjectData(AttachedEffect::kOwnerField, 1);
    f32 before[16];
    std::memcpy(before, local->matrix, sizeof before);
    effect->Update();
    EXPECT_EQ(local->flags & AttachedEffect::kEmitterVisible, 0u);
    // Compared byte for byte, because a skipped update must leave the matrix untouched and not
    // merely close.
    EXPECT_EQ(std::memcmp(before, local->matrix, sizeof before), 0) << "not moved";
    persons[0]->SetObjectData(AttachedEffect::kOwnerField, 0);
    effect->Update();
    EXPECT_NE(local->flags & AttachedEffect::kEmitterVisible, 0u);
    EMatrix4 boneMatrix;
    c->GetBoneMatrix(5, &boneMatrix);
    // The field is clear again, so the same Update that shows the emitter also places it at the
    // bone plus the description's offset of 1, 2, 3.
    EXPECT_NEAR(local->matrix[12], boneMatrix.m[12] + 1.0f * boneMatrix.m[0] + 2.0f * boneMatrix.m[4] + 3.0f * boneMatrix.m[8], 1e-5f);
}

TEST_F(AnimEffectsTest, AKindOneEmitterIsShownAndSteppedOnlyWhileFieldThirtyFourIsClear)
{
    resources->Effect(kGlow);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->ToggleEffect(5, kGlow, AttachedEffect::kKindParticles);
    AttachedEffect* effect = const_cast<AttachedEffect*>(Effect(c->effects, 5, kGlow));
    ASSERT_NE(effect, nullptr);
    // A kind-1 effect owns a particle emitter, reached by GetEmitter, and not an emitter instance
    // like kind 0.
    ASSERT_NE(effect->GetEmitter(), nullptr);
    // Drawing and stepping are two separate bits that have to change together, so both are
    // compared at once.
    constexpr u32 kShown = EmitterControl::kDrawn | EmitterControl::kUpdated;   // 0x800, 0x400
    // The field goes back to 0 at the end to show that hiding is not final.
    for (s16 field : {0, 1, 0}) {
        persons[0]->SetObjectData(AttachedEffect::kOwnerField, field);
        effect->Update();
        EXPECT_EQ(effect->GetEmitter()->controlFlags & kShown, field ? 0u : kShown) << field;
    }
}

TEST_F(AnimEffectsTest, ToggledOffAnEffectsParticlesFinishButTheControllersEndStopsThemAtOnce)
{
    RParticle* description = resources->Description(kSpark, 0);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->ToggleEffect(5, kSpark, 0);
    // Taken before the second toggle, since the map no longer leads to the emitter once its entry
    // is gone.
    ELocalEmitter* local = Local(Effect(c->effects, 5, kSpark));
    ASSERT_NE(local, nullptr);
    // The entry leaves the map at once, but the emitter lives on with its finishing flag so that
    // particles already in the air can end by themselves.
    c->ToggleEffect(5, kSpark, 0);
    EXPECT_EQ(c->effects.Count(), 0u) << "toggling twice removes it";
    EXPECT_NE(local->flags & AttachedEffect::kEmitterFinishes, 0u) << "the particle system finishes it";
    EXPECT_STRNE(local->name, "DELETED");
    // Down from 3: the removed effect gave back its request, while the set and the still finishing
    // emitter hold theirs.
    EXPECT_EQ(description->GetRefCount(), 2u) << "the end of the emitter still holds the description";

    RParticle* smoke = resources->Description(kSmoke, 0);
    // A second controller on the same person, made with new so that the case itself decides when
    // it ends.
    KinAnimController* own = new KinAnimController();
    own->Attach(persons[0]);
    own->StartEffect(6, kSmoke, 0);
    // Set by hand here, the flag sends the next toggle to the fx map as an fx event would. One
    // effect in each map lets the delete below prove that both are ended.
    own->flags |= KinAnimController::kFlagFxEvents;
    own->ToggleEffect(7, kSpark, 0);
    own->flags &= ~KinAnimController::kFlagFxEvents;
    // Both emitters are fetched before the delete, because the maps that lead to them go with the
    // controller.
    ELocalEmitter* persistent = Local(Effect(own->effects, 6, kSmoke));
    ELocalEmitter* fx = Local(Effect(own->fxEffects, 7, kSpark));
    ASSERT_NE(persistent, nullptr);
    ASSERT_NE(fx, nullptr);
    delete own;
    // Unlike the toggled-off spark above, these do not get to finish: their names already read as
    // deleted right after the controller has gone.
    EXPECT_STREQ(persistent->name, "DELETED") << "gone at once";
    EXPECT_STREQ(fx->name, "DELETED");
    // Only the set's own reference is left, so neither the effect nor its emitter kept one.
    EXPECT_EQ(smoke->GetRefCount(), 1u) << "every reference given back";
}

TEST_F(AnimEffectsTest, StartedEffectsOutliveANewMainAnimationAndToggledOnesDoNot)
{
    resources->Description(kSpark, 0);
    resources->Description(kSmoke, 0);
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->StartEffect(5, kSpark, 0);
    // Starting looks at the bone alone: bone 5 already has the spark, so the smoke is refused
    // although it is a different emitter.
    c->StartEffect(5, kSmoke, 0);
    EXPECT_EQ(c->effects.Count(), 1u) << "a bone with an effect starts no other";
    c->StartEffect(8, 0, 0);
    c->ToggleEffect(8, 0, 0);
    EXPECT_EQ(c->effects.Count(), 1u) << "emitter 0 asks for nothing";
    // This one is toggled, not started, and so belongs to the main animation playing now.
    c->ToggleEffect(6, kSmoke, 0);
    EXPECT_EQ(c->effects.Count(), 2u);
    // Static, so the address stays valid however long the controller holds on to it.
    static const u32 record[1] = {0x5151};
    c->SetMainAnim(record);
    c->Update();
    // After the change of main animation and one update, the started spark on bone 5 is still
    // there and the toggled smoke on bone 6 is gone.
    EXPECT_NE(c->effects.Find(5, kSpark), nullptr);
    EXPECT_EQ(c->effects.Find(6, kSmoke), nullptr);
    // Mode 1 marks an effect that was started to persist, which is how it differs from the toggled
    // one.
    EXPECT_EQ(c->effects.Find(5, kSpark)->mode, 1u);
}

TEST_F(AnimEffectsTest, AnAttachmentsEntriesWithoutEmitterOrBoneAreSkippedAndAHiddenPersonsEffectsAreHidden)
{
    resources->Description(kSpark, 0);
    resources->Description(kSmoke, 0);
    // Two of the five entries count: bone 5 with the spark and bone 7 with the smoke. Bone 0, bone
    // -3 and emitter 0 are each left out, and a skipped entry does not stop those after it.
    resources->List(EResourceNameToId("sparkles"),
                    {{0, 5, 0, kSpark}, {0, 0, 0, kSmoke}, {0, -3, 0, kSmoke}, {0, 6, 0, 0}, {0, 7, 0, kSmoke}});
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // The person is hidden before the event, so the effects have to be created hidden and not only
    // hidden later.
    persons[0]->SetFlags(0x2, true);
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kEffects, "sparkles");
    EXPECT_EQ(c->effects.Count(), 2u);
    const AttachedEffect* spark = Effect(c->effects, 5, kSpark);
    ASSERT_NE(spark, nullptr);
    EXPECT_NE(Effect(c->effects, 7, kSmoke), nullptr);
    EXPECT_EQ(spark->hidden, 1u);
    EXPECT_EQ(spark->flags & AttachedEffect::kFlagHidden, AttachedEffect::kFlagHidden);
    ASSERT_NE(Local(spark), nullptr);
    EXPECT_EQ(Local(spark)->flags & AttachedEffect::kEmitterVisible, 0u);
    persons[0]->SetFlags(0x2, false);
    // Changing the person's flag does not reach effects that already exist; this call passes it on
    // to them.
    c->UpdateEffectVisibility();
    EXPECT_EQ(spark->hidden, 0u);
    EXPECT_NE(Local(spark)->flags & AttachedEffect::kEmitterVisible, 0u) << "shown again with the person";
    // The skipped entries are skipped again, so the second run removes exactly the two effects
    // that the first one added.
    AnimEvents::HandleAnimEvent(*c, AnimEvents::kEffects, "sparkles");
    EXPECT_EQ(c->effects.Count(), 0u) << "the same attachment toggles them off";
}

// ---- Camera effects ---------------------------------------------------------------------------------------

class CameraEffectTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // The effects are applied to the players' directors, so these must exist before any case
        // resets or reads a blur.
        gTheGameRegistry.CreateCameraDirectors();
        // The motion-blur element with a record "soft" large enough for every field.
        quicktest::Area image = quicktest::Image({{FrameEffectsTuning::kMotionBlur.name, {"soft"}, 1, 64}});
        tuning = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(image));
        tuning->Read(&stream, 0);
    }
    void TearDown() override
    {
        tuning->Release();
        // The two-player flag is global, and the last row run would otherwise decide it for later
        // tests.
        gGameFlowFlags.twoPlayer = 0;
        gTheGameRegistry.DeleteCameraDirectors();
        AnimationTest::TearDown();
    }
    static bool BlurShown(s32 player)
    {
        // The player number counts from 0, so 0 is player 1. A player without a director simply
        // has no blur shown.
        CameraDirector* director = gTheGameRegistry.GetCameraDirector(player);
        EEffectObject* blur = director ? FrameEffectsTuning::kMotionBlur.target(*director->GetEffects()) : nullptr;
        return blur && !blur->IsOff();
    }
    void ResetBlurs()
    {
        // Both directors must exist here, since neither is checked. Turning the blurs off keeps
        // one row's result from counting as the next one's.
        for (s32 player : {0, 1})
            FrameEffectsTuning::kMotionBlur.target(*gTheGameRegistry.GetCameraDirector(player)->GetEffects())->state =
                EEffectObject::kOff;
    }
    ERQuickData* tuning = nullptr;
};

TEST_F(CameraEffectTest, MotionBlurGoesToTheDirectorOfThePlayerWhoseLinkedPersonPlaysTheEvent)
{
    ASSERT_NE(Controlled(1), nullptr);
    ASSERT_NE(Controlled(2), nullptr);
    ASSERT_NE(Controlled(3), nullptr);
    Person* a = persons[0];
    Person* b = persons[1];
    Person* stranger = persons[2];
    // The link holds the partner's person id, so 2 means b. Player 1's director gets the blur when
    // its selection plays the event and has a link. Player 2's gets it too when the partner is
    // player 2's selection, the game has two players and player 2 uses the direct tool; the last
    // two rows each take away one of these conditions.
    const struct {
        const char* what;
        Person*     player1;
        Person*     player2;
        s16         link;       // a's partner
        u32         twoPlayer;
        s32         player2Tool;
        Person*     playing;
        bool        shown[2];
    } cases[] = {
        {"player 1's linked selection", a, nullptr, 2, 0, 0, a, {true, false}},
        {"no link", a, nullptr, 0, 0, 0, a, {false, false}},
        {"nobody's selection", a, b, 2, 1, 0, stranger, {false, false}},
        {"linked to player 2's, direct tool", a, b, 2, 1, 0, a, {true, true}},
        {"linked to player 2's, other tool", a, b, 2, 1, 1, a, {true, false}},
        {"one-player game", a, b, 2, 0, 0, a, {true, false}},
    };
    interactor_tools::ResetTools();
    for (const auto& k : cases) {
        ResetBlurs();
        gTheGameRegistry.SetPlayerSelection(0, k.player1);
        gTheGameRegistry.SetPlayerSelection(1, k.player2);
        a->SetPersonData(Person::kFieldSocialPartner, k.link);
        gGameFlowFlags.twoPlayer = k.twoPlayer;
        // Index 1 is player 2. Tool 0 is the direct one and 1 another, which the next check
        // confirms before the row relies on it.
        ASSERT_NE(interactor_tools::Activate<Interactor>(1, k.player2Tool), nullptr);
        EXPECT_EQ(CameraEffects::IsUsingDirectInteractor(1), k.player2Tool == 0);
        CameraEffects::ApplyCameraEffectFrom(tuning, k.playing, "soft", AnimEvents::kMotionBlur);
        EXPECT_EQ(BlurShown(0), k.shown[0]) << k.what;
        EXPECT_EQ(BlurShown(1), k.shown[1]) << k.what;
    }
    // The tools are shut down while the persons and directors of the fixture still exist; TearDown
    // removes those afterwards.
    interactor_tools::ShutdownTools();
}

} // namespace animeffects_test
