// The game's language index (see simulator/objectdata/gamelanguage.h).
#include "simulator/objectdata/gamelanguage.h"

#include "resource/e_resourcesets.h"
#include "sdk_os.h"

u32 GameLanguageIndex()
{
    switch (OSGetLanguage()) {
    case OS_LANG_FRENCH:
        return 2;
    case OS_LANG_GERMAN:
        return 3;
    case OS_LANG_DUTCH:
        return 6;
    // Any language without a case of its own, English included, gets index 1, so there is always a
    // section to select.
    default:
        return 1;
    }
}

void SelectGameLanguage() { gQuickDataSet.SetSelectedSection(GameLanguageIndex()); }
