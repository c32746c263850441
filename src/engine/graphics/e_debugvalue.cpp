// The debug value overlay (see e_debugvalue.h).
#include "graphics/e_debugvalue.h"

#include "graphics/e_debugitemlist.h"
#include "graphics/e_renderer.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "text/e_format.h"

// Draws the linked debug items as two text columns and lets a controller move a selection through
// them and change the selected value. The selection is kept as an index, not a pointer, so no item
// has to be forgotten when it leaves the list; GetSelected and Update check it against the count
// first. The name column's width is cached: Draw measures again only while a request is pending,
// and the flag starts set.
u32 EDebugValueOverlay::sEnabled = 1;
f32 EDebugValueOverlay::sTop = 0.05f;
f32 EDebugValueOverlay::sNameColour[3] = {0.7f, 1.0f, 0.4f};
f32 EDebugValueOverlay::sValueColour[3] = {1.0f, 1.0f, 0.5f};
u32 EDebugValueOverlay::sSelected;
u32 EDebugValueOverlay::sMeasureRequested = 1;
f32 EDebugValueOverlay::sNameWidth;

namespace {

bool Pressed(EController* controller, u32 mask)
{
    return EControllerManager::TestButtons(controller, nullptr, 0, 0, mask, 0, 0) != 0;
}

} // namespace

EDebugValueItem* EDebugValueOverlay::GetSelected()
{
    if (gDebugItemList.GetCount() <= 0)
        return nullptr;
    // Removals can leave the index past the end. With 3 items left, an index of 3 or more goes
    // back to the first item.
    if (sSelected >= u32(gDebugItemList.GetCount()))
        sSelected = 0;
    EDebugValueItem* item = gDebugItemList.GetHead();
    for (u32 i = 0; item && i < sSelected; ++i)
        item = item->mNext;
    return item;
}

void EDebugValueOverlay::Measure()
{
    sNameWidth = 0.0f;
    // The request counts as served even if the check below returns early; the width then stays 0
    // until the next request.
    sMeasureRequested = 0;
    void* font = gRenderer ? gRenderer->GetSystemFont() : nullptr;
    if (!font || !ERenderer::sFontHooks.measure)
        return;
    for (const EDebugValueItem* item = gDebugItemList.GetHead(); item; item = item->mNext) {
        char name[EDebugValueItem::kTextSize];
        char label[EDebugValueItem::kTextSize + 2];
        item->GetName(name, sizeof name);
        // Draw prints the label without the space; measuring it here leaves the gap between the
        // columns.
        ESnprintf(label, sizeof label, "%s: ", name);
        const f32 width = ERenderer::sFontHooks.measure(font, label);
        if (width > sNameWidth)
            sNameWidth = width;
    }
}

void EDebugValueOverlay::Draw(ERenderDevice* device)
{
    void* font = gRenderer ? gRenderer->GetSystemFont() : nullptr;
    const ERenderer::FontHooks& hooks = ERenderer::sFontHooks;
    if (!sEnabled || !device || !font || !hooks.draw || !hooks.lineHeight)
        return;
    if (sMeasureRequested)
        Measure();
    if (hooks.prepare)
        hooks.prepare(font);
    const f32 lineHeight = hooks.lineHeight(font);
    EDebugValueItem* selected = GetSelected();
    u32 i = 0;
    for (const EDebugValueItem* item = gDebugItemList.GetHead(); item; item = item->mNext, ++i) {
        char name[EDebugValueItem::kTextSize];
        char label[EDebugValueItem::kTextSize + 1];
        char value[EDebugValueItem::kTextSize];
        item->GetName(name, sizeof name);
        ESnprintf(label, sizeof label, "%s:", name);
        item->GetValueText(value, sizeof value);
        // With a line height of 0.04 and sTop at 0.05, the third line (i = 2) is at 2 * 0.04 * 1.1
        // + 0.05 = 0.138.
        const f32 y = f32(i) * lineHeight * kLineSpacing + sTop;
        const bool highlighted = item == selected;
        hooks.draw(font, device, label, kLeft, y, highlighted ? sNameColour : ERenderer::kWhite);
        hooks.draw(font, device, value, kLeft + sNameWidth, y, highlighted ? sValueColour : ERenderer::kWhite);
    }
}

void EDebugValueOverlay::Update(EController* controller)
{
    const u32 count = u32(gDebugItemList.GetCount());
    if (count == 0 || !controller)
        return;
    if (sSelected >= count)
        sSelected = 0;
    // The wrap is spelled out because the index is unsigned: with 3 items, up from 0 gives 2 and
    // down from 2 gives 0.
    if (Pressed(controller, kButtonPadUp))
        sSelected = sSelected == 0 ? count - 1 : sSelected - 1;
    if (Pressed(controller, kButtonPadDown))
        sSelected = sSelected + 1 >= count ? 0 : sSelected + 1;
    EDebugValueItem* item = GetSelected();
    if (!item)
        return;
    if (Pressed(controller, kButtonPadLeft))
        item->Step(0);
    if (Pressed(controller, kButtonPadRight))
        item->Step(1);
    if (Pressed(controller, kButtonL))
        item->StepBy(0, 1.0f);
    if (Pressed(controller, kButtonR))
        item->StepBy(1, 1.0f);
}
