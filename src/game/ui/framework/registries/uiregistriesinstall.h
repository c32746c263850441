// Fills the registry's UI start-up entries that this folder answers (the inline icon set's making and end, the
// screen manager's making).
#pragma once

void UIInstallRegistries();
