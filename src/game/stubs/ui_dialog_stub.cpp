/*
 * Copies a dialog's fields and texts into a log of snapshots and remembers the dialog last shown.
 */
#include "stubs/ui_dialog_stub.h"

namespace {
std::u16string Copy(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }
} // namespace

DialogSnapshot UIDialogData::Snapshot() const
{
    return DialogSnapshot{selectionCount, preselection, mode, continueType, flags, modalFlags, timeMs,
                          Copy(title), Copy(body), {Copy(selections[0]), Copy(selections[1]), Copy(selections[2])},
                          icon, iconWidth, iconHeight, player};
}

void UIDialogData::ShowDialog()
{
    sShown.push_back(Snapshot());
    // Held without ownership, so the dialog must outlive its use here.
    sShowing = this;
}
