// What the cursor tools ask of the lot and of the players: the lot's bounds and grid corners, the room of a
// tile, the points where an object or a person stands, whether a player's camera is being driven by its
// camera director, and whether the other player is in one of live mode's tools.
//
// These read the game's global services (the room manager, the lot level and the game registry), which sit
// above the tools' own library, so they live in this library above the registry. Without the service a
// function needs, it changes nothing and answers false, 0 or null.
//
// Lot coordinates follow the world's tile locations: a location's first byte is the tile's x, its second
// the tile's y (as the object placement and the lot camera read them); the room manager's width runs along
// x and its height along y. Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_vector.h"

class TileLocation;
class WorldObjectImpl;

namespace InteractorUtil {

// The lot's origin on the grid (x, y): the lot level's, (0, 0) without one.
void     GetLotOrigin(f32* x, f32* y);
// The grid corner nearest the point, less the lot origin (halves round up).
void     PointToGridCorner(const EVector3& point, s32* ix, s32* iy);
// The point of that grid corner (origin added back); z is not written.
void     SnapToGridCorner(EVector3* out, const EVector3& point);
// Clamps x into [1, width - 1] and y into [1, height - 1] of the room manager's grid (the lower bound
// first); nothing without a room manager.
void     ClampToLot(EVector3* point);
// True when the point lies outside those bounds; false without a room manager.
bool     IsOutsideLot(const EVector3& point);
// True when the object's tile lies on the room manager's grid.
bool     IsTileInLot(const WorldObjectImpl* object);
// The room of a tile; a tile a diagonal wall splits answers its first room. 0 without the room scorer.
u16      GetRoomAt(const TileLocation& tile);
// The point of the object's tile (its corner), z 0; nothing for null.
void     GetObjectGroundPoint(EVector3* out, const WorldObjectImpl* object);
// Where a person stands: its body centre from its animation controller, with z 0 (flat) or the head's
// height (the greater of it and the z already in `out` with keepHigher). A person the controller has not
// placed yet (the centre within 0.71 of the origin) answers its tile's corner instead; without a controller
// the height is 0. Nothing for null.
void     GetPersonPoint(EVector3* out, WorldObjectImpl* person, bool flat, bool keepHigher);

// True while the player's camera director drives the camera (its state neither 0 nor 8).
bool     IsPlayerBusy(s32 player);
// True in a one-player game; otherwise whether the other player's active tool is the character cursor,
// the direct control or social mode. The other player is 0 for player 1 and 1 for any other argument.
bool     IsOtherPlayerInLiveMode(s32 player);
// The two-player hand-shake when the player turns to a person (player 0 or 1): false in a one-player game.
// A selected person with a social partner is marked busy (true). Otherwise, when the other player's
// selection is waiting to stop and is paired with this person, the person is marked busy and to be handed
// back (true). Anything else answers false and changes nothing.
bool     MarkSocialReady(s32 player);

}  // namespace InteractorUtil
