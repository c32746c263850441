// Fills the registry's UI start-up entry that this folder answers: the making of the one dialog screen.
#pragma once

void UIInstallDialogs();
