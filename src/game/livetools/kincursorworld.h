// What the live-mode cursor tools read and change of the running game: the player's selected person and
// what it is doing, the selection marker, the lot camera, the HUD's action menu, the UI sounds and the
// simulation's state. `KinCursorWorld::Get` answers the game's own (the registry, the HUD, the people, the
// markers and the cameras); a test installs its own. Every answer has a safe default without the service
// (no person, no marker, no HUD). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"

class Beacon;
class IKinInstance;
class KinAnimController;
class LotCamera;
class WorldObjectImpl;

class KinCursorWorld {
public:
    virtual ~KinCursorWorld() = default;

    // ---- The player's person ----
    virtual WorldObjectImpl* Selection(s32 player);
    // Where the person stands, at the height of its head (InteractorUtil::GetPersonPoint).
    virtual void  PersonPoint(WorldObjectImpl* person, EVector3* out);
    // Where the person's animation controller stands (its world position); the origin without one.
    virtual void  PersonPosition(WorldObjectImpl* person, EVector3* out);
    // The person's fine position in tiles (sixteenths / 16), z 0: where a new selection takes the cursor.
    virtual void  PersonTile(WorldObjectImpl* person, f32 out[3]);
    // Entering a live tool: the person's pending stop cleared and its data field 40 back to 0.
    virtual void  ClearPersonHold(WorldObjectImpl* person);
    // Occupied: data field 40 is not 0, or the person's busy word is set.
    virtual bool  IsOccupied(WorldObjectImpl* person);
    virtual f32   SleepState(WorldObjectImpl* person);          // motive 11; 0 for no person
    virtual void  CancelAllActions(WorldObjectImpl* person);
    virtual void  CancelQueuedActions(WorldObjectImpl* person);
    virtual void  CancelLastAction(WorldObjectImpl* person);
    // The model of the object the person holds (the one in its first container slot), or null.
    virtual IKinInstance* HeldModel(WorldObjectImpl* person);
    virtual IKinInstance* ModelOf(WorldObjectImpl* person);
    // The person stands on the lot and its data field 34 is 0: its marker may be drawn.
    virtual bool  ShowsMarker(WorldObjectImpl* person);
    // A chosen action handed to the world: false without a target object; else the target's answer
    // (WorldObjectImpl::SubmitAction: whether the person who performs it queued it).
    virtual bool  SubmitAction(const class Action& action);
    // The person's animation controller, or null.
    virtual KinAnimController* Controller(WorldObjectImpl* person);
    // The two-player hand-back the person waits for: while its pending-release flag is set, the flag and its
    // busy word go.
    virtual void  RunPendingRelease(WorldObjectImpl* person);
    // The whole hand-over: `RunPendingRelease`, then its stop and idle while its pending-stop flag is set.
    virtual void  RunPendingHandOver(WorldObjectImpl* person);
    virtual bool  RefusesMenu(WorldObjectImpl* person);          // its data field 0 is 3
    // The objects standing on the tile under the point (x, y in tiles), in the tile's order.
    virtual void  ObjectsOnTile(const f32 point[3], std::vector<WorldObjectImpl*>* out);
    virtual void  People(std::vector<WorldObjectImpl*>* out);    // every person of the lot, in index order
    // A wall crosses the segment between the two objects' fine positions.
    virtual bool  WallBetween(WorldObjectImpl* a, WorldObjectImpl* b);
    // Moves the player's selection to the next (or previous) selectable person.
    virtual void  SelectPerson(s32 player, bool next);
    // The two-player hand-shake with the player's newly selected person (InteractorUtil::MarkSocialReady).
    virtual bool  MarkSocialReady(s32 player);

    // ---- Players, camera and the world ----
    virtual Beacon* Marker(s32 player);                           // players 0 and 1 only
    virtual bool  IsPlayerBusy(s32 player);                       // its camera director drives the camera
    virtual bool  IsOutsideLot(const EVector3& point);
    // The point moved by the cursor stick relative to the camera at its zoom's cursor speed
    // (InteractorUtil::MoveCursorFree).
    virtual void  MoveCursor(LotCamera* camera, EVector3* point, f32 stick[2]);
    virtual bool  IsPassPending();                                // a simulation pass is half done
    virtual bool  IsSimulationHalted();
    virtual bool  IsSuspended();                                  // no simulation runs (no world)
    virtual bool  IdleClockStopped();                             // simulation global 30 is 0
    virtual f32   SpeedMultiplier();                              // 0.0 while the game is paused
    virtual bool  OtherPlayerInLiveMode(s32 player);              // InteractorUtil::IsOtherPlayerInLiveMode
    virtual s32   DirectorMode(s32 player);                       // the camera director's state; -1 none
    virtual bool  DirectorHasTarget(s32 player);                  // the director has an active target
    virtual bool  DirectorHoldsShot(s32 player);                  // its shot word is set (a scripted shot)
    virtual void  ReleaseDirectorShot(s32 player);
    virtual u32   LiveModeLock();                                 // while not 0 no switch to direct control
    virtual void  SetCameraControlMode(s32 player, s32 mode);
    // The player's lot camera takes the point as its focus and re-aims at it at once.
    virtual void  FocusCamera(s32 player, const f32 point[3]);

    // ---- HUD and sounds ----
    virtual bool  HasHUD();
    virtual bool  HUDAllowsMenu(s32 player);
    virtual void  CloseActionMenu(s32 player);
    // Builds the player's interaction menu from the models and opens it; false when nothing opened.
    virtual bool  OpenMenu(s32 player, const std::vector<IKinInstance*>& models);
    // Builds the player's interaction menu of the social actions and opens it; false when nothing opened.
    virtual bool  OpenSocialMenu(s32 player, const class Action* actions, s32 count);
    virtual void  PlaySound(u32 id);

    static KinCursorWorld& Get();                  // the installed world, or the game's
    static void            Install(KinCursorWorld* world);   // null: the game's again
};
