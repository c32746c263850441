// Level unloads (see Jot.h and JotUpdate.h): level roots waiting to let their movie go until nothing holds
// the level any more. The list is sized at start-up (parameter word 13; none for 0) and each entry holds a
// reference to its level.
#include "JotUpdate.h"

#include "Jot.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotMemoryPool.h"
#include "movie/JotLoadedFile.h"

namespace jotlevelunloads {

// The flags word of a level root: bits 12 and 13 its unload state, the upper half its level hold count.
constexpr u32 kUnloadShift = 12;
constexpr u32 kUnloadMask = 0x3u << kUnloadShift;
constexpr u32 kHoldShift = 16;

struct PendingUnloads {
    u32      capacity = 0;
    u32      count = 0;
    JotCIH** levels = nullptr;
};
PendingUnloads gPending;
u32            gPasses = 0;

u32 UnloadState(const JotCIH* level) { return (level->Flags() & kUnloadMask) >> kUnloadShift; }

// The level lets its movie go: its record back to linked and the instance data's reference dropped, the
// instance collectable, its instance data torn down.
void Unload(JotCIH* level)
{
    level->SetFlags(level->Flags() & ~kUnloadMask);
    JotCharacterInst* data = level->Data();
    const u32 type = level->GetType();
    if (data && (type == kJotTypeMovie || type == kJotTypeSprite)) {
        auto* timeline = static_cast<JotTimelineInst*>(data);
        if (JotLoadedFile* file = timeline->file) {
            timeline->file = nullptr;
            file->SetState(JotLoadedFile::kLinked);
            file->Release();
        }
    }
    level->SetLockCount(0);
    if (data) {
        data->Finalize();
        data->DestroyGCPointers();
        data->Delete(1);
        level->SetData(nullptr);
    }
    JotRequestCollect();
}

}   // namespace jotlevelunloads

using jotlevelunloads::gPending;

void JotCreatePendingUnloads(u32 capacity)
{
    gPending = jotlevelunloads::PendingUnloads();
    if (capacity == 0)
        return;
    gPending.capacity = capacity;
    gPending.levels = static_cast<JotCIH**>(JotPoolAlloc(capacity * u32(sizeof(JotCIH*))));
    for (u32 i = 0; i < capacity; ++i)
        gPending.levels[i] = nullptr;
}

void JotDestroyPendingUnloads()
{
    // The forced processing at shutdown emptied the list before the full sweep freed the cells.
    if (gPending.levels)
        JotPoolFree(gPending.levels, gPending.capacity * u32(sizeof(JotCIH*)));
    gPending = jotlevelunloads::PendingUnloads();
}

u32 JotPendingUnloadCapacity() { return gPending.capacity; }
u32 JotPendingUnloadCount() { return gPending.count; }

bool JotQueueLevelUnload(JotCIH* level)
{
    if (!level)
        return false;
    for (u32 i = 0; i < gPending.count; ++i)
        if (gPending.levels[i] == level)
            return true;
    if (gPending.count >= gPending.capacity)
        return false;
    level->SetFlags((level->Flags() & ~jotlevelunloads::kUnloadMask) | (1u << jotlevelunloads::kUnloadShift));
    level->AddRef(JOT_HERE);
    gPending.levels[gPending.count++] = level;
    return true;
}

u32 JotLevelUnloadPasses() { return jotlevelunloads::gPasses; }

void JotProcessLevelUnloads(int force)
{
    ++jotlevelunloads::gPasses;
    if (!gPending.levels)
        return;
    for (u32 i = gPending.count; i-- > 0;) {
        if (i >= gPending.count)
            continue;   // entries behind the index went meanwhile
        JotCIH* level = gPending.levels[i];
        const bool held = (level->Flags() >> jotlevelunloads::kHoldShift) != 0;
        if (jotlevelunloads::UnloadState(level) != 1 || (held && !force))
            continue;
        for (u32 j = i + 1; j < gPending.count; ++j)
            gPending.levels[j - 1] = gPending.levels[j];
        gPending.levels[--gPending.count] = nullptr;
        jotlevelunloads::Unload(level);
        level->Release(JOT_HERE);
    }
    // Forced (reset and shutdown, before every cell is swept): nothing may stay listed, whatever its state.
    while (force && gPending.count > 0) {
        JotCIH* level = gPending.levels[--gPending.count];
        gPending.levels[gPending.count] = nullptr;
        level->Release(JOT_HERE);
    }
}
