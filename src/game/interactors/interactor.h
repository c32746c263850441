// The base of every per-player cursor tool of the lot (direct control, character cursor, grab and place,
// the wall and floor tools, social mode).
//
// A tool never reads the controller: buttons and sticks reach it as numbered commands (`InteractorCommand`)
// through the input bindings, before the tool's `Update` of the same frame. The interactor manager creates
// each tool once (`AttachVisuals` right after construction), opens and closes its active periods with
// `Enter` and `Exit`, and around each active frame hands it the player's lot camera (`SetCamera`), runs it,
// lets it mark what it touches (`UpdateHighlights`) and reads its cursor record (`GetCursorState`). The
// cursor point is in lot tile units (a tile centre has fractions 0.5). Operations on an inactive tool are
// harmless: the next `Enter` replaces what they stored. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class Action;
class CursorVisuals;
class IKinInstance;
class LotCamera;
class WorldObjectImpl;

// The numbers in which controller input reaches a tool. Numbers without a name are still delivered.
enum InteractorCommand : s32 {
    EICMD_INVALID            = -1,
    EICMD_ACCEPT_1           = 0,    // primary accept (A)
    EICMD_ACCEPT_2           = 1,    // secondary accept
    EICMD_ROOM_PREVIEW       = 2,    // (unnamed) room preview while held: floor and wall tools
    EICMD_CANCEL             = 4,    // cancel or leave the tool (B)
    EICMD_CURSOR_ROTATE_CW   = 5,
    EICMD_CURSOR_ROTATE_CCW  = 6,
    EICMD_CURSOR_TRANSLATE_X = 7,    // cursor stick, horizontal axis
    EICMD_CURSOR_TRANSLATE_Y = 8,    // cursor stick, vertical axis
    EICMD_CAMERA_ROTATE_CW   = 9,
    EICMD_CAMERA_ROTATE_CCW  = 10,
    EICMD_CAMERA_TRANSLATE_X = 11,   // camera stick, horizontal axis
    EICMD_CAMERA_TRANSLATE_Y = 12,   // camera stick, vertical axis
    EICMD_SELECT_NEXT        = 13,   // (unnamed) select the next person
    EICMD_SELECT_PREVIOUS    = 14,   // (unnamed) select the previous person
    EICMD_TO_DIRECT          = 16,   // (unnamed) character cursor: switch to direct control
    EICMD_TO_CURSOR          = 17,   // (unnamed) direct control: switch to the character cursor
    EICMD_MOVE_X             = 18,   // (unnamed) direct control: move stick, horizontal axis
    EICMD_MOVE_Y             = 19,   // (unnamed) direct control: move stick, vertical axis
};

// A player's cursor as the lot level reads it each frame: the point (x, y) and the tool's two extra words,
// a width in tiles and the height of the point (both f32).
struct CursorRecord {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 aux0 = 0.0f;
    f32 aux1 = 0.0f;
};

// What a tool is handed when it becomes active. The build and buy tools take longer records that start with
// these fields; the requester allocates the record, the manager deletes it after `Enter`.
class InteractorEnterParams {
public:
    // Where the build and buy tools send their events (Interactor events), with the requester's `user`.
    typedef void (*Listener)(void* user, const void* event);

    InteractorEnterParams() = default;
    InteractorEnterParams(s32 kind, s32 player, void* user = nullptr, Listener listener = nullptr)
        : kind(kind), player(player), user(user), listener(listener) {}
    virtual ~InteractorEnterParams() = default;

    s32      kind = -1;
    s32      player = 0;
    void*    user = nullptr;       // the object that asked for the tool; null for the live-mode tools
    Listener listener = nullptr;   // null for the live-mode tools
};

class Interactor {
public:
    static constexpr f32 kMinCursorRadius = 0.35f;    // pick radius at the closest zoom
    static constexpr f32 kMaxCursorRadius = 1.0f;     // and fully zoomed out

    Interactor() = default;
    virtual ~Interactor() = default;
    Interactor(const Interactor&) = delete;
    Interactor& operator=(const Interactor&) = delete;

    // ---- Life (the manager) ------------------------------------------------------------------------------
    virtual void AttachVisuals() = 0;                       // once, right after construction
    virtual void DetachVisuals() = 0;                       // once, right before deletion
    virtual void Enter(const InteractorEnterParams& params) = 0;   // sets `player`, binds input, places the cursor
    virtual void Exit() = 0;                                // unbinds input
    virtual void Update(f32 dt) = 0;                        // one frame of the active tool, dt in seconds
    virtual void SetCamera(LotCamera* lotCamera) { camera = lotCamera; }
    virtual LotCamera* GetCamera() const { return camera; }
    virtual void GetCursorState(CursorRecord* record) const;       // the cursor point and the two extra words
    virtual void SetCursorExtra(f32 width, f32 height);
    // Base: clears this player's highlight bits on every model of the list (player 0 bits 1 and 4, player 1
    // bits 8 and 32, other players nothing).
    virtual void UpdateHighlights(const std::vector<IKinInstance*>& models);

    // ---- Commands (the input bindings) -------------------------------------------------------------------
    virtual void OnCommandPressed(s32 command, f32 value);         // value 1.0 for a button; base nothing
    // Base: cursor x clears the first analog pair, cursor y the second.
    virtual void OnCommandReleased(s32 command);
    // Base: cursor x stores the value in both words of the first pair, cursor y in both of the second.
    virtual void OnAnalog(s32 command, f32 value);
    virtual void ResetAxes();                               // all four analog words 0.0, both idle flags set
    // A held stick or button does not act on: what a modal dialog asks of the player's tool when it opens.
    virtual void ClearInput() { ResetAxes(); }
    virtual void OnInputActivity() { idleTime = 0.0f; }

    // ---- Queries and calls from the rest of the game -----------------------------------------------------
    // The pick radius in tiles: 0.35 at the closest zoom to 1.0 at the farthest; 0.0 without a camera.
    virtual f32  GetCursorRadius() const;
    virtual void ConsiderPickCandidate(WorldObjectImpl* candidate) { (void)candidate; }   // null: new search
    virtual void OfferActionList(WorldObjectImpl* object) { (void)object; }   // for the player's action menu
    virtual void CloseMenus() {}                           // close the player's action menu
    virtual bool SubmitAction(const Action& action) { (void)action; return false; }   // true: taken
    // The object chosen in the player's HUD menu becomes the tool's target (the grab tool); base nothing.
    virtual void ChooseTarget(s16 objectId) { (void)objectId; }
    virtual void QueueVisuals(CursorVisuals* visuals) = 0; // queue the cursor's draw record for this view
    virtual void DrawVisuals(CursorVisuals* visuals) = 0;  // draw the cursor
    virtual void SetTargetPosition(const f32 point[3]);    // the tool consumes it at its next frame
    // What the rest of the game reads of the tool's state. The activity word is 0 while the tool does nothing
    // with the player's selected person (1 breaks the person's idle animation; the door and object checks
    // want 0 of the direct control); busy (either of the tool's two busy words) gives the player's lot camera
    // its busy animation; the target is the object the tool works on. The base: 0, not busy, no target.
    virtual u32  GetActivityWord() const { return 0; }
    virtual bool IsBusy() const { return false; }
    virtual WorldObjectImpl* GetTargetObject() const { return nullptr; }

    // ---- Helpers -----------------------------------------------------------------------------------------
    void        AddIdleTime(f32 dt) { idleTime += dt; }
    // Both idle flags from the analog words against the shared stick-idle value of the cursor tuning.
    void        UpdateAxesIdle();
    // The cursor and camera stick commands (7, 8, 11, 12) store their value in `analog`; false for others.
    bool        StoreAxis(s32 command, f32 value);
    static const char* CommandName(s32 command);            // "InteractorInputManager::..." debug name
    u32         GetPlayer() const { return player; }
    u32         GetDrawFlag() const { return drawFlag; }
    void        SetDrawFlag(u32 flag) { drawFlag = flag; }

    u32         player = 0;
    LotCamera*  camera = nullptr;          // set by the manager for the tool's frame only
    f32         position[3] = {0.0f, 0.0f, 0.0f};
    f32         previousPosition[3] = {0.0f, 0.0f, 0.0f};
    f32         targetPosition[3] = {0.0f, 0.0f, 0.0f};
    u32         targetPending = 0;
    u32         held = 0;                  // the primary command waits for the tool's frame
    f32         analog[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // cursor stick (x, y), camera stick (x, y)
    u32         cursorAxesIdle = 0;
    u32         cameraAxesIdle = 0;
    u32         drawFlag = 0;
    f32         auxWords[2] = {0.0f, 0.0f};   // the cursor record's width and height
    f32         idleTime = 0.0f;           // seconds since the controller was last touched while bound
};
