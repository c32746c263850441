// Fills the registry's UI start-up entries that this folder answers (the inline icon set's making and end).
#pragma once

void UIInstallRegistries();
