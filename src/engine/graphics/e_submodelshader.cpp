// Sub-model shader entries: reading the payload, compacting compressed streams, releasing; and the
// sub-model record's operations over its entries.
#include "graphics/e_submodelshader.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_materialstate.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "memory/e_heap.h"
#include "sdk_os.h"

// Turns big-endian entry payloads into vertex streams ready for drawing, and later gives back
// those streams, the shader reference and the recorded list. A record's Read makes one entry per
// payload and advances by the byte count the entry returns. An entry's Read walks the tagged
// records and hands block records to ReadBlock, which passes compressed blocks with display data
// on to Compact. A failure on that path travels up as false or 0 and ends in Release, so no
// half-read entry survives. Shaders are reached through the table below, which has to be set
// before they are resolved.
const ESubModelShader::ShaderAccess* ESubModelShader::sShaderAccess = nullptr;
u32 ESubModelShader::sVertexTotal = 0;
u32 ESubModelShader::sCompactedBlocks = 0;
u32 ESubModelShader::sCompactedBytes = 0;

namespace {

constexpr u8 kTagBlock = 0;
constexpr u8 kTagBone = 1;
constexpr u8 kTagEnd = 6;
constexpr u32 kRowIndexBytes = 2;
constexpr u32 kMinEntryBytes = 18;

} // namespace

// Stream memory: the renderer's model memory, or the models heap when no renderer runs.
void* ESubModelShader::AllocStream(u32 size)
{
    // Null here means there is nothing to hold, not that memory ran out, so callers look at the
    // size before they treat null as a failure.
    if (size == 0)
        return nullptr;
    if (gRenderer)
        return gRenderer->AllocModelMemory(size);
    EHeap* heap = EHeap::GetModelHeap();
    return heap ? heap->AllocAligned(size, 32) : nullptr;
}

void ESubModelShader::FreeStream(void* block)
{
    if (block == nullptr)
        return;
    // The same test as in AllocStream picks the allocator, so gRenderer must be set, or null, just
    // as it was when the block was allocated.
    if (gRenderer)
        gRenderer->FreeModelMemory(block);
    else if (EHeap* heap = EHeap::GetModelHeap())
        heap->Free(block);
}

namespace {

// The helpers below are free functions outside the class scope; these two forward to the class so
// both share one allocation rule.
void* AllocStream(u32 size) { return ESubModelShader::AllocStream(size); }
void  FreeStream(void* block) { ESubModelShader::FreeStream(block); }

template <typename T> void FreeAndClear(T*& p)
{
    FreeStream(p);
    p = nullptr;
}

// Frees the streams a block owns and puts every field back to its default, so a second call finds
// only null pointers. The bone fields are reset too, which is why ReadBlock saves them first. Not
// for deform blocks: they own only their positions.
void ReleaseBlock(ESubModelBlock& b)
{
    b.displayStart = nullptr;          // it points into the display data
    FreeAndClear(b.display);
    FreeAndClear(b.uvs);
    FreeAndClear(b.normals);
    FreeAndClear(b.colours);
    FreeAndClear(b.weights);
    FreeAndClear(b.positions);
    b = ESubModelBlock();
}

// n * size within `left`, overflow-safe.
bool Fits(u32 n, u32 size, u32 left) { return u64(n) * size <= left; }

// A stream copied into model memory, converted to host order by `convert` (element size `unit`), and
// written back from the data cache.
void* CopyStream(const u8* from, u32 bytes, u32 unit)
{
    u8* to = static_cast<u8*>(AllocStream(bytes));
    if (to == nullptr)
        return nullptr;
    // The loops step by whole elements, so `bytes` must be a multiple of `unit`. Unit 1 needs no
    // conversion and is copied as it stands.
    if (unit == 2)
        for (u32 i = 0; i < bytes; i += 2) {
            const u16 v = EBE::Read16(from + i);
            std::memcpy(to + i, &v, 2);
        }
    else if (unit == 4)
        for (u32 i = 0; i < bytes; i += 4) {
            const u32 v = EBE::Read32(from + i);
            std::memcpy(to + i, &v, 4);
        }
    else
        std::memcpy(to, from, bytes);
    // The graphics hardware reads main memory, not the CPU's data cache, so without this it could
    // fetch stale bytes.
    DCStoreRange(to, bytes);
    return to;
}

} // namespace

ESubModelShader::ESubModelShader()
    : mDisplayList(nullptr), mMorphMark(0), mShader(nullptr), mShaderId(0), mFlags(0), mOwner(nullptr),
      mDrawParameter(1.0f), mDeltaMark(0), mTargets{}
{
}

ESubModelShader::~ESubModelShader() { Release(); }

s8 ESubModelShader::EncodeNormalComponent(f32 f)
{
    const f32 v = f * 127.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here
    // and never reaches the integer cast.
    if (!(v > -127.0f))
        return -127;
    if (v > 127.0f)
        return 127;
    // The cast drops the fraction: 0.5 gives 63.5, stored as 63, which decodes to about 0.496.
    return s8(v);
}

f32 ESubModelShader::DecodeNormalComponent(s8 b)
{
    const f32 v = f32(b) / 127.0f;
    // The byte -128 would decode to about -1.008, so the result is clamped to the unit range.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

u32 ESubModelShader::RowIndices() const
{
    // Position always takes one index, then normal, colour and one index per texture coordinate
    // set. With normals, colours and two sets a row has 1 + 1 + 1 + 2 = 5 indices, or 10 bytes.
    return 1 + (mFlags & kNormals ? 1 : 0) + (mFlags & kColours ? 1 : 0) +
           (mFlags & kTexcoords ? (mFlags & kTwoSets ? 2 : 1) : 0);
}

u32 ESubModelShader::UvBytes() const
{
    // Sets times two coordinates times the coordinate's size: two compressed sets take 2 x 2 x 2 =
    // 8 bytes, two float sets 16.
    return (mFlags & kTwoSets ? 2u : 1u) * 2u * (IsCompressed() ? 2u : 4u);
}

// ---- Shaders -----------------------------------------------------------------------------------------------

void ESubModelShader::ReleaseShader()
{
    if (mShader && sShaderAccess)
        sShaderAccess->release(mShader);
    // A null pointer marks that no reference is held, so a repeated call releases nothing twice
    // and ResolveShader can fetch the shader again.
    mShader = nullptr;
}

void ESubModelShader::ResolveShader()
{
    // The null test keeps a second call from taking a second reference that ReleaseShader would
    // not give back.
    if (mShaderId != 0 && mShader == nullptr && sShaderAccess)
        mShader = sShaderAccess->getAndWait(mShaderId);
}

bool ESubModelShader::IsShaderLoaded()
{
    if (mShaderId == 0 || mShader != nullptr)
        return true;
    if (!sShaderAccess || !sShaderAccess->lookupAndRef(mShaderId, &mShader)) {
        // Keeps the rule that a non-null mShader is a held reference, whatever the failed lookup
        // left in it.
        mShader = nullptr;
        return false;
    }
    return true;
}

EShaderPass* ESubModelShader::GetPass() const
{
    return mShader && sShaderAccess ? sShaderAccess->passOf(mShader) : nullptr;
}

// ---- Release -----------------------------------------------------------------------------------------------

void ESubModelShader::Release()
{
    // The list draws from the streams freed further down, so it is retired before them.
    if (mDisplayList && gRenderer) {
        gRenderer->Sync();
        gRenderer->DeleteListLater(mDisplayList);
    }
    // Must be null before FreeDeformBlocks runs; otherwise that call would record a new list in
    // the middle of the release.
    mDisplayList = nullptr;
    ReleaseShader();
    for (ESubModelBlock& b : mBlocks)
        ReleaseBlock(b);
    mBlocks.clear();
    FreeDeformBlocks();
    // Only the pointers are dropped; the target entries themselves are not freed here.
    for (ESubModelShader*& t : mTargets)
        t = nullptr;
    mDeltaMark = 0;
    mFlags = 0;
    mShaderId = 0;
    mDrawParameter = 1.0f;
}

void ESubModelShader::FreeDeformBlocks()
{
    // Taken before mDeform is cleared, since the answer depends on it being non-empty.
    const bool drawnFromDeform = !mDeform.empty() && mDisplayList != nullptr;
    for (ESubModelBlock& d : mDeform)
        FreeStream(d.positions);     // the other streams are the blocks' own
    mDeform.clear();
    mBindings.clear();
    // A list recorded from the deform blocks points at their positions: it is recorded again from the blocks.
    if (drawnFromDeform)
        BuildDisplayList("ESubModelShader", false, 0.0f, 0.0f);
}

// ---- Reading -----------------------------------------------------------------------------------------------

u32 ESubModelShader::Read(const u8* cursor, u32 available, u32 modelVersion)
{
    // An entry may be read again, so whatever it held goes first. The morph mark and the owner are
    // left alone by Release.
    Release();
    const u8* at = cursor;
    u32       left = available;
    // Frees any blocks already read and yields 0, which the caller takes as a refusal.
    auto      refuse = [this]() {
        Release();
        return 0u;
    };
    if (left < 12)
        return refuse();
    const u32 flags = EBE::Read32(at), shaderId = EBE::Read32(at + 4), blocks = EBE::Read32(at + 8);
    at += 12;
    left -= 12;
    // No block means no current block for the records: refused. The skipped bytes bound the count.
    if (blocks == 0 || blocks > left)
        return refuse();
    // The single-block flag in the payload is ignored; it is worked out again from the records
    // once the end tag is reached.
    mFlags = flags & ~kSingleBlock;
    mShaderId = shaderId;
    // All blocks exist before the records are walked, because a bone record writes into a block
    // whose own record has not come yet.
    mBlocks.resize(blocks);
    at += blocks;
    left -= blocks;
    if (left < 4)
        return refuse();
    mDrawParameter = EBE::ReadF32(at);
    at += 4;
    left -= 4;

    // Index of the next block to be read. For the tags 1, 1, 0, 6 both bone records go to block 0,
    // then tag 0 fills it and moves this to 1.
    u32  current = 0;
    // The weights switch starts off and holds across blocks until a tag changes it.
    bool weights = false, anyBoneOrMode = false;
    for (;;) {
        if (left < 1)
            return refuse();
        const u8 tag = *at++;
        --left;
        if (tag == kTagEnd)
            break;
        if (tag == kTagBlock) {
            if (current >= mBlocks.size() || !ReadBlock(at, left, mBlocks[current], modelVersion, weights))
                return refuse();
            ++current;
        } else if (tag == kTagBone) {
            if (left < 3)
                return refuse();
            // Only the low byte of the 16-bit value is kept, as matrixIndex holds bytes.
            const u8 value = at[1], slot = at[2];
            at += 3;
            left -= 3;
            // A bone record names one of the four slots of a block that exists.
            if (slot >= 4 || current >= mBlocks.size())
                return refuse();
            ESubModelBlock& b = mBlocks[current];
            b.matrixIndex[slot] = value;
            b.hasBoneRecords = 1;
            if (b.boneCount < 4)
                ++b.boneCount;
            anyBoneOrMode = true;
        } else if (tag == 2 || tag == 4) {
            weights = true;
            // Tags 2 and 4 act alike on the weights, but only 2, like 3 below, keeps the entry
            // from being marked as a single block.
            anyBoneOrMode = anyBoneOrMode || tag == 2;
        } else if (tag == 3 || tag == 5) {
            weights = false;
            anyBoneOrMode = anyBoneOrMode || tag == 3;
        }
    }
    // Set only for an entry with exactly one block and no tag 1, 2 or 3.
    if (blocks == 1 && !anyBoneOrMode)
        mFlags |= kSingleBlock;
    for (const ESubModelBlock& b : mBlocks)
        sVertexTotal += b.vertexCount;
    return u32(at - cursor);
}

bool ESubModelShader::ReadBlock(const u8*& at, u32& left, ESubModelBlock& block, u32 version, bool weights)
{
    // Bone records come before the block they belong to: they stay.
    const ESubModelBlock bones = block;
    ReleaseBlock(block);
    std::memcpy(block.matrixIndex, bones.matrixIndex, sizeof block.matrixIndex);
    block.boneCount = bones.boneCount;
    block.hasBoneRecords = bones.hasBoneRecords;
    if (left < 4)
        return false;
    const u32 count = EBE::Read32(at);
    at += 4;
    left -= 4;
    block.vertexCount = count;

    // One stream: count x `per` bytes, converted in `unit`-byte elements.
    auto take = [&](u32 per, u32 unit, void*& out) {
        // Checked before the multiplication below, so `count * per` cannot overflow.
        if (!Fits(count, per, left))
            return false;
        const u32 bytes = count * per;
        // With no vertices `out` is left untouched, so callers must pass it in as null.
        if (bytes != 0 && (out = CopyStream(at, bytes, unit)) == nullptr)
            return false;
        at += bytes;
        left -= bytes;
        return true;
    };
    void* p = nullptr;
    if (!take(PositionBytes(), IsCompressed() ? 2 : 4, p))
        return false;
    block.positions = p;
    block.positionCount = count;
    if (mFlags & kTexcoords) {
        // Without this reset a block of zero vertices could pick up the pointer of an earlier
        // stream and free it twice.
        p = nullptr;
        if (!take(UvBytes(), IsCompressed() ? 2 : 4, p))
            return false;
        block.uvs = p;
        block.uvCount = count;
    }
    if (mFlags & kColours) {
        p = nullptr;
        if (!take(ESubModelBlock::kColourBytes, 1, p))
            return false;
        block.colours = static_cast<u8*>(p);
        // The payload's alpha is replaced by full opacity. CopyStream has already written the
        // stream back, so the changed bytes need the second store below.
        for (u32 v = 0; v < count && block.colours; ++v)
            block.colours[4 * v + 3] = 255;
        if (block.colours)
            DCStoreRange(block.colours, count * 4);
    }
    if (mFlags & kNormals) {
        if (version <= 57) {
            // Three signed bytes a vertex, stored with 127 as the fourth.
            if (!Fits(count, 3, left))
                return false;
            if (count != 0) {
                block.normals = static_cast<u8*>(AllocStream(count * 4));
                if (block.normals == nullptr)
                    return false;
                for (u32 v = 0; v < count; ++v) {
                    std::memcpy(block.normals + 4 * v, at + 3 * v, 3);
                    block.normals[4 * v + 3] = 127;
                }
                DCStoreRange(block.normals, count * 4);
            }
            at += 3 * count;
            left -= 3 * count;
        } else {
            p = nullptr;
            if (!take(ESubModelBlock::kNormalBytes, 1, p))
                return false;
            block.normals = static_cast<u8*>(p);
        }
        block.normalCount = count;
    }
    if (weights) {
        p = nullptr;
        if (!take(ESubModelBlock::kWeightBytes, 1, p))
            return false;
        block.weights = static_cast<u8*>(p);
        if (!block.hasBoneRecords) {
            // Every slot some vertex weighs is a bone, in slot order.
            for (u8 slot = 0; slot < 4 && block.weights; ++slot) {
                // The scan stops at the first non-zero weight. If only slots 0 and 2 are weighed,
                // matrixIndex starts with 0, 2 and boneCount is 2.
                bool used = false;
                for (u32 v = 0; v < count && !used; ++v)
                    used = block.weights[4 * v + slot] != 0;
                if (used)
                    block.matrixIndex[block.boneCount++] = slot;
            }
        }
    }

    // Without display data there are no rows to rewrite, so even compressed streams keep one entry
    // per vertex.
    if (!(mFlags & kDisplayData)) {
        block.indexCount = u16(count);
        return true;
    }
    // Index count, one byte read past, size and offset: 4 + 1 + 4 + 4 = 13 bytes.
    if (left < 13)
        return false;
    const u32 indexCount = EBE::Read32(at);
    const u32 size = EBE::Read32(at + 5), offset = EBE::Read32(at + 9);
    at += 13;
    left -= 13;
    // The offset test keeps `size - offset` below from wrapping, and the last test keeps the count
    // within the 16-bit indexCount.
    if (size > left || offset > size || indexCount > 0xFFFF)
        return false;
    // Every row the list draws lies inside the data, and every index it holds names a vertex of the block.
    const u32 attributes = RowIndices();
    const u32 rowBytes = attributes * kRowIndexBytes;
    if (!Fits(indexCount, rowBytes, size - offset))
        return false;
    // Compact looks these indices up in a map of `count` entries, so this check has to come before
    // it.
    for (u32 i = 0; i < indexCount * attributes; ++i)
        if (EBE::Read16(at + offset + kRowIndexBytes * i) >= count)
            return false;
    block.display = static_cast<u8*>(AllocStream(size));
    if (size != 0 && block.display == nullptr)
        return false;
    if (size != 0)
        std::memcpy(block.display, at, size);
    block.displayBytes = size;
    // Compact finds its rows through this pointer and indexCount, so both are set before it is
    // called.
    block.displayStart = block.display + offset;
    block.indexCount = u16(indexCount);
    at += size;
    left -= size;
    if (IsCompressed() && !Compact(block))
        return false;
    // Comes after Compact, which rewrites indices in the display data; an earlier store would
    // leave old indices in main memory.
    if (block.display)
        DCStoreRange(block.display, size);
    return true;
}

// ---- Compaction --------------------------------------------------------------------------------------------

namespace {

// Keeps the distinct entries of `stream` (count entries of `entry` bytes) in first-seen order: the result
// holds them, map[v] the new index of vertex v. Null when memory runs out.
u8* DistinctEntries(const u8* stream, u32 count, u32 entry, std::vector<u16>& map, u32& kept)
{
    // For entries A, B, A, C the first occurrences are 0, 1, 3, the map becomes 0, 1, 0, 2 and
    // three entries are kept.
    map.assign(count, 0);
    std::vector<u32> firsts;
    for (u32 v = 0; v < count; ++v) {
        u32 k = 0;
        // A linear search over the entries kept so far, comparing raw bytes, so an unused fourth
        // component also has to match. The cost grows with vertices times distinct entries.
        while (k < firsts.size() && std::memcmp(stream + size_t(firsts[k]) * entry, stream + size_t(v) * entry, entry) != 0)
            ++k;
        if (k == firsts.size())
            firsts.push_back(v);
        // The new index is never above v, so any vertex that a 16-bit row index can name still
        // fits after the narrowing.
        map[v] = u16(k);
    }
    kept = u32(firsts.size());
    u8* out = static_cast<u8*>(AllocStream(kept * entry));
    if (out == nullptr && kept != 0)
        return nullptr;
    for (u32 k = 0; k < kept; ++k)
        std::memcpy(out + size_t(k) * entry, stream + size_t(firsts[k]) * entry, entry);
    if (out)
        DCStoreRange(out, kept * entry);
    return out;
}

} // namespace

// Needs a block whose display rows are in place and checked against vertexCount. Colours and
// weights are not compacted, so the colour column keeps its indices. On failure the streams
// already replaced stay valid in the block, and Read releases them.
bool ESubModelShader::Compact(ESubModelBlock& block)
{
    const u32 attributes = RowIndices();
    const u32 normalColumn = 1;
    // Texture coordinates follow position, normal and colour: column 3 when both flags are set,
    // column 1 when neither is.
    const u32 uvColumn = 1 + (mFlags & kNormals ? 1 : 0) + (mFlags & kColours ? 1 : 0);
    std::vector<u16> map;

    // One stream: its distinct entries replace it, and the given row columns go through the map.
    auto compact = [&](void*& stream, u32& held, u32 entry, u32 column, u32 columns) {
        if (stream == nullptr)
            return true;
        u32 kept = 0;
        u8* fresh = DistinctEntries(static_cast<const u8*>(stream), block.vertexCount, entry, map, kept);
        // The old stream is still in the block at this point, so a failed allocation loses
        // nothing.
        if (fresh == nullptr && kept != 0)
            return false;
        // Each index is rewritten exactly once; sending one through the map twice would name the
        // wrong entry. Both texture coordinate sets share one stream entry, so their two columns
        // use the same map.
        for (u32 r = 0; r < block.indexCount; ++r) {
            for (u32 c = column; c < column + columns; ++c) {
                u8* at = block.displayStart + (size_t(r) * attributes + c) * kRowIndexBytes;
                EBE::Write16(at, map[EBE::Read16(at)]);
            }
        }
        sCompactedBytes += (block.vertexCount - kept) * entry;
        FreeStream(stream);
        stream = fresh;
        held = kept;
        return true;
    };
    // The lambda takes a void pointer by reference, which a byte pointer cannot bind to, so
    // normals go through this copy and are stored back on success.
    void* normals = block.normals;
    if (!compact(block.positions, block.positionCount, PositionBytes(), 0, 1))
        return false;
    if (mFlags & kTexcoords && !compact(block.uvs, block.uvCount, UvBytes(), uvColumn, mFlags & kTwoSets ? 2 : 1))
        return false;
    if (mFlags & kNormals) {
        if (!compact(normals, block.normalCount, ESubModelBlock::kNormalBytes, normalColumn, 1))
            return false;
        block.normals = static_cast<u8*>(normals);
    }
    ++sCompactedBlocks;
    return true;
}

bool ESubModelShader::GetPosition(u32 block, u32 vertex, EVector3& out) const
{
    // The bound is positionCount, not vertexCount, because a compacted stream may hold fewer
    // positions than the block has vertices.
    if (block >= mBlocks.size() || vertex >= mBlocks[block].positionCount)
        return false;
    const u8* at = static_cast<const u8*>(mBlocks[block].positions) + size_t(vertex) * PositionBytes();
    if (IsCompressed()) {
        s16 v[3];
        std::memcpy(v, at, sizeof v);
        // Twelve fraction bits: a stored 2048 becomes 2048 / 4096 = 0.5.
        out = EVector3{ v[0] / 4096.0f, v[1] / 4096.0f, v[2] / 4096.0f };
    } else {
        f32 v[3];
        std::memcpy(v, at, sizeof v);
        out = EVector3{ v[0], v[1], v[2] };
    }
    return true;
}

// ---- The sub-model record ------------------------------------------------------------------------------------

ESubModelShaderList::ESubModelShaderList() : mBoneIndex(0), mOwner(nullptr) {}

ESubModelShaderList& ESubModelShaderList::operator=(const ESubModelShaderList& other)
{
    if (this == &other)
        return *this;
    mShaders = other.mShaders;
    mBoneIndex = other.mBoneIndex;
    mOwner = other.mOwner;
    // The entries are shared, not cloned, so from here on those still held by `other` name this
    // record as their owner too.
    for (auto& s : mShaders)
        s->SetOwner(this);
    return *this;
}

// The reference names the entry itself, held by a shared pointer, so it stays valid when the array
// grows.
ESubModelShader& ESubModelShaderList::AddGroup()
{
    mShaders.push_back(std::make_shared<ESubModelShader>());
    mShaders.back()->SetOwner(this);
    return *mShaders.back();
}

u32 ESubModelShaderList::Read(const u8* cursor, u32 available, u32 modelVersion, bool modelHasMorphGroups)
{
    mShaders.clear();
    if (available < 8)
        return 0;
    mBoneIndex = EBE::ReadS32(cursor);
    // Read as signed, so a count with its top bit set ends as an empty record instead of a huge
    // one.
    const s32 count = EBE::ReadS32(cursor + 4);
    if (count <= 0)
        return 8;
    // Every entry takes at least 18 bytes: three words, one block byte, the parameter and the end tag.
    if (u64(count) * kMinEntryBytes > available - 8)
        return 0;
    // The array is sized for every entry first: a fading model's entries are drawn in the order of their
    // addresses, and an array grown under them would free its old storage for a later entry to take.
    mShaders.reserve(size_t(count));
    u32 used = 8;
    for (s32 i = 0; i < count; ++i) {
        ESubModelShader& s = AddGroup();
        // Set before the payload is read, and it lasts because the entry's Release does not reset
        // it.
        s.SetMorphMark(modelHasMorphGroups ? 1 : 0);
        const u32 n = s.Read(cursor + used, available - used, modelVersion);
        // A successful entry never uses 0 bytes, so 0 can only be a refusal. One refused entry
        // drops the whole record.
        if (n == 0) {
            mShaders.clear();
            return 0;
        }
        used += n;
    }
    return used;
}

void ESubModelShaderList::ReleaseShaders()
{
    for (auto& s : mShaders)
        s->ReleaseShader();
}

void ESubModelShaderList::AcquireShaders()
{
    for (auto& s : mShaders)
        s->ResolveShader();
}

// If entry 2 of five is not loaded, entries 1 and 0 are released and entries 3 and 4 are never
// asked.
bool ESubModelShaderList::TryAcquireShaders()
{
    for (size_t i = 0; i < mShaders.size(); ++i) {
        if (!mShaders[i]->IsShaderLoaded()) {
            // The references taken so far go back, the latest first, so the check can run again.
            for (size_t j = i; j-- > 0;)
                mShaders[j]->ReleaseShader();
            return false;
        }
    }
    return true;
}

u32 ESubModelShaderList::GetStreamCount(u32 group) const
{
    return group < mShaders.size() ? mShaders[group]->GetBlockCount() : 0;
}

u32 ESubModelShaderList::GetVertexCount(u32 group, u32 stream) const
{
    // A group past the entries has a stream count of 0, so this one test also guards the group
    // index used below.
    if (stream >= GetStreamCount(group))
        return 0;
    // Counts stored positions, which is the range GetVertexPosition accepts; after compaction it
    // can be below the block's vertexCount.
    return mShaders[group]->GetBlock(stream).positionCount;
}

bool ESubModelShaderList::GetVertexPosition(u32 group, EVector3& out, u32 stream, u32 vertex) const
{
    return group < mShaders.size() && mShaders[group]->GetPosition(stream, vertex, out);
}

bool ESubModelShaderList::HasFlaggedShader() const
{
    for (const auto& s : mShaders)
        if (s->UsesIndexTable())
            return true;
    return false;
}

u32 ESubModelShaderList::GetFlaggedWord(u32 index) const
{
    // Only the first entry with an index table answers, even when its word is 0, so a 0 does not
    // tell whether such an entry exists; HasFlaggedShader does.
    for (const auto& s : mShaders)
        if (s->UsesIndexTable())
            return s->GetIndexTableEntry(index);
    return 0;
}
