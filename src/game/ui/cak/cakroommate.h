// The household screen of create-a-character (screen 24, movie "CAR"), shown in mode 3: up to four members
// side by side, with add, edit, delete and done.
//
// `CAKRoommateTarget` tells the movie which of the four choices are available ("CAK_car_enables"), keeps the
// member the player picks for an edit or a delete, moves the pick left and right over the used slots (a slot
// is used while the create-a-character screen's bit for it is set), and while picking draws a spinning
// marker above the picked member. Without a light rig (the developer's entry) the pick does nothing.
//
// Owned by the create-a-character screen, whose render calls `Render` in mode 3. Application thread only;
// the marker is made at its first draw, since the screen itself is built on the Background worker, where the
// models set is not asked.
#pragma once

#include <memory>

#include "body/kinlightset.h"
#include "ui/cak/caksubscreen.h"

class BeaconModel;

class CAKRoommateTarget : public CakSubScreen {
public:
    static constexpr s32 kPointAboveHead = 16;
    static constexpr f32 kHeadHeight = 2.0f;   // above a member's spot while its body has no pose to ask
    static constexpr s32 kSlots = 4;

    explicit CAKRoommateTarget(CAKTarget* screen);
    ~CAKRoommateTarget() override;

    char* GetVariable(const char* name) override;                      // "CAK_car_enables"
    void  SetVariable(const char* name, const char* value) override;   // begin and end the pick
    void  Render(ERenderDevice* renderer) override;
    // While picking, a change moves the pick to the next used slot that way (wrapping).
    void  OnSubnav(s32 screen, s32 option, s32 change) override;
    void  DeleteMember();                                              // the movie told the new enables
    void  BeginPick();

    // "add", "edit", "delete", "done": each "1" or "0", into a buffer of at least 5.
    void  Enables(char out[5]) const;
    bool  Used(s32 slot) const;
    // Where the marker goes over the member of `slot`: the point above its head, in the world.
    bool  MarkerPlace(s32 slot, f32 out[3]) const;

    u32  picking = 0;
    s32  selectedSlot = 0;
    std::unique_ptr<BeaconModel> marker;
    KinLightSet markerLight;
    u32  markerLightReady = 0;

private:
    bool HasLightRig() const;
};
