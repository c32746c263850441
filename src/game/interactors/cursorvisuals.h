// The cursor visuals: the one object through which every cursor tool of every player draws its cursor,
// anchors, guides and markers into the 3D lot view.
//
// Each tool gets a set of resources (models, shaders, textures) when the interactor manager makes it
// (`AddSet` in the tool's `AttachVisuals`), loaded with the blocking get of their resource set once and
// released when the tool goes (`RemoveSet` in `DetachVisuals`); a set holds one reference per id it added,
// a failed load's id included, and `ReleaseAll` gives each back once. Sets are kept sorted by the address of
// their tool.
//
// Per drawn view the live-mode view drawing calls `QueueForPlayer`: the player's active tool queues one
// draw record (the player's shared record, or a record of its own set) into the lot level's deferred draws
// through the scene sink the game installs. When the level's order table reaches the record, `DrawCallback`
// calls the tool's `DrawVisuals` back with the toolkit: `DrawModel` (a model of the tool's set with a colour
// and a matrix, lit from the side of the view), `SetFlatMaterial`, flat quads and wall strips. The current
// cursor device is the one of the draw callback that runs; the drawing operations do nothing outside one.
//
// The interactor manager makes the one instance in its set-up and deletes it at its shutdown
// (`InteractorManager::GetCursorVisuals`). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "scene/e_ordertable.h"

class EResource;
class EResourceSet;
class ERenderDevice;
class ERModel;
class ERShader;
class ERTexture;
class Interactor;

// The material the toolkit hands to the device before each draw.
struct CursorMaterial {
    f32 flatColour[3] = {0.0f, 0.0f, 0.0f};  // unlit draws; for lit ones the colour x the marker brightness
    f32 litColour[3] = {0.0f, 0.0f, 0.0f};   // the lit colour of models
    f32 direction[3] = {0.0f, 0.0f, 0.0f};   // light direction: a unit vector or zero
    u32 lit = 0;                             // 1 while models are drawn, 0 for flat primitives
    f32 lightScale = 0.0f;                   // 0.0 before every draw
};

// One vertex of a flat quad or a wall strip: position, then texture coordinates.
struct CursorVertex {
    f32 position[3];
    f32 uv[2];
};

// The resources of one tool and the draw records it queues itself.
class CursorVisualSet {
public:
    struct Entry {
        u32        id;
        EResource* resource;
    };

    CursorVisualSet() = default;
    CursorVisualSet(CursorVisualSet&&) = default;
    CursorVisualSet& operator=(CursorVisualSet&&) = default;
    CursorVisualSet(const CursorVisualSet&) = delete;
    CursorVisualSet& operator=(const CursorVisualSet&) = delete;

    // False when the id is in the set already; otherwise loads it (blocking), keeps the id to release
    // whatever the load gave, and answers whether the resource is there.
    bool       AddModel(u32 id);
    bool       RemoveModel(u32 id);                 // false when the set never added it
    ERModel*   GetModel(u32 id);                    // a resident model found later is kept; null when none
    bool       AddShader(u32 id);
    bool       RemoveShader(u32 id);
    ERShader*  GetShader(u32 id);
    bool       AddTexture(u32 id);
    bool       RemoveTexture(u32 id);
    ERTexture* GetTexture(u32 id);
    // One reference back for every id added, then everything emptied, the draw records too.
    void       ReleaseAll();

    void          AppendDrawRecord(const EOrderRecord& record);   // a copy, its link cleared
    EOrderRecord* GetDrawRecord(u32 index);                       // null past the count
    u32           GetDrawRecordCount() const { return u32(drawRecords.size()); }

    const std::vector<u32>& GetModelIds() const { return models.ids; }
    const std::vector<u32>& GetShaderIds() const { return shaders.ids; }
    const std::vector<u32>& GetTextureIds() const { return textures.ids; }

private:
    struct Kind {
        std::vector<Entry> loaded;   // ascending by id, unique
        std::vector<u32>   ids;      // in the order added
    };
    static bool       Add(Kind& kind, EResourceSet& resources, u32 id);
    static bool       Remove(Kind& kind, EResourceSet& resources, u32 id);
    static EResource* Get(Kind& kind, EResourceSet& resources, u32 id);
    static void       Release(Kind& kind, EResourceSet& resources);

    Kind models, shaders, textures;
    std::vector<EOrderRecord> drawRecords;
};

class CursorVisuals {
public:
    static constexpr u32 kOwnRecordOrder = 2048;   // the floor painter's own record
    static constexpr u32 kPlayers = 2;             // shared records
    static constexpr f32 kDefaultBrightness = 0.3f;

    // The words of a draw record the visuals use for the callback.
    static u32  RecordPlayer(const EOrderRecord& record) { return record.words[0]; }
    static u32  RecordDrawFlag(const EOrderRecord& record) { return record.words[1]; }

    static const f32 kWhite[3];
    static const f32 kGreen[3];
    static const f32 kRed[3];
    static const f32 kFarPoint[3];

    CursorVisuals() = default;
    ~CursorVisuals() { Release(); }
    CursorVisuals(const CursorVisuals&) = delete;
    CursorVisuals& operator=(const CursorVisuals&) = delete;

    // ---- Manager ---------------------------------------------------------------------------------------
    void  Init();                                   // the two shared records: callback set, all else 0
    void  Release();                                // both shared records go
    EOrderRecord* GetSharedRecord(u32 player) const { return player < kPlayers ? sharedRecords[player] : nullptr; }

    CursorVisualSet* AddSet(const Interactor* owner);      // null when the owner has a set already
    bool             RemoveSet(const Interactor* owner);   // false when it has none
    CursorVisualSet* FindSet(const Interactor* owner);     // null for null or an owner without a set
    u32              GetSetCount() const { return u32(sets.size()); }
    const Interactor* GetSetOwner(u32 index) const;        // in ascending address order; null past the count
    bool             AddModelTo(const Interactor* owner, u32 id);
    bool             AppendDrawRecordTo(const Interactor* owner, const EOrderRecord& record);

    // ---- Queueing ----------------------------------------------------------------------------------------
    // The player's active tool queues its record (the level argument is not used: records go to the scene
    // sink).
    void  QueueForPlayer(const void* level, s32 player);
    // The player's shared record pointed at `position` (the tool's cursor point) and handed to the scene;
    // nothing for a player without one.
    void  QueueShared(const Interactor* tool, const f32* position);
    // Record 0 of the tool's set, its player refreshed, handed to the scene.
    void  QueueOwnRecord(const Interactor* tool);
    // A record for the floor painter's own use: order 2048, the far point, the callback, the player, draw
    // flag 1.
    static EOrderRecord MakeOwnRecord(u32 player);

    // Where queued records go: the game installs the lot level's deferred draws; none drops them.
    typedef void (*SceneSink)(EOrderRecord* record);
    static void SetSceneSink(SceneSink sink) { sSceneSink = sink; }

    static void DrawCallback(ERenderContext* context, EOrderRecord* record);

    // ---- Toolkit (inside a draw callback) -----------------------------------------------------------------
    // The model of the tool's set, lit from the side of the view: nothing without a set or the model.
    void  DrawModel(const Interactor* tool, u32 modelId, const f32 colour[3], const EMatrix4& matrix);
    // The same with a model the tool holds itself, drawn at the fade value (the device's global alpha, back
    // to 1.0 afterwards).
    void  DrawLoadedModel(const Interactor* tool, ERModel* model, const f32 colour[3], const EMatrix4& matrix,
                          f32 fade = 1.0f);
    // Every group of the model takes its shader once it is resident; false while one is missing (the model is
    // not drawn then).
    static bool TakeShaders(ERModel* model);
    void  SetFlatMaterial();                               // unlit white
    void  DrawQuad(const CursorVertex corners[4]);         // a flat quad (corners in strip order)
    // A vertical ribbon from a to b, `height` high; v runs along the run for a valid build strip, else every
    // vertex takes (0.5, 0.5). Nothing when it spans no whole tile.
    void  DrawWallStrip(const f32 a[2], const f32 b[2], f32 height, bool validBuild);
    // The strip's vertex pairs (bottom, top) into `out`; the pair count, 0 for a strip of length 0.
    static u32 BuildWallStrip(const f32 a[2], const f32 b[2], f32 height, bool validBuild,
                              std::vector<CursorVertex>* out);
    // The light direction of a view from eye to target: a quarter turn about the vertical, normalised
    // unless zero.
    static void LightDirection(const f32 eye[3], const f32 target[3], f32 out[3]);

    const CursorMaterial& GetMaterial() const { return material; }
    static ERenderDevice* GetCurrentDevice() { return sDevice; }
    static void           SetCurrentDevice(ERenderDevice* device) { sDevice = device; }

    // The factor by which a lit colour gives the flat colour: the selection marker's tuning sets it.
    static void SetMarkerBrightness(f32 factor) { sBrightness = factor; }
    static f32  GetMarkerBrightness() { return sBrightness; }

private:
    struct Record {
        const Interactor* owner;
        CursorVisualSet   set;
    };
    void  ApplyMaterial();

    EOrderRecord*       sharedRecords[kPlayers] = {nullptr, nullptr};
    std::vector<Record> sets;                      // ascending by owner address
    CursorMaterial      material;

    static ERenderDevice* sDevice;
    static SceneSink      sSceneSink;
    static f32            sBrightness;
};
