// The player's text slots of the host's callback table (see ui/framework/host/jotviewertext.h).
#include "ui/framework/host/jotviewertext.h"

#include "Jot.h"
#include "ui/framework/host/jotviewerdrawstate.h"

namespace jotviewertext {

// Forwards the player's three text slots to the provider stored here. The slot functions read this
// copy on every call, so a provider set after JotViewerFillText works without refilling the table,
// and a null member makes its slot do nothing.
JotViewerTextProvider gProvider;

void* CreateTextRender(JotTextRequest* request)
{
    return request && gProvider.create ? gProvider.create(request) : nullptr;
}

void DestroyTextRender(void* render, int)
{
    if (render && gProvider.destroy)
        gProvider.destroy(render);
}

void RenderText(void* render, int maskOperation)
{
    if (render && gProvider.render)
        gProvider.render(render, maskOperation);
}

}   // namespace jotviewertext

void JotViewerSetTextProvider(const JotViewerTextProvider& provider) { jotviewertext::gProvider = provider; }

const JotViewerTextProvider& JotViewerGetTextProvider() { return jotviewertext::gProvider; }

// Replaces only the render member; a later JotViewerSetTextProvider overwrites it, even with null,
// so set the provider first.
void JotViewerSetTextDrawing(JotViewerTextDraw draw) { jotviewertext::gProvider.render = draw; }

void JotViewerFillText(JotGameCallbacks& table)
{
    table.CreateTextRender = jotviewertext::CreateTextRender;
    table.DestroyTextRender = jotviewertext::DestroyTextRender;
    table.RenderText = jotviewertext::RenderText;
}
