#include "camera/lotcameraworld.h"

namespace {

LotCameraWorld  sNothingThere;
LotCameraWorld* sInstalled = nullptr;

} // namespace

LotCameraWorld* LotCameraWorld::Get() { return sInstalled ? sInstalled : &sNothingThere; }

void LotCameraWorld::Install(LotCameraWorld* world) { sInstalled = world; }
