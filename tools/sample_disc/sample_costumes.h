// The sample disc's costume and grandparent tables, from the readable source costumes.txt: the game's default
// tables with the entries the source dresses, written in their stored form through the tables' own writers
// as the "binaries" resources "costumes.bin" and "grandparents.bin".
#pragma once

#include <string>

#include "description/costumetable.h"
#include "description/grandparenttable.h"
#include "sample_resources.h"

namespace sampledisc {

// Reads `sources`/costumes.txt into the two tables (each first built as its defaults); false (with the
// reason) when a line is malformed, names no costume or grandparent of the table, dresses an entry twice or
// wears a part bodyparts.txt lacks.
bool ReadCostumesSource(const std::string& sources, CostumeTable* costumes, GrandparentTable* grandparents,
                        std::string* problem);

// Each table's blob as the "binaries" set stores it ("BINR" around the blob); empty when no blob was made.
Bytes CostumesResource(CostumeTable& costumes);
Bytes GrandparentsResource(GrandparentTable& grandparents);

} // namespace sampledisc
