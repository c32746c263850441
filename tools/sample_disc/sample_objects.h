// The sample disc's object data: the "KinsObjects" quick data (the sources of the object types and their
// definitions) and the "CreateAKin" quick data (the non-player character records), made from the readable
// sources: one person type a person of neighborhood.txt, under that person's id and name.
#pragma once

#include <string>
#include <vector>

#include "objectdata_builders.h"
#include "sample_neighborhood.h"

namespace sampledisc {

// The name of a person type's source and its "Kin::NPC" record: "kin" and the person id in hexadecimal.
std::string PersonSourceName(u32 personId);

// The object data's description: source 0 is the global one (it holds no types), then one source a person
// of `people`, each with a person-kind definition of the person's id and an NPC record of its own; the first
// person's source is the template of person types.
objtest::Kins SampleKins(const std::vector<NeighborhoodSource::Person>& people);

// "CreateAKin" for `people`: a "Kin::NPC" record a person (keys in ascending order) whose name field is the
// person's name.
objtest::Area SampleCreateAKin(const std::vector<NeighborhoodSource::Person>& people);

} // namespace sampledisc
