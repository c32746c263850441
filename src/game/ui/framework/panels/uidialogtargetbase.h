// The screen target that owns game-drawn panels and draws them over the vector-UI layer. It registers no
// names and listens to no UI variables: its owner builds its panels, adds them, calls DrawPanels from its
// own draw every frame and deletes the target, which releases the panels.
// Application thread only.
#pragma once

#include <vector>

#include "ui/framework/panels/uidialogpanel.h"
#include "ui/framework/targets/uitarget.h"

class ERenderDevice;

class UIDialogTargetBase : public UITarget {
public:
    UIDialogTargetBase() : UITarget("") {}
    ~UIDialogTargetBase() override { ReleasePanels(); }

    void AddPanel(UIDialogPanel* panel);              // owned from now on; a panel already held is kept once
    UIDialogPanel* FindPanel(const UIDialogPanel* panel) const;
    void ReleasePanels();
    // Depth test off; the background and first-pass elements of every panel shown, then the content.
    void DrawPanels(ERenderDevice* renderer);
    u32  GetPanelCount() const { return u32(mPanels.size()); }
    UIDialogPanel* PanelAt(u32 index) const { return index < mPanels.size() ? mPanels[index] : nullptr; }

private:
    std::vector<UIDialogPanel*> mPanels;
};
