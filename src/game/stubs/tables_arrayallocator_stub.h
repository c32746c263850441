// The lot presentation's storage functions for two-dimensional arrays.
//
// The lot presentation installs them at program start-up: every `NewArray2D` then takes its storage from
// MainHeap (flags 0) and gives it back there. Until the lot presentation exists, this header and its source
// stand in for that part of it; tests and the start-up code call `InstallArrayAllocator` themselves.
#pragma once

void InstallArrayAllocator();
