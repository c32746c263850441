// The IFF resource file: the container format of object files, behind the resource-file interface.
//
// Stored form (every number of the file header and of the chunk headers most significant byte first):
//   file header, 64 bytes: "IFF FILE 2.5:TYPE FOLLOWED BY SIZE", a zero byte, " QUERN HALBRECK & TARVO 1",
//     and at 60 the offset of the resource map (0: none). Version "2.0" has no map and its bytes 60-63 are
//     ignored; any version other than 2.0 and 2.5 is refused (-93).
//   chunks from offset 64, back to back: a 76-byte header {type, size of the whole chunk (76 to 0x40000000),
//     16-bit id, 16-bit flags, 64-byte zero-terminated name}, then size - 76 bytes of data kept unchanged.
//   flags: 0x0004 free space ('XXXX'), 0x0010 data in the other byte order, bits 8-15 the variant byte.
//   the map: an 'rsmp' chunk (id 0, flags 0x0010) holding a Recon blob (least significant byte first) that
//     lists the free bytes and, per type, every chunk's offset, id, flags and name.
//
// The whole file lives in a `FileStream` image: every change is made there and written back through the
// game file system when the stream is flushed, so paths stay below the disc's root. Opening reads the map
// when the header names one and it can be trusted, else scans the chunks. The types 'BHAV', 'TREE', 'POSI',
// 'TPRP' and the map itself are never shown. Changes drop the map from the header at once; `Close` writes
// the pending resources, compacts a file with 10240 or more free bytes and writes a fresh map.
//
// The file's bytes are untrusted: every size, count and offset read from them is checked against the image
// before use; a map that does not fit the file is ignored and the file scanned; a scan stops at the first
// unreadable or impossible chunk header. Blobs returned by lookups belong to the file until
// `ReleaseResource`; `Close` frees them. Used on the Application thread only.
#pragma once

#include "containers/e_growvector.h"
#include "foundation/filestream.h"
#include "foundation/fixedstring.h"
#include "simulator/core/reconblob.h"
#include "simulator/core/resfile.h"

constexpr u32 kIffHeaderBytes      = 64;
constexpr u32 kIffChunkHeaderBytes = 76;
constexpr u32 kIffMaxChunkBytes    = 0x40000000;
constexpr u32 kIffMapOffsetAt      = 60;
constexpr s32 kIffNameCapacity     = 64;        // 63 characters and the terminator
constexpr u16 kIffFlagFree         = 0x0004;
constexpr u16 kIffFlagOtherOrder   = 0x0010;
constexpr u32 kIffNotWritten       = 0xFFFFFFFFu;
constexpr u32 kIffCompactFreeBytes = 10240;     // a modified file with this much free space is compacted
constexpr u32 kIffFirstUnusedId    = 129;       // ids up to 128 are never handed out by GetUnusedId
constexpr u32 kIffFreeType         = MakeResType("XXXX");
constexpr u32 kIffMapType          = MakeResType("rsmp");

// One resource of the index.
struct IffIndexEntry {
    u32           offset;                   // of the chunk header; kIffNotWritten until written
    s32           id;                       // the 16-bit id, sign-extended
    u16           flags;                    // of the data in memory (0x0010 cleared once converted)
    u16           discFlags;                // as written in the file
    ResourceBlob* data;                     // loaded or added data, owned by the file; null when not loaded
    char          name[kIffNameCapacity];

    u32     Variant() const { return (flags >> 8) & 0xFF; }
};

// The resources of one type, in file order (or map order).
struct IffTypeGroup {
    u32                    type;
    EVector<IffIndexEntry> entries;
};

// Every resource of an open file by type, in the order the types were first met, and the free space. It is
// also the map's content: it streams itself as the 'rsmp' Recon blob.
class IffTypeIndex : public ReconStreamable {
public:
    ~IffTypeIndex() override;

    void    Stream(Recon& recon, u32 version) override;
    u32     GetTypeId() const override { return kIffMapType; }

    IffTypeGroup*  Find(u32 type);
    IffTypeGroup*  FindOrAdd(u32 type);                    // null when out of memory
    IffIndexEntry* AddEntry(u32 type);                     // a new entry (see NewEntry); null when out of memory
    void           RemoveGroup(u32 type);                  // its entries' data is freed
    void           Clear();                                // every group and every entry's data freed
    void           TakeFrom(IffTypeIndex& other);          // this becomes other's content; other is emptied

    static IffIndexEntry NewEntry();                       // offset unwritten, id -1, flags 0xFFFF, no data

    EVector<IffTypeGroup*> groups;
    u32                    freeBytes = 0;
    bool                   malformed = false;              // a load met a count the stream could not hold
};

class IffResFile : public ResFile {
public:
    IffResFile();
    ~IffResFile() override;                                                       // closes an open file

    s32           Create(const FixedString& path) override;                      // -47 open, -43 exists, -42, -50
    s32           Delete(const FixedString& path) override;                      // -47 open, -40 missing, -39
    s32           Open(const FixedString& path) override;
    s32           Suspend() override;
    s32           Resume() override;                                              // -50 without a kept path
    s32           Close() override;
    s32           Flush() override;
    bool          IsWritable() override;
    s32           GetPath(FixedString& path) override;
    bool          IsOpen() override;
    u16           CountTypes() override;
    u32           GetTypeAt(s32 position) override;
    u16           CountResources(u32 type) override;
    ResourceBlob* FindResource(u32 type, s16 id, ResSwapCallback swap) override;
    ResourceBlob* FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap) override;
    ResourceBlob* GetResourceAt(u32 type, s32 position, ResSwapCallback swap) override;
    ResourceBlob* FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap) override;
    s32           GetResourceName(ResourceBlob* blob, FixedString& name) override;
    u32           GetResourceType(ResourceBlob* blob) override;
    s32           GetResourceId(ResourceBlob* blob, s16& id) override;
    s32           GetResourceAux(ResourceBlob* blob, s16& value) override;      // not supported: -95
    u32           GetResourceFlagsHigh(ResourceBlob* blob) override;            // the variant, sign-extended
    s32           MakeUniqueName(u32 type, FixedString& name) override;
    s16           GetUnusedId(u32 type) override;
    s32           ReleaseResource(ResourceBlob* blob) override;
    bool          IsByteSwapped(ResourceBlob* blob) override;
    s32           ChangeResourceId(ResourceBlob* blob, s16 id) override;
    s32           AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) override;
    s32           AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 variant,
                                u32 flags) override;
    s32           WriteResource(ResourceBlob* blob) override;
    s32           RemoveResource(ResourceBlob* blob) override;
    s32           SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32 variant) override;

    u32           GetMapOffset() const { return mMapOffset; }                     // as the header names it now
    u32           GetFreeBytes() const { return mIndex ? mIndex->freeBytes : 0; }

private:
    struct ChunkHeader {
        u32  type;
        u32  size;
        s16  id;
        u16  flags;
        char name[kIffNameCapacity];
    };
    struct Owner {                                                                // where a blob is kept
        IffTypeGroup*  group;
        IffIndexEntry* entry;
    };

    bool    Ready();                                                              // open; sets -49 or 0
    s32     RefuseUnlessWritable();                                               // 0, or the code to answer
    u32     ImageSize() const;
    s32     ReadAt(u32 offset, void* bytes, u32 count);
    s32     WriteAt(u32 offset, const void* bytes, u32 count);
    s32     ReadChunkHeader(u32 offset, ChunkHeader& header);
    s32     WriteChunkHeader(u32 offset, const ChunkHeader& header);             // drops a named map first
    s32     WriteFileHeader(u32 mapOffset);                                       // frees a named map first
    s32     FreeChunk(u32 offset, u32 expectedType);
    s32     FindSpace(u32 dataBytes, u32& offset);
    bool    ReadsAsChunkOf(u32 offset, u32 type, u32& size);                     // a live chunk of the type
    s32     LoadEntry(u32 type, IffIndexEntry& entry, ResSwapCallback swap);
    ResourceBlob* Loaded(u32 type, IffIndexEntry* entry, ResSwapCallback swap);   // null with the error
    IffIndexEntry* LookupById(IffTypeGroup* group, s16 id, u32 variant);
    Owner   OwnerOf(const ResourceBlob* blob);
    void    ReadMap(u32 mapOffset);                                               // the index from the map, or a scan
    void    Scan();
    s32     Compact();
    s32     WriteMap();
    void    ReleaseIndex();
    void    SubtractFree(u32 bytes);
    bool    HoldsEntry(u32 from, u32 length) const;                              // an entry starts in the range

    FileStream    mStream;
    IffTypeIndex* mIndex;
    u32           mHint;                 // where the next free-space search starts; 0: at the first chunk
    u32           mMapOffset;
    bool          mDirty;
    bool          mHasSuspendedPath;
    FixedString   mSuspendedPath;        // over mSuspendedPathText
    char          mSuspendedPathText[kPathCapacity];
};
