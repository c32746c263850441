// Tree sources: how an object type's behaviour trees are found by id.
//
// Tree ids name their scope by range: below 256 a primitive (scope 0; tested on the id's low 16 bits),
// 256 to 4095 a global tree shared by every object (scope 1), 4096 to 8191 a private tree of one object type
// (scope 2), 8192 to 9000 a semi-global tree shared by a group of types (scope 3). An id above 9000 belongs
// to no scope and has no file. A tree source belongs to an object type and maps an id to the resource file
// that holds the tree: the global file (program-wide, `GetGlobalResFileIndex`), the type's own file or its
// semi-global file. Trees themselves are `ResBehavTree` objects bound to a (file id, tree id) key; the
// source also counts, lists and names the trees of each of its three files.
//
// A source is made empty by the object resource factory (interface 0x9F2BC11C) in one of two kinds, chosen
// by the factory's mode: kind 1 (`IffTreeSource`) reads the 'BHAV' resources of the three resource files,
// which it asks the tree-file service for each time; kind 3 (`TreeSetSource`, the factory's default) holds
// the three behaviour-tree sets ("quilltreesets") of its files from its attachment to its destruction, which
// also keeps them resident for the trees bound without a reference of their own. It is attached once to its
// owner and its type (`Attach`), shared by reference count and destroyed at count 0.
//
// Every attachment counts one live source; the interpreter's tree cache, which lives above this library,
// learns of attachments and departures through the cache hooks it installs (the cache is filled when the
// first source attaches and emptied when the last one goes). Application thread only.
#pragma once

#include "simulator/core/resfile.h"
#include "simulator/objectdata/objectdataobject.h"

class DialogIconTable;
class ERQuillTreeSet;
class ObjectType;
class ResBehavTree;

class TreeSource : public Counted<ObjectDataObject, 0x9F2BC11C> {
public:
    static constexpr u32 kKindIff = 1;
    static constexpr u32 kKindTreeSet = 3;
    static constexpr s32 kScopeGlobal = 1;
    static constexpr s32 kScopePrivate = 2;
    static constexpr s32 kScopeSemiGlobal = 3;
    static constexpr s32 kLastTreeId = 9000;
    static constexpr s32 kNoFile = -1;

    static s32  ScopeOfId(s32 treeId);      // 0 below 256 (low 16 bits) and above 9000, else 1..3
    static s32  ScopeBase(s32 scope);       // 256, 4096, 8192 for scopes 1..3; 0 for any other

    // Binds a tree object to the tree of that id in the source's file, key (file id, id & 0xFFFF). With
    // `*tree` null a new tree object is made through the resource factory and left in `*tree` (the caller
    // releases it, whatever the answer); otherwise that object is rebound. `acquire` binds with the tree's
    // own hold on its storage (`Bind`), else anew over the storage others keep (`BindAnew`). False: no
    // source, no file for the id, no tree object, or no such tree.
    static bool FindTree(TreeSource* source, s32 treeId, ResBehavTree** tree, bool acquire);

    // A checksum of a tree and every tree it calls, directly or not: the root's version byte x 65536 plus
    // the sum of the version bytes of every tree visited (the root included), each id visited once; trees
    // that do not exist add nothing. The object types keep it to notice changed trees.
    static u32  TreeClosureStamp(TreeSource* source, s32 rootId);

    // Virtual operations after the reference count's, in slot order.
    virtual void Attach(DialogIconTable* owner, ObjectType* type);   // stores both; counts one live source
    virtual s32  SourceForId(s32 treeId) const;             // the file id of the id's scope; -1 for scope 0
    virtual s32  GetTreeCount(s32 scope) = 0;               // trees in the scope's file; 0 for other scopes
    virtual bool GetTreeByIndex(s32 index, s32 scope, ResBehavTree** tree) = 0;   // 1-based; as FindTree, acquiring
    virtual s32  FindTreeIdByName(const char* name) = 0;    // private, semi-global, then global file; 0: none

    s32              GetPrivateFileId() const;              // -1 before the source is attached
    s32              GetSemiGlobalFileId() const;
    static s32       GetGlobalFileId();                     // program-wide; -1 until the database loads
    s32              FileOfScope(s32 scope) const;          // -1 for scopes other than 1..3
    ObjectType*      GetType() const { return mType; }
    DialogIconTable* GetOwner() const { return mOwner; }
    bool             IsAttached() const { return mAttached; }

    // ---- Live sources and the tree cache above ----
    struct CacheHooks {
        void (*attached)() = nullptr;   // after every attachment, the count already raised
        void (*detached)() = nullptr;   // after every attached source's destruction, the count already lowered
    };
    static void SetCacheHooks(const CacheHooks& hooks);
    static u32  GetLiveCount();         // attached sources not yet destroyed

protected:
    TreeSource();
    ~TreeSource() override;             // counts one live source less when attached

private:
    DialogIconTable* mOwner;
    ObjectType*      mType;
    bool             mAttached;
};

// Kind 1: the trees are the 'BHAV' resources of the three resource files; a resource's id is its tree id,
// its position in the file (from 1) its index. The files are asked of the tree-file service on every call
// and given back after it.
class IffTreeSource final : public TreeSource {
public:
    static constexpr u32 kTreeType = MakeResType("BHAV");

    // Where the files of ids come from: `open` answers the file of an id (null when none), `close` gives it
    // back. The default opens the object database's resource file of the id.
    struct FileService {
        ResFile* (*open)(s32 fileId) = nullptr;
        void (*close)(ResFile* file) = nullptr;
    };
    static void SetFileService(const FileService& service);   // null members restore the default
    static FileService DefaultFileService();

    s32  GetTreeCount(s32 scope) override;
    bool GetTreeByIndex(s32 index, s32 scope, ResBehavTree** tree) override;
    s32  FindTreeIdByName(const char* name) override;

private:
    ~IffTreeSource() override = default;
};

// Kind 3: the trees are those of the behaviour-tree sets that the three files' ResFile records name (the
// word at byte 12). Attaching requests the three sets and holds a reference on each until the source is
// destroyed. The source keeps the sets' ids, not their addresses, and takes a set again for each call: the
// object database releases every reference of the tree sets once it has loaded its types (the sources'
// among them), after which a heap purge may free a set that a kept address would still name. For the same
// reason the references go back by id.
class TreeSetSource final : public TreeSource {
public:
    TreeSetSource();

    void Attach(DialogIconTable* owner, ObjectType* type) override;
    s32  GetTreeCount(s32 scope) override;
    bool GetTreeByIndex(s32 index, s32 scope, ResBehavTree** tree) override;
    s32  FindTreeIdByName(const char* name) override;   // names compared without case

    u32  GetSetId(s32 scope) const;     // the id of the scope's set when attaching got it; else 0

private:
    ~TreeSetSource() override;
    void ReleaseSets();

    u32  mSetIds[3];                    // by scope - 1: global, private, semi-global
};
