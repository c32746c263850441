// Stand-in settings block: the camera offsets and the rumble setting, with the writes counted.
#include "registry/settingsblock.h"

#include "stubs/registry_ui_stub.h"

SettingsBlock::SettingsBlock() { RegistryStubTrace("new SettingsBlock"); }

SettingsBlock::~SettingsBlock() { RegistryStubTrace("delete SettingsBlock"); }

void SettingsBlock::SetCameraOffset(int axis, s8 value)
{
    mCameraOffsets[axis & 1] = value;
    ++mWrites;
}
