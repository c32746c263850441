// A help or information box: a title and a body taken from a string table by key, one button, shown
// through the generic dialog screen (ui/framework/dialogs/g2dtarget.h).
//
// A screen that offers help keeps one `HelpDialogData` and asks it to show a text by key; a listener it
// passes hears the selection once the player has closed the box (0 the button, 3 the 60-second time-out).
// While its box is open the record refuses another show (answer 0). The box is open from a show until its
// selection callback has run; a box its owner closes (`CloseDialog`, which runs no selection callback) is
// taken as closed once the dialog screen no longer holds it, so the record can show again. Keys are at most
// 249 characters (each key text is built with "_title" or "_body" in a 256-byte buffer); a longer one is
// refused. Texts come from "NewUIStrings" or, with the strings flag 0, from "PDAStrings"; the button always
// from "NewUIStrings". Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidialogdata.h"

class HelpDialogListener {
public:
    virtual ~HelpDialogListener() = default;
    virtual void OnHelpDialogClosed(s32 selection) = 0;

protected:
    HelpDialogListener() = default;
    HelpDialogListener(const HelpDialogListener&) = default;
    HelpDialogListener& operator=(const HelpDialogListener&) = default;
};

class HelpDialogData : public UIDialogData {
public:
    static constexpr u32 kKeyBytes = 256;
    static constexpr u32 kMaxKey = 249;
    static constexpr const char* kDefaultButton = "close_help";

    HelpDialogData();

    // 1 when the box is shown; 0 while a box of this record is open, or for a key too long (nothing changes).
    // player 0: only player one answers, else only player two; uiStrings 0: texts from "PDAStrings";
    // buttonKey null: the "close_help" button, which the select button also confirms.
    u32  Show(s32 player, const char* titleKey, const char* bodyKey, HelpDialogListener* listener, s32 uiStrings,
              const char* buttonKey);
    u32  ShowByKey(s32 player, const char* key, HelpDialogListener* listener, s32 uiStrings, const char* buttonKey);
    void OnSelection(s32 selection) override;

    bool IsOpen() const;

    u32                 open = 0;
    HelpDialogListener* listener = nullptr;
};
