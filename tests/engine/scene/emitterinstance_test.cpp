// Emitter instances: the set-up kinds, the callback words, the release hand-over, the rain kinds following
// the camera, the sprites written through the particle system into the sprite batch (none for a culled
// emitter) and the order record the level queues.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particlesystem.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "scene/e_iemitterinstance.h"
#include "scene/e_level.h"

namespace emitterinstance_test {

// A description whose particles live ten seconds.
struct Description {
    // Starts all zero, so a field that a test does not write reads as 0. Tests change single
    // fields by their byte offset before handing out the view.
    u8 record[RParticleData::kRecordBytes] = {};
    explicit Description(u32 flags = 0, u32 texture = 0)
    {
        // The two lifetime words get the same value, which leaves no spread between particles.
        EBE::WriteF32(record + 152, 10.0f);
        EBE::WriteF32(record + 156, 10.0f);
        EBE::Write32(record + 220, texture);
        EBE::Write32(record + 264, flags);
        // The diagonal of the 4 by 4 matrix at the start of the record: floats 0, 5, 10 and 15, at
        // bytes 0, 20, 40 and 60.
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record + 4 * (i * 5), 1.0f);   // the identity
    }
    // The view is built on the record's address, so a description must stay alive as long as an
    // emitter may read it.
    RParticleData View() const { return RParticleData(record); }
};

// What the sprite batch saw.
struct Batch {
    // Storage that the open callback hands out for the sprites to be written into.
    std::vector<u32> words;
    u32 opened = 0;
    u32 kind = 0;
    // Stays at -1 until close runs, which tells a batch that was not closed from one closed with
    // no records.
    s32 closedWith = -1;
};
// Global because the two batch callbacks capture nothing.
Batch gBatch;

class EmitterInstanceTest : public heaptest::WithMainHeap {
protected:
    // The heap comes first. The particle systems are shut down before they are set up, so each
    // test starts from fresh pools whatever ran before it.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        // The eye is at (1, 2, 3) and looks along +y with z up. Points with y above 2 are ahead of
        // it and points below 2 are behind, which the culling cases use.
        camera.SetLookAt({1.0f, 2.0f, 3.0f}, {1.0f, 12.0f, 3.0f}, {0.0f, 0.0f, 1.0f});
        ECamera::SetCurrentView(&camera);
        gBatch = Batch();
        EIEmitterInstance::sSpriteBatch.open = [](u32 count, u32 kind, u32) {
            gBatch.opened = count;
            gBatch.kind = kind;
            // Makes room for exactly the records asked for, zeroed. The pointer returned holds
            // until the next assignment to gBatch.
            gBatch.words.assign(count * EEmitterSprites::kRecordWords, 0);
            return gBatch.words.data();
        };
        EIEmitterInstance::sSpriteBatch.close = [](u32 written) { gBatch.closedWith = s32(written); };
    }
    // The sprite batch and the current view are static, so both are put back. The view in
    // particular points at the fixture's camera, which goes away with the test.
    void TearDown() override
    {
        EIEmitterInstance::sSpriteBatch = EIEmitterInstance::DeviceBatch();
        ECamera::SetCurrentView(nullptr);
        EParticleSystem::ShutdownSystems();
    }

    EViewCamera camera;
};

TEST_F(EmitterInstanceTest, InitMakesASpriteEmitterWithItsCallbacksAndTheDescriptionsMatrix)
{
    Description description(0x30 | 0x2000, 0x80001000u);
    // Float 12 of the matrix, at byte 48. A value other than the identity's 0 shows that the
    // matrix really comes from the description.
    EBE::WriteF32(description.record + 4 * 12, 7.0f);    // the matrix's translation x
    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("sparks", nullptr, description.View()), 0);
    ELocalEmitter* emitter = instance.GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->onParticle, &EIEmitterInstance::SpriteParticle);
    EXPECT_EQ(emitter->onBeforeUpdate, &EIEmitterInstance::SpriteDrawBegin);
    EXPECT_EQ(emitter->onAfterUpdate, &EIEmitterInstance::SpriteDrawEnd);
    EXPECT_EQ(emitter->onShape, nullptr);
    // The draw callbacks find their instance through this word, so it has to be cleared when the
    // instance goes before its emitter.
    EXPECT_EQ(emitter->userWord, uintptr_t(&instance));
    EXPECT_EQ(emitter->onEnd, nullptr);
    EXPECT_EQ(emitter->onStop, nullptr);
    EXPECT_EQ(emitter->drawResource, 0x80001000u);
    EXPECT_EQ(emitter->matrix[12], 7.0f);
    // An ordinary emitter takes the description's flags as they are, unlike the rain kinds in the
    // next test.
    EXPECT_EQ(instance.GetSpriteLook().flags, 0x30u | 0x2000u);
    EXPECT_EQ(instance.fadeMode, 0u);
    EXPECT_EQ(instance.cutaway, 0u);
    EXPECT_EQ(instance.cullTest, 0u);
    EXPECT_EQ(instance.viewAlpha[0], 1.0f);
    EXPECT_EQ(instance.viewAlpha[1], 1.0f);
}

TEST_F(EmitterInstanceTest, TheRainKindsDropTrailsAndBoxCullingAndFollowTheCamera)
{
    Description description(0x30 | 0x2000);
    // Both kinds take x and y from the camera at (1, 2, 3). Rain starts 8 above the eye, at z 11,
    // while splashes lie at z 0.06.
    struct Case {
        bool splash;
        f32 position[3];
    } cases[] = {{false, {1.0f, 2.0f, 11.0f}}, {true, {1.0f, 2.0f, 0.06f}}};
    for (const Case& c : cases) {
        EIEmitterInstance instance;
        ASSERT_EQ(c.splash ? instance.InitRainSplash("drops", nullptr, description.View())
                           : instance.InitRain("rain", nullptr, description.View()),
                  0);
        ELocalEmitter* emitter = instance.GetEmitter();
        // Bits 0x30 of the description are dropped from the look and 0x1100000 is added, while
        // 0x2000 disappears from the emitter's own flags.
        EXPECT_EQ(instance.GetSpriteLook().flags & 0x30u, 0u);
        EXPECT_EQ(instance.GetSpriteLook().flags & 0x1100000u, 0x1100000u);
        EXPECT_EQ(emitter->flags & 0x2000u, 0u);
        EXPECT_EQ(emitter->onAfterUpdate, c.splash ? &EIEmitterInstance::SplashDrawEnd : &EIEmitterInstance::RainDrawEnd);
        // An update of zero seconds runs the emitter's callbacks without ageing anything. Once it
        // has run, the matrix holds the position taken from the camera.
        EParticleSystem::UpdateEmitterParticles(emitter, 0.0f);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(emitter->matrix[12 + i], c.position[i]) << c.splash << " " << i;
    }
}

TEST_F(EmitterInstanceTest, SetEmitterCallbacksKeepsTheWordsPassedAsUnchanged)
{
    const Description description;
    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("sparks", nullptr, description.View()), 0);
    ELocalEmitter* emitter = instance.GetEmitter();
    // A copy of the whole record, so the comparison below catches a change in any field and not
    // just in the callbacks.
    const ELocalEmitter before = *emitter;
    const uintptr_t keep = EIEmitterInstance::kUnchanged;
    // kUnchanged is a value apart from 0: it keeps a word, while 0 clears it, as the next call
    // shows for onBeforeUpdate.
    instance.SetEmitterCallbacks(keep, keep, keep, keep, keep, keep, keep, keep, keep);
    EXPECT_EQ(std::memcmp(&before, emitter, sizeof before), 0);

    auto end = [](uintptr_t) {};
    // The lambda is first turned into a plain function pointer, because only that can be passed as
    // a word.
    EEmitterWordCallback endCallback = end;
    // By the checks below, the second word is onBeforeUpdate, the fifth userWord, the sixth onEnd
    // and the seventh endWord.
    instance.SetEmitterCallbacks(keep, 0, keep, keep, 0x1234, uintptr_t(endCallback), 0x55, keep, keep);
    EXPECT_EQ(emitter->onParticle, before.onParticle);
    EXPECT_EQ(emitter->onBeforeUpdate, nullptr);
    EXPECT_EQ(emitter->onAfterUpdate, before.onAfterUpdate);
    EXPECT_EQ(emitter->userWord, 0x1234u);
    EXPECT_EQ(emitter->onEnd, endCallback);
    EXPECT_EQ(emitter->endWord, 0x55u);

    instance.SetSecondCallback(endCallback, 0x66);
    EXPECT_EQ(emitter->stopWord, 0x66u);
    // Sets the first pair and clears the second, so a caller that wants both must call
    // SetSecondCallback after this one.
    instance.SetCallbackData(endCallback, 0x77);
    EXPECT_EQ(emitter->endWord, 0x77u);
    EXPECT_EQ(emitter->onStop, nullptr) << "the second pair is cleared";
    EXPECT_EQ(emitter->stopWord, 0u);
}

TEST_F(EmitterInstanceTest, AReleasedEmitterOutlivesItsInstanceAndCallsItsReleaseWhenItFinishes)
{
    // Static so that a lambda without captures can write to it. The assignment below clears it
    // again if the test is repeated in one process.
    static uintptr_t released = 0;
    released = 0;
    const Description description;    // outlives the emitters that read it
    ERLevel level;
    // Declared outside the inner scope so that the record can still be looked at after its
    // instance has gone.
    ELocalEmitter* emitter = nullptr;
    {
        EIEmitterInstance instance;
        ASSERT_EQ(instance.Init("puff", nullptr, description.View()), 0);
        emitter = instance.GetEmitter();
        instance.AttachToSystem(globalpsys, true, &level);
        EXPECT_TRUE(level.Contains(&instance));
        instance.SetCallbackData([](uintptr_t word) { released = word; }, 0xABC);
        // From here on the particle system owns the emitter, and the instance's destructor must
        // leave it alone.
        instance.SetEmitterFlags(EIEmitterInstance::kReleased, true);
        EXPECT_FALSE(level.Contains(&instance)) << "a released emitter's instance leaves its level";
    }
    EXPECT_STRNE(emitter->name, "DELETED") << "the instance left the emitter alone";
    EXPECT_EQ(emitter->onBeforeUpdate, nullptr) << "no draw callback names the instance that went";
    EXPECT_EQ(emitter->userWord, 0u);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 1);
    // No particle was emitted, so the emitter can finish within these 0.4 seconds despite the ten
    // second lifetime in its description.
    for (int i = 0; i < 4; ++i)
        EParticleSystem::Update(globalpsys, false, 0.1f);
    EXPECT_EQ(released, 0xABCu);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 0);

    // Without the flag the instance destroys its emitter.
    {
        EIEmitterInstance instance;
        ASSERT_EQ(instance.Init("puff", nullptr, description.View()), 0);
        emitter = instance.GetEmitter();
    }
    // Destroying an emitter leaves this name in its pooled record, which is how the test can tell
    // through the old pointer.
    EXPECT_STREQ(emitter->name, "DELETED");
}

TEST_F(EmitterInstanceTest, AnEmitterFinishedByItsOwnDurationIsLetGoAndItsRecordNeverTouchedAgain)
{
    // Emission for 0.1 s at 10 particles a second, each living 0.05 s: finished and empty soon after.
    Description description(ELocalEmitter::kEmitDuration);
    EBE::WriteF32(description.record + 152, 0.05f);
    EBE::WriteF32(description.record + 156, 0.05f);
    // Offset 196 holds the duration and 200 the rate: 0.1 s at 10 a second comes to about one
    // particle.
    EBE::WriteF32(description.record + 196, 0.1f);
    EBE::WriteF32(description.record + 200, 10.0f);
    const Description other;
    ERLevel level;
    // Held by pointer so that the test can choose when it is destroyed, which must be while the
    // second instance owns the record.
    auto first = std::make_unique<EIEmitterInstance>();
    ASSERT_EQ(first->Init("timed", nullptr, description.View()), 0);
    ELocalEmitter* record = first->GetEmitter();
    first->AttachToSystem(globalpsys, true, &level);
    // 0.3 seconds in all, well past the 0.1 of emission.
    for (int i = 0; i < 3; ++i)
        EParticleSystem::Update(globalpsys, false, 0.1f);
    ASSERT_TRUE(record->flags & ELocalEmitter::kFinished) << "past its emission duration";
    // The instance lets go as soon as the emitter is finished, before the record returns to the
    // pool. The test's own pointer is then the one way left to follow it.
    EXPECT_EQ(first->GetEmitter(), nullptr) << "a finished emitter is the particle system's";

    // The system releases it once its particles are gone, and the pool hands the record to a new emitter.
    for (int i = 0; i < 8 && globalpsys->emitters->GetCount() != 0; ++i)
        EParticleSystem::Update(globalpsys, false, 0.1f);
    ASSERT_EQ(globalpsys->emitters->GetCount(), 0) << "released by the system";
    EIEmitterInstance second;
    ASSERT_EQ(second.Init("second", nullptr, other.View()), 0);
    // The test depends on this reuse: without it, a stale pointer in the first instance would go
    // unnoticed.
    ASSERT_EQ(second.GetEmitter(), record) << "the freed record, handed out again";
    second.AttachToSystem(globalpsys, false, nullptr);

    // The first instance draws nothing of the record and, going, leaves the second's emitter alone.
    first->Draw(nullptr);
    // If the destructor still acted on the old record, it would destroy the second instance's
    // emitter and the name would read "DELETED".
    first.reset();
    EXPECT_STREQ(record->name, "second");
    EXPECT_EQ(second.GetEmitter(), record);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 1);
}

TEST_F(EmitterInstanceTest, TheLevelNeverCullsItAndItsTypeNameSaysWhetherItHasAnAttachment)
{
    const Description plain;
    // A non-zero texture word is what counts as an attachment for the type name.
    const Description withTexture(0, 0x80002000u);
    EIEmitterInstance bare;
    ASSERT_EQ(bare.Init("a", nullptr, plain.View()), 0);
    EIEmitterInstance textured;
    ASSERT_EQ(textured.Init("b", nullptr, withTexture.View()), 0);
    s32 kind = 0;
    EXPECT_STREQ(bare.GetTypeName(&kind), "Unnamed Emitter");
    EXPECT_EQ(kind, 5);
    EXPECT_STREQ(textured.GetTypeName(&kind), "N/A");
    // Not culled even without a camera: the emitter does its own culling when its sprites are
    // drawn, as the next test shows.
    EXPECT_EQ(bare.IsCulled(&camera), 0);
    EXPECT_EQ(bare.IsCulled(nullptr), 0);
}

TEST_F(EmitterInstanceTest, SpritesGoIntoTheBatchUnlessTheEmitterIsCulled)
{
    // Four particles give one record each, or three each with both trails, 4 * 3 = 12. At y -10
    // the emitter is 12 units behind the eye and its box reaches only 1 unit around it, so it is
    // culled unless 0x1000000 turns the box test off.
    struct Case {
        const char* what;
        f32 at[3];
        u32 flags;
        s32 records;     // -1: the batch is neither opened nor closed
    } cases[] = {
        {"in view", {1.0f, 10.0f, 3.0f}, 0, 4},
        {"in view with both trails", {1.0f, 10.0f, 3.0f}, 0x40030, 12},
        {"behind the camera", {1.0f, -10.0f, 3.0f}, 0, -1},
        {"behind the camera without box culling", {1.0f, -10.0f, 3.0f}, 0x1000000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a culled emitter cannot pass or fail on what the previous
        // case left.
        gBatch = Batch();
        const Description description(c.flags);
        EIEmitterInstance instance;
        ASSERT_EQ(instance.Init("sparks", nullptr, description.View()), 0);
        // The translation sits in elements 12 to 14, the same place the description's matrix has
        // it.
        f32 matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.at[0], c.at[1], c.at[2], 1};
        instance.SetEmitterMatrix(matrix);
        const f32 box[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        instance.SetCullBox(box);
        ELocalEmitter* emitter = instance.GetEmitter();
        ASSERT_EQ(EParticleSystem::Emit(emitter, 4), 0);
        ASSERT_EQ(emitter->GetParticleCount(), 4);
        // Zero seconds pass, but the draw callbacks run once: the batch is opened, filled and
        // closed, or left alone when the emitter is culled.
        EParticleSystem::UpdateEmitterParticles(emitter, 0.0f);
        // Opened and closed with the same number: room is reserved for exactly the records that
        // are written.
        EXPECT_EQ(gBatch.closedWith, c.records);
        EXPECT_EQ(gBatch.opened, c.records < 0 ? 0u : u32(c.records));
        EXPECT_EQ(emitter->culled != 0, c.records < 0);
        if (c.records > 0) {
            // The first record's alpha: a particle at age 0 with the description's colour stop 0 (all 0).
            EXPECT_EQ(gBatch.words[11], 0u);
        }
    }
}

TEST_F(EmitterInstanceTest, DrawQueuesTheRecordInTheOrderTableOrTheSortedList)
{
    const Description description;
    ERLevel level;
    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("sparks", nullptr, description.View()), 0);
    ASSERT_TRUE(level.AddInstance(&instance));
    ERenderContext context;
    instance.Draw(&context);
    EXPECT_EQ(level.GetQueuedCount(), 1u);
    EXPECT_EQ(instance.GetRecord().callback, &EIEmitterInstance::OrderDraw);
    // The record points into the emitter's matrix instead of holding a copy, so it is valid only
    // as long as the emitter is.
    EXPECT_EQ(instance.GetRecord().point, instance.GetEmitter()->matrix + 12);

    instance.SetEmitterFlags(EIEmitterInstance::kSortedList, true);
    instance.Draw(&context);
    // The second draw leaves this count at 1 because the flag sends the record to the other list,
    // not because it was dropped.
    EXPECT_EQ(level.GetQueuedCount(), 1u) << "the key-sorted list instead";
    ASSERT_NE(level.GetSortedList(), nullptr);
    EXPECT_EQ(level.GetSortedList()->sortKey, 16384u);
    // Taken out while both objects exist. The instance is declared after the level and so is
    // destroyed before it.
    level.RemoveInstance(&instance);
}

TEST_F(EmitterInstanceTest, WithoutAnEmitterEveryOperationDoesNothing)
{
    // The fixture's TearDown shuts the systems down once more, so a repeated shutdown has to be
    // harmless.
    EParticleSystem::ShutdownSystems();    // no emitter pool: creation fails
    const Description description;
    EIEmitterInstance instance;
    EXPECT_EQ(instance.Init("none", nullptr, description.View()), -1);
    EXPECT_EQ(instance.GetEmitter(), nullptr);
    // The calls from here to Draw have no result to check: the test passes if they return with no
    // emitter behind them.
    instance.SetEmitterFlags(EIEmitterInstance::kReleased, true);
    instance.SetCallbackData(nullptr, 1);
    instance.KillParticles();
    instance.AttachToSystem(globalpsys, true, nullptr);
    ERenderContext context;
    instance.Draw(&context);
    s32 kind = 0;
    EXPECT_STREQ(instance.GetTypeName(&kind), "Unnamed Emitter");
}

TEST(EmitterFacing, TheDescriptionsFlagsChooseTheModeInOrder)
{
    // 0x80 is tested first, then 0x40, then 0x400, and mode 1 is left when none is set. With all
    // three the answer is 2; with 0x40 and 0x400 it is 8.
    const struct {
        u32 flags, mode;
    } cases[] = {{0, 1}, {0x80, 2}, {0x40, 8}, {0x400, 4}, {0x80 | 0x40 | 0x400, 2}, {0x40 | 0x400, 8}, {0x1000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(EIEmitterInstance::FacingMode(c.flags), c.mode) << std::hex << c.flags;
}

TEST(EmitterFacing, EachModeLoadsItsMatrix)
{
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.SetLookAt({1.0f, 2.0f, 3.0f}, {1.0f, 12.0f, 3.0f}, {0.0f, 0.0f, 1.0f});
    const EMatrix4& cam = camera.GetCameraMatrix();
    // The given matrix swaps x and y and carries a translation.
    EMatrix4 given{};
    // Row 0 becomes (0, 1, 0) and row 1 (1, 0, 0), so a result that mixes up rows or ignores the
    // matrix shows at once.
    given.m[1] = 1.0f, given.m[4] = 1.0f, given.m[10] = 1.0f;
    given.m[12] = 5.0f, given.m[13] = 6.0f, given.m[14] = 7.0f, given.m[15] = 1.0f;
    EMatrix4 out;

    EIEmitterInstance::FacingMatrix(1, given, &camera, &out);
    EXPECT_EQ(std::memcmp(out.m, cam.m, sizeof out.m), 0) << "the camera's matrix";
    EIEmitterInstance::FacingMatrix(1, given, nullptr, &out);
    EXPECT_EQ(out.m[0], 1.0f);
    EXPECT_EQ(out.m[5], 1.0f);
    EXPECT_EQ(out.m[1], 0.0f) << "no camera: the identity";

    EIEmitterInstance::FacingMatrix(8, given, &camera, &out);
    EXPECT_EQ(std::memcmp(out.m, given.m, sizeof out.m), 0) << "the given matrix as it is";

    EIEmitterInstance::FacingMatrix(2, given, &camera, &out);
    // The third row, the translation and even element 15 are zero, so this is not a complete
    // transform.
    const f32 rows[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out.m, rows, sizeof rows), 0) << "its first two rows alone";

    // Turned inside the camera's plane: x along the camera's up, y along its right, no translation.
    EIEmitterInstance::FacingMatrix(4, given, &camera, &out);
    // The given row 0 is (0, 1, 0) and picks the camera's row 1; row 1 is (1, 0, 0) and picks its
    // row 0. The tolerance allows for rounding in the products.
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_NEAR(out.m[i], cam.m[4 + i], 1e-6f) << i;
        EXPECT_NEAR(out.m[4 + i], cam.m[i], 1e-6f) << i;
    }
    EXPECT_EQ(out.m[12], 0.0f);
    EXPECT_EQ(out.m[13], 0.0f);
}

// A device that counts what an emitter's draw asks of it.
class EmitterDevice : public ERenderDevice {
public:
    // Counts vertices, not quads, and does not pass the call on. The other two overrides do, so
    // the base class keeps the state that the tests read back.
    void DrawQuads(u32 count, const void*, const void*, const void*, const void*, u32) override { quadVertices += count; }
    void SetViewMatrix(const EMatrix4* matrix) override
    {
        ++views;
        ERenderDevice::SetViewMatrix(matrix);
    }
    void SetBlendState(u32 source, u32 destination, u32 blending, u32 extra) override
    {
        // Keeps the blending argument alone, so the list shows the order of modes through one
        // draw.
        blends.push_back(blending);
        ERenderDevice::SetBlendState(source, destination, blending, extra);
    }
    u32              quadVertices = 0;
    u32              views = 0;
    std::vector<u32> blends;
};

TEST_F(EmitterInstanceTest, AnOrderRecordDrawsTheSpritesThroughTheContextsDevice)
{
    ASSERT_NE(gRenderer, nullptr);
    // Replaces the fixture's recording batch, so that the sprites go to a device instead of
    // gBatch.
    EIEmitterInstance::sSpriteBatch = EIEmitterInstance::DeviceBatch();
    Description description(0x80 | 0x1000000);
    EBE::WriteF32(description.record + 172, 3.0f);    // size stop 0
    EIEmitterInstance instance;
    ASSERT_EQ(instance.Init("sparks", nullptr, description.View()), 0);
    // The rows are a permutation that differs from the identity in each axis, with the translation
    // (4, 5, 6) in the last row.
    const f32 matrix[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 5, 6, 1};
    instance.SetEmitterMatrix(matrix);
    instance.SetEmitterScale(2.0f);
    ELocalEmitter* emitter = instance.GetEmitter();
    ASSERT_EQ(EParticleSystem::Emit(emitter, 4), 0);

    EmitterDevice device;
    // The list is opened before any drawing and must be ended, taken and deleted again, as the
    // loop at the end does.
    device.BeginList(1);
    ERenderContext context;
    context.device = &device;
    // Built by hand, with just the instance set, to call OrderDraw directly instead of through a
    // level's queue.
    EOrderRecord record;
    record.instance = &instance;
    EIEmitterInstance::OrderDraw(&context, &record);
    EXPECT_EQ(EIEmitterInstance::sDevice, nullptr) << "the device is the record's only";

    EXPECT_EQ(device.quadVertices, 16u) << "four sprites of four corners";
    const f32 rows[8] = {0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(device.GetTextureMatrix().m, rows, sizeof rows), 0) << "flag 0x80: the emitter's rows";
    EXPECT_EQ(device.views, 2u) << "the camera's view at the beginning and again at the end";
    EXPECT_EQ(device.blends, (std::vector<u32>{1, 0})) << "translucent for the sprites, then opaque";
    const ERenderDevice::ParticleSetup& block = device.GetParticleSetup();
    // Size stop 3.0 times scale 2.0.
    EXPECT_EQ(block.size[0], 6.0f) << "the size times the emitter's scale";
    EXPECT_EQ(block.offset[0], 0.0f) << "particles in world space: the unit vector";
    EXPECT_EQ(block.offset[3], 1.0f);
    EXPECT_EQ(block.half, 0.5f);
    EXPECT_EQ(device.GetParticleMatrix().m[12], 4.0f);

    // A culled emitter asks nothing of the device at its end.
    Description culled(0x80);
    EIEmitterInstance behind;
    ASSERT_EQ(behind.Init("behind", nullptr, culled.View()), 0);
    // At y -50 with a box of 1 unit around it, the emitter lies wholly behind the camera, and its
    // flags leave box culling on.
    const f32 away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -50, 3, 1};
    behind.SetEmitterMatrix(away);
    const f32 box[6] = {-1, -1, -1, 1, 1, 1};
    behind.SetCullBox(box);
    ASSERT_EQ(EParticleSystem::Emit(behind.GetEmitter(), 2), 0);
    EmitterDevice quiet;
    quiet.BeginList(1);
    context.device = &quiet;
    record.instance = &behind;
    EIEmitterInstance::OrderDraw(&context, &record);
    EXPECT_EQ(quiet.quadVertices, 0u);
    EXPECT_TRUE(quiet.blends.empty());
    EXPECT_EQ(quiet.views, 0u);

    for (EmitterDevice* d : {&device, &quiet}) {
        d->EndList();
        // A device may have no list to give, so only one that was actually taken goes back to the
        // renderer.
        if (ERenderList* list = d->TakeList())
            gRenderer->DeleteList(list);
    }
}

} // namespace emitterinstance_test
