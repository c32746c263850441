// Object model animation through the real animation player: starting and changing a state's animation,
// the event cursor with its sounds, markers and effect toggles, the end modes, and the object-animation
// primitive's protocol, also as kAnimateObject runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../support/anim_player_builders.h"
#include "effectattachment_fixture.h"
#include "objectmodel_fixture.h"
#include "objectmodels/effectattachments.h"
#include "objectmodels/objectmanager.h"
#include "recording_render_device.h"
#include "scene/e_ordertable.h"
#include "resource/e_resource.h"
#include "../support/recording_sound_controller.h"
#include "simulator/world/soundcontroller.h"

namespace animation_test {

using namespace objmodeltest;

// No test makes an animation or a resource under kMissing, so a request for it stays unanswered.
// The other ids get their data from Character or Anim before the step that needs it.
constexpr u32 kSkeleton = 0xC7;
constexpr u32 kOpen = 0xE1, kSwing = 0xE2, kShort = 0xE3, kMissing = 0xE5;
constexpr f32 kFrame = 0.05f;   // seconds: 50 ms a frame
constexpr s16 kAnimateObject = 55;

// One timed event of an animation. The time is in milliseconds from the start, and the kind
// decides how the text is read: in these tests 5 names a sound, 6 holds a number reported to the
// primitive, and 10 names an effect set to toggle.
struct EventSpec {
    u32         time;
    u32         kind;
    const char* text;
};

// Drives a real model's update with a hand-moved clock and reads back its event cursor, its player
// and the sounds it queued. The model updates once while it is being attached, so a door made with
// an animated graphic already has its cursor at 50 before the first call to Frame.
class ObjectAnimationTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        made = std::make_unique<animtest::Resources>(false);
        made->Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {0, 0, 1}}});
        // Frame counts on from this number, so successive updates see consecutive frame counts.
        animtest::SetFrame(1000);
        EFrameClock::sFrameTime = kFrame;
        sound = std::make_unique<RecordingSoundController>();
        gSoundController = sound.get();
    }
    void TearDown() override
    {
        // The global is a plain pointer to the recorder that `sound` owns, so it is cleared before
        // the recorder is freed. The models go next, while the skeleton and animations they play
        // still exist, and the resources are released after them.
        gSoundController = nullptr;
        sound.reset();
        models.clear();
        made->Release();
        made.reset();
        ObjectModelTest::TearDown();
    }

    // An animation of `milliseconds` with its events; end mode 0 loops, 1 holds, 2 stops.
    ERAnim* Anim(u32 id, u32 milliseconds, std::initializer_list<EventSpec> events, u8 endMode = 0)
    {
        ERAnim* a = made->Anim(id, 30, 2);
        a->framesPerSecond = 60.0f;
        a->valueD = 1.0f;
        a->byteH = 1;
        a->valuesJ[3] = 0.2f;
        a->byteG = endMode;
        // The length is written directly, so the end-mode and event tests compare the cursor with
        // exactly this number of milliseconds.
        a->duration = milliseconds;
        a->markers.Resize(u32(events.size()));
        u32 i = 0;
        for (const EventSpec& e : events) {
            a->markers[i].time = e.time;
            a->markers[i].word = e.kind;
            a->markers[i].name = e.text;
            ++i;
        }
        return a;
    }

    // An object whose states 0, 1, 2 play nothing, kOpen and kSwing, 3 kMissing (never loaded), 4 kShort.
    IKinsObjectModel* Door(s32 graphic = 0, s16 kind = 4, s32 id = 40)
    {
        GraphicsSpec spec;
        spec.skeleton = kSkeleton;
        spec.states = {State(kModelA, -1), State(kModelA, -1, 0, kOpen), State(kModelA, -1, 0, kSwing),
                       State(kModelA, -1, 0, kMissing), State(kModelA, -1, 0, kShort)};
        door = Object(id, spec, kind);
        // The graphic is set before attaching because the attaching update already applies it:
        // Door(1) comes back with kOpen started, while Door() comes back idle and lets a test
        // choose when playback begins.
        door->SetObjectData(kFieldGraphic, s16(graphic));
        return Attached(door, 3, 3, 0);
    }

    // One frame of the lot: the clock moves on and the model updates.
    void Frame(IKinsObjectModel* model, u32 count = 1)
    {
        // The clock moves before the update, so one pass stands for one 50 ms frame. Updating
        // twice without moving the clock would not be two frames of play.
        for (u32 i = 0; i < count; ++i) {
            animtest::SetFrame(EFrameClock::sFrameCount + 1, kFrame);
            EFrameClock::sFrameTime = kFrame;
            model->Update();
        }
    }

    // Counts over the whole queue since it was last cleared, so a test that reuses the recorder
    // must clear it first. The queue holds name ids, hence the conversion of the text before
    // comparing.
    u32 SoundsNamed(const char* name) const
    {
        u32 n = 0;
        for (const RecordingSoundController::QueuedSound& q : sound->queuedSounds)
            n += q.nameId == EResourceNameToId(name);
        return n;
    }

    std::unique_ptr<animtest::Resources> made;
    std::unique_ptr<RecordingSoundController> sound;
    // The object made by the latest call to Door. A test that makes a second door must keep its
    // own pointer if it still needs the first.
    RecordingObject* door = nullptr;
};

// Follows animationState through its three values: 1 when an animation starts from nothing, 2
// while an old one fades under a new one, and 0 when the state has no animation.
TEST_F(ObjectAnimationTest, StartUsesNoBlendAndAChangeBlendsUntilTheStackIsDone)
{
    Anim(kOpen, 1000, {});
    Anim(kSwing, 1000, {});
    IKinsObjectModel* model = Door(1);
    EXPECT_EQ(model->animationState, 1u) << "a first animation starts";
    EXPECT_EQ(model->animationId, kOpen);
    EXPECT_EQ(model->animPlayer.GetTrackAnimId(EAnimPlayer::kMainTrack), kOpen);
    EXPECT_EQ(model->animPlayer.GetStackCount(), 0) << "a start at once leaves nothing fading";

    Frame(model, 2);
    door->SetObjectData(kFieldGraphic, 2);
    Frame(model);
    EXPECT_EQ(model->animationState, 2u) << "one animation to another changes";
    EXPECT_EQ(model->animPlayer.GetTrackAnimId(EAnimPlayer::kMainTrack), kSwing);
    ASSERT_EQ(model->animPlayer.GetStackCount(), 1) << "the old animation fades on the stack";
    // The change frame and this one make 0.1 s of a 0.2 s blend. The six frames that follow bring
    // it to 0.4 s, well past the end, so the state must have returned to 1 by then.
    Frame(model);
    EXPECT_EQ(model->animationState, 2u) << "the default blend (0.2 s) is not over after 0.1 s";
    Frame(model, 6);
    EXPECT_EQ(model->animationState, 1u) << "no stacked track blends any more";

    door->SetObjectData(kFieldGraphic, 0);
    Frame(model);
    EXPECT_EQ(model->animationState, 0u) << "a state without animation stops";
    EXPECT_FALSE(model->animPlayer.IsTrackActive(EAnimPlayer::kMainTrack));
}

// The creak is due at 100 - 150, clamped to 0, so it fires while the door is attached. Four frames
// later the cursor is at 250, and a second creak can then come only from a restart at 0, which
// also explains the final cursor of 50.
TEST_F(ObjectAnimationTest, AnOwnerThatChangedRestartsItsAnimation)
{
    Anim(kOpen, 1000, {{100, 5, "creak"}});
    IKinsObjectModel* model = Door(1);
    Frame(model, 4);
    EXPECT_EQ(SoundsNamed("creak"), 1u);
    EXPECT_GT(model->eventCursor, 150);
    door->MarkChanged();
    Frame(model);
    EXPECT_EQ(model->animationState, 1u) << "a forced change starts again";
    EXPECT_EQ(SoundsNamed("creak"), 2u) << "its early sound fires again";
    EXPECT_EQ(model->eventCursor, 50);
}

TEST_F(ObjectAnimationTest, SoundsFire150MillisecondsEarlyClampedAtZero)
{
    Anim(kOpen, 2000, {{100, 5, "hinge"}, {1000, 5, "slam"}});
    IKinsObjectModel* model = Door();
    door->SetObjectData(kFieldGraphic, 1);
    Frame(model);
    EXPECT_EQ(SoundsNamed("hinge"), 1u) << "100 ms fires at cursor 0";
    ASSERT_FALSE(sound->queuedSounds.empty());
    EXPECT_EQ(sound->queuedSounds.front().owner, s16(40)) << "for the owner";
    EXPECT_EQ(model->eventCursor, 50);
    // The cursor goes from 50 to 850 in 16 frames. The slam is due at 1000 - 150 = 850, and a
    // frame handles the times from its starting cursor up to, but not including, its ending one,
    // so the slam waits for the frame that starts at 850.
    Frame(model, 16);
    EXPECT_EQ(model->eventCursor, 850);
    EXPECT_EQ(SoundsNamed("slam"), 0u) << "not before the cursor reaches 850";
    Frame(model);
    EXPECT_EQ(SoundsNamed("slam"), 1u);
    Frame(model, 5);
    EXPECT_EQ(SoundsNamed("hinge"), 1u);
    EXPECT_EQ(SoundsNamed("slam"), 1u) << "each fires once";
}

// The hinge is due at 160 - 150 = 10, inside the attaching update. Reaching 200 does not wrap by
// itself: the next frame does, so a looping cursor restarts at 0, fires the hinge again and ends
// at 50, then 150 after two more frames. A held cursor stays at 200, and a stopped one runs on to
// 350.
TEST_F(ObjectAnimationTest, EndModesDecideWhatHappensAfterTheLength)
{
    struct Case {
        const char* what;
        u8          endMode;
        u32         hinges;       // after attaching and 6 frames (350 ms) of a 200 ms animation
        s32         cursor;
        u32         done;
    } cases[] = {
        {"loop: the early sound fires again in the frame that wraps", 0, 2, 150, 0},
        {"hold: the cursor stays at the end", 1, 1, 200, 1},
        {"stop: the events are done", 2, 1, 350, 1},
    };
    s32 id = 50;
    for (const Case& c : cases) {
        // Each case registers kOpen again with another end mode, so the old model goes first and
        // then the old resources. Release drops the skeleton too, which is why it is made again.
        models.clear();
        made->Release();
        made->Character(kSkeleton, {{-1, {0, 0, 0}}, {0, {0, 0, 1}}});
        Anim(kOpen, 200, {{160, 5, "hinge"}}, c.endMode);
        // Cleared before the door is made, because attaching already fires the hinge and that
        // sound belongs to this case's count.
        sound->queuedSounds.clear();
        IKinsObjectModel* model = Door(1, 4, id++);
        EXPECT_EQ(model->eventCursor, 50) << c.what << ": attaching starts the animation";
        Frame(model, 3);
        EXPECT_EQ(SoundsNamed("hinge"), 1u) << c.what;
        EXPECT_EQ(model->eventCursor, 200) << c.what;
        Frame(model);
        EXPECT_EQ(SoundsNamed("hinge"), c.hinges) << c.what << ": the wrap fires in the same frame";
        Frame(model, 2);
        EXPECT_EQ(SoundsNamed("hinge"), c.hinges) << c.what;
        EXPECT_EQ(model->eventCursor, c.cursor) << c.what;
        EXPECT_EQ(model->eventsDone, c.done) << c.what;
    }
}

// The animation has the looping end mode, yet with no length there is nothing to wrap around. The
// click fires in the attaching update and the events are then marked done, so ten more frames add
// nothing.
TEST_F(ObjectAnimationTest, AnAnimationOfLengthZeroFiresItsEventsOnce)
{
    Anim(kOpen, 0, {{0, 5, "click"}});
    IKinsObjectModel* model = Door(1);
    Frame(model, 10);
    EXPECT_EQ(SoundsNamed("click"), 1u) << "it never wraps";
    EXPECT_EQ(model->eventsDone, 1u);
}

// Unlike sounds, markers are not brought forward. The frame from 100 would end at 150, but the
// marker at 120 cuts it short at 121, one past the marker so that it is not met again on resuming.
TEST_F(ObjectAnimationTest, AMarkerStopsTheCursorAndPausesTheModelForThePrimitive)
{
    Anim(kOpen, 1000, {{120, 6, "7"}, {230, 6, " 9"}});
    IKinsObjectModel* model = Door();
    s16 event = 0;
    EXPECT_EQ(model->BeginPrimitiveAnimation(1, &event), PrimitiveAnimation::kRunning);
    EXPECT_EQ(event, -1);
    EXPECT_EQ(door->GetObjectData(kFieldGraphic), 1) << "the graphic is set for the next update";
    Frame(model, 2);
    EXPECT_EQ(model->eventCursor, 100);
    Frame(model);
    EXPECT_EQ(model->eventCursor, 121) << "just after the marker";
    EXPECT_EQ(model->eventNumbers, std::vector<s32>{7});

    // The call that reports the number also pauses the model. The script needs a further call to
    // let it run on, so the cursor stays at 121 however many frames pass in between.
    EXPECT_EQ(model->BeginPrimitiveAnimation(1, &event), PrimitiveAnimation::kEventPassed);
    EXPECT_EQ(event, 7);
    EXPECT_EQ(model->pausedAtEvent, 1u);
    Frame(model, 3);
    EXPECT_EQ(model->eventCursor, 121) << "paused at the event";
    EXPECT_EQ(model->animPlayer.speed, 0.0f) << "the model plays at speed 0";

    EXPECT_EQ(model->BeginPrimitiveAnimation(1, &event), PrimitiveAnimation::kRunning);
    EXPECT_EQ(event, -1);
    EXPECT_EQ(model->pausedAtEvent, 0u);
    Frame(model);
    EXPECT_EQ(model->animPlayer.speed, 1.0f);
    EXPECT_EQ(model->eventCursor, 171);
    // From 171 the cursor reaches 221, and the next frame would end at 271 but stops at 231 for
    // the marker at 230. The number is read from \" 9\", leading space included.
    Frame(model, 2);
    EXPECT_EQ(model->eventCursor, 231);
    EXPECT_EQ(model->eventNumbers, std::vector<s32>{9}) << "read within the text";
    // With nowhere to store the number, the event is consumed without being reported and the model
    // does not pause, so a caller that passes null does not have to make the resuming call.
    EXPECT_EQ(model->BeginPrimitiveAnimation(1, nullptr), PrimitiveAnimation::kRunning) << "without a local";
    EXPECT_TRUE(model->eventNumbers.empty()) << "the number is dropped";
    EXPECT_EQ(model->pausedAtEvent, 0u);
}

TEST_F(ObjectAnimationTest, ThePrimitiveRunsToTheEndPastTheLengthWithoutWrapping)
{
    Anim(kShort, 200, {{10, 5, "tick"}});
    IKinsObjectModel* model = Door();
    s16 event = 0;
    u32 calls = 0;
    s32 answer = PrimitiveAnimation::kRunning;
    // The cap of 20 turns an animation that never ends into a failed check instead of a hang.
    // Calls 1 to 4 find the cursor at 0, 50, 100 and 150, and call 5 finds it at 200 and answers
    // ended. A frame still runs after that answer, so the tick count also covers the frame in
    // which a loop would have wrapped.
    while (answer == PrimitiveAnimation::kRunning && calls < 20) {
        answer = model->BeginPrimitiveAnimation(4, &event);
        ++calls;
        Frame(model);
    }
    EXPECT_EQ(answer, PrimitiveAnimation::kEnded);
    EXPECT_EQ(calls, 5u) << "200 ms at 50 ms a frame";
    EXPECT_EQ(SoundsNamed("tick"), 1u) << "the primitive's animation does not loop its events";
    EXPECT_EQ(model->primitiveStarted, 0u);
}

// Begin starts playback and Poll only asks whether the data is in. Both share primitiveAnimId,
// which remembers the single load being waited for: polling an animation that is already loaded
// leaves it alone, polling another unloaded one replaces it, and it returns to 0 once its own
// animation arrives.
TEST_F(ObjectAnimationTest, NothingToPlayEndsAtOnceAndAnUnloadedAnimationRuns)
{
    IKinsObjectModel* model = Door();
    s16 event = 5;
    EXPECT_EQ(model->BeginPrimitiveAnimation(0, &event), PrimitiveAnimation::kEnded) << "animation id 0";
    EXPECT_EQ(model->primitiveStarted, 0u);
    EXPECT_EQ(model->BeginPrimitiveAnimation(3, &event), PrimitiveAnimation::kRunning) << "not loaded";
    EXPECT_EQ(model->primitiveAnimId, kMissing);
    EXPECT_EQ(model->BeginPrimitiveAnimation(3, &event), PrimitiveAnimation::kRunning) << "still loading";
    EXPECT_EQ(model->PollPrimitiveAnimation(3), PrimitiveAnimation::kLoading);
    EXPECT_EQ(model->PollPrimitiveAnimation(0), PrimitiveAnimation::kReady) << "nothing to load";
    // Made only now, so that the earlier calls run with nothing loaded and this poll finds kOpen
    // ready while the load of kMissing is still outstanding.
    Anim(kOpen, 100, {});
    EXPECT_EQ(model->PollPrimitiveAnimation(1), PrimitiveAnimation::kReady);
    EXPECT_EQ(model->primitiveAnimId, kMissing) << "a load of another animation stays";
    EXPECT_EQ(model->PollPrimitiveAnimation(2), PrimitiveAnimation::kLoading);
    EXPECT_EQ(model->primitiveAnimId, kSwing) << "the other animation's load was given back first";
    Anim(kSwing, 100, {});
    EXPECT_EQ(model->PollPrimitiveAnimation(2), PrimitiveAnimation::kReady);
    EXPECT_EQ(model->primitiveAnimId, 0u) << "its own load is dropped once it is in";
}

// Effect events are not brought forward either. The attaching update covers 0 to 50 and meets the
// toggle at 20, and the next three frames run to 200 and meet the one at 120.
TEST_F(ObjectAnimationTest, AnEffectEventTogglesItsSet)
{
    Anim(kOpen, 1000, {{20, 10, "sparkle"}, {120, 10, "sparkle"}});
    IKinsObjectModel* model = Door(1);
    EXPECT_EQ(model->GetEffectSetCount(), 1u) << "built in the first frame";
    EXPECT_EQ(model->effectsId, EResourceNameToId("sparkle"));
    EXPECT_EQ(CountedEffects::sLive, 1);
    Frame(model, 3);
    EXPECT_EQ(model->GetEffectSetCount(), 0u) << "the second toggle removes it";
    EXPECT_NE(model->stateFlags & IKinsObjectModel::kEffectsSuppressed, 0u);
    EXPECT_EQ(CountedEffects::sLive, 0);
}

// The same toggle over the real attachment sets: the event's set is built with its emitter, and the second
// toggle stops that emitter.
class RealEffectToggleTest : public ObjectAnimationTest {
protected:
    void SetUp() override
    {
        ObjectAnimationTest::SetUp();
        // Set after the base set-up. With no factory the model builds real attachment sets, where
        // the base class's test counts CountedEffects instead.
        IKinsObjectModel::SetEffectFactory(nullptr);
        resources = std::make_unique<attachtest::AttachmentResources>();
    }
    void TearDown() override
    {
        ObjectAnimationTest::TearDown();   // the models go first
        resources->Release();
    }
    std::unique_ptr<attachtest::AttachmentResources> resources;
};

TEST_F(RealEffectToggleTest, AnEffectEventBuildsTheNamedAttachmentsAndTheNextStopsThem)
{
    constexpr u32 kSmoke = 0xD200;
    resources->Effect(kSmoke);
    // The list must exist under the event's name before the door is made, since the toggle at 20
    // ms is met while attaching.
    resources->List(EResourceNameToId("sparkle"), {{1, -1, 0, kSmoke}});
    Anim(kOpen, 1000, {{20, 10, "sparkle"}, {120, 10, "sparkle"}});
    IKinsObjectModel* model = Door(1);
    ASSERT_EQ(model->GetEffectSetCount(), 1u);
    auto* set = static_cast<ObjectEffectAttachmentSet*>(model->GetEffectSet(0));
    ASSERT_EQ(set->GetCount(), 1u);
    EParticleEmitter* emitter = set->GetAttachment(0)->GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(resources->manager->Holds(emitter));
    Frame(model, 3);
    EXPECT_EQ(model->GetEffectSetCount(), 0u);
    // The emitter is read through the earlier pointer although its set has been removed. That
    // works because the manager holds it, and stopping it leaves it to finish before it is
    // destroyed.
    EXPECT_NE(emitter->controlFlags & EmitterControl::kStopped, 0u) << "stopped, finishing on its own";
    EXPECT_NE(emitter->controlFlags & EmitterControl::kDestroyWhenFinished, 0u);
}

// Runs the same protocol through the script primitive, whose answers are 2 for still running, 1
// for ended or loaded, and 0 for a passed marker or a load still under way. From the marker at 40
// the cursor stops at 41, and two frames after resuming it is past the length of 100.
TEST_F(ObjectAnimationTest, KAnimateObjectPlaysTheModelsAnimation)
{
    Anim(kShort, 100, {{40, 6, "3"}});
    IKinsObjectModel* model = Door();
    const s16 operands[4] = {s16(0x0000), s16(WorldObjectImpl::OperandScope::kScopeLiteral), 4, 0};
    // The passed event's number is written to a local of the running script, so the object needs a
    // stack frame with one local before the primitive runs.
    StackFrame header;
    header.SetCounts(0, 1);
    StackFrame* frame = door->GetStack().Push(header, nullptr, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, operands), 2) << "started";
    Frame(model);
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, operands), 0) << "the marker passed";
    EXPECT_EQ(frame->GetLocals()[0], 3);
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, operands), 2);
    Frame(model, 2);
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, operands), 1) << "ended";
    // The 0x0400 flag makes the primitive check the load instead of playing: state 4 is loaded,
    // while state 3 names kMissing.
    const s16 prepare[4] = {s16(0x0400), s16(WorldObjectImpl::OperandScope::kScopeLiteral), 4, 0};
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, prepare), 1) << "loaded";
    const s16 missing[4] = {s16(0x0400), s16(WorldObjectImpl::OperandScope::kScopeLiteral), 3, 0};
    EXPECT_EQ(RunPrimitiveOn(door, kAnimateObject, missing), 0) << "loading";
}

TEST_F(ObjectAnimationTest, GroupsOnABoneTheAnimationHidesAreSkipped)
{
    modeltest::ModelSpec spec;
    spec.scale = 1.0f;
    // The three sub-models sit on no bone, on bone 1 and on bone 0, so hiding bone 1 must leave
    // both of the others visible.
    spec.bones = {-1, 1, 0};
    spec.entries.resize(3);
    for (auto& entry : spec.entries)
        entry.push_back(modeltest::Entry(kShader, {0, 0, 0}, {}, false, 1.0f));
    ERModel* boned = modeltest::ReadModel(spec);
    ASSERT_NE(boned, nullptr);
    constexpr u32 kBoned = 0xA300;
    gModelSet.AddResource(boned, kBoned);

    ERAnim* anim = Anim(kOpen, 1000, {});
    // A constant flag of 0 on bone 1 hides that bone for the whole animation.
    animtest::SetConstant(*anim, 1, EAnimNodeDataPos::kFlag, {0.0f});
    GraphicsSpec graphics;
    graphics.skeleton = kSkeleton;
    graphics.states = {State(kBoned, -1), State(kBoned, -1, 0, kOpen)};
    RecordingObject* lamp = Object(41, graphics);
    IKinsObjectModel* model = Attached(lamp, 2, 2, 0);
    ASSERT_EQ(model->GetGroupCount(), 3);
    model->PrepareDraw();
    for (s32 i = 0; i < 3; ++i)
        EXPECT_FALSE(model->IsGroupHidden(i)) << "no animation hides nothing, group " << i;

    lamp->SetObjectData(kFieldGraphic, 1);
    Frame(model);
    model->PrepareDraw();
    for (s32 i = 0; i < 3; ++i) {
        // The bone is looked up through the group's own sub-model, so the check does not assume
        // that groups come in the order of the entries above.
        const s32 bone = boned->GetSubModel(model->GetGroup(i).subModel).GetBoneIndex();
        EXPECT_EQ(model->IsGroupHidden(i), bone == 1) << "group " << i << " on bone " << bone;
    }
}

TEST_F(ObjectAnimationTest, ASkinnedObjectTakesItsBoundsFromThePose)
{
    Anim(kOpen, 1000, {});
    IKinsObjectModel* model = Door(1, IKinsObjectModel::kCategorySkinned);
    // Copied value by value because GetBounds gives the live box, which the next update
    // overwrites.
    const f32 before[6] = {model->GetBounds()[0], model->GetBounds()[1], model->GetBounds()[2],
                           model->GetBounds()[3], model->GetBounds()[4], model->GetBounds()[5]};
    Frame(model);
    EBoundBox expected;
    model->animPlayer.ComputeBounds(model->drawMatrix, expected, nullptr);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(model->GetBounds()[i], expected.v[i]) << i;
    EXPECT_NE(std::vector<f32>(before, before + 6), std::vector<f32>(model->GetBounds(), model->GetBounds() + 6))
        << "the model's own box is replaced";
    EXPECT_LE(model->GetBounds()[0], model->drawMatrix.m[12]);
    EXPECT_GE(model->GetBounds()[3], model->drawMatrix.m[12]);

    IKinsObjectModel* plain = Door(1, 4, 42);
    const f32 x0 = plain->GetBounds()[0];
    Frame(plain);
    EXPECT_FLOAT_EQ(plain->GetBounds()[0], x0) << "other categories keep the model's box";
}

// A skinned object's model shadow is drawn at the pose's first bone, on the floor and offset by the lot's
// origin, and keeps the placement it had before the update.
TEST_F(ObjectAnimationTest, ASkinnedObjectsShadowDrawsAtTheFirstBoneAndKeepsItsPlacement)
{
    Anim(kOpen, 1000, {});
    IKinsObjectModel* model = Door(1, IKinsObjectModel::kCategorySkinned);
    EIStaticModel shadow;
    EMatrix4 placed;
    EMatrix4::SetTranslation(placed, EVector3{3.0f, 4.0f, 0.5f});
    shadow.SetMatrix(placed);
    // The model keeps a pointer to a shadow that lives on this test's stack, and the model
    // outlives the test body. The pointer is therefore taken away again at the end.
    model->SetShadowInstance(&shadow);
    Frame(model);
    EMatrix4 first = model->animPlayer.GetBoneMatrixRef(0);
    // The origins cross over: the matrix's x translation takes the lot's Y origin and its y
    // translation takes the X origin. The height is then set to 0 to put the shadow on the floor.
    first.m[12] += lot->GetOriginY();
    first.m[13] += lot->GetOriginX();
    first.m[14] = 0.0f;
    EMatrix4 kept;
    shadow.GetMatrix(kept);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(shadow.GetDrawMatrixPointer()->m[i], first.m[i]) << "drawn at the first bone: " << i;
        EXPECT_FLOAT_EQ(kept.m[i], placed.m[i]) << "its placement kept: " << i;
    }
    model->SetShadowInstance(nullptr);
}

// No frame runs between setting the graphic and checking it. A changed graphic otherwise waits for
// the next update, so this shows that RefreshModel applies it without the clock moving.
TEST_F(ObjectAnimationTest, ARefreshAppliesTheOwnersStateAtOnce)
{
    Anim(kOpen, 1000, {});
    Anim(kSwing, 1000, {});
    IKinsObjectModel* model = Door(1);
    door->SetObjectData(kFieldGraphic, 2);
    door->GetPresentation()->RefreshModel();
    EXPECT_EQ(model->graphic, 2);
    EXPECT_EQ(model->animationId, kSwing);
    EXPECT_EQ(model->animPlayer.GetTrackAnimId(EAnimPlayer::kMainTrack), kSwing);
}

} // namespace animation_test

namespace animation_test {

constexpr u32 kSkinnedModel = 0xA600, kTurnBone = 0xE6;

// A skinned model of two sub-models, one on each bone of the skeleton, each a strip whose block picks its
// bone's palette matrix.
void AddSkinnedModel()
{
    modeltest::ModelSpec spec;
    spec.scale = 1.0f;
    spec.skinned = 1;
    spec.bones = {0, 1};
    for (u8 bone = 0; bone < 2; ++bone) {
        modeltest::BlockSpec block;
        block.vertices = 4;
        const f32 z = f32(bone);
        // Four corners with w = 1: a strip 1 wide in x and 0.2 in y, at height 0 for bone 0 and 1
        // for bone 1. The corner (1, 0, 1) traced by the drawing test comes from here.
        block.positions = {0.0f, 0.0f, z, 1.0f, 0.0f, 0.2f, z, 1.0f, 1.0f, 0.0f, z, 1.0f, 1.0f, 0.2f, z, 1.0f};
        for (u32 v = 0; v < 4; ++v)
            block.colours.insert(block.colours.end(), {200, 200, 200, 255});
        modeltest::Bytes records = {1, 0, bone, 0};   // the bone record: palette matrix `bone` in slot 0
        const modeltest::Bytes data = modeltest::BlockRecord(block, modeltest::kColours);
        records.insert(records.end(), data.begin(), data.end());
        spec.entries.push_back({modeltest::EntryPayload(modeltest::kColours, kShader, 1, {records})});
    }
    ERModel* model = modeltest::ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsSkinned());
    gModelSet.AddResource(model, kSkinnedModel);
}

EVector3 Through(const EMatrix4& m, const EVector3& p)
{
    // Points are row vectors, so the translation is in row 3. A quarter turn about z has At(0, 1)
    // = 1 and takes (1, 0, 0) to (0, 1, 0).
    return EVector3{p.x * m.At(0, 0) + p.y * m.At(1, 0) + p.z * m.At(2, 0) + m.At(3, 0),
                    p.x * m.At(0, 1) + p.y * m.At(1, 1) + p.z * m.At(2, 1) + m.At(3, 1),
                    p.x * m.At(0, 2) + p.y * m.At(1, 2) + p.z * m.At(2, 2) + m.At(3, 2)};
}

// The object manager sets a furniture model up for skinning; its draw then hands the device the pose's bone
// matrices, so the vertices of the sub-model on bone 1 are drawn where the animation has turned them.
TEST_F(ObjectAnimationTest, ASkinnedObjectIsDrawnWithItsPosesBoneMatrices)
{
    // A failed ASSERT in the helper returns from the helper alone. The wrapper ends this test as
    // well, instead of letting it go on without the model.
    ASSERT_NO_FATAL_FAILURE(AddSkinnedModel());
    // Bone 1 (pivot (0, 0, 1)) turned a quarter about z.
    ERAnim* turn = made->Anim(kTurnBone, 30, 2);
    turn->valueE = 0;
    animtest::SetRotation(*turn, 1, EVector3::ZAxis, 1.57079633f);
    GraphicsSpec spec;
    spec.skeleton = kSkeleton;
    spec.states = {State(kSkinnedModel, -1), State(kSkinnedModel, -1, 0, kTurnBone)};
    RecordingObject* chest = Object(40, spec);
    ASSERT_NE(chest, nullptr);
    chest->SetObjectData(ObjectData::kFieldDirection, 2);
    chest->PlaceAt(Centre(3, 5), 1, nullptr, -1);
    chest->SetObjectData(kFieldGraphic, 1);
    // The model is added through the manager, not through the fixture's Attached, because the
    // manager is what connects poseSource to the animation player.
    EIObjectMan manager(lot.get());
    IKinsObjectModel* model = manager.AddObject(chest, level);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->poseSource, &model->animPlayer);
    ASSERT_EQ(model->animationState, 1u);
    ASSERT_EQ(model->animPlayer.GetBoneCount(), 2u);

    Frame(model);
    model->PrepareDraw();
    const EMatrix4* bones = model->animPlayer.GetBoneMatrices();
    ASSERT_NE(bones, nullptr);
    RecordingRenderDevice device;
    ERenderContext context;
    context.device = &device;
    model->Draw(&context);
    bool palette = false;
    // The palette is recognised by its address, so the device must have been handed the player's
    // own matrices, two of them, and not a copy.
    for (const RecordedCall& call : device.GetCalls())
        palette = palette || (call.op == RecordedCall::kSetMatrixPalette && call.object == bones && call.value == 2);
    EXPECT_TRUE(palette) << "the model's blocks pick their matrices from the pose";
    EXPECT_EQ(model->GetBonePalette(), bones);

    // The far corner of bone 1's strip, (1, 0, 1), turns about the pivot to (0, 1, 1), under the placement.
    const EMatrix4& placed = *model->GetDrawMatrixPointer();
    const EVector3 drawn = Through(bones[1], EVector3{1.0f, 0.0f, 1.0f});
    const EVector3 turned = Through(placed, EVector3{0.0f, 1.0f, 1.0f});
    const EVector3 rest = Through(placed, EVector3{1.0f, 0.0f, 1.0f});
    EXPECT_NEAR(drawn.x, turned.x, 1e-4f);
    EXPECT_NEAR(drawn.y, turned.y, 1e-4f);
    EXPECT_NEAR(drawn.z, turned.z, 1e-4f);
    // The turn moves the corner from (1, 0) to (0, 1), a distance of 2 summed over both axes when
    // the placement is axis-aligned. An unturned strip would give 0, so the bound of 1 separates
    // the two.
    EXPECT_GT(std::fabs(drawn.x - rest.x) + std::fabs(drawn.y - rest.y), 1.0f) << "not where the model rests";
    const EVector3 still = Through(bones[0], EVector3{1.0f, 0.0f, 0.0f});
    const EVector3 expected = Through(placed, EVector3{1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(still.x, expected.x, 1e-4f) << "bone 0 is not turned";
    EXPECT_NEAR(still.y, expected.y, 1e-4f);

    // Faded, the groups wait in the level's order table and load the pose when it is drawn.
    model->SetViewAlpha(0.5f);
    level->renderContext.device = &device;
    // Forgets the state remembered from earlier draws, so that a palette load is not skipped as
    // already set.
    level->renderContext.ResetCache();
    device.ClearCalls();
    model->Draw(&level->renderContext);
    EXPECT_EQ(level->GetQueuedCount(), 2u);
    // The calls made while queueing are dropped, so the counts below cover the flush alone. Two
    // groups but one palette load means that the second group reuses what the first one set.
    device.ClearCalls();
    level->FlushOrderTable();
    u32 palettes = 0, worlds = 0;
    for (const RecordedCall& call : device.GetCalls()) {
        palettes += call.op == RecordedCall::kSetMatrixPalette && call.object == bones;
        worlds += call.op == RecordedCall::kSetMatrices;
    }
    EXPECT_EQ(palettes, 1u) << "loaded once for both groups";
    EXPECT_EQ(worlds, 0u) << "no draw matrix over the pose";
    model->SetViewAlpha(1.0f);
    // The device is local to this test while the level belongs to the fixture, so the level must
    // not keep the pointer.
    level->renderContext.device = nullptr;

    // With no animation the model draws with its draw matrix again.
    chest->SetObjectData(kFieldGraphic, 0);
    Frame(model);
    ASSERT_EQ(model->animationState, 0u);
    device.ClearCalls();
    // A fresh context carries no remembered palette or matrix, so the draw has to set its world
    // matrix itself.
    ERenderContext plain;
    plain.device = &device;
    model->Draw(&plain);
    EXPECT_EQ(model->GetBonePalette(), nullptr);
    bool world = false;
    for (const RecordedCall& call : device.GetCalls()) {
        EXPECT_NE(call.op, RecordedCall::kSetMatrixPalette) << "no palette without an animation";
        world = world || (call.op == RecordedCall::kSetMatrices && call.value == 1);
    }
    EXPECT_TRUE(world);
    // The manager is local and goes at the end of the test, so its models are taken out of the
    // fixture's level first.
    manager.RemoveAllFromLevel(level);
}

} // namespace animation_test
