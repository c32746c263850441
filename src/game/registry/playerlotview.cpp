// A player's lot view (see registry/playerlotview.h).
#include "registry/playerlotview.h"

#include <cstring>
#include <new>

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "memory/e_heap.h"
#include "registry/interactionmenu.h"

void PlayerLotView::Init(PlayerLotView& view, u32 player)
{
    view.player = player;
    // Made before the camera, so a failed camera allocation still leaves the view with its menu.
    if (view.menu == nullptr)
        view.menu = new InteractionMenu(player);
    if (view.camera == nullptr) {
        void* memory = EHeap::GetMainHeap()->AllocAligned(sizeof(LotCamera), 16);
        if (memory == nullptr)
            return;   // every heap exhausted: no camera yet, a later Init tries again
        std::memset(memory, 0, sizeof(LotCamera));
        view.camera = new (memory) LotCamera(player);
    }
    view.camera->ResetControl();
    // Only players 0 and 1 have an entry here; a higher number gets a camera but is not listed.
    if (player < 2)
        LotCamera::sPlayerCameras[player] = view.camera;
}

void PlayerLotView::Release(PlayerLotView& view)
{
    delete view.menu;
    view.menu = nullptr;
    if (view.camera == nullptr)
        return;
    // Both slots are compared by pointer instead of trusting view.player, so no slot keeps a
    // dangling camera.
    for (s32 index = 0; index < 2; ++index) {
        if (LotCamera::sPlayerCameras[index] == view.camera)
            LotCamera::sPlayerCameras[index] = nullptr;
        if (LotCameraPair::Instance()->Get(index) == view.camera)
            LotCameraPair::Instance()->Set(index, nullptr);
    }
    // Placement new on heap memory needs the destructor and Free called separately, in this order.
    view.camera->~LotCamera();
    EHeap::GetMainHeap()->Free(view.camera);
    view.camera = nullptr;
}
