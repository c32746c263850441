// The frame dump's side in the video interface (see SubSetFrameDump in sdk_picture.h).
#pragma once

#include "sdk_types.h"

// Called by the retrace that puts a flushed frame buffer on screen: `xfb` holds `width` x `height` pixels
// of YUV 4:2:2 (nothing when either is 0), and `black` says the screen is blanked. Writes the frame when a
// dump folder is set.
void SubDumpShownFrame(const void* xfb, u32 width, u32 height, bool black);
