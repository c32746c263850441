// Draws what a player's active cursor tool queues for its view in the picture tests: the record the cursor
// visuals hand to the scene sink, taken from its order table and walked into a black frame of the oblique view.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "graphics/e_renderer.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"

namespace cursorpicture {

inline std::vector<EOrderRecord*>& Queued()
{
    static std::vector<EOrderRecord*> queued;
    return queued;
}

// The frame device the record was drawn with; null (and a failure) when the tool queued not exactly one record
// or the frame could not be opened.
inline ENgcRenderDevice* DrawQueuedCursor(InteractorManager* manager, s32 player)
{
    Queued().clear();
    CursorVisuals::SetSceneSink([](EOrderRecord* record) { Queued().push_back(record); });
    manager->QueueCursorVisuals(player);
    if (Queued().size() != 1u) {
        ADD_FAILURE() << "the tool queued " << Queued().size() << " records, not one";
        return nullptr;
    }
    if (!obliqueview::OpenBlackFrame()) {
        ADD_FAILURE() << "no black frame";
        return nullptr;
    }
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    if (!device) {
        ADD_FAILURE() << "no frame device";
        return nullptr;
    }
    obliqueview::SetView(device);
    ERenderContext context;
    context.device = device;
    EOrderRecord* entry = EOrderTable::Take(*Queued()[0]);
    if (!entry) {
        ADD_FAILURE() << "the queued record holds no entry";
        return nullptr;
    }
    entry->next = nullptr;
    u32 count = 1;
    EOrderTable::Flush(&context, entry, count);
    GXDrawDone();
    return device;
}

} // namespace cursorpicture
