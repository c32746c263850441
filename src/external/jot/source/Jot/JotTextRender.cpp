// Text fields' render data: the empty-text marker, and the release of every field's render handle
// (JotReleaseTextRenders). The layout itself is JotTextField.cpp's.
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
