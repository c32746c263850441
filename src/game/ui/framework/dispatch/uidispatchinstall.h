// Installs the dispatcher's part of the framework's entries for the registry (ui/base/uiframework.h): the
// making of the root dispatcher and the framework's own targets, and the road of game code's flow requests.
// The application calls it at start-up beside `UIInstallFramework`.
#pragma once

void UIInstallDispatch();
