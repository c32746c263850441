// The collector (see JotCollector.h).
#include "JotCollector.h"

#include <cstring>

#include "JotAnimation.h"
#include "JotMemoryPool.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"

// Reclaims script values by mark and sweep over the cells of the value pool. Locked values and the
// player's roots are marked first, and an explicit work stack carries the marking on to what they
// reference. Unmarked values are then finalized in one pass and deleted in another, while
// survivors lose their mark. JotCollectAll skips the marking and destroys every cell. This pointer
// names the marking routine while the mark phase runs and gets its earlier value back afterwards.
JotMarkFunction gJotMarkFunction = nullptr;

namespace {

// Values marked whose MarkGCPointers has not run yet. Its array comes from the general pool, doubles when
// full and goes back at the end of each collection.
struct JotMarkWork {
    JotValue** items = nullptr;
    u32        count = 0;
    u32        capacity = 0;
    u32        highWater = 0;
};
JotMarkWork gJotMarkWork;

constexpr u32 kJotMarkWorkFirst = 64;

void JotMarkPush(JotValue* value)
{
    JotMarkWork& w = gJotMarkWork;
    if (w.count == w.capacity) {
        const u32 capacity = w.capacity ? w.capacity * 2 : kJotMarkWorkFirst;
        JotValue** items = static_cast<JotValue**>(JotPoolAlloc(capacity * u32(sizeof(JotValue*))));
        if (w.items) {
            std::memcpy(items, w.items, w.count * sizeof(JotValue*));
            JotPoolFree(w.items, w.capacity * u32(sizeof(JotValue*)));
        }
        w.items = items;
        w.capacity = capacity;
    }
    w.items[w.count++] = value;
    if (w.count > w.highWater)
        w.highWater = w.count;
}

void JotMarkDrain()
{
    JotMarkWork& w = gJotMarkWork;
    // The count drops before the call, so a push made by MarkGCPointers may reuse the slot or move
    // the array. Pending values wait here instead of recursing, which spares the native stack on
    // long chains.
    while (w.count > 0)
        w.items[--w.count]->MarkGCPointers();
}

void JotMarkWorkRelease()
{
    JotMarkWork& w = gJotMarkWork;
    if (w.items)
        JotPoolFree(w.items, w.capacity * u32(sizeof(JotValue*)));
    w.items = nullptr;
    w.count = 0;
    w.capacity = 0;
}

JotValue* JotCellValue(void* cell) { return static_cast<JotValue*>(cell); }

void JotFlushTemporaries()
{
    if (gJotTempList)
        gJotTempList->Flush();
}

void JotFlushFreeLists()
{
    JotPrimitive::FlushFreeLists();
    JotString::FlushFreeList();
}

} // namespace

void JotMarkValue(JotValue*, JotValue* value, const char*)
{
    // Marking before the push queues a shared value once and lets a cycle come to an end.
    if (value->IsMarked())
        return;
    value->SetMark(true);
    JotMarkPush(value);
}

void JotMarkPlayerRoots()
{
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->MarkGCPointers();
    if (JotNativeHash* classes = JotGetRegisteredClasses())
        classes->Mark(nullptr);
    JotScriptFunctionBase::MarkStaticData();
}

u32 JotMarkStackHighWater() { return gJotMarkWork.highWater; }

void JotCollectGarbage()
{
    if (!gJotValuePool)
        return;
    JotFlushTemporaries();

    const JotMarkFunction previous = gJotMarkFunction;
    gJotMarkFunction = JotMarkValue;
    gJotMarkWork.highWater = 0;
    for (void* cell = gJotValuePool->FirstCell(); cell; cell = gJotValuePool->NextCell(cell)) {
        JotValue* value = JotCellValue(cell);
        // A non-zero lock count makes a value a root; one already reached from an earlier root is
        // skipped.
        if (value->GetLockCount() != 0 && !value->IsMarked()) {
            value->SetMark(true);
            value->MarkGCPointers();
            JotMarkDrain();
        }
    }
    JotMarkPlayerRoots();
    JotMarkDrain();
    gJotMarkFunction = previous;
    JotMarkWorkRelease();

    const bool sweeping = gJotSweepInProgress;
    // EndList reads this flag together with the head's mark, so marks must stay intact during this
    // pass. No cell is deleted yet either, since a finalizer may look at another dying value.
    gJotSweepInProgress = true;
    for (void* cell = gJotValuePool->FirstCell(); cell; cell = gJotValuePool->NextCell(cell)) {
        JotValue* value = JotCellValue(cell);
        if (!value->IsMarked()) {
            value->Finalize();
            value->DestroyGCPointers();
        }
    }
    gJotSweepInProgress = sweeping;

    for (void* cell = gJotValuePool->FirstCell(); cell;) {
        // The successor is read before Delete can give the cell back.
        void* next = gJotValuePool->NextCell(cell);
        JotValue* value = JotCellValue(cell);
        if (!value->IsMarked())
            value->Delete();
        else
            value->SetMark(false);
        cell = next;
    }

    JotFlushTemporaries();
    JotFlushFreeLists();
}

void JotCollectAll()
{
    if (!gJotValuePool)
        return;
    JotFlushTemporaries();
    const bool sweeping = gJotSweepInProgress;
    gJotSweepInProgress = true;
    // Neither marks nor lock counts are consulted: a value locked three times goes too.
    for (void* cell = gJotValuePool->FirstCell(); cell; cell = gJotValuePool->NextCell(cell)) {
        JotValue* value = JotCellValue(cell);
        value->Finalize();
        value->DestroyGCPointers();
    }
    gJotSweepInProgress = sweeping;
    JotFlushTemporaries();
    for (void* cell = gJotValuePool->FirstCell(); cell;) {
        void* next = gJotValuePool->NextCell(cell);
        JotCellValue(cell)->Delete();
        cell = next;
    }
    JotFlushTemporaries();
    JotFlushFreeLists();
}
