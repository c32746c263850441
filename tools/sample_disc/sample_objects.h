// The sample disc's object data: the "KinsObjects" quick data (the sources of the object types and their
// definitions), the "CreateAKin" quick data (the non-player character records) and the behaviour-tree sets,
// made from the readable sources: one person type a person of neighborhood.txt, under that person's id and
// name, and the trees of trees.txt.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "objectdata_builders.h"
#include "sample_neighborhood.h"
#include "tree_builders.h"

namespace sampledisc {

// The name of a person type's source and its "Kin::NPC" record: "kin" and the person id in hexadecimal.
std::string PersonSourceName(u32 personId);

// One set of trees.txt: the object-data source of the same name takes it as its tree set.
struct TreeSetSource {
    std::string                 name;
    std::vector<treetest::Tree> trees;
};

// Reads `sources`/trees.txt; false (with the reason) when it cannot be read, a line is malformed, a node
// comes before any tree or a tree before any set, a set or a tree id (within its set) is given twice, an id is
// outside 256..9000, a target names no node of its tree, or a tree has no nodes.
bool ReadTreeSources(const std::string& sources, std::vector<TreeSetSource>* out, std::string* problem);

// The resource id of the tree set of that name ("trees_" and the name, as an identifier).
u32 TreeSetId(const std::string& name);

// One object of objects.txt: its type, the tile it stands on and the one interaction it offers.
struct ObjectSource {
    std::string    name;          // of the object, its source and its tree set
    u32            typeId = 0;
    s32            x = 0, y = 0;   // its tile
    bool           inHouse = true;   // false: only the catalogue offers it (its tile given as "-")
    std::u16string interaction;   // the interaction's name
    s16            motive = 0;    // the motive it advertises (a motive number)
    s16            advert = 0;    // the advertised change as stored
    s16            tree = 0;      // the interaction's action tree, in the object's own tree set
    f32            size[3] = {};  // what it looks like: a box of width, depth and height (tiles)
    u8             colour[3] = {};   // and its colour, red, green, blue
    // Its shape (object_shapes.txt, sample_object_shapes.h): boxes in its model space, each of a colour.
    struct Part {
        f32 box[6] = {};           // x0 y0 z0 x1 y1 z1
        u8  colour[3] = {};
    };
    std::vector<Part> parts;
    // The nine colour entries its part shaders offer (object_shapes.txt's "colours" row): each a tint
    // 0x00RRGGBB, or 0xFFFFFFFF for the parts' own colours; empty for an object not offered in colours.
    std::vector<u32> colourEntries;
    // What the build and buy catalogue reads of its definition (catalog.txt's "object" rows,
    // sample_catalog.h): {byte offset, 16-bit value}; none for an object the catalogue does not offer.
    std::vector<std::pair<u32, u16>> catalogueWords;
    // Its catalogue texts (catalog.txt's "text" rows): the name and the description the catalogue shows;
    // both empty for an object without them, whose texts read "?".
    std::u16string catalogueName, catalogueDescription;
};

// Reads `sources`/objects.txt; false (with the reason) when it cannot be read, a line does not have its twelve
// fields, a name or type id is given twice, a tile is outside 1..62 (both "-": an object not in the house), a
// motive is not one of the five named, an advert is outside 1..32767, a tree outside 4096..8191, a width or
// depth outside (0, 1], a height outside (0, 3] or the colour is not six hexadecimal digits.
bool ReadObjectSources(const std::string& sources, std::vector<ObjectSource>* out, std::string* problem);

// The interaction table id every sample object's definition names.
constexpr s16 kSampleInteractionTable = 128;
// The key of the catalogue-text record of a sample object that has texts (definition byte 82 names it).
constexpr s32 kSampleCatalogTextKey = 1;

// The object data's description: source 0 is empty (file index 0 stands for none), source 1 the global one
// (it holds no types), then one source a person
// of `people`, each with a person-kind definition of the person's id and an NPC record of its own; the first
// person's source is the template of person types; then one source an object of `objects`, with an ordinary
// object's definition of its type id (its graphics record naming the object's model) and an interaction table
// of its one interaction, and, when the object has catalogue texts, their record (key kSampleCatalogTextKey,
// which its definition names). A source whose name is
// a set of `sets` takes that set's tree set. The global source's "glob" animation table (128) lists
// `globalAnimations` from index 1 on (index 0 is no animation: to the animate primitive it means stop), and
// its people's animation table (150) `personAnimations` by entry (0: none), the table the animation
// controllers look their idles, gestures, carry pose, walks, turns, steps, hops and rest up in.
objtest::Kins SampleKins(const std::vector<NeighborhoodSource::Person>& people,
                         const std::vector<TreeSetSource>& sets = {},
                         const std::vector<ObjectSource>& objects = {},
                         const std::vector<u32>& globalAnimations = {},
                         const std::vector<u32>& personAnimations = {});

// "CreateAKin" for `people`: a "Kin::NPC" record a person (keys in ascending order) whose name field is the
// person's name.
objtest::Area SampleCreateAKin(const std::vector<NeighborhoodSource::Person>& people);

} // namespace sampledisc
