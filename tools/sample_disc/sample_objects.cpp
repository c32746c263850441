// The sample disc's object data (see sample_objects.h).
#include "sample_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sample_resources.h"
#include "simulator/objectdata/objectdefinition.h"
#include "text/e_crc.h"

namespace sampledisc {

namespace {

constexpr long kFirstTreeId = 256;
constexpr long kLastTreeId = 9000;
constexpr long kLastNode = 250;
constexpr long kReturnTrue = 254;
constexpr long kReturnFalse = 255;
constexpr s32 kGlobalSource = 1;

// A whole number (decimal, or hexadecimal after 0x) in [low, high]; false when the text is not one.
bool ParseWord(const std::string& text, long low, long high, long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// The tree's targets each name a node of it or a return.
bool TargetsInTree(const treetest::Tree& tree)
{
    for (const treetest::Node& node : tree.nodes)
        for (u8 target : {node.trueTarget, node.falseTarget})
            if (target != kReturnTrue && target != kReturnFalse && target >= tree.nodes.size())
                return false;
    return true;
}

} // namespace

std::string PersonSourceName(u32 personId)
{
    char name[16];
    std::snprintf(name, sizeof name, "kin%08X", personId);
    return name;
}

u32 TreeSetId(const std::string& name)
{
    return ECrc32::OfIdentifier(("trees_" + name).c_str());
}

bool ReadTreeSources(const std::string& sources, std::vector<TreeSetSource>* out, std::string* problem)
{
    out->clear();
    std::set<std::string> names;
    std::string where;
    auto treeEnds = [&]() {
        if (out->empty() || out->back().trees.empty())
            return true;
        const treetest::Tree& tree = out->back().trees.back();
        if (tree.nodes.empty()) {
            *problem = where + "tree " + std::to_string(tree.id) + " has no nodes";
            return false;
        }
        if (!TargetsInTree(tree)) {
            *problem = where + "a target of tree " + std::to_string(tree.id) + " names no node of it";
            return false;
        }
        return true;
    };
    const bool read = ReadSourceFields(sources + "/trees.txt", problem, [&](const auto& fields, const std::string& at) {
        where = at;
        if (fields[0] == "set") {
            if (!treeEnds())
                return false;
            if (fields.size() != 2 || fields[1].empty() || !names.insert(fields[1]).second) {
                *problem = where + "not \"set<tab>NAME\" of a new name";
                return false;
            }
            out->push_back({fields[1], {}});
            return true;
        }
        if (fields[0] == "tree") {
            long id = 0, arguments = 0, locals = 0;
            if (fields.size() != 5 || !ParseWord(fields[1], kFirstTreeId, kLastTreeId, &id) ||
                !ParseWord(fields[2], 0, 255, &arguments) || !ParseWord(fields[3], 0, 255, &locals) ||
                fields[4].empty()) {
                *problem = where + "not \"tree<tab>ID<tab>ARGUMENTS<tab>LOCALS<tab>NAME\"";
                return false;
            }
            if (out->empty()) {
                *problem = where + "a tree before any set";
                return false;
            }
            if (!treeEnds())
                return false;
            for (const treetest::Tree& other : out->back().trees)
                if (other.id == id) {
                    *problem = where + "tree " + std::to_string(id) + " given twice";
                    return false;
                }
            out->back().trees.push_back(
                treetest::Tree(u16(id), {}, fields[4]).Arguments(u8(arguments)).Locals(u8(locals)));
            return true;
        }
        long words[7] = {};
        bool good = fields.size() == 7 && ParseWord(fields[0], 0, 0xFFFF, &words[0]) &&
                    ParseWord(fields[1], 0, 255, &words[1]) && ParseWord(fields[2], 0, 255, &words[2]);
        for (size_t i = 3; good && i < 7; ++i)
            good = ParseWord(fields[i], -0x8000, 0xFFFF, &words[i]);
        if (!good) {
            *problem = where + "not a node \"OPCODE TRUE FALSE W0 W1 W2 W3\"";
            return false;
        }
        if (out->empty() || out->back().trees.empty()) {
            *problem = where + "a node before any tree";
            return false;
        }
        if (out->back().trees.back().nodes.size() > size_t(kLastNode)) {
            *problem = where + "more than " + std::to_string(kLastNode + 1) + " nodes";
            return false;
        }
        out->back().trees.back().nodes.push_back(treetest::Node(u16(words[0]), u8(words[1]), u8(words[2]),
                                                                s16(words[3]), s16(words[4]), s16(words[5]),
                                                                s16(words[6])));
        return true;
    });
    return read && treeEnds();
}

objtest::Kins SampleKins(const std::vector<NeighborhoodSource::Person>& people,
                         const std::vector<TreeSetSource>& sets)
{
    objtest::Kins kins;
    // The object data's references take file index 0 for none: source 0 is left empty.
    objtest::Source none;
    none.name = "none";
    kins.sources.push_back(none);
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
    for (objtest::Source& source : kins.sources)
        for (const TreeSetSource& set : sets)
            if (set.name == source.name)
                source.treeSetId = TreeSetId(set.name);
    kins.global = kGlobalSource;
    kins.templatePerson = people.empty() ? -1 : kGlobalSource + 1;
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
