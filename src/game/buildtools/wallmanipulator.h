// The wall manipulator of build mode (tool kind 3): draws walls or fences along the grid lines of the lot's
// ground level, draws the four walls of a rectangular room at once, and takes walls or fences away. The
// cursor snaps to tile corners; the player anchors a run with A and stretches it along x, along y or along an
// exact diagonal, or holds the room command (L or R) and stretches a rectangle. Every frame the tool counts the
// segments (one a tile edge) and tells its listener (the build panel), which prices them; a commit changes the
// room manager's wall array, has the lot check the new wall structure and undoes everything when the check
// fails. A segment budget comes with the enter record (-1: no limit).
//
// What it reads and changes of the game goes through `BuildToolWorld`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "interactors/interactor.h"
#include "interactors/interactorutil.h"
#include "buildtools/wallrun.h"
#include "simulator/core/tilelocation.h"

class RoomManager;
class TileWalls;

// The record the build panel hands the wall manipulator when it asks for it.
class WallManipulatorEnterParams : public InteractorEnterParams {
public:
    WallManipulatorEnterParams() : InteractorEnterParams(3, 0) {}

    u32         fence = 0;              // not 0: build fences of the pattern record's pattern
    u32         remove = 0;             // not 0: the remove-only tool
    const u32*  patternRecord = nullptr;   // the fence's record; its fourth word is the pattern
    u32         passThrough = 0;        // copied into every event
    s32         budget = -1;            // segments the family can pay for; -1: no limit
};

// The wall manipulator's event: the build tools' tail (pass-through word, amount, pattern list) with the
// face paints of removed walls and a list that travels empty.
class WallToolEvent : public BuildToolEvent {
public:
    WallToolEvent(s32 kind, u32 user) : BuildToolEvent(kind, user) {}

    std::vector<InteractorUtil::CountedId> paints;
    std::vector<InteractorUtil::CountedId> third;
};

class WallManipulator : public Interactor {
public:
    // Flags.
    static constexpr u32 kAnchored = 0x1;
    static constexpr u32 kSnapNext = 0x2;
    static constexpr u32 kBuilds = 0x4;
    static constexpr u32 kRemoves = 0x8;
    static constexpr u32 kRoomMode = 0x10;
    static constexpr u32 kCommitRequested = 0x20;
    static constexpr u32 kReleaseRequested = 0x40;
    static constexpr u32 kValid = 0x80;
    static constexpr u32 kFenceMode = 0x100;
    static constexpr u32 kRemoveOnly = 0x200;
    static constexpr u32 kStickDeflected = 0x400;
    static constexpr u32 kStickStep = 0x800;
    static constexpr u32 kFinishRequested = 0x1000;

    static constexpr u32 kSoundAnchor = 0x374BDCEA;
    static constexpr u32 kSoundBuild = 0x80E1A9CD;
    static constexpr u32 kSoundRemove = 0x66DEDE72;
    static constexpr u32 kSoundRefused = 0x6E2778B7;
    static constexpr u32 kSoundFinish = 0x64AC15;
    static constexpr u32 kFenceShader = 0x9B0C648D;
    static constexpr u32 kPlainWall = 1;
    static constexpr s32 kIndoorRoomsChecked = 20;   // from this many indoor rooms a removal is not checked

    WallManipulator();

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

    static constexpr u32 kRunEndModel = 0x05072619;
    static constexpr u32 kFreeCursorModel = 0xC29189E2;
    static constexpr u32 kRunCursorModel = 0x153D4C3A;
    static constexpr f32 kStripHeight = 3.0f;
    static constexpr f32 kMarkerBottom = 0.05f;

    // The run is valid and builds: what the cursor visuals draw in the build colour.
    bool  IsValidBuild() const { return (flags & (kValid | kBuilds)) == (kValid | kBuilds); }

    // The segment tests on the room manager's walls (edge 1, 2, 16 or 32 of the tile).
    bool  CanBuildAt(const TileLocation& tile, u32 edge) const;
    bool  ObjectsAllowWall(const TileLocation& tile, u32 edge) const;
    bool  CanAddSegment(const TileLocation& tile, u32 edge) const;
    bool  CanRemoveSegment(const TileLocation& tile, u32 edge) const;
    // Validates the run between two grid points: -1 invalid, 0 a free run, n > 0 the walled segments (the
    // remove-only tool). Sets the segment count.
    s32   ValidateRun(const EVector3& from, const EVector3& to);

    u32   GetFlags() const { return flags; }
    s32   GetRemainingBudget() const { return remaining; }
    s32   GetSegmentCount() const { return segments; }
    s32   GetRunResult() const { return runResult; }
    u32   GetBuildPattern() const { return buildPattern; }
    const f32* GetRunStart() const { return runStart; }
    const std::vector<InteractorUtil::CountedId>& GetPatterns() const { return patterns; }

private:
    using Run = WallToolRun;
    void  RectangleSides(Run sides[4]) const;
    void  UpdateRun();
    s32   CountAddable(const Run& run) const;
    bool  AddSegment(const TileLocation& tile, u32 edge);
    bool  AddRun(const Run& run);
    bool  CommitBuild(const Run* runs, s32 count);
    bool  CommitRemove();
    void  Commit();
    void  Release();
    void  Finish();
    void  ClearHighlights();
    void  Send(s32 kind, s32 amount);
    void  SendChange(s32 kind);
    void  DrawRemovalMarkers(CursorVisuals* visuals);

    u32   flags = 0;
    s32   remaining = -1;
    s32   recordedBudget = -1;
    s32   runResult = 0;
    s32   segments = 0;
    u32   buildPattern = kPlainWall;
    f32   runStart[3] = {0.0f, 0.0f, 0.0f};
    f32   runEnd[3] = {0.0f, 0.0f, 0.0f};
    EVector3 shiftedFrom = {0.0f, 0.0f, 0.0f};   // the run the last frame validated, toward the camera
    EVector3 shiftedTo = {0.0f, 0.0f, 0.0f};
    WallManipulatorEnterParams record;
    std::vector<InteractorUtil::CountedId> patterns;
    std::vector<InteractorUtil::CountedId> paints;
    std::vector<InteractorUtil::CountedId> third;
    std::vector<std::pair<TileLocation, u32>> highlighted;   // wall pieces lit this frame
};

Interactor* MakeWallManipulator();
