/*
 * Keeps the chunks of one neighbourhood in linked lists and moves them between memory, a disc file
 * and the save cache. LoadBlock checks and unpacks a block and adds its chunks through
 * AddResource; PackLists gathers lists into a block for the cache, a buffer or a disc file. House
 * chunks go to the house chosen by SetCurrentHouse, so a load selects it first and then puts the
 * old choice back. Loads without a buffer go by the held name: with .ngh it means a disc file,
 * otherwise the cache. Opening another file holds the old parts until the new ones are accepted.
 */
#include "simulator/core/nghresfile.h"

#include <algorithm>
#include <cstring>

#include "base/e_endian.h"
#include "e_application.h"
#include "input/e_controllermanager.h"
#include "io/e_filesystem.h"
#include "io/e_lzss.h"
#include "io/e_memorycard.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"

NghResFile* gNghResFile = nullptr;
// Checksum of the part-1 block last loaded from the cache or last packed by a save.
// CheckForeignSave compares a card's block with this and the next one to tell whether the card
// holds a known save.
u32 gNghCurrentPart1Checksum = 0;
// The value before the latest pack, until the block reaches the cache; then it equals the current
// one. A save into a caller's buffer leaves it at the older value.
u32 gNghSavedPart1Checksum = 0;

namespace {

constexpr u32 kNGBH = MakeResType("NGBH");
constexpr u32 kNBRS = MakeResType("NBRS");
constexpr u32 kTATT = MakeResType("TATT");
constexpr u32 kFAMI = MakeResType("FAMI");
constexpr u32 kSIMI = MakeResType("SIMI");
constexpr u32 kHOUS = MakeResType("HOUS");
constexpr u32 kArry = MakeResType("Arry");
constexpr u32 kObjt = MakeResType("objt");
constexpr u32 kObjM = MakeResType("ObjM");
constexpr u32 kDUMP = MakeResType("DUMP");
constexpr u32 kUser = MakeResType("User");
constexpr u32 kThmb = MakeResType("thmb");

// Each set in list order.
constexpr u32 kNeighborhoodTypes[] = {kNGBH, kNBRS, kTATT, kFAMI};
// The position in this array is the list index in mHouses: 0 and 1 belong to part 0, and 2 onwards
// are the contents loaded and freed per house.
constexpr u32 kHouseTypes[] = {kSIMI, kHOUS, kArry, kObjt, kObjM, kDUMP};
constexpr u32 kOtherTypes[] = {kUser, kThmb};

constexpr u32 kPart0Entries = 1 + 2 * kNghHouseCount;   // 'TATT', then 'SIMI' and 'HOUS' of each house
constexpr u32 kHouseContentFirst = 2;                   // 'Arry', 'objt', 'ObjM', 'DUMP' in the house lists
constexpr u32 kHouseCacheStep = 1024;                   // houses are read and stored in 1024-byte steps

NghLotGeometryHooks gLotGeometryHooks = {nullptr, nullptr};

u32 RoundUp4(u32 value) { return (value + 3) & ~3u; }
u64 RoundUp(u64 value, u64 step) { return (value + step - 1) / step * step; }

s32 IndexOf(const u32* types, u32 count, u32 type)
{
    for (u32 i = 0; i < count; ++i)
        if (types[i] == type)
            return s32(i);
    return -1;
}

// An entry-size buffer from VMHeap, freed with the scope.
class BlockBuffer {
public:
    explicit BlockBuffer(u32 size) : mBytes(static_cast<u8*>(EHeap::GetVMHeap()->AllocAligned(size, 64))), mSize(size)
    {
        // Zeroed, so bytes that a later partial read or packing does not fill are 0. The
        // allocation may fail, so users test Data() before touching it.
        if (mBytes)
            std::memset(mBytes, 0, size);
    }
    ~BlockBuffer()
    {
        if (mBytes)
            EHeap::GetVMHeap()->Free(mBytes);
    }
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;
    u8* Data() const { return mBytes; }
    u32 Size() const { return mSize; }

private:
    u8* mBytes;
    u32 mSize;
};

// Reads `size` bytes at `offset` of a disc file through the resource loader, which serialises disc access.
// False when the file cannot be opened or holds fewer bytes there; `problem`, when given, then says which.
bool ReadDiscFile(const char* path, u32 offset, u32 size, u8* out, const char** problem = nullptr)
{
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path, "rb", kStreamKeyUnset, kStreamKeyUnset, 0);
    if (!stream) {
        if (problem)
            *problem = "it cannot be opened";
        return false;
    }
    const u32 got = gResourceLoader ? gResourceLoader->ReadStream(stream, out, offset, size, true, nullptr) : 0;
    EFileSystem::CloseStream(&stream);
    if (got != size && problem)
        *problem = "it is shorter than a neighbourhood file";
    return got == size;
}

// The layout a disc file was written with: its part-0 block names the payload version.
const SaveLayout& LayoutOfDiscPart0(const u8* part0)
{
    // Read before the block has been checked. Any number but 7 picks the version 8 layout, and a
    // wrong one is then refused when the block is loaded.
    return ELE::Read32(part0 + kNghVersionField) == kNghOldPayloadVersion ? SaveLayout::Version7()
                                                                          : SaveLayout::Version8();
}

u32 HouseRowOffset(const SaveLayout& layout)
{
    // Entry 4 + 36 = 40 starts at 147456 in version 8, and entry 4 + 4 = 8 at 81920 in version 7.
    SaveLayoutEntry entry;
    // The house row follows the thumbnail row in both layouts.
    return layout.EntryAt(4 + layout.rows[4].count, entry) ? entry.offset : kNghHouseOffset;
}

} // namespace

void SetNghLotGeometryHooks(const NghLotGeometryHooks& hooks)
{
    gLotGeometryHooks = hooks;
}

// ---- Construction ------------------------------------------------------------------------------------

NghResFile::NghResFile()
    : mFromDisc(0), mCurrentHouse(0), mNameText{}, mName(mNameText, kNameCapacity), mCardSlot(0),
      mNeighborhood{}, mHouses{}, mOther{}, mCurrentNode(nullptr), mTrackPart1Checksum(1), mThumbnailTypeIds{},
      mDiscLayout(&SaveLayout::Version8())
{
}

NghResFile::~NghResFile()
{
    Close();
    for (Node*& head : mNeighborhood)
        FreeList(head);
    for (auto& house : mHouses)
        for (Node*& head : house)
            FreeList(head);
    for (Node*& head : mOther)
        FreeList(head);
    mSaveCache.Free();
    if (gNghResFile == this)
        gNghResFile = nullptr;
}

// ---- Chunk lists -------------------------------------------------------------------------------------

NghResFile::Node** NghResFile::ListFor(u32 type)
{
    // The house lists depend on mCurrentHouse, so the same type and id name different chunks after
    // SetCurrentHouse. A type in none of the three sets gives null, which lookups treat as an
    // empty list and AddResource as a chunk to discard.
    s32 i = IndexOf(kNeighborhoodTypes, kNeighborhoodLists, type);
    if (i >= 0)
        return &mNeighborhood[i];
    i = IndexOf(kHouseTypes, kHouseLists, type);
    if (i >= 0)
        return &mHouses[mCurrentHouse][i];
    i = IndexOf(kOtherTypes, kOtherLists, type);
    if (i >= 0)
        return &mOther[i];
    return nullptr;
}

NghResFile::Node* NghResFile::FindNode(ResourceBlob* blob, Node*** headOut)
{
    // Compares the block's address, not type and id, and searches all the houses, so the current
    // house does not matter. headOut is written only on a find.
    auto search = [&](Node*& head) -> Node* {
        for (Node* n = head; n; n = n->next)
            if (n->data == blob) {
                if (headOut)
                    *headOut = &head;
                return n;
            }
        return nullptr;
    };
    if (!blob)
        return nullptr;
    for (Node*& head : mNeighborhood)
        if (Node* n = search(head))
            return n;
    for (auto& house : mHouses)
        for (Node*& head : house)
            if (Node* n = search(head))
                return n;
    for (Node*& head : mOther)
        if (Node* n = search(head))
            return n;
    return nullptr;
}

// Frees the chunk with its node but does not unlink it; the caller must have taken it out of the
// list or be dropping the whole list.
void NghResFile::FreeNode(Node* node)
{
    // The node remembered by GetResourceAt must not outlive the chunk.
    if (node == mCurrentNode)
        mCurrentNode = nullptr;
    FreeResourceBlob(node->data);
    delete node;
}

void NghResFile::FreeList(Node*& head)
{
    while (head) {
        Node* next = head->next;
        FreeNode(head);
        head = next;
    }
}

bool NghResFile::AddChunkCopy(u32 type, u16 id, const u8* bytes, u32 size)
{
    // The bytes are copied because they point into a buffer that the loader frees when it is done.
    ResourceBlob* blob = NewResourceBlob(size);
    if (!blob)
        return false;
    if (size)
        std::memcpy(blob->data, bytes, size);
    // A chunk of size 0 makes AddResource drop any chunk of that id instead of adding one, so the
    // empty entries that hold a place in part 0 leave no node. An id met twice keeps the later
    // chunk.
    AddResource(blob, type, s16(id), mName, 0);
    return true;
}

// ---- The resource-file interface ---------------------------------------------------------------------

s32 NghResFile::Create(const FixedString&)
{
    for (Node*& head : mNeighborhood)
        FreeList(head);
    for (auto& house : mHouses)
        for (Node*& head : house)
            FreeList(head);
    for (Node*& head : mOther)
        FreeList(head);
    std::memset(mThumbnailTypeIds, 0, sizeof mThumbnailTypeIds);
    SetCurrentHouse(1);
    return 0;
}

// The chunks live in memory, so opening, closing and flushing have nothing to do and answer 0.
// Loading and saving go through the part, house and whole-file methods below.
s32 NghResFile::Delete(const FixedString&) { return 0; }
s32 NghResFile::Open(const FixedString&) { return 0; }
s32 NghResFile::Suspend() { return 0; }
s32 NghResFile::Resume() { return 0; }
s32 NghResFile::Close() { return 0; }
s32 NghResFile::Flush() { return 0; }
bool NghResFile::IsWritable() { return false; }

s32 NghResFile::GetPath(FixedString& path)
{
    path.AssignFixed(mName);
    return 0;
}

bool NghResFile::IsOpen() { return true; }
u16 NghResFile::CountTypes() { return 0; }
u32 NghResFile::GetTypeAt(s32) { return 0; }

u16 NghResFile::CountResources(u32 type)
{
    Node** head = ListFor(type);
    u32 count = 0;
    for (Node* n = head ? *head : nullptr; n; n = n->next)
        ++count;
    return u16(count);
}

ResourceBlob* NghResFile::FindResource(u32 type, s16 id, ResSwapCallback)
{
    Node** head = ListFor(type);
    // Ids are compared unsigned, so -1 matches a node with id 65535. The block returned is the
    // listed one, not a copy: a change to its bytes is a change to the file's chunk.
    for (Node* n = head ? *head : nullptr; n; n = n->next)
        if (n->id == u16(id)) {
            SetLastError(kResFileOk);
            return n->data;
        }
    SetLastError(kResFileNoSuchResource);
    return nullptr;
}

ResourceBlob* NghResFile::FindResourceByName(u32, const FixedString&, ResSwapCallback) { return nullptr; }

ResourceBlob* NghResFile::GetResourceAt(u32 type, s32 position, ResSwapCallback)
{
    Node** head = ListFor(type);
    // Positions start at 1 and follow list order. The node found is remembered for GetResourceId;
    // a miss leaves the earlier one remembered.
    s32 at = 1;
    for (Node* n = head ? *head : nullptr; n; n = n->next, ++at)
        if (at == position) {
            mCurrentNode = n;
            SetLastError(kResFileOk);
            return n->data;
        }
    SetLastError(kResFileNoSuchResource);
    return nullptr;
}

s32 NghResFile::GetResourceName(ResourceBlob*, FixedString&) { return 0; }
u32 NghResFile::GetResourceType(ResourceBlob*) { return 0; }

s32 NghResFile::GetResourceId(ResourceBlob*, s16& id)
{
    // The block passed in is ignored: the answer is the id of the last chunk found by
    // GetResourceAt, so the two must be called as a pair. FindResource does not set it, and
    // freeing that chunk clears it.
    if (!mCurrentNode) {
        id = 0;
        SetLastError(kResFileNoSuchResource);
        return kResFileNoSuchResource;
    }
    id = s16(mCurrentNode->id);
    SetLastError(kResFileOk);
    return kResFileOk;
}

s32 NghResFile::MakeUniqueName(u32, FixedString&) { return 0; }
s16 NghResFile::GetUnusedId(u32) { return 0; }

// The file hands its own block out on lookups. Callers that release a block and then free it (the
// resource-file helper ReleaseAndFree does) would otherwise free a chunk that is still listed; the file
// gives the block up and keeps a copy of its bytes instead.
s32 NghResFile::ReleaseResource(ResourceBlob* blob)
{
    Node* node = FindNode(blob, nullptr);
    if (!node) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    // Made before the list is touched, so without memory the chunk stays as it was and the file
    // still owns the block.
    ResourceBlob* copy = NewResourceBlob(blob->size);
    if (!copy) {
        SetLastError(kResFileNoMemory);
        return kResFileNoMemory;
    }
    if (blob->size)
        std::memcpy(copy->data, blob->data, blob->size);
    // From here the caller owns the old block. The node keeps its id and place, but pointers to
    // the old block no longer lead to the chunk.
    node->data = copy;
    SetLastError(kResFileOk);
    return kResFileOk;
}

bool NghResFile::IsByteSwapped(ResourceBlob*) { return true; }
s32 NghResFile::ChangeResourceId(ResourceBlob*, s16) { return 0; }

s32 NghResFile::AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString&, u32)
{
    // The file takes the block in every case: callers free a block only when the add reports an error.
    SetLastError(kResFileOk);
    Node** head = ListFor(type);
    if (!head) {
        FreeResourceBlob(blob);
        return kResFileOk;
    }
    // No block, or one of size 0, is a request to delete the chunk of this id.
    const bool hasData = blob && blob->size > 0;
    Node* previous = nullptr;
    // previous trails one node behind, for unlinking, and is the tail when no id matches, for
    // appending.
    for (Node* n = *head; n; previous = n, n = n->next) {
        if (n->id != u16(id))
            continue;
        if (hasData) {
            // A lookup hands out the listed block, so a caller may add that same one back; freeing
            // it here would leave the node with a dead pointer.
            if (n->data != blob)
                FreeResourceBlob(n->data);
            n->data = blob;
        } else {
            // Deleting: the given block goes too, unless it is the chunk's own.
            if (blob != n->data)
                FreeResourceBlob(blob);
            (previous ? previous->next : *head) = n->next;
            FreeNode(n);
        }
        return kResFileOk;
    }
    if (!hasData) {
        FreeResourceBlob(blob);
        return kResFileOk;
    }
    // New chunks go to the end, so the list keeps the order of the directory it was loaded from,
    // and packing writes it in that order again.
    Node* node = new Node{nullptr, blob, u16(id)};
    if (previous)
        previous->next = node;
    else
        *head = node;
    return kResFileOk;
}

s32 NghResFile::WriteResource(ResourceBlob*)
{
    SetLastError(kResFileOk);
    return kResFileOk;
}

s32 NghResFile::RemoveResource(ResourceBlob*) { return 0; }
s32 NghResFile::SetResourceInfo(ResourceBlob*, s16, const FixedString&, u32) { return 0; }

// ---- Houses and parts --------------------------------------------------------------------------------

void NghResFile::SetCurrentHouse(u32 house)
{
    // Houses count from 1 outside and from 0 in mCurrentHouse. A number out of range keeps the
    // present choice.
    if (house >= 1 && house <= kHouseCount)
        mCurrentHouse = house - 1;
}

bool NghResFile::IsHouseLoaded(u32 house)
{
    // The 'Arry' list alone decides; the other three content lists are not looked at.
    return house >= 1 && house <= kHouseCount && mHouses[house - 1][kHouseContentFirst] != nullptr;
}

bool NghResFile::IsPartLoaded(u32 part)
{
    // One list stands for the whole part. Parts 0 to 2 have the numbers of the block kinds, which
    // LoadBlock relies on when it calls FreePart(kind); part 3 is the current house's contents.
    switch (part) {
    case 0: return mNeighborhood[2] != nullptr;   // 'TATT'
    case 1: return mNeighborhood[0] != nullptr;   // 'NGBH'
    case 2: return mOther[1] != nullptr;          // 'thmb'
    case 3: return IsHouseLoaded(mCurrentHouse + 1);
    default: return false;
    }
}

void NghResFile::FreePart(u32 part)
{
    switch (part) {
    case 0:
        FreeList(mNeighborhood[2]);
        for (auto& house : mHouses) {
            FreeList(house[0]);
            FreeList(house[1]);
        }
        break;
    case 1:
        FreeList(mNeighborhood[0]);
        FreeList(mNeighborhood[1]);
        FreeList(mNeighborhood[3]);
        FreeList(mOther[0]);
        break;
    case 2:
        FreeList(mOther[1]);
        std::memset(mThumbnailTypeIds, 0, sizeof mThumbnailTypeIds);
        break;
    case 3:
        ClearHouseContents(mCurrentHouse + 1);
        break;
    default:
        break;
    }
}

void NghResFile::ClearPart(u32 part)
{
    if (IsPartLoaded(part))
        FreePart(part);
}

void NghResFile::ClearHouseContents(u32 house)
{
    if (house < 1 || house > kHouseCount)
        return;
    // Starts at 2 to keep 'SIMI' and 'HOUS', which came with part 0 and would not return with a
    // house load.
    for (u32 i = kHouseContentFirst; i < kHouseLists; ++i)
        FreeList(mHouses[house - 1][i]);
}

void NghResFile::ClearAllHouses()
{
    for (u32 house = 1; house <= kHouseCount; ++house)
        ClearHouseContents(house);
}

void NghResFile::ClearHouse(u32 house)
{
    if (house < 1 || house > kHouseCount)
        return;
    for (Node*& head : mHouses[house - 1])
        FreeList(head);
}

void NghResFile::ClearAll()
{
    for (u32 part = 0; part <= 3; ++part)
        ClearPart(part);
    mSaveCache.Free();
    // The loop reaches part 3 for the current house only and passes over parts whose deciding list
    // is empty, so these calls sweep up what it leaves in the house contents, the user and
    // thumbnail lists and the neighbourhood lists.
    ClearAllHouses();
    ClearUserLists(true);
    ClearNeighborhoodLists();
}

void NghResFile::ClearUserLists(bool withThumbnails)
{
    FreeList(mOther[0]);
    if (withThumbnails) {
        FreeList(mOther[1]);
        std::memset(mThumbnailTypeIds, 0, sizeof mThumbnailTypeIds);
    }
}

void NghResFile::ClearNeighborhoodLists()
{
    for (Node*& head : mNeighborhood)
        FreeList(head);
}

bool NghResFile::IsDiscFileName(const char* name)
{
    if (!name)
        return false;
    char text[kNameCapacity];
    FixedString s(text, kNameCapacity);
    s.Assign(name);
    // The name must fit with its terminator and be longer than .ngh alone. The text is looked for
    // anywhere in the name, in either case, not just at the end.
    return std::strlen(name) < kNameCapacity && s.Length() > 4 && s.FindNoCase(".ngh") >= 0;
}

bool NghResFile::NameIsDiscFile() const
{
    return mName.FindNoCase(".ngh") >= 0;
}

bool NghResFile::BuildPath(const char* name, FixedString& out)
{
    out.Clear();
    if (gApplication)
        out.Append(gApplication->GetResourcePath());
    const s32 prefix = out.Length();
    out.Append(name);
    // Appending must have added exactly the length of the name; a path cut short by the capacity
    // fails here instead of opening another file.
    return name && out.Length() == prefix + s32(std::strlen(name));
}

s32 NghResFile::ReadPart(u32 offset, u32 size, u8* out)
{
    if (NameIsDiscFile())
        return ReadDiscFile(mName.CStr(), offset, size, out) ? kNghOk : kNghFailed;
    return GetSaveCache().ReadEntry(out, offset, size) == kCacheOk ? kNghOk : kNghFailed;
}

// Verifies and unpacks one part or house block and adds its chunks. Part 0 holds exactly 33 entries, taken
// by position: the first into the neighbourhood lists, then a pair for each house. A refused block or a
// chunk that cannot be kept leaves what it was to fill empty.
s32 NghResFile::LoadBlock(u8* block, u32 available, NghByteOrder order, u32 kind, u32 house)
{
    NghUnpackedBlock unpacked;
    const s32 unpackedResult = NghUnpackBlock(block, available, order, unpacked);
    if (unpackedResult != kNghOk)
        return unpackedResult;
    if (!NghValidDirectory(unpacked, order))
        return kNghRefused;
    const u32 n = unpacked.header.entryCount;
    if (kind == kNghPart0Block && n != kPart0Entries)
        return kNghRefused;

    // AddChunkCopy finds a house list through mCurrentHouse, so the choice is changed for the load
    // and put back after the loop.
    const u32 savedHouse = mCurrentHouse + 1;
    if (kind == kNghHouseBlock)
        SetCurrentHouse(house);
    bool kept = true;
    for (u32 i = 0; i < n && kept; ++i) {
        // Entries 1 and 2 belong to house 1, 3 and 4 to house 2, and 31 and 32 to house 16; entry
        // 0 is the neighbourhood's own.
        if (kind == kNghPart0Block && i > 0)
            SetCurrentHouse((i + 1) / 2);
        const NghDirectoryEntry e = NghReadDirectoryEntry(unpacked, i, order);
        kept = AddChunkCopy(e.type, e.id, unpacked.bytes + e.offset, e.size);
    }
    SetCurrentHouse(savedHouse);
    // A house counts as loaded by its arrays: contents without them would be invisible to every later
    // load and save (a second load would add them again, a save would skip them), so refuse the block.
    bool orphaned = false;
    // A block with no entries, an empty lot, passes this test: no list has a chunk, so the load
    // succeeds and the house still counts as not loaded.
    if (kept && kind == kNghHouseBlock && !IsHouseLoaded(house)) {
        for (u32 i = kHouseContentFirst; i < kHouseLists; ++i)
            orphaned = orphaned || mHouses[house - 1][i] != nullptr;
    }
    if (orphaned) {
        ClearHouseContents(house);
        return kNghRefused;
    }
    // Running out of memory halfway must not leave a part that looks loaded, since a later save
    // would write it without the rest.
    if (!kept) {
        if (kind == kNghHouseBlock)
            ClearHouseContents(house);
        else
            FreePart(kind);
        return kNghFailed;
    }
    // Only a block from the cache counts; a disc file says nothing about what the card holds.
    if (kind == kNghPart1Block && mTrackPart1Checksum && !mFromDisc)
        gNghCurrentPart1Checksum = unpacked.header.checksum;
    return kNghOk;
}

s32 NghResFile::LoadPart0(u8* buffer)
{
    if (IsPartLoaded(0))
        return kNghOk;
    // A buffer holds disc data, so its order does not depend on the name. Every failure, refused
    // blocks included, comes back as kNghFailed.
    if (buffer)
        return LoadBlock(buffer, kNghPart0Size, NghByteOrder::Disc, kNghPart0Block, 0) == kNghOk ? kNghOk : kNghFailed;
    BlockBuffer entry(kNghPart0Size);
    if (!entry.Data() || ReadPart(kNghPart0Offset, kNghPart0Size, entry.Data()) != kNghOk)
        return kNghFailed;
    const NghByteOrder order = NameIsDiscFile() ? NghByteOrder::Disc : NghByteOrder::Native;
    return LoadBlock(entry.Data(), kNghPart0Size, order, kNghPart0Block, 0) == kNghOk ? kNghOk : kNghFailed;
}

s32 NghResFile::LoadPart1(u8* buffer)
{
    if (IsPartLoaded(1))
        return kNghOk;
    if (buffer)
        return LoadBlock(buffer, kNghPart1Size, NghByteOrder::Disc, kNghPart1Block, 0) == kNghOk ? kNghOk : kNghFailed;
    BlockBuffer entry(kNghPart1Size);
    if (!entry.Data() || ReadPart(kNghPart1Offset, kNghPart1Size, entry.Data()) != kNghOk)
        return kNghFailed;
    const NghByteOrder order = NameIsDiscFile() ? NghByteOrder::Disc : NghByteOrder::Native;
    return LoadBlock(entry.Data(), kNghPart1Size, order, kNghPart1Block, 0) == kNghOk ? kNghOk : kNghFailed;
}

s32 NghResFile::LoadPart2(u8* buffer)
{
    return LoadThumbnails(buffer, kNghThumbnailCount);
}

// Loads thumbnail entries 1..count (a buffer holds the disc file's row). A slot whose entry has a packed
// picture and a type id gets both; an entry that cannot be fetched ends the walk; one that fails its checks
// fails the part, which is left empty.
s32 NghResFile::LoadThumbnails(u8* buffer, u32 count)
{
    if (IsPartLoaded(2))
        return kNghOk;
    // Pictures are taken only once part 1 is in memory, so part 1 has to be loaded first.
    if (!IsPartLoaded(1))
        return kNghFailed;
    BlockBuffer entry(kNghThumbnailSize);
    if (!entry.Data())
        return kNghFailed;
    const NghByteOrder order = buffer || NameIsDiscFile() ? NghByteOrder::Disc : NghByteOrder::Native;
    for (u32 slot = 1; slot <= count && slot <= kThumbnailSlots; ++slot) {
        if (buffer)
            std::memcpy(entry.Data(), buffer + (slot - 1) * kNghThumbnailSize, kNghThumbnailSize);
        else if (ReadPart(NghThumbnailOffset(slot), kNghThumbnailSize, entry.Data()) != kNghOk)
            break;
        NghUnpackedBlock picture;
        if (NghUnpackBlock(entry.Data(), kNghThumbnailSize, order, picture) != kNghOk
            || picture.header.kind != kNghThumbnailBlock) {
            FreePart(2);
            return kNghFailed;
        }
        // An unused slot is a bare header. It is skipped, and its type id stays as it was.
        if (picture.header.packedSize == 0 || picture.header.entryCount == 0)
            continue;
        if (!AddChunkCopy(kThmb, u16(slot), picture.Area(), picture.header.unpackedSize)) {
            FreePart(2);
            return kNghFailed;
        }
        mThumbnailTypeIds[slot - 1] = picture.header.entryCount;
    }
    return kNghOk;
}

// Packs the given lists into one block of `entrySize` bytes at `out` (zeroed first): the directory and the
// chunks, each chunk at a multiple of 4, compressed after the 28-byte header; header and directory in
// `order`, the header with its checksum. Part 0's entries are taken by position (the type attributes, then
// each house's pair), so there a list without a chunk keeps its place with an empty entry of id 1. kNghOk,
// or kNghRefused when the chunks cannot be packed into the entry.
s32 NghResFile::PackLists(u32 kind, const ListRef* lists, u32 listCount, u32 entrySize, u8* out, u32& packedSize,
                          NghByteOrder order)
{
    const bool positional = kind == kNghPart0Block;
    auto hasChunk = [](const Node* node) { return node->data && node->data->size > 0; };
    // A list without data would shift every later entry by one, and LoadBlock would give those
    // chunks to the wrong house. Each list must yield one entry: LoadBlock accepts 33 and no other
    // number.
    auto placeHeld = [&](const ListRef& list) {
        if (!positional)
            return false;
        for (const Node* node = list.head; node; node = node->next)
            if (hasChunk(node))
                return false;
        return true;
    };
    // The first pass counts and measures exactly what the second one writes, so both must apply
    // the same tests and the same rounding. Chunks of 5 and 6 bytes take 8 + 8 = 16 bytes.
    u32 n = 0;
    u64 dataSize = 0;
    for (u32 l = 0; l < listCount; ++l) {
        if (placeHeld(lists[l]))
            ++n;
        for (const Node* node = lists[l].head; node; node = node->next)
            if (hasChunk(node)) {
                ++n;
                dataSize = RoundUp(dataSize, 4) + node->data->size;
            }
        dataSize = RoundUp(dataSize, 4);
    }
    // 33 entries need 462 bytes, rounded to 464 so that the first chunk starts at a multiple of 4.
    const u32 directorySize = RoundUp4(n * kNghDirectoryEntrySize);
    const u64 unpackedSize = directorySize + dataSize;
    // Lists without any chunk give 0 and are refused, except in part 0, where the held places
    // still need a directory.
    if (unpackedSize > kNghMaxUnpackedSize || unpackedSize == 0)
        return kNghRefused;

    BlockBuffer unpacked(kNghBlockHeaderSize + u32(unpackedSize));
    if (!unpacked.Data())
        return kNghRefused;
    u8* area = unpacked.Data() + kNghBlockHeaderSize;
    u32 index = 0;
    // Offsets in the directory count from the start of the block, header included: two chunks of 5
    // and 6 bytes come to 28 + 28 = 56 and, after rounding up 61, to 64.
    u32 offset = kNghBlockHeaderSize + directorySize;
    auto put = [&](u32 type, u16 id, const ResourceBlob* data) {
        offset = RoundUp4(offset);
        const u32 size = data ? data->size : 0;
        NghWrite32(area + 4 * index, type, order);
        NghWrite32(area + 4 * n + 4 * index, offset, order);
        NghWrite32(area + 8 * n + 4 * index, size, order);
        NghWrite16(area + 12 * n + 2 * index, id, order);
        if (size)
            std::memcpy(unpacked.Data() + offset, data->data, size);
        offset += size;
        ++index;
    };
    for (u32 l = 0; l < listCount; ++l) {
        if (placeHeld(lists[l]))
            put(lists[l].type, 1, nullptr);
        for (const Node* node = lists[l].head; node; node = node->next)
            if (hasChunk(node))
                put(lists[l].type, node->id, node->data);
    }

    // out is cleared only now, so a refusal above leaves it alone, while a block that does not fit
    // has already lost its old bytes.
    std::memset(out, 0, entrySize);
    const s32 packed = ELzss::Compress(area, u32(unpackedSize), out + kNghBlockHeaderSize,
                                       entrySize - kNghBlockHeaderSize);
    if (packed <= 0)
        return kNghRefused;
    NghBlockHeader header{kind, kNghBlockHeaderSize, u32(unpackedSize), u32(packed), 0, kNghPayloadVersion, n};
    header.Write(out, order);
    header.checksum = NghBlockChecksum(out, kNghBlockHeaderSize + u32(packed));
    header.Write(out, order);
    packedSize = u32(packed);
    return kNghOk;
}

// Packs the lists and hands the block to the caller's buffer (the whole entry) or to the save cache at
// `offset` (its used size; a house in 1024-byte steps).
s32 NghResFile::SavePackedLists(u32 kind, const ListRef* lists, u32 listCount, u32 entrySize, u32 offset,
                                u8* buffer)
{
    BlockBuffer block(entrySize);
    if (!block.Data())
        return kNghRefused;
    u32 packed = 0;
    const s32 result = PackLists(kind, lists, listCount, entrySize, block.Data(), packed, NghByteOrder::Native);
    if (result != kNghOk)
        return result;
    // The old checksum is kept beside the new one while the block has not reached the cache, so
    // CheckForeignSave knows a card holding either.
    if (kind == kNghPart1Block && mTrackPart1Checksum) {
        gNghSavedPart1Checksum = gNghCurrentPart1Checksum;
        gNghCurrentPart1Checksum = NghRead32(block.Data() + kNghChecksumField, NghByteOrder::Native);
    }
    if (buffer) {
        std::memcpy(buffer, block.Data(), entrySize);
        return kNghOk;
    }
    u32 length = kNghBlockHeaderSize + packed;
    // A house of 1528 used bytes is stored as 2048, matching the reads of LoadHouseContents. The
    // entry size is itself a multiple of 1024, so the rounding stays inside the block.
    if (kind == kNghHouseBlock)
        length = u32(RoundUp(length, kHouseCacheStep));
    if (GetSaveCache().StoreEntry(block.Data(), offset, length) != kCacheOk)
        return kNghFailed;
    if (kind == kNghPart1Block && mTrackPart1Checksum)
        gNghSavedPart1Checksum = gNghCurrentPart1Checksum;
    return kNghOk;
}

s32 NghResFile::SavePart0(u8* buffer)
{
    // LoadBlock takes these entries by position, so the order here has to match its (i + 1) / 2:
    // 'TATT', then 'SIMI' and 'HOUS' of house 1, then of house 2.
    ListRef lists[kPart0Entries];
    lists[0] = ListRef{kTATT, mNeighborhood[2]};
    for (u32 h = 0; h < kHouseCount; ++h) {
        lists[1 + 2 * h] = ListRef{kSIMI, mHouses[h][0]};
        lists[2 + 2 * h] = ListRef{kHOUS, mHouses[h][1]};
    }
    return SavePackedLists(kNghPart0Block, lists, kPart0Entries, kNghPart0Size, kNghPart0Offset, buffer);
}

s32 NghResFile::SavePart1(u8* buffer)
{
    // These entries are found again by type, so an empty list is left out. 'TATT' is not among
    // them because it belongs to part 0.
    const ListRef lists[] = {{kNGBH, mNeighborhood[0]}, {kNBRS, mNeighborhood[1]}, {kFAMI, mNeighborhood[3]},
                             {kUser, mOther[0]}};
    return SavePackedLists(kNghPart1Block, lists, 4, kNghPart1Size, kNghPart1Offset, buffer);
}

// Builds thumbnail entry `slot` (kNghThumbnailSize bytes at `out`, zeroed first): the slot's picture
// packed, with its type id, or the header alone; in the disc's order the picture is in its disc form.
// `used` gets the header and packed sizes. kNghOk, or kNghRefused when the picture cannot be packed.
s32 NghResFile::PackThumbnailEntry(u32 slot, u8* out, NghByteOrder order, u32& used)
{
    std::memset(out, 0, kNghThumbnailSize);
    NghBlockHeader header{kNghThumbnailBlock, kNghBlockHeaderSize, 0, 0, 0, kNghPayloadVersion, 0};
    // slot counts from 1 and is not tested here, so callers keep it within kThumbnailSlots. A
    // picture without a type id is written as an empty slot.
    const u32 typeId = mThumbnailTypeIds[slot - 1];
    const ResourceBlob* picture = typeId ? FindResource(kThmb, s16(slot), nullptr) : nullptr;
    if (picture) {
        s32 packed = -1;
        // The listed picture stays in its memory form; the disc form is made in a copy.
        if (order == NghByteOrder::Disc) {
            BlockBuffer raw(picture->size);
            if (!raw.Data())
                return kNghRefused;
            std::memcpy(raw.Data(), picture->data, picture->size);
            ThumbnailToDiscForm(raw.Data(), raw.Size());
            packed = PackThumbnail(raw.Data(), raw.Size(), out + kNghBlockHeaderSize,
                                   kNghThumbnailSize - kNghBlockHeaderSize);
        } else {
            packed = PackThumbnail(picture->data, picture->size, out + kNghBlockHeaderSize,
                                   kNghThumbnailSize - kNghBlockHeaderSize);
        }
        if (packed < 1)
            return kNghRefused;
        // The palette form always unpacks to the 2060 bytes it was made from.
        header.unpackedSize =
            out[kNghBlockHeaderSize] == kThumbnailPaletteMarker ? kThumbnailRawSize : picture->size;
        header.packedSize = u32(packed);
        header.entryCount = typeId;
    }
    header.Write(out, order);
    used = kNghBlockHeaderSize + header.packedSize;
    header.checksum = NghBlockChecksum(out, used);
    header.Write(out, order);
    return kNghOk;
}

s32 NghResFile::SavePart2(u8* buffer)
{
    BlockBuffer entry(kNghThumbnailSize);
    if (!entry.Data())
        return kNghRefused;
    // Empty slots are written too, as bare headers, so that a picture removed since the last save
    // does not stay in the cache.
    for (u32 slot = 1; slot <= kThumbnailSlots; ++slot) {
        u32 used = 0;
        if (PackThumbnailEntry(slot, entry.Data(), NghByteOrder::Native, used) != kNghOk)
            return kNghRefused;
        if (buffer)
            std::memcpy(buffer + (slot - 1) * kNghThumbnailSize, entry.Data(), kNghThumbnailSize);
        else if (GetSaveCache().StoreEntry(entry.Data(), NghThumbnailOffset(slot), used) != kCacheOk)
            return kNghFailed;
    }
    return kNghOk;
}

// The house block from the caller's buffer (disc data), the cache (in two steps: the first 1024 bytes,
// whose header must be sound, then the used size rounded up to 1024) or the disc file.
s32 NghResFile::LoadHouseContents(u32 house, u8* buffer)
{
    if (house < 1 || house > kHouseCount)
        return kNghFailed;
    if (IsHouseLoaded(house))
        return kNghOk;
    if (buffer)
        return LoadBlock(buffer, kNghHouseSize, NghByteOrder::Disc, kNghHouseBlock, house);
    BlockBuffer entry(kNghHouseSize);
    if (!entry.Data())
        return kNghFailed;
    if (NameIsDiscFile()) {
        // House 3 lies at 147456 + 2 x 65536 = 278528 in version 8 and at 212992 in version 7.
        const u32 offset = HouseRowOffset(*mDiscLayout) + (house - 1) * kNghHouseSize;
        if (!ReadDiscFile(mName.CStr(), offset, kNghHouseSize, entry.Data()))
            return kNghFailed;
        return LoadBlock(entry.Data(), kNghHouseSize, NghByteOrder::Disc, kNghHouseBlock, house);
    }
    NghSaveCache& cache = GetSaveCache();
    if (cache.ReadEntry(entry.Data(), NghHouseOffset(house), kHouseCacheStep) != kCacheOk)
        return kNghFailed;
    // The header is not verified yet, so only its sizes are used, and only when they fit the
    // entry; LoadBlock tests the checksum after the second read.
    const u32 used = NghUsedSize(NghBlockHeader::Read(entry.Data(), NghByteOrder::Native), kNghHouseSize);
    if (used == 0)
        return kNghRefused;
    if (cache.ReadEntry(entry.Data(), NghHouseOffset(house), u32(RoundUp(used, kHouseCacheStep))) != kCacheOk)
        return kNghFailed;
    return LoadBlock(entry.Data(), kNghHouseSize, NghByteOrder::Native, kNghHouseBlock, house);
}

s32 NghResFile::SaveHouseContents(u32 house, u8* buffer)
{
    if (!IsHouseLoaded(house))
        return kNghFailed;
    Node* const* lists = mHouses[house - 1];
    const ListRef refs[] = {{kArry, lists[2]}, {kObjt, lists[3]}, {kObjM, lists[4]}, {kDUMP, lists[5]}};
    return SavePackedLists(kNghHouseBlock, refs, 4, kNghHouseSize, NghHouseOffset(house), buffer);
}

s32 NghResFile::SaveEmptyHouse(u32 house)
{
    if (house < 1 || house > kHouseCount)
        return kNghFailed;
    // One cache step is enough: LoadHouseContents reads 1024 bytes, finds 28 used and reads the
    // same 1024 again.
    u8 block[kHouseCacheStep] = {};
    NghBlockHeader header{kNghHouseBlock, kNghBlockHeaderSize, 0, 0, 0, kNghPayloadVersion, 0};
    header.Write(block, NghByteOrder::Native);
    header.checksum = NghBlockChecksum(block, kNghBlockHeaderSize);
    header.Write(block, NghByteOrder::Native);
    return GetSaveCache().StoreEntry(block, NghHouseOffset(house), kHouseCacheStep) == kCacheOk ? kNghOk : kNghFailed;
}

// ---- Parts held while another file is read ---------------------------------------------------------

struct NghResFile::HeldParts {
    Node*             neighborhood[kNeighborhoodLists] = {};
    // Only the part-0 lists of the houses. The contents stay in mHouses and are freed once the new
    // file is accepted, so after a refusal they are still there.
    Node*             houses[kHouseCount][kHouseContentFirst] = {};
    Node*             other[kOtherLists] = {};
    u32               thumbnailTypeIds[kThumbnailSlots] = {};
    char              name[kNameCapacity] = {};
    u8                cardSlot = 0;
    u32               fromDisc = 0;
    const SaveLayout* discLayout = nullptr;
    u32               part1Checksum = 0;
};

namespace {

// Moves the heads of lists `from` into `to`, leaving `from` empty; `to` must be empty.
template <typename Node, size_t N> void MoveLists(Node* (&to)[N], Node* (&from)[N])
{
    for (size_t i = 0; i < N; ++i) {
        to[i] = from[i];
        from[i] = nullptr;
    }
}

} // namespace

void NghResFile::HoldParts(HeldParts& held)
{
    MoveLists(held.neighborhood, mNeighborhood);
    for (u32 h = 0; h < kHouseCount; ++h)
        for (u32 i = 0; i < kHouseContentFirst; ++i) {
            held.houses[h][i] = mHouses[h][i];
            mHouses[h][i] = nullptr;
        }
    MoveLists(held.other, mOther);
    std::memcpy(held.thumbnailTypeIds, mThumbnailTypeIds, sizeof held.thumbnailTypeIds);
    // Parts 0 to 2 are now empty, which the part loaders need: they return at once for a part that
    // looks loaded.
    std::memset(mThumbnailTypeIds, 0, sizeof mThumbnailTypeIds);
    std::strncpy(held.name, mName.CStr(), kNameCapacity - 1);
    held.cardSlot = mCardSlot;
    held.fromDisc = mFromDisc;
    held.discLayout = mDiscLayout;
    held.part1Checksum = gNghCurrentPart1Checksum;
}

void NghResFile::PutBackParts(HeldParts& held)
{
    // Frees what the refused file had already loaded; otherwise MoveLists would overwrite those
    // heads and lose the nodes.
    for (u32 part = 0; part <= 2; ++part)
        FreePart(part);
    MoveLists(mNeighborhood, held.neighborhood);
    for (u32 h = 0; h < kHouseCount; ++h)
        for (u32 i = 0; i < kHouseContentFirst; ++i) {
            mHouses[h][i] = held.houses[h][i];
            held.houses[h][i] = nullptr;
        }
    MoveLists(mOther, held.other);
    std::memcpy(mThumbnailTypeIds, held.thumbnailTypeIds, sizeof mThumbnailTypeIds);
    mName.Assign(held.name);
    mCardSlot = held.cardSlot;
    mFromDisc = held.fromDisc;
    mDiscLayout = held.discLayout;
    // Loading part 1 may have replaced this; without the old value the card's save could be
    // reported as foreign.
    gNghCurrentPart1Checksum = held.part1Checksum;
}

void NghResFile::FreeHeldParts(HeldParts& held)
{
    for (Node*& head : held.neighborhood)
        FreeList(head);
    for (auto& house : held.houses)
        for (Node*& head : house)
            FreeList(head);
    for (Node*& head : held.other)
        FreeList(head);
}

// ---- Whole-file operations ---------------------------------------------------------------------------

void NghResFile::ReleaseLotGeometry()
{
    if (gLotGeometryHooks.release)
        gLotGeometryHooks.release();
}

void NghResFile::RebuildLotGeometry()
{
    if (gLotGeometryHooks.rebuild)
        gLotGeometryHooks.rebuild();
}

s32 NghResFile::ReadFromFile(const char* name)
{
    char pathText[kNameCapacity];
    FixedString path(pathText, kNameCapacity);
    // Holds the reason for the step about to run, so that an early return leaves the right one; a
    // full success sets it to null.
    mReadProblem = "its name is not a file name on the disc";
    if (!IsDiscFileName(name) || !BuildPath(name, path))
        return -1;
    // The name is judged first, so a bad one returns before the geometry or the lists are touched.
    // From here every path reaches RebuildLotGeometry.
    ReleaseLotGeometry();
    // The parts held so far come back when any part of the new file is refused: a refusal leaves the file as
    // it was before the read.
    HeldParts held;
    HoldParts(held);
    const s32 result = ReadDiscParts(path);
    if (result == 0)
        FreeHeldParts(held);
    else
        PutBackParts(held);
    RebuildLotGeometry();
    return result;
}

s32 NghResFile::ReadDiscParts(const FixedString& path)
{
    BlockBuffer part0(kNghPart0Size);
    BlockBuffer part1(kNghPart1Size);
    BlockBuffer thumbnails(kNghThumbnailRowSize);
    mReadProblem = "there is no memory to read it into";
    if (!part0.Data() || !part1.Data() || !thumbnails.Data())
        return -1;
    if (!ReadDiscFile(path.CStr(), kNghPart0Offset, kNghPart0Size, part0.Data(), &mReadProblem))
        return -1;
    // Set before the parts are loaded: mFromDisc keeps LoadBlock from recording a part-1 checksum,
    // and later house loads find the file by mName.
    mName.AssignFixed(path);
    mCardSlot = 0;
    mFromDisc = 1;
    // An old default file has 4 thumbnail entries and its houses 65536 bytes earlier.
    mDiscLayout = &LayoutOfDiscPart0(part0.Data());
    // Either 4 or 36. The thumbnail row starts at 73728 in both layouts, but reading 36 entries
    // from a version 7 file would run into its houses.
    const u32 thumbnailCount = mDiscLayout->rows[4].count;
    mReadProblem = "its first part is refused (a block's checksum, version or size is wrong)";
    if (LoadPart0(part0.Data()) != kNghOk)
        return -1;
    if (!ReadDiscFile(path.CStr(), kNghPart1Offset, kNghPart1Size, part1.Data(), &mReadProblem))
        return -1;
    mReadProblem = "its second part is refused (a block's checksum, version or size is wrong)";
    if (LoadPart1(part1.Data()) != kNghOk)
        return -1;
    if (!ReadDiscFile(path.CStr(), kNghThumbnailOffset, thumbnailCount * kNghThumbnailSize, thumbnails.Data(),
                      &mReadProblem))
        return -1;
    mReadProblem = "its thumbnails are refused";
    if (LoadThumbnails(thumbnails.Data(), thumbnailCount) != kNghOk)
        return -1;
    // The old house contents were not held, so they may go only when nothing can fail any more.
    ClearAllHouses();
    mReadProblem = nullptr;
    return 0;
}

s32 NghResFile::OpenNamed(const char* name, s32 slot)
{
    ReleaseLotGeometry();
    // As for a disc file: a part refused puts back the parts held before.
    HeldParts held;
    HoldParts(held);
    mName.Assign(name);
    mCardSlot = u8(slot);
    mFromDisc = 0;
    mDiscLayout = &SaveLayout::Version8();
    // With a name that has no .ngh the parts come from the save cache. Part 1 precedes part 2
    // because thumbnails refuse to load without it.
    s32 result = LoadPart0();
    if (result == kNghOk)
        result = LoadPart1();
    if (result == kNghOk)
        result = LoadPart2();
    if (result == kNghOk) {
        ClearAllHouses();
        FreeHeldParts(held);
    } else {
        PutBackParts(held);
    }
    RebuildLotGeometry();
    EControllerManager::ResetAllInput();
    return result;
}

s32 NghResFile::SaveAll(const char* name, s32 slot)
{
    ReleaseLotGeometry();
    char oldNameText[kNameCapacity];
    FixedString oldName(oldNameText, kNameCapacity);
    oldName.AssignFixed(mName);
    const u8 oldSlot = mCardSlot;
    const u32 current = mCurrentHouse + 1;
    s32 result = kNghOk;
    // Houses still on the disc are brought in first: the cache is about to be the only copy.
    if (NameIsDiscFile())
        for (u32 house = 1; house <= kHouseCount && result == kNghOk; ++house)
            result = LoadHouseContents(house);
    if (result != kNghOk) {
        RebuildLotGeometry();
        return result;
    }
    // Changed only after the houses are in memory, because the loads above find the disc file
    // through the old name.
    mName.Assign(name);
    mCardSlot = u8(slot);
    result = SavePart0();
    if (result == kNghOk)
        result = SavePart1();
    if (result == kNghOk)
        result = SavePart2();
    for (u32 house = 1; house <= kHouseCount && result == kNghOk; ++house) {
        // A house not in memory is skipped, so its entry in the cache stays as it is.
        if (!IsHouseLoaded(house))
            continue;
        result = SaveHouseContents(house);
        // These contents have just been stored in the cache, so only the current house keeps its
        // copy in memory.
        if (result == kNghOk && house != current)
            ClearHouseContents(house);
    }
    SetCurrentHouse(current);
    if (result == kNghOk) {
        mFromDisc = 0;
    } else {
        mName.AssignFixed(oldName);
        mCardSlot = oldSlot;
    }
    RebuildLotGeometry();
    return result;
}

s32 NghResFile::PackDiscRegions(const DiscRegionPlace& place, const DiscRegionDone& done)
{
    ListRef part0[kPart0Entries];
    part0[0] = ListRef{kTATT, mNeighborhood[2]};
    for (u32 h = 0; h < kHouseCount; ++h) {
        part0[1 + 2 * h] = ListRef{kSIMI, mHouses[h][0]};
        part0[2 + 2 * h] = ListRef{kHOUS, mHouses[h][1]};
    }
    const ListRef part1[] = {{kNGBH, mNeighborhood[0]}, {kNBRS, mNeighborhood[1]}, {kFAMI, mNeighborhood[3]},
                             {kUser, mOther[0]}};
    u32 used = 0;
    // For each region place gives the address to pack at, and done is told when its bytes are
    // ready; after a failed packing done is not called. Regions come in rising offset, which
    // WriteDiscFile relies on.
    s32 result = PackLists(kNghPart0Block, part0, kPart0Entries, kNghPart0Size,
                           place(kNghPart0Offset, kNghPart0Size), used, NghByteOrder::Disc);
    if (result == kNghOk && !done(kNghPart0Offset, kNghPart0Size))
        result = kNghFailed;
    if (result == kNghOk)
        result = PackLists(kNghPart1Block, part1, 4, kNghPart1Size, place(kNghPart1Offset, kNghPart1Size), used,
                           NghByteOrder::Disc);
    if (result == kNghOk && !done(kNghPart1Offset, kNghPart1Size))
        result = kNghFailed;
    for (u32 slot = 1; slot <= kThumbnailSlots && result == kNghOk; ++slot) {
        result = PackThumbnailEntry(slot, place(NghThumbnailOffset(slot), kNghThumbnailSize), NghByteOrder::Disc,
                                    used);
        if (result == kNghOk && !done(NghThumbnailOffset(slot), kNghThumbnailSize))
            result = kNghFailed;
    }
    // Every house goes into the file: one not in memory is read from where the file came from, and dropped
    // again once it is written.
    for (u32 house = 1; house <= kHouseCount && result == kNghOk; ++house) {
        // Remembered because the load below changes the answer, and only houses loaded here are
        // dropped again, which bounds the memory to one extra house at a time.
        const bool wasLoaded = IsHouseLoaded(house);
        if (!wasLoaded && LoadHouseContents(house) != kNghOk) {
            result = kNghFailed;
            break;
        }
        u8* block = place(NghHouseOffset(house), kNghHouseSize);
        // Asked again, since loading an empty lot succeeds without making the house loaded.
        if (IsHouseLoaded(house)) {
            Node* const* lists = mHouses[house - 1];
            const ListRef refs[] = {{kArry, lists[2]}, {kObjt, lists[3]}, {kObjM, lists[4]}, {kDUMP, lists[5]}};
            result = PackLists(kNghHouseBlock, refs, 4, kNghHouseSize, block, used, NghByteOrder::Disc);
        } else {
            // A lot without a house: the header alone.
            NghBlockHeader header{kNghHouseBlock, kNghBlockHeaderSize, 0, 0, 0, kNghPayloadVersion, 0};
            header.Write(block, NghByteOrder::Disc);
            header.checksum = NghBlockChecksum(block, kNghBlockHeaderSize);
            header.Write(block, NghByteOrder::Disc);
        }
        if (!wasLoaded)
            ClearHouseContents(house);
        if (result == kNghOk && !done(NghHouseOffset(house), kNghHouseSize))
            result = kNghFailed;
    }
    return result;
}

s32 NghResFile::WriteDiscImage(u8* image)
{
    // image must hold kNghSaveSize bytes. Entries that PackDiscRegions does not write, such as the
    // first 24576 bytes and the user data after the houses, stay 0.
    std::memset(image, 0, kNghSaveSize);
    return PackDiscRegions([image](u32 offset, u32) { return image + offset; }, [](u32, u32) { return true; });
}

s32 NghResFile::WriteDiscFile(const char* path)
{
    // Region by region through one house-sized buffer (the largest region), the gaps between them zero: the
    // whole file never needs to be in memory at once.
    static_assert(kNghHouseSize >= kNghPart1Size && kNghHouseSize >= kNghPart0Size &&
                  kNghHouseSize >= kNghThumbnailSize);
    static const u8 kZeros[4096] = {};
    BlockBuffer region(kNghHouseSize);
    if (!region.Data())
        return kNghFailed;
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, path, "wb", kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    if (!stream)
        return kNghFailed;
    // The number of bytes written so far. The stream is written straight through without seeking,
    // so gaps are filled as they are met: the first region starts at 24576, after six writes of
    // 4096 zeros.
    u32 at = 0;
    auto zerosTo = [&](u32 offset) {
        while (at < offset) {
            const u32 n = std::min<u32>(offset - at, sizeof(kZeros));
            if (stream->Write(kZeros, n) != n)
                return false;
            at += n;
        }
        return true;
    };
    const s32 result = PackDiscRegions(
        [&](u32, u32 size) {
            // The buffer still holds the previous region, and for an empty lot PackDiscRegions
            // writes only the 28 header bytes.
            std::memset(region.Data(), 0, size);
            return region.Data();
        },
        [&](u32 offset, u32 size) {
            if (!zerosTo(offset) || stream->Write(region.Data(), size) != size)
                return false;
            at += size;
            return true;
        });
    // The houses end at 1196032; the last 8192 bytes, the user data rows, are written as zeros to
    // reach the full size.
    const bool whole = result == kNghOk && zerosTo(kNghSaveSize);
    EFileSystem::CloseStream(&stream);
    return result != kNghOk ? result : whole ? kNghOk : kNghFailed;
}

// ---- Thumbnails --------------------------------------------------------------------------------------

void NghResFile::SetThumbnailTypeId(u32 slot, u32 typeId)
{
    if (slot >= 1 && slot <= kThumbnailSlots)
        mThumbnailTypeIds[slot - 1] = typeId;
}

u32 NghResFile::ThumbnailSlotOfPair(u32 a, u32 b)
{
    // Signed and 64 bits wide, because small values of a make the formula negative. Pair (1, 1)
    // gives 3, (3, b) gives 3 as well, (20, 0) gives 5, (21, 2) gives 4 + 2 + 5 = 11, and (5, 0)
    // gives -55, which is out of range and becomes 0.
    s64 slot;
    if (a == 1 && b == 1)
        slot = 3;
    else if (a < 5)
        slot = a;
    else
        slot = (s64(a) - 20) * 4 + s64(b) + 5;
    return slot >= 1 && slot <= s64(kThumbnailSlots) ? u32(slot) : 0;
}

void NghResFile::SetThumbnailTypeIdByPair(u32 a, u32 b, u32 typeId)
{
    if (const u32 slot = ThumbnailSlotOfPair(a, b))
        mThumbnailTypeIds[slot - 1] = typeId;
}

u32 NghResFile::GetThumbnailTypeId(u32 slot) const
{
    return slot >= 1 && slot <= kThumbnailSlots ? mThumbnailTypeIds[slot - 1] : 0;
}

u32 NghResFile::FindThumbnailSlot(u32 typeId) const
{
    // The lowest slot wins when several share a type id. Asking for 0 finds the first slot without
    // one.
    for (u32 slot = 1; slot <= kThumbnailSlots; ++slot)
        if (mThumbnailTypeIds[slot - 1] == typeId)
            return slot;
    return 0;
}

// ---- The save cache and the card ---------------------------------------------------------------------

NghSaveCache& NghResFile::GetSaveCache()
{
    // The cache is set up on first use, and with the version 8 layout even when the data came from
    // an old disc file, as saves are written in that layout.
    if (!mSaveCache.IsInitialised())
        mSaveCache.Init(SaveLayout::Version8());
    return mSaveCache;
}

s32 NghResFile::AddUserDataHandler(const NghUserDataHandler& handler)
{
    // The first handler for a tag stays; a second one is refused with 0, as is one that PushBack
    // cannot take.
    if (FindUserDataHandler(handler.tag))
        return 0;
    return mUserDataHandlers.PushBack(handler) ? 1 : 0;
}

const NghUserDataHandler* NghResFile::FindUserDataHandler(u32 tag) const
{
    for (const NghUserDataHandler& h : mUserDataHandlers)
        if (h.tag == tag)
            return &h;
    return nullptr;
}

void NghResFile::ResetPart1Checksums()
{
    gNghCurrentPart1Checksum = 0;
    gNghSavedPart1Checksum = 0;
}

s32 NghResFile::CheckForeignSave(s32 slot, u32* differs)
{
    *differs = 1;
    // The early returns leave differs at 1, including this one, which answers kCardOk without
    // looking at the card.
    if (mFromDisc)
        return kCardOk;
    if (!gMemoryCard)
        return kCardFailed;
    int found = 0;
    const s32 result = gMemoryCard->FindFile(kNghCardFileName, slot, &found);
    if (result != kCardOk)
        return result;
    if (!found)
        return kCardNoFile;
    BlockBuffer block(kNghPart0Size);
    if (!block.Data())
        return kCardFailed;
    // The first 8192 bytes of part 1 are enough, because only the checksum in its header is used;
    // the block itself is not verified.
    const s32 read = gMemoryCard->ReadFile(kNghCardFileName, slot, kNghPart0Size, kNghPart1Offset, block.Data());
    if (read != kCardOk)
        return read;
    // The card keeps blocks in big-endian order, so the number compares directly with the ones
    // recorded from the cache.
    const u32 checksum = EBE::Read32(block.Data() + kNghChecksumField);
    *differs = checksum != gNghCurrentPart1Checksum && checksum != gNghSavedPart1Checksum ? 1 : 0;
    return kCardOk;
}

s32 NghResFile::LoadCacheFromCard(s32 slot)
{
    // Turns the cache's result into 1 or 0, as the three methods after it do, so the cause of a
    // failure is not passed on.
    return GetSaveCache().LoadFromCard(slot, *this) == kCacheOk ? 1 : 0;
}

s32 NghResFile::WriteCacheToCard(s32 slot)
{
    return GetSaveCache().WriteToCard(slot, *this) == kCacheOk ? 1 : 0;
}

s32 NghResFile::GetSettings(void* destination, u32 size, s32 slot)
{
    return GetSaveCache().GetSettings(destination, size, slot) == kCacheOk ? 1 : 0;
}

s32 NghResFile::PutSettings(const void* source, u32 size)
{
    return GetSaveCache().PutSettings(source, size) == kCacheOk ? 1 : 0;
}
