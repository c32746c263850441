// Text fields' render data: the layout the walk asks for before it draws a field, and the release of every
// field's render handle (JotReleaseTextRenders).
//
// The layout request to the host (the text request record and CreateTextRender) and the refresh from a bound
// variable come with the text fields' own work; until then a field is laid out only as far as its text being
// empty goes, and a field with text keeps whatever render handle it holds.
#include "JotRender.h"

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"

namespace jottextrender {

u8 gEmptyTextMarker;

}   // namespace jottextrender

void* JotEmptyTextMarker() { return &jottextrender::gEmptyTextMarker; }

void JotCIH::LayoutText()
{
    if (GetType() != kJotTypeTextField || !IsDefined() || !mData)
        return;
    JotTextFieldInst* field = static_cast<JotTextFieldInst*>(mData);
    if (field->change & 1)
        return;
    if (!field->text.IsEmpty())
        return;
    if (field->render && field->render != JotEmptyTextMarker() && gJotCallbacks.DestroyTextRender)
        gJotCallbacks.DestroyTextRender(field->render, int(field->change));
    field->render = JotEmptyTextMarker();
    if (field->autoSize != 3) {
        field->rectangle[2] = field->rectangle[0] + 4;
        field->rectangle[3] = field->rectangle[1] + 4;
    }
    field->textWidth = 0;
    field->textHeight = 0;
    field->change = 1;
}

void JotDisplayList::ReleaseTextRenders() const
{
    if (!mState)
        return;
    for (JotCIH* instance = mState->First(); instance; instance = instance->Next()) {
        JotCharacterInst* data = instance->Data();
        if (!data)
            continue;
        if (instance->GetType() == kJotTypeTextField) {
            JotTextFieldInst* field = static_cast<JotTextFieldInst*>(data);
            if (field->render && field->render != JotEmptyTextMarker()) {
                field->change = kJotTextChangePlaced;
                if (gJotCallbacks.DestroyTextRender)
                    gJotCallbacks.DestroyTextRender(field->render, 2);
            }
            field->render = nullptr;
        }
        // Buttons too: a field inside one would otherwise keep a handle the host has let go.
        if (JotDisplayList* list = data->DisplayList())
            list->ReleaseTextRenders();
    }
}

void JotReleaseTextRenders()
{
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->Root().ReleaseTextRenders();
}
