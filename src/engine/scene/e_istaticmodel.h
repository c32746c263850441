// Static model instances: the scene instances that show a model resource (model/e_rmodel.h).
//
// `EIStaticModel` shows a whole model at a world matrix. It binds the model by its resource id in the
// "models" set, keeps a table of the model's drawable groups with the shader each one draws with (taken
// from the "shaders" set) and the pass flags of that shader, takes its bounds from the model's box and
// sphere placed by its draw matrix, gathers its lights from the level's light grid and draws each group
// at once or through the level's order table. Wall pieces, object models and characters derive from it.
// `EIStaticSubModel` (scene/e_istaticsubmodel.h) shows a single sub-model record of a model.
//
// Two matrices: the placement matrix is what the owner sets (unit axes, translation in the fourth row);
// the draw matrix is the placement with the model's uniform scale applied to its 3 x 3 part. Binding
// another model rescales the draw matrix by new scale / old scale; a model whose stored scale is 0 counts
// as scale 1 on both sides, so a scale of 0 never divides the matrix by zero. Binding waits for a model
// that is not resident yet (at once on the loader thread), since its tables are built from it.
//
// Pass flag bits the instance reads (copied from the group shader's pass):
//   0x20   the instance joins two rooms (`twoRooms` is set)
//   0x400  the group is drawn in its room's pass: it leaves the table and the instance asks for
//          OnRoomAssigned (flag 0x8000), which queues a room record for the group
//   0x800  the group stays out of the sorted pass
//   0x8000 (set here) the group always goes through the order table: its pass blends (first stage
//          blending with a blend term of 1) and 0x800 is clear
//   0x3E00 the order table's sort key
//   0x401  the group is left out of the opaque (shadow) pass
//
// Model option words this instance reads: word 0 (the model carries vertex colours), words 4, 5 and 6
// (instances of the model are never faded, never cut away, never culled: `fadeMode`, `cutaway` and
// `cullTest` become 0).
//
// Stored body (class version 0, after the `EInstance` body), every word big-endian: u32 model id, the draw
// matrix as 16 x f32 row by row (68 bytes). Reading rebinds the model with draw-mode flag 0 and keeps the
// stored draw matrix as it was written (it carries the model's scale already). A body of another version,
// or one cut short, leaves the instance as it was.
//
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "scene/e_instance.h"
#include "scene/e_lightgrid.h"

class EStream;
class ERModel;
class ERShader;
class ERTexture;
class ERenderDevice;
class ESubModelShader;
class EShaderPass;

// A texture matrix handed to the device with the model's matrix (characters' animated texture coordinates).
struct ETextureMatrixSource {
    static constexpr u32 kInShadows = 0x4;   // the shadow and opaque passes use it too

    u32             flags = 0;
    const EMatrix4* textureMatrix = nullptr;  // none: only the world matrix is loaded
};

// One drawable group of a bound model and the shader it draws with (one reference on the shader).
struct EStaticModelGroup {
    static constexpr u16 kNoOpaque = 0x100;   // state bit: kept out of the opaque and shadow passes

    u16              subModel;                // index of the group's sub-model record in the model
    u16              state;
    ERShader*        shader;
    u32              passFlags;
    ESubModelShader* group;
};

// The group table of one instance: built from a bound model, owned by the instance.
struct EStaticGroupTable {
    static constexpr u32 kJoinsRooms = 0x20;
    static constexpr u32 kRoomPass = 0x400;
    static constexpr u32 kNoSort = 0x800;
    static constexpr u32 kOrderTable = 0x8000;
    static constexpr u32 kSortKeyMask = 0x3E00;
    static constexpr u32 kNotOpaque = 0x401;
    static constexpr u32 kFacesCamera = 0xC;
    static constexpr u32 kSkyLit = 0x2000;
    static constexpr u32 kAllSubModels = 0xFFFFFFFFu;

    EStaticModelGroup* entries = nullptr;
    s32                count = 0;

    // Builds the table for every group of the model (or of the one sub-model record `only`): each group
    // takes its shader from the "shaders" set and the pass flags of it; room-pass groups are left out and
    // set the instance's flag 0x8000; a flag 0x20 sets its `twoRooms`. False when the memory for the
    // table cannot be had (the table stays empty).
    bool Build(ERModel& model, u32 only, EInstance& instance);
    void Release();                           // every shader reference, then the memory
    // The flags of a shader's pass with 0x8000 added for a blending pass without 0x800; 0 without a pass.
    static u32 PassFlagsOf(const ERShader* shader);
};

class EIStaticModel : public EIGameInstance {
    E_STORABLE_DECLARE(EIStaticModel)

public:
    static constexpr s32 kKind = 3;
    static constexpr u32 kStoredBytes = 68;   // the class's part of the stored body

    EIStaticModel();
    ~EIStaticModel() override;

    // ---- Stored body -----------------------------------------------------------------------------------
    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;
    // The class's part alone (after the instance body): true when it was read whole and taken (the model
    // is then rebound); false leaves the instance as it was.
    bool ReadModelBody(EStorableStream& stream);
    bool ReadModelBody(EStream& stream);
    void WriteModelBody(EStorableStream& stream) const;

    // ---- Binding -------------------------------------------------------------------------------------
    // Stores the id and owner, clears the first reserved word, then Rebind.
    void SetModel(u32 id, void* owner, u32 drawMode, const ETextureMatrixSource* source);
    void SetModelByName(const char* name);
    // The placement matrix becomes the draw matrix with unit axes; then the model is bound and the bounds
    // follow it.
    void Rebind(u32 drawMode, const ETextureMatrixSource* source);
    // Gives back the model and every group shader; the table, the count and the pass argument are cleared.
    void ReleaseModel();
    // Every group whose record names `groupShaderId` draws with the shader `newShaderId` instead.
    void ReplaceGroupShader(u32 groupShaderId, u32 newShaderId);
    // Gives groups private copies of their shaders ("clone1", "clone2", ... seeded with the shader's id)
    // whose first stage shows `texture` (`special` for the shader `specialShaderId`). False when no free
    // clone name was left after one purge of the unused shaders (the group at hand is left unchanged).
    bool SetTextureOnShaderClones(ERTexture* texture, u32 specialShaderId, ERTexture* special);
    // A new static model with the same matrices, sphere, model (another reference), owner, flags and light
    // sets; its group table is built anew. Null when the memory cannot be had.
    EIStaticModel* Clone() const;

    // ---- Scene operations ----------------------------------------------------------------------------
    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    void        DrawShadow(ERenderContext* context) override;
    // The matrix, with the bounds and sphere (which culling and the light gathering read) placed by it.
    void        SetMatrix(const EMatrix4& matrix) override;
    void        ReleaseResources() override;
    const char* GetTypeName(s32* kind) const override;
    void        OnRoomAssigned() override;
    void        GetBoundingSphere(f32* out) const override;
    void        GetPosition(f32* out) const override;
    void        GetMatrix(EMatrix4& out) const override;
    bool        HasFlaggedShader() const override;
    void        SetPassArgument(u32 argument) override { passArgument = argument; }
    void        Refresh() override;
    u32         GetModelId() const override { return modelId; }
    u32         GetPassArgument() const { return passArgument; }
    // A pose that skins the model (null: none): while set, its groups draw with these bone matrices, which
    // carry the placement already, in place of the draw matrix (shadows keep the draw matrix). The owner sets
    // it before each draw; the matrices must last until the frame's order table is drawn.
    void        SetBonePalette(const EMatrix4* bones, u32 count);
    const EMatrix4* GetBonePalette() const { return bonePalette; }
    void        GetDrawMatrix(EMatrix4& out) const { out = drawMatrix; }
    const EMatrix4* GetDrawMatrixPointer() const { return &drawMatrix; }
    void        SetMatrices(const EMatrix4& draw, const EMatrix4& placement);   // as given; the bounds follow

    // Draws every group with the device (its pass applied), skipping sub-model records whose entry in
    // `mask` (indexed by the record's index) has bit 8; nothing while the owner's query answers nonzero.
    void DrawWithDevice(ERenderDevice* device, const u16* mask);
    // The silhouette of the model where something nearer hides it (characters behind walls): blending on
    // at the constant of the time-of-day settings (tuning 13, 0.16 by default) as the source's share of
    // (source - frame) x share + frame, depth tested "greater" without writing it, no texture and no pass
    // applied, so that the groups draw the colour the device is left with. A group whose pass has bit 0x10
    // in its pass or material flags discards pixels below alpha 0.5 (cut-out edges); others test no alpha.
    // The same mask and query as DrawWithDevice.
    void DrawSilhouette(ERenderDevice* device, const u16* mask);

    // ---- State -----------------------------------------------------------------------------------------
    // The lot's wall mode: while it is 2, models that have an owner (wall pieces, object models,
    // characters) are not drawn. The lot sets it.
    static u32 sWallMode;

    ERModel*                 GetModel() const { return model; }
    s32                      GetGroupCount() const { return table.count; }
    const EStaticModelGroup& GetGroup(s32 index) const { return table.entries[index]; }
    EStaticModelGroup&       GetGroup(s32 index) { return table.entries[index]; }
    u32                      GetDrawMode() const { return reservedB; }

    const ETextureMatrixSource* textureSource = nullptr;
    EMatrix4          drawMatrix;
    EMatrix4          placementMatrix;
    f32               sphere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    u32               modelId = 0;
    u32               passArgument = 0;
    void*             owner = nullptr;
    ELightSet         lights[2] = {};          // the first is filled by each draw; the second is the owner's
    u32               vertexColour = 0;

protected:
    void BindModel(u32 drawMode, const ETextureMatrixSource* source);
    void UpdateBoundsFromModel();
    // Loads the draw matrix (and the texture matrix), or for a draw the bone palette when one is set, unless
    // the context holds it.
    void LoadMatrix(ERenderContext* context, bool forShadow);
    void DrawOpaque(ERenderContext* context);
    // Draws group `index` of the table with light set `lights` (null: unlit), or queues it in the order table
    // when the view fades the instance (alpha below 1) or the group belongs there.
    void DrawGroup(ERenderContext* context, s32 index, ELightSet* lights, f32 alpha);
    // The order-table callback of a group: words[0] is the group's index in the instance's table.
    static void DrawDeferredGroup(ERenderContext* context, EOrderRecord* record);

    ERModel*          model = nullptr;
    EStaticGroupTable table;
    const EMatrix4*   bonePalette = nullptr;
    u32               bonePaletteCount = 0;

private:
    template <typename Stream> bool ReadModelFields(Stream& stream);
};

// The option words of a model that this instance reads.
namespace EStaticModelOptions {
constexpr u32 kVertexColours = 0;
constexpr u32 kNoFade = 4;
constexpr u32 kNoCutaway = 5;
constexpr u32 kNoCullTest = 6;
} // namespace EStaticModelOptions
