// The floor painter of build mode (tool kind 5): puts floor patterns on the tiles of the lot's ground level
// or takes them off. The player moves a tile-sized cursor (a tap of the stick moves it one tile, held it moves
// freely), anchors a rectangle with A and stretches it, or holds the room command (L or R) to select the whole
// room under the cursor, and commits with A. Every frame the tool tells its listener (the build panel) how
// many tiles the selection counts, which the listener prices; a commit changes the room manager's floor
// array (and, on tiles a diagonal wall splits, the half floors kept in the wall cells), checks that the lot's
// floor can still be built and reports what it replaced or removed. A change the check refuses is undone
// completely, floors and walls alike. Prices and funds are the listener's.
//
// What it reads and changes of the game goes through `BuildToolWorld`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactor.h"
#include "interactors/interactorutil.h"
#include "simulator/core/tilelocation.h"

class TileWalls;

// Where the floor painter's cursor draws while a rectangle is anchored: the anchor's model and the cursor's
// model (0.1 above the ground, moved an eighth of a tile along x and y away from the other end, both turned
// the same way) and the dragged quad (corners in strip order, 0.05 above the ground, one texture repeat a
// tile).
struct FloorCursorLayout {
    f32 anchorModel[3] = {0.0f, 0.0f, 0.0f};
    f32 cursorModel[3] = {0.0f, 0.0f, 0.0f};
    f32 turn = 0.0f;
    CursorVertex quad[4] = {};
};

// The record the build panel hands the floor painter when it asks for it.
class FloorPainterEnterParams : public InteractorEnterParams {
public:
    FloorPainterEnterParams() : InteractorEnterParams(5, 0) {}

    u32 pattern = 0;                                   // the selected floor pattern
    s32 tileBudget = -1;                               // tiles the family can pay for
    std::vector<InteractorUtil::CountedId>* results = nullptr;   // null: the tool's own list
    u32 paint = 1;                                     // not 0: paint mode; 0: erase mode
};

class FloorPainter : public Interactor {
public:
    // Flags.
    static constexpr u8 kAnchored = 1;
    static constexpr u8 kRoomSelection = 2;
    static constexpr u8 kPaintAnchor = 4;
    static constexpr u8 kEraseAnchor = 8;
    static constexpr u8 kCommitTried = 16;
    static constexpr u8 kInvalid = 32;
    static constexpr u8 kStickDeflected = 64;
    static constexpr u8 kStickStep = 128;

    static constexpr u32 kSoundAnchor = 0x374BDCEA;
    static constexpr u32 kSoundPaint = 0x80E1A9CD;
    static constexpr u32 kSoundErase = 0x66DEDE72;
    static constexpr u32 kSoundRefused = 0x6E2778B7;
    static constexpr u32 kSoundFinish = 0x64AC15;
    static constexpr u8  kPaintableMask = 33;      // tile flags 1 (interior) and 32 (not buildable)

    FloorPainter();

    void  AttachVisuals() override;
    void  DetachVisuals() override;
    void  Enter(const InteractorEnterParams& params) override;
    void  Exit() override;
    void  Update(f32 dt) override;
    void  OnCommandPressed(s32 command, f32 value) override;
    void  OnCommandReleased(s32 command) override;
    void  OnAnalog(s32 command, f32 value) override;
    void  QueueVisuals(CursorVisuals* visuals) override;
    void  DrawVisuals(CursorVisuals* visuals) override;

    static constexpr u32 kAnchorModel = 0xF01FADBC;
    static constexpr u32 kCursorModel = 0x01950A92;
    static constexpr f32 kModelHeight = 0.1f;
    static constexpr f32 kModelShift = 0.125f;
    static constexpr f32 kQuadHeight = 0.05f;
    // The anchored layout with the lot's origin offset; false when nothing is anchored.
    bool  LayoutCursor(f32 originX, f32 originY, FloorCursorLayout* out) const;

    // A tile takes the pattern: its flags masked with 33 are 1 and, for a pattern other than 0, every object
    // on it lets a floor be laid under it.
    bool  CanPaintTile(const TileLocation& tile, u32 pattern) const;
    // The tiles the selection would change and whether it may be committed.
    bool  CountSelection(s32* count) const;

    u8    GetFlags() const { return flags; }
    bool  IsPaintMode() const { return record.paint != 0; }
    bool  IsEraseMode() const { return record.paint == 0; }
    const f32* GetAnchor() const { return anchor; }
    s32   GetRemainingBudget() const { return remaining; }
    const std::vector<InteractorUtil::CountedId>& GetResults() const { return *Results(); }

private:
    // The tiles of the selection: the rectangle from the anchor to the snapped cursor, or the room under the
    // snapped cursor during the room selection.
    void  SelectionTiles(std::vector<TileLocation>* out) const;
    bool  RoomUnderCursor(std::vector<TileLocation>* out) const;
    void  RectangleTiles(std::vector<TileLocation>* out) const;
    s32   CountChanges(const std::vector<TileLocation>& tiles) const;
    void  PaintAction();
    void  EraseAction();
    // The commit procedure: the change on a snapshot of both arrays, then the floor check.
    s32   Commit(bool room, bool erase);
    s32   PaintTiles(const std::vector<TileLocation>& tiles, bool room);
    void  EraseTiles(const std::vector<TileLocation>& tiles);
    bool  PaintHalf(TileWalls* walls, u32 side);
    void  Count(u32 pattern);
    void  AppendCounters();
    void  Send(s32 kind, s32 amount);
    void  AppendBudgetEntry();
    static void TileQuad(f32 x0, f32 y0, f32 x1, f32 y1, f32 height, CursorVertex out[4]);
    std::vector<InteractorUtil::CountedId>* Results() const { return record.results ? record.results : &own; }

    u8    flags = 0;
    f32   anchor[3] = {0.0f, 0.0f, 0.0f};
    s32   remaining = 0;
    FloorPainterEnterParams record;
    mutable std::vector<InteractorUtil::CountedId> own;
    std::vector<s32> counters;                     // one a floor pattern
};

Interactor* MakeFloorPainter();
