// The four-channel colour quantizer: reduces the colours of an RGBA image to a palette of at most 256
// entries, then maps every pixel to its nearest entry. The run-time conversion of 32-bit textures to 8-bit
// palettised ones uses it: Init, AddColour for every pixel, Build, the palette through GetColourCount and GetPaletteColour,
// MapColour for every pixel, then destruction.
//
// Colours live in a sixteen-way tree over the four components (each node splits all four at its centre),
// built in one block of node memory given to Init, so the tree never allocates per node. A 511-slot cache
// in front of the tree merges repeated pixels while colours are added and remembers each colour's palette
// index while pixels are mapped. Colours are quantized as (r, g, b) or, in YUV mode, as luma-weighted
// (Y, U, V); alpha always counts a quarter. When nodes run short while adding, the deepest level of the
// tree is folded into its parents and the depth limit drops by one, so that ten nodes are always free for
// the next colour's path.
//
// The object is used by one thread at a time. State: constructed (0) -> Init (1) -> AddColour ... ->
// Build (2) -> queries and MapColour -> Release or destruction; a second Init starts over.
#pragma once

#include "base/e_types.h"
#include "material/e_quantizerspace.h"

class EColorQuantizer4 {
public:
    static constexpr u32 kCacheSlots  = 511;
    static constexpr u32 kMaxColours  = 256;
    static constexpr u32 kNodeBytes   = 72;
    static constexpr u32 kMaxDepth    = 10;
    static constexpr u32 kPathReserve = 10;    // nodes kept free for one colour's path from the root

    EColorQuantizer4();

    // Virtual slots: 1 Init, 2 AddColour, 3 Build, 4 GetColourCount, 5 GetPaletteColour, 6 MapColour,
    // 7 Release, 8 destructor.
    // 1, or 0 when the node memory cannot be allocated or holds too few nodes for one colour's path. Null
    // functions (either) mean VMHeap's allocation and release.
    virtual int  Init(u32 maxColours, u32 nodeMemoryBytes, EQuantizerAllocFn allocate, EQuantizerFreeFn release,
                      s32 yuvMode);
    virtual void AddColour(u8 r, u8 g, u8 b, u8 a);
    virtual void Build();
    virtual u32  GetColourCount() const { return mColourCount; }
    virtual void GetPaletteColour(u32 index, u8* rgba) const;      // four bytes r, g, b, a
    virtual u32  MapColour(u8 r, u8 g, u8 b, u8 a);                // palette index
    virtual void Release();                                        // gives the node memory back
    virtual ~EColorQuantizer4();

    s32 GetState() const { return mState; }
    u32 GetNodeCount() const { return mNodeCount; }
    u32 GetNodeCapacity() const { return mNodeCapacity; }
    u32 GetDepth() const { return mDepth; }

    EColorQuantizer4(const EColorQuantizer4&) = delete;
    EColorQuantizer4& operator=(const EColorQuantizer4&) = delete;

private:
    // One tree node; the node memory is an array of them, index 0 unused. A free node keeps the next free
    // index in its parent field.
    struct Node {
        f32 sums[4];          // colour x pixel count of the pixels merged here, in quantizer space
        u32 weight;           // pixel count << level shift over every pixel that passed; 0xFFFFFFFF: root
        u32 count;            // pixels ending here
        u16 parent;           // the root is its own parent
        u16 children[16];     // per direction, 0 = none
        u16 childMask;
        u16 centre[4];        // cell centre, 8.8 fixed point
        u8  level;            // 0 for the root
        u8  paletteIndex;
        u8  direction;        // index in the parent's children
        u8  pad;
    };
    static_assert(sizeof(Node) == kNodeBytes, "Init sizes the tree as the node memory's bytes / 72");

    struct CacheSlot {
        u32 colour;           // r + (g << 8) + (b << 16) + (a << 24)
        u32 count;            // pixels while adding; the palette index while mapping (0xFFFFFFFF none)
    };

    void ToSpace(u32 packed, f32* out) const;
    u32  Direction(const u32* c16, const Node& node) const;
    u16  CreateNode(u32 direction, u32 level, u16 parent, const f32* centre);
    void Insert(u32 packed, u32 count);
    void Merge(u16 index);
    // Visits the subtree at `index` depth first, children in direction order before their parent; the
    // visit may merge the node it is given.
    template <class Visit> void PostOrder(u16 index, const Visit& visit);
    void PruneLevel(u32 level);
    void ReducePass();
    void AssignPalette();
    void SearchSubtree(u16 index);

    CacheSlot         mCache[kCacheSlots];
    EQuantizerAllocFn mAllocate;
    EQuantizerFreeFn  mRelease;
    u16               mRoot;
    u16               mFreeHead;
    Node*             mNodes;
    s32               mState;
    u32               mNodeCount;
    u32               mMaxColours;
    u32               mNodeCapacity;
    u32               mDepth;
    u32               mColourCount;
    u32               mThreshold;
    u32               mNextThreshold;
    u32               mLevelShift[kMaxDepth + 1];
    u32               mBestIndex;
    f32               mPalette[kMaxColours][4];
    f32               mSearch[4];
    f32               mBestDistance;
    EMatrix4          mForward;
    EMatrix4          mInverse;
    s32               mYuvMode;
};
