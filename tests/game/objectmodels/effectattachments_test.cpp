// Effect attachments of object models, through the real attachment reader, emitter instances, particle
// systems and particle manager: which records make attachments and which bone each follows, sets that are
// not resident yet, upright and turning emitters, fading with the view alpha, the instance kinds and
// systems, and how emitters end when their attachments go.
#include "objectmodel_fixture.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "anim_player_builders.h"
#include "effectattachment_fixture.h"
#include "objectmodels/effectattachments.h"
#include "scene/e_iemitterinstance.h"

namespace effectattachments_test {

using namespace objmodeltest;
using attachtest::Record;

// Builds small models in a test level and checks what becomes of the effects they carry. A test
// usually enters its lists and emitter resources through `resources`, makes a model with `Model`,
// takes the model's attachment set with `SetOf` and runs one frame of it with `Place`, then reads
// the emitters behind the attachments. The list has to be resident before the model is made for a
// set to appear at once, while the emitters it names may arrive later. Ownership is followed
// through reference counts: the resource set holds one, and each further count belongs to an
// attachment set, an attachment or an emitter.
constexpr u32 kSkeleton = 0xC100;
// Tests that loop over cases add 10 to 13 to these ids, and the gaps leave room for that: kSpark
// gives 0xD1AF to 0xD1B2, below kSmoke, and kList gives 0xD30A to 0xD30D, below kOtherList. Keep
// such gaps when adding ids or cases, or two resources would share an id.
constexpr u32 kList = 0xD300, kOtherList = 0xD310, kSpark = 0xD1A5, kSmoke = 0xD200;
constexpr u8 kDescriptionKind = 0, kEffectKind = 1;

// Owns the resources a test needs beside the base fixture's level, objects and models. Both
// helpers are held by pointer because they can only be made once the base fixture has been set up.
class EffectAttachmentsTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        // Must come first: the resource sets made below draw on the main heap, which the base
        // fixture supplies.
        ObjectModelTest::SetUp();
        IKinsObjectModel::SetEffectFactory(nullptr);   // the real attachment sets
        resources = std::make_unique<attachtest::AttachmentResources>();
        skeletons = std::make_unique<animtest::Resources>(false);
        // Bone 0 at the origin, bone 1 one unit above it.
        skeletons->Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {0, 0, 1}}});
    }
    void TearDown() override
    {
        // The models (and their attachments) go first, then the emitters, the resources and the skeleton.
        for (WorldObjectImpl* object : shown)
            object->SetPresentation(nullptr);
        // Done after each object has let go of its presentation, so that no object still refers to
        // a model that is cleared here.
        shown.clear();
        models.clear();
        // Released by hand because the members are destroyed only after the base TearDown has run.
        // The later destructor call does nothing, since `Release` clears `manager` and returns
        // early when it is null.
        resources->Release();
        skeletons->Release();
        ObjectModelTest::TearDown();
    }

    // A model on tile (3, 5) facing `direction` whose state shows the list `effects`; with a skeleton when
    // asked.
    IKinsObjectModel* Model(u32 effects, s32 direction = 0, bool skeleton = true, s32 id = 2)
    {
        // Models stay alive until TearDown, so a test that makes several passes a different `id`
        // for each. A skeleton id of 0 gives a model without bones.
        GraphicsSpec spec;
        spec.states = {State(kModelA, 0, effects)};
        spec.skeleton = skeleton ? kSkeleton : 0;
        return Attached(Object(id, spec), 3, 5, direction);
    }

    static ObjectEffectAttachmentSet* SetOf(IKinsObjectModel* model, u32 index = 0)
    {
        // The downcast holds because SetUp removes the effect factory, so the model builds real
        // attachment sets. The result may be null, which callers check where it matters.
        return static_cast<ObjectEffectAttachmentSet*>(model->GetEffectSet(index));
    }

    // The frame's placing and fading of a model's first set: pose, then the set's update.
    static void Place(IKinsObjectModel* model, f32 alpha = 1.0f)
    {
        // Has to run before the set's update, which reads the pose and the draw matrix it leaves
        // behind. The sphere is x, y, z and radius. Only set 0 is updated, so a second set would
        // stay unplaced.
        model->PrepareDraw();
        f32 sphere[4];
        model->GetBoundingSphere(sphere);
        SetOf(model)->Update(model->animPlayer, model->drawMatrix, sphere, alpha);
    }

    std::unique_ptr<attachtest::AttachmentResources> resources;
    std::unique_ptr<animtest::Resources> skeletons;
};

TEST_F(EffectAttachmentsTest, EachAttachmentKeepsTheBoneOfItsOwnRecordAndBoneMinusOneFollowsTheModel)
{
    resources->Effect(kSmoke);
    // Records 0 and 2 are dropped, so attachments 0 and 1 come from records 1 and 3. The bones are
    // chosen to expose a lookup by attachment position: that would give attachment 0 the bone of
    // record 0, which is 1 instead of -1, and attachment 1 the bone of record 1, which is -1
    // instead of 1.
    resources->List(kList, {{kEffectKind, 1, 0, 0},               // no emitter: skipped
                            {u8(kEffectKind | 0x80), -1, 0x1234, kSmoke},
                            {2, 0, 0, kSmoke},                     // a kind above 1: skipped
                            {kEffectKind, 1, 7, kSmoke}});
    IKinsObjectModel* model = Model(kList);
    ASSERT_EQ(model->GetEffectSetCount(), 1u);
    ObjectEffectAttachmentSet* set = SetOf(model);
    ASSERT_EQ(set->GetCount(), 2u);
    const ObjectEffectAttachment* atModel = set->GetAttachment(0);
    const ObjectEffectAttachment* atBone = set->GetAttachment(1);
    EXPECT_EQ(atModel->GetRecordIndex(), 1u);
    EXPECT_EQ(atModel->GetBone(), -1);
    EXPECT_EQ(atModel->GetValue(), 0x1234u);
    // The stored byte is 0x81: the low bits give kind 1, and the flag is returned in place as
    // 0x80, not shifted down to 1.
    EXPECT_EQ(atModel->GetFlag(), 0x80u);
    EXPECT_EQ(atBone->GetRecordIndex(), 3u);
    EXPECT_EQ(atBone->GetBone(), 1);
    EXPECT_EQ(atBone->GetFlag(), 0u);

    ASSERT_EQ(model->animPlayer.GetBoneCount(), 2u);
    Place(model);
    EParticleEmitter* followsModel = atModel->GetEmitter();
    EParticleEmitter* followsBone = atBone->GetEmitter();
    ASSERT_NE(followsModel, nullptr);
    ASSERT_NE(followsBone, nullptr);
    EMatrix4 bone;
    model->animPlayer.GetBoneMatrix(1, bone);
    // Without this difference in height the comparisons below could not tell an emitter that
    // follows the bone from one that follows the model.
    ASSERT_NE(bone.m[14], model->drawMatrix.m[14]) << "the bone stands above the model's origin";
    for (u32 i = 12; i < 15; ++i) {
        EXPECT_FLOAT_EQ(followsModel->worldMatrix.m[i], model->drawMatrix.m[i]) << i;
        EXPECT_FLOAT_EQ(followsBone->worldMatrix.m[i], bone.m[i]) << i;
    }
}

TEST_F(EffectAttachmentsTest, WithoutASkeletonAnAttachmentOnABoneIsLeftAlone)
{
    resources->Effect(kSmoke);
    resources->List(kList, {{kEffectKind, 1, 0, kSmoke}, {kEffectKind, -1, 0, kSmoke}});
    IKinsObjectModel* model = Model(kList, 0, false);
    ObjectEffectAttachmentSet* set = SetOf(model);
    ASSERT_NE(set, nullptr);
    // An alpha of 0.5 differs from the opacity of 1.0 that an untouched emitter has, so the checks
    // can tell the skipped attachment from the placed one. The skipped one still has its emitter;
    // only its placing and fading are left out.
    Place(model, 0.5f);
    EParticleEmitter* onBone = set->GetAttachment(0)->GetEmitter();
    EParticleEmitter* atModel = set->GetAttachment(1)->GetEmitter();
    ASSERT_NE(onBone, nullptr);
    EXPECT_EQ(onBone->controlFlags & (EmitterControl::kUpdated | EmitterControl::kDrawn), 0u) << "never placed";
    EXPECT_EQ(onBone->opacity, 1.0f);
    EXPECT_EQ(atModel->controlFlags & (EmitterControl::kUpdated | EmitterControl::kDrawn),
              EmitterControl::kUpdated | EmitterControl::kDrawn);
    EXPECT_EQ(atModel->opacity, 0.5f);
}

TEST_F(EffectAttachmentsTest, ASetWhoseResourceIsNotResidentFailsIsNotKeptAndIsBuiltAgainLater)
{
    IKinsObjectModel* model = Model(kList);
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    // The id outlives the failed build, which is what lets the model try again further down.
    EXPECT_EQ(model->effectsId, kList);

    // A set used without a model, to see the result of `Load` itself. It lives until the test body
    // ends, so its reference is gone before TearDown releases the resources.
    ObjectEffectAttachmentSet direct(level);
    EMatrix4 at;
    EMatrix4::SetTranslation(at, EVector3{1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(direct.Load(at, kList));
    EXPECT_FALSE(direct.Load(at, 0));

    // The list arrives; a list whose every record is skipped makes no set either.
    resources->Effect(kSmoke);
    REffectsAttachment* list = resources->List(kList, {{kEffectKind, -1, 0, kSmoke}});
    REffectsAttachment* empty = resources->List(kOtherList, {{kEffectKind, -1, 0, 0}, {5, -1, 0, kSmoke}});
    EXPECT_FALSE(direct.Load(at, kOtherList));
    EXPECT_EQ(empty->GetRefCount(), 1) << "given back";
    ASSERT_TRUE(direct.Load(at, kList));
    ASSERT_EQ(direct.GetCount(), 1u);
    EXPECT_EQ(std::memcmp(direct.GetAttachment(0)->GetMatrix().m, at.m, sizeof at.m), 0) << "made at the matrix";
    // One reference is the resource set's and one is held by `direct`. The model's set will make
    // it three, and releasing the model's level resources brings it back to two.
    EXPECT_EQ(list->GetRefCount(), 2);

    // The model builds it again when its effects come back.
    model->stateFlags |= IKinsObjectModel::kEffectsSuppressed;
    // The flag set by hand makes this update take the path that brings suppressed effects back,
    // and by now the list is resident.
    model->Update();
    ASSERT_EQ(model->GetEffectSetCount(), 1u);
    EXPECT_EQ(SetOf(model)->GetResource(), list);
    EXPECT_EQ(list->GetRefCount(), 3);
    model->ReleaseLevelResources(level);
    EXPECT_EQ(list->GetRefCount(), 2) << "the model's set gave its reference back";
}

TEST_F(EffectAttachmentsTest, AnEmitterInstanceStaysUprightUnlessItsDescriptionTurnsWithTheModel)
{
    // The two flag bits are tried alone and together, as they act independently: 0x10000 turns the
    // emitter with the model, and 0x8000 applies the description's translation.
    struct Case {
        u32  flags;
        bool turns;
        bool offset;
    } cases[] = {{0, false, false}, {0x10000, true, false}, {0x8000, false, true}, {0x18000, true, true}};
    const f32 offset[3] = {0.25f, 0.0f, 0.5f};
    s32 id = 10;
    for (const Case& c : cases) {
        // Takes the id before `id++` in the `Model` call below, so object, list and description of
        // one round share the same number; the first round uses 0xD1A5 + 10 = 0xD1AF.
        const u32 spark = kSpark + u32(id);
        const u32 list = kList + u32(id);
        resources->Description(spark, c.flags, offset);
        resources->List(list, {{kDescriptionKind, -1, 0, spark}});
        IKinsObjectModel* model = Model(list, 1, true, id++);
        ASSERT_EQ(model->GetEffectSetCount(), 1u);
        const EMatrix4& placed = model->drawMatrix;
        // On an unturned model the upright and the turning emitter would have the same rows, and
        // the cases could not be told apart.
        ASSERT_GT(std::fabs(placed.m[1]), 0.5f) << "the object is turned an eighth";
        Place(model);
        EIEmitterInstance* instance = SetOf(model)->GetAttachment(0)->GetInstance();
        ASSERT_NE(instance, nullptr);
        const f32* emitter = instance->GetEmitter()->matrix;
        for (u32 row = 0; row < 3; ++row)
            for (u32 column = 0; column < 3; ++column) {
                const f32 upright = row == column ? 1.0f : 0.0f;
                EXPECT_NEAR(emitter[row * 4 + column], c.turns ? placed.m[row * 4 + column] : upright, 1e-6f)
                    << c.flags << " " << row << column;
            }
        for (u32 axis = 0; axis < 3; ++axis) {
            // The description's offset is turned with the model when the emitter turns with it.
            f32 moved = 0.0f;
            // Multiplies the offset as a row vector by the upper three rows. Upright, it stays
            // (0.25, 0, 0.5); turned by 45 degrees about z, the 0.25 spreads over x and y at about
            // 0.177 each in size, while z keeps 0.5.
            for (u32 k = 0; k < 3; ++k)
                moved += offset[k] * (c.turns ? placed.m[k * 4 + axis] : (k == axis ? 1.0f : 0.0f));
            EXPECT_NEAR(emitter[12 + axis], placed.m[12 + axis] + (c.offset ? moved : 0.0f), 1e-5f)
                << c.flags << " axis " << axis;
        }
        // The instance is bounded by the model's sphere.
        f32 sphere[4];
        model->GetBoundingSphere(sphere);
        // Bound 0 is the lowest x and bound 5 the highest z of the box around the sphere.
        EXPECT_FLOAT_EQ(instance->bounds[0], sphere[0] - sphere[3]);
        EXPECT_FLOAT_EQ(instance->bounds[5], sphere[2] + sphere[3]);
    }
}

TEST_F(EffectAttachmentsTest, TheViewAlphaShowsAnInstanceFromFiveThousandthsAndIsAnEffectsOpacity)
{
    resources->Description(kSpark, 0);
    resources->Effect(kSmoke);
    resources->List(kList, {{kDescriptionKind, -1, 0, kSpark}, {kEffectKind, -1, 0, kSmoke}});
    IKinsObjectModel* model = Model(kList);
    ObjectEffectAttachmentSet* set = SetOf(model);
    ASSERT_NE(set, nullptr);
    ELocalEmitter* sprites = set->GetAttachment(0)->GetInstance()->GetEmitter();
    EParticleEmitter* effect = set->GetAttachment(1)->GetEmitter();
    // The alphas alternate so that visibility flips at every step, which shows that a hidden
    // instance comes back. The limit itself counts as visible. The effect has no such limit: at
    // 0.004 its opacity is still exactly 0.004.
    struct Case {
        f32  alpha;
        bool visible;
    } cases[] = {{1.0f, true}, {0.004f, false}, {0.005f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        Place(model, c.alpha);
        EXPECT_EQ((sprites->flags & ObjectEffectAttachment::kEmitterVisible) != 0, c.visible) << c.alpha;
        EXPECT_EQ(effect->opacity, c.alpha);
    }
}

TEST_F(EffectAttachmentsTest, AnInstanceIsNamedByItsIdAndTheDescriptionsFlagsPickItsKindAndSystem)
{
    // The last case sets both bits, 0x200000 and 0x2000000, and shows that the model set wins over
    // the single model.
    struct Case {
        u32               flags;
        EParticleCallback writer;
        EParticleSystem** system;
    } cases[] = {{0, &EIEmitterInstance::SpriteParticle, &globalpsys},
                 {0x200000, &EIEmitterInstance::ModelParticle, &modelspsys},
                 {0x2000000, &EIEmitterInstance::ModelSetParticle, &modelspsys},
                 {0x2200000, &EIEmitterInstance::ModelSetParticle, &modelspsys}};
    s32 id = 10;
    for (const Case& c : cases) {
        const u32 spark = kSpark + u32(id);
        RParticle* description = resources->Description(spark, c.flags);
        resources->List(kList + u32(id), {{kDescriptionKind, -1, 0, spark}});
        IKinsObjectModel* model = Model(kList + u32(id), 0, true, id);
        ++id;
        ASSERT_EQ(model->GetEffectSetCount(), 1u);
        EIEmitterInstance* instance = SetOf(model)->GetAttachment(0)->GetInstance();
        ASSERT_NE(instance, nullptr) << c.flags;
        ELocalEmitter* emitter = instance->GetEmitter();
        char name[16];
        // The name is the id in lower-case hexadecimal, such as "0xd1af" for the first case.
        // Sixteen characters hold any 32-bit id, which needs at most eleven with its prefix and
        // terminator.
        std::snprintf(name, sizeof name, "0x%x", unsigned(spark));
        EXPECT_STREQ(emitter->name, name);
        EXPECT_EQ(emitter->onParticle, c.writer) << c.flags;
        EXPECT_EQ(emitter->system, *c.system) << c.flags;
        EXPECT_EQ(instance->level, level) << "in the model's level";
        EXPECT_EQ(emitter->onEnd, &ReleaseEmitterResource);
        // The end callback and this word work as a pair: the word carries the description whose
        // reference is given back when the emitter ends.
        EXPECT_EQ(emitter->endWord, uintptr_t(description));
        EXPECT_EQ(emitter->flags & ObjectEffectAttachment::kEmitterActive, 0u) << "still until it is placed";
        Place(model);
        EXPECT_NE(emitter->flags & ObjectEffectAttachment::kEmitterActive, 0u);
        EXPECT_EQ(description->GetRefCount(), 2) << "the set's and the instance's";
    }
}

TEST_F(EffectAttachmentsTest, AnEmitterMadeWhenItsResourceArrivesLater)
{
    resources->List(kList, {{kDescriptionKind, -1, 0, kSpark}, {kEffectKind, -1, 0, kSmoke}});
    IKinsObjectModel* model = Model(kList);
    ObjectEffectAttachmentSet* set = SetOf(model);
    ASSERT_NE(set, nullptr) << "listed even while the emitters are missing";
    Place(model);
    EXPECT_EQ(set->GetAttachment(0)->GetInstance(), nullptr);
    EXPECT_EQ(set->GetAttachment(1)->GetEmitter(), nullptr);
    EXPECT_EQ(set->GetAttachment(0)->EnsureCreated(), 0);

    RParticle* description = resources->Description(kSpark, 0);
    REffectsEmitter* effect = resources->Effect(kSmoke);
    // The set's update tries again for attachments that have no emitter yet, so the model need not
    // be rebuilt once the resources are there.
    Place(model);
    ASSERT_NE(set->GetAttachment(0)->GetInstance(), nullptr);
    ASSERT_NE(set->GetAttachment(1)->GetEmitter(), nullptr);
    EXPECT_EQ(description->GetRefCount(), 2) << "the attachment took its own reference";
    EXPECT_EQ(effect->GetRefCount(), 3) << "the attachment's and the emitter's";
}

TEST_F(EffectAttachmentsTest, DestroyingAnEffectAttachmentStopsItsEmitterWhichFinishesOnItsOwn)
{
    emittertest::Payload payload;
    // A life of half a second lets the last particles die well within the 20 updates of 0.1
    // seconds below, which cover two seconds.
    payload.Param(emittertest::kParticleLife, 0.5f);
    REffectsEmitter* effect = resources->Effect(kSmoke, payload);
    resources->List(kList, {{kEffectKind, -1, 0, kSmoke}});
    IKinsObjectModel* model = Model(kList);
    Place(model);
    EParticleEmitter* emitter = SetOf(model)->GetAttachment(0)->GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EParticleManager* manager = resources->manager;
    manager->Update(0.1f);
    // Live particles are needed here, as they are what the stopped emitter has to outlast before
    // it may go.
    EXPECT_GT(emitter->liveCount, 0u);

    model->ReleaseLevelResources(level);
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    ASSERT_TRUE(manager->Holds(emitter)) << "not deleted at once";
    EXPECT_EQ(emitter->controlFlags & (EmitterControl::kDestroyWhenFinished | EmitterControl::kUpdated),
              EmitterControl::kDestroyWhenFinished | EmitterControl::kUpdated);
    EXPECT_NE(emitter->controlFlags & EmitterControl::kStopped, 0u);
    EXPECT_EQ(effect->GetRefCount(), 2) << "the attachment gave its reference back; the emitter keeps its own";

    // Its particles run out, it asks to be deleted, and the manager deletes it.
    for (u32 frame = 0; frame < 20 && manager->Holds(emitter); ++frame)
        manager->Update(0.1f);
    // From here the pointer may be stale, so it is only compared by the manager and not read
    // through.
    EXPECT_FALSE(manager->Holds(emitter));
    for (u32 frame = 0; frame < 3; ++frame)
        manager->Update(0.1f);
    // The extra updates give the manager time to empty its list of retiring emitters, whose
    // references must be gone before the count below is taken.
    EXPECT_EQ(manager->GetRetiringCount(), 0u);
    EXPECT_EQ(effect->GetRefCount(), 1) << "only the set's";
}

TEST_F(EffectAttachmentsTest, DestroyingAnInstanceAttachmentHandsItsEmitterToTheParticleSystem)
{
    RParticle* description = resources->Description(kSpark, 0);
    resources->List(kList, {{kDescriptionKind, -1, 0, kSpark}});
    IKinsObjectModel* model = Model(kList);
    Place(model);
    EIEmitterInstance* instance = SetOf(model)->GetAttachment(0)->GetInstance();
    ASSERT_NE(instance, nullptr);
    ELocalEmitter* emitter = instance->GetEmitter();
    EXPECT_EQ(instance->level, level);
    // Taken before the release, so the check does not depend on how many other instances the level
    // holds.
    const u32 inLevel = level->GetInstanceCount();

    model->ReleaseLevelResources(level);
    EXPECT_EQ(level->GetInstanceCount(), inLevel - 1) << "the instance left the level";
    EXPECT_EQ(emitter->flags & (ObjectEffectAttachment::kEmitterReleased | ObjectEffectAttachment::kEmitterStopped),
              ObjectEffectAttachment::kEmitterReleased | ObjectEffectAttachment::kEmitterStopped);
    // Unlike an effect attachment, this kind has no separate reference to give back: the one
    // beyond the set's goes with the emitter and is returned by its end callback.
    EXPECT_EQ(description->GetRefCount(), 2) << "held until the emitter ends";
    // No particle is left: the third particle update releases it (it is not touched after that).
    for (u32 frame = 0; frame < 5 && description->GetRefCount() == 2; ++frame)
        EParticleSystem::UpdateEmitterParticles(emitter, 0.1f);
    // The loop watches the count because the emitter cannot be asked once it has ended; it stops
    // as soon as the reference is returned, and five updates are its limit.
    EXPECT_EQ(description->GetRefCount(), 1) << "its end gave the description back";
}

} // namespace effectattachments_test
