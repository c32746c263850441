// The world's link to the HUD (see ui/base/hudlink.h).
#include "ui/base/hudlink.h"

HUDLink* gHUDLink = nullptr;
