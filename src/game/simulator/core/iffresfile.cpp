#include "simulator/core/iffresfile.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/ctgfile.h"
#include "memory/e_heap.h"
#include "simulator/core/recon.h"

namespace {

// The file header as written; '*' matches any byte when a header is checked. Bytes 9 and 11 are the version
// digits, 60 to 63 the map offset.
constexpr char kHeaderTemplate[kIffHeaderBytes + 1] =
    "IFF FILE *.*:TYPE FOLLOWED BY SIZE\0 QUERN HALBRECK & TARVO 1****";
constexpr u32 kVersionMajorAt = 9;
constexpr u32 kVersionMinorAt = 11;
constexpr u32 kVersion20      = 2 * 256 + 0;
constexpr u32 kVersion25      = 2 * 256 + 5;

constexpr u32 kCompactBufferBytes = 51200;
constexpr s32 kMaxUniqueDigits    = 9;          // numbers tried by MakeUniqueName stay below 10^9

// Types the file keeps but never shows: they reach the game through other resources.
constexpr u32 kHiddenTypes[] = {MakeResType("BHAV"), MakeResType("TREE"), MakeResType("POSI"),
                                MakeResType("TPRP"), kIffMapType};

// Smallest stored forms in the map stream: a group is a type and a count, an entry an offset, an id,
// flags and an empty name (its terminator and pad).
constexpr u32 kMapGroupBytes = 8;
constexpr u32 kMapEntryBytes = 10;

void BuildFileHeader(u8* bytes, u32 mapOffset)
{
    std::memcpy(bytes, kHeaderTemplate, kIffHeaderBytes);
    bytes[kVersionMajorAt] = '2';
    bytes[kVersionMinorAt] = '5';
    EBE::Write32(bytes + kIffMapOffsetAt, mapOffset);
}

bool IsValidChunkSize(u32 size)
{
    return size >= kIffChunkHeaderBytes && size <= kIffMaxChunkBytes;
}

void CopyName(char* to, const char* from)
{
    std::memset(to, 0, kIffNameCapacity);
    if (from)
        std::memcpy(to, from, strnlen(from, kIffNameCapacity - 1));
}

bool NamesEqualNoCase(const char* stored, const FixedString& name)
{
    char text[kIffNameCapacity];
    FixedString view(text, kIffNameCapacity);
    view.Assign(stored);
    return view.CompareNoCase(name) == 0;
}

// Drops the entry at the position, freeing its data; the later entries keep their order.
void EraseEntry(EVector<IffIndexEntry>& entries, u32 at)
{
    FreeResourceBlob(entries[at].data);
    for (u32 k = at + 1; k < entries.Count(); ++k)
        entries[k - 1] = entries[k];
    entries.Resize(entries.Count() - 1, entries.Capacity());
}

s32 DecimalDigits(u32 value)
{
    s32 digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

} // namespace

// ---- the index ------------------------------------------------------------------------------------------

IffTypeIndex::~IffTypeIndex()
{
    Clear();
}

IffIndexEntry IffTypeIndex::NewEntry()
{
    IffIndexEntry entry;
    entry.offset = kIffNotWritten;
    entry.id = -1;
    entry.flags = 0xFFFF;
    entry.discFlags = 0xFFFF;
    entry.data = nullptr;
    std::memset(entry.name, 0, sizeof(entry.name));
    return entry;
}

IffTypeGroup* IffTypeIndex::Find(u32 type)
{
    for (IffTypeGroup* group : groups)
        if (group->type == type)
            return group;
    return nullptr;
}

IffTypeGroup* IffTypeIndex::FindOrAdd(u32 type)
{
    if (IffTypeGroup* group = Find(type))
        return group;
    IffTypeGroup* group = new IffTypeGroup;
    if (!group)
        return nullptr;
    group->type = type;
    if (!groups.PushBack(group)) {
        delete group;
        return nullptr;
    }
    return group;
}

IffIndexEntry* IffTypeIndex::AddEntry(u32 type)
{
    IffTypeGroup* group = FindOrAdd(type);
    if (!group || !group->entries.PushBack(NewEntry()))
        return nullptr;
    return &group->entries[group->entries.Count() - 1];
}

void IffTypeIndex::RemoveGroup(u32 type)
{
    for (u32 g = 0; g < groups.Count(); ++g) {
        IffTypeGroup* group = groups[g];
        if (group->type != type)
            continue;
        for (IffIndexEntry& entry : group->entries)
            FreeResourceBlob(entry.data);
        delete group;
        for (u32 k = g + 1; k < groups.Count(); ++k)
            groups[k - 1] = groups[k];
        groups.Resize(groups.Count() - 1, groups.Capacity());
        return;
    }
}

void IffTypeIndex::Clear()
{
    for (IffTypeGroup* group : groups) {
        for (IffIndexEntry& entry : group->entries)
            FreeResourceBlob(entry.data);
        delete group;
    }
    groups.Clear();
    freeBytes = 0;
}

void IffTypeIndex::TakeFrom(IffTypeIndex& other)
{
    Clear();
    for (IffTypeGroup* group : other.groups)
        groups.PushBack(group);
    freeBytes = other.freeBytes;
    other.groups.Clear();
    other.freeBytes = 0;
}

// The map's stream. Loading bounds every count by the bytes the stream has left, so a corrupt count cannot
// make the loop run on zeros; such a map is marked malformed and the caller scans instead.
void IffTypeIndex::Stream(Recon& recon, u32)
{
    const bool loading = recon.GetMode() == Recon::kLoad;
    if (loading) {
        Clear();
        malformed = false;
    }
    auto left = [&recon]() { return recon.GetSize() > recon.GetPosition() ? recon.GetSize() - recon.GetPosition() : 0; };
    recon.StreamWords(&freeBytes, 1);
    u32 groupCount = groups.Count();
    recon.StreamWords(&groupCount, 1);
    if (loading && (recon.GetError() != 0 || groupCount > left() / kMapGroupBytes)) {
        malformed = true;
        return;
    }
    for (u32 g = 0; g < groupCount; ++g) {
        IffTypeGroup* group = loading ? nullptr : groups[g];
        u32 type = group ? group->type : 0;
        u32 entryCount = group ? group->entries.Count() : 0;
        recon.StreamWords(&type, 1);
        recon.StreamWords(&entryCount, 1);
        if (loading) {
            if (recon.GetError() != 0 || entryCount > left() / kMapEntryBytes) {
                malformed = true;
                return;
            }
            group = FindOrAdd(type);
            if (!group) {
                malformed = true;
                return;
            }
        }
        for (u32 e = 0; e < entryCount; ++e) {
            IffIndexEntry entry = loading ? NewEntry() : group->entries[e];
            s16 id = s16(entry.id);
            char text[kIffNameCapacity];
            FixedString name(text, kIffNameCapacity);
            name.Assign(entry.name);
            recon.StreamWords(&entry.offset, 1);
            recon.StreamShorts(&id, 1);
            recon.StreamShorts(&entry.discFlags, 1);
            recon.StreamStringBuffer(name);
            if (!loading)
                continue;
            entry.id = id;
            entry.flags = entry.discFlags;
            CopyName(entry.name, text);
            if (!group->entries.PushBack(entry)) {
                malformed = true;
                return;
            }
        }
    }
    if (loading && recon.GetError() != 0)
        malformed = true;
}

// ---- the file -------------------------------------------------------------------------------------------

IffResFile::IffResFile()
    : mIndex(nullptr), mHint(0), mMapOffset(0), mDirty(false), mHasSuspendedPath(false),
      mSuspendedPath(mSuspendedPathText, kPathCapacity)
{
}

IffResFile::~IffResFile()
{
    if (IsOpen())
        Close();
    ReleaseIndex();
}

// 0 when the file is open and writable; otherwise the code to answer (the last error says the same).
s32 IffResFile::RefuseUnlessWritable()
{
    if (!Ready())
        return kResFileNotOpen;
    if (!IsWritable()) {
        SetLastError(kResFileNotWritable);
        return kResFileNotWritable;
    }
    return kResFileOk;
}

bool IffResFile::Ready()
{
    if (!mStream.IsOpen() || !mIndex) {
        SetLastError(kResFileNotOpen);
        return false;
    }
    SetLastError(kResFileOk);
    return true;
}

u32 IffResFile::ImageSize() const
{
    u32 size = 0;
    mStream.GetSize(size);
    return size;
}

s32 IffResFile::ReadAt(u32 offset, void* bytes, u32 count)
{
    if (offset > u32(FileStream::kMaxBytes))
        return kResFileBadPosition;
    if (const s32 r = mStream.Seek(s32(offset)); r != kResFileOk)
        return r;
    u32 moved = count;
    return mStream.Read(bytes, moved);
}

s32 IffResFile::WriteAt(u32 offset, const void* bytes, u32 count)
{
    if (offset > u32(FileStream::kMaxBytes))
        return kResFileBadPosition;
    if (const s32 r = mStream.Seek(s32(offset)); r != kResFileOk)
        return r;
    u32 moved = count;
    const s32 r = mStream.Write(bytes, moved);
    if (r == kResFileOk && moved != count)
        return kResFileBadPosition;
    return r;
}

s32 IffResFile::ReadChunkHeader(u32 offset, ChunkHeader& header)
{
    u8 bytes[kIffChunkHeaderBytes];
    if (const s32 r = ReadAt(offset, bytes, kIffChunkHeaderBytes); r != kResFileOk)
        return r;
    header.type = EBE::Read32(bytes + 0);
    header.size = EBE::Read32(bytes + 4);
    header.id = EBE::ReadS16(bytes + 8);
    header.flags = EBE::Read16(bytes + 10);
    std::memcpy(header.name, bytes + 12, kIffNameCapacity);
    header.name[kIffNameCapacity - 1] = 0;
    return kResFileOk;
}

s32 IffResFile::WriteChunkHeader(u32 offset, const ChunkHeader& header)
{
    mDirty = true;
    // Any change to the chunks leaves the file without a map until Close writes a new one, so that a file
    // cut short by a failure is read by a scan.
    if (mMapOffset != 0)
        if (const s32 r = WriteFileHeader(0); r != kResFileOk)
            return r;
    u8 bytes[kIffChunkHeaderBytes];
    EBE::Write32(bytes + 0, header.type);
    EBE::Write32(bytes + 4, header.size);
    EBE::Write16(bytes + 8, u16(header.id));
    EBE::Write16(bytes + 10, header.flags);
    CopyName(reinterpret_cast<char*>(bytes + 12), header.name);
    return WriteAt(offset, bytes, kIffChunkHeaderBytes);
}

s32 IffResFile::WriteFileHeader(u32 mapOffset)
{
    if (mMapOffset != 0) {
        // The map offset reads 0 while the old map is freed, so that the chunk write does not come back here.
        const u32 oldMap = mMapOffset;
        mMapOffset = 0;
        if (const s32 r = FreeChunk(oldMap, kIffMapType); r != kResFileOk)
            return r;
    }
    u8 bytes[kIffHeaderBytes];
    BuildFileHeader(bytes, mapOffset);
    if (const s32 r = WriteAt(0, bytes, kIffHeaderBytes); r != kResFileOk)
        return r;
    const s32 flushed = mStream.Flush();
    mMapOffset = mapOffset;
    mDirty = true;
    return flushed;
}

bool IffResFile::ReadsAsChunkOf(u32 offset, u32 type, u32& size)
{
    ChunkHeader header;
    if (offset == kIffNotWritten || ReadChunkHeader(offset, header) != kResFileOk)
        return false;
    size = header.size;
    return header.type == type && !(header.flags & kIffFlagFree) && IsValidChunkSize(header.size);
}

// A chunk is freed only when it still reads as the live chunk the caller means: an index entry from a map
// that does not match the file must not turn another resource's chunk into free space.
s32 IffResFile::FreeChunk(u32 offset, u32 expectedType)
{
    ChunkHeader header;
    if (ReadChunkHeader(offset, header) != kResFileOk || header.type != expectedType ||
        (header.flags & kIffFlagFree) || !IsValidChunkSize(header.size))
        return kResFileOk;
    header.type = kIffFreeType;
    header.flags |= kIffFlagFree;
    mIndex->freeBytes += header.size;
    return WriteChunkHeader(offset, header);
}

// Whether an index entry starts in [from, from + length): such bytes are a resource, whatever header the
// walk read over them.
bool IffResFile::HoldsEntry(u32 from, u32 length) const
{
    for (const IffTypeGroup* group : mIndex->groups)
        for (const IffIndexEntry& entry : group->entries)
            if (entry.offset != kIffNotWritten && entry.offset >= from && entry.offset - from < length)
                return true;
    return false;
}

void IffResFile::SubtractFree(u32 bytes)
{
    // The free count may come from a map: it never wraps below zero.
    mIndex->freeBytes = mIndex->freeBytes > bytes ? mIndex->freeBytes - bytes : 0;
}

// Next fit from the allocation hint: an exactly fitting free chunk, the front of a free chunk at least one
// chunk header larger than needed, or the end of the chunks.
s32 IffResFile::FindSpace(u32 dataBytes, u32& offset)
{
    mDirty = true;
    if (mMapOffset != 0)
        if (const s32 r = WriteFileHeader(0); r != kResFileOk)
            return r;
    if (dataBytes > kIffMaxChunkBytes - kIffChunkHeaderBytes)
        return kResFileBadChunk;
    const u32 need = dataBytes + kIffChunkHeaderBytes;
    u32 pos = mHint < 1 ? kIffHeaderBytes : mHint;
    ChunkHeader header;
    while (ReadChunkHeader(pos, header) == kResFileOk) {
        // Files written here never hold a chunk below 76 bytes; such a header ends the walk like the end
        // of the file.
        if (!IsValidChunkSize(header.size))
            break;
        mHint = pos;
        if ((header.flags & kIffFlagFree) && !HoldsEntry(pos, header.size)) {
            ChunkHeader next;
            bool merged = false;
            while (ReadChunkHeader(pos + header.size, next) == kResFileOk && (next.flags & kIffFlagFree) &&
                   IsValidChunkSize(next.size) && next.size <= kIffMaxChunkBytes - header.size &&
                   !HoldsEntry(pos + header.size, next.size)) {
                header.size += next.size;
                merged = true;
            }
            if (merged)
                if (const s32 r = WriteChunkHeader(pos, header); r != kResFileOk)
                    return r;
            if (header.size == need) {
                SubtractFree(need);
                offset = pos;
                return kResFileOk;
            }
            if (header.size >= need + kIffChunkHeaderBytes) {
                ChunkHeader rest = header;
                rest.type = kIffFreeType;
                rest.flags = kIffFlagFree;
                rest.size = header.size - need;
                if (const s32 r = WriteChunkHeader(pos + need, rest); r != kResFileOk)
                    return r;
                header.size = need;
                if (const s32 r = WriteChunkHeader(pos, header); r != kResFileOk)
                    return r;
                SubtractFree(need);
                offset = pos;
                return kResFileOk;
            }
        }
        pos += header.size;
    }
    // The new chunk goes right after the image. In a file written here that is where the walk ends; in
    // another the walk may end early, in bytes an indexed chunk still uses (a header cut short), or past
    // the image (a last chunk cut short claims bytes that are not there, which would leave a gap).
    pos = ImageSize();
    mHint = pos;
    ChunkHeader placeholder = {};
    placeholder.type = kIffFreeType;
    placeholder.size = need;
    placeholder.flags = kIffFlagFree;
    if (const s32 r = WriteChunkHeader(pos, placeholder); r != kResFileOk)
        return r;
    offset = pos;
    return kResFileOk;
}

s32 IffResFile::LoadEntry(u32 type, IffIndexEntry& entry, ResSwapCallback swap)
{
    if (entry.data)
        return kResFileOk;
    ChunkHeader header;
    if (entry.offset == kIffNotWritten)
        return kResFileBadPosition;
    if (const s32 r = ReadChunkHeader(entry.offset, header); r != kResFileOk)
        return r;
    const u32 dataBytes = header.size - kIffChunkHeaderBytes;
    if (header.size < kIffChunkHeaderBytes || dataBytes > kIffMaxChunkBytes || header.type != type)
        return kResFileBadChunk;
    // The data must be in the image before a block of its size is taken.
    const u32 dataAt = entry.offset + kIffChunkHeaderBytes;
    if (dataBytes > ImageSize() - dataAt)
        return kResFileShortRead;
    ResourceBlob* blob = NewResourceBlob(dataBytes);
    if (!blob)
        return kResFileBadChunk;
    entry.data = blob;
    if (dataBytes != 0)
        if (const s32 r = ReadAt(dataAt, blob->data, dataBytes); r != kResFileOk) {
            FreeResourceBlob(blob);
            entry.data = nullptr;
            return r;
        }
    if ((entry.discFlags & kIffFlagOtherOrder) && swap) {
        swap(blob->data, blob->size);
        entry.flags &= u16(~kIffFlagOtherOrder);
    }
    return kResFileOk;
}

ResourceBlob* IffResFile::Loaded(u32 type, IffIndexEntry* entry, ResSwapCallback swap)
{
    if (!entry) {
        SetLastError(kResFileNoSuchResource);
        return nullptr;
    }
    SetLastError(LoadEntry(type, *entry, swap));
    return entry->data;
}

IffIndexEntry* IffResFile::LookupById(IffTypeGroup* group, s16 id, u32 variant)
{
    if (!group)
        return nullptr;
    if (variant != 0)
        for (IffIndexEntry& entry : group->entries)
            if (entry.id == id && entry.Variant() == variant)
                return &entry;
    for (IffIndexEntry& entry : group->entries)
        if (entry.id == id && entry.Variant() == 0)
            return &entry;
    return nullptr;
}

IffResFile::Owner IffResFile::OwnerOf(const ResourceBlob* blob)
{
    if (blob && mIndex)
        for (IffTypeGroup* group : mIndex->groups)
            for (IffIndexEntry& entry : group->entries)
                if (entry.data == blob)
                    return {group, &entry};
    return {nullptr, nullptr};
}

void IffResFile::ReleaseIndex()
{
    delete mIndex;
    mIndex = nullptr;
}

// ---- opening and closing --------------------------------------------------------------------------------

s32 IffResFile::Create(const FixedString& path)
{
    if (IsOpen()) {
        SetLastError(kResFileAlreadyOpen);
        return kResFileAlreadyOpen;
    }
    FileStream probe;
    s32 result = probe.Create(path.CStr());
    if (result == kResFileOk) {
        // The header goes in through an update open: a device that takes writes makes the file there; the
        // read-only disc refuses it.
        u8 bytes[kIffHeaderBytes];
        BuildFileHeader(bytes, 0);
        CtgFile* file = CtgFileSystem::Open(path.CStr(), true);
        if (!file || !file->WriteBlock(bytes, kIffHeaderBytes))
            result = FileStream::kBadRequest;
        CtgFileSystem::Close(file);
    }
    SetLastError(result);
    return result;
}

s32 IffResFile::Delete(const FixedString& path)
{
    if (IsOpen()) {
        SetLastError(kResFileAlreadyOpen);
        return kResFileAlreadyOpen;
    }
    FileStream probe;
    const s32 result = probe.Delete(path.CStr());
    SetLastError(result);
    return result;
}

s32 IffResFile::Open(const FixedString& path)
{
    if (IsOpen()) {
        SetLastError(kResFileAlreadyOpen);
        return kResFileAlreadyOpen;
    }
    s32 result = mStream.Open(path.CStr());
    u8 header[kIffHeaderBytes];
    if (result == kResFileOk)
        result = ReadAt(0, header, kIffHeaderBytes);
    u32 mapOffset = 0;
    if (result == kResFileOk) {
        for (u32 i = 0; i < kIffHeaderBytes; ++i)
            if (kHeaderTemplate[i] != '*' && u8(kHeaderTemplate[i]) != header[i])
                result = kResFileNotIff;
        const u32 version = u32(header[kVersionMajorAt] - '0') * 256 + u32(header[kVersionMinorAt] - '0');
        if (version == kVersion25)
            mapOffset = EBE::Read32(header + kIffMapOffsetAt);
        else if (version != kVersion20)
            result = kResFileNotIff;
    }
    if (result == kResFileOk) {
        mIndex = new IffTypeIndex;
        if (!mIndex)
            result = kResFileNoMemory;
    }
    mMapOffset = 0;
    mHint = 0;
    if (result == kResFileOk && mapOffset != 0) {
        ChunkHeader map;
        if (ReadChunkHeader(mapOffset, map) != kResFileOk || (map.flags & kIffFlagFree) || map.type != kIffMapType)
            result = kResFileAlreadyOpen;
        else
            mMapOffset = mapOffset;
    }
    if (result != kResFileOk) {
        // A file that failed to open is closed again: it never reads as open.
        ReleaseIndex();
        mStream.Close();
        mMapOffset = 0;
        SetLastError(result);
        return result;
    }
    if (mMapOffset != 0)
        ReadMap(mMapOffset);
    else
        Scan();
    for (u32 type : kHiddenTypes)
        mIndex->RemoveGroup(type);
    mDirty = false;
    SetLastError(kResFileOk);
    return kResFileOk;
}

void IffResFile::ReadMap(u32 mapOffset)
{
    ChunkHeader header;
    ReadChunkHeader(mapOffset, header);
    IffIndexEntry* entry = mIndex->AddEntry(kIffMapType);
    if (!entry) {
        Scan();
        return;
    }
    entry->offset = mapOffset;
    entry->id = header.id;
    entry->flags = header.flags;
    entry->discFlags = header.flags;
    CopyName(entry->name, header.name);
    if (LoadEntry(kIffMapType, *entry, nullptr) != kResFileOk || !entry->data) {
        mIndex->Clear();
        Scan();
        return;
    }
    IffTypeIndex map;
    const s32 read = ReconBlob::ReadInto(map, *entry->data, nullptr);
    // A map that ran out, holds impossible counts or lists an entry where the file holds no live chunk of
    // its type is not used; neither is one that lists a map of its own (it describes another state of the
    // file).
    bool usable = read == 0 && !map.malformed;
    for (u32 g = 0; usable && g < map.groups.Count(); ++g)
        for (const IffIndexEntry& listed : map.groups[g]->entries) {
            u32 size = 0;
            if (!ReadsAsChunkOf(listed.offset, map.groups[g]->type, size)) {
                usable = false;
                break;
            }
        }
    if (usable && LookupById(map.Find(kIffMapType), 0, 0))
        usable = false;
    mIndex->Clear();
    if (usable)
        mIndex->TakeFrom(map);
    else
        Scan();
}

void IffResFile::Scan()
{
    mIndex->Clear();
    u32 pos = kIffHeaderBytes;
    ChunkHeader header;
    while (ReadChunkHeader(pos, header) == kResFileOk && IsValidChunkSize(header.size)) {
        if (header.flags & kIffFlagFree) {
            mIndex->freeBytes += header.size;
        } else if (IffIndexEntry* entry = mIndex->AddEntry(header.type)) {
            entry->offset = pos;
            entry->id = header.id;
            entry->flags = header.flags;
            entry->discFlags = header.flags;
            CopyName(entry->name, header.name);
        } else {
            return;
        }
        pos += header.size;
    }
}

s32 IffResFile::Suspend()
{
    mHasSuspendedPath = mStream.GetPath(mSuspendedPath) == kResFileOk;
    return Close();
}

s32 IffResFile::Resume()
{
    if (!mHasSuspendedPath || mSuspendedPath.Length() == 0) {
        SetLastError(kResFileBadPosition);
        return kResFileBadPosition;
    }
    const s32 result = Open(mSuspendedPath);
    mHint = 0;
    return result;
}

s32 IffResFile::Close()
{
    if (!Ready())
        return kResFileNotOpen;
    s32 result = kResFileOk;
    const bool writable = IsWritable();
    if (writable && mDirty)
        result = Flush();
    if (result == kResFileOk && writable && mMapOffset == 0 && mDirty &&
        mIndex->freeBytes >= kIffCompactFreeBytes)
        result = Compact();
    if (result == kResFileOk && writable && mDirty)
        WriteMap();
    ReleaseIndex();
    mHint = 0;
    // A resource that could not be written is reported even when the stream itself closes cleanly.
    const s32 closed = mStream.Close();
    if (result == kResFileOk)
        result = closed;
    mMapOffset = 0;
    SetLastError(result);
    return result;
}

s32 IffResFile::WriteMap()
{
    mIndex->RemoveGroup(kIffMapType);
    ResourceBlob* map = ReconBlob::FromObject(*mIndex, 0);
    if (!map)
        return kResFileBadChunk;
    char none[1];
    FixedString emptyName(none, 1);
    if (const s32 r = AddResource(map, kIffMapType, 0, emptyName, 1); r != kResFileOk) {
        FreeResourceBlob(map);
        return r;
    }
    if (const s32 r = WriteResource(map); r != kResFileOk)
        return r;
    const IffIndexEntry* entry = OwnerOf(map).entry;
    return WriteFileHeader(entry->offset);
}

// Moves every live chunk down over the free and map chunks before it. A walk that meets an impossible chunk
// header moves the rest of the image down as one block, and a free chunk that an index entry starts in (a
// header misread in a file not written here) is kept, so nothing an entry points into is cut.
s32 IffResFile::Compact()
{
    u8* buffer = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(kCompactBufferBytes));
    if (!buffer)
        return kResFileNoMemory;
    struct Move {
        u32 from;
        u32 gap;
    };
    EVector<Move> moves;
    const u32 size = ImageSize();
    u32 pos = kIffHeaderBytes;
    u32 gap = 0;
    s32 result = kResFileOk;
    while (pos < size) {
        ChunkHeader header;
        u32 length = size - pos;
        bool removed = false;
        if (ReadChunkHeader(pos, header) == kResFileOk && IsValidChunkSize(header.size)) {
            if (header.size < length)
                length = header.size;
            removed = ((header.flags & kIffFlagFree) || header.type == kIffMapType) && !HoldsEntry(pos, length);
        }
        if (removed) {
            gap += length;
        } else {
            if (gap != 0 && !moves.PushBack({pos, gap})) {
                result = kResFileNoMemory;
                break;
            }
            for (u32 done = 0; done < length && result == kResFileOk;) {
                const u32 piece = length - done < kCompactBufferBytes ? length - done : kCompactBufferBytes;
                result = ReadAt(pos + done, buffer, piece);
                if (result == kResFileOk && gap != 0)
                    result = WriteAt(pos - gap + done, buffer, piece);
                done += piece;
            }
            if (result != kResFileOk)
                break;
        }
        pos += length;
    }
    EHeap::GetMainHeap()->Free(buffer);
    if (result != kResFileOk)
        return result;
    // Each entry moves by the gap in front of the chunk it starts in.
    for (IffTypeGroup* group : mIndex->groups)
        for (IffIndexEntry& entry : group->entries) {
            if (entry.offset == kIffNotWritten)
                continue;
            u32 shift = 0;
            for (const Move& move : moves)
                if (move.from <= entry.offset)
                    shift = move.gap;
            entry.offset -= shift;
        }
    result = mStream.SetSize(s32(size - gap));
    mHint = 0;
    mIndex->freeBytes = 0;
    return result;
}

s32 IffResFile::Flush()
{
    if (!Ready())
        return kResFileNotOpen;
    s32 result = kResFileOk;
    for (u32 g = mIndex->groups.Count(); g-- > 0;) {
        IffTypeGroup* group = mIndex->groups[g];
        for (u32 e = group->entries.Count(); e-- > 0;) {
            IffIndexEntry& entry = group->entries[e];
            if (entry.offset != kIffNotWritten || !entry.data)
                continue;
            const s32 r = WriteResource(entry.data);
            if (result == kResFileOk)
                result = r;
        }
    }
    if (result == kResFileOk)
        result = mStream.Flush();
    SetLastError(result);
    return result;
}

bool IffResFile::IsWritable()
{
    return mStream.IsOpen() != 0;
}

s32 IffResFile::GetPath(FixedString& path)
{
    const s32 result = IsOpen() ? mStream.GetPath(path) : kResFileNotOpen;
    SetLastError(result);
    return result;
}

bool IffResFile::IsOpen()
{
    return mStream.IsOpen() != 0 && mIndex;
}

// ---- lookups --------------------------------------------------------------------------------------------

u16 IffResFile::CountTypes()
{
    return Ready() ? u16(mIndex->groups.Count()) : 0;
}

u32 IffResFile::GetTypeAt(s32 position)
{
    if (!Ready())
        return 0;
    if (position < 1 || u32(position) > mIndex->groups.Count()) {
        SetLastError(kResFileBadTypePosition);
        return 0;
    }
    return mIndex->groups[u32(position) - 1]->type;
}

u16 IffResFile::CountResources(u32 type)
{
    if (!Ready())
        return 0;
    const IffTypeGroup* group = mIndex->Find(type);
    return group ? u16(group->entries.Count()) : 0;
}

ResourceBlob* IffResFile::FindResource(u32 type, s16 id, ResSwapCallback swap)
{
    return FindResourceEx(type, id, 0, swap);
}

ResourceBlob* IffResFile::FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap)
{
    if (!Ready())
        return nullptr;
    return Loaded(type, LookupById(mIndex->Find(type), id, variant), swap);
}

ResourceBlob* IffResFile::FindResourceByName(u32 type, const FixedString& name, ResSwapCallback swap)
{
    if (!Ready())
        return nullptr;
    IffTypeGroup* group = mIndex->Find(type);
    if (group && name.Length() != 0)
        for (IffIndexEntry& entry : group->entries)
            if (entry.Variant() == 0 && NamesEqualNoCase(entry.name, name))
                return Loaded(type, &entry, swap);
    SetLastError(kResFileUnknownBlob);
    return nullptr;
}

ResourceBlob* IffResFile::GetResourceAt(u32 type, s32 position, ResSwapCallback swap)
{
    if (!Ready())
        return nullptr;
    IffTypeGroup* group = mIndex->Find(type);
    if (!group || position < 1 || u32(position) > group->entries.Count()) {
        SetLastError(kResFileNoSuchResource);
        return nullptr;
    }
    return Loaded(type, &group->entries[u32(position) - 1], swap);
}

s32 IffResFile::GetResourceName(ResourceBlob* blob, FixedString& name)
{
    if (!Ready())
        return kResFileNotOpen;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        name.Clear();
        SetLastError(kResFileNoSuchResource);
        return kResFileNoSuchResource;
    }
    name.Assign(owner.entry->name);
    return kResFileOk;
}

u32 IffResFile::GetResourceType(ResourceBlob* blob)
{
    if (!Ready())
        return 0;
    const Owner owner = OwnerOf(blob);
    if (!owner.group) {
        SetLastError(kResFileNoSuchResource);
        return 0;
    }
    return owner.group->type;
}

s32 IffResFile::GetResourceId(ResourceBlob* blob, s16& id)
{
    if (!Ready())
        return kResFileNotOpen;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileNoSuchResource);
        return kResFileNoSuchResource;
    }
    id = s16(owner.entry->id);
    return kResFileOk;
}

s32 IffResFile::GetResourceAux(ResourceBlob*, s16& value)
{
    if (!Ready())
        return kResFileNotOpen;
    value = 0;
    return UnsupportedOperation();
}

u32 IffResFile::GetResourceFlagsHigh(ResourceBlob* blob)
{
    if (!Ready())
        return 0;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileNoSuchResource);
        return 0;
    }
    return u32(s32(s8(owner.entry->Variant())));
}

// The name gets 0, 1, 2 ... appended until no variant-0 resource of the type has it. The base is shortened
// so that the number always fits the name (63 characters, or the caller's capacity): a name at the limit
// would otherwise lose its digits and never change.
s32 IffResFile::MakeUniqueName(u32 type, FixedString& name)
{
    if (!Ready())
        return kResFileNotOpen;
    IffTypeGroup* group = mIndex->Find(type);
    if (!group)
        return kResFileOk;
    const s32 limit = name.Capacity() - 1 < kIffNameCapacity - 1 ? name.Capacity() - 1 : kIffNameCapacity - 1;
    char baseText[kPathCapacity];
    FixedString base(baseText, kPathCapacity);
    base.Assign(name.CStr());
    auto taken = [&]() {
        for (const IffIndexEntry& entry : group->entries)
            if (entry.Variant() == 0 && NamesEqualNoCase(entry.name, name))
                return true;
        return false;
    };
    for (u32 number = 0; taken(); ++number) {
        const s32 digits = DecimalDigits(number);
        if (digits > limit || digits > kMaxUniqueDigits)
            break;
        const s32 kept = base.Length() < limit - digits ? base.Length() : limit - digits;
        name.Clear();
        name.Append(base.CStr(), kept);
        name.AppendInt(s32(number));
    }
    return kResFileOk;
}

s16 IffResFile::GetUnusedId(u32 type)
{
    if (!Ready())
        return 0;
    s32 largest = kIffFirstUnusedId - 1;
    if (const IffTypeGroup* group = mIndex->Find(type))
        for (const IffIndexEntry& entry : group->entries)
            if (entry.id > largest)
                largest = entry.id;
    return s16(largest + 1);
}

bool IffResFile::IsByteSwapped(ResourceBlob* blob)
{
    if (!Ready())
        return true;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return true;
    }
    return (owner.entry->flags & kIffFlagOtherOrder) != 0;
}

// ---- writing --------------------------------------------------------------------------------------------

// An entry that was never written is written first. When that write could not place it in the file the
// file keeps the blob (and reports why), so that no data is lost and the caller does not free it.
s32 IffResFile::ReleaseResource(ResourceBlob* blob)
{
    if (!Ready())
        return kResFileNotOpen;
    Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    if (owner.entry->offset == kIffNotWritten) {
        const s32 written = WriteResource(blob);
        owner = OwnerOf(blob);
        if (owner.entry->offset == kIffNotWritten)
            return written;
    }
    owner.entry->data = nullptr;
    owner.entry->flags = owner.entry->discFlags;
    SetLastError(kResFileOk);
    return kResFileOk;
}

s32 IffResFile::ChangeResourceId(ResourceBlob* blob, s16 id)
{
    if (!Ready())
        return kResFileNotOpen;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    char text[kIffNameCapacity];
    FixedString name(text, kIffNameCapacity);
    name.Assign(owner.entry->name);
    return SetResourceInfo(blob, id, name, owner.entry->Variant());
}

s32 IffResFile::AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags)
{
    return AddResourceEx(blob, type, id, name, 0, flags);
}

s32 IffResFile::AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 variant,
                              u32 flags)
{
    if (const s32 refused = RefuseUnlessWritable())
        return refused;
    IffTypeGroup* group = mIndex->Find(type);
    IffIndexEntry* entry = LookupById(group, id, variant);
    // A blob the file already keeps for another resource would be owned twice.
    const Owner owner = OwnerOf(blob);
    if (!blob || (owner.entry && owner.entry != entry)) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    if (entry) {
        if (entry->data == blob)
            entry->data = nullptr;
        if (entry->offset != kIffNotWritten)
            if (const s32 r = FreeChunk(entry->offset, type); r != kResFileOk) {
                SetLastError(r);
                return r;
            }
        FreeResourceBlob(entry->data);
        entry->data = nullptr;
        mStream.Flush();
    } else {
        entry = mIndex->AddEntry(type);
        if (!entry) {
            SetLastError(kResFileNoMemory);
            return kResFileNoMemory;
        }
    }
    // The entry is pending: Close writes it.
    mDirty = true;
    entry->id = id;
    entry->flags = u16((flags != 0 ? kIffFlagOtherOrder : 0) | ((variant & 0xFF) << 8));
    entry->discFlags = 0;
    entry->data = blob;
    CopyName(entry->name, name.CStr());
    entry->offset = kIffNotWritten;
    return kResFileOk;
}

s32 IffResFile::WriteResource(ResourceBlob* blob)
{
    if (const s32 refused = RefuseUnlessWritable())
        return refused;
    Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    const u32 type = owner.group->type;
    s32 result = kResFileOk;
    u32 offset = owner.entry->offset;
    u32 storedSize = 0;
    const bool inFile = ReadsAsChunkOf(offset, type, storedSize);
    if (!inFile || u64(storedSize) != u64(blob->size) + kIffChunkHeaderBytes) {
        // The entry leaves its old chunk, which the search may then reuse.
        if (inFile) {
            result = FreeChunk(offset, type);
            owner.entry->offset = kIffNotWritten;
        }
        if (result == kResFileOk)
            result = FindSpace(blob->size, offset);
    }
    owner = OwnerOf(blob);
    if (result == kResFileOk) {
        owner.entry->offset = offset;
        ChunkHeader header = {};
        header.type = type;
        header.size = blob->size + kIffChunkHeaderBytes;
        header.id = s16(owner.entry->id);
        header.flags = owner.entry->flags;
        CopyName(header.name, owner.entry->name);
        result = WriteChunkHeader(offset, header);
        if (result == kResFileOk && blob->size != 0)
            result = WriteAt(offset + kIffChunkHeaderBytes, blob->data, blob->size);
    }
    if (result == kResFileOk) {
        owner.entry->discFlags = owner.entry->flags;
        result = mStream.Flush();
    }
    SetLastError(result);
    return result;
}

s32 IffResFile::RemoveResource(ResourceBlob* blob)
{
    if (const s32 refused = RefuseUnlessWritable())
        return refused;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    s32 result = kResFileOk;
    if (owner.entry->offset != kIffNotWritten)
        result = FreeChunk(owner.entry->offset, owner.group->type);
    EVector<IffIndexEntry>& entries = owner.group->entries;
    EraseEntry(entries, u32(owner.entry - entries.Data()));
    if (entries.IsEmpty())
        mIndex->RemoveGroup(owner.group->type);
    const s32 flushed = mStream.Flush();
    if (result == kResFileOk)
        result = flushed;
    SetLastError(result);
    return result;
}

s32 IffResFile::SetResourceInfo(ResourceBlob* blob, s16 id, const FixedString& name, u32)
{
    if (!Ready())
        return kResFileNotOpen;
    const Owner owner = OwnerOf(blob);
    if (!owner.entry) {
        SetLastError(kResFileUnknownBlob);
        return kResFileUnknownBlob;
    }
    char newName[kIffNameCapacity];
    CopyName(newName, name.CStr());
    const bool changed = owner.entry->id != id || std::memcmp(owner.entry->name, newName, kIffNameCapacity) != 0;
    owner.entry->id = id;
    std::memcpy(owner.entry->name, newName, kIffNameCapacity);
    s32 result = kResFileOk;
    u32 size = 0;
    if (changed && ReadsAsChunkOf(owner.entry->offset, owner.group->type, size)) {
        ChunkHeader header;
        result = ReadChunkHeader(owner.entry->offset, header);
        if (result == kResFileOk) {
            header.id = id;
            std::memcpy(header.name, newName, kIffNameCapacity);
            result = WriteChunkHeader(owner.entry->offset, header);
        }
    }
    const s32 flushed = mStream.Flush();
    if (result == kResFileOk)
        result = flushed;
    SetLastError(result);
    return result;
}
