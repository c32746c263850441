// Where each body part's texture lies on a character's four page textures, the order in which the parts are
// drawn, and the detail rules of the body's asset ids.
//
// A body has four square pages: 0 "ul" (head, face, shoes, sleeves), 1 "ur" (torso layers), 2 "ll" (hair,
// hats, accessories) and 3 "lr" (lower body). Rectangles are given in a 128 x 128 space (x0, y0 inclusive,
// x1, y1 exclusive) and multiplied by the page's size factor: 2 in high detail, 1 in game detail or when the
// editor shows the game's assets. Two rectangles move to the accessory page at run time (an outer torso or its
// collar drawn there): `KinAccessoryRect`.
#pragma once

#include "base/e_types.h"

struct KinAtlasRect {
    u8 page;
    u8 x0, y0, x1, y1;
};

constexpr u32 kKinSlots = 26;
constexpr u32 kKinPages = 4;
constexpr u32 kKinPageUnits = 128;

const KinAtlasRect& KinPartAtlas(u32 slot);            // slot 0..25; any other gives slot 0's
constexpr KinAtlasRect KinAccessoryRect = { 2, 64, 64, 128, 128 };
extern const u8 kKinPartDrawOrder[kKinSlots];
extern const char* const kKinPageNames[kKinPages];     // "ul", "ur", "ll", "lr"

// The option "display_game_assets_in_cak", through the description's hooks; 0 without them.
u32 KinGameAssetsInEditor();
u32 KinPageSizeFactor(u32 highDetail);                 // 2 in high detail unless the option is on, else 1

// The id with "_LOD" (models) or "_GAME" (textures and data sets) appended, by continuing its CRC: always when
// the option is on, else only for a nonzero id at game detail (fullDetail 0). 0 stays 0.
u32 KinLodModelId(u32 id, u32 fullDetail);
u32 KinGameTextureId(u32 id, u32 fullDetail);
