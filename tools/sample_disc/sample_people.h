// How the sample family's members live: the lines of neighborhood.txt that give each member its own
// personality (person data 2..7, which the game copies from the member's neighbour record onto the person and
// which set how fast its comfort and social needs run down) and its starting motives. The starting motives
// become the member's own behaviour tree: the person type's source takes a tree set named after it, whose
// private tree "starting motives" (kStartingMotivesTree) the people's main tree runs first.
//
//   traits<tab>PERSON<tab>P2 P3 P4 P5 P6 P7      person data 2..7 (0..1000 each): 3 how active (the busier,
//                                                the faster comfort runs down), 6 how outgoing (the faster
//                                                social runs down); at most once a member
//   motives<tab>PERSON<tab>NAME VALUE ...        the motives the member starts the day with (-100..100), by
//                                                name: energy, comfort, hunger, hygiene, bladder, social, fun;
//                                                at most once a member
//
//   career<tab>PERSON<tab>CAREER LEVEL           the member's career (person data 56, a career id of
//                                                careers.txt) and its level there (57, 0 the first); at most
//                                                once a member
//   skills<tab>PERSON<tab>S1 .. S7               the seven skills in the order the career panel lists them
//                                                (person data 10, 12, 11, 17, 18, 15, 9; 0..1000 each, a
//                                                hundred a skill point); at most once a member
//
//   morning<tab>HH:MM                            the time of day the family's day starts (07:00..11:59):
//                                                each household's first member's "starting motives" tree sets the game's
//                                                clock to it (the simulator globals hour, minute and second,
//                                                and the period of the day: day), so that a run on the sample
//                                                lot shows daylight and the lighting moves on from there
//
// PERSON is the member's person id as its "person" line gives it.
#pragma once

#include <string>
#include <vector>

#include "sample_objects.h"

class Neighbor;

namespace sampledisc {

// The person's private tree that sets its starting motives.
constexpr u16 kStartingMotivesTree = 4096;

// Whether `key` is one of the lines above.
bool IsMemberLifeKey(const std::string& key);

// The earliest and latest hour "morning" takes: the whole hour is in the day period.
constexpr s32 kEarliestMorningHour = 7;
constexpr s32 kLatestMorningHour = 11;

// Reads the value of a "traits", "motives", "career" or "skills" line into `out`->lives; false when it is malformed, out of range
// or the member already has that line.
bool ReadMemberLifeLine(const std::string& key, const std::string& value, NeighborhoodSource* out);

// False (with the reason) when a life names a person without a "person" line.
bool CheckMemberLives(const NeighborhoodSource& source, std::string* problem);

// The member's personality, career and skills onto its neighbour record (nothing its source does not give).
void ApplyMemberTraits(const NeighborhoodSource& source, u32 personId, Neighbor* neighbor);

// One tree set a member, named as the member's person type's source, holding its "starting motives" tree (a
// member without a "motives" line starts at the game's own values: the tree then changes nothing).
std::vector<TreeSetSource> MemberTreeSets(const NeighborhoodSource& source);

} // namespace sampledisc
