// The base of the create-a-character sub-screens: the targets of the screens the main screen opens
// (genetics, shapes, body, the catalogue grid, the plain option menus, fashion, personality and aspiration,
// tattoos, the household), each also a listener of the editor's events, through whose dispatcher it reaches
// the description being edited and posts its changes.
//
// Every sub-screen answers the option labels of the screens it owns (`OptionLabelKey`, the label table of
// the navigation) and takes the left, right and highlight reports of those screens (`OnSubnav`; nothing by
// default). Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "body/kinlightset.h"
#include "cak/cakevents.h"
#include "ui/framework/targets/uitarget.h"

class BeaconModel;
class CAKTarget;
class CakEditController;
struct KinDescription;

class CakSubScreen : public UITarget, public CakListener {
public:
    static constexpr u32 kMostScreens = 5;
    static constexpr u32 kMarkerModel = 0x6D1F0956;   // the marker spun over a person (CakMakeMarker)

    // `owned`: the screen ids whose option labels this sub-screen answers (0 ends the list).
    CakSubScreen(const char* targetName, CAKTarget* screen, const s32 (&owned)[kMostScreens]);

    bool Owns(s32 screen) const;
    // The string-table key of option `option` of screen `screen` when this sub-screen owns the screen and
    // the option has a label (by the mode and the "CAK_gender" variable); null otherwise.
    const char*  OptionLabelKey(s32 screen, s32 option) const;
    virtual void OnSubnav(s32 screen, s32 option, s32 change);

protected:
    // The description being edited and its editor, through the dispatcher (null while there is none).
    KinDescription*    Current() const;
    CakEditController* Editor() const;
    void               Post(const CakEvent& event) const;   // nothing while not registered

    CAKTarget* mScreen;

private:
    s32 mOwned[kMostScreens];
};

// The marker the genetics and household screens spin over a person: the model 0x6D1F0956, spinning.
std::unique_ptr<BeaconModel> CakMakeMarker();
// The marker's light: `count` white lights (at most four) from the directions given, each scaled by its
// intensity, over a grey ambient.
KinLightSet CakMarkerLight(const f32 (*directions)[3], const f32* intensities, u32 count, f32 ambient);
