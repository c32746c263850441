// The palette quantizer: the octree, its reduction to a palette and the palette search.
#include "material/e_colorquantizer.h"

#include <cfloat>
#include <cstring>

namespace {

using EQuantizerSpace::kNoIndex;
using EQuantizerSpace::kRootWeight;
using EQuantizerSpace::SquaredDistance;

constexpr f32 kRootCentre = 256.0f;     // above every component: all colours take octant 0 at level 1

// Packs red into the lowest byte: (1, 2, 3) gives 0x030201. Insert unpacks the same layout.
u32 Code(const u8* rgb) { return u32(rgb[0]) | u32(rgb[1]) << 8 | u32(rgb[2]) << 16; }

} // namespace

EColorQuantizer::EColorQuantizer()
    : mToWorking{}, mToRgb{}, mCache{}, mAllocate(nullptr), mFree(nullptr), mRoot(0), mFreeHead(1),
      mNodes(nullptr), mState(0), mNodesInUse(0), mMaxColors(0), mNodeCapacity(0), mMaxDepth(0), mLeafCount(0),
      mThreshold(0), mNextThreshold(0), mLevelShift{}, mResult(0), mPalette{}, mQuery{}, mBestDistance(0.0f),
      mUseYuv(0)
{
}

EColorQuantizer::~EColorQuantizer()
{
    Release();
}

void EColorQuantizer::Release()
{
    // Nulling mNodes below makes a second call harmless, as when the destructor follows an
    // explicit Release. State 0 then turns AddPixel, BuildPalette and MapColor into no-ops until
    // the next Init.
    if (mNodes && mFree)
        mFree(mNodes);
    mNodes = nullptr;
    mFreeHead = 1;
    mNodesInUse = 0;
    mNodeCapacity = 0;
    mLeafCount = 0;
    mState = 0;
}

int EColorQuantizer::Init(u32 maxColors, u32 poolBytes, EQuantizerAllocFn allocate, EQuantizerFreeFn release,
                          u32 useYuv)
{
    // An earlier pool has to go back through the release function it came with, so this runs
    // before mFree is replaced.
    Release();
    if (!allocate || !release) {
        allocate = &EQuantizerSpace::AllocFromVMHeap;
        release = &EQuantizerSpace::FreeToVMHeap;
    }
    mAllocate = allocate;
    mFree = release;
    mMaxColors = maxColors < kMaxColors ? maxColors : kMaxColors;

    // Each insertion first folds levels until kPathReserve nodes are free; with 11 nodes or fewer the root
    // alone leaves fewer and the folding would run past the root.
    u32 slots = poolBytes / kNodeBytes;
    if (slots <= kPathReserve + 2)
        return 0;
    // Slot 0 stands for "no node" and is not handed out, so a capacity of 100 gives 99 usable
    // nodes.
    u32 capacity = slots - 1 < kMaxNodes ? slots - 1 : kMaxNodes;
    void* pool = mAllocate(capacity * kNodeBytes);
    if (!pool)
        return 0;
    mNodes = static_cast<Node*>(pool);
    mNodeCapacity = capacity;
    std::memset(mNodes, 0, sizeof(Node));
    // Chains the free nodes through their parent fields: 1 to 2, 2 to 3 and so on, with 0 ending
    // the chain at the last one.
    for (u32 i = 1; i < capacity; ++i)
        mNodes[i].parent = u16(i + 1 < capacity ? i + 1 : 0);
    mFreeHead = 1;
    mNodesInUse = 0;

    EQuantizerSpace::BuildYuv(mToWorking, mToRgb);
    mMaxDepth = kMaxDepth;
    // The shift falls from 8 at the root to 0 from level 8 down, so the same pixels weigh more
    // higher up: 5 pixels weigh 160 at level 3 (5 << 5) but 5 at level 8. Reduce therefore folds
    // deep, sparse branches first.
    for (u32 level = 0; level <= kMaxDepth; ++level)
        mLevelShift[level] = level < 8 ? 8 - level : 0;
    const f32 centre[3] = {kRootCentre, kRootCentre, kRootCentre};
    mRoot = NewNode(0, 0, 0, centre);
    mNodes[mRoot].weight = kRootWeight;
    mLeafCount = 0;
    for (CacheSlot& slot : mCache)
        slot.value = 0;
    mUseYuv = useYuv;
    mState = 1;
    return 1;
}

// ---- Nodes --------------------------------------------------------------------------------------------

void EColorQuantizer::ToWorking(const u8* rgb, f32* out) const
{
    if (mUseYuv) {
        EQuantizerSpace::Transform(mToWorking, f32(rgb[0]), f32(rgb[1]), f32(rgb[2]), out);
    } else {
        for (int k = 0; k < 3; ++k)
            out[k] = f32(rgb[k]);
    }
}

u32 EColorQuantizer::Octant(const f32* p, const Node& node) const
{
    // A component equal to the centre goes to the lower side. With a centre of 128 on each axis,
    // (200, 128, 50) gives octant 1.
    return u32(p[0] > node.centre[0]) | u32(p[1] > node.centre[1]) << 1 | u32(p[2] > node.centre[2]) << 2;
}

// Takes the head of the free chain, or returns 0 when the chain is empty. The new node knows its
// parent, but the caller must enter it in the parent's children and childMask.
u16 EColorQuantizer::NewNode(u32 octant, u32 level, u16 parent, const f32* centre)
{
    u16 index = mFreeHead;
    if (index == 0)
        return 0;
    Node& node = mNodes[index];
    // The next free index sits in the parent field, so it is read before the node is wiped.
    mFreeHead = node.parent;
    ++mNodesInUse;
    std::memset(&node, 0, sizeof(node));
    node.parent = parent;
    node.octant = u8(octant);
    node.level = u8(level);
    for (int k = 0; k < 3; ++k)
        node.centre[k] = centre[k];
    return index;
}

// Folds a node into its parent and returns it to the free chain. The node must have no children
// left, or they would be cut off from the tree. The weight is not passed up, because Insert
// already added these pixels to each node on the path below the root.
void EColorQuantizer::Merge(u16 index)
{
    Node& node = mNodes[index];
    Node& parent = mNodes[node.parent];
    parent.childMask = u8(parent.childMask & ~(1u << node.octant));
    parent.children[node.octant] = 0;
    parent.count += node.count;
    for (int k = 0; k < 3; ++k)
        parent.sums[k] += node.sums[k];
    --mNodesInUse;
    node.parent = mFreeHead;
    mFreeHead = index;
}

// Children come before their node, so a visit may merge the node it is given: nothing reads that
// node afterwards, and the parent's loop has already moved past its slot.
template <class Visit> void EColorQuantizer::PostOrder(u16 index, const Visit& visit)
{
    for (u32 o = 0; o < 8; ++o)
        if (u16 child = mNodes[index].children[o])
            PostOrder(child, visit);
    visit(index);
}

void EColorQuantizer::Prune(u32 level)
{
    PostOrder(mRoot, [&](u16 index) {
        if (index != mRoot && mNodes[index].level == level)
            Merge(index);
    });
}

void EColorQuantizer::Insert(u32 code, u32 weight)
{
    if (!mNodes)
        return;
    // With a capacity of 100, folding starts at 90 nodes in use, so an insertion normally begins
    // with at least 10 of the 99 usable nodes free: one for each level down to kMaxDepth.
    while (mNodesInUse >= mNodeCapacity - kPathReserve && mMaxDepth > 1) {
        Prune(mMaxDepth);
        // Later colours must stop at the new deepest level, otherwise they would grow the folded
        // level again. mLeafCount is not lowered by the folding, so it becomes an upper limit on
        // the leaves until Reduce recounts.
        --mMaxDepth;
    }
    const u8 rgb[3] = {u8(code), u8(code >> 8), u8(code >> 16)};
    f32 p[3];
    ToWorking(rgb, p);

    u16 index = mRoot;
    for (u32 level = 1; level <= mMaxDepth; ++level) {
        u32 o = Octant(p, mNodes[index]);
        u16 child = mNodes[index].children[o];
        if (child == 0) {
            // The distance from the parent's centre halves per level: 128 at level 1, which puts
            // that node's centre at 128, then 64, giving 64 or 192 on each axis at level 2.
            f32 d = 256.0f / f32(1u << level);
            f32 centre[3];
            for (u32 k = 0; k < 3; ++k)
                centre[k] = mNodes[index].centre[k] + ((o & (1u << k)) ? d : -d);
            child = NewNode(o, level, index, centre);
            if (child == 0)
                return;
            mNodes[index].childMask = u8(mNodes[index].childMask | (1u << o));
            mNodes[index].children[o] = child;
            if (level == mMaxDepth)
                ++mLeafCount;
        }
        index = child;
        // Weight is added after the step to the child, so the root keeps kRootWeight, which ends
        // the loop in BuildPalette.
        mNodes[index].weight += weight << mLevelShift[level];
    }
    Node& end = mNodes[index];
    end.count += weight;
    for (int k = 0; k < 3; ++k)
        end.sums[k] += p[k] * f32(weight);
}

// ---- Collecting and building ----------------------------------------------------------------------------

void EColorQuantizer::AddPixel(const u8* rgb)
{
    // After the build the cache holds palette indices, not counts.
    if (mState != 1)
        return;
    u32 code = Code(rgb);
    CacheSlot& slot = mCache[code % kCacheSlots];
    if (slot.code == code) {
        ++slot.value;
        return;
    }
    // Another colour holds the slot, so its run goes into the tree first. Black (code 0) and (255,
    // 1, 0) (code 511) share slot 0, for example, and push each other out when they alternate. A
    // count of 0 marks a slot not used since Init.
    if (slot.value != 0)
        Insert(slot.code, slot.value);
    slot.code = code;
    slot.value = 1;
}

void EColorQuantizer::Reduce()
{
    PostOrder(mRoot, [&](u16 index) {
        Node& node = mNodes[index];
        // Counted before the merge test, so a node merged in this pass is included and its parent
        // counts as well. The total can exceed the number of entries left but does not fall short
        // of it; AssignPalette makes the exact count.
        if (node.count != 0)
            ++mLeafCount;
        // The root has no parent to merge into.
        if (index != mRoot && node.weight <= mThreshold)
            Merge(index);
        else if (node.weight < mNextThreshold)
            mNextThreshold = node.weight;
    });
}

void EColorQuantizer::AssignPalette()
{
    PostOrder(mRoot, [&](u16 index) {
        Node& node = mNodes[index];
        // Inner nodes that took in merged pixels get an entry of their own. The limit keeps the
        // index inside mPalette and within the u8 paletteIndex.
        if (node.count == 0 || mLeafCount >= kMaxColors)
            return;
        // The entry is the mean over pixels: three pixels of 10 and one of 30 give 60 / 4 = 15.
        for (int k = 0; k < 3; ++k)
            mPalette[mLeafCount][k] = node.sums[k] / f32(node.count);
        node.paletteIndex = u8(mLeafCount);
        ++mLeafCount;
    });
}

void EColorQuantizer::BuildPalette()
{
    if (mState != 1)
        return;
    for (CacheSlot& slot : mCache) {
        if (slot.value != 0)
            Insert(slot.code, slot.value);
        // The codes stay in the slots, so without this mark MapColor would take a leftover pixel
        // count for a palette index.
        slot.value = kNoIndex;
    }
    // Each pass merges every branch at or below the smallest weight left above the previous pass. Once a
    // pass ran at the root's weight only the root is left, and further passes would change nothing.
    if (mLeafCount > mMaxColors) {
        mNextThreshold = 1;
        do {
            // If the smallest weights are 3 and 5, the pass at 1 merges nothing and finds 3, the
            // pass at 3 merges those nodes and finds the next weight left, and so on.
            mThreshold = mNextThreshold;
            mNextThreshold = kRootWeight;
            mLeafCount = 0;
            Reduce();
        } while (mLeafCount > mMaxColors && mThreshold != kRootWeight);
    }
    // From here mLeafCount is the next free palette index, and in the end the palette size.
    mLeafCount = 0;
    AssignPalette();
    mState = 2;
}

// ---- Palette and mapping ------------------------------------------------------------------------------

void EColorQuantizer::GetPaletteColor(u32 index, u8* rgb) const
{
    if (index >= mLeafCount) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const f32* entry = mPalette[index];
    f32 back[3];
    if (mUseYuv) {
        EQuantizerSpace::Transform(mToRgb, entry[0], entry[1], entry[2], back);
    } else {
        for (int k = 0; k < 3; ++k)
            back[k] = EQuantizerSpace::Clamp255(entry[k]);
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = u8(back[k]);
}

u32 EColorQuantizer::MapColor(const u8* rgb)
{
    if (mState != 2)
        return 0;
    u32 code = Code(rgb);
    CacheSlot& slot = mCache[code % kCacheSlots];
    if (slot.code == code && slot.value != kNoIndex)
        return slot.value;

    // The query must be in the same space as the sums from Insert, or the distances would mean
    // nothing.
    ToWorking(rgb, mQuery);
    mResult = 0;
    mBestDistance = FLT_MAX;
    if (mLeafCount <= kExhaustiveLimit) {
        for (u32 i = 0; i < mLeafCount; ++i) {
            f32 distance = SquaredDistance<3>(mQuery, mPalette[i]);
            if (distance < mBestDistance) {
                mBestDistance = distance;
                mResult = i;
            }
        }
    } else if (mNodes) {
        // Only the branch the colour falls in is searched: the parent of the deepest node on its path.
        u16 index = mRoot;
        // The descent uses the same octant test as Insert, so it follows the path an equal colour
        // took, as far as the merges left it.
        while (u16 child = mNodes[index].children[Octant(mQuery, mNodes[index])])
            index = child;
        u16 start = index == mRoot ? mRoot : mNodes[index].parent;
        PostOrder(start, [&](u16 visited) {
            const Node& node = mNodes[visited];
            // A node without pixels has no entry; its paletteIndex is still 0 from NewNode and
            // would pass for entry 0.
            if (node.count == 0)
                return;
            f32 distance = SquaredDistance<3>(mQuery, mPalette[node.paletteIndex]);
            if (distance < mBestDistance) {
                mBestDistance = distance;
                mResult = node.paletteIndex;
            }
        });
    }
    slot.code = code;
    slot.value = mResult;
    return mResult;
}
