// What the sample disc holds of careers: careers.txt read into career records and written as the career
// tables "Careers", the quick data the career manager loads (career record: id, levels, name; level record:
// friends, requirements 1..9 in hundreds of points, salary, hours, the two titles and the description).
#pragma once

#include <string>

#include "career_builders.h"

namespace sampledisc {

// Reads `sources`/careers.txt; false (with the reason) when it cannot be read, a line is malformed, or a level
// comes before any career.
bool ReadCareers(const std::string& sources, std::vector<careertest::Career>* out, std::string* problem);

} // namespace sampledisc
