// Flash resources ("flashes" set): everything one vector-UI movie needs, in one archive.
//
// The payload is a small archive in the BIG layout (e_bigfile.h): a directory of named entries followed by
// their data. Loading keeps the directory, reads every entry into memory and turns every bitmap entry (a
// name of at least 4 characters ending ".tgq", any letter case) into a texture at once. The vector-UI movie
// loader then takes the package out of the resource (DetachPackage) and owns it from then on; it looks
// entries up by name: "<movie>.jot" (movie image), "<movie>.const" (constants), "<movie>.geo" (geometry)
// and "%03d.tgq" (bitmaps by character index).
//
// Memory: the resource object, the directory, the entries array and every entry's data come from the
// flashes set's heap (8-byte aligned); the package and the bitmap records from operator new; bitmap
// textures from the textures set's memory, outside its table, each held by the record's one reference.
//
// Stored form: resource header "FLSH" version 3, then the archive. Every entry's offset (from the archive's
// start) and size must lie inside the payload, else the entry is left out (null), as is an entry of size
// 0xFFFFFFFF. A bitmap entry is a u32, then a texture image (32-byte descriptor, one 8-bit texel level,
// a 1024-byte palette) whose multi-byte fields are little-endian: at load the u32 (entry offset 0), the
// descriptor's flags (u32 at 12), width and height (u16 at 20 and 22), palette entries and level count (u16
// at 24 and 26) are swapped to the engine's order, and the two little-endian u32 behind the palette (at
// width x height + 1060 and + 1064) are kept in the bitmap record. A bitmap whose fields do not fit its
// entry is left out.
#pragma once

#include <cstddef>

#include "resource/e_resource.h"

class ERTexture;

// A bitmap entry once loaded.
struct EFlashBitmap {
    ERTexture* texture;    // one reference held; null when no texture could be made
    u32        value1;     // the two values behind the bitmap's palette
    u32        value2;
};

class EFlashPackage {
public:
    // What geometry entries begin with.
    static constexpr char kGeometryText[] = "Jot PCGL geometry file\x1A";
    static constexpr u32  kGeometryTextBytes = sizeof(kGeometryText);   // the 0x1A and the NUL included

    EFlashPackage();
    ~EFlashPackage();                                // releases the textures, frees every entry

    // Reads the archive standing at the stream's position, of at most `size` bytes. False when the
    // directory does not fit (the package then holds nothing).
    bool Load(EStream& stream, u32 size);

    void*      GetEntry(const char* name) const;     // the entry's data (a bitmap's EFlashBitmap); null if absent
    const u8*  GetGeometry(const char* name) const;  // the entry when it begins with kGeometryText, else null
    // Adds a reference to the bitmap's texture and answers it with the record's two values; null (values 0)
    // when the name is absent or not a loaded bitmap.
    ERTexture* GetBitmap(const char* name, u32* value1, u32* value2) const;
    bool       IsBitmap(u32 index) const;            // the entry at that position is named "*.tgq"

    const u8*  GetDirectory() const { return mDirectory; }
    u32        GetEntryCount() const { return mEntryCount; }
    void*      GetEntryAt(u32 index) const { return index < mEntryCount ? mEntries[index] : nullptr; }

    EFlashPackage(const EFlashPackage&) = delete;
    EFlashPackage& operator=(const EFlashPackage&) = delete;

private:
    void  Clear();
    void* MakeBitmap(u8* data, u32 size);            // the record replacing the raw data, or null

    u8*    mDirectory;
    void** mEntries;
    u32    mEntryCount;
};

class ERFlash : public EResource {
    E_STORABLE_DECLARE(ERFlash)

public:
    static constexpr u32 kVersion = 3;

    // Flash resources live in the flashes set's heap; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place

    ERFlash();
    ~ERFlash() override;                             // deletes the package it still holds

    static void InstallReader();                     // the flashes set makes flash resources

    // Deletes the package held, then reads the header and the archive. False, with no package, when the
    // header does not read or the archive's directory does not fit.
    bool ReadPayload(EStream* stream, u32 size);
    // Takes the resource out of its set's table and hands its package over; the resource is left empty.
    EFlashPackage* DetachPackage();
    EFlashPackage* GetPackage() const { return mPackage; }

private:
    EFlashPackage* mPackage;
};
