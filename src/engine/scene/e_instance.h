// Scene instances: everything placed in a 3D level (models, lights, emitters, floors, wall pieces, object
// models, characters) derives from `EInstance`.
//
// An instance carries its owning level, a bounding box (minimum x, y, z, maximum x, y, z; z is up), a flag
// word that tells the level which of its lists the instance belongs to, the room the level assigned, an
// opacity for each of the two player views and three optional locate callbacks through which the owner says
// where the instance stands. The level calls the virtual operations below while it updates, culls, fades and
// draws (scene/e_level.h); every base operation does nothing, except `IsCulled`, which answers culled, so a
// class that does not say how it is culled is never drawn from the culled part of the level.
//
// The active view (0 or 1) selects which `viewAlpha` entry `GetViewAlpha` and `SetViewAlpha` use; the lot
// sets it before each player's view is updated or drawn. Instances are created and used on the Application
// thread; nothing here takes a lock.
//
// Stored body (class version 1), every word big-endian: `nameId` u32, a reference to the owning level u32,
// a reference to the enclosing group u32, `flags` u32, minimum 3 x f32, maximum 3 x f32 (40 bytes). A
// version-0 body has two more u32 words after the box, read and dropped; a body of another version is not
// read at all. A body cut short, or one whose references name objects of the wrong class, leaves the instance
// as it was. The level reference is checked but not adopted: an instance belongs to a level only once the
// level has registered it (the level does that to every instance it reads).
#pragma once

#include "base/e_types.h"
#include "io/e_storable.h"

class ERLevel;
class EStream;
class EViewCamera;
struct EMatrix4;
struct EOrderRecord;
struct ERenderContext;

// A locate callback: mode 0 asks the floor and room the instance stands in (written through the two
// pointers), mode 1 asks the owner to refresh its position (the outputs are then ignored).
typedef void (*EInstanceLocateFn)(u32 context, s32 mode, s16* floor, s16* room);
typedef u32 (*EInstanceQueryFn)(u32 context);

class EInstance : public EStorable {
    E_STORABLE_DECLARE(EInstance)

public:
    // Flag bits the scene reads or writes; the others belong to the subclasses.
    static constexpr u32 kDefaultFlags    = 0xF;
    static constexpr u32 kNoUpdate        = 0x10;       // left out of the level's update walk (still drawn)
    static constexpr u32 kGrouped         = 0x80;       // member of a group node of a grouped level
    static constexpr u32 kUpdated         = 0x100;      // kept in the level's update map
    static constexpr u32 kModel           = 0x200;
    static constexpr u32 kFromLevelFile   = 0x2000;
    static constexpr u32 kKeepOnReplace   = 0x4000;
    static constexpr u32 kRoomNotify      = 0x8000;     // OnRoomAssigned is called when the room is assigned
    static constexpr u32 kRoomInstance    = 0x10000;    // stands for a whole room
    static constexpr u32 kRoomListed      = 0x20000;    // also kept in its room's list
    static constexpr u32 kShadowCaster    = 0x40000;    // kept in the shadow casters, not the draw array
    static constexpr u32 kLight           = 0x80000;
    static constexpr u32 kAnimated        = 0x100000;

    // What IsCulled answers: culled, or the fade bits.
    static constexpr s32 kCulled          = 1;
    static constexpr s32 kFadeToFloor     = 2;
    static constexpr s32 kFadeFast        = 4;

    static constexpr s32 kDefaultUpdatePriority = 50;
    static constexpr u32 kBodyBytes       = 40;         // a version-1 body
    static constexpr u32 kOldBodyBytes    = 48;         // a version-0 body

    EInstance();
    ~EInstance() override;                              // leaves its level first

    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;        // the same body from a plain stream
    // The body reader behind Read and ReadFromFile for a given class version: true when a body was read
    // whole and taken; false (the instance unchanged) when it was short, named a wrong object or was of
    // another version.
    bool ReadBody(EStorableStream& stream, s32 version);
    bool ReadBody(EStream& stream, s32 version);

    // ---- What the level calls ------------------------------------------------------------------------
    virtual void        OnLevelLoaded() {}
    virtual void        Update() {}
    virtual void        PrepareDraw() {}
    virtual void        PreDraw() {}
    virtual s32         IsCulled(const EViewCamera* camera) { (void)camera; return kCulled; }
    virtual void        Draw(ERenderContext* context) { (void)context; }
    virtual void        DrawRoomPass(ERenderContext* context) { (void)context; }
    virtual void        DrawShadow(ERenderContext* context) { (void)context; }
    virtual void        SetMatrix(const EMatrix4& matrix) { (void)matrix; }
    virtual void        ReleaseResources() {}
    virtual const char* GetTypeName(s32* kind) const;   // kind 0, "Unnamed inst type"
    virtual s32         GetUpdatePriority() const { return kDefaultUpdatePriority; }
    virtual void        OnRoomAssigned() {}
    virtual void        GetShadowCenter(f32* out) const { (void)out; }
    virtual void        GetBoundingSphere(f32* out) const;   // {x, y, z, r} around the box
    virtual ERLevel*    GetLevel() const { return level; }
    virtual void        GetPosition(f32* out) const;         // (0, 0, 0)
    virtual void        GetMatrix(EMatrix4& out) const;      // identity
    virtual void        OnAddedToLevel(ERLevel* to) { (void)to; }
    virtual void        OnRemovingFromLevel(ERLevel* from) { (void)from; }
    virtual void        OnRemovedFromLevel(ERLevel* from) { (void)from; }
    // The grouped draw order of wall and fence pieces: the id of the shader the piece sorts by (0: none)
    // and the id of its model (0: none).
    virtual u32         GetSortShaderId() const { return 0; }
    virtual u32         GetModelId() const { return 0; }
    // Model instances: whether a group shader of the model is flagged (false: none), the argument their
    // deferred groups apply their passes with, and a rebuild of what the instance took from its resources
    // followed by a new room assignment.
    virtual bool        HasFlaggedShader() const { return false; }
    virtual void        SetPassArgument(u32 argument) { (void)argument; }
    virtual void        Refresh() {}

    // ---- Owners --------------------------------------------------------------------------------------
    // Outside a level copies the box; inside one asks the level to move the instance, which stores the box
    // only when it differs.
    void SetBounds(const f32* box);
    const f32* GetBounds() const { return bounds; }
    f32        GetTop() const { return bounds[5]; }
    // Queues a draw record in the owning level's order table; nothing without a level.
    void AddToOrderTable(const EOrderRecord& record);

    static void SetActiveView(s32 index) { sActiveView = index & 1; }
    static s32  GetActiveView() { return sActiveView; }
    f32         GetViewAlpha() const { return viewAlpha[sActiveView]; }
    void        SetViewAlpha(f32 alpha);                // clamped to 0..1, for the active view only

    // The locate callbacks with their unset answers: floor 0 and room 0 for `locate`, -1 and -1 for
    // `locate2`, 0 for `query`.
    void        Locate(s32 mode, s16* floor, s16* room) const;
    void        Locate2(s32 mode, s16* floor, s16* room) const;
    u32         Query() const;

    // ---- Fields (the level keeps its run-time links in updateNode and listNode; never stored) ---------
    ERLevel*          level = nullptr;
    u32               twoRooms = 0;
    u32               lightMode = 0;
    u32               groupInDrawList = 0;
    u32               reservedA = 0;
    u32               reservedB = 0;
    EInstanceLocateFn locate = nullptr;
    EInstanceLocateFn locate2 = nullptr;
    u32               locate2Context = 0;
    u32               locateContext = 0;
    u32               queryContext = 0;
    EInstanceQueryFn  query = nullptr;
    void*             updateNode = nullptr;
    EInstance*        group = nullptr;
    f32               bounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};   // minimum x, y, z, maximum x, y, z
    s32               room = -1;
    u32               nameId = 0;
    u32               flags = kDefaultFlags;
    f32               viewAlpha[2] = {1.0f, 1.0f};
    u32               fadeMode = 1;
    u32               cutaway = 1;
    u32               cullTest = 1;
    void*             listNode = nullptr;
    f32               nearestPoint[2] = {0.0f, 0.0f};   // the camera's x, y clamped into the box (fade set)

private:
    template <typename Stream> bool ReadBodyFrom(Stream& stream, s32 version);

    static s32 sActiveView;
};

// The registrable instance the game's model classes derive from; it adds no state.
class EIGameInstance : public EInstance {
    E_STORABLE_DECLARE(EIGameInstance)

public:
    EIGameInstance() = default;
};
