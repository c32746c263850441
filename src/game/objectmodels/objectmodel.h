// Object model instances: the scene instance that shows a simulation object on the lot.
//
// Every simulation object with something to show is drawn through one `IKinsObjectModel` (or one of its
// four subclasses, chosen by the object manager). The object owns the behaviour and its data fields; the
// model owns what is seen and reads its owner every frame:
//   - field 0, the graphic number, picks a graphic-state record of the object's graphic data
//     (objectmodels/graphicdata.h): its model, effects, animation, shader override and light state; only
//     what differs from the current state is rebound;
//   - field 1, the direction in eighths of a turn, and the tile, the containers and the holder place the
//     model (objectmodelplacement.cpp);
//   - field 34 nonzero hides the model and drops its effects;
//   - the display flags carry the highlight bits of the two views (objectmodellights.cpp).
//
// Finding a graphic state: when the first record's key is -1 the graphic number is the index, otherwise the
// first record whose key equals it (record 0 when none); an index outside the records becomes 0. A type
// without records answers none, and such a model binds and draws nothing.
//
// Lights: a model whose type describes an object light (a lamp's point or spot light) makes it once, when it
// is attached; the graphic state switches it on and off. The lights its model declares (a lamp's bulbs) are
// made at the same time, switched on, and follow their bones once the pose is evaluated. Before each view the model gathers the level's
// lights into its two light sets and, for a highlighted view, tints the first set with that view's colour in
// a flash that fades out over 1.75 s.
//
// The room callbacks (`locate`) answer a floor (the owner's room field, or a tile key) and, as the room, the
// merged id of the room scorer's room of that number (the number itself from 65531 on, or without a scorer
// or room).
//
// Animation (objectanimation.cpp): the graphic state's animation id plays on the model's animation player;
// its timed events fire as the event cursor passes them (sounds, numbered markers for the object-animation
// primitive, effect toggles). Before drawing, the pose is evaluated and groups on bones the animation hides
// are skipped.
//
// Effects: a graphic state's effects id builds one effect attachment set (objectmodels/effectattachments.h)
// in the lot's level; the sets are placed and faded with the model after each draw. Tests may install their
// own builder (`SetEffectFactory`; null puts the attachment sets back). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "characters/kininstance.h"
#include "math/e_matrix.h"
#include "objectmodels/graphicdata.h"
#include "simulator/interpreter/treerunner.h"

class EAnimPlayer;
class EILight;
class ERAnim;
class EIPortalPointLight;
class EIWallPart;
class ERLevel;
class LotLevel;
class WorldObjectImpl;

// One set of effect attachments a graphic state names; destroyed with the model or when the state changes.
class ObjectEffectSet {
public:
    virtual ~ObjectEffectSet() = default;
    // After the model's groups are drawn: its animation player, draw matrix, bounding sphere (x, y, z, r)
    // and view alpha.
    virtual void Update(const EAnimPlayer& player, const EMatrix4& matrix, const f32* sphere, f32 alpha) = 0;
};
// Builds the effect set of an id at a matrix in a level; null when it did not load.
typedef ObjectEffectSet* (*ObjectEffectFactory)(u32 effectsId, const EMatrix4& matrix, ERLevel* level);

class IKinsObjectModel : public IKinInstance, public PrimitiveAnimation {
    E_STORABLE_DECLARE(IKinsObjectModel)

public:
    // State flag bits.
    static constexpr u32 kEffectsSuppressed = 0x40000000;   // hidden: effects dropped
    static constexpr u32 kOutdoors = 0x20000000;            // stands outside any room
    static constexpr u32 kCounterInsert = 0x10000000;       // shown inside a counter: no own update
    static constexpr u32 kInstanceFlags = 0x300;            // set at construction
    static constexpr u32 kFirstTimeKey = 0xFFFFFFFFu;
    static constexpr f32 kHighlightRate = 0.2f;             // timer units a second
    static constexpr f32 kHighlightEnd = 0.35f;
    static constexpr f32 kObjectLightIntensity = 1.1f;
    static constexpr s16 kCategoryFurniture = 4;
    static constexpr s16 kCategoryPortal = 8;
    static constexpr s16 kCategorySkinned = 12;
    static constexpr s16 kCategoryWallDraw = 14;
    static constexpr u16 kFirstPlainKey = 65531;            // room numbers from here on are not rooms
    static constexpr s32 kFieldGraphic = 0, kFieldDirection = 1, kFieldHolder = 2, kFieldCarry = 4,
                         kFieldRoom = 29, kFieldHidden = 34;
    static constexpr u16 kCarriedBit = 0x20;                 // field 4: held by the object of field 2

    // The highlight colours of the two views.
    static f32 sHighlightColour[2][3];

    IKinsObjectModel();
    ~IKinsObjectModel() override;

    // ---- Scene operations ------------------------------------------------------------------------------
    void  Update() override;
    void  PrepareDraw() override;
    void  PreDraw() override { GatherLighting(); }
    s32   IsCulled(const EViewCamera* camera) override;
    void  Draw(ERenderContext* context) override;
    void  NotifyMoved() override { PlaceAtOwner(); }

    // Stores the owner and lot level; with both, places the model and refreshes its graphic.
    void  AttachToObject(WorldObjectImpl* object, LotLevel* lot) override;
    // The attached instances join the level; they leave it with their shadow instances and portal lights.
    void  AddSubInstancesToLevel(ERLevel* to) override;
    void  RemoveSubInstancesFromLevel(ERLevel* from) override;
    // The owner goes: the portal lights (the model's two attachments) are unlinked from the level's light
    // grid and leave it; the model still holds them until it is destroyed.
    void  DetachAttachments(ERLevel* from) override;
    void  PropagateDisplayFlags();
    // Unlinks and destroys the portal lights and the object light, removes and destroys a shadow instance
    // that is not this model, and destroys every effect set.
    void  ReleaseLevelResources(ERLevel* from);
    EInstance* GetShadowInstance() const { return mShadowInstance; }
    // Once, after attaching: the shadow instance is cleared; a bound model with a group drawn in the opaque
    // pass (pass flags without 0x401), shown for a category 4, 12, 14 or 15 owner whose definition has
    // graphics, is posed by its animation player (`poseSource`), becomes its own shadow instance and is
    // kept in its room's list.
    virtual void SetupSkinning();
    void  ResetHighlight(s32 view) { mHighlightTimer[view & 1] = 0.0f; }
    bool  HasGraphicsFlag() const { return GetGraphics().GetByte(ObjectGraphics::kGraphicsFlag) != 0; }

    // ---- Graphic states --------------------------------------------------------------------------------
    // The record for a graphic number, or null when the type has no records.
    const u8* FindGraphicState(s32 graphic) const;
    void  RefreshGraphic();
    // The owner's graphic state applied anew (model, effects, animation, shader, lights) and the model placed.
    void  RefreshModel() override;
    // Binds a model with the owner's category-14 answer as the draw mode.
    void  SetModelId(u32 id);
    // What the camera frames a shot on: an object model is drawn from its one bound model, which is its part
    // in slot 0 (the other slots stay empty; the model's box and transform sets are that part's bounds and
    // frame nodes), at its draw matrix. Null for every slot while no model is bound.
    const ERModel*  GetPart(u32 slot) const override { return slot == 0 ? GetModel() : nullptr; }
    const EMatrix4* GetTransformMatrix() const override { return GetDrawMatrixPointer(); }
    ObjectGraphics GetGraphics() const;
    // The graphics record of any object's definition (absent without one).
    static ObjectGraphics GraphicsOf(const WorldObjectImpl* object);

    // ---- Placement -------------------------------------------------------------------------------------
    void  PlaceAtOwner();
    // The turn about the vertical axis, the scale along the tile axes, then the translation, in tile terms,
    // with the first two columns exchanged.
    static EMatrix4 BuildTileMatrix(const f32* position, const f32* scale, f32 angle);
    // The core placement: the owner's explicit position (its stored pair), when set, replaces the position's
    // x and y after the rooms are looked up at the given one; containers still add their offsets and height.
    void  Place(const f32* position, const f32* scale, f32 angle);
    void  PlaceOnOwnerTile();
    void  NotifyAttached();
    void  PlaceAtHolder();
    void  PlaceShadowInstance();
    // The holder following of the per-frame update (display flag 0x40).
    void  FollowHolder();

    // ---- Lights and highlight --------------------------------------------------------------------------
    void  GatherLighting();
    // The lights the bound model declares, made once (added to the lot's level); each follows its bone
    // after pose evaluation (UpdateModelLights). A light whose bone is past the skeleton stays where it is.
    void  CreateModelLights();
    void  UpdateModelLights();
    void  CreateObjectLight();
    void  ApplyLightState(const GraphicStateRecord& state);
    void  UpdateHighlightTimers();
    // Tints a light set with the colours of the enabled views (bit 0 view 0, bit 1 view 1).
    void  TintLightSet(ELightSet& set, u32 views) const;
    static void GetRoomFromOwner(u32 context, s32 mode, s16* floor, s16* room);
    static void GetRoomForTileKey(u32 context, s32 mode, s16* floor, s16* room);
    static u32  IsOwnerHidden(u32 context);
    // The room of the wall piece a portal stands in; the context is the model's object-manager key
    // (multitileobjectmodel.cpp).
    static void GetRoomFromWallPiece(u32 context, s32 mode, s16* floor, s16* room);
    // A room number as the callbacks answer it: the number as the floor, the merged room as the room.
    static void AnswerRoomNumber(u32 number, s16* floor, s16* room);

    // ---- Portals (multitileobjectmodel.cpp) ------------------------------------------------------------
    // Finds the wall piece the portal owner stands in (kept in `wallPiece`); null for other owners.
    EIWallPart* FindWallPiece();
    // The far room of the portal's wall piece, -1 for a non-portal or without a piece; with refresh the
    // piece is looked up again.
    s32   GetWallPieceRoomKey(bool refresh);

    // ---- Animation and animation events (objectanimation.cpp) -----------------------------------------
    static constexpr s32 kEventSound = 5, kEventMarker = 6, kEventEffects = 10;
    static constexpr f32 kSettleTime = 0.24f;         // seconds a started animation keeps the player animating
    static constexpr u32 kStartFlags = 0, kChangeFlags = 3;
    static constexpr f32 kStartBlend = 0.0f, kChangeBlend = -1.0f;

    // State 1: the id on the player's first track at once; state 2: blended from the one playing.
    void  StartAnimation(u32 id);
    void  ChangeAnimation(u32 id);
    // Every track stops (state 0) and the primitive's loading animation goes back.
    void  StopAnimation();
    // The per-frame animation of a state: starts, changes or stops it when its id differs (or `force`),
    // fires the events the frame passes, advances the animation time and the player's speed.
    void  ApplyAnimationForState(const GraphicStateRecord& state, bool force);
    void  RestartAnimationForState(const GraphicStateRecord& state) { ApplyAnimationForState(state, false); }
    s32   BeginPrimitiveAnimation(s32 number, s16* event) override;
    s32   PollPrimitiveAnimation(s32 number) override;
    PrimitiveAnimation* GetPrimitiveAnimation() override { return this; }
    // Fires the events of the window [start, start + length) (no end with a negative length); answers the
    // time of the earliest marker handled, or the window's end.
    s32   FireEvents(const ERAnim& anim, s32 start, s32 length);
    // The current animation when it is resident, else null.
    ERAnim* GetLoadedAnimation(u32 id) const;
    // The player's root node again at unit scale (not for a category-12 owner a character drives).
    void  EvaluateRootPose();
    bool  IsGroupHidden(s32 group) const { return group >= 0 && u32(group) < mGroupHidden.size() && mGroupHidden[u32(group)]; }

    // ---- What the layers above install -----------------------------------------------------------------
    static void SetEffectFactory(ObjectEffectFactory factory);
    static void SetHighlightOffSource(u32 (*source)()) { sHighlightOff = source; }
    // The image the graphic data is read from; null: the object database's.
    static void SetGraphicsImage(const PreparedData* image) { sGraphicsImage = image; }

    // A portal's two lights, one for each side of its wall, are the model's two attachments (owned).
    EIPortalPointLight* GetPortalLight(u32 side) const;
    void  SetPortalLight(u32 side, EIPortalPointLight* light);

    // ---- State (read by the subclasses, the object manager and tests) -------------------------------
    EIWallPart* wallPiece = nullptr;
    LotLevel*  lotLevel = nullptr;
    u32        stateFlags = 0;
    s32        graphic = -1;
    u32        animationState = 0;
    f32        animationTime = 0.0f;
    f32        facingAngle = 0.0f;
    s16        direction = 0;
    f32        holderPosition[3] = {0.0f, 0.0f, 0.0f};
    u32        currentModelId = 0, effectsId = 0, animationId = 0, shaderTarget = 0, shaderId = 0;
    s32        lightState = 0;
    f32        placementAngle = 0.0f;
    f32        placementScale[3] = {1.0f, 1.0f, 1.0f};
    u32        primitiveDone = 0;
    f32        eventClock = 0.0f;           // milliseconds not yet taken by the cursor
    s32        eventCursor = 0;             // milliseconds into the animation
    u32        primitiveStarted = 0, eventsEnabled = 0, eventsDone = 0, pausedAtEvent = 0;
    std::vector<s32> eventNumbers;          // markers passed, oldest first
    const EAnimPlayer* poseSource = nullptr; // set by the skinning set-up
    u32        primitiveAnimId = 0;         // being loaded for the primitive (one reference held)

    u32              GetEffectSetCount() const { return mEffectCount; }
    ObjectEffectSet* GetEffectSet(u32 index) const { return index < mEffectCount ? mEffects[index] : nullptr; }
    EILight*         GetObjectLight() const { return mObjectLight; }
    u32              GetModelLightCount() const { return u32(mModelLights.size()); }
    EILight*         GetModelLight(u32 index) const
    {
        return index < mModelLights.size() ? mModelLights[index].light : nullptr;
    }
    f32              GetHighlightTimer(s32 view) const { return mHighlightTimer[view & 1]; }
    void             SetShadowInstance(EInstance* instance) { mShadowInstance = instance; }
    // Attached instances (counter inserts) are owned by the model.
    bool             AddAttached(IKinsObjectModel* model);
    u32              GetAttachedCount() const { return mAttachedCount; }

protected:
    static constexpr u32 kMaxEffectSets = 4;
    static constexpr u32 kMaxAttached = 4;

    void  ApplyState(const GraphicStateRecord& state, bool withLight);
    void  BindStateModel(const GraphicStateRecord& state);   // a state with model id 0 keeps the model
    void  ApplyEffectsId(u32 id);
    void  BuildEffectSet();
    void  DestroyEffectSets();
    void  ApplyShaderOverride();
    void  SetMatrixAndFollow(const EMatrix4& matrix);
    // The centre of the owner's tile with the lot origin, height 0.
    void  OwnerTilePosition(f32* out) const;
    void  MoveObjectLight();
    // Unlinks the model lights from the level (when given) and destroys them.
    void  DestroyModelLights(ERLevel* from);
    void  StepAnimationState();
    void  ToggleEffects(u32 id);
    void  ReleasePrimitiveAnimation();
    void  UpdateSkinnedBounds(const EMatrix4* shadowMatrix);
    // The model of another simulation object, or null.
    static IKinsObjectModel* ModelOf(WorldObjectImpl* object);

    f32              mHighlightTimer[2] = {0.0f, 0.0f};
    ObjectEffectSet* mEffects[kMaxEffectSets] = {};
    u32              mEffectCount = 0;
    EInstance*       mShadowInstance = nullptr;
    IKinsObjectModel* mAttached[kMaxAttached] = {};
    u32              mAttachedCount = 0;
    EILight*         mObjectLight = nullptr;
    // A model light with the bone its record names.
    struct ModelLight {
        EILight* light;
        u32      bone;
    };
    std::vector<ModelLight> mModelLights;
    u32              mEffectIds[kMaxEffectSets] = {};   // the id each effect set was built from
    std::vector<u8>  mGroupHidden;                       // per group: its bone is hidden by the animation

    static ObjectEffectFactory sEffectFactory;
    static u32 (*sHighlightOff)();
    static const PreparedData* sGraphicsImage;
};

// Objects that hang on a wall, multi-tile objects with their portals, counters that hold inserts, and
// shrubs: each places its model its own way (shrubs and multi-tile models attach as the base class does,
// through their own notify-moved) (wallobjectmodel.cpp, multitileobjectmodel.cpp,
// counterobjectmodel.cpp, shrubobjectmodel.cpp).

// Hangs at the edge of its tile against the wall it faces away from; bound before it is placed, and placed
// without scale, rooms, containers or bounds.
class IKinsWallObjectModel : public IKinsObjectModel {
    E_STORABLE_DECLARE(IKinsWallObjectModel)
public:
    static constexpr f32 kWallOffset = 0.45f;

    IKinsWallObjectModel() = default;
    void AttachToObject(WorldObjectImpl* object, LotLevel* lot) override;
    void NotifyMoved() override { PlaceOnWall(); }
    void SetupSkinning() override {}   // a wall object is never skinned
    void PlaceOnWall();
};

// Drawn once for the whole group of parts, at the centre of the group's tiles; a portal (door or window)
// stands at its own tile and keeps its wall piece and portal lights up to date.
class IKinsMultiTileObjectModel : public IKinsObjectModel {
    E_STORABLE_DECLARE(IKinsMultiTileObjectModel)
public:
    IKinsMultiTileObjectModel() = default;
    void NotifyMoved() override { PlaceMultiTile(); }
    void PlaceMultiTile();
};

// A counter: when an object that fits into a counter shares its tile and the counter lookup table has a row
// for the counter's model, the counter shows the row's cut-out model and draws the insert (the row's model of
// the object, an attached model flagged as a counter insert); otherwise its state's model.
//
// The table: 16-byte rows, big-endian words: counter model id (the key), insert model id, cut-out counter
// model id, one word not read here. Its source is installed by the layer that holds the quick data.
class IKinsCounterTopObject : public IKinsObjectModel {
    E_STORABLE_DECLARE(IKinsCounterTopObject)
public:
    static constexpr u32 kRowBytes = 16;
    // The rows and their count (null: no table).
    typedef const u8* (*TableSource)(u32* rows);

    IKinsCounterTopObject() = default;
    void AttachToObject(WorldObjectImpl* object, LotLevel* lot) override;
    void NotifyMoved() override { RebuildInserts(); }
    void RebuildInserts();
    IKinsObjectModel* GetInsert() const { return mAttachedCount ? mAttached[0] : nullptr; }

    static void SetTableSource(TableSource source) { sTable = source; }
    // Whether the object's graphic data marks it as fitting into a counter.
    static bool FitsInCounter(WorldObjectImpl* object);

private:
    static TableSource sTable;
};

// A hedge: stretched along each tile axis on which another hedge stands next to it, so that a row closes
// up; always turned a quarter, whatever its direction.
class IShrubObject : public IKinsObjectModel {
    E_STORABLE_DECLARE(IShrubObject)
public:
    static constexpr f32 kStretch = 1.32f;
    static constexpr const char* kHedgeModelName = "boxwood_hedge";

    IShrubObject() = default;
    void NotifyMoved() override { PlaceShrub(); }
    void PlaceShrub();
    // Whether the object's first graphic state shows the hedge model.
    static bool IsHedge(WorldObjectImpl* object);
    static u32  HedgeModelId();
};
