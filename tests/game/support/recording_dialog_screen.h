// The dialog screen as the world reaches it (ui/base/uidialogdata.h), recording each record it is asked to
// show (as a snapshot, since the world refills its record at once) and the record last shown, so that a test
// can answer it the way the screen does: through the record's selection delegate. Installed while it lives.
#pragma once

#include <vector>

#include "ui/base/hudlink.h"
#include "ui/base/uidialogdata.h"

class RecordingDialogScreen : public UIDialogScreen {
public:
    RecordingDialogScreen() { UIDialogScreen::Install(this); }
    ~RecordingDialogScreen() override { UIDialogScreen::Withdraw(this); }

    void ShowDialog(UIDialogData* data) override
    {
        shown.push_back(DialogSnapshot::Of(*data));
        showing = data;
    }
    void HideDialog() override { ++hides; }
    void ChangeContinueType(s32 type) override { continueTypes.push_back(type); }
    u32  IsDialogBusy() override { return busy; }
    u32  IsDialogUp() const override { return showing != nullptr; }
    bool Holds(const UIDialogData* data) const override { return data && data == showing; }
    // A record that goes is no longer shown; each going record is noted.
    void Forget(const UIDialogData* data) override
    {
        forgotten.push_back(data);
        if (data == showing)
            showing = nullptr;
    }

    // Answers the record last shown as the screen does once its box has gone.
    void Answer(s32 selection)
    {
        if (showing && showing->selectionCallback.IsBound())
            showing->selectionCallback.Call<void, s32>(selection);
    }
    void Reset()
    {
        shown.clear();
        showing = nullptr;
    }

    std::vector<DialogSnapshot> shown;
    UIDialogData*               showing = nullptr;
    std::vector<s32>            continueTypes;
    std::vector<const UIDialogData*> forgotten;
    u32                         hides = 0;
    u32                         busy = 0;
};
