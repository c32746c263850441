// Stand-in for the create-a-character screen as the load jobs make and prepare it: constructed with its
// mode, opened, prepared on the Background thread, and left through a two-step exit.
//
// The real screen comes with the front-end and create-a-character screens. Until then the stand-in records
// what it was asked; `IsExitDone` answers true once `BeginExit` ran (the real screen waits for its loading
// screen and its pending sub-screen). Tests read the records.
//
// What the character code reads of the screen is answered as the real screen answers it, from the focus a
// test or caller sets (the sub-screen and its focused control, as the screen's focus event carries them)
// and the current preview slot: whether the genetics arrangement and the mirror are shown, and the mask of
// the previews shown (bit n for slot n; all four on the family view, sub-screen 3). The marker the
// household and genetics sub-screens show over a person is the character code's marker model holder
// (model 0x6D1F0956, spinning), made at its first draw and drawn where the caller places it.
#pragma once

#include "base/e_types.h"

class BeaconModel;
class ERenderDevice;

class CAKTarget {
public:
    static constexpr u32 kMarkerModel = 0x6D1F0956;
    static constexpr s32 kFamilyView = 3;
    static constexpr s32 kGeneticsView = 5;

    explicit CAKTarget(s32 mode);
    ~CAKTarget();
    CAKTarget(const CAKTarget&) = delete;
    CAKTarget& operator=(const CAKTarget&) = delete;

    void Start() { ++starts; }            // opens the first sub-screen of the mode
    void Prepare() { ++preparations; }    // loads what the screen needs before it opens (Background thread)
    void BeginExit() { exitBegun = true; }
    bool IsExitDone() const { return exitBegun; }

    s32  GetMode() const { return mode; }

    void SetFocus(s32 subScreen, s32 control) { focusScreen = subScreen, focusControl = control; }
    bool IsGeneticsArrangement() const;   // false on sub-screens 3 and 5; else controls 2..8
    bool IsMirrorShown() const;           // false on sub-screen 3; else controls above 8 or below 2
    u32  GetShownPreviews() const;        // bit n for preview slot n

    // The sub-screens' marker over a person: placed at `position` and drawn (it spins as it draws).
    void         DrawMarker(ERenderDevice* device, const f32 position[3]);
    BeaconModel* GetMarker() const { return marker; }     // null until the first draw

    // Stand-in only.
    s32  mode;
    u32  starts = 0;
    u32  preparations = 0;
    bool exitBegun = false;
    s32  focusScreen = 0;
    s32  focusControl = 0;
    u32  currentPreview = 0;              // the preview slot edited, 0..3
    static u32 sLive;                     // screens constructed and not yet destroyed

private:
    BeaconModel* marker = nullptr;
};
