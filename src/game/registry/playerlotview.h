// A player's view of the lot: the player's interaction menu and lot camera, set up by the game flows when
// a player enters the lot.
//
// `Init` keeps what the view already has and makes only what is missing: the menu (constructed for the
// player) and the camera (16-byte aligned in the main heap, zeroed before it is constructed for the player);
// the camera's control is reset every time and the camera becomes the one `LotCamera::ForPlayer` answers
// for the player. The view owns both and the game never frees them (the game registry keeps both players'
// views as long as the game); `Release` frees them for a caller that starts afresh (the camera pair and
// `LotCamera::ForPlayer` then forget the camera).
// Application thread only.
#pragma once

#include "base/e_types.h"

class InteractionMenu;
class LotCamera;

struct PlayerLotView {
    u32              player = 0;
    InteractionMenu* menu = nullptr;
    LotCamera*       camera = nullptr;

    static void Init(PlayerLotView& view, u32 player);
    static void Release(PlayerLotView& view);
};
