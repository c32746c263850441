// Autonomy: how a person picks, on its own, the next object and interaction to use.
//
// The chooser scores every available interaction of the objects around the person by how much it would raise
// the person's happiness (`CurveSet::Evaluate` against `CurveSet::EvaluateAdvertised`), discounted by
// distance, keeps those at or above a minimum, sorts them best first (ties keep their discovery order) and
// draws one of the best n at random, n following the person's lowest motive. A drawn candidate must still
// pass its object's guard tree and its own check tree, and a seated person takes none below the sitting
// minimum; a rejected candidate leaves the list and the draw starts again. Application thread only.
#pragma once

#include <functional>
#include <vector>

#include "base/e_types.h"

class TreeSource;

// Which person data field scales an advertisement with a personality code, and whether its value counts
// inverted (1000 minus the value). Code 0 means the advertisement does not depend on personality.
struct PersonalityAdvertRow {
    s16 field;
    u8  inverted;
};

class PersonalityAdvertTable {
public:
    static constexpr s32 kRows = 23;
    static const PersonalityAdvertRow kTable[kRows];

    // The row of a code 1 to 22; null for any other code.
    static const PersonalityAdvertRow* Find(s32 code)
    {
        return code >= 1 && code < kRows ? &kTable[code] : nullptr;
    }
};

// True only for the object type 0xC867A344 and its interactions 2 and 10, whose check trees write the
// advertisements they are scored with.
bool IsDynamicAdvertInteraction(u32 typeId, s32 interactionNumber);

// One kept candidate of a choice.
struct AutonomyCandidate {
    s16 targetId = 0;
    s32 interactionNumber = 0;   // only the low 16 bits are used
    f32 score = 0.0f;
    u32 forced = 0;              // the action's flag 0x1: a forced best candidate is taken without a draw
    TreeSource* treeSet = nullptr;   // the target type's tree set, which its guard and check trees run from
    s16 checkTree = 0;
    s16 guardTree = 0;           // 0: no guard to run
    u32 joined = 0;              // joins another person's current interaction
    u32 checkPassed = 0;         // the check tree already passed during scoring
    u32 guardPassed = 0;         // the guard tree already passed during scoring

    static bool ScoreGreater(const AutonomyCandidate& a, const AutonomyCandidate& b) { return a.score > b.score; }
};

// The autonomy's settings, which the option registry names and edits: the scaled choice of the next action
// (1), the scoring dump (0) and the number of top scores it prints (10).
extern u32 use_scaled_interaction_choices;
extern u32 dump_person_interaction_scores;
extern s16 dump_person_interaction_count;

namespace Autonomy {

// How many of the best candidates a draw takes from: with scaled choices on, from 1 when the lowest of the
// motives 5, 6, 7, 8, 9, 3, 14 and 15 is -100 up to 10 when it is 100 or more; with them off, 5.
s32 ChoiceCount(const f32* motives, bool scaled);

// The score of an interaction: 0 when its predicted happiness equals the current one, else the gain divided
// by 1 + distance (tiles) x the action's attenuation.
f32 Score(f32 current, f32 predicted, f32 distance, f32 attenuation);

// The least score a person keeps: the visitors' minimum for a visitor (person data field 32 nonzero), else
// the family's.
f32 MinimumScore(bool visitor);

// The draw width of a choice under the option "use_scaled_interaction_choices", stored where the tuning's
// "random selection count" was loaded (which every choice overwrites before use), and answered.
s32 UpdateChoiceCount(const f32* motives);

// Sorts the candidates best first; equal scores keep their order.
void SortCandidates(std::vector<AutonomyCandidate>& candidates);

// The tests a drawn candidate must pass, run by the caller on the person's tree runner. Each answers the
// tree's result; a tree that cannot run answers 0.
struct SelectionHooks {
    std::function<s32(const AutonomyCandidate&)> runGuard;   // the guard tree on the target
    std::function<s32(const AutonomyCandidate&)> runCheck;   // the check tree, arguments (1, joined, 0, 0)
    std::function<u32()>                         nextRandom;
};

// Draws from the sorted candidates until one passes its guard (run once per target object), its check
// (unless it already passed) and, for a seated person (posture neither 0 nor 3), the sitting minimum. Rejected
// candidates are removed. Answers the index of the accepted candidate in the list as it is left, or -1 when
// every candidate was rejected.
s32 SelectCandidate(std::vector<AutonomyCandidate>& candidates, s32 n, s32 posture, f32 minScoreSitting,
                    const SelectionHooks& hooks);

// The file the option "dump_person_interaction_scores" appends the best scores of each choice to.
inline constexpr const char* kScoreDumpPath = "InteractionScores.txt";

// How many of the best candidates the dump covers: the option "dump_person_interaction_count", where 255
// stands for 1000 and a count below 0 for none.
s32 ScoreDumpCount(s16 option);

// Appends the chooser's id, happiness, draw width and counted motives, then the first `count` candidates
// (all of them when there are fewer) in list order, to the text file at the path. Reads the list only;
// nothing happens when the file cannot be opened.
void DumpScores(const char* path, s16 personId, const f32* motives, f32 happiness, s32 n,
                const std::vector<AutonomyCandidate>& candidates, s32 count);

}   // namespace Autonomy
