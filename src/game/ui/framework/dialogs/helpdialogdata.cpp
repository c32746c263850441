// Help boxes (see ui/framework/dialogs/helpdialogdata.h).
#include "ui/framework/dialogs/helpdialogdata.h"

#include <cstdio>
#include <cstring>

#include "registry/gameregistry.h"

// Fills a dialog record from string table keys, hands it to the generic dialog screen and passes
// the answer on to a listener. ShowByKey builds the two keys and calls Show, which refuses while
// IsOpen holds, rewrites the fields left from an earlier show, binds the callbacks to this record
// and opens the box. OnSelection ends the cycle; the open flag and the listener carry the state
// between them.
HelpDialogData::HelpDialogData() = default;

bool HelpDialogData::IsOpen() const
{
    // A box its owner closed runs no selection callback: it is over once the screen lets go of the record.
    const UIDialogScreen* screen = UIDialogScreen::Get();
    return open && screen && screen->Holds(this);
}

u32 HelpDialogData::Show(s32 player, const char* titleKey, const char* bodyKey, HelpDialogListener* who,
                         s32 uiStrings, const char* buttonKey)
{
    // Tested before a field is written, so a refused call leaves the open box's texts and listener
    // as they were.
    if (IsOpen())
        return 0;
    listener = who;
    open = 1;
    iconHeight = iconWidth = 0;
    titleText = RefWString();
    bodyText = RefWString();
    if (uiStrings) {
        CurrentGameRegistry().GetUIString(titleText, titleKey ? titleKey : "");
        CurrentGameRegistry().GetUIString(bodyText, bodyKey ? bodyKey : "");
    } else {
        CurrentGameRegistry().GetPDAString(titleText, titleKey ? titleKey : "");
        CurrentGameRegistry().GetPDAString(bodyText, bodyKey ? bodyKey : "");
    }
    selectionText[0] = RefWString();
    CurrentGameRegistry().GetUIString(selectionText[0], buttonKey ? buttonKey : kDefaultButton);
    selectButtonMode = buttonKey ? 0 : 1;
    selectionText[1] = RefWString();
    selectionText[2] = RefWString();
    continueType = 0;
    mode = 3;
    number_of_selections = 1;
    preselection = 0;
    firstFlag = 1;
    autoCloseEnabled = 1;
    answeringPlayers = player == 0 ? 1 : 2;
    selectionCallback.Bind(this, &UIDialogData::OnSelection);
    shownCallback.Bind(this, &UIDialogData::OnShown);
    DialogClosedCallback.Bind(this, &UIDialogData::OnClosed);
    name = "Help Dialog";
    ShowDialog();
    return 1;
}

u32 HelpDialogData::ShowByKey(s32 player, const char* key, HelpDialogListener* who, s32 uiStrings,
                              const char* buttonKey)
{
    // 249 characters, the 6 of "_title" and the terminator fill the 256 bytes exactly.
    if (!key || std::strlen(key) > kMaxKey)
        return 0;   // its "_title" key would not fit the key buffer
    if (IsOpen())
        return 0;
    char title[kKeyBytes];
    char body[kKeyBytes];
    std::snprintf(title, sizeof title, "%s_title", key);
    std::snprintf(body, sizeof body, "%s_body", key);
    return Show(player, title, body, who, uiStrings, buttonKey);
}

void HelpDialogData::OnSelection(s32 selection)
{
    // Cleared before the listener runs, so a listener that asks for another show from its callback
    // gets past the IsOpen test.
    open = 0;
    if (listener)
        listener->OnHelpDialogClosed(selection);
}
