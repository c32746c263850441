// The disc index: reading "DATA/INDEX.IND" and "DATA/INDEX1.IND" whole into VMHeap, and finding a set's
// table in them.
//
// An index file is big-endian u32 words: N, then N / 2 directory pairs {name offset, table offset} (byte
// offsets from the start of the file), then the file size in bytes, then the names (NUL-terminated) and
// tables (M, M ids ascending unsigned, M pairs {archive offset, size}) wherever the directory says. The count
// word, the directory and the size word are read into a 256-byte header first, so N is at most 62.
//
// Everything in the file is checked before it is used: a file whose header does not fit, whose size word
// disagrees with its bytes, or with a directory pair whose name does not end inside the file or whose
// table does not fit it, is refused: none of it is used, and the reason is kept for start-up to report
// (IndexProblem). A file that is not on the disc is no problem: the second index is optional.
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

bool EResourceLoader::CheckIndexDirectory(const u8* block, u32 size, char* problem, u32 problemBytes)
{
    u32 pairs = EBE::Read32(block) / 2;   // the directory lies inside the checked header
    for (u32 i = 0; i < pairs; ++i) {
        u32 nameOffset = EBE::Read32(block + 4 + 8 * i);
        u32 tableOffset = EBE::Read32(block + 8 + 8 * i);
        if (nameOffset >= size || !std::memchr(block + nameOffset, 0, size - nameOffset)) {
            std::snprintf(problem, problemBytes, "directory entry %u: the name at byte %u does not end inside "
                          "the file (%u bytes)", i, nameOffset, size);
            return false;
        }
        if (!TableAt(block, size, tableOffset)) {
            std::snprintf(problem, problemBytes, "directory entry %u: the table at byte %u does not fit in "
                          "the file (%u bytes)", i, tableOffset, size);
            return false;
        }
    }
    return true;
}

bool EResourceLoader::ReadIndexFile(u32 number)
{
    char path[32];
    if (number > 0)
        std::snprintf(path, sizeof(path), "DATA/INDEX%u.IND", number);
    else
        std::snprintf(path, sizeof(path), "DATA/INDEX.IND");
    mIndexProblem[number][0] = 0;

    EStream* stream = nullptr;
    for (u32 attempt = 0; attempt < kIndexOpenAttempts && !stream; ++attempt)
        gFileSystem.Open(&stream, path, "rb", kStreamKeyUnset, kStreamKeyUnset, 0);
    if (!stream)
        return false;

    char why[kIndexProblemBytes] = "";
    u8  header[kIndexHeaderBytes];
    u8* block = nullptr;
    u32 size = 0;
    const u32 fileBytes = stream->GetSize();
    if (stream->Read(header, 4) != 4) {
        if (fileBytes == 0)
            std::snprintf(why, sizeof why, "the file is empty");
        else
            std::snprintf(why, sizeof why, "%u bytes, too short for the count word", fileBytes);
    } else if (u32 words = EBE::Read32(header); words > kMaxDirectoryWords) {
        // A count above 62 would overrun the header: such a file is no index file.
        std::snprintf(why, sizeof why, "the count word %u is above %u, the most the header holds", words,
                      kMaxDirectoryWords);
    } else if (stream->Read(header + 4, 4 * (words + 1)) != 4 * (words + 1)) {
        std::snprintf(why, sizeof why, "the file (%u bytes) ends inside its directory of %u words", fileBytes,
                      words);
    } else {
        u32 headerBytes = 4 * (words + 2);
        size = EBE::Read32(header + 4 + 4 * words);
        if (size < headerBytes)
            std::snprintf(why, sizeof why, "the size word %u is smaller than the header (%u bytes)", size,
                          headerBytes);
        else if (size > fileBytes)
            std::snprintf(why, sizeof why, "the size word %u is beyond the end of the file (%u bytes)", size,
                          fileBytes);
        else if (!(block = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(size))))
            std::snprintf(why, sizeof why, "no memory for its %u bytes", size);
        if (block) {
            std::memcpy(block, header, headerBytes);
            u32 rest = size - headerBytes;
            if (stream->Read(block + headerBytes, rest) != rest)
                std::snprintf(why, sizeof why, "its last %u bytes could not be read", rest);
            else
                CheckIndexDirectory(block, size, why, sizeof why);
            if (why[0]) {
                EHeap::GetVMHeap()->Free(block);
                block = nullptr;
            }
        }
    }
    EFileSystem::CloseStream(&stream);
    // A path too long for the line is cut short there; the line still starts with the file's name.
    if (why[0] && std::snprintf(mIndexProblem[number], kIndexProblemBytes, "%s: %s", path, why) < 0)
        std::snprintf(mIndexProblem[number], kIndexProblemBytes, "%s", why);
    mIndex[number] = block;
    mIndexSize[number] = block ? size : 0;
    return block != nullptr;
}

const char* EResourceLoader::IndexProblem(u32 number) const
{
    return number < kIndexFileCount && mIndexProblem[number][0] ? mIndexProblem[number] : nullptr;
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
