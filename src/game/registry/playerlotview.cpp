// A player's lot view (see registry/playerlotview.h).
#include "registry/playerlotview.h"

#include <cstring>
#include <new>

#include "camera/lotcamera.h"
#include "memory/e_heap.h"
#include "registry/interactionmenu.h"

void PlayerLotView::Init(PlayerLotView& view, u32 player)
{
    view.player = player;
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
    if (player < 2)
        LotCamera::sPlayerCameras[player] = view.camera;
}
