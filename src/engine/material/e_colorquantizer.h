// The palette quantizer: reduces the colours of a true-colour image to a palette of at most 256 entries
// and maps any colour to its palette index. Calling order: Init, AddPixel for every pixel, BuildPalette,
// then GetPaletteSize / GetPaletteColor / MapColor in any order, then Release or destruction.
//
// Colours are sorted into an eight-way tree (octree) over a working space: the scaled YUV space of
// EQuantizerSpace, or plain RGB. The tree lives in one pool of 56-byte nodes addressed by 16-bit indices
// (index 0 unused), given once by Init, so insertion never allocates; when fewer than ten nodes would stay
// free, the deepest level is folded into its parents. A 511-slot colour cache in front of the tree merges
// runs of equal colours while pixels are added and remembers palette indices while colours are mapped.
// BuildPalette merges the least-populated branches until the leaves fit the palette limit.
//
// One thread at a time. State: 0 constructed, 1 collecting (after Init), 2 palette built.
#pragma once

#include "base/e_types.h"
#include "material/e_quantizerspace.h"

class EColorQuantizer {
public:
    static constexpr u32 kCacheSlots = 511;
    static constexpr u32 kMaxColors = 256;
    static constexpr u32 kNodeBytes = 56;
    static constexpr u32 kMaxDepth = 10;
    static constexpr u32 kPathReserve = 10;       // nodes one insertion may create
    static constexpr u32 kMaxNodes = 65535;       // 16-bit node indices
    static constexpr u32 kExhaustiveLimit = 16;   // palettes this small are searched entry by entry

    EColorQuantizer();

    // Virtual slots: 1 Init, 2 AddPixel, 3 BuildPalette, 4 GetPaletteSize, 5 GetPaletteColor, 6 MapColor,
    // 7 Release, 8 destructor.
    // 1, or 0 when the pool cannot be allocated or holds 11 nodes or fewer (the first insertion would fold
    // the tree past its root). A pool of more than kMaxNodes nodes is used for kMaxNodes. Null functions
    // (either) mean the VMHeap pair. `maxColors` above 256 counts as 256.
    virtual int  Init(u32 maxColors, u32 poolBytes, EQuantizerAllocFn allocate, EQuantizerFreeFn release,
                      u32 useYuv);
    virtual void AddPixel(const u8* rgb);                      // only while collecting
    virtual void BuildPalette();
    virtual u32  GetPaletteSize() const { return mLeafCount; }
    virtual void GetPaletteColor(u32 index, u8* rgb) const;    // black at or beyond the palette size
    virtual u32  MapColor(const u8* rgb);                      // 0 before the palette is built
    virtual void Release();
    virtual ~EColorQuantizer();

    u32 GetMaxColors() const { return mMaxColors; }
    u32 GetState() const { return mState; }
    u32 GetNodesInUse() const { return mNodesInUse; }
    u32 GetNodeCapacity() const { return mNodeCapacity; }
    u32 GetMaxDepth() const { return mMaxDepth; }

    EColorQuantizer(const EColorQuantizer&) = delete;
    EColorQuantizer& operator=(const EColorQuantizer&) = delete;

private:
    struct Node {
        f32 centre[3];        // centre of the node's cube
        f32 sums[3];          // working colours x their pixel counts
        u32 weight;           // pixel count << level shift of every colour that passed; root 0xFFFFFFFF
        u32 count;            // pixels of colours ending here
        u16 parent;           // while free: the next free node (0 ends the chain)
        u16 children[8];      // per octant, 0 = none
        u8  childMask;
        u8  level;            // root 0
        u8  paletteIndex;
        u8  octant;           // in the parent
    };
    static_assert(sizeof(Node) == kNodeBytes, "the pool is sized in 56-byte nodes");

    struct CacheSlot {
        u32 code;             // R | G << 8 | B << 16
        u32 value;            // pixel count while collecting; palette index after (0xFFFFFFFF none)
    };

    void ToWorking(const u8* rgb, f32* out) const;
    u32  Octant(const f32* p, const Node& node) const;
    u16  NewNode(u32 octant, u32 level, u16 parent, const f32* centre);
    void Insert(u32 code, u32 weight);
    void Merge(u16 index);
    template <class Visit> void PostOrder(u16 index, const Visit& visit);
    void Prune(u32 level);
    void Reduce();
    void AssignPalette();

    EMatrix4          mToWorking;
    EMatrix4          mToRgb;
    CacheSlot         mCache[kCacheSlots];
    EQuantizerAllocFn mAllocate;
    EQuantizerFreeFn  mFree;
    u16               mRoot;
    u16               mFreeHead;
    Node*             mNodes;
    u32               mState;
    u32               mNodesInUse;
    u32               mMaxColors;
    u32               mNodeCapacity;
    u32               mMaxDepth;
    u32               mLeafCount;
    u32               mThreshold;
    u32               mNextThreshold;
    u32               mLevelShift[kMaxDepth + 1];
    u32               mResult;
    f32               mPalette[kMaxColors][3];
    f32               mQuery[3];
    f32               mBestDistance;
    u32               mUseYuv;
};
