// The sample lot's ambient score (ambience.txt): its guaranteed count, instance capacity and volume, and its
// emitters with their shapes, corners, radius, hours, weight, volume, flags, motion and samples by name,
// written by the ambient score writer as the "ambientscores" resource "score<N>", N the lot's number, which
// the game takes as the lot's score number.
#pragma once

#include <string>
#include <vector>

#include "ambient_score_writer.h"

namespace sampledisc {

struct AmbienceEmitterSource {
    std::string                name;
    std::vector<std::string>   samples;   // names of sounds.txt
    ambientscore::EmitterRecord record;   // its sample ids filled from the names
};

struct AmbienceSource {
    ambientscore::ScoreRecord          score;   // its emitters filled from `emitters`
    std::vector<AmbienceEmitterSource> emitters;
};

// Reads `sources`/ambience.txt; false (with the reason) when it cannot be read, a line is malformed, a value
// is out of its range, the score line is missing or given twice, an emitter's name is given twice, or an
// emitter names a sample that `sampleNames` (the sounds of sounds.txt) lacks.
bool ReadAmbienceSource(const std::string& sources, const std::vector<std::string>& sampleNames, AmbienceSource* out,
                        std::string* problem);

// The score's name for a lot ("score<lot>") and its stored bytes (no resource header).
std::string       AmbienceScoreName(s32 lot);
streamtest::Bytes AmbienceResource(const AmbienceSource& ambience);

} // namespace sampledisc
