// The UI's text fields as the host's text provider (see ui/framework/text/uitextprovider.h).
#include "ui/framework/text/uitextprovider.h"

#include "Jot.h"
#include "ui/framework/host/jotviewertext.h"
#include "ui/framework/text/uitextfields.h"

namespace uitextprovider {

// Turns the player's layout request into a text record and hands it back as an untyped pointer,
// which Destroy later casts back and frees.
void* Create(JotTextRequest* request)
{
    UITextFieldRequest field;
    field.bounds[0] = request->xmin;
    field.bounds[1] = request->ymin;
    field.bounds[2] = request->xmax;
    field.bounds[3] = request->ymax;
    field.alignment = u32(request->alignment);
    // Drops the top byte, so 0xFF123456 is kept as 0x123456.
    field.colour = request->textColour & 0xFFFFFF;
    field.size = request->fontHeight;
    field.text = request->text;
    UITextRecord* record = UICreateTextRender(field);
    // If no record was made, these are the request's defaults, all zero.
    request->maxScroll = s32(field.lines);
    request->textWidth = field.width;
    request->textHeight = field.height;
    return record;
}

void Destroy(void* render) { UIDestroyTextRender(static_cast<UITextRecord*>(render)); }

}   // namespace uitextprovider

void UIInstallTextProvider()
{
    JotViewerTextProvider provider = JotViewerGetTextProvider();   // keeps the drawing installed beside it
    provider.create = uitextprovider::Create;
    provider.destroy = uitextprovider::Destroy;
    JotViewerSetTextProvider(provider);
}

// The empty provider drops the drawing entry too, so drawing must be installed again along with
// create and destroy.
void UIRemoveTextProvider() { JotViewerSetTextProvider(JotViewerTextProvider{}); }
