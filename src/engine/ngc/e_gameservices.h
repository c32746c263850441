// Stand-ins for the game services the console layer calls (the game shell and its save screen replace them
// under the same names): the disc-error texts in the console's language and the save-in-progress flag.
#pragma once

#include "base/e_types.h"

class GameApplication {
public:
    // Rows of the disc-error text table.
    enum Language : u32 { kEnglish, kGerman, kFrench, kItalian, kSpanish, kDutch, kJapanese, kLanguageCount };

    // The zero-terminated UTF-16 text for a drive status: status 5 the cover-open text, 4 and 6 a request for
    // the game's own disc, any other status the disc-could-not-be-read text. Accented letters are stored as
    // 0xFF00 plus their 8-bit code, so that the low byte is the ROM font's character code.
    static const char16_t* GetDiscErrorText(s32 driveStatus);
    // The console's language as a table row: German, French and Dutch have their own; every other language
    // is shown in English.
    static u32 GetLanguageCode();
};

class SaveGameTarget {
public:
    static u32 sSaveInProgress;   // not 0 while a save is written; the reset monitor waits for it
};
