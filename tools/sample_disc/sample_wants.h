// What the sample disc holds for the wants and fears (wants.txt): the want and fear database the simulator
// reads (the "binaries" resource 0x33B78948), its categories' and targets' icons and the slot pictures, each
// a flat colour, and the want and fear object whose text lists hold the categories' texts: a type of its own
// in the object data and an object of the family's house, out of sight (no graphics) in the lot's corner.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"
#include "objectdata_builders.h"
#include "sample_hud.h"
#include "sample_objects.h"
#include "wantfear_builders.h"

namespace sampledisc {

struct WantsSource {
    wftest::Database              database;   // categories and wants by ascending id, one definition a want
    std::vector<HudPictureSource> pictures;   // every icon and picture, ids distinct
    // A category's text list (its id the category's): the long and short texts without a target, then with one.
    std::vector<std::pair<u16, std::vector<std::string>>> texts;   // by ascending id
};

// Reads `sources`/wants.txt; false (with the reason) when it cannot be read, a line is malformed, ids do not
// ascend, a want or a text names a category that is not given, a category's texts are given twice or a picture
// id is given twice. A category with texts names its text list.
bool ReadWantsSource(const std::string& sources, WantsSource* out, std::string* problem);
// The database's stored resource (a binary resource of its payload).
streamtest::Bytes WantFearDatabaseResource(const WantsSource& source);
// The want and fear object's source in the object data: one definition of type 0x9E12BF3C without graphics,
// running the global "object main" tree, and the categories' text lists.
objtest::Source WantFearObjectSource(const WantsSource& source);
// The want and fear object as the family's house places it (its name, type and tile).
ObjectSource WantFearObjectPlacement();

} // namespace sampledisc
