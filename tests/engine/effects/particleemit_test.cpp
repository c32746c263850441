// Particle emission: the rate with its carried fraction, the particle cap, the emission duration and stop
// time, the owner's emission parameters and spawn hook, and the birth state of a particle on each shape.
#include <cmath>
#include <utility>

#include "particle_test_support.h"

namespace particleemit_test {

using namespace particletest;

class ParticleEmission : public Particles {};

// The whole part of rate x dt is born at once and the fraction goes into emitRemainder. When the
// fractions reach one, a single particle is born and the remainder starts again from zero. At 30 a
// second and 1/60 s each update adds 0.5, so the totals run 0, 1, 1, 2. At 3.2 a second and 1 s,
// three are born and 0.2 stays.
TEST_F(ParticleEmission, TheRateCarriesItsFractionAndDropsWhatLiesAboveOne)
{
    struct Case {
        f32              rate;
        f32              dt;
        std::vector<int> born;        // total after each update
        f32              remainder;   // after the last
    };
    const Case cases[] = {
        {3.2f, 1.0f, {3}, 0.2f},
        {30.0f, 1.0f / 60.0f, {0, 1, 1, 2}, 0.0f},
        {45.0f, 1.0f / 60.0f, {0, 1, 1, 2}, 0.0f},   // 0.75 + 0.75 gives one, the 0.5 is dropped
    };
    for (const Case& c : cases) {
        // The rate goes into the record before the emitter is made, because the emitter takes its
        // own copy into emitRate at creation.
        Set(kEmitRate, c.rate);
        ELocalEmitter* e = Emitter();
        for (size_t i = 0; i < c.born.size(); ++i) {
            EParticleSystem::UpdateEmitter(e, c.dt);
            EXPECT_EQ(e->GetParticleCount(), c.born[i]) << "rate " << c.rate << " update " << i;
        }
        EXPECT_NEAR(e->emitRemainder, c.remainder, 1e-5f) << "rate " << c.rate;
        EParticleSystem::DestroyEmitter(&e);
    }
}

// The cap binds the emission done by UpdateEmitter, not a direct Emit, which is how g gets five
// particles under a cap of three. The room is the cap less the particles alive: 10 - 8 = 2 for f,
// and 3 - 5 = -2 for g, which counts as none. The fixture's life of 10 s keeps the particles alive
// through the 1 s step.
TEST_F(ParticleEmission, TheCapHoldsTheParticlesAlive)
{
    Set(kMaxParticles, 10.0f);
    Set(kEmitRate, 5.0f);
    ELocalEmitter* e = Emitter();
    EParticleSystem::Emit(e, 10);
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_EQ(e->GetParticleCount(), 10) << "10 alive: nothing more";

    ELocalEmitter* f = Emitter();
    EParticleSystem::Emit(f, 8);
    EParticleSystem::UpdateEmitter(f, 1.0f);
    EXPECT_EQ(f->GetParticleCount(), 10) << "8 alive and 5 asked: 2";

    Set(kMaxParticles, 3.0f);
    ELocalEmitter* g = Emitter();
    EParticleSystem::Emit(g, 5);
    EParticleSystem::UpdateEmitter(g, 1.0f);
    EXPECT_EQ(g->GetParticleCount(), 5) << "more alive than the cap: none, none taken away";
}

// One call gives at most 512, so 600 is cut and the call still returns 0. The second large call
// brings the total to 1024 and empties the pool. That is above the fixture's cap of 1000, which a
// direct Emit does not look at. Zero and negative counts add nothing.
TEST_F(ParticleEmission, EmitTakesAtMost512AndWhatThePoolHas)
{
    ELocalEmitter* e = Emitter();
    EXPECT_EQ(EParticleSystem::Emit(e, 600), 0);
    EXPECT_EQ(e->GetParticleCount(), 512);
    EParticleSystem::Emit(e, 0);
    EParticleSystem::Emit(e, -4);
    EXPECT_EQ(e->GetParticleCount(), 512);
    EParticleSystem::Emit(e, 600);
    EXPECT_EQ(e->GetParticleCount(), 1024) << "the pool's 1024";
    EParticleSystem::Emit(e, 1);
    EXPECT_EQ(e->GetParticleCount(), 1024);
}

// Each half-second step is worth 2 x 0.5 = 1 particle. The duration is compared strictly, so age
// 1.0 still emits, and at age 1.5 both flags are set before the particle due in that step is born.
TEST_F(ParticleEmission, TheUpdateThatPassesTheDurationFinishesAndEmitsNothing)
{
    SetWord(kFlags, ELocalEmitter::kEmitDuration);
    Set(kEmitDuration, 1.0f);
    Set(kEmitRate, 2.0f);
    ELocalEmitter* e = Emitter();
    EParticleSystem::UpdateEmitter(e, 0.5f);
    EParticleSystem::UpdateEmitter(e, 0.5f);   // age 1.0: not past the duration
    EXPECT_EQ(e->GetParticleCount(), 2);
    EXPECT_EQ(e->flags & (ELocalEmitter::kFinished | ELocalEmitter::kEmissionStopped), 0u);
    EParticleSystem::UpdateEmitter(e, 0.5f);
    EXPECT_EQ(e->flags & (ELocalEmitter::kFinished | ELocalEmitter::kEmissionStopped),
              ELocalEmitter::kFinished | ELocalEmitter::kEmissionStopped);
    EXPECT_EQ(e->GetParticleCount(), 2);
}

std::vector<std::pair<uintptr_t, s32>> gSpawnCalls;   // the word and the particles alive at the call
// The hook receives nothing but its word, so the emitter to be counted is handed over through this
// global. It must be set before the updates; while it is null the recorded count is -1.
ELocalEmitter* gSpawning = nullptr;
void RecordSpawn(uintptr_t word) { gSpawnCalls.push_back({word, gSpawning ? gSpawning->GetParticleCount() : -1}); }

// The emitter reads its own copies of rate, cap and duration when it updates, so an owner can
// change them after creation. The hook runs once for each update that emits, not once for each
// particle: two calls cover twelve births.
TEST_F(ParticleEmission, TheOwnersEmissionParametersReplaceTheDescriptionsAndItsHookRunsBeforeEachSpawn)
{
    SetWord(kFlags, ELocalEmitter::kEmitDuration);
    Set(kEmitDuration, 1.0f);
    Set(kEmitRate, 2.0f);
    Set(kMaxParticles, 50.0f);
    ELocalEmitter* e = Emitter();
    EXPECT_EQ(e->emitRate, 2.0f) << "taken from the description";
    EXPECT_EQ(e->maxParticles, 50.0f);
    EXPECT_EQ(e->emitDuration, 1.0f);

    // The new values must give other results than the record's: ten a second instead of two, and a
    // cap of twelve instead of fifty. The first update makes 10, and the second asks for 10 more
    // but has room for 2.
    e->emitRate = 10.0f;
    e->maxParticles = 12.0f;
    e->emitDuration = -1.0f;   // emits for as long as it lives
    e->onBeforeSpawn = &RecordSpawn;
    e->spawnWord = 77;
    gSpawning = e;
    gSpawnCalls.clear();
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_EQ(e->GetParticleCount(), 10);
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_EQ(e->GetParticleCount(), 12) << "held to the owner's cap";
    EXPECT_EQ(e->flags & ELocalEmitter::kFinished, 0u) << "past the description's duration, not finished";
    ASSERT_EQ(gSpawnCalls.size(), 2u);
    EXPECT_EQ(gSpawnCalls[0], (std::pair<uintptr_t, s32>{77, 0})) << "before the first spawn";
    EXPECT_EQ(gSpawnCalls[1], (std::pair<uintptr_t, s32>{77, 10}));

    // The age stands at 2 here, so the next step reaches 3 and passes 2.5. The update after it
    // shows that a stopped emitter no longer calls the hook.
    e->emitDuration = 2.5f;
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_NE(e->flags & ELocalEmitter::kEmissionStopped, 0u) << "age 3 passes the owner's duration";
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_EQ(gSpawnCalls.size(), 2u) << "no hook while emission is stopped";
    // The global is cleared before the emitter goes, so that a later hook call cannot count
    // through a dangling pointer.
    gSpawning = nullptr;
    EParticleSystem::DestroyEmitter(&e);
}

std::vector<uintptr_t> gStopped;
void RecordStop(uintptr_t word) { gStopped.push_back(word); }

TEST_F(ParticleEmission, TheStopTimeDeactivatesOnceAndTheEmitterNoLongerAges)
{
    SetWord(kFlags, ELocalEmitter::kStopTime);
    Set(kStopTime, 1.0f);
    ELocalEmitter* e = Emitter();
    e->onStop = &RecordStop;
    e->stopWord = 77;
    gStopped.clear();
    EParticleSystem::UpdateEmitter(e, 1.0f);
    EXPECT_TRUE(gStopped.empty());
    EParticleSystem::UpdateEmitter(e, 0.5f);
    EXPECT_EQ(gStopped, std::vector<uintptr_t>{77});
    EXPECT_EQ(e->flags & ELocalEmitter::kActive, 0u);
    EParticleSystem::UpdateEmitter(e, 0.5f);
    EXPECT_FLOAT_EQ(e->age, 1.5f);
    EXPECT_EQ(gStopped.size(), 1u);
}

// The counter goes up by one per update, whatever the step length, and after reaching the interval
// of 3 it returns to 1, not 0. Gravity is set after the emitter was made, so the copy it holds can
// only have come from an update.
TEST_F(ParticleEmission, TheUpdateCopiesGravityAndCountsTurbulenceRound)
{
    Set(kTurbulenceInterval, 3.0f);
    ELocalEmitter* e = Emitter();
    EParticleSystem::SetGravity(1.0f, 2.0f, 3.0f);
    std::vector<f32> counter;
    for (int i = 0; i < 5; ++i) {
        EParticleSystem::UpdateEmitter(e, 0.1f);
        counter.push_back(e->turbulenceCounter);
    }
    EXPECT_EQ(counter, (std::vector<f32>{1, 2, 3, 1, 2}));
    EXPECT_EQ(std::vector<f32>(e->gravity, e->gravity + 3), (std::vector<f32>{1, 2, 3}));
}

// The first draw, 0.5, is used four times: frame 0.5 x 4 = 2, speed 1 + 0.5 x 2 = 2, spin 0 and
// life 1 + 0.5 x 4 = 3. The next two place the particle, x = 0.5 and z = -1. The last two draws
// are not zero, yet the direction stays straight up because the spread is 0.
TEST_F(ParticleEmission, PlaneWithoutSpreadStartsStraightUpAndOneDrawSetsSpeedSpinLifeAndFrame)
{
    SetWord(kFlags, ELocalEmitter::kRandomFrame);
    SetWord(kFrameCount, 4);
    Set(kShapeA, 2.0f);
    Set(kShapeB, 4.0f);
    Set(kSpeedMin, 1.0f);
    Set(kSpeedMax, 3.0f);
    Set(kSpinRange, 2.0f);
    Set(kLifeMin, 1.0f);
    Set(kLifeMax, 5.0f);
    Draws({0.5f, 0.75f, 0.25f, 0.125f, 0.375f});
    ELocalEmitter* e = Emitter();
    EParticleSystem::Emit(e, 1);
    EParticle* p = First(e);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->frame, 2.0f);                         // 0.5 x 4
    EXPECT_FLOAT_EQ(p->position[0], 0.75f * 2 - 1.0f);       // a . A - A / 2
    EXPECT_FLOAT_EQ(p->position[1], 0.0f);
    EXPECT_FLOAT_EQ(p->position[2], 0.25f * 4 - 2.0f);
    EXPECT_FLOAT_EQ(p->velocity[0], 0.0f);
    EXPECT_FLOAT_EQ(p->velocity[1], 2.0f);                   // 1 + 0.5 x 2, straight along +y
    EXPECT_FLOAT_EQ(p->velocity[2], 0.0f);
    EXPECT_FLOAT_EQ(p->spin, 0.0f);                          // 0.5 x 2 x 2 - 2
    EXPECT_FLOAT_EQ(p->life, 3.0f);
    EXPECT_FLOAT_EQ(p->age, 0.0f);
    // Both stored earlier positions start out equal to the birth position.
    EXPECT_EQ(std::vector<f32>(p->previous, p->previous + 3), std::vector<f32>(p->position, p->position + 3));
    EXPECT_EQ(std::vector<f32>(p->previous2, p->previous2 + 3), std::vector<f32>(p->position, p->position + 3));
}

// The direction before scaling is x = 10 from the spread, y = 10 and z = 0, which normalises to
// (0.7071, 0.7071, 0). With kNoSpreadX the x term is dropped and (0, 10, 0) normalises to straight
// up. Both speed bounds are 1, so the velocity equals the unit direction.
TEST_F(ParticleEmission, PlaneSpreadTiltsTheDirectionAndTheFlagsDropItsTerms)
{
    Set(kSpread, 10.0f);
    Set(kSpeedMin, 1.0f);
    Set(kSpeedMax, 1.0f);
    const f32 k = 1.0f / std::sqrt(2.0f);
    struct Case {
        u32 flags;
        f32 x, y, z;
    };
    // Angle 0, offset 10: (10, 10, 0).
    for (const Case& c : {Case{0, k, k, 0.0f}, Case{ELocalEmitter::kNoSpreadX, 0.0f, 1.0f, 0.0f}}) {
        SetWord(kFlags, c.flags);
        // The fourth draw is the angle and the fifth the share of the spread. 1 - 2^-23 is the
        // largest draw there is: WordFor(1.0f) would start from 2.0f, whose mantissa bits are
        // zero, and so draw 0.
        Draws({0.0f, 0.5f, 0.5f, 0.0f, 1.0f - 1.0f / 8388608.0f});
        ELocalEmitter* e = Emitter();
        EParticleSystem::Emit(e, 1);
        EParticle* p = First(e);
        EXPECT_NEAR(p->velocity[0], c.x, 1e-5f) << c.flags;
        EXPECT_NEAR(p->velocity[1], c.y, 1e-5f) << c.flags;
        EXPECT_NEAR(p->velocity[2], c.z, 1e-5f) << c.flags;
        EParticleSystem::DestroyEmitter(&e);
    }
}

// With the third size left at 0, the plane gives the local position (x, 0, 0) with x close to 1,
// and the direction (0, 1, 0). The matrix turns these to (0, x, 0) and (-1, 0, 0). Local space
// leaves out the translation alone; the turn is applied in both cases.
TEST_F(ParticleEmission, LocalSpaceLeavesTheTranslationOutAndTheMatrixTurnsPositionAndVelocity)
{
    Set(kShapeA, 2.0f);
    Set(kSpeedMin, 1.0f);
    Set(kSpeedMax, 1.0f);
    // Rows: x -> y, y -> -x, z -> z; translation (10, 20, 30).
    const f32 matrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    for (bool local : {false, true}) {
        Draws({0.0f, 1.0f - 1.0f / 8388608.0f, 0.5f, 0.0f, 0.0f});
        ELocalEmitter* e = Emitter(matrix);
        // The flag has to be set before Emit, since the position is worked out once, at birth.
        e->SetFlags(ELocalEmitter::kLocalSpace, local);
        EParticleSystem::Emit(e, 1);
        EParticle* p = First(e);
        const f32 x = (1.0f - 1.0f / 8388608.0f) * 2.0f - 1.0f;   // the plane's local x
        const f32 base[3] = {local ? 0.0f : 10.0f, local ? 0.0f : 20.0f, local ? 0.0f : 30.0f};
        EXPECT_NEAR(p->position[0], base[0], 1e-5f);
        EXPECT_NEAR(p->position[1], base[1] + x, 1e-5f);
        EXPECT_NEAR(p->position[2], base[2], 1e-5f);
        EXPECT_NEAR(p->velocity[0], -1.0f, 1e-6f) << "local +y turned to -x";
        EXPECT_NEAR(p->velocity[1], 0.0f, 1e-6f);
        e->matrix[12] = 500.0f;   // a particle does not follow the emitter after its birth
        EXPECT_NEAR(p->position[0], base[0], 1e-5f);
        EParticleSystem::DestroyEmitter(&e);
    }
}

TEST_F(ParticleEmission, ZeroLifeGivesHalfTheMaximumAndPickedFramesFollowTheWeights)
{
    Set(kLifeMin, 0.0f);
    Set(kLifeMax, 0.0f);
    ELocalEmitter* e = Emitter();
    EParticleSystem::Emit(e, 1);
    EXPECT_FLOAT_EQ(First(e)->life, 0.0f);

    // The weights 20, 30 and 50 give running shares of 0.2, 0.5 and 1.0. A draw equal to a share
    // belongs to the next entry: 0.2 picks frame 1 and 0.49 still does, while 0.5 picks frame 2.
    SetWord(kEntryCount, 3);
    for (u32 i = 0; i < 3; ++i)
        EBE::WriteF32(record.data() + kEntries + 132 * i + 32, i == 0 ? 20.0f : i == 1 ? 30.0f : 50.0f);
    const RParticleData desc(record.data());
    ASSERT_FLOAT_EQ(desc.EntryWeight(1), 30.0f) << "the weight word of an entry";
    EParticle p{};
    for (auto [r, frame] : {std::pair{0.1f, 0.0f}, {0.2f, 1.0f}, {0.49f, 1.0f}, {0.5f, 2.0f}, {0.99f, 2.0f}}) {
        // The frame is set to 9, which no entry gives, so a call that leaves it unwritten shows
        // up.
        p.frame = 9.0f;
        EParticleSystem::PickWeightedFrame(&p, desc, r);
        EXPECT_FLOAT_EQ(p.frame, frame) << r;
    }
    // Without entries the frame is still written. It held 2 from the last draw and must come back
    // as 0.
    SetWord(kEntryCount, 0);
    EParticleSystem::PickWeightedFrame(&p, RParticleData(record.data()), 0.5f);
    EXPECT_FLOAT_EQ(p.frame, 0.0f);
}

// The shape functions are called directly, so the draws serve the shape alone and the cursor tells
// how many it used: two for the ellipsoid, four for the cone and two for the cylinder. The count
// starts at zero in each case because Draws fills the table anew.
TEST_F(ParticleEmission, ShapesPlaceParticlesOnTheirSurfaces)
{
    Set(kShapeA, 2.0f);
    Set(kShapeB, 4.0f);
    struct Case {
        u32              kind;
        std::vector<f32> draws;
        f32              position[3];
        f32              direction[3];
    };
    const f32 r2 = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        // ellipsoid: u = 0, t = pi/2: (A, 0, 0), outward
        {1, {0.0f, 0.25f}, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        // cone: h = B/2, t = 0: radius A/2, direction straight up without spread
        {2, {0.5f, 0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        // cylinder: h = B/2 = 2 = A, t = 0: (2, 2, 0), tilted upward
        {3, {0.5f, 0.0f}, {2.0f, 2.0f, 0.0f}, {r2, r2, 0.0f}},
    };
    using Shape = void (*)(ELocalEmitter*, f32*, f32*);
    // The table is indexed by the stored shape kind. Kind 0 has no entry, and no case here uses
    // it.
    const Shape shapes[] = {nullptr, &EParticleSystem::ShapeEllipsoid, &EParticleSystem::ShapeCone,
                            &EParticleSystem::ShapeCylinder};
    for (const Case& c : cases) {
        SetWord(kShapeKind, c.kind);
        ELocalEmitter* e = Emitter();
        // The table is filled after the emitter is made, so the shape's first draw is the first
        // value of the case.
        Draws(c.draws);
        f32 position[4] = {}, direction[4] = {};
        shapes[c.kind](e, position, direction);
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(position[i], c.position[i], 1e-5f) << "kind " << c.kind << " axis " << i;
            EXPECT_NEAR(direction[i], c.direction[i], 1e-5f) << "kind " << c.kind << " axis " << i;
        }
        EXPECT_FLOAT_EQ(direction[3], 1.0f);
        EXPECT_EQ(EParticleManager::Get()->GetRandom().GetCursor(), c.draws.size()) << "draws of kind " << c.kind;
        EParticleSystem::DestroyEmitter(&e);
    }
}

// The hook is a plain function pointer and cannot capture, so the test passes the position through
// this global.
f32 gShaped[3];
void OwnShape(ELocalEmitter*, f32* position, f32* direction)
{
    position[0] = gShaped[0];
    position[1] = gShaped[1];
    position[2] = gShaped[2];
    direction[1] = 1.0f;
}

// Kind 7 matches no built-in shape. Without an onShape hook the particle already taken for it must
// go back, otherwise the pool would lose one at each attempt. With the hook, the same kind gives
// live particles at the position the hook writes.
TEST_F(ParticleEmission, AnUnknownShapeUsesTheOwnersOrIsNotBorn)
{
    SetWord(kShapeKind, 7);
    ELocalEmitter* bare = Emitter();
    // The number of particles in use is noted before the emission, so the comparison does not
    // depend on what else holds particles.
    const u32 out = EParticleSystem::GetParticlePool()->GetOutCount();
    EParticleSystem::Emit(bare, 3);
    EXPECT_EQ(bare->GetParticleCount(), 0);
    EXPECT_EQ(EParticleSystem::GetParticlePool()->GetOutCount(), out) << "every particle back in the pool";

    ELocalEmitter* owned = Emitter();
    owned->onShape = &OwnShape;
    gShaped[0] = 4.0f;
    gShaped[1] = 5.0f;
    gShaped[2] = 6.0f;
    EParticleSystem::Emit(owned, 2);
    ASSERT_EQ(owned->GetParticleCount(), 2);
    EXPECT_EQ(std::vector<f32>(First(owned)->position, First(owned)->position + 3), (std::vector<f32>{4, 5, 6}));
}

} // namespace particleemit_test
