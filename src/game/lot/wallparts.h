// Wall and fence pieces: the scene instances that show the lot's walls, one per wall face per tile edge.
//
// `EIWallPart` is one face of a wall on one tile edge. It shows the piece model chosen for its place
// (lot/wallselection.h), the paint of its side on parts 0 and 1, separates two rooms and keeps a draw state per
// player view: 27 standing (parts 0, 1, 3, 4), 21 cut away (parts 0, 2, 4), 31 fading (all five, through the
// level's order table at alphas that follow the fade), 255 until first set (all five, drawn at once). The
// five parts are the groups of the model's first sub-model record that name the part shader ids below.
// `EIFenceWall` is a see-through fence on one tile edge: no sides, no paint, no parts.
//
// Model space: the face's tile centre is the origin. World axes swap the tile axes: the centre of tile
// (x, y) lies at world (y + origin y, x + origin x), origins from the lot level (0.5 without one); z is up.
// Pieces are created and owned by the wall runs (lot/walls.h) and add themselves to the lot's engine level;
// their destructors take them out. `sFenceCount` counts the live fence pieces. Application thread only.
#pragma once

#include "base/e_types.h"
#include "scene/e_istaticmodel.h"
#include "simulator/core/tilelocation.h"

class ERShader;
class TileWalls;

class EIWallPart : public EIStaticModel {
    E_STORABLE_DECLARE(EIWallPart)

public:
    static constexpr u32 kParts = 5;
    static constexpr u32 kStanding = 27;
    static constexpr u32 kCutAway = 21;
    static constexpr u32 kFading = 31;
    static constexpr u32 kUnset = 255;
    static constexpr u32 kPartIds[kParts] = {0xC26D593A, 0x2B7EF272, 0x0906522F, 0xC9191F0B, 0xA14B735D};

    EIWallPart();   // the shared base set-up: no model, no place
    // A wall face; `walls` is the caller's copy of the tile's walls (selection may mark an opening plain).
    EIWallPart(TileWalls& walls, u32 edge, u32 side, const TileLocation& tile);
    ~EIWallPart() override;

    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    void        DrawShadow(ERenderContext* context) override;
    void        SetMatrix(const EMatrix4& matrix) override;
    void        Refresh() override {}
    const char* GetTypeName(s32* kind) const override;
    virtual u32 IsOpaqueInView() const;

    void  SetViewState(u32 mode, u32 force);   // mode 0 standing, 1 fading, 2 cut away; active view
    void  GetSideTiles(TileLocation* first, TileLocation* second) const;
    s16   GetFarRoom() const { return room[1]; }
    void  ApplyPaint(u32 shaderId);
    // The paint when set, else the shader of the bound model's first group; null when none.
    const ERShader* GetSortShader() const;
    u32   GetSortShaderId() const override;   // the id of GetSortShader, 0 without one (the level's draw order)
    bool  HasPart(u32 k) const { return parts[k] != nullptr; }
    // The order-table callback of a fading face.
    static void DrawFaded(ERenderContext* context, EOrderRecord* record);
    // The locate callback: the room id (context) twice, the second the room's light group when it is one.
    static void WallLocate(u32 context, s32 mode, s16* a, s16* b);

    u32              edge = 0;
    u32              side = 0;
    TileLocation     tile;
    u32              viewState[2] = {kUnset, kUnset};
    const void*      parts[kParts] = {};
    u8               partIndex[kParts] = {};
    u32              wallModelId = 0;           // chosen by the selection; 0 means none
    s16              room[2] = {0, 0};          // own side, far side (0 outdoors)
    f32              faceNormal[2] = {0.0f, 0.0f};
    f32              facePoint[2] = {0.0f, 0.0f};
    f32              endA[2] = {0.0f, 0.0f};
    f32              endB[2] = {0.0f, 0.0f};
    f32              worldNormal[2] = {0.0f, 0.0f};
    f32              worldOffset = 0.0f;
    f32              worldA[3] = {0.0f, 0.0f, 0.0f};
    f32              worldB[3] = {0.0f, 0.0f, 0.0f};
    ERShader*        paint = nullptr;
    f32              fade[2] = {0.0f, 0.0f};
    ERModel*         shadowModel = nullptr;

protected:
    void FindRooms();
    void ResolveShadowModel(u32 boundId);
    void AddToLotLevel();
    void DrawParts(ERenderContext* context, u32 mask);
    void LoadUnlit(ERenderDevice* device) const;
};

class EIFenceWall : public EIWallPart {
    E_STORABLE_DECLARE(EIFenceWall)

public:
    EIFenceWall();
    EIFenceWall(u32 edge, const TileLocation& tile, u32 pattern);
    ~EIFenceWall() override;

    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override { EIStaticModel::Draw(context); }
    const char* GetTypeName(s32* kind) const override;
    u32         IsOpaqueInView() const override { return 0; }

    // The fence model of a pattern on an edge; 0 for a pattern without one.
    static u32 ModelFor(u32 pattern, u32 edge);

    static inline s32 sFenceCount = 0;
};
