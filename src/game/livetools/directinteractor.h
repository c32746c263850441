// The direct control of live mode (tool kind 0): the player steers the selected person with the main stick.
// The stick asks the person's animation controller for standing, walking or running and a heading; A opens
// the interaction menu of what lights up in front of the person; B cancels the person's actions; Y selects the
// next person; Z hands over to the character cursor. The tool drives nothing of the simulation itself: it
// writes the controller's requested posture, target facing and gait boost, and calls the person's action
// queue and the HUD's menu. After two minutes without input the person is asked to rest.
//
// The cursor stays on the person (the camera follows it in control mode 1) and the player's selection marker
// floats over it; the cursor record reports the marker's place, width and top height. What the tool reads
// and changes of the game goes through `KinCursorWorld`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "interactors/directcontroltool.h"

class Beacon;
class KinAnimController;
class WorldObjectImpl;

class DirectInteractor : public DirectControlTool {
public:
    static constexpr u32 kSoundMenuOpened = 0x374BDCEA;
    static constexpr u32 kSoundRefused = 0x3804219F;
    static constexpr f32 kNowhere[3] = {-1000.0f, -1000.0f, -1000.0f};   // a cursor not placed yet
    static constexpr f32 kConeHalfAngle = 0.34906585f;                   // 20 degrees
    static constexpr f32 kRestAfter = 120.0f;                             // seconds without input
    static constexpr f32 kSwitchDelay = 0.5f;                             // seconds after a change of person
    static constexpr f32 kObjectReach = 5.0f;                             // tiles, strict
    static constexpr f32 kPersonReach = 1.5f;
    static constexpr f32 kRunThreshold = 0.9604f;                         // 0.98 squared
    static constexpr f32 kNoHeading = -10000.0f;

    DirectInteractor();

    void  AttachVisuals() override {}
    void  DetachVisuals() override {}
    void  Enter(const InteractorEnterParams& params) override;
    void  Exit() override;
    void  Update(f32 dt) override;
    void  GetCursorState(CursorRecord* record) const override;
    void  UpdateHighlights(const std::vector<IKinInstance*>& models) override;
    void  OnCommandPressed(s32 command, f32 value) override;
    void  OnCommandReleased(s32 command) override;
    void  OnAnalog(s32 command, f32 value) override;
    void  ResetAxes() override;
    void  OnInputActivity() override;
    f32   GetCursorRadius() const override { return 1.0f; }
    void  OfferActionList(WorldObjectImpl* object) override;
    void  CloseMenus() override;
    bool  SubmitAction(const Action& action) override;
    void  QueueVisuals(CursorVisuals* visuals) override;
    void  DrawVisuals(CursorVisuals* visuals) override;
    void  NotifySettled() override;

    // The posture the stick asks for: 9 stand (idle, or at rest), 13 walk, 14 run.
    static s32 ClassifyStick(bool idle, const f32 stick[2]);
    // A pickable object or person: within the reach of the cursor (strictly) and in the cone in front of the
    // selected person, and the model offers the player something.
    bool  IsPickable(WorldObjectImpl* object, f32 radius);

    u32   IsCursorPlaced() const { return cursorPlaced; }
    u32   IsSwitchRequested() const { return switchRequested; }
    u32   IsSettled() const { return settled; }
    u32   IsSwitchTimerActive() const { return switchTimerActive; }
    f32   GetSwitchTimer() const { return switchTimer; }
    Beacon* GetMarker() const { return marker; }
    WorldObjectImpl* GetPerson() const { return person; }

private:
    bool  PlaceCursor();
    void  ChooseMode();
    void  DriveFromStick();
    void  StopPerson();
    void  Steer(s32 posture, f32 heading);
    bool  IsSimulationHalted();
    void  OpenInteractionMenu();
    void  UpdateMarker();
    void  ChangePerson(bool next);
    KinAnimController* Controller() const;
    u32   HighlightBit() const;

    u32   cursorPlaced = 0;
    u32   switchRequested = 0;
    WorldObjectImpl* person = nullptr;
    f32   pickConeHalfAngle = kConeHalfAngle;
    Beacon* marker = nullptr;
    u32   markerShown = 0;
    u32   settled = 0;
    u32   switchTimerActive = 0;
    f32   switchTimer = 0.0f;
    u32   emittersShown = 1;           // the last state given to the marker's emitters
};

// A new direct control: what the game's interactor world makes for kind 0.
Interactor* MakeDirectInteractor();
