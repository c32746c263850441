// Builders of behaviour trees for the tests and the fuzz seeds: 'BHAV' data from node lists, tree-set
// resources of such trees, and the object data of one object type whose three files (global, private,
// semi-global) hold them. Numbers are written most significant byte first, as the trees are stored. No
// test framework here, so that the fuzz build can use them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "objectdata_builders.h"

namespace treetest {

using streamtest::BE;
using streamtest::Bytes;

// One node: the opcode word (below 256 a primitive, else the id of the tree to call), the targets (0..250 a
// node, 253 none, 254 return true, 255 return false) and the four operand words.
struct Node {
    Node(u16 op = 0, u8 whenTrue = 254, u8 whenFalse = 255, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
        : opcode(op), trueTarget(whenTrue), falseTarget(whenFalse), operands{a, b, c, d}
    {
    }

    u16 opcode;
    u8  trueTarget;
    u8  falseTarget;
    s16 operands[4];
};

// A tree: its id, nodes and name, and header values set by the chained setters.
struct Tree {
    Tree(u16 treeId, std::vector<Node> treeNodes = {}, std::string treeName = {})
        : id(treeId), nodes(std::move(treeNodes)), name(std::move(treeName))
    {
    }
    Tree& Type(u8 value) { type = value; return *this; }
    Tree& Arguments(u8 value) { arguments = value; return *this; }
    Tree& Locals(u8 value) { locals = value; return *this; }
    Tree& Version(u8 value) { version = value; return *this; }
    Tree& Format(s16 value) { format = value; return *this; }
    Tree& StoredCount(s32 value) { storedCount = value; return *this; }

    u16               id;
    std::vector<Node> nodes;
    std::string       name;               // empty: "tree<id>"
    u8                type = 0;
    u8                arguments = 0;
    u8                locals = 0;
    u8                version = 0;        // the low byte of the version word
    s16               format = 0x0010;
    s32               storedCount = -1;   // the header's node count; negative: the number of nodes

    std::string Name() const { return name.empty() ? "tree" + std::to_string(id) : name; }

    Bytes Bhav() const
    {
        BE out;
        out.u16v(u16(format)).u16v(u16(storedCount < 0 ? s32(nodes.size()) : storedCount));
        out.u8v(type).u8v(arguments).u8v(locals).u8v(0).u32v(0x00000100u | version);
        for (const Node& n : nodes) {
            out.u16v(n.opcode).u8v(n.trueTarget).u8v(n.falseTarget);
            for (s16 operand : n.operands)
                out.u16v(u16(operand));
        }
        return out.bytes;
    }
};

// One 'BHAV' chunk of a tree set: the tree's id, name and stored data (Tree::Bhav, or any bytes).
struct TreeChunk {
    u16         id;
    std::string name;
    Bytes       data;
};

// A behaviour-tree set resource ("QUIL" header, version 3): one 'BHAV' chunk per entry.
inline Bytes TreeSetImageOfChunks(const std::vector<TreeChunk>& chunks)
{
    BE image;
    image.raw(Bytes(64, 'h'));
    for (const TreeChunk& chunk : chunks) {
        image.text("BHAV", false).u32v(76 + u32(chunk.data.size())).u16v(chunk.id).u16v(0);
        Bytes name(64, 0);
        for (size_t i = 0; i < chunk.name.size() && i < 63; ++i)
            name[i] = u8(chunk.name[i]);
        image.raw(name).raw(chunk.data);
    }
    BE out;
    out.u32v(3).text("QUIL", false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(image.bytes.size()));
    return out.raw(image.bytes).bytes;
}

// The same of whole trees, each under its name.
inline Bytes TreeSetImage(const std::vector<Tree>& trees)
{
    std::vector<TreeChunk> chunks;
    for (const Tree& tree : trees)
        chunks.push_back({tree.id, tree.Name(), tree.Bhav()});
    return TreeSetImageOfChunks(chunks);
}

// The object data of one object type and its files: source 0 is the type's own (private) file, source 1
// its semi-global file, source 2 the global file; each names its tree set.
constexpr u32 kTypeId = 0x7EE50000;
constexpr s32 kPrivateFile = 0;
constexpr s32 kSemiGlobalFile = 1;
constexpr s32 kGlobalFile = 2;
constexpr u32 kSetIds[3] = {0x7EE50001, 0x7EE50002, 0x7EE50003};   // by file

inline objtest::Kins TreeKins()
{
    objtest::Kins kins;
    kins.sources.resize(3);
    for (size_t file = 0; file < 3; ++file)
        kins.sources[file].treeSetId = kSetIds[file];
    kins.sources[kPrivateFile].definitions = {{kTypeId, 1, 4}};
    kins.sources[kPrivateFile].semiGlobal = kSemiGlobalFile;
    kins.global = kGlobalFile;
    kins.templatePerson = kPrivateFile;   // the database needs one; no person type is asked for
    return kins;
}

// The file that holds a tree id: global 256..4095, private 4096..8191, semi-global 8192..9000; -1 for any
// other id.
inline s32 FileOfTree(u16 id)
{
    if (id >= 256 && id < 4096)
        return kGlobalFile;
    if (id >= 4096 && id < 8192)
        return kPrivateFile;
    if (id >= 8192 && id <= 9000)
        return kSemiGlobalFile;
    return -1;
}

// The trees of each file, in the order given; trees of no file are left out.
inline std::vector<std::vector<Tree>> TreesByFile(const std::vector<Tree>& trees)
{
    std::vector<std::vector<Tree>> files(3);
    for (const Tree& tree : trees)
        if (FileOfTree(tree.id) >= 0)
            files[size_t(FileOfTree(tree.id))].push_back(tree);
    return files;
}

// The tree-set resources of the three files by set id (a file without trees gets none).
inline std::map<u32, Bytes> TreeSets(const std::vector<Tree>& trees)
{
    std::map<u32, Bytes> sets;
    const std::vector<std::vector<Tree>> files = TreesByFile(trees);
    for (size_t file = 0; file < 3; ++file)
        if (!files[file].empty())
            sets[kSetIds[file]] = TreeSetImage(files[file]);
    return sets;
}

} // namespace treetest
