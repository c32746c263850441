// A modal dialog's request and the one dialog screen (see ui/base/uidialogdata.h).
#include "ui/base/uidialogdata.h"

#include "resource/e_resource.h"

namespace {
// Not owned: nothing here deletes the screen, so it must withdraw itself before it goes away.
UIDialogScreen* sScreen = nullptr;
} // namespace

UIDialogScreen* UIDialogScreen::Get() { return sScreen; }

void UIDialogScreen::Install(UIDialogScreen* screen) { sScreen = screen; }

void UIDialogScreen::Withdraw(UIDialogScreen* screen)
{
    // The comparison protects a newer screen: if B was installed over A, a late withdrawal of A
    // leaves B in place.
    if (sScreen == screen)
        sScreen = nullptr;
}

void UIDialogScreen::Forget(const UIDialogData*) {}

UIDialogData::UIDialogData() = default;

UIDialogData::~UIDialogData()
{
    // Comes before the releases, so the screen is told to let go while the icon is still held.
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(this);
    if (icon)
        icon->Release();
    if (secondResource)
        secondResource->Release();
}

void UIDialogData::OnSelection(s32) {}
void UIDialogData::OnShown() {}
void UIDialogData::OnClosed() {}

void UIDialogData::ShowDialog()
{
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->ShowDialog(this);
}

// The texts are emptied even when no screen is installed, so an owner that reuses the record sets
// them again before `ShowDialog`.
void UIDialogData::CloseDialog()
{
    bodyText = RefWString();
    for (RefWString& text : selectionText)
        text = RefWString();
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->HideDialog();
}

void UIDialogData::ChangeContinueType(s32 type)
{
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->ChangeContinueType(type);
}
