// The request and the answer of one modal dialog, and the one dialog screen that shows it.
//
// Any part of the game that asks the player something, or tells the player something in a modal box, fills a
// `UIDialogData` (a title, a body, up to three options, an optional icon, who may answer) and calls
// `ShowDialog`. The screen copies what it shows, but keeps pointers to the record and to its three delegates
// until the dialog has ended, so the record stays alive and in place until then. The answer comes back
// through the delegates after the box has gone: `selectionCallback` with 0, 1 or 2 for an option and 3 for
// cancel or time-out, `shownCallback` when a box without options has faded in, `DialogClosedCallback` at the
// very end when `closedCallbackEnabled` is set. Owners bind the delegates either to the record's own virtual
// operations (`OnSelection`, `OnShown`, `OnClosed`, which do nothing here; an owner that derives from the
// record overrides them) or to members of their own.
//
// The screen (`UIDialogScreen`) lives in the UI framework above; it installs itself here while it exists
// (`UIDialogScreen::Get`, null before the registry's UI start-up and after its shutdown). With no screen a
// show, close or change is dropped. The destructor releases `icon` and `secondResource`; it does not withdraw
// the dialog from the screen. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/base/uidelegate.h"

class EResource;
class UIDialogData;

class UIDialogScreen {
public:
    virtual ~UIDialogScreen() = default;

    virtual void ShowDialog(UIDialogData* data) = 0;      // shows, queues or ignores the record
    virtual void HideDialog() = 0;                        // the owner's close: no selection or shown callback
    virtual void ChangeContinueType(s32 type) = 0;        // 0 closes a box without options
    virtual u32  IsDialogBusy() = 0;                      // 1 while a dialog is on the way (closes a shown one)
    virtual u32  IsDialogUp() const = 0;                  // 1 from a show until the end of the dialog
    // Whether the record is the one shown or the one waiting, until its last delegate has run.
    virtual bool Holds(const UIDialogData* data) const = 0;
    // The record is going away: the screen lets go of it and calls none of its delegates any more (a box it
    // shows closes). Base: nothing, for screens that keep no record.
    virtual void Forget(const UIDialogData* data) { (void)data; }

    static UIDialogScreen* Get();
    static void            Install(UIDialogScreen* screen);   // null: none
    static void            Withdraw(UIDialogScreen* screen);  // only when it is the installed one

protected:
    UIDialogScreen() = default;
    UIDialogScreen(const UIDialogScreen&) = default;
    UIDialogScreen& operator=(const UIDialogScreen&) = default;
};

class UIDialogData {
public:
    static constexpr s32 kMaxSelections = 3;
    static constexpr s32 kCancelled = 3;          // the selection of cancel or time-out
    static constexpr s32 kDefaultCloseMs = -1;    // -1: the screen's default time (60 s)
    static constexpr s32 kEitherPlayer = 3;       // answeringPlayers: 1 player one, 2 player two, 3 either

    UIDialogData();
    virtual ~UIDialogData();
    UIDialogData(const UIDialogData&) = delete;
    UIDialogData& operator=(const UIDialogData&) = delete;

    virtual void OnSelection(s32 selection);   // base: nothing
    virtual void OnShown();                    // base: nothing
    virtual void OnClosed();                   // base: nothing

    void ShowDialog();
    // Empties the body and the option texts (the title stays), then the screen's close.
    void CloseDialog();
    void ChangeContinueType(s32 type);

    s32        number_of_selections = 0;   // 0 to 3; 0 makes a box without input
    s32        preselection = 0;           // the option highlighted when the dialog opens
    s32        mode = 0;                   // 0 to 3; checked, no other effect on the screen
    s32        continueType = 0;           // 0 to 3; a box without input must use 1
    s32        firstFlag = 0;              // copied by the screen, no effect on it
    s32        autoCloseEnabled = 1;       // a dialog with options closes by itself after autoCloseMs
    s32        autoCloseMs = kDefaultCloseMs;
    s32        cancelAllowed = 0;
    s32        closedCallbackEnabled = 0;  // when 0 DialogClosedCallback is dropped
    s32        selectButtonMode = 0;       // the select button also confirms
    RefWString bodyText;                   // may hold markup tags and tokens
    RefWString titleText;                  // empty: no title line
    RefWString selectionText[kMaxSelections];
    EResource* icon = nullptr;             // a texture; the record holds a reference
    u32        iconId = 0;                 // the message dialog's shader id of the icon when `icon` is null
    EResource* secondResource = nullptr;   // released with the record
    s16        iconHeight = 0;
    s16        iconWidth = 0;
    s32        answeringPlayers = kEitherPlayer;
    UIDelegate selectionCallback;          // (s32 selection)
    UIDelegate shownCallback;              // ()
    UIDelegate DialogClosedCallback;       // ()
    const char* name = nullptr;            // the owner's label; not read by the screen
};
