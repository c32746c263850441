// Stand-in for the UI framework's modal dialog data and its dialog screen, as the behaviour layer's dialog
// object uses them.
//
// `UIDialogData` is the data of one dialog: selection count, preselection, mode, continue type, two flag
// words, the time word (display time of a message, -1 none), five texts (title, body, three selections), an
// icon resource with its size, the player selector (1 first player, 2 second, 3 neither) and three callbacks,
// of which the second (`Answer`) receives the chosen selection index; the other two do nothing. The real
// framework's dialog screen takes a copy of the data in `ShowDialog` and later calls `Answer` on the dialog
// it was given. Until the UI work comes, `ShowDialog` records a snapshot of what it was handed and
// remembers the dialog, so that a test can answer it. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"

class EResource;

// What a dialog showed: every field of the data as it was when handed over (the icon by address only).
struct DialogSnapshot {
    s32            selectionCount;
    s32            preselection;
    s32            mode;
    s32            continueType;
    s32            flags;
    s32            modalFlags;
    s32            timeMs;
    std::u16string title;
    std::u16string body;
    std::u16string selections[3];
    const EResource* icon;
    u16            iconWidth;
    u16            iconHeight;
    s32            player;
};

class UIDialogData {
public:
    static constexpr s32 kNoTime = -1;
    static constexpr s32 kNoPlayer = 3;
    static constexpr u16 kDefaultIconSize = 64;

    UIDialogData() = default;
    virtual ~UIDialogData() = default;
    UIDialogData(const UIDialogData&) = delete;
    UIDialogData& operator=(const UIDialogData&) = delete;

    // The three callbacks the dialog screen calls; only the answer carries anything.
    virtual void   Opened() {}
    virtual void   Answer(s32) {}
    virtual void   Closed() {}

    // Hands the data to the dialog screen, which shows it modally and answers through `Answer`.
    void           ShowDialog();
    DialogSnapshot Snapshot() const;

    s32        selectionCount = 0;
    s32        preselection = 0;
    s32        mode = 0;
    s32        continueType = 0;
    s32        flags = 0;
    s32        modalFlags = 1;
    s32        timeMs = kNoTime;
    RefWString title;
    RefWString body;
    RefWString selections[3];
    s32        iconReserved = 0;           // the word kept just before the icon's size
    u16        iconWidth = kDefaultIconSize;
    u16        iconHeight = kDefaultIconSize;
    EResource* icon = nullptr;
    s32        player = kNoPlayer;

    // Stand-in only: every dialog shown, in order, and the dialog last shown (to be answered).
    static inline std::vector<DialogSnapshot> sShown;
    static inline UIDialogData*               sShowing = nullptr;
    static void ResetStandIn()
    {
        sShown.clear();
        sShowing = nullptr;
    }
};
