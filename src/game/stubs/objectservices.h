// Stand-ins for the services of the behaviour layer, people and the game shell that the object data calls,
// until those subsystems are built. Each keeps the interface its callers rely on and does the least: what a
// caller can observe is stated on each.
#pragma once

#include "base/e_types.h"

// The game's language index from the console's language: French 2, German 3, Dutch 6, every other 1. The
// quick-data set reads the section of this index.
u32  GameLanguageIndex();
void SelectGameLanguage();   // hands the index to the "quickdatas" set
