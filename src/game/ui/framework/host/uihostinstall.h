// Fills the entries the game registry's UI start-up and shutdown call (ui/base/uiframework.h) with the real
// host and lists. The application calls it once at start-up, before the registry starts the UI.
#pragma once

void UIInstallFramework();
