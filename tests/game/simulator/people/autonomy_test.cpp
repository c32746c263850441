// Autonomy: the happiness of a person's curves now and as an interaction advertises it (with personality
// scaling), the width of the draw, the ordering of candidates, and the draw with its guard, check and
// sitting tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "person_fixture.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/people/autonomy.h"
#include "simulator/people/curve.h"

using namespace persontest;

namespace autonomy_test {

// A set of nine curves, each (-100;-100) (100;100) unless given, over motives of the test's own.
struct Curves {
    f32      motives[16] = {};
    CurveSet set;
    explicit Curves(PersonInterface* owner) : set(owner, motives) {}
};

class AutonomyHappiness : public PersonTest {};

TEST_F(AutonomyHappiness, EvaluateIsTheMeanOfTheCurvesAtTheirMotives)
{
    Person* person = MakePerson(1);
    ASSERT_NE(person, nullptr);
    Curves curves(person);
    // Identity curves: the mean of the nine motives read (5, 6, 7, 8, 9, 3, 13, 14, 15); motive 0 is not read.
    const s32 read[] = {5, 6, 7, 8, 9, 3, 13, 14, 15};
    f32 sum = 0.0f;
    for (s32 i = 0; i < 9; ++i) {
        curves.motives[read[i]] = f32(i * 10 - 30);
        sum += f32(i * 10 - 30);
    }
    curves.motives[0] = 90.0f;
    EXPECT_NEAR(curves.set.Evaluate(), sum / 9.0f, 1e-4f);

    // A flat curve answers its value wherever the motive is.
    const char* texts[9] = {"(-100;50) (100;50)"};
    curves.set.LoadFromTexts(texts, 1);
    EXPECT_NEAR(curves.set.Evaluate(), (sum - curves.motives[5] + 50.0f) / 9.0f, 1e-4f);
    EXPECT_EQ(curves.set.EvaluateAdvertised(nullptr), 0.0f);
}

TEST_F(AutonomyHappiness, AdvertisementsMoveTheMotivesScaledByPersonality)
{
    Person* person = MakePerson(1);
    ASSERT_NE(person, nullptr);
    s16* data = person->GetPersonDataAddress();
    data[2] = 250;
    data[9] = 600;
    Curves curves(person);
    // Amplify one curve so that the moves show: hunger (motive 7) reads y = x on a steep curve.
    const char* texts[9] = {nullptr, nullptr, "(-1;-1000) (1;1000)"};
    curves.set.LoadFromTexts(texts, 3);

    struct Case {
        s16 code, base, range;
        f32 change;   // the motive change before the 0.001 scale
    };
    const Case cases[] = {
        {0, 100, 200, 300.0f},                      // no personality: base + range
        {1, 100, 200, 100.0f + 200.0f * 250.0f / 1000.0f},
        {2, 100, 200, 100.0f + 200.0f * 750.0f / 1000.0f},   // inverted: 1000 - 250
        {13, 0, -500, -500.0f * 600.0f / 1000.0f},  // code 13 reads field 9
        {30, 100, 200, 100.0f},                     // no such row: no trait
    };
    for (const Case& c : cases) {
        InteractionRecord entry;
        entry.GetMotiveRecord(7)->SetFirst(c.code);
        entry.GetMotiveRecord(7)->SetLow(c.base);
        entry.GetMotiveRecord(7)->SetSpan(c.range);
        const f32 now = curves.set.Evaluate();
        // The hunger curve is y = 1000 x near 0, every other curve is 0 at motive 0 (or unmoved).
        EXPECT_NEAR(curves.set.EvaluateAdvertised(&entry) - now, c.change * 0.001f * 1000.0f / 9.0f, 1e-3f)
            << "code " << c.code;
    }
}

TEST(AutonomyTables, PersonalityRowsAndDynamicAdvertInteractions)
{
    struct Row {
        s32 code;
        s16 field;
        u8  inverted;
    };
    const Row rows[] = {{1, 2, 0}, {2, 2, 1}, {4, 3, 1}, {7, 5, 0}, {12, 7, 1}, {13, 9, 0}, {22, 18, 0}};
    for (const Row& r : rows) {
        const PersonalityAdvertRow* row = PersonalityAdvertTable::Find(r.code);
        ASSERT_NE(row, nullptr) << r.code;
        EXPECT_EQ(row->field, r.field) << r.code;
        EXPECT_EQ(row->inverted, r.inverted) << r.code;
    }
    EXPECT_EQ(PersonalityAdvertTable::Find(0), nullptr);
    EXPECT_EQ(PersonalityAdvertTable::Find(23), nullptr);
    EXPECT_EQ(PersonalityAdvertTable::Find(-1), nullptr);

    EXPECT_TRUE(IsDynamicAdvertInteraction(0xC867A344u, 2));
    EXPECT_TRUE(IsDynamicAdvertInteraction(0xC867A344u, 10));
    EXPECT_FALSE(IsDynamicAdvertInteraction(0xC867A344u, 3));
    EXPECT_FALSE(IsDynamicAdvertInteraction(0xC867A345u, 2));
}

TEST(AutonomyChoice, DrawWidthFollowsTheLowestCountedMotive)
{
    struct Case {
        f32 lowest;
        s32 motive;
        s32 n;
    };
    const Case cases[] = {
        {100.0f, 5, 10}, {150.0f, 5, 10}, {-100.0f, 15, 1}, {0.0f, 3, 5}, {-90.0f, 14, 1}, {-80.0f, 9, 1},
        {-70.0f, 6, 2},  {-120.0f, 7, 1},
    };
    for (const Case& c : cases) {
        f32 motives[16];
        for (f32& m : motives)
            m = 200.0f;
        motives[c.motive] = c.lowest;
        EXPECT_EQ(Autonomy::ChoiceCount(motives, true), c.n) << c.lowest;
        EXPECT_EQ(Autonomy::ChoiceCount(motives, false), 5);
    }
    // The room motive (13) and the others outside the counted set do not narrow the draw.
    f32 motives[16] = {};
    for (s32 m : {5, 6, 7, 8, 9, 3, 14, 15})
        motives[m] = 100.0f;
    motives[13] = -100.0f;
    motives[0] = -100.0f;
    EXPECT_EQ(Autonomy::ChoiceCount(motives, true), 10);
}

TEST(AutonomyChoice, ScoresDiscountTheGainByDistanceAndTheMinimumsKeepOrDropThem)
{
    struct Case {
        f32 current, predicted, distance, attenuation, score;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 0.0f, 0.02f, 0.0f},          // no gain: exactly 0
        {10.0f, 11.0f, 0.0f, 0.02f, 1.0f},
        {10.0f, 11.0f, 50.0f, 0.02f, 0.5f},         // 1 / (1 + 50 x 0.02)
        {10.0f, 9.0f, 10.0f, 0.1f, -0.5f},
        {0.0f, 0.3f, 100.0f, 0.0f, 0.3f},           // attenuation code 1: no discount
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Autonomy::Score(c.current, c.predicted, c.distance, c.attenuation), c.score);

    // The defaults until the tuning is read: a visitor keeps 0.05 and up, a family member 0.2 and up; a
    // score of 0 is dropped by both.
    const f32 family = Autonomy::MinimumScore(false);
    const f32 visitor = Autonomy::MinimumScore(true);
    EXPECT_FLOAT_EQ(family, AutonomyTuning::Get().minScoreFamily);
    EXPECT_FLOAT_EQ(visitor, AutonomyTuning::Get().minScoreVisitors);
    EXPECT_LT(visitor, family);
    EXPECT_GT(visitor, 0.0f);
}

TEST(AutonomyChoice, TheOptionPicksTheWidthAndTheChoiceOverwritesTheTunedCount)
{
    f32 motives[16] = {};
    motives[8] = -100.0f;
    const u32 saved = use_scaled_interaction_choices;
    const s32 savedCount = AutonomyTuning::Get().randomSelectionCount;
    AutonomyTuning::Get().randomSelectionCount = 10;
    use_scaled_interaction_choices = 1;
    EXPECT_EQ(Autonomy::UpdateChoiceCount(motives), 1);
    EXPECT_EQ(AutonomyTuning::Get().randomSelectionCount, 1);
    use_scaled_interaction_choices = 0;
    EXPECT_EQ(Autonomy::UpdateChoiceCount(motives), 5);
    EXPECT_EQ(AutonomyTuning::Get().randomSelectionCount, 5);
    use_scaled_interaction_choices = saved;
    AutonomyTuning::Get().randomSelectionCount = savedCount;
}

AutonomyCandidate Candidate(s16 target, s32 number, f32 score)
{
    AutonomyCandidate c;
    c.targetId = target;
    c.interactionNumber = number;
    c.score = score;
    c.checkPassed = 1;
    return c;
}

TEST(AutonomyChoice, SortIsBestFirstAndKeepsDiscoveryOrderOnTies)
{
    std::vector<AutonomyCandidate> list = {Candidate(1, 1, 0.5f), Candidate(2, 2, 0.9f), Candidate(3, 3, 0.5f),
                                           Candidate(4, 4, 0.9f), Candidate(5, 5, 0.3f)};
    Autonomy::SortCandidates(list);
    std::vector<s16> order;
    for (const AutonomyCandidate& c : list)
        order.push_back(c.targetId);
    EXPECT_EQ(order, (std::vector<s16>{2, 4, 1, 3, 5}));
}

// Hooks that count the trees run and answer from tables.
struct Hooks {
    std::vector<u32> randoms;
    size_t           nextRandom = 0;
    std::vector<s16> guardsRun;
    std::vector<s16> checksRun;
    std::vector<s16> failGuard;   // target ids whose guard fails
    std::vector<s32> failCheck;   // interaction numbers whose check fails

    Autonomy::SelectionHooks Make()
    {
        Autonomy::SelectionHooks h;
        h.nextRandom = [this] { return nextRandom < randoms.size() ? randoms[nextRandom++] : 0u; };
        h.runGuard = [this](const AutonomyCandidate& c) {
            guardsRun.push_back(c.targetId);
            return std::find(failGuard.begin(), failGuard.end(), c.targetId) == failGuard.end() ? 1 : 0;
        };
        h.runCheck = [this](const AutonomyCandidate& c) {
            checksRun.push_back(s16(c.interactionNumber));
            return std::find(failCheck.begin(), failCheck.end(), c.interactionNumber) == failCheck.end() ? 1 : 0;
        };
        return h;
    }
};

TEST(AutonomySelect, DrawsWithinTheWidthAndForcedBestIsAlwaysTaken)
{
    std::vector<AutonomyCandidate> list = {Candidate(1, 1, 0.9f), Candidate(2, 2, 0.8f), Candidate(3, 3, 0.7f)};
    Hooks hooks;
    hooks.randoms = {7};   // 7 mod min(2, 3) = 1
    EXPECT_EQ(Autonomy::SelectCandidate(list, 2, 0, 0.2f, hooks.Make()), 1);
    EXPECT_EQ(list[1].targetId, 2);

    list[0].forced = 1;
    hooks.randoms = {1};
    hooks.nextRandom = 0;
    EXPECT_EQ(Autonomy::SelectCandidate(list, 10, 0, 0.2f, hooks.Make()), 0);
    EXPECT_EQ(hooks.nextRandom, 0u);   // no draw for a forced best
}

TEST(AutonomySelect, RejectedCandidatesLeaveTheListAndGuardsRunOncePerObject)
{
    std::vector<AutonomyCandidate> list = {Candidate(1, 10, 0.9f), Candidate(1, 11, 0.8f), Candidate(2, 20, 0.7f),
                                           Candidate(3, 30, 0.6f)};
    for (AutonomyCandidate& c : list)
        c.guardTree = 4100;
    list[3].checkPassed = 0;
    list[2].guardPassed = 1;
    Hooks hooks;
    hooks.failGuard = {1};
    hooks.failCheck = {20, 30};
    // Draws the first each time (n = 1): 10 and 11 fail the guard of object 1, which runs once; 20 passed its
    // guard and its check while scoring, so it is accepted without running either.
    EXPECT_EQ(Autonomy::SelectCandidate(list, 1, 0, 0.2f, hooks.Make()), 0);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].interactionNumber, 20);
    EXPECT_EQ(hooks.guardsRun, (std::vector<s16>{1}));
    EXPECT_TRUE(hooks.checksRun.empty());

    // With its check not yet run it fails it, and the last one fails its check too: nothing is chosen.
    list[0].checkPassed = 0;
    EXPECT_EQ(Autonomy::SelectCandidate(list, 1, 0, 0.2f, hooks.Make()), -1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(hooks.checksRun, (std::vector<s16>{20, 30}));
}

TEST(AutonomySelect, SeatedPersonRejectsScoresBelowTheSittingMinimum)
{
    for (s32 posture : {0, 1, 2, 3}) {
        std::vector<AutonomyCandidate> list = {Candidate(1, 1, 0.1f), Candidate(2, 2, 0.3f)};
        Hooks hooks;
        const s32 chosen = Autonomy::SelectCandidate(list, 1, posture, 0.2f, hooks.Make());
        ASSERT_GE(chosen, 0) << posture;
        const bool seated = posture == 1 || posture == 2;
        EXPECT_EQ(list[chosen].targetId, seated ? 2 : 1) << posture;
    }
}

} // namespace autonomy_test
