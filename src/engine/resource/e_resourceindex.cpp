// The disc index: reading "DATA/INDEX.IND" and "DATA/INDEX1.IND" whole into VMHeap, and finding a set's
// table in them.
//
// An index file is big-endian u32 words: N, then N / 2 directory pairs {name offset, table offset} (byte
// offsets from the start of the file), then the file size in bytes, then the names (NUL-terminated) and
// tables (M, M ids ascending unsigned, M pairs {archive offset, size}) wherever the directory says. The count
// word, the directory and the size word are read into a 256-byte header first, so N is at most 62.
//
// Everything in the file is checked before it is used: a file whose header does not fit or whose size word
// disagrees with its bytes is rejected like a missing one, and a directory pair whose name does not end
// inside the file, or whose table does not fit it, is passed over.
#include "resource/e_resourceloader.h"

#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "io/e_filesystem.h"
#include "memory/e_heap.h"
#include "resource/e_resourceset.h"

namespace {

constexpr u32 kMaxDirectoryWords = EResourceLoader::kIndexHeaderBytes / 4 - 2;

// The table at `offset` when its count word and its 4 × (1 + 3M) bytes lie inside the block.
const u8* TableAt(const u8* block, u32 size, u32 offset)
{
    if (u64(offset) + 4 > size)
        return nullptr;
    u64 bytes = 4 * (1 + 3 * u64(EBE::Read32(block + offset)));
    return bytes <= size - offset ? block + offset : nullptr;
}

// True when a NUL-terminated name that ends inside the block stands at `offset` and equals `name`.
bool NameAt(const u8* block, u32 size, u32 offset, const char* name)
{
    if (offset >= size)
        return false;
    const u8* text = block + offset;
    const void* end = std::memchr(text, 0, size - offset);
    return end && std::strcmp(reinterpret_cast<const char*>(text), name) == 0;
}

} // namespace

bool EResourceLoader::ReadIndexFile(u32 number)
{
    char path[32];
    if (number > 0)
        std::snprintf(path, sizeof(path), "DATA/INDEX%u.IND", number);
    else
        std::snprintf(path, sizeof(path), "DATA/INDEX.IND");

    EStream* stream = nullptr;
    for (u32 attempt = 0; attempt < kIndexOpenAttempts && !stream; ++attempt)
        gFileSystem.Open(&stream, path, "rb", kStreamKeyUnset, kStreamKeyUnset, 0);
    if (!stream)
        return false;

    u8  header[kIndexHeaderBytes];
    u8* block = nullptr;
    u32 size = 0;
    if (stream->Read(header, 4) == 4) {
        u32 words = EBE::Read32(header);
        // A count above 62 would overrun the header: such a file is no index file.
        if (words <= kMaxDirectoryWords && stream->Read(header + 4, 4 * (words + 1)) == 4 * (words + 1)) {
            u32 headerBytes = 4 * (words + 2);
            size = EBE::Read32(header + 4 + 4 * words);
            if (size >= headerBytes && size <= stream->GetSize())
                block = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(size));
            if (block) {
                std::memcpy(block, header, headerBytes);
                u32 rest = size - headerBytes;
                if (stream->Read(block + headerBytes, rest) != rest) {
                    EHeap::GetVMHeap()->Free(block);
                    block = nullptr;
                }
            }
        }
    }
    EFileSystem::CloseStream(&stream);
    mIndex[number] = block;
    mIndexSize[number] = block ? size : 0;
    return block != nullptr;
}

void EResourceLoader::ReadIndexFiles()
{
    FreeIndexFiles();
    for (u32 number = 0; number < kIndexFileCount; ++number)
        ReadIndexFile(number);
    mListLock.Lock();
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        s->SetIndexTable(FindSetIndexTable(s->GetName()));
    mListLock.Unlock();
}

const u8* EResourceLoader::FindSetIndexTable(const char* name) const
{
    if (!name)
        return nullptr;
    for (u32 number = 0; number < kIndexFileCount; ++number) {
        const u8* block = mIndex[number];
        if (!block)
            continue;
        u32 size = mIndexSize[number];
        u32 pairs = EBE::Read32(block) / 2;   // the directory lies inside the checked header
        for (u32 i = 0; i < pairs; ++i) {
            u32 nameOffset = EBE::Read32(block + 4 + 8 * i);
            u32 tableOffset = EBE::Read32(block + 8 + 8 * i);
            if (!NameAt(block, size, nameOffset, name))
                continue;
            if (const u8* table = TableAt(block, size, tableOffset))
                return table;
        }
    }
    return nullptr;
}

void EResourceLoader::FreeIndexFiles()
{
    mListLock.Lock();
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        s->SetIndexTable(nullptr);
    mListLock.Unlock();
    for (u32 number = 0; number < kIndexFileCount; ++number) {
        if (mIndex[number])
            EHeap::GetVMHeap()->Free(mIndex[number]);
        mIndex[number] = nullptr;
        mIndexSize[number] = 0;
    }
}
