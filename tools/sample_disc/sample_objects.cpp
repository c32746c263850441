// The sample disc's object data (see sample_objects.h).
#include "sample_objects.h"

#include <algorithm>
#include <cstdio>

#include "simulator/objectdata/objectdefinition.h"

namespace sampledisc {

std::string PersonSourceName(u32 personId)
{
    char name[16];
    std::snprintf(name, sizeof name, "kin%08X", personId);
    return name;
}

objtest::Kins SampleKins(const std::vector<NeighborhoodSource::Person>& people)
{
    objtest::Kins kins;
    objtest::Source global;
    global.name = "global";
    kins.sources.push_back(global);
    for (const NeighborhoodSource::Person& person : people) {
        objtest::Source source;
        source.name = PersonSourceName(person.personId);
        source.npc = source.name;
        source.semiGlobal = 0;
        objtest::Definition definition;
        definition.typeId = person.personId;
        definition.kind = Objd::kKindPerson;
        definition.name = source.name;
        source.definitions.push_back(definition);
        kins.sources.push_back(source);
    }
    kins.global = 0;
    kins.templatePerson = people.empty() ? -1 : 1;
    return kins;
}

objtest::Area SampleCreateAKin(const std::vector<NeighborhoodSource::Person>& people)
{
    std::vector<NeighborhoodSource::Person> sorted = people;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return PersonSourceName(a.personId) < PersonSourceName(b.personId);
    });
    std::vector<std::string> keys;
    std::vector<std::u16string> names;
    for (const NeighborhoodSource::Person& person : sorted) {
        keys.push_back(PersonSourceName(person.personId));
        names.push_back(std::u16string(person.name.begin(), person.name.end()));
    }
    return objtest::CreateAKinImage(keys, true, names);
}

} // namespace sampledisc
