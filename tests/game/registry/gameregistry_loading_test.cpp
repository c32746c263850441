// What the loading screen's view reads of the game registry once the registry is initialised: the UI text
// of the screen, the UI font, the default shader and the players' camera directors; shutting the registry
// down takes the look-ups back.
#include "loading/loadingscreenview.h"
#include "material/e_rshader.h"
#include "registry_fixture.h"
#include "camera/cameradirector.h"

using namespace registrytest;

namespace gameregistry_loading_test {

class RegistryLoadingTest : public RegistryFixture {};

TEST_F(RegistryLoadingTest, InitInstallsTheRegistrysLookUpsAndShutdownTakesThemBack)
{
    GameRegistry& r = WithUIText({Strings("NewUIStrings", {{"loading_please_wait", u"Please wait"},
                                                           {"deprecated_string_message", u"(old)"}})});
    const LoadingScreenServices& services = LoadingScreenView::GetServices();
    ASSERT_NE(services.uiString, nullptr);
    RefWString text;
    EXPECT_EQ(Str(services.uiString(text, "loading_please_wait")), u"Please wait");
    EXPECT_EQ(Str(services.uiString(text, "no_such_text")), u"(old)");
    ASSERT_NE(services.uiFont, nullptr);
    EXPECT_EQ(services.uiFont(), r.GetUIFont());
    ASSERT_NE(services.defaultShader, nullptr);
    EXPECT_EQ(static_cast<EResource*>(services.defaultShader()), r.GetDefaultShader());
    ASSERT_NE(services.cameraDirector, nullptr);
    EXPECT_EQ(services.cameraDirector(0), nullptr) << "no directors before the start";

    r.Start();
    ASSERT_NE(r.GetCameraDirector(0), nullptr);
    EXPECT_EQ(services.cameraDirector(0), r.GetCameraDirector(0));
    EXPECT_EQ(services.cameraDirector(1), r.GetCameraDirector(1));

    r.Shutdown();
    EXPECT_EQ(LoadingScreenView::GetServices().uiString, nullptr);
    EXPECT_EQ(LoadingScreenView::GetServices().cameraDirector, nullptr);
}

// A registry destroyed without a shutdown takes its look-ups back all the same: a loading screen shown
// afterwards would otherwise ask a registry that is gone for player 1's camera director and switch the glow
// of whatever that memory now holds.
TEST_F(RegistryLoadingTest, ARegistryDestroyedWithoutShutdownLeavesNoLookUpIntoIt)
{
    WithUIText({});
    registry->CreateCameraDirectors();
    registry->InstallCameraDirectorServices(true);
    ASSERT_NE(LoadingScreenView::GetServices().cameraDirector, nullptr);
    ASSERT_NE(LoadingScreenView::GetServices().cameraDirector(0), nullptr);
    ASSERT_NE(GetCameraDirectorWorld().partnerGroup, nullptr);
    // The directors are the registry's to free in its shutdown; this case frees them itself, so that none is
    // left in the live directors' list for later cases.
    registry->DeleteCameraDirectors();

    registry.reset();

    const LoadingScreenServices& services = LoadingScreenView::GetServices();
    EXPECT_EQ(services.uiString, nullptr);
    EXPECT_EQ(services.uiFont, nullptr);
    EXPECT_EQ(services.defaultShader, nullptr);
    EXPECT_EQ(services.cameraDirector, nullptr);
    EXPECT_EQ(GetCameraDirectorWorld().partnerGroup, nullptr);
    // A loading screen's view made and dropped now switches no glow on or off.
    delete new LoadingScreenView(0);
}

} // namespace gameregistry_loading_test
