// The wall painter of build mode (tool kind 4): puts a wall covering (a paint) on the side of a run of walls
// that faces the camera, or on every inner wall face of the room under the cursor, or takes coverings off
// (sell mode). Like the wall manipulator it works on grid points: the player anchors a run with A and
// stretches it along x, y or an exact diagonal, or holds the room command (L or R) over a room. Every frame
// it tells its listener (the build panel) how many faces the selection concerns; a commit writes the face
// paints into the room manager's wall records. Paint mode is limited by a face budget from the enter record
// (-1: no limit).
//
// What it reads and changes of the game goes through `BuildToolWorld`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "buildtools/wallrun.h"
#include "interactors/interactor.h"
#include "interactors/interactorutil.h"

class TileWalls;

// The record the build panel hands the wall painter when it asks for it.
class WallPainterEnterParams : public InteractorEnterParams {
public:
    WallPainterEnterParams() : InteractorEnterParams(4, 0) {}

    u32 sell = 0;           // 1: sell mode (coverings come off), otherwise paint mode
    u32 covering = 0;       // the selected covering's paint id (its place in the wall set; 0: none)
    u32 passThrough = 0;    // copied into every event
    s32 budget = -1;        // faces the family can pay for; -1: no limit
};

class WallPainter : public Interactor {
public:
    // Mode flags (the build-tool state).
    static constexpr u32 kAnchored = 0x1;
    static constexpr u32 kSnapNext = 0x2;
    static constexpr u32 kPaintMode = 0x4;
    static constexpr u32 kSellMode = 0x8;
    static constexpr u32 kRoomPreview = 0x10;
    static constexpr u32 kFinalizeRequested = 0x20;
    static constexpr u32 kExitRequested = 0x40;
    static constexpr u32 kValid = 0x80;
    static constexpr u32 kStickDeflected = 0x100;
    static constexpr u32 kStickStep = 0x200;
    static constexpr u32 kSwapRequested = 0x2000;

    static constexpr u32 kSoundAnchor = 0x374BDCEA;
    static constexpr u32 kSoundPaint = 0x80E1A9CD;
    static constexpr u32 kSoundSell = 0x66DEDE72;
    static constexpr u32 kSoundRefused = 0x6E2778B7;
    static constexpr u32 kSoundSwap = 0x64AC15;
    static constexpr f32 kQuarterTurn = 1.5707964f;

    WallPainter();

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

    static constexpr u32 kRunEndModel = 0xD5D17E48;
    static constexpr u32 kFreeCursorModel = 0xC167C449;
    static constexpr u32 kRunCursorModel = 0x6591A8D0;
    static constexpr f32 kStripHeight = 3.5f;
    static constexpr f32 kPreviewBottom = 0.05f;
    static constexpr f32 kPreviewTop = 3.0f;

    u32   GetFlags() const { return flags; }
    s32   GetRemainingBudget() const { return remaining; }
    s32   GetFaceCount() const { return faceCount; }
    f32   GetCursorAngle() const { return cursorAngle; }
    const f32* GetAnchor() const { return anchor; }
    // The last state-machine text (what the tool's diagnostic print was handed); empty before any.
    const char* GetTrace() const { return trace; }
    bool  IsSellMode() const { return (flags & kSellMode) != 0; }

private:
    // The faces a run paints: its tiles and edge moved to the camera's side, and the face of a diagonal.
    struct RunFaces {
        WallToolRun run;
        s32 face = 0;
    };
    bool  RunFacesNow(RunFaces* out) const;
    // Calls fn(tile, walls, edge, side) for every face of the room's walls that the room sees.
    template <typename Fn> bool VisitRoomFaces(Fn&& fn);
    void  UpdateSide();
    void  CountFaces();
    void  CountRoomFaces();
    void  CountRunFaces();
    void  Finalize();
    bool  PaintRun(u32 paint);
    bool  PaintRoom();
    void  ExitRequest();
    void  SwapTool();
    void  Trace(const char* text) { trace = text; }
    void  Send(s32 kind, s32 amount);
    void  SendChange(s32 kind);
    u16   RoomUnderCursor() const;
    void  DrawRunPreview(CursorVisuals* visuals);

    f32   cursorAngle = 0.0f;
    u32   flags = 0;
    u32   covering = 0;
    s32   remaining = -1;
    s32   recordedBudget = -1;
    s32   faceCount = 0;
    f32   anchor[3] = {0.0f, 0.0f, 0.0f};
    std::vector<InteractorUtil::CountedId> preview;
    WallPainterEnterParams record;
    const char* trace = "";
};

Interactor* MakeWallPainter();
