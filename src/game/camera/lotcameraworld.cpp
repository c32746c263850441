/*
 * Gives the cameras the installed world, or a static base object when none is installed, so Get
 * never returns null.
 */
#include "camera/lotcameraworld.h"

#include "graphics/e_renderer.h"

namespace {

LotCameraWorld  sNothingThere;
LotCameraWorld* sInstalled = nullptr;

} // namespace

LotCameraWorld* LotCameraWorld::Get() { return sInstalled ? sInstalled : &sNothingThere; }

void LotCameraWorld::Install(LotCameraWorld* world) { sInstalled = world; }

void LotCameraWorld::ScreenSize(s32* width, s32* height) const
{
    // Both sizes must be positive, or the fallback pair replaces them together.
    if (gRenderer && gRenderer->GetWidth() > 0 && gRenderer->GetHeight() > 0) {
        *width = gRenderer->GetWidth();
        *height = gRenderer->GetHeight();
        return;
    }
    *width = 640;
    *height = 448;
}

f32 LotCameraWorld::Aspect() const { return gRenderer ? gRenderer->GetAspectRatio() : 4.0f / 3.0f; }
