// The level's order table: its entry pool, the single-entry draw and the sorted flush (see
// scene/e_ordertable.h).
#include "scene/e_ordertable.h"

#include <algorithm>
#include <new>

#include "graphics/e_renderdevice.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "scene/e_instance.h"

namespace {

// Stores draw entries, sorts them by distance and draws them. Entries come from a fixed pool, or
// from the overflow hooks once it has no block to give, and Give returns each to where it came
// from. Flush takes over a queue, draws its entries through DrawEntry and then frees them all. The
// render context remembers the last matrix and light set by address, so entries sharing them do
// not load them twice in a row.
void* ResourceHeapAlloc(u32 size) { return EHeap::GetResourceHeap()->AllocAligned(size, 16); }
void  ResourceHeapFree(void* block) { EHeap::GetResourceHeap()->Free(block); }

// The pool's memory is taken from MainHeap on first use (pool links are console addresses, so the blocks
// must be console memory) and kept for the whole run.
static_assert(sizeof(EOrderRecord) >= EPool::kLinkBytes, "a free entry holds the pool's tag and link");

EPool* Pool()
{
    // The pool object lives in static storage and is built in place, so it is not destroyed at
    // exit. If the memory request fails, pool stays null and the next call tries again.
    alignas(EPool) static unsigned char storage[sizeof(EPool)];
    static EPool* pool = nullptr;
    if (!pool) {
        void* memory = EHeap::GetMainHeap()->AllocAligned(sizeof(EOrderRecord) * EOrderTable::kPoolEntries, 16);
        if (!memory)
            return nullptr;
        pool = new (storage) EPool("ERLevel OrderTableData", memory, sizeof(EOrderRecord), EOrderTable::kPoolEntries);
    }
    return pool;
}

struct SortItem {
    EOrderRecord* entry;
    f32 distance;
    f32 priority;
};

} // namespace

namespace EOrderTable {

// Replace the two overflow hooks together, and only while no overflow entry is alive: a block must
// go back through the function that matches its allocation.
void* (*sOverflowAlloc)(u32 size) = ResourceHeapAlloc;
void  (*sOverflowFree)(void* block) = ResourceHeapFree;
void  (*sLoadLightSet)(ERenderDevice* device, const ELightSet* lights) = nullptr;

// Returns a copy that the caller must hand back with Give, or null when both the pool and the
// overflow hook fail. The link is cleared so the copy does not stay tied to the source's list.
EOrderRecord* Take(const EOrderRecord& record)
{
    EPool* pool = Pool();
    void* block = pool ? pool->Alloc() : nullptr;
    if (!block)
        block = sOverflowAlloc(sizeof(EOrderRecord));
    if (!block)
        return nullptr;
    EOrderRecord* entry = new (block) EOrderRecord(record);
    entry->next = nullptr;
    return entry;
}

bool IsPoolEntry(const EOrderRecord* entry)
{
    EPool* pool = Pool();
    return pool && entry && pool->Contains(entry);
}

void Give(EOrderRecord* entry)
{
    if (!entry)
        return;
    if (IsPoolEntry(entry))
        Pool()->Free(entry);
    else
        sOverflowFree(entry);
}

void FreeList(EOrderRecord*& head)
{
    while (EOrderRecord* entry = head) {
        // The next pointer must be read before Give, because a freed pool block is reused for the
        // pool's own link.
        head = entry->next;
        Give(entry);
    }
}

// An invisible instance is skipped only when its fadeMode is set; with fadeMode 0 the callback
// runs even at alpha 0. State is loaded before the callback, which draws with it.
void DrawEntry(ERenderContext* context, EOrderRecord* entry)
{
    const EInstance* instance = entry->instance;
    const f32 alpha = instance ? instance->GetViewAlpha() : 1.0f;
    if (instance && alpha == 0.0f && instance->fadeMode != 0)
        return;
    context->LoadEntryState(*entry);
    if (context->device)
        context->device->SetOpacity(alpha);
    if (entry->callback)
        entry->callback(context, entry);
}

void DrawList(ERenderContext* context, EOrderRecord* head)
{
    for (EOrderRecord* entry = head; entry; entry = entry->next)
        DrawEntry(context, entry);
}

void Flush(ERenderContext* context, EOrderRecord*& queue, u32& count)
{
    EOrderRecord* head = queue;
    // The queue is detached before drawing, so entries that a callback adds start a new list and
    // are neither drawn nor freed by this flush.
    queue = nullptr;
    const u32 queued = count;
    count = 0;
    if (!head)
        return;
    SortItem* items = queued ? static_cast<SortItem*>(EHeap::GetMainHeap()->AllocAligned(
                                   u32(sizeof(SortItem)) * queued, 16))
                             : nullptr;
    if (items) {
        u32 n = 0;
        // The bound on n keeps the writes inside the array if the list is longer than the count
        // says.
        for (EOrderRecord* entry = head; entry && n < queued; entry = entry->next)
            items[n++] = {entry, entry->distance, entry->priorityValue};
        // Back to front; equal distances: higher priority first; then the lower object pointer.
        std::sort(items, items + n, [](const SortItem& a, const SortItem& b) {
            if (a.distance != b.distance)
                return a.distance > b.distance;
            if (a.priority != b.priority)
                return a.priority > b.priority;
            return reinterpret_cast<uintptr_t>(a.entry->object) < reinterpret_cast<uintptr_t>(b.entry->object);
        });
        for (u32 i = 0; i < n; ++i)
            DrawEntry(context, items[i].entry);
        EHeap::GetMainHeap()->Free(items);
    } else {
        // Without memory for the sort the entries still draw, in the order they were queued.
        EOrderRecord* reversed = nullptr;
        // The newest entry is at the head, so the links are turned round to get queue order. Head
        // must then follow the new list so that FreeList reaches every entry.
        while (EOrderRecord* entry = head) {
            head = entry->next;
            entry->next = reversed;
            reversed = entry;
        }
        head = reversed;
        DrawList(context, head);
    }
    FreeList(head);
    // DrawEntry leaves the last entry's alpha on the device, which would otherwise carry over to
    // later drawing.
    if (context->device)
        context->device->SetOpacity(1.0f);
}

} // namespace EOrderTable

ERenderContext::ERenderContext()
{
    EMatrix4::SetIdentity(matrix);
    matrix.m[0] = matrix.m[5] = matrix.m[10] = kScale;
    EMatrix4::SetIdentity(shadowMatrix);
}

// Call this when the device state or the contents behind a remembered pointer may have changed;
// LoadEntryState compares addresses only and would skip the load.
void ERenderContext::ResetCache()
{
    lastMatrix = nullptr;
    lastLightSet = nullptr;
    lastPass = nullptr;
    lastShader = nullptr;
}

void ERenderContext::LoadEntryState(const EOrderRecord& entry)
{
    // An entry without a matrix keeps whichever one was loaded last.
    if (entry.matrix && entry.matrix != lastMatrix) {
        lastMatrix = entry.matrix;
        if (device)
            device->SetWorldMatrix(entry.matrix);
    }
    // Sends nothing to the device, but forgets the remembered set. If the next entry uses the same
    // set as the one before, it is loaded again.
    if (entry.flags & EOrderRecord::kNoLightSet) {
        lastLightSet = nullptr;
    } else if (entry.lightSet && entry.lightSet != lastLightSet) {
        lastLightSet = entry.lightSet;
        if (device && EOrderTable::sLoadLightSet)
            EOrderTable::sLoadLightSet(device, entry.lightSet);
    }
}
