// The screen table and the lists of what the screens' kinds suspend (see
// ui/framework/registries/uiscreenmanager.h).
#include "ui/framework/registries/uiscreentable.h"

namespace {

// The screens built from a compiled-in description, as far as the manager reads them: the screen's id. Their
// whole layouts come with the description loader.
#define SCREEN_DESCRIPTION(Name, Id) const char* const Name[] = {"<scrn>", "<scrnid>", Id, "</scrnid>", "</scrn>"}
// These arrays have no closing null. Readers must stop at "</scrn>", as GetScreenName and
// JoinDescription do, or they would run past the end.
SCREEN_DESCRIPTION(kM2U, "M2U");
SCREEN_DESCRIPTION(kCRD, "CRD");
SCREEN_DESCRIPTION(kBBH, "BBH");
SCREEN_DESCRIPTION(kG2D, "G2D");
SCREEN_DESCRIPTION(kM2M, "M2M");
SCREEN_DESCRIPTION(kH2D, "H2D");
// The descriptions from here to kINT each serve two records, one for player 0 and one for player
// 1. The id is stored without a digit so that both can share it; the digit is added when the name
// is built.
SCREEN_DESCRIPTION(kMOD, "MOD");
SCREEN_DESCRIPTION(kCXM, "CXM");
SCREEN_DESCRIPTION(kMOT, "MOT");
SCREEN_DESCRIPTION(kSKL, "SKL");
SCREEN_DESCRIPTION(kWAF, "WAF");
SCREEN_DESCRIPTION(kACT, "ACT");
SCREEN_DESCRIPTION(kINT, "INT");
SCREEN_DESCRIPTION(kITB, "ITB");
SCREEN_DESCRIPTION(kMDI, "MDI");
SCREEN_DESCRIPTION(kRMD, "RMD");
SCREEN_DESCRIPTION(kFCM, "FCM");
#undef SCREEN_DESCRIPTION

constexpr s32 kAll = UIScreenManager::kSuspendAll;
// LoadScreen's switch has no case for this kind, so the serial stays 0 and closing the screen
// restores nothing.
constexpr s32 kNone = UIScreenManager::kSuspendNothing;
constexpr s32 kDialogs = UIScreenManager::kSuspendDialogs;
// Selects the list from UIOverlayExceptions, which holds the screens to suspend, not the ones to
// spare.
constexpr s32 kOverlays = UIScreenManager::kSuspendAllButOverlays;

} // namespace

// In the table's stored order; ids 27, 28, 29, 32, 33, 45 and 46 have no record.
const UIScreenRecord kUIScreenTable[] = {
    {2, kAll, 1, 0, kM2U, nullptr},
    {3, kAll, 1, 0, nullptr, "CGE"},
    {4, kAll, 1, 0, nullptr, "CBA"},
    {5, kAll, 1, 0, nullptr, "CBO"},
    {6, kAll, 1, 0, nullptr, "CMB"},
    {7, kAll, 1, 0, nullptr, "CHD"},
    {8, kAll, 1, 0, nullptr, "CMH"},
    {9, kAll, 1, 0, nullptr, "CTA"},
    {10, kAll, 1, 0, nullptr, "CFA"},
    {11, kAll, 1, 0, nullptr, "CHS"},
    {12, kAll, 1, 0, nullptr, "CTO"},
    {13, kAll, 1, 0, nullptr, "CHA"},
    {14, kAll, 1, 0, nullptr, "CBS"},
    {15, kAll, 1, 0, nullptr, "CSO"},
    {16, kAll, 1, 0, nullptr, "CSL"},
    {17, kAll, 1, 0, nullptr, "CFC"},
    {18, kAll, 1, 0, nullptr, "CSM"},
    {19, kAll, 1, 0, nullptr, "CST"},
    {20, kAll, 1, 0, nullptr, "CAP"},
    {21, kAll, 1, 0, nullptr, "CPR"},
    {22, kAll, 1, 0, nullptr, "CKB"},
    {23, kAll, 1, 0, nullptr, "K2Y"},
    {24, kAll, 1, 0, nullptr, "CAR"},
    {43, kNone, 1, 0, nullptr, "OPT"},
    {44, kAll, 1, 0, nullptr, "PAZ"},
    {25, kAll, 1, 0, nullptr, "ING"},
    {26, kAll, 1, 0, nullptr, "RCP"},
    {30, kOverlays, 1, 0, nullptr, "PCT"},
    {34, kAll, 1, 0, nullptr, "R2L"},
    {35, kAll, 1, 0, nullptr, "CSP"},
    {31, kNone, 1, 0, nullptr, "PWF"},
    {1, kAll, 1, 0, nullptr, "TEM"},
    {39, kAll, 1, 0, nullptr, "WXF"},
    {36, kAll, 1, 0, nullptr, "E2E"},
    {37, kAll, 1, 0, nullptr, "O2T"},
    {38, kAll, 1, 0, nullptr, "MMU"},
    {40, kAll, 1, 0, nullptr, "PRG"},
    {42, kAll, 1, 0, kCRD, nullptr},
    {41, kNone, 1, 0, kBBH, nullptr},
    {47, kDialogs, 1, 0, kG2D, nullptr},
    {48, kAll, 1, 0, kM2M, nullptr},
    {49, kAll, 1, 0, kH2D, nullptr},
    {52, kNone, 0, 0, kMOD, nullptr},
    {53, kNone, 0, 1, kMOD, nullptr},
    {50, kNone, 0, 0, kCXM, nullptr},
    {51, kNone, 0, 1, kCXM, nullptr},
    {54, kNone, 0, 0, kMOT, nullptr},
    {55, kNone, 0, 1, kMOT, nullptr},
    {56, kNone, 0, 0, kSKL, nullptr},
    {57, kNone, 0, 1, kSKL, nullptr},
    {58, kNone, 0, 0, kWAF, nullptr},
    {59, kNone, 0, 1, kWAF, nullptr},
    {60, kNone, 0, 0, kACT, nullptr},
    {61, kNone, 0, 1, kACT, nullptr},
    {62, kNone, 0, 0, kINT, nullptr},
    {63, kNone, 0, 1, kINT, nullptr},
    {65, kAll, 0, 0, kITB, nullptr},
    {66, kNone, 0, 0, kMDI, nullptr},
    {67, kAll, 1, 0, kRMD, nullptr},
    {64, kNone, 0, 0, kFCM, nullptr},
    {68, kAll, 1, 0, nullptr, "FAM"},
    {UIScreenManager::kEndId, 0, 0, 0, nullptr, nullptr},
};

// InList scans from the front, so the order does not matter, but the closing 69 must stay last.
// Ids 50 and 51 are in this list and not in UIOverlayExceptions, so a kind-3 screen suspends them
// and a kind-4 screen leaves them open.
const s32 kUIDialogScreens[] = {52, 53, 56, 57, 58, 59, 54, 55, 62, 63, 60, 61, 50, 51, 67, 66, UIScreenManager::kEndId};

// Fills a static array on the first call and returns the same array afterwards, so callers must
// not keep it as a private copy. It uses 65 of the 70 places: 68 ids less 4, plus the end mark.
const s32* UIOverlayExceptions()
{
    // Every id from 1 to 68 but the overlays: BBH (41), CXM (50, 51) and FCM (64).
    static s32  list[70] = {};
    static bool built = false;
    if (!built) {
        u32 n = 0;
        // Ids without a record, such as 27, go in too. They match nothing, because LoadScreen
        // gives a slot only to an id that has a record.
        for (s32 id = 1; id <= 68; ++id)
            if (id != 41 && id != 50 && id != 51 && id != 64)
                list[n++] = id;
        // InList stops here; the zeros that follow would not end its scan.
        list[n] = UIScreenManager::kEndId;
        built = true;
    }
    return list;
}
