// The create-a-character sub-screens, all of them (see ui/cak/caksubscreen.h for their base).
//
// The ones not built yet are least forms: a target under its own name that registers nothing, answers the
// option labels of the screens it owns and records every operation the main screen calls on it (`calls`,
// one line a call, as "Open" or "OnSubnav 20 2 0"). The genetics screen keeps its two flags and the
// personality screen its five pending trait values, which the main screen's actions read and write.
#pragma once

#include <string>
#include <vector>

#include "ui/cak/cakbody.h"
#include "ui/cak/cakgenetics.h"
#include "ui/cak/cakpersonal.h"
#include "ui/cak/cakselection.h"
#include "ui/cak/caksubscreen.h"

class CakLeastForm : public CakSubScreen {
public:
    using CakSubScreen::CakSubScreen;
    void OnSubnav(s32 screen, s32 option, s32 change) override
    {
        Note("OnSubnav " + std::to_string(screen) + " " + std::to_string(option) + " " + std::to_string(change));
    }

    std::vector<std::string> calls;

protected:
    void Note(const std::string& call) { calls.push_back(call); }
};

class CAKRoommateTarget : public CakLeastForm {
public:
    explicit CAKRoommateTarget(CAKTarget* screen) : CakLeastForm("CAKRoommateTarget", screen, {24}) {}
    void Render(ERenderDevice*) override { Note("Render"); }
    void DeleteMember() { Note("DeleteMember"); }

    s32 selectedMember = 0;   // the household slot the screen highlights
};
