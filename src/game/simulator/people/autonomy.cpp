/*
 * Picks one interaction out of a scored list and does the arithmetic that feeds the pick.
 * UpdateChoiceCount derives the draw width from the motives and leaves it in the shared
 * AutonomyTuning, while Score and MinimumScore work out what a candidate is worth and what it must
 * reach. SortCandidates has to run before SelectCandidate, which looks for a forced entry only at
 * the front and takes the leading entries as the best. Trees and random numbers reach the draw
 * through the caller's hooks.
 */
#include "simulator/people/autonomy.h"

#include <algorithm>
#include <map>

#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "simulator/people/curve.h"
#include "simulator/people/motivetuning.h"

// The position in the table is the code, so rows can't be reordered. Codes 1 to 12 pair up per
// field, plain then inverted: code 3 reads field 3 as it is, code 4 reads it inverted. From code
// 13 on, fields are only read plain.
const PersonalityAdvertRow PersonalityAdvertTable::kTable[kRows] = {
    {0, 0},                                        // code 0: not consulted
    {2, 0},  {2, 1},  {3, 0},  {3, 1},  {4, 0},  {4, 1},
    {5, 0},  {5, 1},  {6, 0},  {6, 1},  {7, 0},  {7, 1},
    {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0},
};

u32 use_scaled_interaction_choices = 1;
u32 dump_person_interaction_scores = 0;
s16 dump_person_interaction_count = 10;

bool IsDynamicAdvertInteraction(u32 typeId, s32 interactionNumber)
{
    return typeId == 0xC867A344u && (interactionNumber == 2 || interactionNumber == 10);
}

namespace Autonomy {

namespace {
// The motives a draw's width follows: energy, comfort, hunger, hygiene, bladder, mood, social, fun.
const s32 kChoiceMotives[] = {5, 6, 7, 8, 9, 3, 14, 15};
constexpr s32 kUnscaledChoiceCount = 5;
// The dump count option's value that asks for (nearly) every candidate.
constexpr s16 kDumpCountAll = 255;
constexpr s32 kDumpCountAllEntries = 1000;
}   // namespace

s32 ChoiceCount(const f32* motives, bool scaled)
{
    if (!scaled)
        return kUnscaledChoiceCount;
    f32 lowest = 100.0f;
    for (s32 motive : kChoiceMotives)
        lowest = std::min(lowest, motives[motive]);
    // The cast truncates: a lowest motive of 100 gives 10.75, so 10, and 0 gives 5.75, so 5. At
    // -100 it gives 0.75, which becomes 0 and needs the clamp to 1.
    s32 n = s32((lowest + 100.0f) / 20.0f + 0.75f);
    return n < 1 ? 1 : n;
}

s32 UpdateChoiceCount(const f32* motives)
{
    const s32 n = ChoiceCount(motives, use_scaled_interaction_choices != 0);
    AutonomyTuning::Get().randomSelectionCount = n;
    return n;
}

f32 Score(f32 current, f32 predicted, f32 distance, f32 attenuation)
{
    if (predicted == current)
        return 0.0f;
    // Distance shrinks losses as well as gains: with distance 10 and attenuation 0.1 the divisor
    // is 2, so +30 becomes 15 and -30 becomes -15.
    return (predicted - current) * 1.0f / (1.0f + distance * attenuation);
}

f32 MinimumScore(bool visitor)
{
    const AutonomyTuning& tuning = AutonomyTuning::Get();
    return visitor ? tuning.minScoreVisitors : tuning.minScoreFamily;
}

void SortCandidates(std::vector<AutonomyCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), AutonomyCandidate::ScoreGreater);
}

s32 SelectCandidate(std::vector<AutonomyCandidate>& candidates, s32 n, s32 posture, f32 minScoreSitting,
                    const SelectionHooks& hooks)
{
    std::map<s16, s32> guardResults;   // the guard runs at most once per target object
    const bool seated = posture != 0 && posture != 3;
    while (!candidates.empty()) {
        const u32 count = u32(candidates.size());
        u32 index = 0;
        if (!candidates.front().forced) {
            // The width is at least 1, which keeps the modulo valid, and never exceeds what is
            // left: n = 5 with 3 candidates draws from 3.
            const u32 width = std::min(u32(n > 0 ? n : 1), count);
            index = hooks.nextRandom() % width;
        }
        const AutonomyCandidate& candidate = candidates[index];
        bool accepted = true;
        if (candidate.guardTree != 0 && !candidate.guardPassed) {
            auto found = guardResults.find(candidate.targetId);
            if (found == guardResults.end())
                found = guardResults.emplace(candidate.targetId, hooks.runGuard(candidate)).first;
            accepted = found->second != 0;
        }
        if (accepted && !candidate.checkPassed)
            accepted = hooks.runCheck(candidate) != 0;
        if (accepted && seated && candidate.score < minScoreSitting)
            accepted = false;
        if (accepted)
            return s32(index);
        // Each rejection shortens the list, so the loop ends, and the next best candidate moves
        // into the draw. The reference taken above is invalid from here on.
        candidates.erase(candidates.begin() + index);
    }
    return -1;
}

s32 ScoreDumpCount(s16 option)
{
    if (option == kDumpCountAll)
        return kDumpCountAllEntries;
    return option < 0 ? 0 : option;
}

void DumpScores(const char* path, s16 personId, const f32* motives, f32 happiness, s32 n,
                const std::vector<AutonomyCandidate>& candidates, s32 count)
{
    EStream* file = path ? EFileOpen(path, "a") : nullptr;
    if (!file)
        return;
    file->Printf("Person:%d Happiness:%f Choices:%d\n", int(personId), double(happiness), int(n));
    file->Printf("Motives:");
    // These are the curves' nine motives, including 13, which the draw width ignores.
    for (s32 motive : CurveSet::kMotives)
        file->Printf(" %d:%f", int(motive), double(motives ? motives[motive] : 0.0f));
    file->Printf("\n");
    const s32 shown = std::min(count, s32(candidates.size()));
    for (s32 i = 0; i < shown; ++i) {
        const AutonomyCandidate& c = candidates[size_t(i)];
        file->Printf("%d: Object:%d Interaction:%d Score:%f%s\n", int(i), int(c.targetId),
                     int(s16(c.interactionNumber)), double(c.score), c.forced ? " forced" : "");
    }
    file->Printf("\n");
    EFileClose(file);
}

}   // namespace Autonomy
