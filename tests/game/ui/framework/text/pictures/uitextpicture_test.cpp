// Text fields drawn as the UI host draws them: two fields laid out with the sample disc's UI font (its page
// drawn from tools/sample_disc/font.txt) and drawn through the console frame device and the substitute's
// pixel pipeline, "Hello there" in yellow and a blue field whose colour tag turns one word gold; the frame matches
// the generator's picture (tools/make_reference_pictures.py, scene "ui-text-fields"). A second frame with the
// debug option's box outlines adds each field's box ("ui-text-fields-boxes"). A white field shows a word's
// drop shadow, outline and searchlight passes ("ui-text-effects"). A movie's two text fields, one bound to a
// variable its script sets, served to the player through the game's UI host with the text layout and drawing
// installed and drawn by the host's frame, match the generator's picture of the movie source ("ui-text"); so
// does the sample disc's dialog box with the texts a screen answers for its fields ("sample-dialog-box").
//
// The UI host's camera stretches the stage (640 x 448) over the 640 x 512 frame; the movie's transform here
// shrinks its height by 448 / 512, so that a movie unit is a pixel and the font's 24-unit glyphs sample their
// page texel for texel. The first two fields' colours are not light enough for a drop shadow; the white
// field's shadow and searchlight offsets, translations of the movie's transform in stage units, fall between
// pixels in y (a stage unit is 512 / 448 pixels high), as the generator draws them.
#include "../../../../support/font_picture_fixture.h"
#include "../../../../support/movie_picture.h"

#include <cstring>
#include <memory>
#include <string>

#include "Jot.h"
#include "data/e_rflash.h"
#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_font_sets.h"
#include "sdk_picture.h"
#include "served_sample_movie.h"
#include "sdk_raster.h"
#include "stream_test_support.h"
#include "threads/e_frameclock.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextfont.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "tree_paths.h"

namespace uitextpicture_test {

constexpr u32 kBackground = 0xFF203050u;   // ARGB: a dark blue

// A field's record with its layout made over the installed font.
struct Field {
    Field(const char16_t* text, u32 colour, f32 left, f32 top, f32 right, f32 bottom)
    {
        record.inUse = 1;
        record.colour = colour;
        record.bounds[0] = left, record.bounds[1] = top, record.bounds[2] = right, record.bounds[3] = bottom;
        record.size = 24.0f;
        const f32 base[4] = {f32((colour >> 16) & 0xFF) / 255.0f, f32((colour >> 8) & 0xFF) / 255.0f,
                             f32(colour & 0xFF) / 255.0f, 1.0f};
        record.layout = new JotTextMarkup;
        record.layout->Parse(left, top, right, bottom, base, 0, text, 24.0f);
    }
    ~Field() { delete record.layout; }
    UITextRecord record;
};

class TextFieldPicture : public FontPictureFixture {
protected:
    TextFieldPicture() : FontPictureFixture(kBackground) {}
    void TearDown() override
    {
        ECamera::SetCurrentView(nullptr);
        ECamera::SetCurrent(nullptr);
        FontPictureFixture::TearDown();
    }

    // The UI host's camera over the stage for the device's own draws (the box outlines).
    static void StageCamera(ERenderDevice* device)
    {
        EViewCamera camera;
        camera.SetOrthographic(0.0f, 640.0f, 448.0f, 0.0f, 1.0f, 1000.0f);
        camera.SetLookAt(EVector3{0.0f, 0.0f, 35.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
        device->SetViewMatrix(&camera.GetViewMatrix());
        device->SetProjectionMatrix(&camera.GetProjectionMatrix());
    }

    // Draws the two fields, with the box outlines or without.
    void DrawFields(bool boxes)
    {
        ERenderDevice* device = gRenderer->GetDevice(0);
        ASSERT_NE(device, nullptr);
        StageCamera(device);
        Field hello(u"Hello there", 0xFFE040, 40.0f, 60.0f, 440.0f, 100.0f);
        Field tagged(u"Plain <COLOR_FFFFC040>gold words", 0x40C0FF, 40.0625f, 200.0f, 600.0f, 240.0f);
        const f32 view[6] = {1.0f, 0.0f, 0.0f, 448.0f / 512.0f, 0.0f, 0.0f};
        UITextDrawState state;
        state.view = view;
        state.boundingBoxes = boxes;
        UIRenderText(&hello.record, device, state);
        UIRenderText(&tagged.record, device, state);
        gRenderer->ReleaseDevice(device);
    }

};

TEST_F(TextFieldPicture, TwoFieldsMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    DrawFields(false);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("ui-text-fields-efb"), "ui-text-fields"));
}

TEST_F(TextFieldPicture, TheDebugOptionAddsEachFieldsBoxOutline)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    DrawFields(true);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("ui-text-fields-boxes-efb"),
                              "ui-text-fields-boxes"));
}

// Button pictures measured with the UI font itself: a line of the size, at least the picture's least height.
TEST_F(TextFieldPicture, ButtonPicturesTakeTheirHeightFromTheUIFontsLine)
{
    InstallUIFont();
    UIInlineIconSet::Init();
    const struct {
        s32 index;
        f32 size, height, width;
    } cases[] = {{0, 12.0f, 28.0f, 30.0f}, {1, 24.0f, 24.0f, 25.714286f}, {1, 12.0f, 20.0f, 21.428572f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        UIFont()->SetSize(c.size);
        JotButtonGlyphRun run;
        run.SetButton(c.index);
        EXPECT_FLOAT_EQ(run.height, c.height);
        EXPECT_NEAR(run.width, c.width, 1e-4f);
    }
    UIInlineIconSet::Shutdown();
}

// A white field of three words at a fixed clock: a light word with its drop shadow, an outlined word and a
// searchlight word at its first angle ("ui-text-effects").
TEST_F(TextFieldPicture, WhiteOutlinedAndSearchlightWordsMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    EFrameClock::sTotalTime = 2.0;
    EFrameClock::sFrameTime = 1.0f / 60.0f;
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    StageCamera(device);
    Field words(u"White <OUTLINE_FF4000>ring <SEARCHLIGHT_20E040>lamp", 0xFFFFFF, 40.0f, 120.0f, 600.0f, 160.0f);
    const f32 view[6] = {1.0f, 0.0f, 0.0f, 448.0f / 512.0f, 0.0f, 0.0f};
    UITextDrawState state;
    state.view = view;
    UIRenderText(&words.record, device, state);
    gRenderer->ReleaseDevice(device);
    EFrameClock::sTotalTime = 0.0;
    EFrameClock::sFrameTime = 0.0f;
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("ui-text-effects-efb"), "ui-text-effects"));
}

// The UI host with the text fields' layout and drawing installed, over the sample disc's UI font.
class MovieTextPicture : public TextFieldPicture {
protected:
    void SetUp() override
    {
        TextFieldPicture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        moviepicture::InstallHost();
    }
    void TearDown() override
    {
        moviepicture::RemoveHost();
        TextFieldPicture::TearDown();
    }

    // The movie of tests/data/movies/NAME.txt packed by the sample disc's generator, resident in the "flashes"
    // set; the stage's colour in `stage`.
    static void Serve(const std::string& name, u32* stage)
    {
        moviepicture::ServeFile(TestData("movies/" + name + ".txt"), name, stage);
    }
    static void ServeFile(const std::string& path, const std::string& name, u32* stage)
    {
        moviepicture::ServeFile(path, name, stage);
    }
    static void LoadAndDraw(JotViewer* host, const char* name, u32 stage)
    {
        moviepicture::LoadAndDraw(host, name, stage, kWidth, kHeight);
    }
};

TEST_F(MovieTextPicture, AMoviesTextFieldsMatchTheGeneratorsPictureInTheUIFont)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();   // after the drawing's install, which names the game's own font
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(Serve("ui-text", &stage));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadAndDraw(host, "ui-text", stage));
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("ui-text-efb"), "ui-text"));
    host->UnloadRootMovie();
}

// What the dialog screen answers for the box's fields: the main menu's new-game question.
class DialogTexts : public UITarget {
public:
    DialogTexts() : UITarget("DialogTexts")
    {
        for (const Text& t : kTexts)
            RegisterLocalizable(t.name);
    }
    char16_t* GetLocalizable(const char* name) override
    {
        for (const Text& t : kTexts)
            if (std::strcmp(name, t.name) == 0) {
                const u32 bytes = u32(std::char_traits<char16_t>::length(t.text) + 1) * sizeof(char16_t);
                char16_t* answer = static_cast<char16_t*>(JotViewer::Alloc(bytes));
                if (answer)
                    std::memcpy(answer, t.text, bytes);
                return answer;
            }
        return nullptr;
    }

private:
    struct Text {
        const char*     name;
        const char16_t* text;
    };
    static constexpr Text kTexts[] = {{"0G2D_title_text", u"New Game"},
                                      {"0G2D_body_text", u"Start a new game?"},
                                      {"0G2D_sel0", u"No"},
                                      {"0G2D_sel1", u"Yes"}};
};

// The sample disc's dialog box (tools/sample_disc/movies/q7x_g2d.txt) with the texts the screen answers: the
// title, the body and the two options' texts in the UI font as the source sizes and colours them, the third
// option's bar without a text ("sample-dialog-box" of tools/reference_menu.py).
TEST_F(MovieTextPicture, TheSampleDialogBoxShowsItsTextsInTheUIFont)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(ServeFile(treepaths::SampleDiscSources() + "/movies/q7x_g2d.txt", "q7x_g2d", &stage));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    DialogTexts texts;
    ASSERT_NO_FATAL_FAILURE(LoadAndDraw(host, "q7x_g2d", stage));
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("sample-dialog-box-efb"),
                              "sample-dialog-box"));
    host->UnloadRootMovie();
}

} // namespace uitextpicture_test
