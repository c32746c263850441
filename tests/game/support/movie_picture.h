// Pictures of a movie as the game's UI host draws it, for the picture tests over the console frame device
// (font_picture_fixture.h): the host installed with the text fields' layout and drawing and the "flashes" set
// started (`InstallHost`, undone by `RemoveHost`), a movie source packed by the sample disc's generator and
// served to the player resident in that set (`ServeFile`), and the served movie loaded on level 0 and drawn by
// the host's frame over its stage colour (`LoadAndDraw`). The test's program links the sample disc's
// resources (sample_movies.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Jot.h"
#include "data/e_rflash.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "resource/e_resourcesets.h"
#include "served_sample_movie.h"
#include "sdk_raster.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"

namespace moviepicture {

inline void InstallHost()
{
    ERFlash::InstallReader();
    gFlashSet.Init("flashes");
    JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
    UIInstallFramework();
    UIInstallTextProvider();
    UIInstallTextDrawing();
}

inline void RemoveHost()
{
    JotViewer::Destroy();
    UIRemoveTextProvider();
    UIDeleteLists();
    UIDeleteLocalizableHandlers();
    UIFrameworkHooks() = UIFramework{};
    gFlashSet.Shutdown();
}

// The movie source at `path` served as NAME; the stage's colour in `stage`.
inline void ServeFile(const std::string& path, const std::string& name, u32* stage)
{
    servedmovie::Serve(path, name, stage);
}

// The served movie loaded on level 0 and drawn by the host's frame over its stage colour (a frame of
// width x height).
inline void LoadAndDraw(JotViewer* host, const char* name, u32 stage, u32 width, u32 height)
{
    host->LoadRootMovie(name, 0);
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked
    ASSERT_NE(JotGetLevel(0), nullptr);
    SubGxFillEfb(0, 0, width, height, stage);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    host->Render(device);
    gRenderer->ReleaseDevice(device);
}

} // namespace moviepicture
