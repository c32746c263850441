// The world's link to the HUD (see ui/base/hudlink.h).
#include "ui/base/hudlink.h"

#include "ui/base/uidialogdata.h"

namespace {
// Detaches a dialog's contents from its source record by copying each text, by its stated length,
// into a string the snapshot owns.
std::u16string Copy(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }
} // namespace

DialogSnapshot DialogSnapshot::Of(const UIDialogData& d)
{
    // Values are matched by position, so their order must follow the struct's; backgroundId is
    // omitted and stays 0.
    return DialogSnapshot{d.number_of_selections, d.preselection, d.mode, d.continueType, d.firstFlag,
                          d.autoCloseEnabled, d.autoCloseMs, Copy(d.titleText), Copy(d.bodyText),
                          {Copy(d.selectionText[0]), Copy(d.selectionText[1]), Copy(d.selectionText[2])},
                          d.icon, d.iconId, d.iconWidth, d.iconHeight, d.answeringPlayers};
}

HUDLink* gHUDLink = nullptr;
