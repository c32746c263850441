// The registry's UI start-up entry of the dialogs (see ui/framework/dialogs/uidialogsinstall.h).
#include "ui/framework/dialogs/uidialogsinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/dialogs/mditarget.h"

namespace {
UITarget* MakeDialogScreen() { return new G2DTarget(); }
UIMessageBox* MakeMessageBox() { return new MDITarget(); }
} // namespace

void UIInstallDialogs()
{
    UIFrameworkHooks().makeDialogScreen = &MakeDialogScreen;
    UIFrameworkHooks().makeMessageBox = &MakeMessageBox;
}
