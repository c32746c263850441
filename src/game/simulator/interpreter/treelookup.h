// The program-wide tree lookup: which file a tree id lives in, the cache of three bound trees that node
// fetches go through, and the checks built on it.
//
// Tree ids name their scope by range: below 256 a primitive (scope 0), 256 to 4095 a global tree (scope 1),
// 4096 to 8191 a private tree of one object type (scope 2), 8192 to 9000 a semi-global tree (scope 3); an id
// above 9000 belongs to no scope and has no file. A tree source (`TreeSource`, with the object data) maps an
// id to the file that holds it; the scope rules, `FindTree` and `TreeClosureStamp` live there too, because
// the object types use them, and are reached here under the lookup's names. Node fetches go through a cache
// of three `ResBehavTree` objects, most recently used first, each bound to one (file id, tree id) key at a
// time: stepping inside one tree, or a tree and the one or two it calls, never touches the resource factory.
// The cache is filled when the first tree source attaches and emptied when the last one goes, which the
// sources report through the hooks `Install` gives them (simulator start-up calls it; so do tests).
//
// A node address from `FindNode` stays valid only until the next lookup rebinds its cache entry: callers
// that run anything between the fetch and the use take a copy (`CopyNode`). Application thread only; the
// cache has no lock.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/treesource.h"

class QdBcon;
class ResBehavTree;

// One node of a behaviour tree, decoded from its 12 stored bytes (big-endian).
struct TreeNode {
    u16 opcode;        // low 15 bits: below 256 a primitive, else the id of the tree to call
    u8  trueTarget;    // 0..250 a node, 253 none, 254 return true, 255 return false
    u8  falseTarget;
    s16 operands[4];

    // Operand byte 2k is the high byte of operand word k, 2k + 1 its low byte: taken from the word's value.
    u8  OperandByte(u32 n) const;
};

class TreeLookup {
public:
    static constexpr u32 kCacheSize = 3;

    // Installs the cache's hooks in the tree sources (and fills the cache when sources are already live).
    static void Install();

    static s32  ScopeOfId(s32 treeId) { return TreeSource::ScopeOfId(treeId); }   // 0 below 256 and above 9000
    static s32  ScopeBase(s32 scope) { return TreeSource::ScopeBase(scope); }     // 256, 4096, 8192; else 0

    // Binds a tree object to the tree of that id in the source's file. With `*tree` null, a new tree object
    // is made through the resource factory (the caller releases it); otherwise that object is rebound.
    // `acquire` binds with the tree's own reference (`Bind`), else anew (`BindAnew`). False: no file for
    // the id, no tree object, or no such tree.
    static bool FindTree(TreeSource* source, s32 treeId, ResBehavTree** tree, bool acquire)
    {
        return TreeSource::FindTree(source, treeId, tree, acquire);
    }

    // The node's 12 stored bytes through the cache; false (and `*out` null) for a missing tree or a node
    // outside 0..node count - 1. See the file comment for how long the address lives.
    static bool FindNode(TreeSource* source, s32 treeId, s32 node, const u8** out);
    static bool CopyNode(TreeSource* source, s32 treeId, s32 node, TreeNode* out);

    // True when another node of the tree branches to this one; false for a missing tree or node.
    static bool IsNodeTargeted(TreeSource* source, s32 treeId, s32 node);

    // The root tree's version byte x 65536 plus the sum of the version bytes of the root and every tree it
    // calls, directly or not, each counted once; missing trees add nothing.
    static u32  TreeClosureStamp(TreeSource* source, s32 rootId) { return TreeSource::TreeClosureStamp(source, rootId); }

    // The behaviour constants of that id from the resource cache of the id's file, held for the caller
    // (who releases them); false when there are none.
    static bool FindConstants(TreeSource* source, s32 constantsId, QdBcon** out);

    // The cache, for the tree sources (through the hooks `Install` gives them): `SourceAttached` fills it
    // when the first source attaches; `SourceDetached` empties it when the last one goes.
    static void SourceAttached();
    static void SourceDetached();

    // The cache's entries, most recently used first (null at and beyond the count), for diagnostics.
    static u32           CacheCount();
    static ResBehavTree* CacheEntry(u32 position);
};
