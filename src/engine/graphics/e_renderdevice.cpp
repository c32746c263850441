// The render device's list handling (see graphics/e_renderdevice.h): beginning, ending, flushing and calling
// lists, command units and blocks, modes and the matrix palette.
#include "graphics/e_renderdevice.h"

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "memory/e_heap.h"
#include "sdk_memory.h"
#include "text/e_log.h"

using namespace ERenderCmd;

// Records drawing as commands in blocks of a render list, chained by jumps. BeginList sets up the
// write position, SetMode and Command put commands there, and EndList writes the closing one;
// Flush submits the finished list and begins another. Matrix edits only set dirty flags, which
// SetMode has written out when it leaves mode 1. The operations share mList, the write position
// and the count of units left, so nothing can be recorded before BeginList.
ERenderDevice::ERenderDevice()
{
    for (s32& index : mMatrixIndex)
        index = kNoMatrix;
}

ERenderDevice::~ERenderDevice()
{
    // A list still held (never submitted or handed over) goes with the device.
    if (mList && gRenderer)
        gRenderer->DeleteList(mList);
}

// ---- Memory ---------------------------------------------------------------------------------------------

void* ERenderDevice::AllocScratch(u32 size, u32 alignment)
{
    return mList ? mList->mFrameArena.Alloc(size, alignment) : nullptr;
}

void* ERenderDevice::CopyToScratch(const void* source, u32 size)
{
    if (!source || !mList)
        return nullptr;
    void* copy = mList->mFrameArena.Alloc(size, kBlockAlign);
    if (copy)
        std::memcpy(copy, source, size);
    return copy;
}

u8* ERenderDevice::AllocCommandBlock()
{
    return mList ? static_cast<u8*>(mList->mObjectArena.Alloc(kBlockBytes, kBlockAlign)) : nullptr;
}

bool ERenderDevice::AdoptScratchBlock(void* block) { return mList && mList->mFrameArena.Adopt(block); }

bool ERenderDevice::AdoptCommandBlock(void* block) { return mList && mList->mObjectArena.Adopt(block); }

void ERenderDevice::PrepareList()
{
    if (mList)
        mList->EndPass();
}

ERenderList* ERenderDevice::TakeList()
{
    ERenderList* list = mList;
    mList = nullptr;
    // Without a write position AllocCommand refuses every request, so later commands are dropped
    // instead of landing in the list just handed over.
    mWritePos = nullptr;
    mUnitsLeft = 0;
    return list;
}

void ERenderDevice::Drop()
{
    ++mDroppedCommands;
}

bool ERenderDevice::AddressOf(const void* object, u32* address)
{
    // Null is a valid argument: it is recorded as address 0 and not counted as dropped.
    if (!object) {
        *address = 0;
        return true;
    }
    if (!SubIsConsoleMemory(object)) {
        // A command can only point to console memory; anything else would be cut to 32 bits.
        Drop();
        return false;
    }
    *address = ToAddr32(object);
    return true;
}

bool ERenderDevice::ScratchAddress(const void* source, u32 size, u32* address)
{
    if (!source) {
        *address = 0;
        return true;
    }
    void* copy = CopyToScratch(source, size);
    if (!copy) {
        Drop();
        return false;
    }
    return AddressOf(copy, address);
}

// ---- Commands -------------------------------------------------------------------------------------------

u8* ERenderDevice::AllocCommand(u32 units)
{
    // A command must fit in one block together with the jump unit, so kBlockUnits - 1 is the
    // largest size accepted.
    if (!mWritePos || units == 0 || units >= kBlockUnits)
        return nullptr;
    // Strictly more than asked: the last unit of every block stays free for the jump.
    if (mUnitsLeft > s32(units)) {
        // With 3 units left, a command of 2 is placed here and leaves 1; a command of 3 goes to a
        // new block.
        u8* command = mWritePos;
        mUnitsLeft -= s32(units);
        mWritePos += units * kUnitBytes;
        return command;
    }
    u8* block = AllocCommandBlock();
    if (!block)
        return nullptr;   // the position stays on the free jump unit: a later command may still find memory
    u32 address = 0;
    if (!SubIsConsoleMemory(block))
        return nullptr;
    address = ToAddr32(block);
    ++mBlockCount;
    // The jump is written only once the new block is known to be usable, so a failed attempt
    // leaves the old block as it was.
    std::memset(mWritePos, 0, kUnitBytes);
    mWritePos[0] = kJump;
    EBE::Write32(mWritePos + 4, address);
    mUnitsLeft = s32(kBlockUnits - units);
    mWritePos = block + units * kUnitBytes;
    return block;
}

u8* ERenderDevice::Command(u8 op, u32 units)
{
    u8* command = AllocCommand(units);
    if (!command) {
        Drop();
        if (mDepth)
            --mDepth;   // the command SetMode began will not end
        return nullptr;
    }
    // Callers fill in only the bytes they need; the rest of the command must read as zero.
    std::memset(command, 0, units * kUnitBytes);
    command[0] = op;
    return command;
}

u8* ERenderDevice::StateCommand(u8 op, u32 units)
{
    SetMode(0);
    return Command(op, units);
}

u8* ERenderDevice::DrawCommand(u8 op, u32 units, u32 primitives)
{
    SetMode(2);
    u8* command = Command(op, units);
    if (command && mList)
        mList->mPrimitiveCount += primitives;
    return command;
}

void ERenderDevice::EndCommand()
{
    mHasCommands = 1;
    // The depth is an unsigned byte and would wrap from 0 to 255. EndList can arrive with 0, when
    // its end command failed and Command already took the depth back.
    if (mDepth)
        --mDepth;
}

void ERenderDevice::SetMode(u32 mode, u32)
{
    const u32 old = mMode;
    mMode = mode;
    // The order matters: a SetMatrixIndex followed by a draw goes from mode 1 to 2 and writes the
    // matrix commands, then BeginDrawing, then the draw. A second draw finds mode 2 and writes
    // neither again.
    if (old == 1 && mode != 1)
        FlushMatrixState();
    if (mode == 2 && old != 2)
        BeginDrawing();
    ++mDepth;
}

void ERenderDevice::BeginDrawing()
{
    Command(kBeginDrawing, 1);
}

void ERenderDevice::FlushMatrixState()
{
    if (mPaletteDirty) {
        // Cleared before the write is tried, so a palette that cannot be written is not tried
        // again at the next mode change.
        mPaletteDirty = 0;
        if (mPalette) {
            u32 address = 0;
            if (AddressOf(mPalette, &address))
                if (u8* c = Command(kMatrixPalette, 1)) {
                    c[1] = u8(mPaletteCount);
                    EBE::Write32(c + 4, address);
                }
        }
    }
    if (mIndicesDirty) {
        mIndicesDirty = 0;
        if (u8* c = Command(kMatrixIndices, 1))
            for (u32 slot = 0; slot < 4; ++slot)
                c[4 + slot] = u8(mMatrixIndex[slot]);
    }
}

// ---- Matrices -------------------------------------------------------------------------------------------

void ERenderDevice::SetMatrixPalette(const EMatrix4* matrices, u32 count)
{
    SetMode(1);
    // The command is written later, at the mode change, so the palette must point to the copy and
    // not to the caller's matrices. Three matrices take 192 bytes.
    mPalette = static_cast<const EMatrix4*>(CopyToScratch(matrices, count * 64));
    // CopyToScratch gives null for a null source as well; only a copy that failed counts as
    // dropped.
    if (matrices && !mPalette)
        Drop();
    mPaletteCount = mPalette ? s32(count) : 0;
    // A new palette clears every slot, so SetMatrixIndex has to come after it, as in SetMatrices.
    for (s32& index : mMatrixIndex)
        index = kNoMatrix;
    mIndicesDirty = 1;
    mPaletteDirty = 1;
}

void ERenderDevice::SetMatrixIndex(u32 slot, s32 index)
{
    // The unsigned comparison leaves out negative indices as well as 254 and 255, so selecting the
    // identity does not raise the palette size the list needs.
    if (u32(index) < u32(kPaletteCapacity) && index > mHighestIndex)
        mHighestIndex = index;
    SetMode(1);
    mMatrixIndex[slot & 3] = index;
    mIndicesDirty = 1;
}

void ERenderDevice::SetMatrices(const EMatrix4* matrices, u32 count)
{
    SetMatrixPalette(matrices, count);
    for (u32 i = 0; i < count && i < 4; ++i)
        SetMatrixIndex(i, s32(i));
    // Only four slots are filled, but the whole palette counts: with 6 matrices the loop raises
    // mHighestIndex to at least 3 and this line to at least 5, which EndList records as a need of
    // 6.
    if (count > 0 && s32(count - 1) > mHighestIndex)
        mHighestIndex = s32(count - 1);
}

void ERenderDevice::SetIdentityMatrix() { SetMatrixIndex(0, 254); }

// ---- Lists ----------------------------------------------------------------------------------------------

void ERenderDevice::BeginList(u32 kind)
{
    mListKind = kind;
    // The previous mList is not released here; Flush or TakeList must have let go of it first.
    mList = gRenderer ? gRenderer->NewList(kind) : nullptr;
    mWritePos = AllocCommandBlock();
    if (mList)
        mList->mFirstBlock = mWritePos;
    ++mBlockCount;
    // A list that selects no palette matrix ends with a need of 0.
    mHighestIndex = -1;
    mUnitsLeft = mWritePos ? s32(kBlockUnits) : 0;
    // Starting outside draw mode makes the first draw of each list write its own BeginDrawing,
    // even if the last list ended differently.
    mMode = 0;
    mHasCommands = 0;
    mEnded = 0;
    mDepth = 0;
}

void ERenderDevice::EndList()
{
    // Leaving matrix mode writes any pending matrix edits, which must come before the end command.
    SetMode(0);
    Command(kEnd, 1);
    mEnded = 1;
    if (mList) {
        mList->mEnded = 1;
        mList->mPaletteNeed = mHighestIndex + 1;
        if (mListKind == 1)
            CompactList();
    }
    EndCommand();
}

void ERenderDevice::CompactList()
{
    // The size below is the distance from the first block to the write position, which means
    // something only while both lie in the same block.
    if (mBlockCount != 1 || mUnitsLeft == 0 || !mList || !mList->mFirstBlock || !mWritePos)
        return;
    const u32 used = u32(mWritePos - mList->mFirstBlock);
    EHeap* heap = EHeap::GetMainHeap();
    void* exact = heap->AllocAligned(used, kBlockAlign, 0);
    if (!exact)
        return;
    // The arena takes the new block before anything is copied; if it refuses, the list simply
    // stays in its original block.
    if (!mList->mObjectArena.Adopt(exact)) {
        heap->Free(exact);
        return;
    }
    std::memcpy(exact, mList->mFirstBlock, used);
    // The arena must give up the old block before the heap frees it, or it would be freed again
    // with the list.
    mList->mObjectArena.Detach(mList->mFirstBlock);
    heap->Free(mList->mFirstBlock);
    mList->mFirstBlock = static_cast<u8*>(exact);
    mWritePos = mList->mFirstBlock + used;
    mUnitsLeft = 0;   // nothing may be written into the exact-size block
}

void ERenderDevice::CallList(ERenderList* list)
{
    // A list whose highest index is 5 needs 6 matrices, so with a palette of 4 the call is
    // skipped, without being counted as dropped.
    if (!list || list->mPaletteNeed > mPaletteCount)
        return;
    u32 address = 0;
    SetMode(0);
    if (!AddressOf(list, &address)) {
        // AddressOf has already counted the drop; the depth SetMode added is taken back here
        // because no EndCommand follows.
        if (mDepth)
            --mDepth;
        return;
    }
    u8* c = Command(kCall, 1);
    if (!c)
        return;
    if (mList) {
        // The called list's count is added as it stands now, so that list should be complete
        // before it is called.
        mList->mPrimitiveCount += list->mPrimitiveCount;
        if (list->HasReferences())
            mList->AddChild(list);
    }
    // The command refers to the list itself, not a copy, so the called list must live as long as
    // this one may be played.
    EBE::Write32(c + 4, address);
    EndCommand();
}

void ERenderDevice::Flush()
{
    // A list without a finished command is kept and goes on being filled.
    if (!mHasCommands || mEnded || !mList)
        return;
    EndList();
    // The submitted list's commands point into its scratch memory, which must outlive the play: the new
    // list takes it over.
    EArena kept(ERenderList::kScratchChunk);
    kept.TakeFrom(mList->mFrameArena);
    ERenderList* done = mList;
    mList = nullptr;
    if (gRenderer)
        gRenderer->SubmitList(done, 1);
    BeginList(0);
    if (mList) {
        mList->mFrameArena.TakeFrom(kept);
        mWritePos = AllocCommandBlock();
        mList->mFirstBlock = mWritePos;
        mUnitsLeft = mWritePos ? s32(kBlockUnits) : 0;
    }
    // If no new list could be made, the kept scratch memory is released here.
    kept.Reset();
}
