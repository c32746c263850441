/*
 * Builds a zero-filled kin description in memory the caller supplies, and turns the console's
 * language into the section index that the quick-data set selects.
 */
#include "stubs/objectservices.h"

#include <cstring>
#include <new>

#include "resource/e_resourcesets.h"
#include "sdk_os.h"

KinDescription* KinDescription::Create(void* memory)
{
    if (!memory)
        return nullptr;
    KinDescription* description = new (memory) KinDescription;
    // Clearing comes after construction, so the bytes end up zero whatever the constructor left
    // there.
    std::memset(description->bytes, 0, kBytes);
    return description;
}

u32 GameLanguageIndex()
{
    switch (OSGetLanguage()) {
    case OS_LANG_FRENCH:
        return 2;
    case OS_LANG_GERMAN:
        return 3;
    case OS_LANG_DUTCH:
        return 6;
    default:
        return 1;
    }
}

void SelectGameLanguage() { gQuickDataSet.SetSelectedSection(GameLanguageIndex()); }
