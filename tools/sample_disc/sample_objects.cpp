// The sample disc's object data (see sample_objects.h).
#include "sample_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "interaction_builders.h"
#include "sample_object_models.h"
#include "sample_resources.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/people/motives.h"
#include "text/e_crc.h"

namespace sampledisc {

namespace {

// Reads the behaviour trees of trees.txt and the objects of objects.txt, and joins them with the
// neighbourhood's people into the sources from which the object data is built. The readers check
// each row and stop at the first bad one with a reason. SampleKins then lays out one source for
// each person and object after two fixed ones, and gives a source its trees by matching its name
// with that of a tree set. People have no source name of their own in the text, so
// PersonSourceName makes one, which also keys the image of SampleCreateAKin.
constexpr long long kFirstTreeId = 256;
constexpr long long kLastTreeId = 9000;
// The highest index a node may have, so a tree holds up to 251 nodes. It stays below 254 and 255,
// which as targets mean a return and not a node.
constexpr long long kLastNode = 250;
constexpr long long kReturnTrue = 254;
constexpr long long kReturnFalse = 255;
// The position of the "global" source in the list SampleKins builds. It must agree with the order
// of the pushes there.
constexpr s32 kGlobalSource = 1;
constexpr s16 kGlobalAnimationTable = 128;   // "glob", the animate primitive's table 1
constexpr s16 kPersonAnimationTable = 150;   // the people's own animations by entry (idles, gestures, carrying)
// The range an object's own interaction tree must lie in, 4096 to 8191. Rows of trees.txt may use
// the wider range above.
constexpr long long kFirstPrivateTree = 4096;
constexpr long long kLastPrivateTree = 8191;
constexpr long long kLastTile = 62;
constexpr f32 kHighestObject = 3.0f;   // tiles
constexpr s16 kOrdinaryKind = 4;
// Used twice for an object: as its definition's resource id and as the key of its event table. The
// two must stay equal for the table to belong to the definition.
constexpr s16 kObjectResourceId = 128;
constexpr u32 kNoAttenuation = 1;
// The objects' event table: entry 1, the main tree, is the global set's "object main" of trees.txt.
constexpr s16 kObjectMainTree = 272;   // the interaction's score is not discounted by distance

// The motives an object of objects.txt may advertise, by name.
constexpr struct {
    // Compared exactly with the MOTIVE field, so case matters and a name not listed here makes the
    // row an error.
    const char* name;
    s16         motive;
} kObjectMotives[] = {
    {"energy", Motives::kEnergy}, {"comfort", Motives::kComfort}, {"hunger", Motives::kHunger},
    {"hygiene", Motives::kHygiene}, {"bladder", Motives::kBladder},
};

// A whole number (decimal, or hexadecimal after 0x) in [low, high]; false when the text is not one.
bool ParseWord(const std::string& text, long long low, long long high, long long* out)
{
    return ParseWhole(text, 0, low, high, out);
}

// A size in tiles in (0, highest]; false when the text is not one.
bool ParseSize(const std::string& text, f32 highest, f32* out)
{
    // The range handed to ParseReal starts at 0, so the second test is what keeps an object from
    // being flat.
    return ParseReal(text, 0.0f, highest, out) && *out > 0.0f;
}

// The tree's targets each name a node of it or a return.
bool TargetsInTree(const treetest::Tree& tree)
{
    // Needs the complete tree, since a node may point forward to one not read yet. A tree of three
    // nodes may use the targets 0, 1, 2, 254 and 255.
    for (const treetest::Node& node : tree.nodes)
        for (u8 target : {node.trueTarget, node.falseTarget})
            if (target != kReturnTrue && target != kReturnFalse && target >= tree.nodes.size())
                return false;
    return true;
}

} // namespace

// Eight digits with leading zeros give names of one length: person 0x1A becomes "kin0000001A".
// That is 11 characters and the terminator, which fits the buffer. A set in trees.txt must bear
// this name to give the person trees.
std::string PersonSourceName(u32 personId)
{
    char name[16];
    std::snprintf(name, sizeof name, "kin%08X", personId);
    return name;
}

// The id is a checksum of the prefixed name, so the set "global" is known by that of
// "trees_global". SampleKins computes it the same way for the source that uses the set.
u32 TreeSetId(const std::string& name)
{
    return ECrc32::OfIdentifier(("trees_" + name).c_str());
}

bool ReadTreeSources(const std::string& sources, std::vector<TreeSetSource>* out, std::string* problem)
{
    out->clear();
    // Names seen in the whole file. A repeated set is refused, so SampleKins finds at most one set
    // for a source's name.
    std::set<std::string> names;
    // Kept outside the row callback so that the check of the last tree, made after reading has
    // ended, can still say where it was.
    std::string where;
    // Checks the tree that is being left. With no set yet, or none but an empty one at the end of
    // the list, there is no tree to check and it succeeds.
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
            // Must run before the new set is added, because treeEnds looks at the last set and
            // would otherwise find the new, empty one.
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
            long long id = 0, arguments = 0, locals = 0;
            if (fields.size() != 5 || !ParseWord(fields[1], kFirstTreeId, kLastTreeId, &id) ||
                !ParseWord(fields[2], 0, 255, &arguments) || !ParseWord(fields[3], 0, 255, &locals) ||
                fields[4].empty()) {
                *problem = where + "not \"tree<tab>ID<tab>ARGUMENTS<tab>LOCALS<tab>NAME\"";
                return false;
            }
            // Tested before the lines below take the last set, which does not exist in an empty
            // list.
            if (out->empty()) {
                *problem = where + "a tree before any set";
                return false;
            }
            if (!treeEnds())
                return false;
            // An id must be unique within its set only, so two objects' sets may each have a tree
            // 4096.
            for (const treetest::Tree& other : out->back().trees)
                if (other.id == id) {
                    *problem = where + "tree " + std::to_string(id) + " given twice";
                    return false;
                }
            // The tree starts without nodes. The node rows that follow are added to it until the
            // next "tree" or "set" row closes it.
            out->back().trees.push_back(
                treetest::Tree(u16(id), {}, fields[4]).Arguments(u8(arguments)).Locals(u8(locals)));
            return true;
        }
        // What is neither "set" nor "tree" has to be a node: the opcode, the two targets and four
        // operand words.
        long long words[7] = {};
        bool good = fields.size() == 7 && ParseWord(fields[0], 0, 0xFFFF, &words[0]) &&
                    ParseWord(fields[1], 0, 255, &words[1]) && ParseWord(fields[2], 0, 255, &words[2]);
        // The range spans signed and unsigned 16-bit notation, so an operand may be written as -1
        // or as 0xFFFF. Both are stored as the same 16 bits.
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
        // Tested before the node is added: with 250 nodes present one more is taken, with 251 the
        // row is refused.
        if (out->back().trees.back().nodes.size() > size_t(kLastNode)) {
            *problem = where + "more than " + std::to_string(kLastNode + 1) + " nodes";
            return false;
        }
        out->back().trees.back().nodes.push_back(treetest::Node(u16(words[0]), u8(words[1]), u8(words[2]),
                                                                s16(words[3]), s16(words[4]), s16(words[5]),
                                                                s16(words[6])));
        return true;
    });
    // No row follows the last tree to close it, so it is checked here. After a failed read the
    // check is skipped, which keeps the reason already given.
    return read && treeEnds();
}

bool ReadObjectSources(const std::string& sources, std::vector<ObjectSource>* out, std::string* problem)
{
    out->clear();
    return ReadSourceFields(sources + "/objects.txt", problem, [&](const auto& fields, const std::string& where) {
        // Doors and windows share the file but have another layout, so they are passed over before
        // the field count is tested.
        if (fields[0] == "opening")
            return true;   // a door or window (sample_openings.h)
        long long type = 0, x = 0, y = 0, advert = 0, tree = 0;
        ObjectSource object;
        long long colour = 0;
        // A tile of "-" twice: the catalogue offers the object, the house holds none.
        const bool notInHouse = fields.size() == 12 && fields[2] == "-" && fields[3] == "-";
        // The field count comes first because the later tests index up to field 11. TYPE and
        // COLOUR are read with "0x" put before them, so they are hexadecimal without a prefix in
        // the file. For an object not in the house the tile is not parsed, and x and y stay 0.
        bool good = fields.size() == 12 && !fields[0].empty() && !fields[4].empty() &&
                    ParseWord("0x" + fields[1], 1, 0xFFFFFFFFl, &type) &&
                    (notInHouse ||
                     (ParseWord(fields[2], 1, kLastTile, &x) && ParseWord(fields[3], 1, kLastTile, &y))) &&
                    ParseWord(fields[6], 1, 0x7FFF, &advert) &&
                    ParseWord(fields[7], kFirstPrivateTree, kLastPrivateTree, &tree) &&
                    ParseSize(fields[8], 1.0f, &object.size[0]) && ParseSize(fields[9], 1.0f, &object.size[1]) &&
                    ParseSize(fields[10], kHighestObject, &object.size[2]) && fields[11].size() == 6 &&
                    ParseWord("0x" + fields[11], 0, 0xFFFFFF, &colour);
        bool motiveNamed = false;
        for (const auto& known : kObjectMotives)
            if (good && fields[5] == known.name) {
                object.motive = known.motive;
                motiveNamed = true;
            }
        // The interaction's name must be printable ASCII because it is widened byte by byte into
        // UTF-16 below. For a row already found bad the loop runs over an empty string.
        for (char c : good ? fields[4] : std::string())
            good = good && c >= 0x20 && c < 0x7F;
        if (!good || !motiveNamed) {
            *problem = where + "not \"NAME TYPE X Y INTERACTION MOTIVE ADVERT TREE WIDTH DEPTH HEIGHT COLOUR\" "
                               "with each value in its range";
            return false;
        }
        // Names have to be unique because the ids of model, shader and icon are made from them,
        // and so are the links to tree sets, parts and colours. The type id identifies the
        // definition.
        for (const ObjectSource& other : *out)
            if (other.name == fields[0] || other.typeId == u32(type)) {
                *problem = where + "the name or the type id is given twice";
                return false;
            }
        object.name = fields[0];
        object.typeId = u32(type);
        object.x = s32(x);
        object.y = s32(y);
        object.inHouse = !notInHouse;
        object.interaction = std::u16string(fields[4].begin(), fields[4].end());
        object.advert = s16(advert);
        object.tree = s16(tree);
        // Red, green and blue from the high byte down: FF8000 gives 255, 128 and 0.
        for (u32 c = 0; c < 3; ++c)
            object.colour[c] = u8(colour >> (16 - 8 * c));
        out->push_back(object);
        return true;
    });
}

// The order of the sources is fixed: the empty one, "global", the people, then the objects. The
// two indices set at the end depend on it.
objtest::Kins SampleKins(const std::vector<NeighborhoodSource::Person>& people,
                         const std::vector<TreeSetSource>& sets, const std::vector<ObjectSource>& objects,
                         const std::vector<u32>& globalAnimations, const std::vector<u32>& personAnimations)
{
    objtest::Kins kins;
    // The object data's references take file index 0 for none: source 0 is left empty.
    objtest::Source none;
    none.name = "none";
    kins.sources.push_back(none);
    objtest::Source global;
    global.name = "global";
    std::vector<objtest::IdTableSpec> tables;   // sorted by id
    // Table 128 is added before table 150, which keeps the list sorted. An empty animation list
    // leaves its table out.
    if (!globalAnimations.empty()) {
        objtest::IdTableSpec glob;
        glob.id = kGlobalAnimationTable;
        // Entry 0 is left empty, so the first animation in the list becomes entry 1.
        glob.items.push_back(std::nullopt);
        for (u32 id : globalAnimations)
            glob.items.push_back(id);
        tables.push_back(glob);
    }
    if (!personAnimations.empty()) {
        objtest::IdTableSpec pers;
        pers.id = kPersonAnimationTable;
        // Here the position in the list is the entry number itself. An id of 0 becomes an empty
        // entry, so that later ones keep their numbers: {5, 0, 7} fills entries 0 and 2.
        for (u32 id : personAnimations)
            pers.items.push_back(id != 0 ? std::optional<u32>(id) : std::nullopt);
        tables.push_back(pers);
    }
    // The tables are captured by value because the callback travels in the returned sources and
    // outlives this function's locals.
    if (!tables.empty())
        global.extra = [tables](objtest::Area& image, u32 record) { objtest::AddIdTables(image, record, tables); };
    kins.sources.push_back(global);
    for (const NeighborhoodSource::Person& person : people) {
        objtest::Source source;
        source.name = PersonSourceName(person.personId);
        source.npc = source.name;
        // Index 0 is the empty source pushed first, and so stands for no semi-global source.
        source.semiGlobal = 0;
        objtest::Definition definition;
        definition.typeId = person.personId;
        definition.kind = Objd::kKindPerson;
        definition.name = source.name;
        source.definitions.push_back(definition);
        kins.sources.push_back(source);
    }
    for (const ObjectSource& object : objects) {
        objtest::Source source;
        source.name = object.name;
        objtest::Definition definition;
        definition.typeId = object.typeId;
        definition.kind = kOrdinaryKind;
        definition.resourceId = kObjectResourceId;
        // Points the definition at the interaction table that the callback below adds. Both use
        // kSampleInteractionTable and must go on doing so.
        definition.halves = {{Objd::kInteractionTableId, u16(kSampleInteractionTable)}};
        definition.halves.insert(definition.halves.end(), object.catalogueWords.begin(), object.catalogueWords.end());
        // One of the two texts is enough for a catalogue record, and the other is then written
        // empty. Without either, both the key and the record are left out, so the definition names
        // no record that was not added.
        const bool texts = !object.catalogueName.empty() || !object.catalogueDescription.empty();
        if (texts)
            definition.halves.push_back({Objd::kCatalogTextKey, u16(kSampleCatalogTextKey)});
        definition.name = object.name;
        definition.graphics = true;
        definition.graphicsId = ObjectIconId(object.name);
        definition.graphicStates = {ObjectGraphicState(object)};
        source.definitions.push_back(definition);
        // Entry 0 of the event table names no tree, and entry 1 is the main tree.
        source.functions = {{u32(kObjectResourceId), {0, kObjectMainTree}}};
        objtest::EntrySpec entry;
        // The interaction runs the object's own tree of objects.txt. The tree itself comes from
        // the set of trees.txt that has the object's name.
        entry.secondTree = object.tree;
        entry.code = kNoAttenuation;
        entry.id = 0;
        entry.name = object.interaction;
        entry.motives = {{0, object.advert, 0, object.motive}};
        // Its catalogue texts: one record under the key its definition names (no extra text).
        std::vector<objtest::CatalogSpec> catalogue;
        if (texts)
            catalogue.push_back({kSampleCatalogTextKey, {object.catalogueName, object.catalogueDescription, u""}});
        // Captured by value, since `entry` and `catalogue` end with this turn of the loop while
        // the callback is kept in the source.
        source.extra = [entry, catalogue](objtest::Area& image, u32 record) {
            objtest::AddInteractions(image, record, {{kSampleInteractionTable, 0, 0, {entry}}});
            if (!catalogue.empty())
                objtest::AddCatalog(image, record, catalogue);
        };
        kins.sources.push_back(source);
    }
    // Runs once all sources are in place and covers the global one, the people and the objects
    // alike. A source without a set of its name keeps its default id, and a set that matches no
    // source is passed over without an error.
    for (objtest::Source& source : kins.sources)
        for (const TreeSetSource& set : sets)
            if (set.name == source.name)
                source.treeSetId = TreeSetId(set.name);
    kins.global = kGlobalSource;
    // The first person follows directly after the global source, at index 2. With no people it is
    // -1, as index 2 would then be an object or nothing.
    kins.templatePerson = people.empty() ? -1 : kGlobalSource + 1;
    return kins;
}

objtest::Area SampleCreateAKin(const std::vector<NeighborhoodSource::Person>& people)
{
    // Sorts a copy, so the caller's order stays as it is. As the keys have one length and
    // upper-case digits, their text order is also the numeric order of the person ids.
    std::vector<NeighborhoodSource::Person> sorted = people;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return PersonSourceName(a.personId) < PersonSourceName(b.personId);
    });
    std::vector<std::string> keys;
    std::vector<std::u16string> names;
    // Both lists are filled in the same pass, so a name stands at the same index as its key. A
    // name is widened byte by byte, which carries ASCII text over unchanged.
    for (const NeighborhoodSource::Person& person : sorted) {
        keys.push_back(PersonSourceName(person.personId));
        names.push_back(std::u16string(person.name.begin(), person.name.end()));
    }
    return objtest::CreateAKinImage(keys, true, names);
}

} // namespace sampledisc
