// Behaviour trees as resources: the 'BHAV' format and the tree objects the interpreter reads trees through.
//
// 'BHAV' data (big-endian): a 12-byte header {s16 format, s16 node count, u8 tree type, u8 argument count,
// u8 local count, u8 0, u32 version word of which only the low byte is read}, then 12-byte nodes {u16
// opcode (low 15 bits: below 256 a primitive, else the id of a tree to call), u8 true target, u8 false
// target (254 return true, 255 return false), four u16 operands}. Formats 0x8000 and 0x8001 are the two old
// ones: 0x8000 has 4 arguments and no locals whatever its bytes say, 0x8001 caps both stored counts at 4;
// every other format uses the stored counts.
//
// A `ResBehavTree` never copies or parses the data beyond these accessors, and reads only inside the bytes
// its storage gives the tree: a header field beyond them reads 0, and `GetNode` answers null for a node at or
// beyond the node count or the data (a tree without data has neither). `SetBehavTree` is the tree of a
// behaviour-tree set of the "quilltreesets" resource set, one set per source (the name id at byte 12 of the
// source's ResFile record); its blocks come from the named pool "ResBehavTree" (5 blocks).
#pragma once

#include "data/e_rquilltreeset.h"
#include "simulator/objectdata/blockpool.h"
#include "simulator/objectdata/objectdataobject.h"
#include "foundation/resourcekey.h"
#include "foundation/fixedstring.h"

class ResBehavTree : public ObjectDataObject {
public:
    static constexpr u32 kInterface = 0x2BEB2426;
    static constexpr u32 kHeaderBytes = 12;
    static constexpr u32 kNodeBytes = 12;
    static constexpr u32 kNameCapacity = 64;

    ResBehavTree();
    ~ResBehavTree() override;
    ResBehavTree(const ResBehavTree&) = delete;
    ResBehavTree& operator=(const ResBehavTree&) = delete;

    virtual ResourceKey GetKey() const { return mKey; }
    virtual s32  Load(const ResourceKey& key) = 0;            // 1 when the tree's data was found
    virtual s32  LoadAt(u32 source, u32 position) = 0;        // the tree at a 1-based position of the source
    virtual s32  Save(const ResourceKey&) { return 0; }       // trees are not written
    virtual s32  GetName(FixedString& out) const;            // 0 when the name is empty
    virtual s32  SetName(const char* name);                   // 1
    virtual u32  GetStorageKind() const { return 8; }         // a tree from a tree set
    virtual s32  LoadAtEntry(u32 source, u32 position) { return LoadAt(source, position); }
    virtual s32  LoadShared(const ResourceKey& key) = 0;      // may leave the storage with a per-source cache

    // The tree lookup's names of operations 5 and 13: true when the tree of the key exists and the object
    // now holds it, with a hold of its own on the storage (`Bind`) or over the storage others keep
    // (`BindAnew`).
    bool      Bind(const ResourceKey& key) { return Load(key) != 0; }
    bool      BindAnew(const ResourceKey& key) { return LoadShared(key) != 0; }

    s16       GetFormat() const;
    s16       GetNodeCount() const;
    u8        GetTreeType() const;
    u8        GetArgumentCount() const;   // effective, by format
    u8        GetLocalCount() const;      // effective, by format
    u8        GetVersionByte() const;
    const u8* GetNode(s32 n) const;       // null outside the node count or the data
    const u8* GetData() const { return mData; }
    u32       GetDataBytes() const { return mDataBytes; }
    u16       GetId() const { return mId; }
    bool      OwnsStorage() const { return mOwnsStorage != 0; }

protected:
    void      SetData(u16 id, const u8* data, u32 bytes);

    u16          mId;
    u32          mOwnsStorage;
    char         mNameBuffer[kNameCapacity];
    FixedString  mName;
    const u8*    mData;
    u32          mDataBytes;
    ResourceKey  mKey;

private:
    u8        HeaderByte(u32 offset) const;
};

class SetBehavTree : public Counted<ResBehavTree, ResBehavTree::kInterface> {
public:
    static constexpr u32 kPoolBlocks = 5;

    SetBehavTree();
    ~SetBehavTree() override;

    s32 Load(const ResourceKey& key) override;
    s32 LoadAt(u32 source, u32 position) override;
    s32 LoadShared(const ResourceKey& key) override;

    const ERQuillTreeSet* GetTreeSet() const { return mSet; }

    static void* operator new(size_t bytes) noexcept;
    static void  operator delete(void* block) noexcept;
    static NamedBlockPool& Pool();

private:
    void ReleaseOwnedSet();
    void TakeSetOf(u32 source);          // requests the source's tree set and owns it
    void UseTree(u32 id);                // the held set's data for the id, or none

    ERQuillTreeSet* mSet;
};

// The name id of a source's behaviour-tree set (the word at byte 12 of its ResFile record); 0 when the
// source has no record.
u32 GetTreeSetNameId(u32 source);
