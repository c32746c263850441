/*
 * Takes emitters that keep their particles in pooled packets through their whole life: set-up from
 * a payload edited field by field, updates, drawing into a recording device, and deletion by the
 * manager. The live particles form a ring over the packets, 16 to a packet, which liveCount,
 * oldest and retired describe. A new emitter is empty, so a test that looks at particles first
 * calls Update or Spawn. Unless a test changes them, the payload's values give bursts of four and
 * room for 32. Destroyed emitters leave the manager's list at once but are deleted some updates
 * later.
 */
#include <cmath>

#include "emitter_test_support.h"
#include "graphics/e_shaderpass.h"
#include "text/e_crc.h"

using namespace emittertest;

namespace particleemitter_test {

constexpr f32 kPi = 3.14159265f;

// ---- Packets and the pool ----------------------------------------------------------------------------

TEST_F(Emitters, ThePacketPoolHolds278PacketsOf736BytesAndHandsThemOut)
{
    // The fixture has already made the pool, so a further CreatePool call must hand back the same
    // one. The packet taken here is given back to leave the pool full.
    EPool* pool = EParticlePackets::GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlockSize(), 736u);
    EXPECT_EQ(pool->GetBlockCount(), 278u);
    EXPECT_EQ(EParticlePackets::GetCount(), 278u);
    EXPECT_EQ(EParticlePackets::CreatePool(), pool) << "made once a run";
    EParticlePacket* packet = EParticlePackets::Take();
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(pool->Contains(packet));
    EParticlePackets::Give(packet);
}

// Room is given in whole packets of 16. Twenty particles need two packets and so have room for 32,
// and forty need three and have room for 48. SetCapacity rounds in the same way and brings the
// larger emitter down from three packets to two.
TEST_F(Emitters, TwentyParticlesTakeTwoPacketsAlsoThroughSetCapacity)
{
    EParticleEmitter* e = Make(Payload().Short(kMaxParticles, 20));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->packetCount, 2);
    EXPECT_EQ(e->capacity, 32);
    EParticleEmitter* big = Make(Payload().Short(kMaxParticles, 40));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->capacity, 48);
    EXPECT_EQ(big->SetCapacity(20), 1);
    EXPECT_EQ(big->packetCount, 2);
    EXPECT_EQ(big->capacity, 32);
}

// The emitter asks for two packets, gets the only one there is, and carries on with room for 16,
// so its burst of 20 is cut to 16. The next emitter gets no packet at all: its creation fails and
// it is not added to the manager.
TEST_F(Emitters, AShortPoolGivesFewerPacketsAndAnEmptyOneFailsTheSetUp)
{
    UseSmallPool(1);
    EParticleEmitter* e = Make(Payload().Short(kMaxParticles, 20).Short(kBurstCount, 20));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->packetCount, 1);
    EXPECT_EQ(e->capacity, 16);
    e->Update(0.05f);
    EXPECT_EQ(e->liveCount, 16) << "the burst is cut to the free room";
    EXPECT_EQ(e->emitted, 16);
    EXPECT_EQ(Make(Payload()), nullptr) << "no packet left";
    EXPECT_EQ(manager->GetEmitterCount(), 1u);
}

// The first emitter takes both packets, which makes the second fail. DestroyEmitter alone does not
// free them, because the emitter is deleted in the third update after the call, hence the three
// updates before the new attempt.
TEST_F(Emitters, ADestroyedEmittersPacketsGoBackToThePool)
{
    UseSmallPool(2);
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(Make(Payload()), nullptr);
    manager->DestroyEmitter(e);
    for (int i = 0; i < 3; ++i)
        manager->Update(0.02f);
    EParticleEmitter* again = Make(Payload());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->packetCount, 2);
}

// Each channel takes five bits, with red lowest, and 1.0 is stored as 16, so white is 16 + (16 <<
// 5) + (16 << 10) = 0x4210. A multiplier of 2.5 would be 40 and is held at 31. A negative one is
// held at 0, and the last argument sets the top bit.
TEST_F(Emitters, TheDefaultTintPacksTo4210AndLargeMultipliersStayInTheirChannel)
{
    EXPECT_EQ(EPackParticleTint(1, 1, 1, false), 0x4210);
    EXPECT_EQ(EPackParticleTint(2.5f, 0, 1, false), 0x401F) << "red held at 31, not spilt into green";
    EXPECT_EQ(EPackParticleTint(0.5f, -1.0f, 1, true), 0xC008);
    EParticleEmitter* e = Make(Payload().Short(kBurstCount, 2));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    ASSERT_EQ(e->liveCount, 2);
    EXPECT_EQ(e->PacketOf(0)->tint[0], 0x4210);
    EXPECT_EQ(e->PacketOf(1)->tint[1], 0x4210);
}

// ---- Table sine and cosine ---------------------------------------------------------------------------

TEST(ParticleTables, TheTableSineAndCosineFollowTheirQuadrants)
{
    // Both outputs start at 5, a value neither function can give, so one that is not written is
    // noticed.
    f32 s = 5, c = 5;
    EFastSinCos(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    // The angles fall in all four quadrants, and include negative ones and one beyond a full turn,
    // 7.1. The tolerance is that of a table and not of the library functions.
    const f32 angles[] = {-3 * kPi / 4, 0.3f, 1.2f, 2.0f, 3.5f, 5.0f, -0.7f, -2.9f, 7.1f};
    for (f32 a : angles) {
        EFastSinCos(a, &s, &c);
        EXPECT_NEAR(s, std::sin(a), 2e-3) << a;
        EXPECT_NEAR(c, std::cos(a), 2e-3) << a;
    }
    EFastSinCos(-3 * kPi / 4, &s, &c);
    EXPECT_NEAR(s, -0.7071f, 1e-3);
    EXPECT_NEAR(c, -0.7071f, 1e-3);
}

TEST(ParticleTables, TheQuadAngleGivesAxisPairsAtQuarterTurns)
{
    f32 c, s;
    EParticleBatch::QuadCorners(0.0f, &c, &s);
    EXPECT_NEAR(c, 1.0f, 1e-6);
    EXPECT_NEAR(s, 0.0f, 1e-6);
    EParticleBatch::QuadCorners(kPi / 2, &c, &s);
    EXPECT_NEAR(c, 0.0f, 1e-6);
    EXPECT_NEAR(s, 1.0f, 1e-6);
    EParticleBatch::QuadCorners(kPi, &c, &s);
    EXPECT_NEAR(c, -1.0f, 1e-6);
    EXPECT_NEAR(s, 0.0f, 1e-6);
    // The value at an eighth of a turn is this function's own, a little above the true cosine of
    // 0.7071. It is pinned so that replacing the calculation with an exact cosine would be
    // noticed.
    EParticleBatch::QuadCorners(kPi / 4, &c, &s);   // halfway: the corner pair of a diamond
    EXPECT_NEAR(c, 0.7125676f, 1e-5);
    EXPECT_NEAR(s, 0.7125676f, 1e-5);
}

TEST(ParticleTables, TheRotationFromAnglesIsARotation)
{
    EMatrix4 m;
    EMatrix4::SetIdentity(m);
    // This is a marker in an element that the call must not write. The identity is set first,
    // because the call fills the upper rows only.
    m.m[15] = 7.0f;
    EMatrixFromAngles(m, 0.4f, -0.9f, 1.3f);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m.At(r, 3), 0.0f);
        for (int q = 0; q < 3; ++q) {
            // The rows must have length one and stand at right angles to each other. The tolerance
            // is wide because the sines and cosines come from the table.
            const f32 dot = m.At(r, 0) * m.At(q, 0) + m.At(r, 1) * m.At(q, 1) + m.At(r, 2) * m.At(q, 2);
            EXPECT_NEAR(dot, r == q ? 1.0f : 0.0f, 5e-3) << r << q;
        }
    }
    EXPECT_EQ(m.m[15], 7.0f) << "the fourth row is left alone";
    // The products above would accept other rotations as well. This element ties the second angle
    // to its place and sign.
    EXPECT_NEAR(m.At(2, 1), -std::sin(-0.9f), 2e-3);
}

// ---- Drawing -----------------------------------------------------------------------------------------

struct BatchCase {
    s16 particles;
    // Vertex counts of the draws, in the order the device receives them.
    std::vector<u32> flushes;
};

TEST_F(Emitters, VisibleParticlesGoOutInBatchesOf256Vertices)
{
    // A particle takes four vertices, so a batch holds 64 of them. 65 particles make 260 vertices,
    // sent as 256 and 4. Exactly 64 fill one batch, and no empty draw may follow it.
    const BatchCase cases[] = {{65, {256, 4}}, {64, {256}}, {3, {12}}};
    for (const BatchCase& c : cases) {
        // The room is raised to 80 so that the burst of 65 fits, and the budget equals the burst
        // so that no second burst adds to the count.
        EParticleEmitter* e = Make(Payload().Short(kMaxParticles, 80).Short(kBurstCount, c.particles)
                                       .Short(kBudget, c.particles));
        ASSERT_NE(e, nullptr);
        e->Update(0.05f);
        ASSERT_EQ(e->liveCount, c.particles);
        QuadDevice device;
        e->Draw(&device);
        std::vector<u32> counts;
        for (const auto& d : device.draws)
            counts.push_back(d.count);
        EXPECT_EQ(counts, c.flushes) << c.particles;
        manager->DestroyEmitter(e);
    }
}

// Each cause is tried while the others are out of the way: the camera is put back and one draw is
// seen before the texture goes, and the texture is back before opacity 0 is tried. The faint
// emitter has four live particles, so its empty result comes from their alpha: 4 doubled is 8,
// below the limit of 10.
TEST_F(Emitters, NothingIsDrawnWithoutVisibleParticlesACameraOrATexture)
{
    EParticleEmitter* faint = Make(Payload().Look(kColourStart + 12, 4.0f));   // doubled alpha below 10
    EParticleEmitter* plain = Make(Payload());
    ASSERT_NE(faint, nullptr);
    ASSERT_NE(plain, nullptr);
    faint->Update(0.05f);
    plain->Update(0.05f);
    ASSERT_EQ(faint->liveCount, 4);
    QuadDevice device;
    faint->Draw(&device);
    EXPECT_TRUE(device.draws.empty());
    ECamera::SetCurrentView(nullptr);
    plain->Draw(&device);
    EXPECT_TRUE(device.draws.empty()) << "no current camera";
    ECamera::SetCurrentView(&camera);
    plain->Draw(&device);
    EXPECT_EQ(device.draws.size(), 1u);
    texture->DestroyPlatformTexture();
    device.draws.clear();
    plain->Draw(&device);
    EXPECT_TRUE(device.draws.empty()) << "no texture loaded";
    plain->opacity = 0.0f;
    texture->SetPlatformTexture(new EGXTextureRGBA8());
    plain->Draw(&device);
    EXPECT_TRUE(device.draws.empty()) << "opacity 0";
}

TEST_F(Emitters, AParticleAtAngleZeroIsAnAxisAlignedSquareWithItsColour)
{
    // Start angle pi: the drawn angle is pi - pi = 0. Size 1, at the emitter's origin moved to (10, 20, 0).
    EParticleEmitter* e = Make(Payload().Param(kStartAngle, kPi).Short(kBurstCount, 1).Short(kBudget, 1)
                                   .Look(kColourStart, 300.0f).Look(kColourStart + 4, 64.0f)
                                   .Look(kColourStart + 8, 0.0f));
    ASSERT_NE(e, nullptr);
    // The transform and the combined matrix are both brought up to date before the update that
    // makes the particle, so it is drawn around (10, 20, 0).
    EMatrix4 at;
    EMatrix4::SetIdentity(at);
    at.m[12] = 10.0f;
    at.m[13] = 20.0f;
    e->SetTransform(at);
    e->UpdateCombinedMatrix();
    e->Update(0.05f);
    QuadDevice device;
    e->Draw(&device);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& d = device.draws[0];
    ASSERT_EQ(d.count, 4u);
    // The factor is the largest float below 1, so the half size comes out just under 0.5.
    const f32 h = 0.5f * 0.99999994f;
    const f32 corners[4][2] = {{h, h}, {h, -h}, {-h, -h}, {-h, h}};
    // The u coordinate runs against x: the two corners on the +x side have u = 0 and those on the
    // -x side have u = 1.
    const f32 uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (u32 v = 0; v < 4; ++v) {
        EXPECT_NEAR(d.positions[4 * v + 0], 10.0f + corners[v][0], 1e-5) << v;
        EXPECT_NEAR(d.positions[4 * v + 1], 20.0f + corners[v][1], 1e-5) << v;
        EXPECT_NEAR(d.positions[4 * v + 2], 0.0f, 1e-5) << v;
        EXPECT_EQ(d.uvs[2 * v], uvs[v][0]) << v;
        EXPECT_EQ(d.uvs[2 * v + 1], uvs[v][1]) << v;
        // Red held at 255 by the clamp, alpha 127.5 doubled to 255.
        EXPECT_EQ(d.colours[4 * v + 0], 255) << v;
        EXPECT_EQ(d.colours[4 * v + 1], 64) << v;
        EXPECT_EQ(d.colours[4 * v + 2], 0) << v;
        EXPECT_EQ(d.colours[4 * v + 3], 255) << v;
    }
}

TEST_F(Emitters, TheTextureFrameFollowsTheAge)
{
    EParticleEmitter* e = Make(Payload().Short(kBurstCount, 1).Short(kBudget, 1).Look(kUFrames, 4.0f)
                                   .Look(kURate, 1.0f).Look(kUFrameWidth, 0.25f));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    ASSERT_EQ(e->liveCount, 1);
    // The age is written directly, and the frame is worked out from it when drawing. With a rate
    // of 1 and four frames, 0.3 x 1 x 4 = 1.2 lies in frame 1, which spans 0.25 to 0.5.
    e->PacketOf(0)->age[0] = 0.3f;
    QuadDevice device;
    e->Draw(&device);
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& uv = device.draws[0].uvs;
    EXPECT_FLOAT_EQ(uv[0], 0.25f) << "frame 1 starts at one frame width";
    // Index 4 is the u of the third vertex, the corner opposite the first, so the two together
    // give the width of the frame.
    EXPECT_FLOAT_EQ(uv[4], 0.5f) << "and ends at two";
    EXPECT_EQ(uv[1], 1.0f);
    EXPECT_EQ(uv[3], 0.0f);
}

// Size and colour are worked out from the age at each draw, so changing the age between draws is
// enough. At 0.5 s green has risen by 50 to 178. At 3 s the size would be 1 + 2 x 3 = 7 and is
// held at 4, and green is held at 255.
TEST_F(Emitters, SizeGrowsToItsLimitAndColourChangesWithAge)
{
    EParticleEmitter* e = Make(Payload().Short(kBurstCount, 1).Short(kBudget, 1).Look(kGrowth, 2.0f)
                                   .Look(kColourRate + 4, 100.0f).Param(kStartAngle, kPi));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    const f32 ages[] = {0.5f, 3.0f};
    const f32 sizes[] = {2.0f, 4.0f};   // 1 + 2 x 0.5, then held at the maximum 4
    const u8 greens[] = {178, 255};
    for (int i = 0; i < 2; ++i) {
        e->PacketOf(0)->age[0] = ages[i];
        QuadDevice device;
        e->Draw(&device);
        ASSERT_EQ(device.draws.size(), 1u);
        const auto& p = device.draws[0].positions;
        // Elements 0 and 8 are the x of the first and third vertices, at opposite corners. Their
        // difference is the width only because the start angle pi makes the drawn angle 0.
        EXPECT_NEAR(p[0] - p[8], sizes[i] * 0.99999994f, 1e-5) << ages[i];
        EXPECT_EQ(device.draws[0].colours[1], greens[i]) << ages[i];
    }
}

// ---- Emission ------------------------------------------------------------------------------------------

TEST_F(Emitters, ABudgetStopsEmissionOnlyOnceItIsReached)
{
    // The budget is looked at before a burst and does not shorten it. At 8 of 10 a full burst of
    // four still goes out and makes 12, and after that no more follow.
    EParticleEmitter* e = Make(Payload().Short(kBudget, 10));
    ASSERT_NE(e, nullptr);
    const s32 expected[] = {4, 8, 12, 12, 12};
    for (s32 want : expected) {
        e->Update(0.05f);
        EXPECT_EQ(e->emitted, want);
    }
    EXPECT_EQ(e->liveCount, 12);
}

// A step of 0.1 s gives two bursts of four, and the step of 0.05 s that follows gives one, so the
// total goes from 8 to 12.
TEST_F(Emitters, ALongStepAllowsTwoBursts)
{
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    e->Update(0.1f);
    EXPECT_EQ(e->emitted, 8);
    e->Update(0.05f);
    EXPECT_EQ(e->emitted, 12) << "one burst for a short step";
}

TEST_F(Emitters, ANegativeIntervalWithALifetimeIsOneBurstThenEmissionIsOver)
{
    // The negative interval is recognised during set-up, before any update: the single-shot flag
    // is already there. The first step sends the burst and ends emission, so the later steps leave
    // the total at 4.
    EParticleEmitter* e = Make(Payload().Param(kBurstInterval, -1.0f));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->stateFlags & EmitterState::kSingleShot);
    e->Update(0.02f);
    EXPECT_EQ(e->emitted, 4);
    EXPECT_TRUE(e->stateFlags & EmitterState::kEmissionOver);
    for (int i = 0; i < 5; ++i)
        e->Update(0.05f);
    EXPECT_EQ(e->emitted, 4);
}

TEST_F(Emitters, NoEmissionControlSpawnsNothing)
{
    REffectsEmitter* res = Resource(Payload());
    // The emitter is built by hand because the flag must be in place before Setup runs, and the
    // manager's own creation call does both in one go. Adding it afterwards lets the manager step
    // it like the others.
    EParticleEmitter* e = new EParticleEmitter();
    e->controlFlags |= EmitterControl::kNoEmission;
    ASSERT_EQ(e->Setup(res), 1);
    manager->AddEmitter(e);
    EXPECT_EQ(e->interval, 1.0f);
    for (int i = 0; i < 5; ++i)
        manager->Update(0.5f);
    EXPECT_EQ(e->emitted, 0);
    EXPECT_EQ(e->liveCount, 0);
    EXPECT_TRUE(e->stateFlags & EmitterState::kEmissionOver);
}

// Spawn returns the number it really made, and callers must not assume they got what they asked
// for. Of 40 only 32 fit. A full ring, zero or a negative count gives 0 and leaves emitted as it
// was.
TEST_F(Emitters, SpawningIntoAFullRingAnswersZeroAndCountsNothing)
{
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Spawn(40, 0.0f), 32) << "cut to the ring";
    EXPECT_EQ(e->Spawn(4, 0.0f), 0);
    EXPECT_EQ(e->liveCount, 32);
    EXPECT_EQ(e->emitted, 32);
    EXPECT_EQ(e->Spawn(0, 0.0f), 0);
    EXPECT_EQ(e->Spawn(-3, 0.0f), 0);
}

// Without room for a single particle the set-up fails and there is no emitter. A negative burst
// count is accepted, but each burst makes nothing.
TEST_F(Emitters, NegativeOrMissingCountsMakeNoParticles)
{
    EXPECT_EQ(Make(Payload().Short(kMaxParticles, 0)), nullptr);
    EXPECT_EQ(Make(Payload().Short(kMaxParticles, -5)), nullptr);
    EParticleEmitter* e = Make(Payload().Short(kBurstCount, -6));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    EXPECT_EQ(e->emitted, 0);
    EXPECT_EQ(e->liveCount, 0);
}

TEST_F(Emitters, ParticlesRetireFromTheOldestEndAtTheirLifetime)
{
    EParticleEmitter* e = Make(Payload().Param(kParticleLife, 0.12f));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);   // born 4 (age 0)
    e->Update(0.05f);   // 4 more; the first at 0.05
    e->Update(0.05f);   // the first at 0.10
    EXPECT_EQ(e->liveCount, 12);
    // The first four are now at 0.15 s, past 0.12, while four new ones are born: 16 made less 4
    // retired leaves 12.
    e->Update(0.05f);   // the first pass 0.12 and retire
    EXPECT_EQ(e->retired, 4);
    // Retiring moves the start of the ring forward and does not shift the particles. The oldest
    // live one is therefore still in slot 4, and the next line finds it there, two steps old.
    EXPECT_EQ(e->oldest, 4);
    EXPECT_EQ(e->liveCount, 12);
    EXPECT_FLOAT_EQ(e->PacketOf(4)->age[4], 0.1f);
}

// A negative life means that particles do not age out, and such an emitter would wait for ever for
// its last one. It finishes at once when stopped, as does one with a life above 60 s. Exactly 60 s
// still waits for its particles to run out.
TEST_F(Emitters, StopFinishesAtOnceForEndlessOrLongLives)
{
    const struct {
        f32  life;
        bool finished;
    } cases[] = {{-1.0f, true}, {61.0f, true}, {60.0f, false}, {2.0f, false}};
    for (const auto& c : cases) {
        EParticleEmitter* e = Make(Payload().Param(kParticleLife, c.life).Short(kBudget, 20));
        ASSERT_NE(e, nullptr);
        e->Update(0.05f);
        e->Stop();
        EXPECT_EQ((e->controlFlags & EmitterControl::kFinished) != 0, c.finished) << c.life;
        EXPECT_TRUE(e->controlFlags & EmitterControl::kStopped);
        // Four were really made. Stop raises the count to the budget of 20, so emitted is no
        // longer the number of births after a stop.
        EXPECT_EQ(e->emitted, 20) << "the budget counts as spent";
    }
}

// The updates add up to 50 s, and the budget of one burst keeps the count at four. A negative life
// is never compared with the age, so none of them retires.
TEST_F(Emitters, ANeverAgeingParticleOutlivesItsEmitter)
{
    EParticleEmitter* e = Make(Payload().Param(kParticleLife, -1.0f).Short(kBudget, 4));
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 100; ++i)
        e->Update(0.5f);
    EXPECT_EQ(e->liveCount, 4);
    EXPECT_EQ(e->retired, 0);
}

// The lifetime is raised to a whole number of periods: 2.3 / 0.5 = 4.6, rounded up to 5, gives
// 2.5. The payload carries the frequency, 2, next to the period, 0.5, and the two must agree.
TEST_F(Emitters, TheQuantisedLifetimeRoundsUpToItsPeriod)
{
    EParticleEmitter* e = Make(Payload().Param(kParticleLife, 2.3f).Param(kLifePeriod, 0.5f)
                                   .Param(kLifeFrequency, 2.0f).Word(kBehaviourFlags, EmitterBehaviour::kQuantisedLife)
                                   .Short(kBudget, 1).Short(kBurstCount, 1));
    ASSERT_NE(e, nullptr);
    EParticleRecord record{};
    EXPECT_FLOAT_EQ(e->ParticleLifetime(record), 2.5f);
    e->Update(0.05f);
    // The age is set close to the end to save many steps. One step takes it to 2.45, past the
    // plain life of 2.3 but still alive, and the next to 2.55, where it retires.
    e->PacketOf(0)->age[0] = 2.4f;
    e->Update(0.05f);
    EXPECT_EQ(e->liveCount, 1) << "2.45 is within the quantised 2.5";
    e->Update(0.1f);
    EXPECT_EQ(e->liveCount, 0);
}

// Two things must hold before an emitter is done: its emission is over and its ring is empty. The
// first update spends the whole budget but leaves four particles alive. The second retires them at
// 0.05 s and sets the flags in the same call.
TEST_F(Emitters, TheEmitterFinishesWhenItsLastParticleRetires)
{
    EParticleEmitter* e = Make(Payload().Param(kParticleLife, 0.01f).Short(kBudget, 4));
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    EXPECT_FALSE(e->controlFlags & EmitterControl::kFinished);
    e->Update(0.05f);
    EXPECT_EQ(e->liveCount, 0);
    EXPECT_TRUE(e->stateFlags & EmitterState::kDone);
    EXPECT_TRUE(e->stateFlags & EmitterState::kFinishedMark);
    EXPECT_TRUE(e->controlFlags & EmitterControl::kFinished);
    EXPECT_FALSE(e->controlFlags & EmitterControl::kDestroyRequest) << "only with destroy-when-finished";
}

// ---- The shader pass -----------------------------------------------------------------------------------

TEST_F(Emitters, TheAlphaThresholdIsRaisedToFiveAndWrittenBack)
{
    // The two cases of 5 and below pin the limit: 3 is raised and 5 itself stays.
    const struct {
        u8 stored, used;
    } cases[] = {{0, 5}, {3, 5}, {5, 5}, {200, 200}};
    for (const auto& c : cases) {
        REffectsEmitter* res = Resource(Payload().Byte(kAlphaThreshold, c.stored));
        EParticleEmitter* e = manager->CreateEmitter(res);
        ASSERT_NE(e, nullptr);
        EMaterialState desc;
        e->DescribePass(desc);
        EXPECT_FLOAT_EQ(desc.Stages[0].AlphaTestThreshold, f32(c.used) / 255.0f) << int(c.stored);
        // The raised value is written into the resource's own block, so whatever reads that
        // resource later sees it as well. The check has to come after DescribePass, which does the
        // writing.
        EXPECT_EQ(res->GetBlock()[144 + kAlphaThreshold], c.used) << int(c.stored);
        EXPECT_EQ(desc.Stages[0].Texture, texture->GetPlatformTexture());
    }
}

TEST_F(Emitters, PassFlagsAndBlendTermsFollowTheFlags)
{
    const struct {
        u32 spawn, behaviour, state;
        u8  blend[4];
    } cases[] = {
        {0, 0, 12, {0, 1, 0, 1}},
        {0, EmitterBehaviour::kPassFlags4, 4, {0, 1, 0, 1}},
        {EmitterSpawn::kPassFlag16, 0, 28, {0, 1, 0, 1}},
        {EmitterSpawn::kPassFlag16 | EmitterSpawn::kBlendAdd, EmitterBehaviour::kPassFlags4, 20, {0, 2, 0, 1}},
        {EmitterSpawn::kBlendOther, 0, 12, {1, 0, 0, 2}},
        {EmitterSpawn::kBlendOther | EmitterSpawn::kBlendAdd, 0, 12, {0, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        EParticleEmitter* e = Make(Payload().Word(kSpawnFlags, c.spawn).Word(kBehaviourFlags, c.behaviour));
        ASSERT_NE(e, nullptr);
        EMaterialState desc;
        e->DescribePass(desc);
        EXPECT_EQ(desc.Stages[0].StateFlags, c.state) << std::hex << c.spawn << " " << c.behaviour;
        EXPECT_EQ(0, std::memcmp(desc.Stages[0].BlendEquation, c.blend, 4)) << std::hex << c.spawn;
        manager->DestroyEmitter(e);
    }
}

// Neither a payload of 339 bytes nor a missing resource may leave a half-made emitter behind,
// which is why the manager's count is checked at the end.
TEST_F(Emitters, AShortPayloadOrNoResourceMakesNoEmitter)
{
    Payload p;
    p.bytes.resize(339);
    EXPECT_EQ(Make(p), nullptr);
    EXPECT_EQ(manager->CreateEmitter(nullptr), nullptr);
    EXPECT_EQ(manager->GetEmitterCount(), 0u);
}

TEST_F(Emitters, WithoutATextureIdTheMissingTextureIsUsed)
{
    ERTexture* missing = new ERTexture();
    missing->SetPlatformTexture(new EGXTextureRGBA8());
    gTextureSet.AddResource(missing, ECrc32::OfIdentifier("MISSINGSHADER"));
    EParticleEmitter* e = Make(Payload().Word(kTextureIdField, 0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texture, missing);
}

// ---- The manager ---------------------------------------------------------------------------------------

TEST_F(Emitters, NoEmitterIsMadeWhileTheManagerIsInactive)
{
    REffectsEmitter* res = Resource(Payload());
    // The fixture's manager is already active, so it is reset to reach the inactive state. The
    // resource was made before that and serves again after Activate.
    manager->ResetForTest();
    EXPECT_EQ(manager->CreateEmitter(res), nullptr);
    EXPECT_EQ(manager->DestroyEmitter(nullptr), 0);
    EXPECT_EQ(manager->Activate(), 1);
    EXPECT_EQ(manager->Activate(), 0) << "already active";
    EXPECT_NE(manager->CreateEmitter(res), nullptr);
}

TEST_F(Emitters, ADestroyedEmitterIsDeletedInTheThirdUpdateAfter)
{
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(manager->DestroyEmitter(e), 1);
    EXPECT_FALSE(manager->Holds(e));
    // The emitter is already out of the list but not yet deleted, so the pointer is still valid
    // here. The second call must not retire it again, and the loop below still finds a single
    // retiring emitter.
    EXPECT_EQ(manager->DestroyEmitter(e), 1) << "also when not found";
    // The count is read before each update, so it is 1 before the first, second and third, and 0
    // only after the third.
    for (int update = 1; update <= 3; ++update) {
        EXPECT_EQ(manager->GetRetiringCount(), 1u) << update;
        manager->Update(0.02f);
    }
    EXPECT_EQ(manager->GetRetiringCount(), 0u);
}

TEST_F(Emitters, AnEmitterThatAsksForItsDeletionGoesInTheSecondUpdateAfterItIsRetired)
{
    EParticleEmitter* e = Make(Payload().Param(kParticleLife, 0.01f).Short(kBudget, 4));
    ASSERT_NE(e, nullptr);
    // Without this flag a finished emitter stays in the manager's list, because finishing alone
    // sets no request for deletion.
    e->controlFlags |= EmitterControl::kDestroyWhenFinished;
    manager->Update(0.05f);
    manager->Update(0.05f);   // done: it asks for its deletion
    ASSERT_TRUE(e->controlFlags & EmitterControl::kDestroyRequest);
    EXPECT_TRUE(manager->Holds(e));
    // The request is acted on one update after it was made. This update retires the emitter and
    // already counts towards its waiting time, so two more are enough. The pointer must not be
    // read after the last one.
    manager->Update(0.05f);   // retired
    EXPECT_FALSE(manager->Holds(e));
    EXPECT_EQ(manager->GetRetiringCount(), 1u);
    manager->Update(0.05f);
    EXPECT_EQ(manager->GetRetiringCount(), 1u);
    manager->Update(0.05f);
    EXPECT_EQ(manager->GetRetiringCount(), 0u);
}

TEST_F(Emitters, OnlyUpdatedEmittersAreSteppedAndOnlyDrawnOnesDrawn)
{
    EParticleEmitter* shown = Make(Payload());
    EParticleEmitter* hidden = Make(Payload());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    hidden->controlFlags &= ~(EmitterControl::kUpdated | EmitterControl::kDrawn);
    manager->Update(0.05f);
    EXPECT_EQ(shown->emitted, 4);
    EXPECT_EQ(hidden->emitted, 0);
    // The hidden emitter is given particles by hand. Without them it would draw nothing anyway,
    // and the single draw below would not show that the flag was obeyed.
    hidden->Spawn(4, 0.0f);
    QuadDevice device;
    manager->DrawAll(&device);
    EXPECT_EQ(device.draws.size(), 1u);
}

class CountingVisitor : public EEmitterVisitor {
public:
    // A visitor made with 0 never refuses, because the number seen is at least one whenever it is
    // compared.
    explicit CountingVisitor(int stopAt) : mStopAt(stopAt) {}
    int Visit(EParticleEmitter* emitter) override
    {
        // The emitter is noted before the answer is given, so the one at which the walk stops is
        // included in the list.
        seen.push_back(emitter);
        return int(seen.size()) == mStopAt ? 0 : 1;
    }
    std::vector<EParticleEmitter*> seen;

private:
    int mStopAt;
};

// The walk returns 1 when it reached the end and 0 when a visitor refused. DestroyAll moves all
// three emitters to the retiring list, where they can still be visited because no update has run
// to delete them.
TEST_F(Emitters, TheVisitWalksTheEmittersInOrderAndStopsAtARefusal)
{
    EParticleEmitter* a = Make(Payload());
    EParticleEmitter* b = Make(Payload());
    EParticleEmitter* c = Make(Payload());
    CountingVisitor all(0);
    EXPECT_EQ(manager->VisitEmitters(&all), 1);
    EXPECT_EQ(all.seen, (std::vector<EParticleEmitter*>{a, b, c}));
    CountingVisitor two(2);
    EXPECT_EQ(manager->VisitEmitters(&two), 0);
    EXPECT_EQ(two.seen.size(), 2u);
    manager->DestroyAll();
    EXPECT_EQ(manager->GetEmitterCount(), 0u);
    CountingVisitor retiring(0);
    EXPECT_EQ(manager->VisitRetiring(&retiring), 1);
    EXPECT_EQ(retiring.seen.size(), 3u);
}

TEST_F(Emitters, EachManagerUpdateDrawsFromAFreshRandomTable)
{
    EParticleRandom& random = manager->GetRandom();
    // Two words are taken to move the cursor off zero, so the 0 read after the update shows that
    // the table was filled again. A step of length zero is enough for that.
    random.NextWord();
    random.NextWord();
    manager->Update(0.0f);
    EXPECT_EQ(random.GetCursor(), 0u);
    // One word is taken after the reset and the cursor must still stand at 1 afterwards. An update
    // of an inactive manager therefore does not refill the table.
    manager->ResetForTest();
    random.NextWord();
    manager->Update(0.0f);
    EXPECT_EQ(random.GetCursor(), 1u) << "an inactive manager does nothing";
}

} // namespace particleemitter_test
