// Particle update: ageing and killing, sub-steps, the per-particle callback with colour, size and rotation,
// pausing, culling, the system update and the release of finished emitters.
#include <cmath>

#include "particle_test_support.h"

namespace particleupdate_test {

using namespace particletest;

// Drives the particle update through EParticleSystem's static functions and checks the particles
// it leaves behind and the calls it makes. The Draw callback appends what it receives to gDrawn
// and End appends to gEnded, so a test can count calls and compare their values in order. The
// fixture empties both logs and zeroes the gravity, then WithParticles gives an emitter whose
// particles start from a known state. Tests write emitter settings into the shared record with Set
// and SetWord, also after an emitter exists, and the next update is expected to use the new
// values.
struct Drawn {
    EParticle* particle;
    f32        position[3];
    f32        colour[4];
    uintptr_t  user;
    f32        rotation;
    f32        size;
};
std::vector<Drawn> gDrawn;
void Draw(EParticle* p, const f32* position, const f32* colour, uintptr_t user, f32 rotation, f32 size)
{
    gDrawn.push_back({p, {position[0], position[1], position[2]}, {colour[0], colour[1], colour[2], colour[3]}, user,
                      rotation, size});
}
std::vector<uintptr_t> gEnded;
void End(uintptr_t word) { gEnded.push_back(word); }

class ParticleUpdate : public Particles {
protected:
    void SetUp() override
    {
        Particles::SetUp();
        // The logs are globals and outlive a test, so entries left by an earlier one would spoil
        // the counts here.
        gDrawn.clear();
        gEnded.clear();
        // Gravity is static state too. At zero, a particle's velocity changes only through what a
        // test sets up itself.
        EParticleSystem::SetGravity(0.0f, 0.0f, 0.0f);
    }
    // A drawn emitter with `n` particles at rest at the origin with the given life.
    ELocalEmitter* WithParticles(int n, f32 life)
    {
        ELocalEmitter* e = Emitter();
        e->onParticle = &Draw;
        e->userWord = 42;
        for (int i = 0; i < n; ++i) {
            // NewParticle has already linked the particle to the emitter. The assignment below
            // overwrites the other fields but passes p->link through, because losing the link
            // would cut the particle out of the emitter's list.
            EParticle* p = EParticleSystem::NewParticle(e);
            *p = EParticle{p->link, {}, life, {}, 0.0f, {}, 0.0f, {}, 0.0f};
        }
        return e;
    }
};

TEST_F(ParticleUpdate, AParticleWhoseAgeReachesItsLifeIsRemovedWithoutACallback)
{
    ELocalEmitter* e = WithParticles(1, 0.5f);
    // Counted after the particle was taken from the pool, so out - 1 at the end means that this
    // particle went back.
    const u32 out = EParticleSystem::GetParticlePool()->GetOutCount();
    EParticleSystem::UpdateEmitterParticles(e, 0.25f);
    EXPECT_EQ(gDrawn.size(), 1u);
    EParticleSystem::UpdateEmitterParticles(e, 0.25f);   // age 0.5 == life
    // The count stays at 1 because the age check comes before the callback: a particle that dies
    // in a step is not drawn in it.
    EXPECT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(EParticleSystem::GetParticlePool()->GetOutCount(), out - 1);
}

TEST_F(ParticleUpdate, ZeroLifeFromEmissionDiesInTheFirstUpdate)
{
    Set(kLifeMin, 0.0f);
    Set(kLifeMax, 0.0f);
    Set(kEmitRate, 3.0f);
    ELocalEmitter* e = Emitter();
    e->onParticle = &Draw;
    // 3 per second over 1 s gives 3 particles. UpdateEmitter only emits here, so particles with
    // life 0 are still counted until UpdateEmitterParticles ages them.
    EParticleSystem::UpdateEmitter(e, 1.0f);
    ASSERT_EQ(e->GetParticleCount(), 3);
    EParticleSystem::UpdateEmitterParticles(e, 1.0f / 60.0f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(ParticleUpdate, SteppedUpdatesCutLongStepsIntoSubSteps)
{
    // Without drag and gravity the velocity stays; previous holds the position before the last sub-step.
    struct Case {
        f32 step;
        f32 lastSubStep;
        f32 moved;   // total, at velocity 1
    };
    // 0.1 runs as 0.06666 and then 0.03334. 0.067 is slightly longer than 0.06666, yet it runs as
    // one step and moves the full distance.
    const Case cases[] = {
        {0.1f, 0.1f - 0.06666f, 0.1f},
        {0.2f, 0.06666f, 3 * 0.06666f},   // the rest 0.00002 s is dropped
        {0.067f, 0.067f, 0.067f},
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ELocalEmitter* e = WithParticles(1, 100.0f);
        EParticle* p = First(e);
        p->velocity[0] = 1.0f;
        EParticleSystem::UpdateStepped(e, c.step);
        EXPECT_NEAR(p->position[0], c.moved, 1e-6f) << c.step;
        // At velocity 1 the distance from previous to position equals the length of the last
        // sub-step in seconds.
        EXPECT_NEAR(p->position[0] - p->previous[0], c.lastSubStep, 1e-6f) << c.step;
        EParticleSystem::DestroyEmitter(&e);
    }
}

TEST_F(ParticleUpdate, AnEulerSubStepAppliesDragThenMovesThenAddsGravity)
{
    Set(kDrag, -1.0f);
    Set(kGravityScale, 2.0f);
    EParticleSystem::SetGravity(0.0f, -10.0f, 0.0f);
    ELocalEmitter* e = WithParticles(1, 100.0f);
    EParticleSystem::UpdateEmitter(e, 0.0f);   // the emitter takes its copy of the gravity
    EParticle* p = First(e);
    p->velocity[1] = 4.0f;
    // A marker value: the step must shift it into previous2 while previous takes the old position,
    // 0.
    p->previous[1] = 7.0f;
    EParticleSystem::UpdateSingleStep(e, 0.05f);
    // v = 4 - 4 x 0.05 = 3.8; d = 0.19; v += -10 x 2 x 0.05.
    EXPECT_FLOAT_EQ(p->position[1], 0.19f);
    // 3.8 - 1.0 = 2.8. If gravity were added before the move, the position above would be 2.8 x
    // 0.05 = 0.14 instead of 0.19.
    EXPECT_FLOAT_EQ(p->velocity[1], 2.8f);
    EXPECT_FLOAT_EQ(p->previous[1], 0.0f);
    EXPECT_FLOAT_EQ(p->previous2[1], 7.0f);
}

TEST_F(ParticleUpdate, TurbulenceKicksOnlyWhenTheCounterReachesTheInterval)
{
    Set(kTurbulence + 0, 2.0f);
    Set(kTurbulenceInterval, 2.0f);
    ELocalEmitter* e = WithParticles(1, 100.0f);
    EParticle* p = First(e);
    const f32* d = EParticleSystem::GetDirection(32);
    // The random value 0.5 selects direction 0.5 x 64 = 32, the entry fetched above for
    // comparison.
    Draws({0.5f});
    // One below the interval of 2, so this update must leave the velocity alone.
    e->turbulenceCounter = 1.0f;
    EParticleSystem::UpdateStepped(e, 0.01f);
    EXPECT_FLOAT_EQ(p->velocity[0], 0.0f);
    e->turbulenceCounter = 2.0f;
    EParticleSystem::UpdateStepped(e, 0.01f);
    // The kick is the direction times the axis strength. It is not scaled by the 0.01 s step.
    EXPECT_FLOAT_EQ(p->velocity[0], d[0] * 2.0f) << "entry 0.5 x 64";
    EXPECT_FLOAT_EQ(p->velocity[1], 0.0f) << "no turbulence along y";
}

TEST_F(ParticleUpdate, APausedEmitterNeitherEmitsNorAgesButStillDraws)
{
    Set(kEmitRate, 10.0f);
    ELocalEmitter* e = WithParticles(2, 1.0f);
    e->flags |= ELocalEmitter::kPaused;
    ASSERT_EQ(EParticleSystem::AttachEmitter(globalpsys, e) != nullptr, true);
    for (int i = 0; i < 3; ++i)
        EParticleSystem::Update(globalpsys, true, 0.5f);
    EXPECT_EQ(e->GetParticleCount(), 2);
    EXPECT_FLOAT_EQ(First(e)->age, 0.0f);
    EXPECT_FLOAT_EQ(e->age, 0.0f);
    // 3 updates x 2 particles = 6 calls, although no time passed for the particles.
    EXPECT_EQ(gDrawn.size(), 6u);

    // Fixed ballistic particles age on the unpaused step and die on time.
    SetWord(kFlags, ELocalEmitter::kBallisticFixed);
    // The emitter is still paused; only the record's flags changed. Two steps of 0.5 s bring the
    // age to the life of 1.
    EParticleSystem::Update(globalpsys, true, 0.5f);
    EXPECT_FLOAT_EQ(First(e)->age, 0.5f);
    EParticleSystem::Update(globalpsys, true, 0.5f);
    EXPECT_EQ(e->GetParticleCount(), 0);
}

TEST_F(ParticleUpdate, HiddenOrCulledParticlesMoveAndDieWithoutCallbacks)
{
    // The first pass hides the emitter by clearing kVisible, the second sets culled. The log is
    // not cleared between them, so it has to stay empty through both.
    for (int culled = 0; culled < 2; ++culled) {
        ELocalEmitter* e = WithParticles(1, 1.0f);
        if (culled)
            e->culled = 1;
        else
            e->flags &= ~ELocalEmitter::kVisible;
        First(e)->velocity[2] = 1.0f;
        EParticleSystem::UpdateEmitterParticles(e, 0.5f);
        EXPECT_FLOAT_EQ(First(e)->position[2], 0.5f);
        EParticleSystem::UpdateEmitterParticles(e, 0.5f);
        // The second half second brings the age to the life of 1, so the particle is removed even
        // though nothing draws it.
        EXPECT_EQ(e->GetParticleCount(), 0);
        EXPECT_TRUE(gDrawn.empty()) << culled;
        EParticleSystem::DestroyEmitter(&e);
    }
}

TEST_F(ParticleUpdate, AFinishedEmptyEmitterIsReleasedInTheThirdSystemUpdate)
{
    ELocalEmitter* e = Emitter();
    e->onEnd = &End;
    e->endWord = 9;
    EParticleSystem::AttachEmitter(globalpsys, e);
    const u32 emitters = EParticleSystem::GetEmitterPool()->GetOutCount();
    e->flags |= ELocalEmitter::kFinished;
    // With a null system the update still reaches the emitter attached to globalpsys, as the
    // counts below show.
    EParticleSystem::Update(nullptr, false, 0.1f);
    EParticleSystem::Update(nullptr, false, 0.1f);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 1);
    EXPECT_TRUE(gEnded.empty());
    EParticleSystem::Update(nullptr, false, 0.1f);
    EXPECT_EQ(gEnded, std::vector<uintptr_t>{9});
    EXPECT_EQ(globalpsys->emitters->GetCount(), 0);
    EXPECT_EQ(EParticleSystem::GetEmitterPool()->GetOutCount(), emitters - 1);
    // A fourth update shows that the end callback is not repeated once the emitter is gone.
    EParticleSystem::Update(nullptr, false, 0.1f);
    EXPECT_EQ(gEnded.size(), 1u);
}

TEST_F(ParticleUpdate, WithoutUpdateAllOnlyFinishedOrAlwaysUpdatedEmittersMoveTheirParticles)
{
    Set(kEmitRate, 1.0f);
    ELocalEmitter* running = WithParticles(1, 10.0f);
    ELocalEmitter* always = WithParticles(1, 10.0f);
    // This flag is the only difference between the two emitters. After the same 1 s frame the
    // particle of one is still at age 0 and that of the other is at age 1.
    always->flags |= ELocalEmitter::kAlwaysUpdate;
    EParticleSystem::AttachEmitter(modelspsys, running);
    EParticleSystem::AttachEmitter(modelspsys, always);
    EParticleSystem::UpdateFrameSystems(1.0f);
    EXPECT_EQ(running->GetParticleCount(), 2) << "it still emits";
    EXPECT_FLOAT_EQ(reinterpret_cast<EParticle*>(running->particles->GetTail())->age, 0.0f);
    EXPECT_FLOAT_EQ(reinterpret_cast<EParticle*>(always->particles->GetTail())->age, 1.0f);
}

TEST_F(ParticleUpdate, BallisticDrawsFromTheBirthStateWhateverTheDrag)
{
    SetWord(kFlags, ELocalEmitter::kBallistic);
    Set(kDrag, -5.0f);
    Set(kGravityScale, 0.0f);
    ELocalEmitter* e = WithParticles(1, 10.0f);
    EParticle* p = First(e);
    p->position[0] = 1.0f;
    p->velocity[0] = 2.0f;
    p->velocity[1] = -1.0f;
    for (int i = 0; i < 3; ++i)
        EParticleSystem::UpdateEmitterParticles(e, 0.5f);
    ASSERT_EQ(gDrawn.size(), 3u);
    // After three steps the age is 1.5, so x = 1 + 3 = 4. A drag of -5 would have shortened the
    // path if it were applied.
    EXPECT_FLOAT_EQ(gDrawn[2].position[0], 1.0f + 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(gDrawn[2].position[1], -1.5f);
    // The stored position has to stay the birth position, because later draws compute from it with
    // the full age. Writing the result back would count the path twice.
    EXPECT_FLOAT_EQ(p->position[0], 1.0f) << "nothing is stored";
    EXPECT_FLOAT_EQ(p->velocity[0], 2.0f);

    Set(kGravityScale, 2.0f);
    // Set directly on the emitter, since UpdateEmitter, which copies the system's gravity, is not
    // called here.
    e->gravity[2] = -1.0f;
    EParticleSystem::UpdateEmitterParticles(e, 0.5f);   // age 2: fall 2 x 4 x 0.5
    EXPECT_FLOAT_EQ(gDrawn.back().position[2], -4.0f);
}

TEST_F(ParticleUpdate, ColourAndSizeSegmentsMeetAtTheirStopTimes)
{
    Set(kColourStop1Time, 0.25f);
    Set(kColourStop2Time, 0.75f);
    // Stops lie 16 bytes apart, one f32 for each of four channels. Only the first channel is set,
    // to 0, 10, 20 and 30.
    for (u32 stop = 0; stop < 4; ++stop)
        Set(kColourStops + 16 * stop, f32(stop) * 10.0f);
    // Each scale is one over its segment's length: 1 / 0.25 = 4, 1 / 0.5 = 2, 1 / 0.25 = 4.
    Set(kColourScale + 0, 4.0f);
    Set(kColourScale + 4, 2.0f);
    Set(kColourScale + 8, 4.0f);
    Set(kSizeStops + 0, 1.0f);
    Set(kSizeStops + 4, 3.0f);
    Set(kSizeStops + 8, 7.0f);
    Set(kSizeStop1Time, 0.5f);
    Set(kSizeScale + 0, 2.0f);
    Set(kSizeScale + 4, 2.0f);
    // Built once over the record's bytes. The Set calls below must show through it for the
    // expected values to hold.
    const RParticleData desc(record.data());
    f32 colour[4];
    // t = 0.25 is the end of the first segment. With consistent scales both segments give c1 there, so the
    // first segment's scale is halved: it gives 5, the second would give 10.
    Set(kColourScale + 0, 2.0f);
    Set(kColourScale + 4, 100.0f);
    EParticleSystem::ParticleColour(desc, 0.25f, colour);
    EXPECT_FLOAT_EQ(colour[0], 5.0f);
    EParticleSystem::ParticleColour(desc, 0.5f, colour);
    // (0.5 - 0.25) x 100 = 25, so the result is 260: the fraction within a segment is not clamped
    // to 1.
    EXPECT_FLOAT_EQ(colour[0], 10.0f + 10.0f * 25.0f);
    EParticleSystem::ParticleColour(desc, 1.0f, colour);
    EXPECT_FLOAT_EQ(colour[0], 30.0f);
    // t = 0.5 opens the second size segment: s1 exactly; the first segment, with its scale changed, would
    // give 4.
    Set(kSizeScale + 0, 3.0f);
    // Sizes differ from colours at a shared stop: here the time of the stop belongs to the later
    // segment, while a colour stop belongs to the earlier one.
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 0.25f), 1.0f + 2.0f * 0.75f);
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 0.75f), 3.0f + 4.0f * 0.5f);
}

// Stop 0 is the size at age 0, also when stop 1 lies at time 0 (a first segment of no length): a particle is
// born at stop 0's size and grows along the second segment from there on.
TEST_F(ParticleUpdate, ASizeStopAtTimeZeroIsTheSizeAtBirth)
{
    Set(kSizeStops + 0, 8.0f);
    Set(kSizeStops + 4, 20.0f);
    Set(kSizeStops + 8, 40.0f);
    Set(kSizeStop1Time, 0.0f);
    // If the first segment were evaluated at age 0, 0 x infinity would give NaN rather than a
    // size.
    Set(kSizeScale + 0, INFINITY);   // what a tool stores for a segment of no length
    Set(kSizeScale + 4, 1.0f);
    const RParticleData desc(record.data());
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 0.0f), 8.0f);
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 0.5f), 30.0f);
    EXPECT_FLOAT_EQ(EParticleSystem::ParticleSize(desc, 1.0f), 40.0f);

    ELocalEmitter* e = WithParticles(1, 10.0f);
    // A step of 0 draws the particle without ageing it, which exposes the size at birth.
    EParticleSystem::UpdateEmitterParticles(e, 0.0f);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_FLOAT_EQ(gDrawn[0].size, 8.0f) << "a new particle shows stop 0";
    EParticleSystem::UpdateEmitterParticles(e, 5.0f);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_FLOAT_EQ(gDrawn[1].size, 30.0f) << "halfway through its life";
}

TEST_F(ParticleUpdate, TheCallbackGetsPositionColourSizeAndARotationThatIncludesSpinOnce)
{
    Set(kBaseRotation, 90.0f);
    Set(kSizeStops + 0, 2.0f);
    Set(kSizeStop1Time, 1.0f);
    ELocalEmitter* e = WithParticles(1, 10.0f);
    EParticle* p = First(e);
    p->spin = 0.5f;
    p->position[1] = 3.0f;
    EParticleSystem::UpdateEmitterParticles(e, 0.0f);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].particle, p);
    EXPECT_EQ(gDrawn[0].user, 42u);
    EXPECT_FLOAT_EQ(gDrawn[0].rotation, 0.5f + 90.0f) << "age 0: spin once plus the base";
    EXPECT_FLOAT_EQ(gDrawn[0].size, 2.0f);
    EXPECT_FLOAT_EQ(gDrawn[0].position[1], 3.0f);
    EParticleSystem::UpdateEmitterParticles(e, 2.0f);
    // At age 2 the spin contributes 0.5 x 2 on top of the starting 0.5, so 91.5 with the base.
    EXPECT_FLOAT_EQ(gDrawn[1].rotation, 0.5f * 2.0f + 0.5f + 90.0f);

    SetWord(kFlags, ELocalEmitter::kBallisticFixed);
    EParticleSystem::UpdateEmitterParticles(e, 1.0f);
    EXPECT_NEAR(gDrawn[2].rotation, 90.0f * 0.0174532f, 1e-6f) << "fixed: the base in radians, no spin";
}

TEST_F(ParticleUpdate, AnInfiniteStepEndsItsSubSteps)
{
    ELocalEmitter* e = WithParticles(1, INFINITY);
    // Taking 0.06666 from infinity leaves infinity, so a loop that only counts the remaining time
    // down would never finish.
    EParticleSystem::UpdateStepped(e, INFINITY);
    EXPECT_EQ(e->GetParticleCount(), 0) << "age inf reaches life inf";
    ELocalEmitter* f = WithParticles(1, 1e30f);
    // Finite, but in f32 1e20 - 0.06666 rounds back to 1e20, so the same endless loop threatens.
    // The life of 1e30 outlasts the step and the particle survives.
    EParticleSystem::UpdateStepped(f, 1e20f);
    EXPECT_EQ(f->GetParticleCount(), 1);
}

} // namespace particleupdate_test
