// The sample disc's body-parts catalogue and the people's descriptions, from the readable sources
// bodyparts.txt and neighborhood.txt: the catalogue is written as the create-a-character quick data
// ("quickdatas" 0x2A2AF469, element "Kin::KinPartsQ7X", records "female" and "male") through the keyed
// quick-data writer; each person's description is a create-a-character record filled from its "description"
// line and streamed by its own serialiser into the neighbourhood file's 'User' records.
#pragma once

#include <string>
#include <vector>

#include "description/kindescription.h"
#include "kinparts_builders.h"
#include "sample_resources.h"

namespace sampledisc {

// What bodyparts.txt says: per gender (0 female, 1 male) the part records of each array of its record.
struct BodyPartsSource {
    kinpartstest::Gender genders[2];
};

// Reads `sources`/bodyparts.txt; false (with the reason) when it cannot be read, a part comes before any
// "gender" line, a gender is given twice, an array or a field is unknown for its array, a field is given
// twice in a line or its value is malformed.
bool ReadBodyPartsSource(const std::string& sources, BodyPartsSource* out, std::string* problem);

// The catalogue's quick data.
Bytes BodyPartsQuickData(const BodyPartsSource& source);

// A person's description from the fields of its "description" line ("key=value" each, after the person id):
// the defaults of its gender, then the fields given, its names from the person's name ("First Last"). False
// (with the reason) when a key is unknown or given twice or a value is malformed or out of its field's range.
bool ReadDescriptionFields(const std::vector<std::string>& fields, const std::string& name, KinDescription* out,
                           std::string* problem);

// The names of the parts a description wears that the catalogue of its gender lacks (empty: all there).
std::vector<std::string> MissingParts(const BodyPartsSource& catalogue, const KinDescription& description);

} // namespace sampledisc
