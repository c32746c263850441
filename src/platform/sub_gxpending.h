// The EFB's copies as the substitute keeps them until something looks: a display or texture copy records its
// registers, its destination and its source (one colour, or the EFB's colour plane as the copy found it), and
// converts into the destination only when that memory is observed: a data-cache call over it, the scan-out of
// a shown frame buffer, a texture load, a processor access the substitute makes for the program, or a later
// copy that only partly covers it. A later copy that covers the whole destination replaces the earlier one,
// which then never converts. The bytes an observer finds are those an immediate conversion would have written.
// Only copies into console memory wait: the program's memory, which it reads and frees by the console's rules
// (cache calls, syncs); a copy into host memory converts at once.
//
// A recorded copy may read the live colour plane. Before anything changes that plane, the owner calls
// DetachLive: the plane's storage moves to a kept plane the pending copies go on reading, and the live plane
// takes a spare one, filled again with the old pixels outside the rectangle about to be overwritten. Kept
// planes are made once and reused, so a game's frames take no host memory. The owner (sub_gx.cpp) serialises
// every call under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sub_gxcopy.h"

// A rectangle of the colour plane (inclusive) about to be written over whole.
struct SubPlaneRect {
    u32 left = 0, top = 0, right = 0, bottom = 0;
};

class SubPendingCopies {
public:
    static constexpr u32 kCapacity = 8;   // copies kept at most; a further one converts the oldest first

    // Records a copy into `dest`. A pending copy into memory the new one writes converts first, unless the new
    // one writes over all of it (it is dropped). `source.colour` may point into the live plane (see DetachLive).
    void RecordDisplay(const SubDisplayCopy& copy, const SubCopySource& source, u8* dest);
    void RecordTexture(const SubTextureCopy& copy, const SubCopySource& source, u8* dest);

    // Converts every pending copy whose destination overlaps bytes [begin, begin + bytes).
    void Resolve(const void* begin, size_t bytes);
    // Converts every pending texture copy (a draw may sample any of them next).
    void ResolveTextures();

    // Whether a pending copy reads the plane `live` holds.
    bool UsesLive(const std::vector<u32>& live) const;
    // Moves the live plane's pixels to a kept plane for the pending copies that read it, and gives `live` other
    // storage of the same size holding the same pixels, except (when `overwritten` is given) inside that
    // rectangle, which the caller is about to write whole. `width` is the plane's width in pixels.
    void DetachLive(std::vector<u32>& live, u32 width, const SubPlaneRect* overwritten);

    // The bytes pending copy `index` (below Pending()) writes: [begin, end).
    void Range(u32 index, uintptr_t* begin, uintptr_t* end) const
    {
        *begin = uintptr_t(mEntries[index].dest), *end = *begin + mEntries[index].extent;
    }

    u32 Pending() const { return mCount; }
    u32 Recorded() const { return mRecorded; }
    u32 Converted() const { return mConverted; }
    u32 Dropped() const { return mDropped; }

private:
    enum class Kind { kDisplay, kTexture };
    struct Entry {
        Kind           kind = Kind::kDisplay;
        u8*            dest = nullptr;
        size_t         extent = 0;        // bytes from dest to one past the last byte written
        SubDisplayCopy display{};
        SubTextureCopy texture{};
        SubCopySource  source{};
    };

    void Record(const Entry& entry);
    static void Write(const Entry& entry);   // the conversion into the destination
    void Convert(u32 index);      // converts entry `index` and removes it
    void Remove(u32 index);
    void UpdateBounds();
    static bool Covers(const Entry& later, const Entry& earlier);

    Entry                         mEntries[kCapacity];   // in the order recorded
    u32                           mCount = 0;
    std::vector<std::vector<u32>> mKept;                 // planes pending copies may read; made once, reused
    uintptr_t                     mLow = 0, mHigh = 0;
    u32                           mRecorded = 0, mConverted = 0, mDropped = 0;
};

// The bytes a display copy writes from `dest`: lines of the destination's stride, the last one to its last pair.
size_t SubDisplayCopyExtent(const SubDisplayCopy& copy);
// The bytes a texture copy writes: whole 4 x 4 tiles of the format (0 for a format that writes nothing).
size_t SubTextureCopyExtent(const SubTextureCopy& copy);
