// The "samples" set: loading samples into its ARAM region, and the region's allocator.
#include "audio/e_sampleset.h"

#include <cstring>
#include <new>

#include "io/e_stream.h"
#include "memory/e_heap.h"
#include "resource/e_aramheap.h"

E_STORABLE_DEFINE(ERSample, EResource, 0)

namespace {

ESampleSet sSampleSetInstance(true);

} // namespace

// Zero before any constructor runs and without an initialiser of its own, so the pointer that
// sSampleSetInstance's constructor stores above is not overwritten later in start-up.
ESampleSet* gSampleSet;

// ---- The sample --------------------------------------------------------------------------------------

ERSample::ERSample() = default;

ERSample::~ERSample()
{
    // The silence block lies below the region and is never given back.
    if (mSet && mReservation && aram1 >= mSet->GetRegionBase())
        mSet->FreeAram(aram1);
}

// ---- The set -----------------------------------------------------------------------------------------

ESampleSet::ESampleSet(bool publish) : EResourceSet("samples")
{
    if (publish)
        gSampleSet = this;
}

ESampleSet::~ESampleSet()
{
    ReleasePool();
    // A set made without publishing must not clear the pointer to the published one.
    if (gSampleSet == this)
        gSampleSet = nullptr;
}

// Every node lives inside a chunk, so deleting the chunks frees both lists at once. The heads are
// cleared because they would point into freed memory; with mFirst null, AllocAram finds no block
// and FreeAram does nothing.
void ESampleSet::ReleasePool()
{
    while (mChunks) {
        Chunk* next = mChunks->link;
        delete mChunks;
        mChunks = next;
    }
    mSpareNodes = nullptr;
    mFirst = mLast = mFreeHead = nullptr;
    mNodesInUse = 0;
}

// A non-null mFirst marks the region as built, so a second call only repeats the base Init. If the
// ARAM or a node cannot be had, the lists stay empty, AllocAram answers 0 and samples load as
// silence.
void ESampleSet::Init(const char* name)
{
    if (!mFirst) {
        EAramHeap::Init();
        const u32 base = EAramHeap::Alloc(kRegionBytes);
        Lock();
        // The region starts as one free block between two sentinels. The last one carries the
        // region's end address, so that SizeOf(block) gives 0x380000. Both are marked not free,
        // which keeps FreeAram from merging across the region's edges.
        Node* first = NewNode();
        Node* block = NewNode();
        Node* last = NewNode();
        if (base != 0xFFFFFFFFu && first && block && last) {
            mRegionBase = base;
            mRegionEnd = base + kRegionBytes;
            *first = Node{nullptr, block, nullptr, nullptr, 0xFFFFFFFFu, false};
            *block = Node{first, last, nullptr, nullptr, base, false};
            *last = Node{block, nullptr, nullptr, nullptr, mRegionEnd, false};
            mFirst = first;
            mLast = last;
            InsertBySize(block);
        }
        Unlock();
    }
    EResourceSet::Init(name);
}

// Takes a node from the pool, adding a chunk of 64 when the pool is empty; null when memory fails.
// The node still holds its old contents, so the caller must fill every field. The pool has no lock
// of its own: callers hold the set's.
ESampleSet::Node* ESampleSet::NewNode()
{
    if (!mSpareNodes) {
        Chunk* chunk = new (std::nothrow) Chunk;
        if (!chunk)
            return nullptr;
        chunk->link = mChunks;
        mChunks = chunk;
        for (u32 i = 0; i < kNodesPerChunk; ++i) {
            chunk->nodes[i].next = mSpareNodes;
            mSpareNodes = &chunk->nodes[i];
        }
    }
    Node* node = mSpareNodes;
    mSpareNodes = node->next;
    ++mNodesInUse;
    return node;
}

// Overwrites `next`, so the caller must have finished with the node's address links and taken it
// off the free list first.
void ESampleSet::DropNode(Node* node)
{
    node->next = mSpareNodes;
    mSpareNodes = node;
    --mNodesInUse;
}

// Touches only the size-ordered links; the block keeps its place in the address order. Clearing
// `free` here is also what marks an exactly fitting block as reserved.
void ESampleSet::Unlink(Node* node)
{
    if (node->prevFree)
        node->prevFree->nextFree = node->nextFree;
    else
        mFreeHead = node->nextFree;
    if (node->nextFree)
        node->nextFree->prevFree = node->prevFree;
    node->prevFree = node->nextFree = nullptr;
    node->free = false;
}

// The size is the distance to the next node's address, so the address links must be final before
// this is called. A block goes ahead of others of equal size: 16384 inserted into 8192, 16384,
// 24576 lands second.
void ESampleSet::InsertBySize(Node* node)
{
    const u32 size = SizeOf(node);
    Node* before = nullptr;
    Node* at = mFreeHead;
    while (at && SizeOf(at) < size) {
        before = at;
        at = at->nextFree;
    }
    node->prevFree = before;
    node->nextFree = at;
    if (before)
        before->nextFree = node;
    else
        mFreeHead = node;
    if (at)
        at->prevFree = node;
    node->free = true;
}

// The free list ascends by size, so the first block large enough is also the tightest fit. Taking
// 8192 bytes from the untouched region returns base + 0x37E000 and leaves 0x37E000 bytes free
// below it.
u32 ESampleSet::AllocAram(u32 size)
{
    if (size == 0)
        return 0;
    Lock();
    u32 address = 0;
    for (Node* block = mFreeHead; block; block = block->nextFree) {
        const u32 blockSize = SizeOf(block);
        if (blockSize < size)
            continue;
        if (blockSize == size) {
            Unlink(block);
            address = block->address;
            break;
        }
        // Only a split needs a node. When none can be had the free block is left untouched and the
        // call fails as if there were no room.
        Node* top = NewNode();
        if (!top)
            break;
        // The new block takes the top of the free one, which keeps its place in the address order and moves
        // to its new place in the size order.
        *top = Node{block, block->next, nullptr, nullptr, block->address + blockSize - size, false};
        // The old neighbour is relinked first: once block->next is changed, it can no longer be
        // reached through block.
        block->next->prev = top;
        block->next = top;
        // The block shrank when `top` became its next node, so it is taken out and inserted again
        // to keep the list in size order.
        Unlink(block);
        InsertBySize(block);
        address = top->address;
        break;
    }
    Unlock();
    return address;
}

// Finds the block by walking the address order. An address that starts no block, or one whose
// block is already free, changes nothing.
void ESampleSet::FreeAram(u32 address)
{
    Lock();
    Node* block = mFirst ? mFirst->next : nullptr;
    while (block && block != mLast && block->address != address)
        block = block->next;
    if (block && block != mLast && !block->free) {
        Node* next = block->next;
        // The upper neighbour is absorbed first, then the result goes into the lower one. With
        // 8192 free below, 8192 being freed and 16384 free above, one block of 32768 remains at
        // the lowest address.
        if (next->free) {
            Unlink(next);
            block->next = next->next;
            next->next->prev = block;
            DropNode(next);
        }
        Node* prev = block->prev;
        if (prev->free) {
            prev->next = block->next;
            block->next->prev = prev;
            DropNode(block);
            // The lower neighbour was already listed under its old size, so it has to move to the
            // place its new size calls for.
            Unlink(prev);
            InsertBySize(prev);
        } else {
            InsertBySize(block);
        }
    }
    Unlock();
}

// Walks the address list for matching back links and rising addresses, then the free list for back
// links and rising sizes. The first sentinel is exempt from the address test because its address
// is 0xFFFFFFFF. A set whose region was not built passes.
bool ESampleSet::CheckConsistency()
{
    Lock();
    bool sound = true;
    u32 freeBlocks = 0;
    if (mFirst) {
        for (Node* n = mFirst; n != mLast && sound; n = n->next) {
            sound = n->next && n->next->prev == n && (n == mFirst || n->next->address > n->address);
            if (sound && n != mFirst && n->free) {
                ++freeBlocks;
                // Two free neighbours should have merged.
                sound = !n->next->free;
            }
        }
        u32 listed = 0;
        u32 lastSize = 0;
        for (Node* n = mFreeHead; n && sound; n = n->nextFree) {
            sound = n->free && (!n->nextFree || n->nextFree->prevFree == n) && SizeOf(n) >= lastSize;
            lastSize = SizeOf(n);
            ++listed;
        }
        // Equal counts show that no block marked free is absent from the free list.
        sound = sound && listed == freeBlocks;
    }
    Unlock();
    return sound;
}

u32 ESampleSet::FreeBlockCount() const
{
    u32 count = 0;
    for (const Node* n = mFreeHead; n; n = n->nextFree)
        ++count;
    return count;
}

u32 ESampleSet::BlockCount() const
{
    u32 count = 0;
    if (mFirst)
        for (const Node* n = mFirst->next; n && n != mLast; n = n->next)
            ++count;
    return count;
}

// ---- Loading -----------------------------------------------------------------------------------------

u32 ESampleSet::ReservationFor(u32 payloadBytes)
{
    if (payloadBytes <= EDspAdpcmHeader::kBytes)
        return 0;
    // 64 bits keep the rounding up from wrapping for sizes near the top of u32.
    const u64 data = u64(payloadBytes) - EDspAdpcmHeader::kBytes;
    return u32((data + kReservationUnit - 1) & ~u64(kReservationUnit - 1));
}

void ESampleSet::CopyToAram(EStream* stream, u32 aram, u32 bytes)
{
    // The DMA moves multiples of 32 bytes: the staging buffer has the rounded size and a zeroed tail, so that
    // nothing but the sample's own bytes (and zeros) reaches ARAM.
    const u32 rounded = (bytes + 31) & ~31u;
    u8* staging = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(rounded, 32));
    if (!staging)
        return;
    // A short read is padded from where it stopped: 100 bytes are staged as 128 with at least 28
    // zeros. The rounding stays inside the reservation, whose size is itself a multiple of 32.
    const u32 got = stream->Read(staging, bytes);
    std::memset(staging + got, 0, rounded - got);
    EAramHeap::WriteSync(staging, aram, rounded);
    EHeap::GetMainHeap()->Free(staging);
}

ERSample* ESampleSet::LoadResource(EStream* stream, u32 size, u32 id)
{
    ERSample* sample = new (std::nothrow) ERSample();
    if (!sample)
        return nullptr;
    sample->SetId(id);
    const u32 start = stream ? stream->Tell() : 0;
    const u32 reservation = ReservationFor(size);
    u32 aram = reservation ? AllocAram(reservation) : 0;
    // Destroying purged samples returns their ARAM through ~ERSample, so the allocation is tried
    // again after each round. A round that purges nothing ends the loop, which could otherwise
    // spin forever.
    while (reservation && !aram && GetPurgeCount() > 0) {
        if (PurgeSome() == 0)
            break;
        aram = AllocAram(reservation);
    }
    u8 bytes[EDspAdpcmHeader::kBytes];
    // A non-zero `aram` implies that size exceeds the header's 96 bytes, so the subtractions below
    // cannot wrap.
    if (aram && stream && stream->Read(bytes, sizeof bytes) == sizeof bytes) {
        EReadDspAdpcmHeader(bytes, &sample->header1);
        // An odd count goes up by one, 1001 to 1002, so that the frames end on a whole byte.
        if (sample->header1.nibbleCount & 1)
            ++sample->header1.nibbleCount;
        sample->loop = sample->header1.loop != 0;
        sample->aram1 = aram;
        sample->mSet = this;
        sample->mReservation = reservation;
        // A header claiming more frames than the payload holds copies what the payload has, never more than
        // the reservation.
        u32 bytesToCopy = sample->header1.DataBytes();
        if (bytesToCopy > size - EDspAdpcmHeader::kBytes)
            bytesToCopy = size - EDspAdpcmHeader::kBytes;
        if (bytesToCopy > reservation)
            bytesToCopy = reservation;
        CopyToAram(stream, aram, bytesToCopy);
    } else {
        // mSet is still null on this path, so the destructor will not free the reservation; it has
        // to go back here.
        if (aram)
            FreeAram(aram);
        // No room (or a payload too short for its header): the sample plays the silence block.
        sample->header1 = EDspAdpcmHeader();
        // This address is the mark that IsValid tests for.
        sample->aram1 = EAramHeap::GetBase();
        sample->loop = false;
    }
    // Moves to the payload's end however much was read, so a silent or shortened load leaves the
    // stream where a full one does.
    if (stream)
        stream->Seek(s32(start + size), 0);
    return sample;
}

EResource* ESampleSet::Create(EStream* stream, u32 size, u32 id) { return LoadResource(stream, size, id); }

void ESampleSet::RequestBank(u32 id) { GetAsync(id, nullptr, 0); }

// A resource that is not an ERSample also counts as valid.
bool ESampleSet::IsValid(EResource* resource)
{
    if (!resource)
        return true;
    ERSample* sample = EStorableCast<ERSample>(resource);
    return !sample || sample->aram1 != EAramHeap::GetBase();
}

void ESampleSet::UnloadBank(u32 id)
{
    // One release a reference the bank has now; a release that a queued load takes instead, or that a set
    // not initialised ignores, cannot make the walk run on.
    EResource* bank = FindById(id);
    const u32  references = bank ? bank->GetRefCount() : 0;
    for (u32 i = 0; i < references; ++i)
        Unload(id, false);
}
