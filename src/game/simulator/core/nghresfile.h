// The neighbourhood file: everything that survives between sessions of play except the user settings.
//
// `NghResFile` is the resource file (simulator/core/resfile.h) through which the neighbourhood, its
// families and neighbours, the sixteen houses and the object data store their records, by four-character
// type and 16-bit id. It keeps every record as an uncompressed chunk in memory, in lists per type, and
// converts between that chunk store and the packed, checksummed blocks of the save image
// (simulator/core/nghlayout.h): part 0 ('TATT', then 'SIMI' and 'HOUS' of houses 1..16), part 1 ('NGBH',
// 'NBRS', 'FAMI', 'User'), part 2 (36 thumbnail pictures 'thmb') and one block per house ('Arry', 'objt',
// 'ObjM', 'DUMP'). The blocks come from the disc's default file (little-endian) or from the save cache
// (simulator/core/nghsavecache.h, big-endian), which the file object owns.
//
// Contract a caller can rely on:
// - Chunk lists are unique by id and keep insertion order. Adding data under an existing id replaces it;
//   adding an empty block deletes the chunk; a type outside the three sets is discarded. The file takes
//   every block handed to `AddResource`, in all cases.
// - Lookups hand out the file's own block. `ReleaseResource` on such a block gives it to the caller and
//   keeps a copy of its bytes in the list, so a caller that frees what it released (ReleaseAndFree) leaves
//   the chunk intact.
// - Houses are numbered 1..16; thumbnail slots 1..36. A house or slot outside its range changes nothing
//   and finds nothing.
// - Loads and saves answer 1 on success, 0 when a block cannot be read or the cache refuses it, -4 when a
//   block's checksum, version or sizes are wrong or packing fails. Every stored size, count and offset is
//   checked before use; a refused block leaves the part unloaded.
// - The disc file's name must contain ".ngh" (any letter case) and be longer than 4 characters; it is
//   opened below the resource path through the disc file system.
// One object exists for the whole run (`gNghResFile`, made by the simulator's start-up). Application
// thread only; no lock.
#pragma once

#include <functional>

#include "base/e_types.h"
#include "containers/e_growvector.h"
#include "foundation/fixedstring.h"
#include "simulator/core/nghsavecache.h"
#include "simulator/core/resfile.h"

// What a user-data handler receives: save fills it, load and release are handed it.
struct NghUserDataInfo {
    u32 size;
    u8* data;
};

typedef void (*NghUserDataFunction)(u32 entryTag, NghUserDataInfo& info);

struct NghUserDataHandler {
    u32                 tag;       // the layout row's tag ('UidR', 'Uixx')
    NghUserDataFunction save;      // supplies at most one entry's size (more is cut)
    NghUserDataFunction load;      // receives {entry size, the bytes read}
    NghUserDataFunction release;   // after the supplied bytes were written
};

// The registry's lot geometry, released before the file object replaces what is loaded and rebuilt after.
// The registry registers them; until then nothing is called.
struct NghLotGeometryHooks {
    void (*release)();
    void (*rebuild)();
};
void SetNghLotGeometryHooks(const NghLotGeometryHooks& hooks);

constexpr u32 kNghSaveVersion = 97;   // the record version of every neighbourhood save

// The part-1 checksum last loaded from or stored into the cache, and the one before it; a card save whose
// part-1 checksum is neither is another game's (CheckForeignSave).
extern u32 gNghCurrentPart1Checksum;
extern u32 gNghSavedPart1Checksum;

class NghResFile : public ResFile {
public:
    static constexpr u32 kNameCapacity     = 260;
    static constexpr u32 kHouseCount       = kNghHouseCount;
    static constexpr u32 kThumbnailSlots   = kNghThumbnailCount;

    NghResFile();
    ~NghResFile() override;

    // ---- The resource-file interface ----
    s32           Create(const FixedString& path) override;   // frees every chunk; house 1
    s32           Delete(const FixedString& path) override;
    s32           Open(const FixedString& path) override;
    s32           Suspend() override;
    s32           Resume() override;
    s32           Close() override;
    s32           Flush() override;
    bool          IsWritable() override;
    s32           GetPath(FixedString& path) override;
    bool          IsOpen() override;                          // always
    u16           CountTypes() override;
    u32           GetTypeAt(s32 position) override;
    u16           CountResources(u32 type) override;
    ResourceBlob* FindResource(u32 type, s16 id, ResSwapCallback swap) override;
    ResourceBlob* FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap) override;
    ResourceBlob* GetResourceAt(u32 type, s32 position, ResSwapCallback swap) override;   // remembers the node
    s32           GetResourceName(ResourceBlob* blob, FixedString& name) override;
    u32           GetResourceType(ResourceBlob* blob) override;
    s32           GetResourceId(ResourceBlob* blob, s16& id) override;   // the remembered node's id
    s32           MakeUniqueName(u32 type, FixedString& name) override;
    s16           GetUnusedId(u32 type) override;
    s32           ReleaseResource(ResourceBlob* blob) override;
    bool          IsByteSwapped(ResourceBlob* blob) override;             // always
    s32           ChangeResourceId(ResourceBlob* blob, s16 id) override;
    s32           AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) override;
    s32           WriteResource(ResourceBlob* blob) override;
    s32           RemoveResource(ResourceBlob* blob) override;
    s32           SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32 variant) override;

    // ---- Houses and parts ----
    void    SetCurrentHouse(u32 house);
    u32     GetCurrentHouse() const { return mCurrentHouse + 1; }
    bool    IsPartLoaded(u32 part);
    bool    IsHouseLoaded(u32 house);
    void    ClearPart(u32 part);
    void    ClearHouseContents(u32 house);
    void    ClearAllHouses();
    void    ClearHouse(u32 house);
    void    ClearAll();
    void    ClearUserLists(bool withThumbnails);
    void    ClearNeighborhoodLists();

    s32     LoadPart0(u8* buffer = nullptr);    // a buffer holds disc data (the whole entry)
    s32     LoadPart1(u8* buffer = nullptr);
    s32     LoadPart2(u8* buffer = nullptr);    // the whole thumbnail row
    s32     SavePart0(u8* buffer = nullptr);    // a buffer gets the whole entry
    s32     SavePart1(u8* buffer = nullptr);
    s32     SavePart2(u8* buffer = nullptr);
    s32     LoadHouseContents(u32 house, u8* buffer = nullptr);
    s32     SaveHouseContents(u32 house, u8* buffer = nullptr);
    // Stores an empty house block (the header alone, native order) as the house's cache entry: a lot
    // without a house. 1, or 0 on a cache failure or a house outside 1..16.
    s32     SaveEmptyHouse(u32 house);

    s32     ReadFromFile(const char* name);               // 0, or -1
    // Why the last ReadFromFile failed ("it cannot be opened", "its first part is refused (...)"), null
    // when it read the file.
    const char* GetReadProblem() const { return mReadProblem; }
    s32     OpenNamed(const char* name, s32 slot);
    s32     SaveAll(const char* name, s32 slot);

    // ---- The whole file in the disc's order ----
    // Writes the whole neighbourhood into `image` (GetSaveSize() bytes) as the disc's default file holds it
    // and ReadFromFile reads it: parts 0 and 1, the 36 thumbnail entries and the 16 house blocks, headers,
    // directories and pictures little-endian, everything else zero. Houses not in memory are brought in from
    // where the file came from for the write and dropped again after it; a house without contents gets an
    // empty block. kNghOk; kNghFailed when a house cannot be read; kNghRefused when a part does not pack.
    s32     WriteDiscImage(u8* image);
    // The same bytes written to a file through the file system ("wb"): kNghOk, or kNghFailed when the file
    // cannot be opened or takes fewer bytes, or what WriteDiscImage answered.
    s32     WriteDiscFile(const char* path);

    // ---- Thumbnails ----
    void    SetThumbnailTypeId(u32 slot, u32 typeId);
    void    SetThumbnailTypeIdByPair(u32 a, u32 b, u32 typeId);
    static u32 ThumbnailSlotOfPair(u32 a, u32 b);         // the slot of (family, member); 0 outside 1..36
    u32     GetThumbnailTypeId(u32 slot) const;
    u32     FindThumbnailSlot(u32 typeId) const;          // 0 when no slot holds it

    // ---- The save cache and the card ----
    NghSaveCache& GetSaveCache();                         // initialised with the version-8 layout on first use
    s32     AddUserDataHandler(const NghUserDataHandler& handler);   // 1; 0 when the tag has one
    const NghUserDataHandler* FindUserDataHandler(u32 tag) const;
    s32     CheckForeignSave(s32 slot, u32* differs);     // a card result; differs 1 unless it is our save
    static u32 GetSaveSize() { return kNghSaveSize; }
    // The game's forms of the cache operations: 1 on success.
    s32     LoadCacheFromCard(s32 slot);
    s32     WriteCacheToCard(s32 slot);
    s32     GetSettings(void* destination, u32 size, s32 slot);
    s32     PutSettings(const void* source, u32 size);

    static bool BuildPath(const char* name, FixedString& out);   // the resource path + name; false when cut
    static bool IsDiscFileName(const char* name);                // contains ".ngh", longer than 4
    void    SetTrackPart1Checksum(bool on) { mTrackPart1Checksum = on ? 1 : 0; }
    static void ResetPart1Checksums();

    // The name, card slot and from-disc flag (the cache's card load sets them).
    void        SetName(const char* name) { mName.Assign(name); }
    const char* GetName() const { return mName.CStr(); }
    void        SetCardSlot(s32 slot) { mCardSlot = u8(slot); }
    s32         GetCardSlot() const { return mCardSlot; }
    void        SetFromDisc(bool on) { mFromDisc = on ? 1 : 0; }
    bool        IsFromDisc() const { return mFromDisc != 0; }
    bool        NameIsDiscFile() const;
    void        SetDiscLayout(const SaveLayout& layout) { mDiscLayout = &layout; }

private:
    // The disc file's regions in order (part 0, part 1, the thumbnail entries, the houses): each is packed
    // where `place` (offset, size) says, then handed to `done` (offset, size), which answers false to stop.
    using DiscRegionPlace = std::function<u8*(u32 offset, u32 size)>;
    using DiscRegionDone = std::function<bool(u32 offset, u32 size)>;
    s32     PackDiscRegions(const DiscRegionPlace& place, const DiscRegionDone& done);

    struct Node {
        Node*         next;
        ResourceBlob* data;
        u16           id;
    };
    static constexpr u32 kNeighborhoodLists = 4;
    static constexpr u32 kHouseLists = 6;
    static constexpr u32 kOtherLists = 2;

    struct ListRef {
        u32   type;
        Node* head;
    };

    Node**  ListFor(u32 type);
    Node*   FindNode(ResourceBlob* blob, Node*** head);
    void    FreeList(Node*& head);
    void    FreeNode(Node* node);
    void    FreePart(u32 part);                               // whether loaded or not
    bool    AddChunkCopy(u32 type, u16 id, const u8* bytes, u32 size);
    s32     ReadPart(u32 offset, u32 size, u8* out);          // kNghOk; the order is the name's
    s32     ReadDiscParts(const FixedString& path);   // ReadFromFile's reads and loads; 0, or -1
    s32     LoadBlock(u8* block, u32 available, NghByteOrder order, u32 kind, u32 house);
    s32     LoadThumbnails(u8* buffer, u32 count);
    s32     PackLists(u32 kind, const ListRef* lists, u32 listCount, u32 entrySize, u8* out, u32& packedSize,
                      NghByteOrder order);
    s32     PackThumbnailEntry(u32 slot, u8* out, NghByteOrder order, u32& used);   // kThumbnailSize bytes
    s32     SavePackedLists(u32 kind, const ListRef* lists, u32 listCount, u32 entrySize, u32 offset, u8* buffer);
    void    ReleaseLotGeometry();
    void    RebuildLotGeometry();
    // Parts 0 to 2 with the name and slot they came under, moved out while another file is read in their
    // place: put back when that file is refused, freed when it has loaded.
    struct HeldParts;
    void    HoldParts(HeldParts& held);
    void    PutBackParts(HeldParts& held);                    // frees the parts loaded meanwhile first
    void    FreeHeldParts(HeldParts& held);

    EVector<NghUserDataHandler> mUserDataHandlers;
    u32           mFromDisc;
    u32           mCurrentHouse;   // 0-based
    char          mNameText[kNameCapacity];
    FixedString   mName;
    u8            mCardSlot;
    Node*         mNeighborhood[kNeighborhoodLists];
    Node*         mHouses[kHouseCount][kHouseLists];
    Node*         mOther[kOtherLists];
    Node*         mCurrentNode;
    u32           mTrackPart1Checksum;
    NghSaveCache  mSaveCache;
    u32           mThumbnailTypeIds[kThumbnailSlots];
    const SaveLayout* mDiscLayout;   // the layout of the disc file named (an old one: version 7)
    const char*   mReadProblem = nullptr;
};

extern NghResFile* gNghResFile;
