/*
 * Loads an image made of chunks and builds a table of its trees for lookup by id, position or
 * name. Read accepts two layouts, with or without a resource header, and both end with the image
 * in the set's heap, after which BuildTable indexes it. The table's names and data point into the
 * image, so the two are freed together and results from the lookups last only until the next Read
 * or the object's end.
 */
#include "data/e_rquilltreeset.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/e_endian.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERQuillTreeSet, EResource, 0)

namespace {

constexpr u32 kFileHeaderBytes = 64;
// Tag at 0, size at 4, id at 8 and the 64-byte name at 12, which ends the header at 76.
constexpr u32 kChunkHeaderBytes = 76;
constexpr u32 kChunkNameBytes = 64;
constexpr u32 kPrefixBytes = 20;

EResource* ReadQuillTreeSet(EKindSet&, EStream* stream, u32 size, u32 id)
{
    ERQuillTreeSet* trees = new ERQuillTreeSet();
    if (!trees)
        return nullptr;
    trees->SetId(id);
    // The result is not used: after a failed read the object is still returned, empty, and its
    // lookups find nothing.
    trees->Read(stream, size);
    return trees;
}

// Walks the chunks of an image, calling `visit` with each chunk's offset. A chunk whose size is below its
// own header (0 would never advance) or runs past the image ends the walk.
template <typename Visit> void WalkChunks(const u8* image, u32 size, Visit visit)
{
    u32 at = kFileHeaderBytes;
    // At least 76 bytes must be left for a header. The first test keeps the subtraction from
    // wrapping.
    while (at < size && size - at > kChunkHeaderBytes - 1) {
        const u32 chunkSize = EBE::Read32(image + at + 4);
        // The size includes the chunk's header. In an image of 1000 bytes, a chunk of 120 at 900
        // ends the walk, since 100 remain.
        if (chunkSize < kChunkHeaderBytes || chunkSize > size - at)
            return;
        visit(at);
        at += chunkSize;
    }
}

bool IsTree(const u8* chunk) { return std::memcmp(chunk, "BHAV", 4) == 0; }

} // namespace

ERQuillTreeSet::ERQuillTreeSet() : mImage(nullptr), mImageSize(0), mTreeCount(0), mTrees(nullptr) {}

ERQuillTreeSet::~ERQuillTreeSet() { FreeImage(); }

void ERQuillTreeSet::InstallReader() { gQuillTreeSetSet.SetReader(&ReadQuillTreeSet); }

void ERQuillTreeSet::FreeImage()
{
    gQuillTreeSetSet.Free(mImage);
    gQuillTreeSetSet.Free(mTrees);
    mImage = nullptr;
    mTrees = nullptr;
    mImageSize = 0;
    mTreeCount = 0;
}

bool ERQuillTreeSet::Read(EStream* stream, u32 size)
{
    FreeImage();
    if (!stream)
        return false;
    EResourceHeader header;
    if (header.Read(*stream, ESignature("QUIL"), 3, 3)) {
        EPayloadReader in(*stream, header.mPayloadSize);
        const u32 payload = header.mPayloadSize;
        SetSize(payload);
        if (payload > in.Left())
            return false;
        // An empty payload still allocates one byte, because a null mImage stands for failure.
        mImage = static_cast<u8*>(gQuillTreeSetSet.Alloc(payload ? payload : 1, 8));
        if (!mImage || !in.Bytes(mImage, payload)) {
            FreeImage();
            return false;
        }
        mImageSize = payload;
    } else {
        // Without a header: a 20-byte prefix whose last word counts the bytes that follow, a NUL-terminated
        // name and then the image. An IFF file's own first bytes in their place mean there is nothing here.
        EPayloadReader in(*stream, size ? size : stream->Remaining());
        u8 prefix[kPrefixBytes];
        if (!in.Bytes(prefix, kPrefixBytes))
            return false;
        if (prefix[0] == 0x20 && prefix[1] == 0x46 && prefix[2] == 0x46 && prefix[3] == 0x49)
            return false;
        const u32 length = EBE::Read32(prefix + kPrefixBytes - 4);
        if (length > in.Left())
            return false;
        // The name's length is unknown until its NUL is found, so name and image are first read
        // together into a temporary block.
        u8* block = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(length ? length : 1));
        if (!block)
            return false;
        const void* nul = in.Bytes(block, length) ? std::memchr(block, 0, length) : nullptr;
        if (nul) {
            // The NUL counts as part of the name: with a length of 100 and the NUL at 9, the name
            // takes 10 bytes and the image 90.
            const u32 nameBytes = u32(static_cast<const u8*>(nul) - block) + 1;
            const u32 payload = length - nameBytes;
            SetSize(payload);
            mImage = static_cast<u8*>(gQuillTreeSetSet.Alloc(payload ? payload : 1, 8));
            if (mImage) {
                std::memcpy(mImage, block + nameBytes, payload);
                mImageSize = payload;
            }
        }
        EHeap::GetMainHeap()->Free(block);
        // A short read, a missing NUL and a failed allocation all leave mImage null, so one test
        // after the block is freed covers them.
        if (!mImage)
            return false;
    }
    BuildTable();
    return true;
}

void ERQuillTreeSet::BuildTable()
{
    u32 count = 0;
    // The first walk only counts, so the table can be allocated at its exact size; the second
    // fills it.
    WalkChunks(mImage, mImageSize, [&](u32 at) { count += IsTree(mImage + at) ? 1 : 0; });
    if (count == 0)
        return;
    mTrees = static_cast<Tree*>(gQuillTreeSetSet.Alloc(count * u32(sizeof(Tree)), 8));
    // mTreeCount is still 0 here, so lookups find nothing and do not touch the null table.
    if (!mTrees)
        return;
    WalkChunks(mImage, mImageSize, [&](u32 at) {
        u8* chunk = mImage + at;
        if (!IsTree(chunk))
            return;
        // The name field is 64 bytes; a name that fills it without a NUL is ended at its last byte.
        char* name = reinterpret_cast<char*>(chunk + 12);
        if (!std::memchr(name, 0, kChunkNameBytes))
            name[kChunkNameBytes - 1] = '\0';
        // Names are lowered in the image itself, so the bytes there differ from the stored ones
        // afterwards.
        for (char* c = name; *c; ++c)
            *c = char(std::tolower(static_cast<unsigned char>(*c)));
        // The data length leaves out the header: a chunk of 100 bytes holds 24 bytes of data.
        // WalkChunks has already refused sizes below 76.
        mTrees[mTreeCount++] = {EBE::Read16(chunk + 8), name, chunk + kChunkHeaderBytes,
                                EBE::Read32(chunk + 4) - kChunkHeaderBytes};
    });
    // FindTree's binary search depends on this order. The sort is not stable, so which of two
    // trees with the same id is found is not fixed.
    std::sort(mTrees, mTrees + mTreeCount, [](const Tree& a, const Tree& b) { return s32(a.id) < s32(b.id); });
}

const u8* ERQuillTreeSet::FindTreeData(u32 id) const
{
    const Tree* tree = FindTree(id);
    return tree ? tree->data : nullptr;
}

const ERQuillTreeSet::Tree* ERQuillTreeSet::FindTree(u32 id) const
{
    // Signed bounds let an empty table start with hi at -1, so the loop does not run.
    s32 lo = 0, hi = s32(mTreeCount) - 1;
    while (lo <= hi) {
        const s32 mid = (lo + hi) / 2;
        if (mTrees[mid].id == id)
            return &mTrees[mid];
        if (id < mTrees[mid].id)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

u32 ERQuillTreeSet::GetTreeByIndex(u32 index) const
{
    // Positions start at 1 and follow ascending id: with three trees, 1 to 3 are valid, while 0
    // and 4 give 0.
    return index == 0 || index > mTreeCount ? 0 : mTrees[index - 1].id;
}

u32 ERQuillTreeSet::FindTreeIdByName(const char* name) const
{
    if (!name)
        return 0;
    for (u32 i = 0; i < mTreeCount; ++i)
        if (std::strcmp(mTrees[i].name, name) == 0)
            return mTrees[i].id;
    return 0;
}
