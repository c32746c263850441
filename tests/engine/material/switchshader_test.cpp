// Switch shaders: the case table, the first case, selection by value and by time, requests, cross-fades, the
// per-frame update and the walk over the live switch shaders, taking a target again, and the lock order.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "material_test_support.h"
#include "sdk_os.h"

using namespace mattest;

namespace switchshader_test {

// Checks how a switch shader, which stands for one shader out of a table of cases, picks, holds
// and changes its target. The in-memory tests enter plain shaders in gShaderSet, read a switch
// shader from a built payload, drive it by selection, request, update or the static walks, and
// compare target, case and reference counts. The selector and the localization list are static
// settings of ERShader, so they must be in place before a switch shader is read. The last group
// reads the same kinds of shaders from a scratch disc, where a request stays queued until the test
// waits for the loader.
constexpr u32 kSwitchId = 0x5000;
constexpr u32 kShaderA = 0x1000;    // case 0
constexpr u32 kShaderB = 0x1024;    // case 24
constexpr u32 kShaderC = 0x1072;    // case 72
// Tests that need more switch shaders use kSwitchId + 1 and + 2, which equal this id and kLoopA.
// They never meet: the ids from here on are entered on the disc of SwitchLoadTest alone, whose
// tests do not add to kSwitchId.
constexpr u32 kSelfSwitch = 0x5001; // case 0 names itself, case 24 shader B
constexpr u32 kLoopA = 0x5002;      // switch shaders that name each other
constexpr u32 kLoopB = 0x5003;

// A shader from ReadSwitch is in no set, so a test that looks at a switch shader after its last
// Release enters it in gShaderSet first.
class SwitchShaderTest : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // Tests change these two settings and leave them changed, so each test has to start from
        // selector 0 and no list.
        ERShader::SetSwitchSelector(0);
        ERShader::SetLocalizationList(nullptr, 0);
    }

    // A plain shader entered in the shaders set under `id`; its one reference stands for whoever holds it.
    static ERShader* AddPlain(u32 id, const RecordSpec& r = RecordSpec())
    {
        ERShader* shader = ReadShader(ShaderFile(Record(r)));
        // Entering the set adds no reference: the count stays 1. A count of 2 in the tests
        // therefore means this reference plus one held by a switch shader or its request.
        gShaderSet.AddResource(shader, id);
        return shader;
    }

    // A set-less switch shader with the id `id` read from its payload, with its one reference.
    static ERShader* ReadSwitch(const Bytes& payload, u32 id = kSwitchId)
    {
        ERShader*  shader = new ERShader();
        // The id goes in before the read, because reading already picks the first case and looks
        // this id up in the localization list.
        shader->SetId(id);
        ByteStream stream(ShaderFile(payload, ERShader::kSwitchVariant));
        shader->ReadFromFile(stream);
        return shader;
    }

    // Cases 0, 24 and 72 standing for shaders A, B and C, stored out of order.
    static Bytes ThreeCases(u8 kind, f32 fade = 0.0f)
    {
        // Once sorted, index 0 is case 0, index 1 is case 24 and index 2 is case 72. Tests that
        // speak of the second case or of selector 2 rely on that order, not on the stored one.
        return SwitchPayload(kind, fade, {{72, kShaderC}, {0, kShaderA}, {24, kShaderB}});
    }

    // The id of the shader now stood for, or 0 for no target; no shader in these tests has the id
    // 0.
    static u32 TargetId(const ERShader* shader)
    {
        const ERShader* target = shader->GetSwitchTarget();
        return target ? target->GetId() : 0;
    }
};

TEST_F(SwitchShaderTest, ASwitchShaderAnswersItsTargetsTextureSequenceMode)
{
    AddTexture(0x10);
    RecordSpec sequenced;
    sequenced.PassFlags = EMaterialState::kAnimated;
    sequenced.SequenceMode = 2;
    // Announces one sequence texture, so the payload below must carry exactly one texture id after
    // the record.
    sequenced.Stages[0].SequenceTextureCount = 1;
    gShaderSet.AddResource(ReadShader(ShaderFile(Concat({Record(sequenced), BE().u32v(0x10).bytes}))), kShaderA);
    AddPlain(kShaderB);
    ERShader* shader = ReadSwitch(SwitchPayload(2, 0.0f, {{0, kShaderA}, {24, kShaderB}}));
    ASSERT_EQ(TargetId(shader), kShaderA);
    EXPECT_EQ(shader->GetTextureSequenceMode(), 2);
    // The mode is answered from the present target, so it changes with the selection: 2 from
    // shader A, then -1 from shader B.
    ASSERT_TRUE(shader->SelectCase(24));
    EXPECT_EQ(shader->GetTextureSequenceMode(), -1) << "a target without a texture sequence";
    shader->Release();
}

// Only shader A is loaded here. The ids of cases 24 and 72 are still answered, because they come
// from the table and not from loaded shaders.
TEST_F(SwitchShaderTest, TheCasesAreSortedWithTheirIdsAndTheKindSetsItsFlag)
{
    AddPlain(kShaderA);
    ERShader* shader = ReadSwitch(SwitchPayload(2, 0.5f, {{72, kShaderC}, {0, kShaderA}, {24, kShaderB}}));
    ASSERT_TRUE(shader->IsSwitch());
    ASSERT_EQ(shader->GetSwitchCaseCount(), 3u);
    EXPECT_EQ(shader->GetSwitchCase(0), 0u);
    EXPECT_EQ(shader->GetSwitchCase(1), 24u);
    EXPECT_EQ(shader->GetSwitchCase(2), 72u);
    EXPECT_EQ(shader->GetSwitchTargetId(0), kShaderA);
    EXPECT_EQ(shader->GetSwitchTargetId(24), kShaderB);
    EXPECT_EQ(shader->GetSwitchTargetId(72), kShaderC);
    // A value that is no case answers id 0 rather than the nearest case.
    EXPECT_EQ(shader->GetSwitchTargetId(5), 0u);
    EXPECT_FLOAT_EQ(shader->GetFadeDuration(), 0.5f);
    EXPECT_TRUE(shader->IsRegisteredSwitch());
    EXPECT_EQ(TargetId(shader), kShaderA) << "selector 0 picks the first case once sorted";
    // The switch shader shows its target's own pass, the same pointer and not a copy.
    EXPECT_EQ(shader->GetPass(), shader->GetSwitchTarget()->GetPass());
    shader->Release();

    // Kind 7 has no flag of its own: the number is kept as read, none of the three kind flags is
    // set, and the shader still counts as a switch shader.
    struct Kind {
        u8  kind;
        u32 flag;
    } kinds[] = {
        {0, ERShader::kSwitchKind0}, {1, ERShader::kSwitchKind1}, {2, ERShader::kSwitchKind2}, {7, 0},
    };
    const u32 kindFlags = ERShader::kSwitchKind0 | ERShader::kSwitchKind1 | ERShader::kSwitchKind2;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(int(k.kind));
        ERShader* s = ReadSwitch(SwitchPayload(k.kind, 0.0f, {}));
        EXPECT_EQ(s->GetSwitchKind(), k.kind);
        EXPECT_EQ(s->GetFlags() & kindFlags, k.flag);
        EXPECT_TRUE(s->GetFlags() & ERShader::kSwitch);
        s->Release();
    }
}

// The table is taken whole or not at all. Even with a single byte missing at the end, none of the
// three cases is kept, yet the shader remains a registered switch shader without target or pass.
TEST_F(SwitchShaderTest, ASwitchPayloadShorterThanItsTableHasNoCases)
{
    Bytes whole = ThreeCases(2);
    struct Case {
        const char* what;
        Bytes       payload;
    } cases[] = {
        {"empty", {}},
        {"no count", Bytes(whole.begin(), whole.begin() + 5)},
        {"an id byte short", Bytes(whole.begin(), whole.end() - 1)},
        {"no ids", Bytes(whole.begin(), whole.begin() + 9)},
    };
    // With shader A loaded, a missing target can only come from the missing table, not from a
    // shader that could not be found.
    AddPlain(kShaderA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERShader* shader = ReadSwitch(c.payload);
        EXPECT_TRUE(shader->IsSwitch());
        EXPECT_EQ(shader->GetSwitchCaseCount(), 0u);
        EXPECT_EQ(shader->GetSwitchTarget(), nullptr);
        EXPECT_EQ(shader->GetPass(), nullptr);
        EXPECT_FALSE(shader->SelectCase(0));
        EXPECT_TRUE(shader->IsRegisteredSwitch());
        shader->Release();
    }
}

// The selector is an index into the sorted cases, not a case value: 2 gives case 72, and 3, past
// the end, falls back to index 0. Once a list is set the selector no longer counts at load: a
// shader on the list takes index 1, one off the list index 0.
TEST_F(SwitchShaderTest, TheFirstCaseFollowsTheSelectorOrTheLocalizationList)
{
    AddPlain(kShaderA);
    AddPlain(kShaderB);
    AddPlain(kShaderC);
    // The shader's id stands second, so finding it takes a search past the first entry.
    const u32 listed[] = {0x7777, kSwitchId};
    const u32 others[] = {0x7777};
    struct Case {
        const char* what;
        u8          selector;
        const u32*  list;
        u32         listCount;
        u32         target;
    } cases[] = {
        {"no list, selector 0", 0, nullptr, 0, kShaderA},
        {"no list, selector 2", 2, nullptr, 0, kShaderC},
        {"no list, selector past the cases", 3, nullptr, 0, kShaderA},
        {"a list without the shader ignores the selector", 2, others, 1, kShaderA},
        {"on the list: the second case", 0, listed, 2, kShaderB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings come before ReadSwitch, since the first case is chosen during the read.
        ERShader::SetSwitchSelector(c.selector);
        ERShader::SetLocalizationList(c.list, c.listCount);
        ERShader* shader = ReadSwitch(ThreeCases(2));
        EXPECT_EQ(TargetId(shader), c.target);
        // The case value and the target must agree: looking the current case up in the table gives
        // the shader that was taken.
        EXPECT_EQ(shader->GetSwitchTargetId(shader->GetCurrentCase()), c.target);
        shader->Release();
    }

    // On the list with a single case, nothing is selected.
    ERShader::SetLocalizationList(listed, 2);
    // A listed shader wants index 1, which a table of one case lacks. It does not fall back to
    // index 0, unlike a selector past the end.
    ERShader* single = ReadSwitch(SwitchPayload(2, 0.0f, {{24, kShaderB}}));
    EXPECT_EQ(single->GetSwitchTarget(), nullptr);
    single->Release();
}

// Loading and taking again choose differently for a shader that is off the list: the load ignores
// the selector and takes index 0, while taking it again uses selector 2 and so case 72.
TEST_F(SwitchShaderTest, TakenAgainAShaderOffTheListFollowsTheSelector)
{
    ERShader* a = AddPlain(kShaderA);
    AddPlain(kShaderB);
    const u32 others[] = {0x7777};
    ERShader::SetLocalizationList(others, 1);
    ERShader::SetSwitchSelector(2);
    ERShader* shader = ReadSwitch(ThreeCases(2));
    // In the set, the shader outlives its last reference and can be looked up again by id.
    gShaderSet.AddResource(shader, kSwitchId);
    EXPECT_EQ(TargetId(shader), kShaderA) << "loads with the first case";
    // One reference from AddPlain and one held by the switch shader as its target.
    EXPECT_EQ(a->GetRefCount(), 2);

    // Unused, it gives its target back and leaves the live list.
    shader->Release();
    EXPECT_EQ(shader->GetSwitchTarget(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(shader->IsRegisteredSwitch());
    EXPECT_EQ(shader->GetCurrentCase(), 0);

    // Away from the loader thread the selector's case is taken only once its shader is loaded.
    EResource* again = nullptr;
    // Shader C is not loaded, so the whole lookup fails and leaves the switch shader as it was: no
    // target, and off the live list.
    EXPECT_FALSE(gShaderSet.LookupAndRef(kSwitchId, &again));
    EXPECT_EQ(shader->GetSwitchTarget(), nullptr);
    EXPECT_FALSE(shader->IsRegisteredSwitch());

    // Now that C is loaded, the same lookup succeeds. C's count of 2 below is AddPlain's reference
    // and the target's.
    ERShader* c = AddPlain(kShaderC);
    ASSERT_TRUE(gShaderSet.LookupAndRef(kSwitchId, &again));
    EXPECT_EQ(again, shader);
    EXPECT_EQ(TargetId(shader), kShaderC);
    EXPECT_EQ(shader->GetCurrentCase(), 72);
    EXPECT_EQ(c->GetRefCount(), 2) << "the lookup's own reference is given back";
    EXPECT_TRUE(shader->IsRegisteredSwitch());

    // On the list it takes the second case, on the loader thread's path as well.
    const u32 listed[] = {kSwitchId};
    // The selector is still 2 here, so ending on shader B shows that the list goes before the
    // selector.
    ERShader::SetLocalizationList(listed, 1);
    shader->Release();
    // Called directly on the unused shader, without a lookup by id, to go through the path that
    // does not refuse shaders.
    shader->AcquireDependencies();
    EXPECT_EQ(TargetId(shader), kShaderB);
    EXPECT_EQ(shader->GetCurrentIndex(), 1);
    EXPECT_TRUE(shader->IsRegisteredSwitch());
}

// Follows the references through a selection: the new target gains one, the old one loses one, and
// the target's texture gains none, because the switch shader only looks at it through the target.
TEST_F(SwitchShaderTest, SelectingACaseTakesItsShaderWithItsPassAndTextures)
{
    ERTexture* texture = AddTexture(0x20);
    ERShader*  a = AddPlain(kShaderA);
    RecordSpec textured;
    textured.Stages[0].Texture = 0x20;
    ERShader* b = AddPlain(kShaderB, textured);
    // One reference from the test's texture and one from shader B's stage.
    ASSERT_EQ(texture->GetRefCount(), 2);
    ERShader* shader = ReadSwitch(ThreeCases(2));
    EXPECT_FALSE(shader->UsesTexture(0x20));

    EXPECT_TRUE(shader->SelectCase(24));
    EXPECT_EQ(shader->GetSwitchTarget(), b);
    EXPECT_EQ(shader->GetCurrentCase(), 24);
    EXPECT_EQ(shader->GetCurrentIndex(), 1);
    EXPECT_EQ(shader->GetPass(), b->GetPass());
    EXPECT_EQ(shader->GetStageTexture(0), texture);
    EXPECT_EQ(shader->GetStageTextureId(0), 0x20u);
    EXPECT_TRUE(shader->UsesTexture(0x20));
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(a->GetRefCount(), 1) << "the old target is given back";
    EXPECT_EQ(texture->GetRefCount(), 2) << "the switch shader's textures are views of its target's";

    // An unknown case, or a plain shader, selects nothing.
    EXPECT_FALSE(shader->SelectCase(25));
    EXPECT_EQ(shader->GetSwitchTarget(), b);
    // A plain shader has no case table, so selection, request and id lookup all fail without
    // changing it.
    EXPECT_FALSE(a->SelectCase(0));
    EXPECT_FALSE(a->RequestSwitch(0));
    EXPECT_EQ(a->GetSwitchTargetId(0), 0u);

    shader->Release();
    EXPECT_EQ(b->GetRefCount(), 1);
    // Still 2: giving up the target must not release a texture reference the switch shader never
    // took.
    EXPECT_EQ(texture->GetRefCount(), 2);
}

// The slot is a x 4 + b / 15 in whole numbers, so 12:30 gives 48 + 2 = 50, which lies between
// cases 24 and 72 and selects 24. A slot that reaches the last case selects nothing: at 19:10 the
// slot is 76, and the shader stays on 24 although 72 is below it.
TEST_F(SwitchShaderTest, SelectingByTimeTakesTheLastCaseAtOrBelowTheSlot)
{
    AddPlain(kShaderA);
    AddPlain(kShaderB);
    AddPlain(kShaderC);
    struct Case {
        u32 a, b;
        u8  before;
        u8  after;
    } cases[] = {
        {19, 10, 24, 24},     // slot 76: every case is at or below it, nothing changes
        {6, 0, 0, 24},        // slot 24
        {5, 59, 72, 0},       // slot 23
        {12, 30, 72, 24},     // slot 50
        {18, 0, 0, 0},        // slot 72 reaches the last case: nothing changes
        {70, 0, 0, 24},       // slot (70 x 4) mod 256 = 24: the slot wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ":" << c.b);
        ERShader* clock = ReadSwitch(ThreeCases(1));
        ERShader* requested = ReadSwitch(ThreeCases(2), kSwitchId + 1);
        // Both shaders start on the same case, so any difference after the walk comes from their
        // kind.
        ASSERT_TRUE(clock->SelectCase(c.before));
        ASSERT_TRUE(requested->SelectCase(c.before));
        // Walks the live list, which both shaders joined when they were read.
        ERShader::SelectAllByTime(c.a, c.b);
        EXPECT_EQ(clock->GetCurrentCase(), c.after);
        EXPECT_EQ(clock->GetSwitchTargetId(c.after), TargetId(clock));
        EXPECT_EQ(requested->GetCurrentCase(), c.before) << "only kind 1 follows the clock";
        clock->Release();
        requested->Release();
    }

    // A slot below the first case selects the first case.
    AddPlain(0x1008);
    ERShader* late = ReadSwitch(SwitchPayload(1, 0.0f, {{8, 0x1008}, {24, kShaderB}}));
    ASSERT_TRUE(late->SelectCase(24));
    // 1 x 4 + 14 / 15 = 4, below the lowest case 8, so index 0 is taken.
    late->SelectByTime(1, 14);            // slot 4
    EXPECT_EQ(late->GetCurrentCase(), 8);
    late->Release();
}

TEST_F(SwitchShaderTest, TheTimeOfDayRefreshSelectsTheClockCaseOfTheHourAtOnce)
{
    AddPlain(kShaderA);
    AddPlain(kShaderB);
    AddPlain(kShaderC);
    // The fade of two seconds would show if the refresh went through a request; the target is
    // expected to be B straight after the one call.
    ERShader* clock = ReadSwitch(ThreeCases(1, 2.0f));
    ERShader* requested = ReadSwitch(ThreeCases(2), kSwitchId + 1);
    ASSERT_TRUE(clock->SelectCase(0));
    ASSERT_TRUE(requested->SelectCase(0));
    ERShader::UpdateTimeOfDay(12, 30);   // slot 50: the last case at or below it
    EXPECT_EQ(clock->GetCurrentCase(), 24);
    EXPECT_EQ(clock->GetSwitchTargetId(24), TargetId(clock)) << "switched, not faded";
    EXPECT_EQ(requested->GetCurrentCase(), 0) << "only the clock's shaders follow the time of day";
    // A negative first value leaves the shaders on the case they have.
    ERShader::UpdateTimeOfDay(-1, 0);
    EXPECT_EQ(clock->GetCurrentCase(), 24) << "no time, no refresh";
    clock->Release();
    requested->Release();
}

// True means that the case is already current or the request was accepted, false that the case is
// unknown or another request is still waiting. Only shader A is loaded at first, which keeps the
// request for B pending across an update.
TEST_F(SwitchShaderTest, ARequestForTheCurrentCaseAnswersTrueAndOneWhilePendingAnswersFalse)
{
    ERShader* a = AddPlain(kShaderA);
    ERShader* shader = ReadSwitch(ThreeCases(2));
    ASSERT_EQ(TargetId(shader), kShaderA);

    EXPECT_TRUE(shader->RequestSwitch(0));
    EXPECT_FALSE(shader->GetFlags() & ERShader::kSwitchPending) << "the current case asks for nothing";
    EXPECT_FALSE(shader->RequestSwitch(25)) << "unknown case";

    // B is not loaded: the request waits for it.
    EXPECT_TRUE(shader->RequestSwitch(24));
    EXPECT_TRUE(shader->GetFlags() & ERShader::kSwitchPending);
    EXPECT_EQ(shader->GetPendingId(), kShaderB);
    // The index moves as soon as the request is accepted, while the case value and the target wait
    // for the shader. Between the two, index and case do not describe the same entry.
    EXPECT_EQ(shader->GetCurrentIndex(), 1);
    EXPECT_EQ(shader->GetPreviousIndex(), 0);
    EXPECT_EQ(shader->GetCurrentCase(), 0) << "the case changes when the shader arrives";
    // A refused request leaves the waiting one alone: the pending id is still B's.
    EXPECT_FALSE(shader->RequestSwitch(72));
    EXPECT_EQ(shader->GetPendingId(), kShaderB);

    shader->Update(0, 0, 0, 0.02f);
    EXPECT_TRUE(shader->GetFlags() & ERShader::kSwitchPending);
    EXPECT_EQ(TargetId(shader), kShaderA);

    // Once B is there (with the reference its load leaves for the request), the next update switches.
    ERShader* b = AddPlain(kShaderB);
    shader->Update(0, 0, 0, 0.02f);
    EXPECT_FALSE(shader->GetFlags() & ERShader::kSwitchPending);
    EXPECT_EQ(shader->GetSwitchTarget(), b);
    EXPECT_EQ(shader->GetCurrentCase(), 24);
    EXPECT_EQ(shader->GetPendingId(), 0u);
    // The update takes over the reference that came with the load and adds none, so this 1 now
    // belongs to the switch shader.
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    shader->Release();
}

// Here a slot must equal a case exactly, unlike in SelectByTime: 19:10 gives slot 76 and requests
// nothing, though 72 is below it. The input a kind should ignore names a real case in each row, so
// following the wrong one would change the result.
TEST_F(SwitchShaderTest, TheUpdateRequestsTheCaseItsKindFollows)
{
    AddPlain(kShaderA);
    AddPlain(kShaderB);
    AddPlain(kShaderC);
    struct Case {
        const char* what;
        u8          kind;
        u32         a, b, c;
        u8          after;
    } cases[] = {
        {"kind 1, slot 24", 1, 6, 0, 72, 24},
        {"kind 1, slot 76 is no case", 1, 19, 10, 72, 0},
        {"kind 1, slot 72", 1, 18, 14, 24, 72},
        {"kind 0 follows c", 0, 6, 0, 72, 72},
        {"kind 0, c is no case", 0, 6, 0, 73, 0},
        {"kind 2 only changes by request", 2, 6, 0, 72, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERShader* shader = ReadSwitch(ThreeCases(c.kind));
        shader->Update(c.a, c.b, c.c, 0.02f);     // requests
        shader->Update(c.a, c.b, c.c, 0.02f);     // finds the shader loaded
        EXPECT_EQ(shader->GetCurrentCase(), c.after);
        EXPECT_EQ(TargetId(shader), shader->GetSwitchTargetId(c.after));
        // The clock values are kept for every kind tested, also for those that do not follow the
        // clock.
        EXPECT_EQ(shader->GetClockValue(0), u8(c.a));
        EXPECT_EQ(shader->GetClockValue(1), u8(c.b));
        shader->Release();
    }
}

// ---- Cross-fades ------------------------------------------------------------------------------------------

class CrossFadeTest : public SwitchShaderTest {
protected:
    // A's blended values start at 0 except the BlendFix of stage 1, so at t a value is simply B's
    // value times t. Flags, stage count and textures are left alike in both, since passes that
    // differ in those switch at once.
    void SetUp() override
    {
        SwitchShaderTest::SetUp();
        RecordSpec from;
        std::fill(std::begin(from.DiffuseColor), std::end(from.DiffuseColor), 0.0f);
        std::fill(std::begin(from.AmbientColor), std::end(from.AmbientColor), 0.0f);
        std::fill(std::begin(from.ThirdColor), std::end(from.ThirdColor), 0.0f);
        from.ColorParam = 0.0f;
        from.Stages[0].AlphaTestThreshold = 0.0f;
        from.Stages[0].BlendFix = 0;
        from.Stages[1].AlphaTestThreshold = 0.0f;
        // A start other than 0 shows that the blend adds to A's value instead of scaling B's.
        from.Stages[1].BlendFix = 10;            // 20 once loaded
        RecordSpec to;
        std::fill(std::begin(to.DiffuseColor), std::end(to.DiffuseColor), 0.8f);
        std::fill(std::begin(to.AmbientColor), std::end(to.AmbientColor), 0.4f);
        std::fill(std::begin(to.ThirdColor), std::end(to.ThirdColor), 0.4f);
        to.ColorParam = 8.0f;
        to.Stages[0].AlphaTestThreshold = 1.0f;
        to.Stages[0].value = 4.0f;
        to.Stages[0].BlendFix = 100;             // 200
        to.Stages[1].AlphaTestThreshold = 0.5f;
        to.Stages[1].value = 2.0f;
        // 122 - 20 = 102 does not divide evenly by the steps used: a quarter is 25.5, which is cut
        // to 25 and gives 45.
        to.Stages[1].BlendFix = 61;              // 122
        a = AddPlain(kShaderA, from);
        b = AddPlain(kShaderB, to);
        // A duration of 2 seconds, so an update of 0.5 seconds moves t by 0.25.
        shader = ReadSwitch(ThreeCases(2, 2.0f));
        ASSERT_EQ(shader->GetSwitchTarget(), a);
    }

    // The blended values of A's pass at t.
    void ExpectBlendedAt(f32 t, u8 reference0, u8 reference1)
    {
        // The blend is written into the outgoing shader's own pass, the one still being drawn, so
        // A's state is the place to read it.
        const EMaterialState& s = a->GetPass()->GetState();
        EXPECT_FLOAT_EQ(s.DiffuseColor[0], 0.8f * t);
        EXPECT_FLOAT_EQ(s.DiffuseColor[3], 0.8f * t);
        EXPECT_FLOAT_EQ(s.AmbientColor[2], 0.4f * t);
        EXPECT_FLOAT_EQ(s.ThirdColor[1], 0.4f * t);
        EXPECT_FLOAT_EQ(s.ColorParam, 8.0f * t);
        EXPECT_FLOAT_EQ(s.Stages[0].AlphaTestThreshold, t);
        EXPECT_FLOAT_EQ(s.Stages[0].value, 4.0f * t);
        EXPECT_FLOAT_EQ(s.Stages[1].AlphaTestThreshold, 0.5f * t);
        EXPECT_FLOAT_EQ(s.Stages[1].value, 2.0f * t);
        EXPECT_EQ(s.Stages[0].BlendFix, reference0);
        EXPECT_EQ(s.Stages[1].BlendFix, reference1);
    }

    ERShader* a = nullptr;
    ERShader* b = nullptr;
    // Each test releases this one itself; a and b keep the reference from AddPlain, which is the 1
    // the tests expect once the switch shader has let go.
    ERShader* shader = nullptr;
};

TEST_F(CrossFadeTest, AFadeOfTwoSecondsInHalfSecondStepsBlendsAQuarterAtATimeAndCompletesOnTheFourth)
{
    ASSERT_TRUE(shader->RequestSwitch(24));
    // B is resident: the request holds a reference on it from the start.
    EXPECT_EQ(b->GetRefCount(), 2);

    // Stage 0 runs from 0 to 200, giving 50, 100 and 150. Stage 1 adds 25.5, 51 and 76.5 to 20,
    // cut to 45, 71 and 96.
    struct Step {
        f32 t;
        u8  reference0;
        u8  reference1;       // 20 + truncation of 102 t
    } steps[] = {{0.25f, 50, 45}, {0.5f, 100, 71}, {0.75f, 150, 96}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.t);
        // The first update finds B loaded, starts the fade and already counts its own half second,
        // so t is 0.25 after it and not 0.
        shader->Update(0, 0, 0, 0.5f);
        EXPECT_TRUE(shader->GetFlags() & ERShader::kFading);
        EXPECT_EQ(shader->GetIncoming(), b);
        EXPECT_EQ(shader->GetSwitchTarget(), a) << "A's pass is drawn while it fades";
        // The case value runs ahead of the target during a fade: it is already 24 while A is still
        // the target.
        EXPECT_EQ(shader->GetCurrentCase(), 24);
        ExpectBlendedAt(step.t, step.reference0, step.reference1);
    }

    shader->Update(0, 0, 0, 0.5f);
    EXPECT_FALSE(shader->GetFlags() & ERShader::kFading);
    EXPECT_EQ(shader->GetIncoming(), nullptr);
    EXPECT_EQ(shader->GetSwitchTarget(), b);
    EXPECT_EQ(shader->GetPass(), b->GetPass());
    // A may be used elsewhere, so its pass must get its own values back once the fade is over.
    ExpectBlendedAt(0.0f, 0, 20);   // A's pass is back at its own values
    EXPECT_EQ(a->GetRefCount(), 1);
    // The reference taken by the request becomes the target's reference, so the count does not
    // move at completion.
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_FLOAT_EQ(b->GetPass()->GetState().ColorParam, 8.0f) << "the incoming pass is never changed";
    shader->Release();
}

TEST_F(CrossFadeTest, AStepOfZeroSecondsChangesNothing)
{
    ASSERT_TRUE(shader->RequestSwitch(24));
    shader->Update(0, 0, 0, 0.5f);
    ExpectBlendedAt(0.25f, 50, 45);
    for (int i = 0; i < 3; ++i)
        shader->Update(0, 0, 0, 0.0f);
    // The fade time is held in seconds, not as a fraction: 0.5 of 2 seconds, which is t = 0.25.
    EXPECT_FLOAT_EQ(shader->GetFadeTime(), 0.5f);
    EXPECT_TRUE(shader->GetFlags() & ERShader::kFading);
    ExpectBlendedAt(0.25f, 50, 45);
    shader->Update(0, 0, 0, 0.5f);
    ExpectBlendedAt(0.5f, 100, 71);
    shader->Release();
}

// Only a completed fade puts A's own values back. A selection in the middle drops the incoming
// shader and resets the fade time, but A's pass stays as blended at t = 0.5.
TEST_F(CrossFadeTest, ASelectionCutsAFadeShortAndLeavesTheBlendedValues)
{
    ASSERT_TRUE(shader->RequestSwitch(24));
    shader->Update(0, 0, 0, 0.5f);
    shader->Update(0, 0, 0, 0.5f);
    ASSERT_TRUE(shader->SelectCase(0));
    EXPECT_FALSE(shader->GetFlags() & ERShader::kFading);
    EXPECT_EQ(shader->GetIncoming(), nullptr);
    EXPECT_FLOAT_EQ(shader->GetFadeTime(), 0.0f);
    EXPECT_EQ(shader->GetSwitchTarget(), a);
    EXPECT_EQ(b->GetRefCount(), 1) << "the incoming shader is given back";
    ExpectBlendedAt(0.5f, 100, 71);
    shader->Release();
}

// The first row has like passes but no duration; the others have a duration and differ from A in a
// single respect. Any one of these is enough to switch without a fade.
TEST_F(SwitchShaderTest, UnlikePassesOrNoDurationSwitchAtOnce)
{
    struct Case {
        const char* what;
        f32         fade;
        u32         passFlags;
        u8          stageCount;
        u32         texture;
    } cases[] = {
        {"no duration", 0.0f, 0, 1, 0},
        {"an animated pass", 1.0f, EMaterialState::kAnimated, 1, 0},
        {"another stage count", 1.0f, 0, 2, 0},
        {"another texture", 1.0f, 0, 1, 0x20},
    };
    AddPlain(kShaderA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSpec r;
        r.PassFlags = c.passFlags;
        r.TextureCount = c.stageCount;
        r.Stages[0].Texture = c.texture;
        ERShader* b = AddPlain(kShaderB, r);
        ERShader* shader = ReadSwitch(ThreeCases(2, c.fade));
        ASSERT_TRUE(shader->RequestSwitch(24));
        // A quarter second is well short of the duration of 1 second, so a fade, had one begun,
        // would still be running at the checks below.
        shader->Update(0, 0, 0, 0.25f);
        EXPECT_FALSE(shader->GetFlags() & ERShader::kFading);
        EXPECT_EQ(shader->GetSwitchTarget(), b);
        EXPECT_EQ(shader->GetIncoming(), nullptr);
        shader->Release();
        // The id has to leave the set before the next row enters another shader under it. The
        // switch shader has already given back its reference, so the Release below drops the last
        // one.
        gShaderSet.RemoveFromTable(b);
        b->Release();
    }
}

// ---- The live switch shaders ------------------------------------------------------------------------------

TEST_F(SwitchShaderTest, TheFrameWalkUpdatesTheReferencedSwitchShadersAndGivesItsReferencesBack)
{
    AddPlain(kShaderA);
    ERShader* b = AddPlain(kShaderB);
    ERShader* first = ReadSwitch(ThreeCases(1));
    ERShader* second = ReadSwitch(ThreeCases(1), kSwitchId + 1);
    ERShader* cached = ReadSwitch(ThreeCases(1), kSwitchId + 2);
    // Entered in the set so that it can still be examined after its last reference is gone.
    gShaderSet.AddResource(cached, kSwitchId + 2);
    cached->Release();                        // unused: off the list
    ASSERT_FALSE(cached->IsRegisteredSwitch());

    // 6 x 4 = 24 is a case, so this walk makes the request; the shader is taken in the next walk.
    ERShader::UpdateAnimatedShaders(6, 0, 0, 0.02f);       // slot 24: requested
    ERShader::UpdateAnimatedShaders(6, 0, 0, 0.02f);       // and taken
    for (ERShader* shader : {first, second}) {
        EXPECT_EQ(shader->GetSwitchTarget(), b);
        EXPECT_EQ(shader->GetClockValue(0), 6);
        EXPECT_EQ(shader->GetRefCount(), 1) << "the walk's references are given back";
    }
    EXPECT_EQ(cached->GetClockValue(0), 0) << "an unused shader is not updated";
    EXPECT_EQ(cached->GetRefCount(), 0);
    // AddPlain's reference and one for each of the two switch shaders that took B as target.
    EXPECT_EQ(b->GetRefCount(), 3);
    first->Release();
    second->Release();
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST_F(SwitchShaderTest, ReleasingItsDependenciesCancelsARequest)
{
    ERShader* a = AddPlain(kShaderA);
    ERShader* b = AddPlain(kShaderB);
    ERShader* shader = ReadSwitch(ThreeCases(2));
    gShaderSet.AddResource(shader, kSwitchId);
    // No update follows, so the request is still pending when the shader is released: B is
    // referenced but not yet the target.
    ASSERT_TRUE(shader->RequestSwitch(24));
    EXPECT_EQ(b->GetRefCount(), 2);

    shader->Release();
    EXPECT_FALSE(shader->GetFlags() & ERShader::kSwitchPending);
    EXPECT_EQ(shader->GetPendingId(), 0u);
    EXPECT_EQ(b->GetRefCount(), 1) << "the request's reference is dropped by id";
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(shader->GetSwitchTarget(), nullptr);
    // The request had moved the index to 1; cancelling it sets it back.
    EXPECT_EQ(shader->GetCurrentIndex(), 0);
    EXPECT_FALSE(shader->IsRegisteredSwitch());
}

// The list's mutex comes after the shaders set's lock: a walk waiting for the set never holds the list, so a
// thread that holds the set can still change the list.
bool gWalked;

void* Walk(void*)
{
    ERShader::UpdateAnimatedShaders(6, 0, 0, 0.02f);
    // Set after the walk returns, so it stays false as long as the walk is held up by a lock.
    gWalked = true;
    return nullptr;
}

// This thread holds the set's lock and then uses the list. If the waiting walk held the list
// mutex, each thread would wait for the other and the test would hang.
TEST_F(SwitchShaderTest, TheFrameWalkTakesTheSetLockBeforeTheListMutex)
{
    AddPlain(kShaderA);
    ERShader* walked = ReadSwitch(ThreeCases(1));
    ERShader* other = ReadSwitch(ThreeCases(2), kSwitchId + 1);

    gWalked = false;
    gShaderSet.Lock();
    static OSThread thread;
    static u8       stack[256 * 1024];
    // The stack is given by its upper end, as it grows downwards. Thread and stack are static
    // because the thread runs beyond this call, and it is detached because nobody joins it.
    ASSERT_TRUE(OSCreateThread(&thread, Walk, nullptr, stack + sizeof stack, sizeof stack, 10, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);                  // more urgent: runs until it waits for the set
    EXPECT_FALSE(gWalked);

    other->UnregisterSwitch();                // the list mutex is free
    EXPECT_FALSE(other->IsRegisteredSwitch());
    // Registering takes the list as well, so both ways of changing it are tried while the walk
    // waits.
    other->RegisterSwitch();
    gShaderSet.Unlock();                      // the walk goes on at once
    EXPECT_TRUE(gWalked);
    EXPECT_EQ(walked->GetClockValue(0), 6);
    // One walk gets as far as the request: slot 24 names shader B, which is not loaded and stays
    // pending.
    EXPECT_EQ(walked->GetPendingId(), kShaderB);
    other->Release();
    walked->Release();
}

// ---- Through the Resource Loader --------------------------------------------------------------------------

// A disc whose switch shader 0x5000 has cases 0, 24 and 72 for shaders A, B and C.
class SwitchLoadTest : public SwitchShaderTest {
protected:
    // Does not call the base SetUp, so it resets the selector and the list itself.
    void SetUp() override
    {
        heaptest::GiveMainHeap(16u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        ERShader::SetSwitchSelector(0);
        ERShader::SetLocalizationList(nullptr, 0);
        disctest::Archive shaders;
        shaders.Add(kSwitchId, ShaderFile(ThreeCases(2), ERShader::kSwitchVariant));
        for (u32 id : {kShaderA, kShaderB, kShaderC})
            shaders.Add(id, ShaderFile(Record(RecordSpec())));
        shaders.Add(kSelfSwitch, ShaderFile(SwitchPayload(2, 0.0f, {{0, kSelfSwitch}, {24, kShaderB}}),
                                            ERShader::kSwitchVariant));
        // Each of the two has the other as its only case, so reading one asks for the other while
        // the first is still being read.
        shaders.Add(kLoopA, ShaderFile(SwitchPayload(2, 0.0f, {{0, kLoopB}}), ERShader::kSwitchVariant));
        shaders.Add(kLoopB, ShaderFile(SwitchPayload(2, 0.0f, {{0, kLoopA}}), ERShader::kSwitchVariant));
        // The name in the index is the one gShaderSet.Init is given below; the two must match for
        // the set to find its archive.
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"shaders", shaders.Table()}}));
        disc.Put("DATA/SHADERS.ARC", shaders.bytes);
        ASSERT_TRUE(gResourceLoader->Start());
        gShaderSet.Init("shaders");
        // More urgent than the loader: a request stays queued until this thread waits.
        OSSetThreadPriority(OSGetCurrentThread(), 16);
    }

    // A member, so that the disc lasts for the whole test: the loads run long after SetUp has
    // returned.
    streamtest::ScratchDisc disc;
};

TEST_F(SwitchLoadTest, ARequestedShaderIsTakenInTheFirstUpdateAfterItsLoad)
{
    // Waiting lets the less urgent loader thread run, which reads the switch shader and its first
    // target.
    ERShader* shader = EStorableCast<ERShader>(gShaderSet.GetAndWait(kSwitchId));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSwitch());
    EXPECT_EQ(TargetId(shader), kShaderA) << "the loader read the first target with the switch shader";
    EXPECT_TRUE(shader->IsRegisteredSwitch());

    ASSERT_TRUE(shader->RequestSwitch(24));
    // Accepted but only queued, since this thread has not waited yet. The update below therefore
    // still finds no shader B.
    EXPECT_TRUE(gResourceLoader->IsLoadPending(&gShaderSet, kShaderB));
    shader->Update(0, 0, 0, 0.02f);
    EXPECT_EQ(TargetId(shader), kShaderA) << "not loaded yet";
    EXPECT_FALSE(shader->RequestSwitch(72));

    gResourceLoader->Flush();
    shader->Update(0, 0, 0, 0.02f);
    EXPECT_EQ(TargetId(shader), kShaderB);
    // The only reference is the switch shader's, handed over from the load; the test holds none of
    // its own here.
    EXPECT_EQ(shader->GetSwitchTarget()->GetRefCount(), 1);

    // A request given up before its load ran takes the load back.
    ASSERT_TRUE(shader->RequestSwitch(72));
    // Selecting another case gives up the pending request. The load of C is still queued at this
    // point, so it is taken back, and the Flush below has nothing to read for C.
    ASSERT_TRUE(shader->SelectCase(0));
    gResourceLoader->Flush();
    EXPECT_FALSE(gShaderSet.IsLoaded(kShaderC));
    EXPECT_EQ(TargetId(shader), kShaderA);
    shader->Release();
}

// A shader that is still being read cannot serve as a target, so a case that leads back to it
// yields none instead of making the loader wait for itself. For the pair, A gets B as target, and
// B is left without one.
TEST_F(SwitchLoadTest, ASwitchShaderThatNamesItselfIsLoadedOnceAndStandsForNothingThere)
{
    struct Case {
        const char* what;
        u32         id;
        u32         target;
        u32         targetsTarget;
    } cases[] = {
        {"a case naming the shader itself", kSelfSwitch, 0, 0},
        // A loads B, whose case names A while A is being read.
        {"two shaders naming each other", kLoopA, kLoopB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERShader* shader = EStorableCast<ERShader>(gShaderSet.GetAndWait(c.id));
        ASSERT_NE(shader, nullptr);
        // The set holds the same object that the wait returned, so the inner mention of the id
        // made no second copy.
        EXPECT_EQ(gShaderSet.FindById(c.id), shader);
        EXPECT_EQ(TargetId(shader), c.target);
        if (const ERShader* target = shader->GetSwitchTarget()) {
            EXPECT_EQ(TargetId(target), c.targetsTarget);
        }
        shader->Release();
    }
    // The shader that named itself still switches to its other case.
    ERShader* self = EStorableCast<ERShader>(gShaderSet.GetAndWait(kSelfSwitch));
    ASSERT_NE(self, nullptr);
    // Nothing has loaded B so far in this test: SelectCase fetches it within the call, where
    // RequestSwitch would only queue the load.
    EXPECT_TRUE(self->SelectCase(24));
    EXPECT_EQ(TargetId(self), kShaderB);
    self->Release();
}

} // namespace switchshader_test
