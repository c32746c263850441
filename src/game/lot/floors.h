// The floors of the lot: one `EIFloor` scene instance per room that has floor tiles.
//
// `CreateFloors` turns the ground storey's tiles (floor pattern and room of each tile, diagonal walls that
// split a tile into two triangles) into runs of tiles (lot/floorgeometry.h), builds one triangle strip per
// run, groups the strips of a room by floor pattern into display-list batches and adds each room's floor to
// the lot's level as its room instance. Vertex colours come from the room's ambient and sun light plus the
// point lights the level's light grid assigns to each floor vertex; `PreDraw` recomputes them in place in
// the vertex blocks (the recorded display lists point at the blocks, so no rebuild is needed). Outdoor
// rooms other than room 0 get no floor of their own: room 0's floor draws their runs.
//
// The unit keeps fixed tables, rebuilt by every `CreateFloors`: 72 pattern slots (shader and run list), 40
// room run lists indexed by light room, 650 run geometry records (at most 649 filled per build), 650 vertex
// spans, a pool of 24 floors and the vertex light grid (64 x 64, every corner of the largest lot). At each
// limit (more than 72 patterns, a light room of 40 or more, a 25th floor, a 65th merged room, the 650th
// span, the 649th run) the build stops in order with a line in the log: what was built stays, nothing
// further is added. Floors of one build must be destroyed (`DestroyFloors`) before the next build, which
// reuses the records; the lot level and the game registry do that. Application thread only.
#pragma once

#include "base/e_types.h"
#include "lot/floorgeometry.h"
#include "scene/e_instance.h"

class EList;
class ERenderDevice;
class ERenderList;
class ERLevel;
class ERShader;
class EShaderPass;
class LotLevel;
class TileLocation;

// The geometry of one run: the run, its vertex count and its block of geometry memory.
struct FloorRunGeometry {
    u32 run = 0xFF000000u;   // packed
    u32 vertices = 0;
    u8* block = nullptr;
    u32 size = 0;
    u8  normals = 0;
};

// One display-list batch of a floor: the runs of one pattern.
struct FloorBatch {
    FloorBatch*       next = nullptr;
    ERenderList*      list = nullptr;
    u32               runCount = 0;
    FloorRunGeometry* firstRun = nullptr;
    ERShader*         shader = nullptr;   // referenced
};

class EIFloor : public EInstance {
    E_STORABLE_DECLARE(EIFloor)

public:
    static constexpr u32 kPatternSlots = 72;
    static constexpr u32 kLightRooms = 40;
    static constexpr u32 kRunRecords = 650;
    static constexpr u32 kMaxRunsBuilt = 649;
    static constexpr u32 kSpanRecords = 650;
    static constexpr u32 kPoolFloors = 24;
    static constexpr u32 kMergedRooms = 64;
    static constexpr u32 kRunBudget = 400;      // CanBuildFloors: fewer runs than this
    static constexpr u8  kNoPattern = 255;
    static constexpr u32 kNoFloorKind = 10;     // a pattern record of this kind draws no floor
    static constexpr u16 kCoveringMask = 6;     // definition field 91: an object that covers the floor
    static constexpr s32 kCoveringField = 91;

    EIFloor();
    ~EIFloor() override;

    void        Destroy() override;             // the destructor, then the block back to the floor pool
    void        Update() override {}
    void        PreDraw() override { UpdateVertexLighting(); }
    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    void        DrawRoomPass(ERenderContext* context) override;
    void        DrawShadow(ERenderContext* context) override;
    const char* GetTypeName(s32* kind) const override;

    // Recomputes the vertex colours of every run from the level's light grid and flushes each block.
    void UpdateVertexLighting();
    // Applies each batch's pass (with the rain alpha for a pass that blends as 1, 0, 0, 0) and draws it.
    void DrawTileBatches(ERenderDevice* device);
    u32  GetMergedRoomCount() const { return mergedCount & 0xFFFF; }

    // ---- The unit's operations ---------------------------------------------------------------------------
    static void CreateFloors(LotLevel* level);
    static void DestroyFloors();
    // Whether the lot's tiles as they are need fewer runs than the budget (the floor painter's test).
    static bool CanBuildFloors();
    static u32  CountRuns();
    static u32  GetPatternShaderId(s32 pattern);
    static bool IsTileCovered(const TileLocation& tile);
    // The floor built for a room (null: none) and how many floors exist.
    static EIFloor* FindFloor(u32 room);
    static u32      GetFloorCount();
    static bool     IsPoolCreated();
    // Where the house's default floor shader id comes from (the house data value of the lot level's name);
    // installed by the layer that holds the house data. Null: id 0.
    static void SetHouseValueSource(u32 (*source)(const char* key));

    // The room's locate callback: the room id as floor and room (a found room: its light room).
    static void LocateRoom(u32 context, s32 mode, s16* floor, s16* room);

    // ---- Fields --------------------------------------------------------------------------------------
    u32              roomId = 0;
    u32              mergedCount = 0;
    u16              merged[kMergedRooms] = {};
    FloorBatch*      batches = nullptr;      // newest first
    u32              spanCount = 0;
    FloorVertexSpan* spans = nullptr;
    f32              box[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

private:
    void ReleaseBatches();
};
