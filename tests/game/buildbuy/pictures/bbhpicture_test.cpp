// The build and buy HUD with its fire-code meter and the reward display's plates as a picture: the sample disc's
// HUD movie (tools/sample_disc/movies/q7x_bbh.txt) served to the player as the root movie through the game's UI
// host with the text layout and drawing installed, the real HUD answering its fields (the place tool's name, a
// price of 300 and the household's 1000); the meter's movie (q7x_fcm.txt) on its own level, shown with the real
// meter's bar for a lot at 62.5 % of its fire-code limit; the reward display's movie (q7x_rmd.txt) on the level
// above, shown with the real display's plates for a title 251.5 wide and a button text 61.3 wide. With no root
// movie to take the game's layout commands, the test applies what the meter's show and the display's plate
// layout send to the elements they name. The frame drawn by the host through the console frame device and the
// substitute's pixel pipeline matches the generator's picture (tools/reference_bbh.py, scene "build-buy-hud").
#include "../../support/font_picture_fixture.h"
#include "../../support/movie_picture.h"

#include <memory>
#include <string>

#include "Jot.h"
#include "buildbuy/bbhtarget.h"
#include "buildbuy/fcmtarget.h"
#include "data/e_quickdata.h"
#include "hud/rmdtarget.h"
#include "disc_index_test_support.h"
#include "lot/houserating.h"
#include "picture_compare.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "sdk_picture.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"
#include "stream_test_support.h"
#include "simulator/world/lotflowstate.h"
#include "sub_host.h"
#include "ui/base/uidb.h"
#include "ui/framework/host/jotviewer.h"
#include "../../support/registry_builders.h"
#include "../../support/type_record.h"
#include "tree_paths.h"

namespace bbhpicture_test {

class Funds : public WorldGlobals {
public:
    s32  GetTotalFunds() const override { return funds; }
    void SetFunds(s32 total) override { funds = total; }
    s32  funds = 1000;
};

void Set(const std::string& path, f32 value)
{
    JotSetInternalVariable(path.c_str(), std::to_string(value).c_str());
}

// One of the reward display's plates as the display lays it out: the plate placed, its middle piece turned
// upright, placed, stretched to the plate's width (a scale over the drawn piece's own 16 units: the player
// measures bounds only as it draws) and turned flat, its right end placed after it.
void LayPlate(const std::string& plate, const std::string& piece, s32 x, s32 y, s32 middleX, s32 middleWidth,
              s32 rightX)
{
    Set(plate + "._x", f32(x));
    Set(plate + "._y", f32(y));
    Set(plate + "." + piece + "A2._rotation", 0.0f);
    Set(plate + "." + piece + "A2._x", f32(middleX));
    Set(plate + "." + piece + "A2._yscale", f32(middleWidth) * 100.0f / 16.0f);
    Set(plate + "." + piece + "A2._rotation", 270.0f);
    Set(plate + "." + piece + "A3._x", f32(rightX));
}

std::string Property(const std::string& path)
{
    char buffer[64] = {};
    JotGetInternalVariable(path.c_str(), buffer, sizeof buffer);
    return buffer;
}

// The host's frame drawn through the console frame device over the stage's colour.
void DrawFrame(JotViewer* host, u32 stage)
{
    SubGxFillEfb(0, 0, FontPictureFixture::kWidth, FontPictureFixture::kHeight, stage);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    host->Render(device);
    gRenderer->ReleaseDevice(device);
}

class BuildBuyHudPicture : public FontPictureFixture {
protected:
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        moviepicture::InstallHost();
        // The registry over a disc whose UI text holds the HUD's strings; it starts the UI host.
        using registrytest::Strings;
        disctest::Archive archive;
        const auto pda = Strings("PDAStrings", {{"cat_mode_place", u"Place"}});
        const auto ui = Strings("NewUIStrings",
                                {{"money_less_than_1000", u"$<100s>"},
                                 {"money_greater_than_999", u"$<1000s>,<100s>"},
                                 {"money_greater_than_999_no_symbol", u"<1000s>,<100s>"}});
        archive.Add(EResourceNameToId(GameRegistry::kUITextName), registrytest::Resource({pda, ui}));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", archive.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", archive.bytes);
        SubConfig().discRoot = disc.Root();
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        gGameRegistry = registry.get();
        UIDB::Create();
        gWorldGlobals = &funds;
        gLotFlowState.rating = &rating;
        // Player one's selection: the HUD shows the household's funds only with one.
        gObjectDatabase = &database;
        record = objmtest::TypeSpec{.typeId = 0x500, .kind = 2}.Record();
        database.AddType(record.data(), "person", "file", nullptr, 1, nullptr);
        person = std::make_unique<Person>(database.FindTypeById(0x500));
        registry->SetPlayerSelection(0, person.get());
    }
    void TearDown() override
    {
        hud.reset();
        BBHTarget::ResetSharedFunds();
        if (registry)
            registry->SetPlayerSelection(0, nullptr);
        person.reset();
        gObjectDatabase = nullptr;
        gLotFlowState.rating = nullptr;
        gWorldGlobals = nullptr;
        if (JotViewer* host = JotViewer::Get())
            host->UnloadRootMovie();
        UIDB::Destroy();
        if (registry)
            registry->Shutdown();
        registry.reset();
        gGameRegistry = nullptr;
        gQuickDataSet.Shutdown();
        moviepicture::RemoveHost();
        FontPictureFixture::TearDown();
    }

    streamtest::ScratchDisc          disc;
    std::unique_ptr<GameRegistry>    registry;
    Funds                            funds;
    HouseRating                      rating;
    ObjectDatabase                   database;
    std::vector<u8>                  record;
    std::unique_ptr<Person>          person;
    std::unique_ptr<BBHTarget>       hud;
};

TEST_F(BuildBuyHudPicture, PriceFundsTheMeterAtFiveEighthsAndTheRewardPlatesMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    // The lot at 62.5 % of its limit: 500 models are the whole limit.
    ModelStats stats;
    stats.models = s32(0.625f * HouseRating::kModelLimit + 0.5f);
    rating.Rate(stats, 0);
    ASSERT_EQ(FCMTarget::GetFireCodePercent(), 62);
    hud = std::make_unique<BBHTarget>(0);
    hud->SetPrice(300);
    hud->UpdateMoney();
    // What the HUD's fields will show: the price with its symbol, the funds, without it, in the
    // shared UI string.
    char16_t* price = hud->GetLocalizable("0BBH_price");
    EXPECT_EQ(std::u16string(price ? price : u""), u"$300");
    JotViewer::Free(price);
    const char16_t* shownFunds = UIDB::GetString("dovrelins");
    EXPECT_EQ(std::u16string(shownFunds ? shownFunds : u""), u"1,000");
    u32 stage = 0, otherStage = 0;
    const std::string movies = treepaths::SampleDiscSources() + "/movies/";
    ASSERT_NO_FATAL_FAILURE(moviepicture::ServeFile(movies + "q7x_bbh.txt", "q7x_bbh", &stage));
    ASSERT_NO_FATAL_FAILURE(moviepicture::ServeFile(movies + "q7x_fcm.txt", "q7x_fcm", &otherStage));
    ASSERT_NO_FATAL_FAILURE(moviepicture::ServeFile(movies + "q7x_rmd.txt", "q7x_rmd", &otherStage));
    JotViewer* host = JotViewer::Get();   // the registry started it
    ASSERT_NE(host, nullptr);
    // The HUD's movie as the root (its own script's hides name the level the game loads it on, so it shows);
    // the meter's and the display's movies on their levels, where each hides itself until the game shows it.
    ASSERT_NO_FATAL_FAILURE(moviepicture::LoadAndDraw(host, "q7x_bbh", stage, kWidth, kHeight));
    JotLoadMovie("data/flash/q7x_fcm", "_level12");
    JotLoadMovie("data/flash/q7x_rmd", "_level13");
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked
    ASSERT_NE(JotGetLevel(12), nullptr);
    ASSERT_NE(JotGetLevel(13), nullptr);
    DrawFrame(host, stage);   // their first frames run
    EXPECT_EQ(Property("_level12.0FCM._visible"), "false");
    EXPECT_EQ(Property("_level13.0RMD._visible"), "false");
    // The meter shown as its show lays it out: the bar for the lot's use, the fire out.
    const FCMTarget::Geometry bar = FCMTarget::GeometryFor(FCMTarget::GetFireCodePercent());
    const std::string meter = "_level12.0FCM";
    JotSetInternalVariable((meter + "._visible").c_str(), "1");
    // The bar's height is its scale over the drawn bar's own (the player measures bounds only as it draws).
    const f32 drawn = std::stof(Property(meter + ".FCM_fullbar._height"));
    ASSERT_GT(drawn, 0.0f);
    Set(meter + ".FCM_fullbar._yscale", f32(bar.height) * 100.0f / drawn);
    Set(meter + ".FCM_fullbar._y", f32(bar.barY));
    Set(meter + ".FCM_cap._y", f32(bar.capY));
    Set(meter + ".FCM_fire._alpha", 0.0f);
    EXPECT_EQ(Property(meter + ".FCM_fullbar._height"), "103");
    EXPECT_EQ(Property(meter + "._visible"), "true");
    EXPECT_EQ(Property(meter + ".FCM_fire._alpha"), "0");
    // The reward display shown with its plates for a title laid out 251.5 wide and a button text 61.3 wide.
    const RMDTarget::Plates plates = RMDTarget::PlatesFor(251.5f, 61.3f);
    ASSERT_EQ(plates.titleContainerX, 182);
    const std::string display = "_level13.0RMD";
    JotSetInternalVariable((display + "._visible").c_str(), "1");
    LayPlate(display + ".RMD_title_container", "RMD_title_", plates.titleContainerX, 340, plates.titleMiddleX,
             plates.titleMiddleHeight, plates.titleRightX);
    LayPlate(display + ".RMD_btn_container", "RMD_btn_", plates.buttonContainerX, 382, plates.buttonMiddleX,
             plates.buttonMiddleHeight, plates.buttonRightX);
    EXPECT_EQ(Property(display + ".RMD_title_container.RMD_title_A2._width"), "238");
    DrawFrame(host, stage);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("build-buy-hud-efb"), "build-buy-hud"));
}

} // namespace bbhpicture_test
