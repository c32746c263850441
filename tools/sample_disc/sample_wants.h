// What the sample disc holds for the wants and fears (wants.txt): the want and fear database the simulator
// reads (the "binaries" resource 0x33B78948), its categories' and targets' icons and the slot pictures, each
// a flat colour.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"
#include "sample_hud.h"
#include "wantfear_builders.h"

namespace sampledisc {

struct WantsSource {
    wftest::Database              database;   // categories and wants by ascending id, one definition a want
    std::vector<HudPictureSource> pictures;   // every icon and picture, ids distinct
};

// Reads `sources`/wants.txt; false (with the reason) when it cannot be read, a line is malformed, ids do not
// ascend, a want names a category that is not given, or a picture id is given twice.
bool ReadWantsSource(const std::string& sources, WantsSource* out, std::string* problem);
// The database's stored resource (a binary resource of its payload).
streamtest::Bytes WantFearDatabaseResource(const WantsSource& source);

} // namespace sampledisc
