// The level's order table: draw records that transparent and sorted pieces queue during a frame, and the
// render context handed to every instance draw and record callback.
//
// A caller fills an `EOrderRecord` (on its stack) and the level copies it into an entry of the shared pool
// "ERLevel OrderTableData": 512 entries taken once from MainHeap; when they are all out, an entry comes from
// the resource heap, and a freed entry goes back where it came from. A record that gets no entry at all is
// dropped (the caller's record is never touched). Entries live until the level draws them, at the latest at
// the end of the frame, except the room records a model keeps for as long as it stays in its room.
//
// Drawing one entry: skipped when its instance's view alpha is 0 and the instance fades (`fadeMode`
// nonzero); otherwise the matrix and the light set are sent to the device when they differ from what the
// context last sent, the device's global alpha is set to the instance's view alpha (1.0 without an
// instance) and the callback runs. A flush sorts the queued entries back to front by their horizontal
// distance from the camera, then higher priority first, then lower object pointer first; draws and frees
// them and sets the global alpha back to 1.0. Application thread only; the pool is global and unlocked.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

class EInstance;
class ERenderDevice;
class EViewCamera;
struct ELightSet;      // the lights of one draw, gathered from the level's light grid
struct ERenderContext;
struct EOrderRecord;

typedef void (*EOrderDrawFn)(ERenderContext* context, EOrderRecord* record);

struct EOrderRecord {
    static constexpr u32 kNoLightSet = 0x1;             // flags: loads no light set (and forgets the last)

    u32              sortKey = 0;                        // key of the sorted list, ascending
    s32              priority = 0;
    const f32*       point = nullptr;                    // x, y, z whose distance from the camera is measured
    const EMatrix4*  matrix = nullptr;                   // the piece's model matrix, or none
    const ELightSet* lightSet = nullptr;
    EOrderDrawFn     callback = nullptr;
    const void*      object = nullptr;                   // last tie-break of the sort
    u32              words[2] = {0, 0};                  // for the callback
    EInstance*       instance = nullptr;                 // whose view alpha is used
    EOrderRecord*    next = nullptr;                     // set by the level
    f32              distance = 0.0f;                    // set by the level
    f32              priorityValue = 0.0f;               // set by the level
    u32              flags = 0;
};

struct ERenderContext {
    static constexpr f32 kScale = 0.03f;

    ERenderContext();
    void ResetCache();                                   // the next entry sends its matrix and lights again
    // Sends the entry's matrix and light set when they differ from the last ones sent.
    void LoadEntryState(const EOrderRecord& entry);

    EMatrix4        matrix;                              // uniform scale 0.03; translation from the camera
    f32             cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    EMatrix4        shadowMatrix;
    f32             shadowDirection[3] = {0.0f, 0.0f, -1.0f};
    ERenderDevice*  device = nullptr;
    EViewCamera*    camera = nullptr;
    u32             inRoomPass = 0;
    u32             renderFinished = 0;
    const EMatrix4* lastMatrix = nullptr;
    const ELightSet* lastLightSet = nullptr;
    const void*     lastPass = nullptr;
    const void*     lastShader = nullptr;
};

namespace EOrderTable {

constexpr u32 kPoolEntries = 512;

// A copy of the record in a pooled entry (next cleared), or null when neither the pool nor the resource
// heap has one.
EOrderRecord* Take(const EOrderRecord& record);
void          Give(EOrderRecord* entry);             // null is ignored
bool          IsPoolEntry(const EOrderRecord* entry);

// Frees every entry of a list and empties it.
void          FreeList(EOrderRecord*& head);
// Draws the entries of a list in list order, leaving them in it.
void          DrawList(ERenderContext* context, EOrderRecord* head);
void          DrawEntry(ERenderContext* context, EOrderRecord* entry);
// Sorts a queue (pushed at its head), draws and frees every entry, empties it and sets the global alpha
// back to 1.0.
void          Flush(ERenderContext* context, EOrderRecord*& queue, u32& count);

// Where an entry comes from when the pool is out: the resource heap (tests replace it to make it fail).
extern void* (*sOverflowAlloc)(u32 size);
extern void  (*sOverflowFree)(void* block);
// Loads a light set into the device; every level installs the light grid's loader when it is made (none:
// light sets are not loaded).
extern void  (*sLoadLightSet)(ERenderDevice* device, const ELightSet* lights);

} // namespace EOrderTable
