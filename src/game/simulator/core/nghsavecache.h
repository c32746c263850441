// The neighbourhood save cache: the in-memory image of the memory card's save file "Kins 2 Save".
//
// Card access is slow and every card operation mounts and unmounts the card, so the game never edits the
// card file in place: it keeps the image in memory, entry by entry in the version-8 save layout
// (simulator/core/nghlayout.h), reads it from the card in one pass and writes it back in one pass, with a
// marker entry whose first word (big-endian) is 0xDEADBEEF once a write has finished and 0 while one is
// under way. Entry 0 (save header and settings) and entry 1 (the marker) are held whole; every other
// block entry only as its used size (header + packed payload); the user-data rows are never held: they go
// straight to and from the handlers registered with the file object.
//
// Contract a caller can rely on:
// - The card image is outside input. Every entry taken from the card is checked before it is kept (header
//   size 28, packed payload inside the entry, checksum); a load builds a fresh image and replaces the old
//   one only when every entry was read and accepted, so a failed load leaves the cache as it was.
// - A write writes the marker 0 first and 0xDEADBEEF last; the cached marker entry is written in its turn
//   with its first word 0, so a write that stops half-way always leaves a save that reads as damaged.
// - Results are the small codes of each operation (0 success unless said otherwise); memory-card results
//   are those of io/e_memorycard.h.
// Entries live in VMHeap, 64-byte aligned; the settings buffer in MainHeap. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/core/nghlayout.h"

class NghResFile;

constexpr const char* kNghCardFileName = "Kins 2 Save";

// Result codes of the cache.
constexpr s32 kCacheOk          = 0;
constexpr s32 kCacheNoData      = 1;   // has-data clear; not initialised; nothing or no settings to write
constexpr s32 kCacheNoMemory    = 2;
constexpr s32 kCacheAbsent      = 3;   // the entry is not held; a load from the card failed
constexpr s32 kCacheRefused     = 4;   // an entry failed its checks; a card write failed

class NghSaveCache {
public:
    NghSaveCache();
    ~NghSaveCache();
    NghSaveCache(const NghSaveCache&) = delete;
    NghSaveCache& operator=(const NghSaveCache&) = delete;

    s32   Init(const SaveLayout& layout);                          // 0; 2 without memory; nothing when initialised
    void  Free();
    bool  IsInitialised() const { return mInitialised != 0; }
    bool  HasData() const { return mHasData != 0; }
    bool  SettingsLoaded() const { return mSettingsLoaded != 0; }
    const SaveLayout& Layout() const { return *mLayout; }

    // Copies the entry at `offset` out: 1 without data, 3 when absent; 0. Beyond a block's used size the
    // destination is zeroed.
    s32   ReadEntry(void* destination, u32 offset, u32 size) const;
    // Replaces the entry at `offset` by `size` bytes: 1 when not initialised, 2 without memory, 4 when no
    // entry starts there or it does not hold `size` bytes; 0 and has-data set.
    s32   StoreEntry(const void* source, u32 offset, u32 size);
    // Keeps an entry read from the card or the disc (entry size bytes at `buffer`). Block entries: with
    // the disc-order flag the header is turned to native order first (the payload stays as it was, its
    // checksum is not tested); the used size must lie in 28..entry size and, without the flag, the checksum
    // must hold (else 4). Entries 0 and 1 are kept whole.
    s32   StoreLoadedEntry(u8* buffer, u32 offset, u32 entrySize);
    u32   UsedSize(u32 offset) const;                              // 0 when absent

    s32   LoadFromCard(s32 slot, NghResFile& file);                // 0, or 3 (the cache unchanged)
    s32   WriteToCard(s32 slot, NghResFile& file);                 // 0; 1 nothing to write; 4 card failure
    s32   LoadSettingsFromCard(s32 slot);                          // 0 and settings-loaded; else 3
    s32   GetSettings(void* destination, u32 size, s32 slot);      // 0; 2 no memory; 1 card failure or size
    s32   PutSettings(const void* source, u32 size);               // 0; 1 not initialised or size; 2 no memory
    s32   WriteMarker(s32 slot, bool complete);                    // the card's result
    s32   ReadMarker(s32 slot, u32* complete);                     // the card's result; complete 0 unless read
    // The card's answer that ended the last LoadFromCard, WriteToCard or ReadMarker (1 when no card call
    // failed), so that callers can pass a card code up unchanged.
    s32   LastCardResult() const { return mLastCardResult; }

    void  SetDiscOrder(bool on) { mDiscOrder = on ? 1 : 0; }
    bool  IsDiscOrder() const { return mDiscOrder != 0; }
    void  SetHasData() { mHasData = 1; }

private:
    struct Entry {
        u8* bytes;
        u32 size;
    };

    Entry*     AllocEntryArray() const;
    void       FreeEntryArray(Entry*& entries) const;
    static s32 StoreIn(Entry& entry, const void* source, u32 size);
    s32        CheckLoaded(u8* buffer, u32 offset, u32 entrySize, u32& keep) const;
    s32        WriteEntries(s32 slot, NghResFile& file, u8* aligned);

    u8*               mSettings;
    Entry*            mEntries;
    u32               mHasData;
    u32               mSettingsLoaded;
    u32               mInitialised;
    u32               mDiscOrder;
    const SaveLayout* mLayout;
    s32               mLastCardResult;
};

// Builds the save cache of `file` from the disc's default neighbourhood file `name` (below the resource
// path): every entry of the file, version 7 or 8, its parts and thumbnails packed again in the cache's own
// order (so that the cache reads back as a saved game at once), then every house unpacked from the file and
// packed into the cache (a house without lot arrays as an empty block); the file object's name becomes
// "Kins 2 Save". 1 on success, 0 on failure.
s32 CopyDefaultNghToCache(NghResFile& file, const char* name);
