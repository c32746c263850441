// Virtual memory backed by ARAM. On the host the window is plain memory inside the console range.
#pragma once

#include "sdk_os.h"

void VMInit(u32 mainMemoryPoolSize, u32 aramAddress, u32 aramSize);
BOOL VMAlloc(u32 virtualAddress, u32 size);        // commits [address, address + size) of the window
