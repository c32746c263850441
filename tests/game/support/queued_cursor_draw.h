// Draws what a player's active cursor tool queues for its view in the picture tests: the record the cursor
// visuals hand to the scene sink, taken from its order table and walked into a black frame of the oblique view.
// Also the camera the cursor tools light their models across in those tests.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "camera/lotcamera.h"
#include "graphics/e_renderer.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactormanager.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "scene/e_instance.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"

namespace cursorpicture {

// The first player's camera zoomed fully in, looking from (0, 0, 10) at (3, 4, 10), and the active view its:
// the cursor tools light their models along the quarter turn of that direction. The caller clears
// LotCamera::sPlayerCameras[0] and the active view again.
inline void LookFromFirstPlayersCamera(LotCamera& camera)
{
    LotCamera::Block block = camera.GetTarget();
    block.zoom = camera.GetTuning()->minZoom;
    block.focus = EVector3{3.0f, 4.0f, 10.0f};
    camera.SetTargetBlock(block);
    camera.SetEye(EVector3{0.0f, 0.0f, 10.0f});
    LotCamera::sPlayerCameras[0] = &camera;
    EInstance::SetActiveView(0);
}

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
