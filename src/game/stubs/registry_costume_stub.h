// Stand-in for the costume table of create-a-character, owned by the game registry.
//
// The real table reads chunk 'CCST' of a data-set resource (or builds the default costumes) and keeps two
// lists. Until it comes, the table is made empty, `Load` counts its calls and answers 1, and the making and
// end of the table show in the stand-in trace.
#pragma once

#include "base/e_types.h"

class CostumeTable {
public:
    CostumeTable();
    ~CostumeTable();
    u32     Load();          // 1
    u32     loads = 0;
};
