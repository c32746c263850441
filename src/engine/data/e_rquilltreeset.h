// Behaviour-tree set resources ("quilltreesets" set): one file of behaviour trees exported by the behaviour
// editor, kept whole in memory.
//
// The payload is an IFF file image: a 64-byte file header, then chunks, each a 76-byte chunk header (type,
// four ASCII characters; size u32 of the whole chunk, header included; id u16; two bytes; a 64-byte
// NUL-terminated name) and its data; numbers big-endian. The resource keeps the image in the set's heap and a
// table of its "BHAV" chunks sorted by id, so the behaviour-tree interpreter finds a tree's data by id, by
// position or by (lower-case) name without copying it. Names are lower-cased in the image when it is read.
//
// The reader accepts the image behind a resource header ("QUIL", version 3) or behind a 20-byte prefix whose
// last word is the length of a NUL-terminated name and the image that follow it.
#pragma once

#include "resource/e_resource.h"

class ERQuillTreeSet : public EResource {
    E_STORABLE_DECLARE(ERQuillTreeSet)

public:
    struct Tree {
        u32         id;        // the chunk's 16-bit id
        const char* name;      // inside the image, lower-cased
        const u8*   data;      // the chunk's data inside the image
        u32         bytes;     // the chunk's data size: reads of the tree stay below it
    };

    ERQuillTreeSet();
    ~ERQuillTreeSet() override;

    static void InstallReader();

    bool Read(EStream* stream, u32 size);          // false: nothing loaded (the resource stays empty)

    const u8*   FindTreeData(u32 id) const;        // null when no tree has the id
    const Tree* FindTree(u32 id) const;            // the tree's record, null when no tree has the id
    u32         GetTreeByIndex(u32 index) const;   // id of the index-th tree from 1 in id order; 0 outside
    u32         FindTreeIdByName(const char* name) const;   // exact (lower-case) match; 0 when none
    u32         GetTreeCount() const { return mTreeCount; }
    const Tree* GetTrees() const { return mTrees; }
    u32         GetImageSize() const { return mImageSize; }

private:
    // The payload reader above is this resource's Read; the storable's graph-body Read stays out of reach.
    using EResource::Read;
    void FreeImage();
    void BuildTable();

    u8*  mImage;
    u32  mImageSize;
    u32  mTreeCount;
    Tree* mTrees;
};
