// The level: the scene of one 3D place. It keeps the instances of the place in lists by their flags,
// assigns each to a room, updates the updatable ones in priority order, and draws them once per player view
// with culling, per-view fading, room passes and a depth-sorted order table (e_leveldraw.cpp).
//
// Lists: the draw array (every drawn instance, the three pre-pass regions A, B and C first), the shadow
// casters (flag 0x40000, instead of the draw array), the room instances (flag 0x10000, one per room, in no
// list), the per-room lists (flag 0x20000), the update map (flag 0x100, keyed by GetUpdatePriority,
// duplicates allowed), the name table (nonzero name ids) and the listed instances (lights). The level keeps
// pointers to its instances and owns only the fade, overlay and spare sets; an owner takes its instance out
// (RemoveInstance, or the instance's destructor) before destroying it.
//
// Rooms: the room of an instance is what its `locate` callback answers; a room outside 0..roomCount-1 goes
// to the extra room roomCount. Room 0 is the outdoors.
//
// Capacities: the draw array and the visible list hold 2048 instances, the fade set 50, the overlay and
// spare sets 100 each. An add that would overflow one is refused (false, a line in the log) and leaves the
// instance outside the level.
//
// Lights: the level embeds a sun and an ambient light, both in the outdoors (room 0) and listed from the
// start; owners list their lights with AddListed. The light grid is rebuilt on the next update after the
// listed instances change and refreshed on the others (scene/e_lightgrid.h); the time-of-day lighting sets the
// sun, the ambient light and the sky light set from the owner's key table (scene/e_timeofday.h).
//
// Application thread only; no locks.
#pragma once

#include "base/e_types.h"
#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "containers/e_map.h"
#include "resource/e_resource.h"
#include "scene/e_instance.h"
#include "scene/e_light.h"
#include "scene/e_lightgrid.h"
#include "scene/e_ordertable.h"

class EKindSet;
class ERenderDevice;
class ERenderList;
class ERShader;
class EStream;
struct ELightingKey;

class ERLevel : public EResource {
    E_STORABLE_DECLARE(ERLevel)

public:
    static constexpr u32 kDrawCapacity = 2048;
    static constexpr u32 kFadeCapacity = 50;
    static constexpr u32 kOverlayCapacity = 100;
    static constexpr u32 kSpareCapacity = 100;
    static constexpr u32 kNameBuckets = 237;
    static constexpr f32 kWallHeight = 3.0f;
    static constexpr f32 kCutDistance = 30.0f;       // rooms nearer than this are not cut
    static constexpr f32 kNoCut = -100.0f;
    static constexpr f32 kFastFadeRate = 10.0f;      // fadeMode other than 0 and 1
    static constexpr f32 kInstantFadeRate = 100000000.0f;
    static constexpr f32 kShadowBias = 0.4f;         // taken from the light direction's z for shadows

    // Draws the wall shadows in the outdoor room's pass: (wall list, the outdoor light direction, context).
    typedef void (*WallHook)(EList* walls, const f32* direction, ERenderContext* context);
    // Runs one of the engine's particle systems for a time step while the level draws; installed by the
    // particle code (none: the systems are not run from the level).
    typedef void (*ParticleRunner)(const char* system, f32 timeStep, ERenderContext* context);
    // The particle manager's update and its emitter visitor, at the end of view 0 (EUpdateLevelEmitters;
    // none: nothing runs).
    typedef void (*ParticleUpdate)(ERLevel* level, f32 timeStep, ERenderContext* context);

    ERLevel();
    ~ERLevel() override;

    // The level was entered in its set after reading: the room arrays are built for 0 rooms, every
    // draw-array entry is registered (name table, level, OnAddedToLevel), marked as read from a level file
    // and told OnLevelLoaded; the name table is resized to 2^k - 1 buckets for its entry count.
    void OnAddedToSet() override;
    void OnLoaded() { OnAddedToSet(); }

    // ---- Level files (e_levelfile.cpp) ----------------------------------------------------------------
    // A level file is a resource payload, every word big-endian: a format word (ignored), the level's
    // object graph (its object count standing as the root reference, then the graph; the root is the
    // level, the other objects its instances) and a trailing word (ignored).
    //
    // The level's body, after the resource body ("N/A"): four header words (written 38, 0, 0, 0; ignored
    // when read), then by class version: 0 and 1 (graph streams only) a group tree root, list A and list B
    // (each a count and references), the update map and one more reference; 2 the update map and the draw
    // array; 3 adds the fade set, 4 the overlay set, 5 the spare set before them; 6 (written) the update
    // map, region A's length, the overlay set, region B's and C's lengths, the fade set and the draw array.
    // A set or the draw array is a count and references, the update map a count and {priority, reference}
    // pairs. Any other version reads the header words only.
    //
    // The body is only taken in whole, once the graph's every body has been read: each reference must name
    // an object of the graph of the right class (an instance; a group tree of bound-tree nodes and
    // instances, not deeper than kMaxGroupDepth, without loops or shared nodes), each count must fit the
    // bytes left and the level's capacities, no instance may stand in two places, the update map may only
    // name instances the level holds, the pre-pass regions must lie inside the draw array and a drawn
    // instance may not carry the shadow-caster or room flags (the level could never take it out again).
    // A body that fails any check leaves the level empty; the objects it named stay as the graph left them.
    static constexpr u32 kFileHeaderWord = 38;
    static constexpr u32 kMaxGroupDepth = 256;
    static constexpr u32 kUpdateMapCapacity = kDrawCapacity + kFadeCapacity + kOverlayCapacity + kSpareCapacity;

    void Read(EStorableStream& stream) override;       // versions 0 to 6
    void ReadFromFile(EStream& stream) override;       // versions 2 to 6
    void Write(EStorableStream& stream) const override; // version 6
    void Reload(EStream* stream) override { ReplaceLoadedContent(stream); }

    // A level file: the level, or null when the graph's root is not a level (a root of another class is
    // destroyed). The level's body is taken here (see above); the caller enters the level in a set, which
    // registers its instances (OnAddedToSet).
    static ERLevel* ReadLevelFile(EStream& stream, u32 size);
    static ERLevel* ReadLevelFile(EStorableStream& stream);
    // Writes a level file of this level (format word 0, trailing word 0); false when the graph could not be
    // written.
    bool WriteLevelFile(EStorableStream& stream) const;
    // Replaces what came from the level's file with the level file on the stream: the file's instances
    // without kKeepOnReplace and the owned sets go, the new file's draw array goes to the front in its own
    // order (registered, marked kFromLevelFile) and its sets move here. A file that is refused changes
    // nothing: false.
    bool ReplaceLoadedContent(EStream* stream);

    // The "levels" set: its reader (installed by the System) and the requests the game makes by id and by
    // name: a level with a reference, waiting for its load; null for an id the set does not know or a level
    // that could not be read.
    static void      InstallReader();
    static EResource* ReadForSet(EKindSet& set, EStream* stream, u32 size, u32 id);
    static ERLevel*  RequestById(u32 id);
    static ERLevel*  RequestByName(const char* name);

    // ---- Membership ----------------------------------------------------------------------------------
    bool AddInstance(EInstance* instance);
    bool AddInstanceFront(EInstance* instance);      // the link step only, at the front
    bool AddPrePass(EInstance* instance);            // at the end of region A; no room
    void AddListed(EInstance* instance);
    void UnlinkInstance(EInstance* instance);
    bool AddWall(EInstance* instance, s32 keep);
    void RemoveWall(EInstance* instance);
    void RemoveInstance(EInstance* instance);        // an instance of another level (or none) is left alone
    // Takes every instance out of the draw array, the shadow casters and the rooms without destroying it
    // (for an owner that destroys its instances itself); the owned sets stay.
    void RemoveAll();
    void MoveInstance(EInstance* instance, const f32* box);
    // The owned sets: false when full (the instance is then not owned).
    bool AddToFadeSet(EInstance* instance);
    bool AddToOverlaySet(EInstance* instance);
    bool AddToSpareSet(EInstance* instance);
    void DestroyOwned();
    // The lengths of the pre-pass regions A, B and C and the number of leading entries left out of culling
    // (at least their sum; the entries between the end of region C and that number are drawn after the room
    // passes when not culled).
    void SetPrePassCounts(s32 regionA, s32 regionB, s32 regionC, s32 total);

    // The update map's key of a priority: signed priorities ordered as unsigned words.
    static u32 UpdateKey(s32 priority) { return u32(priority) ^ 0x80000000u; }

    EInstance* FindById(u32 id) const;
    EInstance* FindByName(const char* name) const;
    bool       Contains(const EInstance* instance) const;   // in the draw array or the shadow casters
    u32        GetInstanceCount() const { return mDrawCount; }

    // ---- Rooms ---------------------------------------------------------------------------------------
    void SetRoomCount(s32 count);
    s32  GetRoomCount() const { return mRoomCount; }
    void ReassignRoom(EInstance* instance);
    EInstance* GetRoomInstance(s32 room) const;
    EList*     GetRoomList(s32 room) const;

    // ---- Lights --------------------------------------------------------------------------------------
    void ClearLightGrid() { lightGrid.Clear(); }    // for a new lot
    // Frees and rebuilds the grid's light lists and cell tables from the listed lights at once, for
    // `roomCount` rooms (a level without rooms of its own lights its outdoors as room 0).
    void ResetLightGrid(s32 roomCount) { lightGrid.Rebuild(instanceList, roomCount); }

    // ---- Frame ---------------------------------------------------------------------------------------
    void GetBounds(f32* box) const;
    void Update();
    void Render(ERenderDevice* device);
    void ReleaseResources();
    void CallInstanceCallbacks();

    // ---- Order table ---------------------------------------------------------------------------------
    void QueueOrderTableInstance(const EOrderRecord& record);
    void InsertOrderTableEntry(const EOrderRecord& record);
    void QueueRoomRecord(const EOrderRecord& record);
    void DeferRecord(EOrderRecord* record);          // caller-owned; queued at the end of the frame; once
    void ForgetDeferred(const EOrderRecord* record); // out of the deferred records (its owner goes)
    void FlushOrderTable();

    // The cut height of a room for a camera at `eye` looking along `forward`, from the room's box: the
    // height below which the room's instances are hidden (kNoCut: none).
    static f32 RoomCutHeight(const f32* box, const f32* eye, const f32* forward);
    // The direction shadows fall along and the shadow matrix for a light direction (guarded against a
    // horizontal direction).
    static void ShadowDirection(const f32* lightDirection, f32* out);
    static void ShadowMatrix(const f32* direction, EMatrix4& out);

    // ---- Shadows (e_levelshadows.cpp) -------------------------------------------------------------------
    // Drawn in each room pass: outdoors (room 0) the blob shadows of the casters standing there (their own
    // DrawShadow) and the projected shadows of the room's models (their DrawShadow along the context's
    // shadow matrix); indoors the blob shadows (the unit shadow quad under "GLOBAL_SHADOW_CIRCLE") and a
    // square floor shadow under each model of the room's list ("GLOBAL_SHADOW_SQUARE", the quad scaled to
    // the model's box times the size factor) that stands on its floor. Casters with kAnimated, and every
    // caster of a room cut above the floor, cast no blob. The shadow quad is the unit square centred on the
    // origin in the x-y plane, recorded once when the level is made (none without a renderer: then only the
    // casters' own shadows and the projected ones are drawn).
    static f32 sSquareShadowAlpha;                   // 0.35
    static f32 sBlobShadowAlpha;                     // 0.35
    static f32 sSquareShadowSize;                    // 1.35
    static constexpr f32 kBlobHalfSize = 0.7f;
    static constexpr f32 kFloorTolerance = 0.4f;     // a model higher above its floor casts no square
    void DrawProjectedShadows(EList* models);
    void DrawSquareShadows(EList* models);
    void DrawBlobShadows(s32 room);
    ERenderList* GetShadowQuad() const { return shadowQuad; }
    // The quad's four corners (x, y, z, 1) and texture coordinates, in strip order.
    static const f32 kShadowQuadPositions[16];
    static const f32 kShadowQuadUvs[8];

    // ---- Fields --------------------------------------------------------------------------------------
    f32              haze = 0.0f;
    f32              outdoorDirection[3] = {0.0f, 0.0f, -1.0f};   // the outdoor room's directional light
    s32              prePassCounts[3] = {0, 0, 0};
    s32              prePassTotal = 0;
    s32              groupFirst = -1;
    s32              groupLast = -1;
    f32              overlayAlpha = 1.0f;
    WallHook         wallHook = nullptr;
    EList            instanceList;
    EList            wallList;
    EList            shadowCasters;
    ERenderContext   renderContext;
    EHashTable       nameTable{kNameBuckets};
    EMap             updateMap;
    ERShader*        shadowSquare = nullptr;
    ERShader*        shadowCircle = nullptr;
    ERenderList*     shadowQuad = nullptr;
    ELightGrid       lightGrid;
    ELightSet        skyLights = {};                 // the time-of-day sky: what draws outdoors use
    EIDirLight       sun;
    EIAmbLight       ambient;
    // The time-of-day inputs, owned by the caller: the key table (ascending hours) and the dimming
    // window (start, end in minutes of the day; null: none).
    const ELightingKey* lightKeys = nullptr;
    u32              lightKeyCount = 0;
    const f32*       dimWindow = nullptr;
    f32              yawOffset = 0.0f;
    // The scene's two colours, background and second (RGB, 0..1): what shows where nothing of the scene is
    // drawn. The owner sets them (the lot level by the time of day); a level file does not hold them.
    f32              colours[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

    static ParticleRunner sRunParticles;
    // Told when a level goes, so that the System forgets it as its current level.
    static void (*sLevelGone)(ERLevel* level);
    static ParticleUpdate sUpdateParticles;
    // The game's camera-director effect stepped at the end of each draw (with the device and the frame
    // time); null while the game has no camera director.
    static void (*sUpdateDirectorEffect)(ERenderDevice* device, f32 frameTime);

    // Read by the draw walk and by tests.
    EInstance* const* GetDrawArray() const { return mDrawArray; }
    EInstance* const* GetVisible() const { return mVisible; }
    u32               GetVisibleCount() const { return mVisibleCount; }
    EInstance*        GetFadeSet(u32 i) const { return i < mFadeCount ? mFadeSet[i] : nullptr; }
    u32               GetFadeCount() const { return mFadeCount; }
    u32               GetOverlayCount() const { return mOverlayCount; }
    EInstance*        GetOverlaySet(u32 i) const { return i < mOverlayCount ? mOverlaySet[i] : nullptr; }
    u32               GetSpareCount() const { return mSpareCount; }
    EInstance*        GetSpareSet(u32 i) const { return i < mSpareCount ? mSpareSet[i] : nullptr; }
    EOrderRecord*     GetSortedList() const { return mSortedList; }
    u32               GetQueuedCount() const { return mQueueCount; }
    EOrderRecord*     GetQueue() const { return mQueue; }            // the latest queued first
    EInstance*        GetRoomInstanceOrNull(s32 room) const { return GetRoomInstance(room); }
    f32               GetRoomCut(s32 room) const;

private:
    struct FileBody;
    template <typename Stream> void ReadBody(Stream& stream, bool grouped);
    template <typename Stream> static ERLevel* ReadFile(Stream& stream);
    bool TakeFileBody();                             // after the graph: checks and stores the body read
    void DiscardFileBody();

    bool Link(EInstance* instance, bool front);
    bool IsNamed(const EInstance* instance) const;
    void Register(EInstance* instance);
    bool InsertDrawArray(EInstance* instance, u32 at);
    bool InsertGrouped(EInstance* instance);
    void RemoveFromDrawArray(EInstance* instance);
    void AssignRoom(EInstance* instance);
    void UnassignRoom(EInstance* instance);
    void FreeRoomArrays();
    s32  RoomOf(const EInstance* instance) const;
    bool AddOwned(EInstance** set, u32& count, u32 capacity, EInstance* instance, const char* what);

    // The draw walk's steps (e_leveldraw.cpp).
    void CullRooms();
    void CullAndFade();
    void FadeInstance(EInstance* instance, s32 result, f32 floor, f32 rate);
    void DrawRoomPasses(const ERShader* shadowShader);   // step 10; the shadow shader may be null
    void DrawFadeSet();
    void DrawRange(u32 begin, u32 end);
    bool IsHiddenByRoom(const EInstance* instance) const;
    void RunParticles(const char* system, f32 timeStep);
    void BuildShadowQuad();
    void FreeShadowQuad();
    void LoadShadowLights(const ELightSet* lights);

    EInstance*    mDrawArray[kDrawCapacity];
    u32           mDrawCount = 0;
    EInstance*    mVisible[kDrawCapacity];
    u32           mVisibleCount = 0;
    EInstance*    mFadeSet[kFadeCapacity];
    u32           mFadeCount = 0;
    EInstance*    mOverlaySet[kOverlayCapacity];
    u32           mOverlayCount = 0;
    EInstance*    mSpareSet[kSpareCapacity];
    u32           mSpareCount = 0;
    s32           mRoomCount = -1;                   // -1: no room arrays yet
    EList*        mRoomLists = nullptr;              // roomCount + 1 of each
    u32           mRoomListCount = 0;
    EInstance**   mRoomInstances = nullptr;
    EOrderRecord** mRoomOrderLists = nullptr;
    f32*          mRoomCuts = nullptr;               // this frame's cut height per room (room culling)
    u8*           mRoomVisible = nullptr;
    EOrderRecord* mQueue = nullptr;
    u32           mQueueCount = 0;
    EOrderRecord* mSortedList = nullptr;
    EOrderRecord* mDeferred = nullptr;
    FileBody*     mFileBody = nullptr;               // read, not yet taken
    bool          mFileRefused = false;              // the body read was refused (not merely of another version)
    ELightSet     mSquareLights = {};                // room 1's ambient alone (square shadows)
    ELightSet     mNoLights = {};                    // nothing (indoor blob shadows)
};
