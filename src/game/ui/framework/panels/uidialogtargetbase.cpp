// The panel screen target (see ui/framework/panels/uidialogtargetbase.h).
#include "ui/framework/panels/uidialogtargetbase.h"

#include "graphics/e_renderdevice.h"

void UIDialogTargetBase::AddPanel(UIDialogPanel* panel)
{
    // A panel held twice would be deleted twice by ReleasePanels, hence the search.
    if (panel && !FindPanel(panel))
        mPanels.push_back(panel);
}

UIDialogPanel* UIDialogTargetBase::FindPanel(const UIDialogPanel* panel) const
{
    for (UIDialogPanel* held : mPanels)
        if (held == panel)
            return held;
    return nullptr;
}

void UIDialogTargetBase::ReleasePanels()
{
    for (UIDialogPanel* panel : mPanels) {
        // Called through the pointer before the delete, so a derived panel's own Release still
        // runs.
        panel->Release();
        delete panel;
    }
    mPanels.clear();
    mPanels.shrink_to_fit();
}

void UIDialogTargetBase::DrawPanels(ERenderDevice* renderer)
{
    if (!renderer)
        return;
    constexpr u8 kLessOrEqual = 2;
    renderer->SetDepthState(0, kLessOrEqual, 0);
    bool drawn = false;
    // Two loops rather than one: every shown panel's background and first-pass elements go down
    // before any second-pass element, so a later panel's background can't cover an earlier panel's
    // content.
    for (UIDialogPanel* panel : mPanels) {
        if (panel->opacity > 0.0f) {
            panel->Update(renderer);
            panel->DrawElements(renderer, 1);
            drawn = true;
        }
    }
    if (!drawn)
        return;
    for (UIDialogPanel* panel : mPanels)
        if (panel->opacity > 0.0f)
            panel->DrawElements(renderer, 0);
}
