#include "simulator/core/nghsavecache.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/debugstream.h"
#include "foundation/timer.h"
#include "io/e_filesystem.h"
#include "io/e_memorycard.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"
#include "simulator/core/nghresfile.h"

namespace {

constexpr u32 kBufferAlign = 64;
constexpr u32 kMissingEntryBytes = 512;   // what the card gets for an entry the cache does not hold
constexpr u32 kMarkerEntry = 1;

bool IsWholeEntry(u32 offset) { return offset == kNghHeaderEntry || offset == kNghMarkerOffset; }

u8* AllocBlock(u32 size)
{
    return static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(size ? size : 1, kBufferAlign));
}

// A zeroed VMHeap buffer freed with the scope.
class ScratchBuffer {
public:
    explicit ScratchBuffer(u32 size) : mBytes(AllocBlock(size))
    {
        if (mBytes)
            std::memset(mBytes, 0, size);
    }
    ~ScratchBuffer()
    {
        if (mBytes)
            EHeap::GetVMHeap()->Free(mBytes);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    u8* Data() const { return mBytes; }

private:
    u8* mBytes;
};

} // namespace

NghSaveCache::NghSaveCache()
    : mSettings(nullptr), mEntries(nullptr), mHasData(0), mSettingsLoaded(0), mInitialised(0), mDiscOrder(0),
      mLayout(&SaveLayout::Version8()), mLastCardResult(kCardOk)
{
}

NghSaveCache::~NghSaveCache()
{
    Free();
}

NghSaveCache::Entry* NghSaveCache::AllocEntryArray() const
{
    return static_cast<Entry*>(EHeap::GetVMHeap()->AllocZeroed(mLayout->entryCount, sizeof(Entry)));
}

void NghSaveCache::FreeEntryArray(Entry*& entries) const
{
    if (!entries)
        return;
    for (u32 i = 0; i < mLayout->entryCount; ++i)
        if (entries[i].bytes)
            EHeap::GetVMHeap()->Free(entries[i].bytes);
    EHeap::GetVMHeap()->Free(entries);
    entries = nullptr;
}

s32 NghSaveCache::Init(const SaveLayout& layout)
{
    if (mInitialised)
        return kCacheOk;
    mHasData = 0;
    mSettingsLoaded = 0;
    FreeEntryArray(mEntries);
    mLayout = &layout;
    mEntries = AllocEntryArray();
    if (!mSettings)
        mSettings = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kNghSettingsSize, kBufferAlign));
    if (!mEntries || !mSettings)
        return kCacheNoMemory;
    std::memset(mSettings, 0, kNghSettingsSize);
    mInitialised = 1;
    return kCacheOk;
}

void NghSaveCache::Free()
{
    FreeEntryArray(mEntries);
    if (mSettings)
        EHeap::GetMainHeap()->Free(mSettings);
    mSettings = nullptr;
    mHasData = 0;
    mSettingsLoaded = 0;
    mInitialised = 0;
}

s32 NghSaveCache::StoreIn(Entry& entry, const void* source, u32 size)
{
    u8* bytes = AllocBlock(size);
    if (!bytes)
        return kCacheNoMemory;
    if (size)
        std::memcpy(bytes, source, size);
    if (entry.bytes)
        EHeap::GetVMHeap()->Free(entry.bytes);
    entry.bytes = bytes;
    entry.size = size;
    return kCacheOk;
}

s32 NghSaveCache::ReadEntry(void* destination, u32 offset, u32 size) const
{
    if (!mHasData || !mEntries)
        return kCacheNoData;
    SaveLayoutEntry e;
    if (!mLayout->EntryAtOffset(offset, e) || !mEntries[e.index].bytes)
        return kCacheAbsent;
    const Entry& entry = mEntries[e.index];
    if (size > entry.size) {
        std::memset(destination, 0, size);
        std::memcpy(destination, entry.bytes, entry.size);
    } else {
        std::memcpy(destination, entry.bytes, size);
    }
    return kCacheOk;
}

u32 NghSaveCache::UsedSize(u32 offset) const
{
    SaveLayoutEntry e;
    if (!mEntries || !mLayout->EntryAtOffset(offset, e) || !mEntries[e.index].bytes)
        return 0;
    return mEntries[e.index].size;
}

s32 NghSaveCache::StoreEntry(const void* source, u32 offset, u32 size)
{
    if (!mInitialised || !mEntries)
        return kCacheNoData;
    SaveLayoutEntry e;
    if (!mLayout->EntryAtOffset(offset, e) || size > e.size)
        return kCacheRefused;
    const s32 result = StoreIn(mEntries[e.index], source, size);
    if (result != kCacheOk)
        return result;
    mHasData = 1;
    return kCacheOk;
}

// How much of an entry read from the card or the disc is kept. Block entries must carry a sound header
// (28 bytes, the payload inside the entry) in every case; entries read from the card must also carry their
// checksum. Disc entries have their header turned to native order here; their payload stays in disc order.
s32 NghSaveCache::CheckLoaded(u8* buffer, u32 offset, u32 entrySize, u32& keep) const
{
    if (IsWholeEntry(offset)) {
        keep = entrySize;
        return kCacheOk;
    }
    if (entrySize < kNghBlockHeaderSize)
        return kCacheRefused;
    if (mDiscOrder)
        NghSwapBlockHeader(buffer);
    const NghBlockHeader header = NghBlockHeader::Read(buffer, NghByteOrder::Native);
    const u32 used = NghUsedSize(header, entrySize);
    if (used == 0)
        return kCacheRefused;
    if (!mDiscOrder && NghBlockChecksum(buffer, used) != header.checksum)
        return kCacheRefused;
    keep = used;
    return kCacheOk;
}

s32 NghSaveCache::StoreLoadedEntry(u8* buffer, u32 offset, u32 entrySize)
{
    if (!mInitialised)
        return kCacheNoData;
    u32 keep = 0;
    const s32 checked = CheckLoaded(buffer, offset, entrySize, keep);
    if (checked != kCacheOk)
        return checked;
    return StoreEntry(buffer, offset, keep);
}

// The image is read into a fresh entry array, which replaces the cache's only when every entry was read
// and accepted: a load that fails half-way would otherwise leave old and new entries mixed under the
// has-data flag, and the next save would write that mixture to the card. The user-data rows reach their
// handlers only then, for the same reason.
s32 NghSaveCache::LoadFromCard(s32 slot, NghResFile& file)
{
    mDiscOrder = 0;
    mLastCardResult = kCardOk;
    if (!gMemoryCard || (!mInitialised && Init(SaveLayout::Version8()) != kCacheOk))
        return kCacheAbsent;
    ScratchBuffer buffer(mLayout->largestEntry);
    Entry* fresh = AllocEntryArray();
    if (!buffer.Data() || !fresh) {
        FreeEntryArray(fresh);
        return kCacheAbsent;
    }
    bool complete = true;
    SaveLayoutEntry e;
    for (u32 i = 0; complete && mLayout->EntryAt(i, e); ++i) {
        mLastCardResult = gMemoryCard->ReadFile(kNghCardFileName, slot, e.size, e.offset, buffer.Data());
        if (mLastCardResult != kCardOk) {
            complete = false;
            break;
        }
        u32 keep = e.size;
        if (!e.rowTag && CheckLoaded(buffer.Data(), e.offset, e.size, keep) != kCacheOk)
            complete = false;
        else if (StoreIn(fresh[i], buffer.Data(), keep) != kCacheOk)
            complete = false;
    }
    if (!complete) {
        FreeEntryArray(fresh);
        return kCacheAbsent;
    }
    for (u32 i = 0; mLayout->EntryAt(i, e); ++i) {
        if (!e.rowTag)
            continue;
        const NghUserDataHandler* handler = file.FindUserDataHandler(e.rowTag);
        if (handler && handler->load) {
            NghUserDataInfo info{e.size, fresh[i].bytes};
            handler->load(e.entryTag, info);
        }
        EHeap::GetVMHeap()->Free(fresh[i].bytes);
        fresh[i] = Entry{nullptr, 0};
    }
    FreeEntryArray(mEntries);
    mEntries = fresh;
    file.SetCardSlot(slot);
    file.SetName(kNghCardFileName);
    file.SetFromDisc(false);
    mHasData = 1;
    // The settings held are those of the card read before; the loaded card's are read on the next request.
    mSettingsLoaded = 0;
    return kCacheOk;
}

s32 NghSaveCache::WriteEntries(s32 slot, NghResFile& file, u8* aligned)
{
    SaveLayoutEntry e;
    for (u32 i = 0; mLayout->EntryAt(i, e); ++i) {
        s32 result = kCardOk;
        if (e.rowTag) {
            const NghUserDataHandler* handler = file.FindUserDataHandler(e.rowTag);
            if (!handler || !handler->save)
                continue;
            NghUserDataInfo info{0, nullptr};
            handler->save(e.entryTag, info);
            const u32 size = info.size < e.size ? info.size : e.size;
            if (size && info.data) {
                const u8* source = info.data;
                if (reinterpret_cast<uintptr_t>(source) % kBufferAlign != 0) {
                    std::memcpy(aligned, source, size);
                    source = aligned;
                }
                result = gMemoryCard->WriteFile(kNghCardFileName, slot, size, e.offset, source);
            }
            if (handler->release)
                handler->release(e.entryTag, info);
        } else if (i == 0) {
            continue;   // the header area is the card manager's, the settings are written last
        } else if (!mEntries[i].bytes) {
            std::memset(aligned, 0, kMissingEntryBytes);
            result = gMemoryCard->WriteFile(kNghCardFileName, slot, kMissingEntryBytes, e.offset, aligned);
        } else if (i == kMarkerEntry) {
            // The cached marker may say complete (it was read from a finished save); written as it stands
            // it would mark this unfinished write complete.
            std::memcpy(aligned, mEntries[i].bytes, mEntries[i].size);
            if (mEntries[i].size >= 4)
                EBE::Write32(aligned, 0);
            result = gMemoryCard->WriteFile(kNghCardFileName, slot, mEntries[i].size, e.offset, aligned);
        } else {
            result = gMemoryCard->WriteFile(kNghCardFileName, slot, mEntries[i].size, e.offset, mEntries[i].bytes);
        }
        if (result != kCardOk) {
            mLastCardResult = result;
            return kCacheRefused;
        }
    }
    return kCacheOk;
}

s32 NghSaveCache::WriteToCard(s32 slot, NghResFile& file)
{
    mLastCardResult = kCardOk;
    if (!mHasData || !mSettingsLoaded || !mEntries || !mSettings)
        return kCacheNoData;
    if (!gMemoryCard)
        return kCacheRefused;
    ScratchBuffer aligned(mLayout->largestEntry);
    if (!aligned.Data())
        return kCacheRefused;
    if ((mLastCardResult = gMemoryCard->CreateFile(kNghCardFileName, slot, mLayout->totalSize)) != kCardOk)
        return kCacheRefused;
    if ((mLastCardResult = WriteMarker(slot, false)) != kCardOk)
        return kCacheRefused;
    if (WriteEntries(slot, file, aligned.Data()) != kCacheOk)
        return kCacheRefused;
    mLastCardResult = gMemoryCard->WriteFile(kNghCardFileName, slot, kNghSettingsSize, kNghSettingsOffset, mSettings);
    if (mLastCardResult != kCardOk)
        return kCacheRefused;
    if ((mLastCardResult = WriteMarker(slot, true)) != kCardOk)
        return kCacheRefused;
    return kCacheOk;
}

s32 NghSaveCache::LoadSettingsFromCard(s32 slot)
{
    if (!mSettings)
        mSettings = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kNghSettingsSize, kBufferAlign));
    ScratchBuffer read(kNghSettingsSize);
    if (!mSettings || !read.Data() || !gMemoryCard
        || gMemoryCard->ReadFile(kNghCardFileName, slot, kNghSettingsSize, kNghSettingsOffset, read.Data()) != kCardOk)
        return kCacheAbsent;
    std::memcpy(mSettings, read.Data(), kNghSettingsSize);
    mSettingsLoaded = 1;
    return kCacheOk;
}

s32 NghSaveCache::GetSettings(void* destination, u32 size, s32 slot)
{
    if (size > kNghSettingsSize)
        return kCacheNoData;
    if (!mSettingsLoaded) {
        if (!mSettings)
            mSettings = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kNghSettingsSize, kBufferAlign));
        if (!mSettings)
            return kCacheNoMemory;
        if (LoadSettingsFromCard(slot) != kCacheOk)
            return kCacheNoData;
    }
    std::memcpy(destination, mSettings, size);
    return kCacheOk;
}

s32 NghSaveCache::PutSettings(const void* source, u32 size)
{
    if (!mInitialised || size > kNghSettingsSize)
        return kCacheNoData;
    if (!mSettings)
        mSettings = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(kNghSettingsSize, kBufferAlign));
    if (!mSettings)
        return kCacheNoMemory;
    std::memcpy(mSettings, source, size);
    mSettingsLoaded = 1;
    return kCacheOk;
}

s32 NghSaveCache::WriteMarker(s32 slot, bool complete)
{
    ScratchBuffer marker(kNghMarkerSize);
    if (!marker.Data() || !gMemoryCard)
        return kCardFailed;
    EBE::Write32(marker.Data(), complete ? kNghSaveComplete : 0);
    return gMemoryCard->WriteFile(kNghCardFileName, slot, kNghMarkerSize, kNghMarkerOffset, marker.Data());
}

s32 NghSaveCache::ReadMarker(s32 slot, u32* complete)
{
    *complete = 0;
    ScratchBuffer marker(kNghMarkerSize);
    mLastCardResult = marker.Data() && gMemoryCard
        ? gMemoryCard->ReadFile(kNghCardFileName, slot, kNghMarkerSize, kNghMarkerOffset, marker.Data())
        : kCardFailed;
    if (mLastCardResult == kCardOk)
        *complete = EBE::Read32(marker.Data()) == kNghSaveComplete ? 1 : 0;
    // A failed read is passed up as the card's code, so that a missing or unreadable card is never
    // taken for a readable save that was only left incomplete.
    return mLastCardResult;
}

// ---- The default file --------------------------------------------------------------------------------

namespace {

// The copy's phases are timed for the developer trace, which prints nothing in this build.
void TracePhase(const char* phase, u32& last)
{
    const u32 now = Timer::GetMilliseconds();
    gDebugStream << "\n---CopyDefaultNghToCache(): " << phase << ", Delta " << double(now - last) / 1000.0
                 << ", Time " << double(now) / 1000.0 << "\n";
    last = now;
}

// Walks the disc file's entries beside the cache's. An old file (payload version 7 from its part-0 block
// on) has 4 thumbnail entries: its last one is also stored in the 32 cache entries that follow, so the
// cache gets all 36. The walk ends with the file or with the layout.
bool CopyEntries(NghResFile& file, NghSaveCache& cache, EStream* stream, u32 fileSize, u8* buffer,
                 const SaveLayout*& fileLayout)
{
    const SaveLayout& cacheLayout = cache.Layout();
    const u32 lastOldThumbnail = 4 + SaveLayout::Version7().rows[4].count - 1;
    const u32 copies = cacheLayout.rows[4].count - SaveLayout::Version7().rows[4].count;
    u32 remaining = fileSize;
    u32 cacheIndex = 0;
    SaveLayoutEntry fe;
    SaveLayoutEntry ce;
    for (u32 fileIndex = 0; remaining > 0 && fileLayout->EntryAt(fileIndex, fe); ++fileIndex, ++cacheIndex) {
        if (!cacheLayout.EntryAt(cacheIndex, ce) || remaining < fe.size)
            return false;
        if (!gResourceLoader || gResourceLoader->ReadStream(stream, buffer, fe.offset, fe.size, true, nullptr) != fe.size)
            return false;
        if (fileIndex >= 2 && fileLayout->payloadVersion == kNghPayloadVersion
            && ELE::Read32(buffer + kNghVersionField) == kNghOldPayloadVersion)
            fileLayout = &SaveLayout::Version7();
        remaining -= fe.size;
        if (fe.rowTag) {
            const NghUserDataHandler* handler = file.FindUserDataHandler(fe.rowTag);
            if (handler && handler->load) {
                NghUserDataInfo info{fe.size, buffer};
                handler->load(fe.entryTag, info);
            }
            continue;
        }
        // The parts and thumbnails are stored in the cache's own order, as its savers write them, so that the
        // cache reads back (a card save made from it included) before anything saves the parts again. The
        // houses are unpacked and packed again below: their entries only need their header turned here.
        if (!IsWholeEntry(ce.offset) && fe.size >= kNghBlockHeaderSize
            && NghRead32(buffer, NghByteOrder::Disc) != kNghHouseBlock) {
            u32 used = 0;
            if (NghBlockToNative(buffer, fe.size, &used) != kNghOk
                || cache.StoreEntry(buffer, ce.offset, used) != kCacheOk)
                return false;
        } else if (cache.StoreLoadedEntry(buffer, ce.offset, fe.size) != kCacheOk) {
            return false;
        }
        if (fileLayout->payloadVersion == kNghOldPayloadVersion && fileIndex == lastOldThumbnail) {
            // The buffer is in native order now; the entry is stored again as it was kept.
            const u32 used = cache.UsedSize(ce.offset);
            for (u32 k = 1; k <= copies; ++k)
                if (!cacheLayout.EntryAt(cacheIndex + k, ce) || cache.StoreEntry(buffer, ce.offset, used) != kCacheOk)
                    return false;
            cacheIndex += copies;
        }
    }
    return true;
}

} // namespace

s32 CopyDefaultNghToCache(NghResFile& file, const char* name)
{
    char pathText[NghResFile::kNameCapacity];
    FixedString path(pathText, NghResFile::kNameCapacity);
    if (!NghResFile::IsDiscFileName(name) || !NghResFile::BuildPath(name, path))
        return kNghFailed;
    NghSaveCache& cache = file.GetSaveCache();
    if (!cache.IsInitialised())
        return kNghFailed;
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path.CStr(), "rb", kStreamKeyUnset, kStreamKeyUnset, 0);
    if (!stream)
        return kNghFailed;
    EFileSeek(stream, 0, 2);
    const u32 fileSize = EFileTell(stream);

    u32 last = Timer::GetMilliseconds();
    TracePhase("read start", last);
    ScratchBuffer buffer(cache.Layout().largestEntry);
    const SaveLayout* fileLayout = &SaveLayout::Version8();
    cache.SetDiscOrder(true);
    bool copied = buffer.Data() && CopyEntries(file, cache, stream, fileSize, buffer.Data(), fileLayout);
    cache.SetDiscOrder(false);
    EFileSystem::CloseStream(&stream);
    TracePhase("read end", last);
    if (!copied)
        return kNghFailed;

    // The houses are unpacked from the disc file the file object names and packed again in native order.
    file.SetDiscLayout(*fileLayout);
    TracePhase("LoadHouseContents start x16", last);
    for (u32 house = 1; house <= NghResFile::kHouseCount && copied; ++house)
        copied = file.LoadHouseContents(house) == kNghOk;
    TracePhase("LoadHouseContents end x16", last);
    if (!copied) {
        file.ClearAllHouses();
        return kNghFailed;
    }
    file.SetName(kNghCardFileName);
    file.SetCardSlot(0);
    file.SetFromDisc(false);
    TracePhase("SaveHouseContents start x16", last);
    for (u32 house = 1; house <= NghResFile::kHouseCount; ++house) {
        // A house the file leaves without lot arrays (a lot with no house on it) has no contents to pack;
        // its entry becomes an empty block in the cache's own order, as a save of it would leave it.
        const s32 saved = file.IsHouseLoaded(house) ? file.SaveHouseContents(house) : file.SaveEmptyHouse(house);
        if (saved != kNghOk)
            copied = false;
        file.ClearHouseContents(house);
    }
    TracePhase("SaveHouseContents end x16", last);
    return copied ? kNghOk : kNghFailed;
}
