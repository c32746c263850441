// Fills the UI start-up entries that this folder answers: the making of the one dialog screen and of the
// HUD host's message box.
#pragma once

void UIInstallDialogs();
