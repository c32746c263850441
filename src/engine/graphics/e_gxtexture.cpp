// Console textures (see e_gxtexture.h): the format objects, the split palettes and the wrapper.
#include "graphics/e_gxtexture.h"

#include <cstring>

#include "graphics/e_renderer.h"
#include "memory/e_heap.h"
#include "sdk_os.h"

// ---- The texture base ----------------------------------------------------------------------------------

// The mark is written as a store the compiler must keep, though the object's life ends here: a stale
// pointer's reader relies on it.
ETexture::~ETexture() { *static_cast<volatile u32*>(&mAliveMark) = kDeadMark; }

// The base has no pixels to offer. Zeroing the outputs first lets EGXTextureImage call this to
// reset them before its own early return.
void* ETexture::GetLevelPixels(u32, u32* rowBytes, u32* rows)
{
    if (rowBytes)
        *rowBytes = 0;
    if (rows)
        *rows = 0;
    return nullptr;
}

// Only stores the descriptor and reports success, even for null, when the old descriptor stays.
// Derived classes do their own checks.
int ETexture::Create(const ETextureDesc* desc)
{
    if (desc)
        mDesc = *desc;
    return 1;
}

// The engine's debug print discards its text.
void ETexture::DebugPrint() {}

// Because this is noexcept, a null from the heap makes the new expression skip the constructor and
// yield null, so callers of new must test the result.
void* ETexture::operator new(std::size_t size) noexcept
{
    return EHeap::GetTextureHeap()->AllocAligned(u32(size), 16);
}

void ETexture::operator delete(void* block)
{
    if (block)
        EHeap::GetTextureHeap()->Free(block);
}

// ---- Globals -------------------------------------------------------------------------------------------

EGXTextureGlobals& EGXTextureGlobals::Get()
{
    static EGXTextureGlobals globals;
    return globals;
}

// Hands out slot numbers in rotation. After kTlutSlots takes the same number comes round again and
// the next palette loaded there replaces the old one, which is why a palette is loaded anew each
// time its texture is.
u32 EGXTextureGlobals::TakeTlutSlot()
{
    const u32 slot = nextTlutSlot;
    nextTlutSlot = (nextTlutSlot + 1) % EGXTextureImage::kTlutSlots;
    return slot;
}

// ---- The format object ---------------------------------------------------------------------------------

namespace {

template <class T> EGXTextureImage* MakeIn() { return new T(); }   // null when the textures heap is full

void* Alloc32(EHeap* heap, u64 bytes)
{
    // A request for 0 bytes still takes a 32-byte block, so null can only mean failure. The
    // 32-byte alignment matches the cache lines that DCFlushRange works on.
    return heap->AllocAligned(u32(bytes ? bytes : 32), 32);
}

} // namespace

// Only constructs the format object; its Create must still succeed before it has texels. Null
// means an unknown format or a full heap, and EGXTexture::Create treats both as failure.
EGXTextureImage* EGXTextureImage::Make(const ETextureDesc& desc)
{
    switch (desc.format) {
    case 1:
    case 133: return MakeIn<EGXTextureRGBA8>();
    case 129: return MakeIn<EGXTextureCmpr>();
    case 130: return MakeIn<EGXTextureRGB5A3>();
    case 131: return MakeIn<EGXTextureC4>();
    case 132: return MakeIn<EGXTextureC8>();
    case 137: return MakeIn<EGXTextureC4Split>();
    case 138: return MakeIn<EGXTextureC8Split>();
    case 0:
        // Format 0 names no layout of its own, so the palette and index sizes choose: 32-bit
        // palette entries with 4-bit or 8-bit indices get a split palette, and other combinations
        // are refused.
        if (desc.paletteBits == 32 && desc.bitsPerTexel == 4)
            return MakeIn<EGXTextureC4Split>();
        if (desc.paletteBits == 32 && desc.bitsPerTexel == 8)
            return MakeIn<EGXTextureC8Split>();
        return nullptr;
    default: return nullptr;
    }
}

EGXTextureImage::EGXTextureImage(u32 gxFormat, u8 tileWidth, u8 tileHeight)
    : mGxFormat(gxFormat), mTileWidth(tileWidth), mTileHeight(tileHeight)
{
}

EGXTextureImage::~EGXTextureImage() { FreeBlocks(); }

u32 EGXTextureImage::TexelBits() const
{
    switch (mGxFormat) {
    case GX_TF_RGBA8: return 32;
    case GX_TF_RGB5A3: return 16;
    case GX_TF_C8: return 8;
    default: return 4;
    }
}

void EGXTextureImage::FreeBlocks()
{
    EGXTextureGlobals& g = EGXTextureGlobals::Get();
    // mTexelBytes is set only at the end of a successful Create, so a nonzero value means this
    // texture was counted. A half-made one leaves the totals alone, and the subtractions stop at 0
    // instead of wrapping.
    if (mTexelBytes) {
        g.liveCount -= g.liveCount ? 1 : 0;
        g.texelBytes -= g.texelBytes >= mTexelBytes ? mTexelBytes : g.texelBytes;
        mTexelBytes = 0;
    }
    if (mLinear)
        EHeap::GetVMHeap()->Free(mLinear);
    if (mTexels)
        EHeap::GetTextureHeap()->Free(mTexels);
    if (mPalette)
        EHeap::GetTextureHeap()->Free(mPalette);
    // Clearing the pointers lets the destructor call this again after a failed Create without
    // freeing a block twice.
    mLinear = mTexels = mPalette = nullptr;
}

// Built afresh from the descriptor on each call, so it is valid only once ETexture::Create has
// stored one.
EGXLevelLayout EGXTextureImage::GetLayout() const
{
    EGXLevelLayout layout;
    layout.width = mDesc.width;
    layout.height = mDesc.height;
    layout.levels = mDesc.Levels();
    layout.bits = mDesc.bitsPerTexel;
    layout.tileWidth = mTileWidth;
    layout.tileHeight = mTileHeight;
    return layout;
}

// Works in a fixed order: check, store the descriptor, size the levels from it, take the blocks,
// then count the texture. Existing texels make it return 0, so an object is created once;
// EGXTexture::Create replaces the whole object instead.
int EGXTextureImage::Create(const ETextureDesc* desc)
{
    // A texel of no bits would make a texture of any size out of no bytes.
    if (!desc || desc->bitsPerTexel == 0 || !TakesBits(desc->bitsPerTexel) || mTexels)
        return 0;
    ETexture::Create(desc);
    const u64 total = GetLayout().TotalBytes();
    // The limit is tested on the 64-bit total, before Alloc32 narrows the size to 32 bits.
    if (total == 0 || total > kMaxTexelBytes)
        return 0;
    // A failed block leaves nothing taken behind.
    mTexels = static_cast<u8*>(Alloc32(EHeap::GetTextureHeap(), total));
    // The linear copy is as large as the texels, so a level's offset is the same in both blocks.
    const bool linear = !(mDesc.flags & ETextureDesc::kTiled) && HasLinearForm();
    if (mTexels && linear)
        mLinear = static_cast<u8*>(Alloc32(EHeap::GetVMHeap(), total));
    if (mTexels && IsPalettised())
        mPalette = static_cast<u8*>(Alloc32(EHeap::GetTextureHeap(), GetPaletteBytes()));
    // A block that is not needed counts as taken. CreatePalettes runs only once all the needed
    // blocks exist, because the split version may point into mPalette.
    const bool taken = mTexels && (mLinear || !linear) && (mPalette || !IsPalettised());
    if (!taken || !CreatePalettes()) {
        FreeBlocks();
        return 0;
    }
    std::memset(mTexels, 0, total);
    if (mLinear)
        std::memset(mLinear, 0, total);
    if (mPalette)
        std::memset(mPalette, 0, GetPaletteBytes());
    // Set last: from here on FreeBlocks takes these bytes back out of the global totals.
    mTexelBytes = u32(total);
    EGXTextureGlobals& g = EGXTextureGlobals::Get();
    ++g.liveCount;
    g.texelBytes += total;
    return 1;
}

int EGXTextureImage::AddUse()
{
    ++mUseCount;
    return 1;
}

// Only lowers the count; reaching 0 does not delete the object here.
void EGXTextureImage::ReleaseUse() { --mUseCount; }

// The mutex stays held until EndAccess, so each call needs its EndAccess. The mode is stored after
// the lock so that it cannot change under another thread's access.
int EGXTextureImage::BeginAccess(u32 mode)
{
    mMutex.Lock(-1);
    mAccessMode = mode;
    return 1;
}

// A linear copy made while none is kept starts from the texels, so that what is read is the picture.
bool EGXTextureImage::MakeLinear()
{
    if (mLinear)
        return true;
    if (!mTexels)
        return false;
    mLinear = static_cast<u8*>(Alloc32(EHeap::GetVMHeap(), mTexelBytes));
    if (!mLinear)
        return false;
    // Untiling does not fill every byte: a 4 x 4 level of 24-bit texels writes 48 of its 64. The
    // rest must not hold old heap contents.
    std::memset(mLinear, 0, mTexelBytes);
    ForEachLevel(false);
    return true;
}

// Converts all levels from linear to tiled when `tile` is set, otherwise back. Both blocks must
// exist; the callers see to that.
void EGXTextureImage::ForEachLevel(bool tile)
{
    const EGXLevelLayout layout = GetLayout();
    for (u32 i = 0; i < layout.levels; ++i) {
        const u64 offset = layout.LevelOffset(i);
        const u32 w = layout.PaddedWidth(i), h = layout.PaddedHeight(i);
        // Small levels can vanish: level 3 of an 8 x 4 texture is 1 x 0 texels, with nothing to
        // convert.
        if (w == 0 || h == 0)
            continue;
        if (tile)
            TileLevel(mLinear + offset, w, h, mTexels + offset);
        else
            UntileLevel(mTexels + offset, w, h, mLinear + offset);
    }
}

// Gives the linear copy where the texture has one, and the texels themselves for tiled data or
// formats without a linear form. The pointer should not outlive the access, as EndAccess may free
// the copy.
void* EGXTextureImage::GetLevelPixels(u32 level, u32* rowBytes, u32* rows)
{
    ETexture::GetLevelPixels(level, rowBytes, rows);
    const EGXLevelLayout layout = GetLayout();
    if (!mTexels || level >= layout.levels)
        return nullptr;
    u8* base = mTexels;
    if (!(mDesc.flags & ETextureDesc::kTiled) && HasLinearForm()) {
        // The copy is made on demand only inside an access (mode not 0), where EndAccess will
        // later tile it back and release it.
        if (mLinear || (mAccessMode != 0 && MakeLinear()))
            base = mLinear;
    }
    if (rowBytes)
        *rowBytes = layout.RowBytes(level);
    if (rows)
        *rows = layout.PaddedHeight(level);
    return base + layout.LevelOffset(level);
}

void EGXTextureImage::ClearWrap()
{
    ETexture::ClearWrap();
    mWrapS = mWrapT = 0;
}

void EGXTextureImage::LockPixels()
{
    // A tiled texture gets a linear copy filled from its texels; one already there is refilled.
    if ((mDesc.flags & ETextureDesc::kTiled) && mTexels && HasLinearForm()) {
        if (!mLinear) {
            mLinear = static_cast<u8*>(Alloc32(EHeap::GetVMHeap(), mTexelBytes));
            if (!mLinear)
                return;   // stays direct: access keeps going to the texels
            std::memset(mLinear, 0, mTexelBytes);
        }
        // The kTiled flag is still set during this access, so EndAccess neither tiles the copy
        // back nor frees it.
        BeginAccess(kAccessWrite);
        ForEachLevel(false);
        EndAccess();
    }
    ETexture::LockPixels();
}

void EGXTextureImage::UnlockPixels() { ETexture::UnlockPixels(); }

// Closes an access: the linear copy is tiled back, then the texels are flushed, then the palette
// is committed. The order matters, since the flush must cover what tiling has just written.
void EGXTextureImage::EndAccess()
{
    // A raw access leaves wrap modes and texels as they are, but the palette below is still
    // committed.
    if (mAccessMode != kAccessRaw && mTexels) {
        mWrapS = mDesc.flags & ETextureDesc::kRepeatS ? GX_REPEAT : GX_CLAMP;
        mWrapT = mDesc.flags & ETextureDesc::kRepeatT ? GX_REPEAT : GX_CLAMP;
        if (!(mDesc.flags & ETextureDesc::kTiled) && mLinear) {
            // After a read the texels still match the copy, so tiling again would be wasted work.
            if (mAccessMode != kAccessRead)
                ForEachLevel(true);
            // Without kKeepRows the copy lives only as long as the access; MakeLinear rebuilds it
            // from the texels next time.
            if (!(mDesc.flags & ETextureDesc::kKeepRows)) {
                EHeap::GetVMHeap()->Free(mLinear);
                mLinear = nullptr;
            }
        }
        // The graphics processor reads main memory, not the processor's cache, so written texels
        // must be flushed before drawing.
        DCFlushRange(mTexels, mTexelBytes);
    }
    CommitPalette(mAccessMode != kAccessRead);
    // Reset while the mutex is still held; after the unlock the field may belong to the next
    // access.
    mAccessMode = 0;
    mMutex.Unlock();
}

// This palette is already in the form the hardware reads, so the rebuild flag is ignored and only
// the flush is left to do.
void EGXTextureImage::CommitPalette(bool)
{
    if (mPalette)
        DCFlushRange(mPalette, GetPaletteBytes());
}

void EGXTextureImage::LodSettings(GXTexObj* obj, bool palettised, bool edgeAndAniso)
{
    if (mDesc.flags & ETextureDesc::kMipmap) {
        // The highest level that can be sampled is the count less one: 5 levels give 4.0, while 0
        // or 1 give 0.
        const u32 levels = mDesc.levelCount;
        GXInitTexObjLOD(obj, palettised ? GX_LIN_MIP_NEAR : GX_LIN_MIP_LIN, GX_LINEAR, 0.0f,
                        f32(levels > 1 ? levels - 1 : 0), EGXTextureGlobals::Get().lodBias, 0, edgeAndAniso ? 1 : 0,
                        edgeAndAniso ? GX_ANISO_4 : GX_ANISO_1);
    } else {
        GXInitTexObjLOD(obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
    }
}

void EGXTextureImage::BuildTextureObjects()
{
    if (IsPalettised()) {
        GXInitTlutObj(&mTlutObj, mPalette, GX_TL_RGB5A3, mDesc.paletteEntries);
        // The slot taken here is only a starting value; LoadTextureObjects puts a new one in the
        // object before each load.
        GXInitTexObjCI(&mTexObj, mTexels, mDesc.width, mDesc.height, mGxFormat, mWrapS, mWrapT, 0,
                       EGXTextureGlobals::Get().TakeTlutSlot(), mTexelBytes);
    } else {
        GXInitTexObj(&mTexObj, mTexels, mDesc.width, mDesc.height, mGxFormat, mWrapS, mWrapT,
                     (mDesc.flags & ETextureDesc::kMipmap) ? 1 : 0, mTexelBytes);
    }
    // Has to follow the init call, which sets filter defaults of its own.
    LodSettings(&mTexObj, IsPalettised(), true);
}

void EGXTextureImage::LoadTextureObjects(u32 map)
{
    if (IsPalettised()) {
        // The slot goes into the texture object before that object is loaded, so that the texture
        // and its palette name the same one.
        mTlutSlot = EGXTextureGlobals::Get().TakeTlutSlot();
        GXInitTexObjTlut(&mTexObj, mTlutSlot);
        GXLoadTlut(&mTlutObj, mTlutSlot);
    }
    GXLoadTexObj(&mTexObj, map);
}

void EGXTextureImage::Apply(u32 map)
{
    if (!mTexels)
        return;
    // The objects are built once, at the first Apply, from the wrap modes and LOD bias of that
    // moment. An EndAccess that sets the wrap modes should therefore come before it.
    if (!mInitialised) {
        BuildTextureObjects();
        mInitialised = 1;
    }
    LoadTextureObjects(map);
}

// ---- Split palettes ------------------------------------------------------------------------------------

EGXTextureSplit::~EGXTextureSplit()
{
    // In direct mode the halves lie inside mPalette, which the base destructor frees; freeing them
    // here as well would release the block twice.
    if (mOwnsHalves) {
        if (mPaletteA)
            EHeap::GetTextureHeap()->Free(mPaletteA);
        if (mPaletteB)
            EHeap::GetTextureHeap()->Free(mPaletteB);
    }
}

bool EGXTextureSplit::CreatePalettes()
{
    // Each half holds 2 bytes per entry, so 256 entries need 512 bytes a half.
    const u32 half = u32(mDesc.paletteEntries) * 2;
    if (mDesc.flags & ETextureDesc::kTiled) {
        // Direct mode: the palette is given as its two halves.
        mPaletteA = mPalette;
        mPaletteB = mPalette + half;
        mOwnsHalves = false;
        return GetPaletteBytes() >= 2 * half;
    }
    EHeap* heap = EHeap::GetTextureHeap();
    mPaletteA = static_cast<u8*>(Alloc32(heap, half));
    mPaletteB = mPaletteA ? static_cast<u8*>(Alloc32(heap, half)) : nullptr;
    // mPaletteB is null when either allocation failed, so this one test covers both, and a first
    // half already taken is given back.
    if (!mPaletteB) {
        if (mPaletteA)
            heap->Free(mPaletteA);
        mPaletteA = nullptr;
        return false;
    }
    std::memset(mPaletteA, 0, half);
    std::memset(mPaletteB, 0, half);
    mOwnsHalves = true;
    return true;
}

// Entry b0 b1 b2 b3 becomes (b1, b0) in the first half and (b3, b2) in the second. Halves that are the
// palette itself (direct mode) are already split: they are rebuilt only from a separate 32-bit copy, never
// from the palette they overwrite.
void EGXTextureSplit::CommitPalette(bool rebuild)
{
    const u32 entries = mDesc.paletteEntries;
    const u8* source = SplitSource();
    // The size test keeps the loop inside the source, which it reads at 4 bytes an entry.
    if (rebuild && source && (mOwnsHalves || source != mPalette) && GetPaletteBytes() >= entries * 4) {
        for (u32 i = 0; i < entries; ++i) {
            // An entry of bytes 10 20 30 40 is stored as 20 10 in the first half and 40 30 in the
            // second.
            mPaletteA[i * 2] = source[i * 4 + 1];
            mPaletteA[i * 2 + 1] = source[i * 4];
            mPaletteB[i * 2] = source[i * 4 + 3];
            mPaletteB[i * 2 + 1] = source[i * 4 + 2];
        }
    }
    // Flushed even without a rebuild, since in direct mode the halves may have been written in
    // place.
    if (mPaletteA && mPaletteB) {
        DCFlushRange(mPaletteA, entries * 2);
        DCFlushRange(mPaletteB, entries * 2);
    }
}

void EGXTextureSplit::BuildTextureObjects()
{
    EGXTextureGlobals& g = EGXTextureGlobals::Get();
    GXInitTlutObj(&mTlutObj, mPaletteA, GX_TL_IA8, mDesc.paletteEntries);
    GXInitTlutObj(&mTlutObj2, mPaletteB, GX_TL_IA8, mDesc.paletteEntries);
    // Both objects use the same texels, and so the same indices; they differ only in the palette
    // half they look up.
    GXInitTexObjCI(&mTexObj, mTexels, mDesc.width, mDesc.height, mGxFormat, mWrapS, mWrapT, 0, g.TakeTlutSlot(),
                   mTexelBytes);
    GXInitTexObjCI(&mTexObj2, mTexels, mDesc.width, mDesc.height, mGxFormat, mWrapS, mWrapT, 0, g.TakeTlutSlot(),
                   mTexelBytes);
    LodSettings(&mTexObj, true, false);
    LodSettings(&mTexObj2, true, false);
}

void EGXTextureSplit::LoadTextureObjects(u32 map)
{
    EGXTextureGlobals& g = EGXTextureGlobals::Get();
    mTlutSlot = g.TakeTlutSlot();
    GXInitTexObjTlut(&mTexObj, mTlutSlot);
    GXLoadTlut(&mTlutObj, mTlutSlot);
    // The second half needs a slot of its own, because both palettes must be resident while the
    // texture is drawn.
    const u32 second = g.TakeTlutSlot();
    GXInitTexObjTlut(&mTexObj2, second);
    GXLoadTlut(&mTlutObj2, second);
    GXLoadTexObj(&mTexObj, map);
    // A split texture takes up two maps, so the caller must keep map + 1 free for it.
    GXLoadTexObj(&mTexObj2, map + 1);
}

EGXTextureC8Split::~EGXTextureC8Split()
{
    // Still held here if ReadPalette was called and no commit followed.
    if (mWide)
        EHeap::GetTextureHeap()->Free(mWide);
}

// Joins the halves into 4-byte entries, undoing the byte order of the split: 20 10 and 40 30
// become 10 20 30 40. Each call refills the block from the halves, so uncommitted changes in it
// are lost. The result is null before the halves exist or when the heap is full.
void* EGXTextureC8Split::ReadPalette()
{
    const u32 entries = mDesc.paletteEntries;
    if (!mPaletteA || !mPaletteB)
        return nullptr;
    if (!mWide) {
        mWide = static_cast<u8*>(Alloc32(EHeap::GetTextureHeap(), u64(entries) * 4));
        if (!mWide)
            return nullptr;
    }
    for (u32 i = 0; i < entries; ++i) {
        mWide[i * 4] = mPaletteA[i * 2 + 1];
        mWide[i * 4 + 1] = mPaletteA[i * 2];
        mWide[i * 4 + 2] = mPaletteB[i * 2 + 1];
        mWide[i * 4 + 3] = mPaletteB[i * 2];
    }
    return mWide;
}

void EGXTextureC8Split::CommitPalette(bool rebuild)
{
    // The base commit runs first so that the wide copy is still readable while the halves are
    // rebuilt. Afterwards a pointer from ReadPalette is no longer valid.
    EGXTextureSplit::CommitPalette(rebuild);
    if (mWide) {
        EHeap::GetTextureHeap()->Free(mWide);
        mWide = nullptr;
    }
}

// ---- The wrapper ---------------------------------------------------------------------------------------

EGXTexture::~EGXTexture()
{
    // The wrapper owns its format object, whose destructor frees the texel and palette blocks.
    if (mImage)
        delete mImage;
}

void EGXTexture::Hook1()
{
    if (mImage)
        mImage->Hook1();
}

void EGXTexture::Hook2()
{
    if (mImage)
        mImage->Hook2();
}

void EGXTexture::Hook3()
{
    if (mImage)
        mImage->Hook3();
}

void EGXTexture::EndPass()
{
    if (mImage)
        mImage->EndPass();
}

void EGXTexture::ReleaseUse()
{
    if (mImage)
        mImage->ReleaseUse();
}

void* EGXTexture::GetLevelPixels(u32 level, u32* rowBytes, u32* rows)
{
    // Without a format object the base version answers, giving null and zero sizes.
    return mImage ? mImage->GetLevelPixels(level, rowBytes, rows) : ETexture::GetLevelPixels(level, rowBytes, rows);
}

void EGXTexture::ClearWrap()
{
    ETexture::ClearWrap();
    if (mImage)
        mImage->ClearWrap();
}

void EGXTexture::LockPixels()
{
    // Wrapper and format object each hold their own copy of the descriptor, so both are told.
    ETexture::LockPixels();
    if (mImage)
        mImage->LockPixels();
}

void EGXTexture::UnlockPixels()
{
    ETexture::UnlockPixels();
    if (mImage)
        mImage->UnlockPixels();
}

void EGXTexture::EndAccess()
{
    if (mImage)
        mImage->EndAccess();
}

int EGXTexture::Create(const ETextureDesc* desc)
{
    // Tested before anything is released, so a null descriptor leaves the present texture
    // untouched.
    if (!desc)
        return 0;
    // Made again from a new descriptor: the old format object goes first.
    if (mImage) {
        delete mImage;
        mImage = nullptr;
    }
    ETexture::Create(desc);
    mImage = EGXTextureImage::Make(*desc);
    if (!mImage)
        return 0;
    if (!mImage->Create(desc)) {
        // A format object that failed to set up is not kept. With mImage null the other methods do
        // nothing or report null, and Create can be called again.
        delete mImage;
        mImage = nullptr;
        return 0;
    }
    return 1;
}

void EGXTexture::Apply(u32 map)
{
    if (mImage)
        mImage->Apply(map);
}

// Covers the texels only, not the palette or the linear copy. Both branches flush; the NoSync one
// returns without waiting for the write-back to finish.
void EGXTexture::FlushCache(bool write)
{
    if (!mImage || !mImage->GetTexels())
        return;
    if (write)
        DCFlushRange(mImage->GetTexels(), mImage->GetTexelBytes());
    else
        DCFlushRangeNoSync(mImage->GetTexels(), mImage->GetTexelBytes());
}

ETexture* EGXTexture::Clone()
{
    if (!mImage || !gRenderer)
        return nullptr;
    ETextureDesc desc = mDesc;
    // Marking the copy as tiled lets the stored texels be copied as they are, with no linear block
    // taken. The flag is set on a local descriptor, so this texture keeps its own.
    desc.flags |= ETextureDesc::kTiled;
    ETexture* copy = gRenderer->CreateTexture(&desc);
    if (!copy)
        return nullptr;
    // The cast relies on the renderer creating EGXTexture objects.
    EGXTextureImage* target = static_cast<EGXTexture*>(copy)->GetImage();
    copy->BeginAccess(kAccessWrite);
    const EGXLevelLayout layout = mImage->GetLayout();
    std::memcpy(target->GetTexels(), mImage->GetTexels(), size_t(layout.LevelBytes(0)));
    if (mImage->GetPalette() && target->GetPalette())
        std::memcpy(target->GetPalette(), mImage->GetPalette(), mImage->GetPaletteBytes());
    // Closing the access sets the wrap modes and flushes the copied texels, which the memcpy alone
    // would leave in the cache.
    copy->EndAccess();
    return copy;
}
