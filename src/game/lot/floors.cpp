// The floors of the lot (see floors.h): the floor instance, the build and the unit's tables.
#include "lot/floors.h"

#include <cstring>
#include <new>

#include "containers/e_list.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_shaderpass.h"
#include "lot/floorscan.h"
#include "lot/lotlevel.h"
#include "lot/walllookups.h"
#include "material/e_rshader.h"
#include "memory/e_heap.h"
#include "memory/e_pool.h"
#include "resource/e_resourcesets.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "sdk_os.h"
#include "sdk_ppc.h"
#include "simulator/navigation/roomscorer.h"
#include "text/e_log.h"

namespace {

// Builds floors for the lot's rooms out of scanned floor runs, then lights and draws them.
// CreateFloors makes the pool, loads the shaders and runs the scan, which is given a run list per
// pattern and one per light room; the room list yields a floor's vertex spans, the pattern lists
// its batches. Floors point into the shared record tables behind T(), so DestroyFloors has to run
// before another build resets the cursors. UpdateVertexLighting later rewrites the colours inside
// the blocks that the recorded lists draw from.
constexpr const char* kDataSet = "floortiles";
constexpr const char* kListLabel = "EIFloor::CreateFloors";
constexpr u32 kMaxStrip = 2 * 64 + 2;

// The runs still waiting for a floor; BuildPatternBatch removes each one it builds. The slot holds
// its shader reference until ReleaseFloorShaders.
struct PatternSlot {
    ERShader* shader = nullptr;
    EList     runs;
};

// The cursors mark the first free entry of `runs` and `spans`. Batches and floors keep raw
// pointers into those arrays, so entries may not move while floors are alive. `lightSums` is
// scratch space that each lit floor reuses.
struct Tables {
    PatternSlot      patterns[EIFloor::kPatternSlots];
    EList            rooms[EIFloor::kLightRooms];
    FloorRunGeometry runs[EIFloor::kRunRecords];
    FloorVertexSpan  spans[EIFloor::kSpanRecords];
    f32              lightSums[FloorGeometry::kVertexSide * FloorGeometry::kVertexSide][3];
    EIFloor*         floors[EIFloor::kPoolFloors] = {};
    u32              floorCount = 0;
    EPool            pool;
    void*            poolMemory = nullptr;
    EHeap*           poolHeap = nullptr;
    u32              runCursor = 0;
    u32              spanCursor = 0;
    u32              runsBuilt = 0;
    bool             shadersLoaded = false;
    u32              houseShader = 0;
    u32              (*houseValue)(const char* key) = nullptr;
};

Tables& T()
{
    static Tables tables;
    return tables;
}

constexpr u32 kPoolBlock = (sizeof(EIFloor) + 31) & ~u32(31);
static_assert(kPoolBlock >= EPool::kLinkBytes, "a free floor block holds the pool's tag and link");

u32 PatternCount()
{
    const u32 count = WallLookups::GetFloorPatternCount();
    return count < EIFloor::kPatternSlots ? count : EIFloor::kPatternSlots;
}

bool CreatePool()
{
    Tables& t = T();
    if (t.poolMemory)
        return true;
    EHeap* heap = EHeap::GetMainHeap();
    t.poolMemory = heap ? heap->AllocAligned(kPoolBlock * EIFloor::kPoolFloors, 32) : nullptr;
    if (!t.poolMemory)
        return false;
    // Kept so that FreePool gives the memory back to the heap it came from.
    t.poolHeap = heap;
    t.pool.Init(t.poolMemory, kPoolBlock, EIFloor::kPoolFloors);
    return true;
}

void FreePool()
{
    Tables& t = T();
    if (!t.poolMemory)
        return;
    // The pool is destroyed and rebuilt in place, ready for another Init by CreatePool. Floors
    // live in this memory, so they must be gone first.
    t.pool.~EPool();
    new (&t.pool) EPool();
    t.poolHeap->Free(t.poolMemory);
    t.poolMemory = nullptr;
}

// Modes 1 and 3 of a texture stage read the vertex normals.
bool NeedsNormals(const EShaderPass* pass)
{
    if (!pass)
        return false;
    for (u32 i = 0; i < pass->StagesInUse(); ++i) {
        const u8 mode = pass->Stages[i].TextureCoordinateSource;
        if (mode == 1 || mode == 3)
            return true;
    }
    return false;
}

EShaderPass* PassOf(const ERShader* shader) { return shader ? shader->GetPass() : nullptr; }

bool BothOutdoors(u32 a, u32 b)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    Room* first = scorer ? scorer->FindRoom(s32(a)) : nullptr;
    Room* second = scorer ? scorer->FindRoom(s32(b)) : nullptr;
    return first && second && first->IsOutdoors() && second->IsOutdoors();
}

void LoadFloorShaders(LotLevel* level)
{
    Tables& t = T();
    if (t.shadersLoaded)
        return;
    t.shadersLoaded = true;
    // Has to be set before the loop, since GetPatternShaderId answers pattern 0 from it. Without a
    // source or a level it is 0 and pattern 0 gets no shader.
    t.houseShader = t.houseValue && level ? t.houseValue(level->GetLevelName()) : 0;
    if (WallLookups::GetFloorPatternCount() > EIFloor::kPatternSlots)
        ELog("EIFloor: %u floor patterns; the patterns from %u on get no floor\n",
             WallLookups::GetFloorPatternCount(), EIFloor::kPatternSlots);
    gDatasetSet.LoadByName(kDataSet);
    for (u32 i = 0; i < PatternCount(); ++i) {
        const u32 id = EIFloor::GetPatternShaderId(s32(i));
        // The floor's batches are built from the shaders at once: each load is waited for.
        t.patterns[i].shader = id ? EStorableCast<ERShader>(gShaderSet.GetAndWait(id)) : nullptr;
    }
    gDatasetSet.UnloadByName(kDataSet, true);
}

void ReleaseFloorShaders()
{
    // Batches took their own references, so the shaders they use outlive this. Runs that no floor
    // took are dropped here, which leaves the lists empty for the next scan.
    Tables& t = T();
    t.shadersLoaded = false;
    for (PatternSlot& slot : t.patterns) {
        slot.runs.Clear();
        if (slot.shader)
            slot.shader->Release();
        slot.shader = nullptr;
    }
    for (EList& list : t.rooms)
        list.Clear();
}

void AddMerged(EIFloor* floor, u16 room, bool* stopped)
{
    for (u32 i = 0; i < floor->GetMergedRoomCount(); ++i)
        if (floor->merged[i] == room)
            return;
    if (floor->mergedCount >= EIFloor::kMergedRooms) {
        ELog("EIFloor: room %u merges more than %u rooms; the floors stop here\n", floor->roomId,
             EIFloor::kMergedRooms);
        *stopped = true;
        return;
    }
    floor->merged[floor->mergedCount++] = room;
}

// Builds the geometry of one run into the record and records its strip; false when no memory was left.
bool BuildRunGeometry(const FloorRun& run, bool normals, ERenderDevice* device, FloorRunGeometry& record,
                      f32* box, bool* boxSet)
{
    // On false nothing was recorded and the device was not touched, so the caller can go on with
    // the next run. On true the record holds the block until ReleaseBatches or the caller's
    // failure path frees it.
    const u32 vertices = run.VertexCount();
    if (vertices == 0 || !gRenderer)
        return false;
    const FloorGeometry::Layout layout = FloorGeometry::LayoutFor(vertices, normals);
    u8* block = static_cast<u8*>(gRenderer->AllocModelMemory(layout.size));
    if (!block)
        return false;
    const f32 originX = gLotLevel ? gLotLevel->GetOriginX() : 0.0f;
    const f32 originY = gLotLevel ? gLotLevel->GetOriginY() : 0.0f;
    FloorGeometry::WriteRun(run, originX, originY, normals, block, box, boxSet);
    // The graphics processor reads main memory, not the processor's cache, so the block is flushed
    // before the list refers to it. The list goes on drawing from this block, which is why the
    // block must live as long as the list and why later colour changes need no new list.
    DCFlushRange(block, layout.size);
    record.run = run.Pack();
    record.vertices = vertices;
    record.block = block;
    record.size = layout.size;
    record.normals = normals ? 1 : 0;
    device->DrawStripInPlace(vertices, block + layout.positions, block + layout.uvs, block + layout.colours,
                             normals ? block + layout.normals : nullptr, nullptr, 0);
    return true;
}

// The runs of pattern slot `pattern` that the floor draws, built into one batch. Answers false when the
// build stops.
bool BuildPatternBatch(EIFloor* floor, u32 pattern, f32* box, bool* boxSet)
{
    Tables& t = T();
    PatternSlot& slot = t.patterns[pattern];
    const bool normals = NeedsNormals(PassOf(slot.shader));
    ERenderDevice* device = nullptr;
    u32  taken = 0;
    bool stopped = false;
    for (EListNode* node = slot.runs.head; node && !stopped;) {
        EListNode* next = node->next;
        const FloorRun run = FloorRun::Unpack(u32(node->value));
        // A run holds its room in one byte, hence the mask. Runs of another room are taken when
        // both rooms are outdoors: CreateFloors makes a single outdoor floor, for room 0, and it
        // collects the runs of the other outdoor rooms this way.
        if (run.room != (floor->roomId & 0xFF)) {
            if (!BothOutdoors(run.room, floor->roomId)) {
                node = next;
                continue;
            }
            AddMerged(floor, run.room, &stopped);
            if (stopped)
                break;
        }
        // The device is fetched at the first run that matches, so a pattern absent from this room
        // opens no list.
        if (!device) {
            device = gRenderer ? gRenderer->GetDevice(1) : nullptr;
            if (!device) {
                node = next;
                continue;
            }
            device->SetDebugLabel(kListLabel);
        }
        // A run that can't be built stays in the pattern's list and uses up no record, so the
        // records of a batch lie side by side from runCursor on.
        if (t.runCursor + taken >= EIFloor::kRunRecords ||
            !BuildRunGeometry(run, normals, device, t.runs[t.runCursor + taken], box, boxSet)) {
            node = next;
            continue;
        }
        slot.runs.Remove(node);
        ++taken;
        // The run that reaches the limit is kept: the loop ends, the batch is still made, and the
        // false answer stops the later patterns and rooms.
        if (++t.runsBuilt >= EIFloor::kMaxRunsBuilt) {
            ELog("EIFloor: %u runs built; the floors stop here\n", t.runsBuilt);
            stopped = true;
        }
        node = next;
    }
    if (device) {
        ERenderList* list = gRenderer->ReleaseDevice(device);
        // runCursor moves when a batch was made. Otherwise the records past it are cleared and the
        // next batch uses them again.
        FloorBatch*  batch = taken ? new (std::nothrow) FloorBatch : nullptr;
        if (batch) {
            batch->list = list;
            batch->runCount = taken;
            batch->firstRun = &t.runs[t.runCursor];
            batch->shader = slot.shader;
            if (slot.shader)
                slot.shader->AddRef();
            batch->next = floor->batches;
            floor->batches = batch;
            t.runCursor += taken;
        } else {
            // Nothing to draw (or no memory for the batch): the list and blocks go back at once.
            for (u32 i = 0; i < taken; ++i) {
                gRenderer->FreeModelMemory(t.runs[t.runCursor + i].block);
                t.runs[t.runCursor + i] = FloorRunGeometry();
            }
            gRenderer->DeleteList(list);
        }
    }
    return !stopped;
}

EIFloor* MakeFloor(u32 id, u32 spanCount)
{
    Tables& t = T();
    void* block = t.floorCount < EIFloor::kPoolFloors ? t.pool.Alloc() : nullptr;
    if (!block) {
        ELog("EIFloor: more than %u floors; room %u and the rooms after it get none\n", EIFloor::kPoolFloors, id);
        return nullptr;
    }
    EIFloor* floor = new (block) EIFloor();
    floor->roomId = id;
    floor->spanCount = spanCount;
    // RoomSpans has just written these records at the cursor; moving the cursor claims them. If no
    // floor could be made they stay unclaimed.
    floor->spans = &t.spans[t.spanCursor];
    t.spanCursor += spanCount;
    floor->locateContext = id;
    floor->locate = EIFloor::LocateRoom;
    t.floors[t.floorCount++] = floor;
    return floor;
}

// The vertex spans of room list `id` at the span cursor: the count, 0 with none; false when the build stops.
bool RoomSpans(u32 id, u32* count)
{
    Tables& t = T();
    // BuildVertexSpans needs ascending rows, so the room lists must come from the scan in that
    // order. Runs past kRunRecords are left out. The cursor is not moved here; MakeFloor does
    // that.
    FloorRun runs[EIFloor::kRunRecords];
    u32 n = 0;
    for (EListNode* node = t.rooms[id].head; node && n < EIFloor::kRunRecords; node = node->next)
        runs[n++] = FloorRun::Unpack(u32(node->value));
    bool full = false;
    *count = FloorGeometry::BuildVertexSpans(runs, n, &t.spans[t.spanCursor], EIFloor::kSpanRecords - t.spanCursor,
                                             &full);
    if (full) {
        ELog("EIFloor: more than %u vertex spans; room %u and the rooms after it get no floor\n",
             EIFloor::kSpanRecords, id);
        return false;
    }
    return true;
}

} // namespace

// ---- The instance --------------------------------------------------------------------------------------

EClassRecord EIFloor::sClassRecord;

EStorable* EIFloor::CreateInstance()
{
    // Unlike MakeFloor this enters nothing in the floor table, so FindFloor and DestroyFloors do
    // not know the object. The answer is null while there is no pool.
    void* block = T().poolMemory ? T().pool.Alloc() : nullptr;
    return block ? new (block) EIFloor() : nullptr;
}

EStorable* EIFloor::ConstructInstance(void* memory) { return new (memory) EIFloor(); }

void EIFloor::DestroyInstance(EStorable* object) { static_cast<EIFloor*>(object)->~EIFloor(); }

namespace {
EClassRecord* const sFloorRegistered =
    EClassRecord::Register(&EIFloor::sClassRecord, &EIFloor::CreateInstance, &EIFloor::ConstructInstance,
                           &EIFloor::DestroyInstance, 0, "EIFloor", &EInstance::sClassRecord);
} // namespace

EIFloor::EIFloor()
{
    flags = (flags & ~kModel) | kRoomInstance;
}

EIFloor::~EIFloor()
{
    if (level)
        level->RemoveInstance(this);
    ReleaseBatches();
}

void EIFloor::ReleaseBatches()
{
    while (FloorBatch* batch = batches) {
        batches = batch->next;
        for (u32 i = 0; i < batch->runCount; ++i) {
            FloorRunGeometry& record = batch->firstRun[i];
            if (record.block && gRenderer)
                gRenderer->FreeModelMemory(record.block);
            record = FloorRunGeometry();
        }
        if (batch->list && gRenderer)
            gRenderer->DeleteList(batch->list);
        if (batch->shader)
            batch->shader->Release();
        delete batch;
    }
    spans = nullptr;
    spanCount = 0;
}

void EIFloor::Destroy()
{
    Tables& t = T();
    // The destructor is called by hand because the block came from the pool, not from operator
    // new. A floor constructed elsewhere is destroyed too, but its memory stays with its owner.
    // The object must not be used after this.
    this->~EIFloor();
    if (t.poolMemory && t.pool.Contains(this))
        t.pool.Free(this);
}

s32 EIFloor::IsCulled(const EViewCamera* camera)
{
    return camera && (camera->IsBoxCulled(bounds) & kCulled) ? kCulled : 0;
}

const char* EIFloor::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = 2;
    return "I'm an EIFloor obj";
}

void EIFloor::Draw(ERenderContext* context)
{
    if (context)
        DrawTileBatches(context->device);
}

void EIFloor::DrawTileBatches(ERenderDevice* device)
{
    if (!device)
        return;
    // The lot's origin is already added to the vertex positions, so no transform is wanted.
    device->SetIdentityMatrix();
    for (FloorBatch* batch = batches; batch; batch = batch->next) {
        EShaderPass* pass = PassOf(batch->shader);
        if (pass)
            pass->Apply(device, 0);
        else
            device->SetPassState(nullptr, 0);
        const u8* blend = pass ? pass->Stages[0].BlendEquation : nullptr;
        const bool rainBlend = blend && blend[0] == 1 && blend[1] == 0 && blend[2] == 0 && blend[3] == 0;
        // A first stage whose blend bytes are 1, 0, 0, 0 fades with the rain intensity. The
        // opacity is set for each batch, so a rain value does not carry over to the next one.
        device->SetOpacity(rainBlend && gLotLevel ? gLotLevel->GetRainIntensity() : 1.0f);
        device->DisableStates(8);
        if (batch->list)
            device->CallList(batch->list);
    }
}

void EIFloor::DrawRoomPass(ERenderContext* context)
{
    if (!context || !context->device)
        return;
    ERenderDevice* device = context->device;
    context->ResetCache();
    device->SetIdentityMatrix();
    // One plain state replaces the batches' own shaders; the blend mode goes back to 0 at the end
    // for whatever draws next.
    device->SetPassState(nullptr, 0);
    device->SetBlendMode(2, 0, 0);
    for (FloorBatch* batch = batches; batch; batch = batch->next)
        if (batch->list)
            device->CallList(batch->list);
    device->SetBlendMode(0, 0, 0);
}

void EIFloor::DrawShadow(ERenderContext* context)
{
    if (!context || !context->device)
        return;
    for (FloorBatch* batch = batches; batch; batch = batch->next)
        if (batch->list)
            context->device->CallList(batch->list);
}

void EIFloor::UpdateVertexLighting()
{
    if (!level)
        return;
    Tables& t = T();
    const ELightGrid& grid = level->lightGrid;
    const s32 light = s32(FloorScan::LightRoomOf(u16(roomId)));
    f32 ambient[3] = {0.0f, 0.0f, 0.0f}, sun[3] = {0.0f, 0.0f, 0.0f};
    // A light room the grid has not rebuilt keeps ambient and sun at 0. The floor faces up, so a
    // sun direction with z = -0.8 counts 0.8 and one pointing upward counts nothing.
    if (light < grid.GetRebuiltRooms()) {
        const ELightGrid::RoomLights& record = grid.Room(light);
        const f32 facing = -record.direction[2] > 0.0f ? -record.direction[2] : 0.0f;
        for (u32 c = 0; c < 3; ++c) {
            ambient[c] = record.ambientLight ? record.ambientColour[c] : 0.0f;
            sun[c] = record.directionalLight ? record.directionalColour[c] * facing : 0.0f;
        }
    }
    // The point lights are summed for the vertices of the spans first and the strips look the sums
    // up afterwards, so a vertex shared by several tiles is worked out once. The table is shared
    // between floors: a sum must be zeroed before use, and a strip vertex outside the spans would
    // read what an earlier update left.
    for (u32 s = 0; s < spanCount; ++s) {
        const FloorVertexSpan& span = spans[s];
        for (u32 column = span.first; column <= span.last && column < u32(FloorGeometry::kVertexSide); ++column) {
            if (span.row >= FloorGeometry::kVertexSide)
                break;
            f32* sum = t.lightSums[span.row * FloorGeometry::kVertexSide + column];
            sum[0] = sum[1] = sum[2] = 0.0f;
            const f32 point[3] = {f32(column), f32(span.row), 0.0f};
            const u16* ids = grid.CellLights(point, light);
            for (u32 i = 0; i < 4 && ids[i] != ELightGrid::kNoLight; ++i) {
                if (ids[i] >= ELightGrid::kTableSize)
                    break;
                const ELightEntry& entry = grid.Entry(ids[i]);
                const f32 weight = FloorGeometry::PointLightWeight(entry.position, entry.range, point[0], point[1]);
                for (u32 c = 0; c < 3; ++c)
                    sum[c] += entry.colour[c] * weight;
            }
        }
    }
    u8 rows[kMaxStrip], columns[kMaxStrip];
    for (FloorBatch* batch = batches; batch; batch = batch->next) {
        const EShaderPass* pass = PassOf(batch->shader);
        f32 bias[3], scale[3];
        for (u32 c = 0; c < 3; ++c) {
            const f32 passAmbient = pass ? pass->AmbientColor[c] : 1.0f;
            const f32 passDiffuse = pass ? pass->DiffuseColor[c] : 1.0f;
            // Light of 1.0 comes to 128, so a channel has room for almost twice that. With pass
            // colours of 1, ambient 0.25 and sun 0.5 give a bias of 96, and a point light sum of
            // 0.25 adds 32, making 128.
            bias[c] = 128.0f * (passAmbient * ambient[c] + passDiffuse * sun[c]);
            scale[c] = 128.0f * passDiffuse;
        }
        for (u32 r = 0; r < batch->runCount; ++r) {
            FloorRunGeometry& record = batch->firstRun[r];
            if (!record.block)
                continue;
            const FloorRun run = FloorRun::Unpack(record.run);
            // Replays the order WriteRun used, so v means the same vertex in `rows`, `columns` and
            // the colour array.
            const u32 n = FloorGeometry::StripVertices(run, rows, columns, kMaxStrip);
            const FloorGeometry::Layout layout = FloorGeometry::LayoutFor(record.vertices, record.normals != 0);
            u8* colours = record.block + layout.colours;
            for (u32 v = 0; v < n && v < record.vertices; ++v) {
                const u32 at = u32(rows[v]) * FloorGeometry::kVertexSide + columns[v];
                // A run on row 63 has its far vertices on row 64, past the table; they get the
                // bias alone.
                const f32* sum = at < u32(FloorGeometry::kVertexSide * FloorGeometry::kVertexSide) ? t.lightSums[at]
                                                                                                    : nullptr;
                for (u32 c = 0; c < 3; ++c)
                    colours[4 * v + c] = FloorGeometry::ColourChannel(bias[c], scale[c], sum ? sum[c] : 0.0f);
                colours[4 * v + 3] = 128;
            }
            DCFlushRange(record.block, record.size);
        }
    }
    PPCSync();
}

void EIFloor::LocateRoom(u32 context, s32 mode, s16* floor, s16* room)
{
    (void)mode;
    const u16 id = u16(context);
    *floor = s16(id);
    *room = s16(id);
    // `floor` keeps the id itself while `room` becomes the light room, provided the scorer knows
    // the id; the range test comes before the lookup.
    RoomScorer* scorer = RoomScorer::GetActive();
    if (scorer && id <= RoomScorer::kLastRoomId && scorer->FindRoom(id))
        *room = s16(FloorScan::LightRoomOf(id));
}

// ---- The unit -------------------------------------------------------------------------------------------

void EIFloor::SetHouseValueSource(u32 (*source)(const char* key)) { T().houseValue = source; }

u32 EIFloor::GetPatternShaderId(s32 pattern)
{
    // Pattern 0 takes its id from the house value that LoadFloorShaders read, and that is 0 before
    // the first load.
    return pattern == 0 ? T().houseShader : WallLookups::GetFloorPatternShaderId(pattern);
}

EIFloor* EIFloor::FindFloor(u32 room)
{
    Tables& t = T();
    for (u32 i = 0; i < t.floorCount; ++i)
        if (t.floors[i]->roomId == room)
            return t.floors[i];
    return nullptr;
}

u32 EIFloor::GetFloorCount() { return T().floorCount; }

bool EIFloor::IsPoolCreated() { return T().poolMemory != nullptr; }

bool EIFloor::CanBuildFloors() { return CountRuns() < kRunBudget; }

u32 EIFloor::CountRuns() { return FloorScan::CountRuns(); }

bool EIFloor::IsTileCovered(const TileLocation& tile) { return FloorScan::IsTileCovered(tile); }

void EIFloor::CreateFloors(LotLevel* lotLevel)
{
    Tables& t = T();
    (void)CanBuildFloors();
    if (!CreatePool())
        return;
    ERLevel* target = lotLevel ? lotLevel->GetLevel() : nullptr;
    if (!target)
        return;
    // Starts the tables over. DestroyFloors must have run by now, or a living floor would find its
    // records overwritten.
    t.runCursor = 0;
    t.spanCursor = 0;
    t.runsBuilt = 0;
    LoadFloorShaders(lotLevel);

    FloorScan::Output output;
    for (u32 i = 0; i < kPatternSlots; ++i)
        output.patterns[i] = &t.patterns[i].runs;
    for (u32 i = 0; i < kLightRooms; ++i)
        output.rooms[i] = &t.rooms[i];
    output.patternCount = PatternCount();
    output.grid = &target->lightGrid;
    FloorScan::ScanFloorTiles(output);

    RoomScorer* scorer = RoomScorer::GetActive();
    bool stopped = false;
    if (scorer) {
        scorer->ForEachRoom([&](Room& room) {
            // The callback answers nothing, so `stopped` turns the remaining visits into no-ops.
            // Outdoor rooms other than 0 are skipped, as their runs go to room 0's floor.
            if (stopped || !room.IsUsed() || (room.IsOutdoors() && room.GetId() != 0))
                return;
            const u32 id = room.GetId();
            if (id >= kLightRooms) {
                ELog("EIFloor: room %u is beyond the %u light rooms; it and the rooms after it get no floor\n", id,
                     kLightRooms);
                stopped = true;
                return;
            }
            u32 count = 0;
            if (!RoomSpans(id, &count)) {
                stopped = true;
                return;
            }
            if (count == 0)
                return;
            EIFloor* floor = MakeFloor(id, count);
            if (!floor) {
                stopped = true;
                return;
            }
            f32  box[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            bool boxSet = false;
            for (u32 i = 0; i < PatternCount() && !stopped; ++i) {
                if (!BuildPatternBatch(floor, i, box, &boxSet)) {
                    stopped = true;
                    break;
                }
                // The box grows over the patterns of the floor, so the bounds are set again after
                // each one; boxSet stays false until a first vertex was written.
                if (boxSet) {
                    std::memcpy(floor->box, box, sizeof box);
                    floor->SetBounds(box);
                }
            }
            // Reached after a stop in the pattern loop as well, so a partly built floor still
            // joins the level and its destructor takes it out again.
            target->AddInstance(floor);
        });
    }
    ReleaseFloorShaders();
}

void EIFloor::DestroyFloors()
{
    Tables& t = T();
    // Newest first. The pool goes last, since the floors lie in its memory and Destroy hands each
    // block back to it.
    for (u32 i = t.floorCount; i-- > 0;) {
        EIFloor* floor = t.floors[i];
        t.floors[i] = nullptr;
        floor->Destroy();
    }
    t.floorCount = 0;
    FreePool();
}
