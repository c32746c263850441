// The lot's wall structure: wall runs built from the tile walls, the wall and fence pieces they own, and the
// per-view cutaway of the faces.
//
// A wall run is a straight (or diagonal) row of consecutive tiles carrying a solid wall on the same edge and
// side; it owns one `EIWallPart` per tile and breaks where a perpendicular wall meets the line. A fence tile
// breaks a run and gets a `FenceRun` of its own holding one `EIFenceWall` (none on edges 1 and 2: the
// neighbour across those edges carries the fence on its edge 4 or 8; a diagonal fence gets one piece, from
// the first side pass). Runs are kept in nine lists by kind:
//   [0] edge 8, [1] edge 4, [2] edge 2, [3] edge 1, [4] edge 16 side 2, [5] edge 16 side 4,
//   [6] edge 32 side 3, [7] edge 32 side 1, [8] fence runs;
// lists 0..7 are grouped by room for the per-room questions of the lot camera.
//
// Each frame, per player view, `UpdateView` sets each face standing, fading or cut away from the shared fade
// volume (wall mode 1 with the active fade tuning enabled), then the rooms' all-opaque and enclosed flags.
// The lot level owns one wall set; a rebuild makes a new one. Application thread only.
//
// Wall editing (lot/walledit.cpp): the build tools and the build meter ask the set whether more walls or
// fences may be built (limits on rooms, runs, wall tiles and fence edges; reaching a limit refuses), how full
// the budget is, how many faces a room's runs have, and take the walls of a run or of one edge out of the
// room manager's tile walls (a door or window standing in a removed wall keeps its tile's wall). A room's
// runs can be highlighted: one translucent four-vertex quad a run, 3.0 high, in front of its faces. After
// any change the caller has the lot level rebuild its walls.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/tilelocation.h"

class EIFenceWall;
class EIWallPart;
class EList;
class TileWalls;
class ERenderDevice;
struct ERenderContext;

// The cutaway's fade constants of one control style.
struct WallFadeTuning {
    WallFadeTuning(const char* name, u32 mode, f32 near, f32 far);
    // `far` is kept at least `near`; the range and its reciprocal follow (a zero range: no reciprocal, and
    // the dynamic cutaway stays off for the record).
    void Recompute();
    bool IsUsable() const { return enabled != 0 && range > 0.0f; }

    const char* name;
    u32 enabled = 1;
    f32 far;
    f32 near;
    f32 cutBelow = 0.05f;
    f32 standAt = 1.0f;
    f32 cutValue = 0.0f;
    f32 volumeWidth = 2.55f;
    f32 volumeLength = 15.0f;
    f32 range = 0.0f;
    f32 invRange = 0.0f;
    u32 mode;

    static WallFadeTuning  sDirectControl;   // "DC Wall Fade Tunning"
    static WallFadeTuning  sClassic;         // "Classic Wall Fade Tunning"
    static WallFadeTuning* sActive;          // chosen by the cutaway region
};

class WallRun {
public:
    WallRun(u32 edge, u32 side, const TileLocation& tile, bool makePiece);
    virtual ~WallRun();
    WallRun(const WallRun&) = delete;
    WallRun& operator=(const WallRun&) = delete;

    virtual u32 GetAllOpaque(s32 view) const { return allOpaque[view & 1]; }
    virtual u32 ComputeAllOpaque(s32 view);
    void        Extend(TileWalls& walls, const TileLocation& tile);

    TileLocation             start;
    TileLocation             end;
    std::vector<EIWallPart*> pieces;
    u32                      edge;
    u32                      side;
    u16                      room = 0;
    u32                      allOpaque[2] = {0, 0};

protected:
    WallRun() : edge(0), side(0) {}
};

class FenceRun : public WallRun {
public:
    FenceRun(u32 edge, const TileLocation& tile, u32 pattern);
    ~FenceRun() override;

    u32 GetAllOpaque(s32 view) const override { (void)view; return 0; }
    u32 ComputeAllOpaque(s32 view) override { return allOpaque[view & 1]; }

    EIFenceWall* fence = nullptr;
};

struct WallRoomState {
    u32 allOpaque[2] = {0, 0};
    u32 enclosed[2] = {0, 0};
};

class WallSet {
public:
    static constexpr u32 kLists = 9;
    static constexpr u32 kFenceList = 8;

    WallSet() = default;
    ~WallSet();
    WallSet(const WallSet&) = delete;
    WallSet& operator=(const WallSet&) = delete;

    void Build();                         // runs and pieces from the room manager's walls, then the mode
    void ApplyWallMode(u32 mode);         // 0, 1: every face standing; otherwise cut away (active view)
    void UpdateView(s32 view);
    u32  GetRoomAllOpaque(u16 room, s32 view) const;
    u32  GetRoomEnclosed(u16 room, s32 view) const;
    EIWallPart* FindPiece(u32 edge, const TileLocation& tile) const;
    // The level's wall hook: the projected shadows of the listed pieces.
    static void DrawWallShadows(EList* walls, const f32* direction, ERenderContext* context);
    // Whether the view being drawn has a lot camera (installed by the game registry; none: no camera).
    static void SetCameraSource(bool (*hasCamera)());

    // ---- Wall editing ----
    static constexpr u32 kRoomIdLimit = 40;      // the highest indoor room id must stay below
    static constexpr u32 kRoomLimit = 20;        // indoor rooms
    static constexpr u32 kRunLimit = 500;        // wall runs of a counting build
    static constexpr u32 kTileLimit = 1000;      // wall tiles of a counting build
    static constexpr u32 kFenceEdgeLimit = 100;  // fence edges on the lot's inner tiles
    static constexpr f32 kHighlightHeight = 3.0f;

    // Rebuilds the rooms, then 1 when every limit holds: the room limits always, then for walls (fences 0)
    // a counting build of the runs and tiles, for fences the fence edges.
    u32  CanBuild(u32 fences);
    // The budget meter: the largest of tiles / 1000 and runs / 500 of the last build, highest indoor room
    // id / 39 and indoor rooms / 20 (`roomCount`, may be null, receives the room count).
    static f32 BuildMeter(u32* roomCount);
    static f32 FenceMeter();                     // live fence pieces / 100
    u32  CountRoomPieces(u16 room) const;        // the faces of the room's runs
    // Highlights the room's runs on the device; the number of wall segments drawn. `parameter` is the
    // tool's word, kept for it.
    u32  DrawRoomHighlight(ERenderDevice* device, u16 room, u32 parameter) const;
    static u32 DrawRunHighlight(const WallRun& run, ERenderDevice* device);
    // The ends of a run's face at floor height, from the world points of its first and last tiles.
    static void WallSegmentEnds(u32 edge, u32 side, f32 a[3], f32 b[3]);
    // Takes the walls of the first run on `edge` holding both tiles out of the tile walls; false: no run.
    bool RemoveWallsBetween(u32 edge, const TileLocation& p, const TileLocation& q);
    // Takes the run's edge off each of its tiles; the id of a door or window that kept its wall, or 0.
    static u32 RemoveRunWalls(const WallRun& run);
    // Takes `edge` off the tile whose walls the caller read; the id of a door or window that keeps the
    // wall, or 0.
    static u32 RemoveWallEdge(const TileLocation& tile, TileWalls& walls, u32 edge);
    // The door or window on the tile whose blocked sides cover `edge`; its type id in `id`.
    static bool FindOpeningObject(const TileLocation& tile, u32 edge, u32* id);
    // The highest indoor room id and the indoor room count of the room scorer's rooms.
    static void CountIndoorRooms(u32* highest, u32* count);
    static u32  CountFenceEdges();

    const std::vector<WallRun*>& GetRuns(u32 list) const { return mRuns[list]; }
    const std::map<u16, std::vector<WallRun*>>& GetRoomRuns() const { return mRoomRuns; }
    u32  GetViewUpdates() const { return mViewUpdates; }   // UpdateView calls since the set was made

    // The run and wall-tile counts of the last build (the build limits and meter read them).
    static inline u32 sRunCount = 0;
    static inline u32 sTileCount = 0;

private:
    struct Counters {
        u32 runs = 0;
        u32 tiles = 0;
    };
    void BuildStraightRuns(bool alongY, bool build, Counters& counters);
    void BuildDiagonalRuns(bool build, Counters& counters);
    void StepRun(u32 list, WallRun*& current, const TileLocation& tile, u32 edge, u32 side, TileWalls& walls,
                 u32 orientation, Counters& counters, bool build);
    void GroupRunsByRoom();
    void UpdateRoomOpacity(s32 view);
    void UpdateRoomEnclosure(s32 view);

    std::vector<WallRun*>                   mRuns[kLists];
    std::map<u16, std::vector<WallRun*>>    mRoomRuns;
    std::map<u16, WallRoomState>            mRoomState;
    u32                                     mViewUpdates = 0;
};
