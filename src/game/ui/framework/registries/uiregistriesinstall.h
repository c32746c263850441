// Fills the registry's UI start-up entries that this folder answers (the inline icon set's making and end, the
// screen manager's making, the shader and sound registries: their making, a shader's binding, a sound's
// play and the voices' frame step).
#pragma once

void UIInstallRegistries();
