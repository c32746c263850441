// The EFB's copies kept until something observes their memory (see sub_gxpending.h).
#include "sub_gxpending.h"

#include <algorithm>
#include <cstring>

#include "sdk_gxefb.h"
#include "sdk_memory.h"
#include "sub_raster.h"

namespace {

// The display copy's XFB lines and pixel pairs a line, as SubCopyDisplay writes them.
struct DisplayShape {
    u32 stride, lines, pairs;
};

DisplayShape ShapeOf(const SubDisplayCopy& c)
{
    const u32 width = c.src[2] & ~1u, height = c.src[3];
    const u32 stride = c.stride ? c.stride : width;
    const u32 lines = height ? u32(f32(height) * c.yScale) : 0;
    return {stride, lines, std::min(width / 2, stride / 2)};
}

} // namespace

size_t SubDisplayCopyExtent(const SubDisplayCopy& copy)
{
    const DisplayShape s = ShapeOf(copy);
    if (!s.lines || !s.pairs)
        return 0;
    return size_t(s.lines - 1) * s.stride * 2 + size_t(s.pairs) * 4;
}

size_t SubTextureCopyExtent(const SubTextureCopy& copy)
{
    const size_t tiles = size_t((u32(copy.width) + 3) / 4) * ((u32(copy.height) + 3) / 4);
    if (copy.format == GX_TF_RGB565)
        return tiles * 32;
    if (copy.format == GX_TF_RGBA8)
        return tiles * 64;
    return 0;
}

bool SubPendingCopies::Covers(const Entry& later, const Entry& earlier)
{
    if (later.kind != earlier.kind || later.dest != earlier.dest)
        return false;
    if (later.kind == Kind::kDisplay) {
        const DisplayShape a = ShapeOf(later.display), b = ShapeOf(earlier.display);
        return a.stride == b.stride && a.lines >= b.lines && a.pairs >= b.pairs;
    }
    // Tiles are laid out by the width: the same width and format write a prefix of the same bytes.
    return later.texture.format == earlier.texture.format && later.texture.width == earlier.texture.width &&
           later.texture.height >= earlier.texture.height;
}

void SubPendingCopies::RecordDisplay(const SubDisplayCopy& copy, const SubCopySource& source, u8* dest)
{
    Entry e;
    e.kind = Kind::kDisplay;
    e.dest = dest;
    e.extent = source.width && source.height ? SubDisplayCopyExtent(copy) : 0;
    e.display = copy;
    e.source = source;
    Record(e);
}

void SubPendingCopies::RecordTexture(const SubTextureCopy& copy, const SubCopySource& source, u8* dest)
{
    Entry e;
    e.kind = Kind::kTexture;
    e.dest = dest;
    e.extent = source.width && source.height ? SubTextureCopyExtent(copy) : 0;
    e.texture = copy;
    e.source = source;
    Record(e);
}

void SubPendingCopies::Record(const Entry& entry)
{
    if (!entry.extent || !entry.dest)
        return;   // writes nothing
    if (!SubIsConsoleMemory(entry.dest)) {
        // Host memory (a test's or a host tool's buffer) is read without the console's cache calls and freed
        // without them: it is written at once. No pending copy lies there.
        Write(entry);
        return;
    }
    ++mRecorded;
    // Earlier copies into the memory this one writes: replaced when it writes all of theirs, else converted
    // first, so that the bytes it leaves keep what they wrote and no two pending copies ever overlap.
    const uintptr_t begin = uintptr_t(entry.dest), end = begin + entry.extent;
    for (u32 i = 0; i < mCount;) {
        const Entry& e = mEntries[i];
        if (uintptr_t(e.dest) < end && begin < uintptr_t(e.dest) + e.extent) {
            if (Covers(entry, e)) {
                ++mDropped;
                Remove(i);
            } else {
                Convert(i);
            }
            continue;
        }
        ++i;
    }
    if (mCount == kCapacity)
        Convert(0);
    mEntries[mCount++] = entry;
    UpdateBounds();
}

void SubPendingCopies::Resolve(const void* begin, size_t bytes)
{
    const uintptr_t b = uintptr_t(begin), end = b + bytes;
    if (!bytes || end <= mLow || b >= mHigh)
        return;
    for (u32 i = 0; i < mCount;) {
        const Entry& e = mEntries[i];
        if (uintptr_t(e.dest) < end && b < uintptr_t(e.dest) + e.extent)
            Convert(i);
        else
            ++i;
    }
    UpdateBounds();
}

void SubPendingCopies::ResolveTextures()
{
    for (u32 i = 0; i < mCount;) {
        if (mEntries[i].kind == Kind::kTexture)
            Convert(i);
        else
            ++i;
    }
    UpdateBounds();
}

void SubPendingCopies::Write(const Entry& e)
{
    const SubRasterClock clock;   // the pixel pipeline's work, wherever it is asked for
    if (e.kind == Kind::kDisplay)
        SubCopyDisplay(e.source, e.display, e.dest);
    else
        SubCopyTexture(e.source, e.texture, e.dest);
}

void SubPendingCopies::Convert(u32 index)
{
    Write(mEntries[index]);
    ++mConverted;
    Remove(index);
}

void SubPendingCopies::Remove(u32 index)
{
    for (u32 i = index; i + 1 < mCount; ++i)
        mEntries[i] = mEntries[i + 1];
    --mCount;
}

void SubPendingCopies::UpdateBounds()
{
    mLow = mHigh = 0;
    for (u32 i = 0; i < mCount; ++i) {
        const uintptr_t b = uintptr_t(mEntries[i].dest), end = b + mEntries[i].extent;
        mLow = i == 0 ? b : std::min(mLow, b);
        mHigh = std::max(mHigh, end);
    }
}

bool SubPendingCopies::UsesLive(const std::vector<u32>& live) const
{
    for (u32 i = 0; i < mCount; ++i)
        if (mEntries[i].source.colour && mEntries[i].source.colour == live.data())
            return true;
    return false;
}

void SubPendingCopies::DetachLive(std::vector<u32>& live, u32 width, const SubPlaneRect* overwritten)
{
    if (!UsesLive(live))
        return;
    // A kept plane no pending copy reads (there is one: the copies read at most kCapacity planes).
    std::vector<u32>* spare = nullptr;
    for (std::vector<u32>& kept : mKept) {
        bool read = false;
        for (u32 i = 0; i < mCount && !read; ++i)
            read = mEntries[i].source.colour == kept.data();
        if (!read && kept.data() != live.data()) {
            spare = &kept;
            break;
        }
    }
    if (!spare)
        spare = &mKept.emplace_back();
    spare->resize(live.size());
    // The buffers change owners, not places: the pending copies' pointers now lie in the kept plane.
    live.swap(*spare);
    const u32* old = spare->data();
    u32* now = live.data();
    const size_t size = live.size();
    if (!overwritten || !width) {
        std::memcpy(now, old, size * sizeof(u32));
        return;
    }
    // Only what the caller leaves: the rows above and below the rectangle, and its rows' ends.
    const SubPlaneRect& r = *overwritten;
    const size_t top = size_t(r.top) * width, below = size_t(r.bottom + 1) * width;
    std::memcpy(now, old, top * sizeof(u32));
    if (below < size)
        std::memcpy(now + below, old + below, (size - below) * sizeof(u32));
    for (u32 y = r.top; y <= r.bottom && r.left != 0; ++y)
        std::memcpy(now + size_t(y) * width, old + size_t(y) * width, r.left * sizeof(u32));
    for (u32 y = r.top; y <= r.bottom && r.right + 1 < width; ++y)
        std::memcpy(now + size_t(y) * width + r.right + 1, old + size_t(y) * width + r.right + 1,
                    (width - r.right - 1) * sizeof(u32));
}
