// The framework's entries for the registry (see ui/framework/host/uihostinstall.h).
#include "ui/framework/host/uihostinstall.h"

#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"

namespace {

// The host started with no listener (the root dispatcher adds itself later) and the button filters off, then
// the five lists made.
JotViewer* StartHost()
{
    JotViewer* host = JotViewer::Create();
    host->Start(nullptr);
    host->filtersEnabled = 0;
    UIGetVariableHandlers();
    UISetVariableHandlers();
    UIGetLocalizableHandlers();
    UIUpdateCallbacks();
    UIRenderCallbacks();
    return host;
}

void LoadRootMovie(JotViewer* host, const char* name, u32 waitForReady)
{
    if (host)
        host->LoadRootMovie(name, waitForReady);
}

void DestroyHost(JotViewer* host)
{
    if (host && host == JotViewer::Get())
        JotViewer::Destroy();
}

} // namespace

void UIInstallFramework()
{
    UIFramework& hooks = UIFrameworkHooks();
    hooks.startHost = StartHost;
    hooks.loadRootMovie = LoadRootMovie;
    hooks.deleteLists = UIDeleteLists;
    hooks.destroyHost = DestroyHost;
}
