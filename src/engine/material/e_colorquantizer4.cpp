// The colour quantizer: the sixteen-way colour tree, its reduction to a palette and the nearest-entry search.
#include "material/e_colorquantizer4.h"

#include <cfloat>
#include <cstring>


namespace {

using EQuantizerSpace::kNoIndex;
using EQuantizerSpace::kRootWeight;
using EQuantizerSpace::SquaredDistance;

constexpr f32 kRootCentreRgba = 255.997f;     // every byte lies below it: the root has one child
constexpr u32 kExhaustiveEntries = 16;    // up to this many entries the search tries them all

using EQuantizerSpace::AllocFromVMHeap;
using EQuantizerSpace::Clamp255;
using EQuantizerSpace::FreeToVMHeap;

u32 Pack(u8 r, u8 g, u8 b, u8 a)
{
    return u32(r) + (u32(g) << 8) + (u32(b) << 16) + (u32(a) << 24);
}

} // namespace

EColorQuantizer4::EColorQuantizer4()
    : mCache{}, mAllocate(nullptr), mRelease(nullptr), mRoot(0), mFreeHead(1), mNodes(nullptr), mState(0),
      mNodeCount(0), mMaxColours(0), mNodeCapacity(0), mDepth(0), mColourCount(0), mThreshold(0),
      mNextThreshold(0), mLevelShift{}, mBestIndex(0), mPalette{}, mSearch{}, mBestDistance(0.0f), mForward{},
      mInverse{}, mYuvMode(0)
{
}

EColorQuantizer4::~EColorQuantizer4()
{
    Release();
}

void EColorQuantizer4::Release()
{
    if (mNodes && mRelease)
        mRelease(mNodes);
    mNodes = nullptr;
    mFreeHead = 1;
}

int EColorQuantizer4::Init(u32 maxColours, u32 nodeMemoryBytes, EQuantizerAllocFn allocate,
                          EQuantizerFreeFn release, s32 yuvMode)
{
    Release();
    if (!allocate || !release) {
        allocate = &AllocFromVMHeap;
        release = &FreeToVMHeap;
    }
    mAllocate = allocate;
    mRelease = release;
    mMaxColours = maxColours < kMaxColours ? maxColours : kMaxColours;

    // Adding a colour first folds levels until ten nodes are free. With a capacity of 11 or less even the
    // root alone leaves fewer, and the folding would never end: such memory is refused.
    u32 slots = nodeMemoryBytes / kNodeBytes;
    if (slots <= kPathReserve + 2)
        return 0;
    u32 capacity = slots - 1;
    void* memory = mAllocate(capacity * kNodeBytes);
    if (!memory)
        return 0;
    mNodes = static_cast<Node*>(memory);
    mNodeCapacity = capacity;

    mFreeHead = 1;
    for (u32 i = 1; i < capacity; ++i)
        mNodes[i].parent = u16(i + 1 < capacity ? i + 1 : 0);
    mNodeCount = 0;

    EQuantizerSpace::BuildYuv(mForward, mInverse);

    mDepth = kMaxDepth;
    for (u32 level = 0; level <= kMaxDepth; ++level)
        mLevelShift[level] = level < 8 ? 8 - level : 0;
    const f32 rootCentre[4] = {kRootCentreRgba, kRootCentreRgba, kRootCentreRgba, kRootCentreRgba};
    mRoot = CreateNode(0, 0, 0, rootCentre);
    mNodes[mRoot].weight = kRootWeight;
    mNodes[mRoot].parent = mRoot;
    mColourCount = 0;

    for (CacheSlot& slot : mCache)
        slot.count = 0;
    mYuvMode = yuvMode;
    mState = 1;
    return 1;
}

// ---- Colours and nodes ----------------------------------------------------------------------------------

void EColorQuantizer4::ToSpace(u32 packed, f32* out) const
{
    f32 r = f32(packed & 0xFF);
    f32 g = f32((packed >> 8) & 0xFF);
    f32 b = f32((packed >> 16) & 0xFF);
    if (mYuvMode) {
        EQuantizerSpace::Transform(mForward, r, g, b, out);
    } else {
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
    out[3] = f32(packed >> 24) * 0.25f;
}

u32 EColorQuantizer4::Direction(const u32* c16, const Node& node) const
{
    u32 direction = 0;
    for (u32 k = 0; k < 4; ++k)
        if (c16[k] > node.centre[k])
            direction |= 1u << k;
    return direction;
}

u16 EColorQuantizer4::CreateNode(u32 direction, u32 level, u16 parent, const f32* centre)
{
    u16 index = mFreeHead;
    if (index == 0)
        return 0;
    Node& node = mNodes[index];
    mFreeHead = node.parent;
    ++mNodeCount;
    std::memset(&node, 0, sizeof(node));
    node.parent = parent;
    node.level = u8(level);
    node.direction = u8(direction);
    for (int k = 0; k < 4; ++k)
        node.centre[k] = u16(centre[k] * 256.0f);
    return index;
}

void EColorQuantizer4::Insert(u32 packed, u32 count)
{
    if (!mNodes)
        return;
    // Keep a whole path's worth of nodes free: fold the deepest level into its parents until there is room.
    while (mNodeCount >= mNodeCapacity - kPathReserve && mDepth > 0) {
        PruneLevel(mDepth);
        --mDepth;
    }

    f32 c[4];
    ToSpace(packed, c);
    u32 c16[4];
    for (int k = 0; k < 4; ++k)
        c16[k] = u32(c[k] * 256.0f);

    u16 index = mRoot;
    for (u32 level = 1; level <= mDepth; ++level) {
        u32 direction = Direction(c16, mNodes[index]);
        u16 child = mNodes[index].children[direction];
        if (child == 0) {
            f32 half = kRootCentreRgba / f32(1u << level);
            f32 centre[4];
            for (u32 k = 0; k < 4; ++k) {
                f32 parentCentre = f32(mNodes[index].centre[k]) / 256.0f;
                centre[k] = (direction & (1u << k)) ? parentCentre + half : parentCentre - half;
            }
            child = CreateNode(direction, level, index, centre);
            if (child == 0)
                return;
            mNodes[index].childMask |= u16(1u << direction);
            mNodes[index].children[direction] = child;
            if (level == mDepth)
                ++mColourCount;
        }
        index = child;
        mNodes[index].weight += count << mLevelShift[level];
    }
    Node& last = mNodes[index];
    last.count += count;
    for (int k = 0; k < 4; ++k)
        last.sums[k] += c[k] * f32(count);
}

void EColorQuantizer4::Merge(u16 index)
{
    Node& node = mNodes[index];
    Node& parent = mNodes[node.parent];
    parent.childMask &= u16(~(1u << node.direction));
    parent.children[node.direction] = 0;
    parent.count += node.count;
    for (int k = 0; k < 4; ++k)
        parent.sums[k] += node.sums[k];
    --mNodeCount;
    node.parent = mFreeHead;
    mFreeHead = index;
}

template <class Visit> void EColorQuantizer4::PostOrder(u16 index, const Visit& visit)
{
    for (u32 d = 0; d < 16; ++d)
        if (u16 child = mNodes[index].children[d])
            PostOrder(child, visit);
    visit(index);
}

void EColorQuantizer4::PruneLevel(u32 level)
{
    PostOrder(mRoot, [&](u16 index) {
        if (index != mRoot && mNodes[index].level == level)
            Merge(index);
    });
}

// ---- Adding and building ----------------------------------------------------------------------------

void EColorQuantizer4::AddColour(u8 r, u8 g, u8 b, u8 a)
{
    u32 packed = Pack(r, g, b, a);
    CacheSlot& slot = mCache[packed % kCacheSlots];
    if (slot.colour == packed) {
        ++slot.count;
        return;
    }
    // The slot is wanted by another colour: the one it counted goes into the tree with its count so far.
    if (slot.count != 0)
        Insert(slot.colour, slot.count);
    slot.colour = packed;
    slot.count = 1;
}

void EColorQuantizer4::ReducePass()
{
    PostOrder(mRoot, [&](u16 index) {
        Node& node = mNodes[index];
        if (node.count != 0)
            ++mColourCount;
        // The root has no parent to merge into; it keeps whatever reaches it.
        if (index != mRoot && node.weight <= mThreshold)
            Merge(index);
        else if (node.weight < mNextThreshold)
            mNextThreshold = node.weight;
    });
}

void EColorQuantizer4::AssignPalette()
{
    PostOrder(mRoot, [&](u16 index) {
        Node& node = mNodes[index];
        if (node.count == 0 || mColourCount >= kMaxColours)
            return;
        for (int k = 0; k < 4; ++k)
            mPalette[mColourCount][k] = node.sums[k] / f32(node.count);
        node.paletteIndex = u8(mColourCount);
        ++mColourCount;
    });
}

void EColorQuantizer4::Build()
{
    for (CacheSlot& slot : mCache) {
        if (slot.count != 0)
            Insert(slot.colour, slot.count);
        slot.count = kNoIndex;
    }

    // Passes merge every node whose weight is at most the threshold, which rises to the smallest weight
    // left each time. Once a pass has run with the highest threshold only the root is left: asking for
    // fewer colours than that cannot be met and further passes would change nothing.
    if (mNodes && mColourCount > mMaxColours) {
        mNextThreshold = 1;
        do {
            mThreshold = mNextThreshold;
            mNextThreshold = 0xFFFFFFFFu;
            mColourCount = 0;
            ReducePass();
        } while (mColourCount > mMaxColours && mThreshold != 0xFFFFFFFFu);
    }

    mColourCount = 0;
    if (mNodes)
        AssignPalette();
    mState = 2;
}

// ---- Palette and mapping ------------------------------------------------------------------------------

void EColorQuantizer4::GetPaletteColour(u32 index, u8* rgba) const
{
    if (index >= kMaxColours)
        return;
    const f32* entry = mPalette[index];
    f32 rgb[3];
    if (mYuvMode) {
        EVector4 back;
        EMatrix4::TransformVector4(back, EVector4{entry[0], entry[1], entry[2], 1.0f}, mInverse);
        rgb[0] = back.x;
        rgb[1] = back.y;
        rgb[2] = back.z;
    } else {
        rgb[0] = entry[0];
        rgb[1] = entry[1];
        rgb[2] = entry[2];
    }
    for (int k = 0; k < 3; ++k)
        rgba[k] = u8(Clamp255(rgb[k]));
    rgba[3] = u8(Clamp255(entry[3] * 4.0f));
}

void EColorQuantizer4::SearchSubtree(u16 index)
{
    PostOrder(index, [&](u16 visited) {
        const Node& node = mNodes[visited];
        if (node.count == 0)
            return;
        f32 distance = SquaredDistance<4>(mSearch, mPalette[node.paletteIndex]);
        if (distance < mBestDistance) {
            mBestDistance = distance;
            mBestIndex = node.paletteIndex;
        }
    });
}

u32 EColorQuantizer4::MapColour(u8 r, u8 g, u8 b, u8 a)
{
    u32 packed = Pack(r, g, b, a);
    CacheSlot& slot = mCache[packed % kCacheSlots];
    if (slot.colour == packed && slot.count != kNoIndex)
        return slot.count;

    ToSpace(packed, mSearch);
    mBestDistance = FLT_MAX;
    if (mColourCount <= kExhaustiveEntries) {
        for (u32 i = 0; i < mColourCount; ++i) {
            f32 distance = SquaredDistance<4>(mSearch, mPalette[i]);
            if (distance < mBestDistance) {
                mBestDistance = distance;
                mBestIndex = i;
            }
        }
    } else if (mNodes) {
        // Only the cell the colour falls in and its siblings are searched: fast, and near enough.
        u32 c16[4];
        for (int k = 0; k < 4; ++k)
            c16[k] = u32(mSearch[k] * 256.0f);
        u16 index = mRoot;
        while (u16 child = mNodes[index].children[Direction(c16, mNodes[index])])
            index = child;
        SearchSubtree(mNodes[index].parent);
    }
    slot.colour = packed;
    slot.count = mBestIndex;
    return mBestIndex;
}
