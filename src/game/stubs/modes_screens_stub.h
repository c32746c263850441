// Stand-in for the in-game screens the in-game state opens and closes: the pause menu with its options
// screen, the memory-card select dialog, the camera-capture screen, the wants-and-fears, progress and
// ingredients screens, the three information panels that share one slot, the handheld (PDA) shell with its
// options screen.
//
// The real screens come with the in-game HUD, the PDA screens and the front-end screens; until then each
// keeps what it was made with and what it was told, and counts itself while it lives (`sLive`), so that a
// test sees every screen deleted. The slots that own them are the game flow's (`InGameScreens`).
// Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "memcard/cardselector.h"

class UIDialogData;

class InGameScreen {
public:
    InGameScreen() { ++sLive; }
    virtual ~InGameScreen() { --sLive; }
    InGameScreen(const InGameScreen&) = delete;
    InGameScreen& operator=(const InGameScreen&) = delete;

    static inline s32 sLive = 0;   // stand-in: screens in existence
};

// A screen made with the pause menu's dialog data (null: none), told at most once how a save ended; the pause
// sub-screens are for the pause menu's player.
class PausedScreen : public InGameScreen {
public:
    explicit PausedScreen(UIDialogData* data) : dialogData(data) {}
    void SetGameSaveDone(s32 succeeded) { saveResults.push_back(succeeded); }
    UIDialogData*    dialogData;
    std::vector<s32> saveResults;
    s32              player = 0;
};

// The pause menu and the base of the pause screens: the dialog data it was made with and the player (0 or 1)
// whose pause it is.
class UIPauseTarget : public InGameScreen {
public:
    UIPauseTarget(UIDialogData* data, s32 player) : dialogData(data), player(player != 0 ? 1 : 0) {}
    UIDialogData* GetDialogData() const { return dialogData; }
    s32           GetPlayer() const { return player; }
    UIDialogData* dialogData;
    s32           player;
};

class PAZTarget : public UIPauseTarget {
public:
    explicit PAZTarget(UIDialogData* data, s32 player = 0) : UIPauseTarget(data, player) {}
    explicit PAZTarget(s32 catalog) : UIPauseTarget(nullptr, 0), catalogFlag(catalog) {}   // the catalog's pause
    s32 catalogFlag = -1;
};

class O2TTarget : public PausedScreen {     // the pause menu's options
public:
    O2TTarget(s32 result, UIDialogData* data) : PausedScreen(data), result(result) {}
    s32 result;
};

class E2ETarget : public PausedScreen {     // camera capture
public:
    using PausedScreen::PausedScreen;
};

class WXFTarget : public PausedScreen {     // wants and fears
public:
    using PausedScreen::PausedScreen;
};

class PRGTarget : public PausedScreen {     // progress
public:
    using PausedScreen::PausedScreen;
};

// The three information panels (one slot): the mode they were made with and the pause data or, for the
// catalog, its flag.
class CSPTarget : public PausedScreen {
public:
    CSPTarget(s32 mode, UIDialogData* data) : PausedScreen(data), mode(mode) {}
    s32 mode;
};

class R2LTarget : public PausedScreen {
public:
    using PausedScreen::PausedScreen;
};

class PCTTarget : public PausedScreen {
public:
    PCTTarget(s32 mode, UIDialogData* data) : PausedScreen(data), mode(mode) {}
    static std::unique_ptr<PCTTarget> ForCatalog(s32 flag)
    {
        auto panel = std::make_unique<PCTTarget>(2, nullptr);
        panel->catalogFlag = flag;
        return panel;
    }
    s32 mode;
    s32 catalogFlag = -1;
};

class OPTTarget : public InGameScreen {};   // the handheld's options
class INGTarget : public InGameScreen {};   // ingredients

// The handheld shell: opens the application of a menu result (11..20). Making one may fail (null); the
// stand-in fails while `sRefuse` is set.
class PDATarget : public InGameScreen {
public:
    static std::unique_ptr<PDATarget> Create() { return sRefuse ? nullptr : std::make_unique<PDATarget>(); }
    void OpenApplication(s32 result) { opened.push_back(result); }
    std::vector<s32> opened;
    static inline bool sRefuse = false;
};

// Places the handheld object that waits for the pause screens to close. Stand-in: counted.
void PDAPlacePendingObject();
extern u32 gPendingObjectPlacements;

// The game flow's in-game screen slots; each owns its screen or is empty.
struct InGameScreens {
    std::unique_ptr<PDATarget>     pda;
    std::unique_ptr<OPTTarget>     pdaOptions;
    std::unique_ptr<CardSelectorScreen> memCardSelect;   // the card selector (memcard/cardselector.h)
    std::unique_ptr<E2ETarget>     cameraCapture;
    std::unique_ptr<WXFTarget>     wantsAndFears;
    std::unique_ptr<PRGTarget>     progress;
    std::unique_ptr<O2TTarget>     pauseOptions;
    std::unique_ptr<INGTarget>     ingredients;
    std::unique_ptr<PAZTarget>     pauseMenu;
    std::unique_ptr<PausedScreen>  infoPanel;     // CSPTarget, R2LTarget or PCTTarget
    std::unique_ptr<InGameScreen>  further;       // never filled so far; deleted with the others
};
