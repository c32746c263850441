// The game's language index, chosen from the console's language before the resource sets load: French 2,
// German 3, Dutch 6, every other language 1. The quick-data set reads the text section of this index and
// the simulation globals keep it.
#pragma once

#include "base/e_types.h"

u32  GameLanguageIndex();
void SelectGameLanguage();   // hands the index to the "quickdatas" set
