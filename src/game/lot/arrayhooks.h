// The storage hooks of the world data's two-dimensional arrays.
//
// The game start-up installs them: every `NewArray2D` then takes its storage from MainHeap (flags 0) and
// gives it back there.
#pragma once

void InstallArrayAllocator();
