// What the loading screen's view reads of the game registry: the UI text, the UI font, the default shader
// and the players' camera directors.
#include "registry/gameregistry.h"

#include "loading/loadingscreenview.h"
#include "material/e_rshader.h"

namespace {

const GameRegistry* gLoadingRegistry = nullptr;

RefWString& LoadingUIString(RefWString& out, const char* key)
{
    return gLoadingRegistry ? gLoadingRegistry->GetUIString(out, key) : GameRegistry::GetEmptyString(out);
}

ERFont* LoadingUIFont() { return gLoadingRegistry ? gLoadingRegistry->GetUIFont() : nullptr; }

ERShader* LoadingDefaultShader()
{
    return gLoadingRegistry ? static_cast<ERShader*>(gLoadingRegistry->GetDefaultShader()) : nullptr;
}

CameraDirector* LoadingCameraDirector(s32 player)
{
    return gLoadingRegistry ? gLoadingRegistry->GetCameraDirector(player) : nullptr;
}

} // namespace

void GameRegistry::InstallLoadingScreenServices(bool on)
{
    if (on) {
        gLoadingRegistry = this;
        LoadingScreenView::SetServices(
            {&LoadingUIString, &LoadingUIFont, &LoadingDefaultShader, &LoadingCameraDirector});
    } else if (gLoadingRegistry == this) {
        gLoadingRegistry = nullptr;
        LoadingScreenView::SetServices({});
    }
}
