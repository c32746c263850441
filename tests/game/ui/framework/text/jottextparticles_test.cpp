// Particle effects of marked-up words through the engine's own particle system and emitter instances: the
// emitters and camera a tag sets up, the emitters made at the first draw that finds their resources (a
// missing one leaves the word plain until it is there), the viewport around the word, the key alphas under the
// colour transform and the visibility flag only while "textpsys" advances, kind 2's faster clock, and what
// deleting the text gives back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particlesystem.h"
#include "effects/e_rparticle.h"
#include "graphics/e_camera.h"
#include "heap_test_support.h"
#include "math/e_matrix.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"
#include "scene/e_iemitterinstance.h"
#include "threads/e_frameclock.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/jottextparticles.h"
#include "ui_test_font.h"

namespace jottextparticles_test {

using restest::BE;
using restest::Bytes;

constexpr u32 kSmoke = 0x244012F7u;    // kind 4's one emitter
constexpr u32 kSparks = 0x0570E92Fu;   // kind 2's two emitters
constexpr u32 kGlow = 0x954088E4u;     // kind 3's
// Four different values, so that keys mixed up with one another would be noticed.
const f32 kKeyAlphas[4] = {0.8f, 0.6f, 0.4f, 0.2f};

// A stored effect: particles that live ten seconds, born 600 a second up to 20, never box-culled, its four
// colour keys reddish at the alphas above.
Bytes Effect()
{
    Bytes record(RParticle::kRecordSize, 0);
    u8* r = record.data();
    // The record starts with a 4 x 4 matrix, and the steps of five floats set its diagonal: byte
    // offsets 0, 20, 40 and 60.
    for (u32 i = 0; i < 4; ++i)
        EBE::WriteF32(r + 4 * (i * 5), 1.0f);
    // The colour keys start at byte 80, 16 bytes each, red, green, blue and then alpha; key 3's
    // alpha is at 80 + 48 + 12 = 140. The writes are big-endian on any host.
    for (u32 key = 0; key < 4; ++key) {
        EBE::WriteF32(r + 80 + 16 * key, 0.9f);
        EBE::WriteF32(r + 80 + 16 * key + 4, 0.2f);
        EBE::WriteF32(r + 80 + 16 * key + 8, 0.1f);
        EBE::WriteF32(r + 80 + 16 * key + 12, kKeyAlphas[key]);
    }
    EBE::WriteF32(r + 152, 10.0f);
    EBE::WriteF32(r + 156, 10.0f);
    EBE::WriteF32(r + 200, 600.0f);
    EBE::WriteF32(r + 252, 20.0f);
    EBE::Write32(r + RParticle::kFlagsOffset, EIEmitterInstance::kNoBoxCull);
    BE out;
    // Five fields of 4 bytes stand before the record. A caller that wants the bare record has to
    // skip these 20 bytes.
    out.u32v(14).text("PART", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(record.size()));
    return out.raw(record).bytes;
}

// What each sprite batch opened while "textpsys" ran saw of its emitter.
struct Seen {
    const ELocalEmitter* emitter;
    u32                  flags;
    f32                  alphas[4];
};
// The batch callback captures nothing, so it reaches the watched emitters and its results through
// these globals. SetUp empties the first two before each test.
std::vector<Seen>             gSeen;
std::vector<ELocalEmitter*>   gWatched;
// Holds the memory handed out by the batch callback, which has to stay valid after that callback
// returns.
std::vector<u32>              gBatchWords;

// Builds a real particle system around the text: heaps, the emitter set and its reader, then the
// system named "textpsys". Only the sprite batch is replaced, which lets the tests look at an
// emitter in the middle of a step, when its visibility and alphas differ from what they are before
// and after.
class TextParticles : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 1u << 20);
        gEmitterSet.Init("emitters");
        RParticle::InstallReader();
        // Takes down whatever systems may be left, so that InitSystems starts from nothing.
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        ASSERT_EQ(EParticleSystem::CreateSystem(&textpsys, "textpsys"), 0);
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        EFrameClock::sTotalTime = 1.0;
        EMatrix4::SetIdentity(transform);
        gSeen.clear();
        gWatched.clear();
        // Called as a batch is opened, inside the system's step. It notes the flags and the four
        // key alphas of each watched emitter, whichever emitter the batch belongs to, and returns
        // a zeroed buffer of 16 words for each of count.
        EIEmitterInstance::sSpriteBatch.open = [](u32 count, u32, u32) {
            for (ELocalEmitter* e : gWatched) {
                Seen s{e, e->flags, {}};
                for (u32 key = 0; key < 4; ++key)
                    s.alphas[key] = e->desc.ColourStop(key, 3);
                gSeen.push_back(s);
            }
            gBatchWords.assign(count * 16, 0);
            return gBatchWords.data();
        };
        EIEmitterInstance::sSpriteBatch.close = [](u32) {};
    }
    void TearDown() override
    {
        // The text goes first, while the system and the set are still up, because deleting it ends
        // its emitters and gives back its references. Then come the system and, last, the
        // resources.
        markup.reset();
        EIEmitterInstance::sSpriteBatch = EIEmitterInstance::DeviceBatch();
        ECamera::SetCurrent(nullptr);
        ECamera::SetCurrentView(nullptr);
        EParticleSystem::DestroySystem(&textpsys);
        EParticleSystem::ShutdownSystems();
        gEmitterSet.PurgeAll();
        gEmitterSet.Shutdown();
    }

    // The effect entered in the set as the loader would have entered it (the set's one reference).
    static RParticle* Resident(u32 id)
    {
        const Bytes bytes = Effect();
        restest::ByteStream stream(bytes);
        // The reader turns the bytes into a resource, and adding it to the set leaves it with a
        // count of 1. The tests compare their later counts with this. A failed read gives null and
        // adds nothing.
        RParticle* r = EStorableCast<RParticle>(gEmitterSet.Create(&stream, 0, id));
        if (r)
            gEmitterSet.AddResource(r, id);
        return r;
    }
    // Counts by walking the list, so "textpsys" has to be up when this is called.
    static u32 Emitters()
    {
        u32 n = 0;
        for (LLNode* node = textpsys->emitters->GetHead(); node; node = node->next)
            ++n;
        return n;
    }

    JotTextRun& Parse(const char16_t* text)
    {
        // Deletes the previous text with its emitters and references; runs and styles from it are
        // gone after this line.
        markup.reset(new JotTextMarkup);
        const f32 grey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        markup->Parse(0.0f, 0.0f, 400.0f, 100.0f, grey, 0, text, 12.0f);
        font.SetColour(grey);   // too dark for a drop shadow
        return *markup->lines->runs;
    }
    // Leaves the clock alone, so a test that wants time to pass sets it first. The two pointers
    // are the colour transform's factors and offsets, four floats each, or null for none.
    void Draw(const f32* multiply = nullptr, const f32* add = nullptr)
    {
        font.draws.clear();
        markup->Draw(nullptr, &transform, multiply, add);
    }

    // Declared before markup, so it is destroyed after the text.
    UITestFont                     font;
    EMatrix4                       transform;
    std::unique_ptr<JotTextMarkup> markup;
};

// Follows the reference count through the word's life: 1 for the set, 2 once the tag is parsed, 3
// once the first draw has made the emitter, and 1 again when the text is deleted.
TEST_F(TextParticles, TheSmokeTagSetsUpOneEmitterAndItsCameraAndTheFirstDrawMakesIt)
{
    RParticle* smoke = Resident(kSmoke);
    ASSERT_NE(smoke, nullptr);
    JotTextRun& word = Parse(u"<PARTICLE_04>w");
    ASSERT_NE(word.style, nullptr);
    const JotTextStyle& style = *word.style;
    EXPECT_TRUE(style.hasParticles);
    EXPECT_EQ(style.particleKind, 4);
    ASSERT_NE(style.particleList, nullptr);
    const JotTextParticle& p = *style.particleList;
    EXPECT_EQ(p.next, nullptr);
    EXPECT_EQ(p.id, kSmoke);
    // The effect was resident when the tag was parsed, so the style has it already; no emitter
    // exists until the draw.
    EXPECT_EQ(p.resource, smoke);
    const f32 scale[3] = {2.5f, 1.0f, 0.8f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(p.scale[c], scale[c]);
        EXPECT_FLOAT_EQ(p.colour[c], 0.35f);
    }
    EXPECT_FLOAT_EQ(style.particleWidthDivisor, 0.22104f);
    EXPECT_FLOAT_EQ(style.particleHeightDivisor, 0.06383f);
    EXPECT_FLOAT_EQ(style.particleTimeScale, 1.0f);
    ASSERT_NE(style.particleCamera, nullptr);
    const EViewCamera& camera = *style.particleCamera;
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 100.0f);
    // Looking from (0, -1.2, 0) at the origin with +z up: the origin lies 1.2 ahead, +x to the right, +z up.
    const EMatrix4& view = camera.GetViewMatrix();
    EVector3 origin, right, up;
    EMatrix4::TransformPoint(origin, EVector3{0.0f, 0.0f, 0.0f}, view);
    EMatrix4::TransformPoint(right, EVector3{1.0f, 0.0f, 0.0f}, view);
    EMatrix4::TransformPoint(up, EVector3{0.0f, 0.0f, 1.0f}, view);
    EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-6f);
    // The view looks along negative z, which is why a point 1.2 ahead has z = -1.2.
    EXPECT_NEAR(origin.z, -1.2f, 1e-6f);
    EXPECT_NEAR(right.x - origin.x, 1.0f, 1e-6f);
    EXPECT_NEAR(up.y - origin.y, 1.0f, 1e-6f);
    EXPECT_EQ(p.emitter, nullptr) << "made at the first draw";
    EXPECT_EQ(smoke->GetRefCount(), 2u) << "the set's and the style's";

    Draw();
    ASSERT_NE(p.emitter, nullptr);
    EXPECT_TRUE(style.particlesReady);
    EXPECT_EQ(Emitters(), 1u);
    EXPECT_EQ(smoke->GetRefCount(), 3u) << "and the emitter's";
    const ELocalEmitter* emitter = p.emitter->GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->system, textpsys);
    // The visibility flag is on only during the word's own step and must be off again once the
    // draw returns.
    EXPECT_EQ(emitter->flags & JotTextParticles::kVisible, 0u);
    // The style's colour replaces red, green and blue in the emitter's own copy of the
    // description, while the alphas stay. The resource must keep its 0.9, since other emitters
    // made from it would otherwise turn grey too.
    for (u32 key = 0; key < 4; ++key) {
        for (u32 c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(emitter->desc.ColourStop(key, c), 0.35f) << key << c;
        EXPECT_FLOAT_EQ(emitter->desc.ColourStop(key, 3), kKeyAlphas[key]);
        EXPECT_FLOAT_EQ(RParticleData(smoke->GetRecord()).ColourStop(key, 0), 0.9f) << "the shared effect kept";
    }
    // The scale appears on the matrix diagonal, elements 0, 5 and 10.
    const f32 diagonal[3] = {2.5f, 1.0f, 0.8f};
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(emitter->matrix[5 * i], diagonal[i]);
    // This callback gives the emitter's reference back when the emitter ends; without it the count
    // would not return to 1 below.
    EXPECT_EQ(emitter->onEnd, &ReleaseEmitterResource);
    EXPECT_EQ(font.draws.size(), 1u) << "the word itself";

    markup.reset();
    EXPECT_EQ(Emitters(), 0u);
    EXPECT_EQ(smoke->GetRefCount(), 1u) << "every reference the text took given back";
}

TEST_F(TextParticles, TheViewportSurroundsTheRun)
{
    Resident(kSmoke);
    JotTextRun& word = Parse(u"<PARTICLE_04>w");
    JotTextStyle& style = *word.style;
    const struct {
        f32 scaleX, scaleY, tx, ty;
        f32 halfWidth, halfHeight;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 0.0f, 72.38509f, 75.19975f},
        {2.0f, 0.5f, 30.0f, 10.0f, 144.77018f, 37.599875f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaleX);
        EMatrix4 t;
        EMatrix4::SetIdentity(t);
        t.m[0] = c.scaleX;
        t.m[5] = c.scaleY;
        t.m[12] = c.tx;
        t.m[13] = c.ty;
        style.DrawParticles(nullptr, &t, 320.0f, 224.0f, 40.0f, 12.0f, 1.0f, 0.0f);
        // No UI camera: the stage is the screen's unit square. The centre is moved by the translation only.
        const f32* v = style.particleCamera->GetViewport();
        const f32 cx = 320.0f + c.tx, cy = 224.0f + c.ty;
        // The viewport is held as fractions of the screen, so it is multiplied by 640 and 448 to
        // compare it in pixels.
        EXPECT_NEAR(v[0] * 640.0f, cx - c.halfWidth, 1e-3f);
        EXPECT_NEAR(v[2] * 640.0f, cx + c.halfWidth, 1e-3f);
        EXPECT_NEAR(v[1] * 448.0f, cy - c.halfHeight, 1e-3f);
        EXPECT_NEAR(v[3] * 448.0f, cy + c.halfHeight, 1e-3f);
        EXPECT_EQ(ECamera::GetCurrent(), nullptr) << "the camera before is current again";
    }
}

// Both words share one system, so each word's step runs the other word's emitter too. Only the
// flag and the alphas tell them apart, and both have to be set before the step and put back after
// it.
TEST_F(TextParticles, KeyAlphasFollowTheColourTransformOnlyWhileTheWordDrawsItsParticles)
{
    Resident(kSmoke);
    Resident(kGlow);
    Parse(u"<PARTICLE_04>w <PARTICLE_03>x");
    Draw();   // both made
    JotTextRun& first = *markup->lines->runs;
    JotTextRun& second = *first.next;
    ELocalEmitter* smoke = first.style->particleList->emitter->GetEmitter();
    ELocalEmitter* glow = second.style->particleList->emitter->GetEmitter();
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(glow, nullptr);
    // Watching starts after the first draw, because the emitters do not exist before it.
    gWatched = {smoke, glow};
    gSeen.clear();
    // Halves the alpha and adds nothing, so key 0 goes from 0.8 to 0.4 while its word is drawn.
    const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    const f32 add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EFrameClock::sTotalTime = 1.5;
    Draw(multiply, add);
    // Each word's step runs both emitters (one system): two batches a word, four looks at each emitter.
    ASSERT_EQ(gSeen.size(), 8u);
    for (size_t i = 0; i < gSeen.size(); ++i) {
        SCOPED_TRACE(i);
        const Seen& s = gSeen[i];
        // The first four looks belong to the smoke word's step and the last four to the glow
        // word's. An emitter is in its own word's step when both halves of the comparison agree.
        const bool ownWord = (i < 4) == (s.emitter == smoke);
        EXPECT_EQ((s.flags & JotTextParticles::kVisible) != 0, ownWord);
        for (u32 key = 0; key < 4; ++key)
            EXPECT_FLOAT_EQ(s.alphas[key], ownWord ? kKeyAlphas[key] * 0.5f : kKeyAlphas[key]);
    }
    // If the scaled alphas stayed, each further draw would scale them again: 0.8, 0.4, 0.2.
    for (const ELocalEmitter* e : {smoke, glow}) {
        EXPECT_EQ(e->flags & JotTextParticles::kVisible, 0u);
        for (u32 key = 0; key < 4; ++key)
            EXPECT_FLOAT_EQ(e->desc.ColourStop(key, 3), kKeyAlphas[key]) << "put back";
    }
}

// A draw that finds an effect missing makes no emitter, leaves the current camera as it was and
// still draws the word. The style stays not ready, so the next draw looks for the effect again and
// succeeds once it is resident.
TEST_F(TextParticles, AMissingEffectDrawsTheWordAloneUntilItIsThere)
{
    JotTextRun& word = Parse(u"<PARTICLE_03>w");
    JotTextStyle& style = *word.style;
    Draw();
    EXPECT_FALSE(style.particlesReady);
    EXPECT_EQ(style.particleList->emitter, nullptr);
    EXPECT_EQ(Emitters(), 0u);
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_EQ(font.draws[0].text, u"w");
    EXPECT_EQ(ECamera::GetCurrent(), nullptr);

    RParticle* glow = Resident(kGlow);
    Draw();
    EXPECT_TRUE(style.particlesReady);
    EXPECT_NE(style.particleList->emitter, nullptr);
    EXPECT_EQ(Emitters(), 1u);
    markup.reset();
    EXPECT_EQ(glow->GetRefCount(), 1u);
}

// Both emitters use the same effect, and each list entry and each emitter takes its own reference:
// 1 + 2 + 2 = 5.
TEST_F(TextParticles, KindTwoRunsItsTwoEmittersTenTimesFasterTurnedApart)
{
    RParticle* sparks = Resident(kSparks);
    JotTextRun& word = Parse(u"<PARTICLE_02>w");
    JotTextStyle& style = *word.style;
    Draw();
    JotTextParticle* left = style.particleList;
    ASSERT_NE(left, nullptr);
    JotTextParticle* right = left->next;
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->next, nullptr);
    EXPECT_EQ(sparks->GetRefCount(), 5u) << "the set's, the style's two and the two emitters'";
    const struct {
        JotTextParticle* p;
        f32              x, turn;
    } cases[] = {{left, -0.3f, 0.7853982f}, {right, 0.3f, -0.7853982f}};
    for (const auto& c : cases) {
        const ELocalEmitter* e = c.p->emitter->GetEmitter();
        ASSERT_NE(e, nullptr);
        // The first draw makes the emitters and also advances them, by ten frame times at once: 10
        // / 60 of a second.
        EXPECT_NEAR(e->age, 10.0f / 60.0f, 1e-6f);
        // Element 12 is the shift along x, which puts the two emitters 0.3 to either side of the
        // centre. They turn by 45 degrees in opposite directions, so matrix[0] is 0.35355 for both
        // and matrix[1] has opposite signs.
        EXPECT_FLOAT_EQ(e->matrix[12], c.x);
        // Scale (0.5, 1, 0.5), then the turn about z: the first row is 0.5 (cos, sin, 0).
        EXPECT_NEAR(e->matrix[0], 0.5f * std::cos(c.turn), 1e-6f);
        EXPECT_NEAR(e->matrix[1], 0.5f * std::sin(c.turn), 1e-6f);
    }
    markup.reset();
    EXPECT_EQ(sparks->GetRefCount(), 1u);
}

// Destroying the system ends the text's emitter, but the particle's instance remains and answers
// null, so drawing has to cope with a style that is still marked ready.
TEST_F(TextParticles, OnceTheHostHasTakenItsSystemDownAWordDrawsAloneAndNoOtherSystemRuns)
{
    Resident(kSmoke);
    JotTextRun& word = Parse(u"<PARTICLE_04>w");
    Draw();
    ASSERT_TRUE(word.style->particlesReady);
    EParticleSystem::DestroySystem(&textpsys);
    EXPECT_EQ(word.style->particleList->emitter->GetEmitter(), nullptr) << "ended with its system";
    ELocalEmitter* other = nullptr;
    Bytes bytes = Effect();
    // The 20 header bytes are skipped, because the description is read from the bare record.
    ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&other, "other", nullptr, RParticleData(bytes.data() + 20), nullptr,
                                                  nullptr, nullptr, 0),
              0);
    // An emitter in the global system acts as a witness: its age would grow if the word's draw
    // advanced that system instead.
    ASSERT_NE(EParticleSystem::AttachEmitter(globalpsys, other), nullptr);
    Draw();
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_EQ(other->age, 0.0f) << "the global system is not advanced in its place";
    markup.reset();
    // This emitter was made by the test and not by the text, so the test destroys it itself.
    EParticleSystem::DestroyEmitter(&other);
}

// Both effects are resident, so the first tag really takes a reference. When the second tag
// replaces the list, that reference has to go back: glow returns to the set's 1 and smoke has 2.
// The list keeps a single entry, since effects replace one another where other tags add up.
TEST_F(TextParticles, ASecondTagOnTheSameWordReplacesTheFirstsEffect)
{
    RParticle* smoke = Resident(kSmoke);
    RParticle* glow = Resident(kGlow);
    JotTextRun& word = Parse(u"<PARTICLE_03><PARTICLE_04>w");
    const JotTextStyle& style = *word.style;
    EXPECT_EQ(style.particleKind, 4);
    ASSERT_NE(style.particleList, nullptr);
    EXPECT_EQ(style.particleList->id, kSmoke);
    EXPECT_EQ(style.particleList->next, nullptr);
    EXPECT_EQ(glow->GetRefCount(), 1u) << "the first effect's reference given back";
    EXPECT_EQ(smoke->GetRefCount(), 2u);
}

} // namespace jottextparticles_test
