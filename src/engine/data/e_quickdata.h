// Quick data: relocatable memory images of typed data tables, the resources of the "quickdatas" set.
//
// A quick-data resource is read in one piece into one block of the set's heap, its internal pointers
// relocated to where the block landed, and then searched by element (table) name and record key. The image
// stays in the console's byte order: every word in it, pointers included, is a big-endian u32, and a pointer
// is a console address (EAddr32). Game code reads tables through the search operations only, each of which
// answers null for anything that is not inside the image.
//
// Stored resource (big-endian u32 words): a 24-byte header {24, section-table end, image size, image
// relocation list offset, its size in bytes, link base}; (section-table end - 24) / 24 section records
// {24, data offset, size, relocation list offset, its size, link base (unused)}; then the image. Offsets
// count from the start of the resource. A relocation word w names pointers to move by (block address - link
// base), relative to the start of the image or section: w & 3 = 0 one pointer at w; 1 a run of w >> 2
// pointers at the offset in the next word; 2 and 3 two and three pointers at w rounded down to 4.
// Relocation refuses the whole image when a pointer it names would lie outside the image or section.
//
// Image: a 24-byte header whose word 2 is the element count, then the elements, 20 bytes each and sorted by
// name: {name, data (first record, 0 when none), keys (sorted record-key strings, one per record, or 0),
// record count, record size (0 counts as 1)}. With a section selected (the set's selected section, or 0 when
// that is beyond the count), the block holds the image padded to 4 bytes, then room for the largest section;
// the selected one is read at the start of that room.
//
// Created on the loader thread by the reader InstallReader puts in the set; read-only for the game's threads
// afterwards. The set's own operations that need the reader's work (EQuickDataSet::ReloadById) are defined here.
#pragma once

#include "resource/e_resource.h"

// An element of an image, its pointers checked and converted.
struct EQuickElement {
    const char* name;
    u8*         data;         // the first record, null when the element has none
    u32         count;        // records
    u32         recordSize;   // bytes a record, at least 1
};

class ERQuickData : public EResource {
    E_STORABLE_DECLARE(ERQuickData)

public:
    static constexpr u32 kHeaderBytes      = 24;
    static constexpr u32 kSectionBytes     = 24;
    static constexpr u32 kImageHeaderBytes = 24;
    static constexpr u32 kElementBytes     = 20;

    ERQuickData();
    ~ERQuickData() override;
    // The object lives in the "quickdatas" set's heap, like its image; null when the heap has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place
    static void  operator delete(void*, void*) noexcept {}

    static void InstallReader();                             // the "quickdatas" set's reader

    // Reads the resource the stream stands at into `buffer` when one is given with *size not 0 (*size must
    // then equal the block the image needs), else into a fresh block of the set's heap; *size receives the
    // block's size. Null on any failure, after freeing a fresh block.
    static u8*  ReadImage(EStream* stream, u8* buffer, u32* size, u32 section);
    // Applies a relocation list of `listBytes` bytes, read from the stream, to the `length` bytes at `base`;
    // false when the list ends early or names a pointer outside them.
    static bool Relocate(EStream* stream, u32 listBytes, u8* base, u32 length, u32 delta);

    void        Read(EStream* stream, u32 section);          // replaces the image; none when the read fails
    bool        ReloadImage(EStream* stream, u32 section);   // into the same block; the image is dropped on failure
    bool        LoadImageFromFile(const char* path, u32 section);

    const u8*   FindElement(const char* name) const;         // the element's 20 bytes in the image, or null
    bool        GetElement(const u8* element, EQuickElement* out) const;   // false unless sound and in the image
    void*       FindRecordInElement(const u8* element, const char* key) const;
    // The element whose records hold the address, and the record's index; null between records or outside.
    const u8*   FindElementByAddress(const void* address, u32* recordIndex) const;
    const char* GetElementNameAt(const void* address) const;
    // The key (name) of record `index` of the element: a string that ends inside the image, else null (also
    // for an element without keys and an index past its records).
    const char* GetRecordKey(const u8* element, u32 index) const;
    // The `bytes` bytes at a console address, when all of them lie inside the block (image and selected
    // section); null otherwise and for address 0. Readers of records follow their own pointers through this.
    const u8*   Pointer(u32 address, u64 bytes) const;

    u8*         GetImage() const { return mImage; }
    u32         GetImageSize() const { return mImageSize; }

private:
    // The image reader above is this resource's Read; the storable's graph-body Read stays out of reach.
    using EResource::Read;
    void        FreeImage();
    u32         ElementCount() const;                        // 0 when the table does not fit in the image
    const u8*   ElementAt(u32 index) const;
    const char* String(u32 address) const;                   // a terminated string inside the image
    const u8*   FindContaining(const void* address, u32* offsetInElement) const;

    u8* mImage;
    u32 mImageSize;
};
