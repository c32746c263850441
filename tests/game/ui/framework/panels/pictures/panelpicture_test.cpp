// A game-drawn panel as a panel screen draws it: the panel over the whole screen with a plain background
// picture (an untextured shader) at background opacity 0.5, its rectangle drawn with that alpha between the
// translucent state's enable and disable (the untextured shader does not blend, so it covers the frame in its
// grey), and a label in colour scheme 5 (white, shadowed), "Sample panel" in the sample disc's UI font (its page drawn from
// tools/sample_disc/font.txt) at size 24, centred on (0.5, 0.5) of the screen; drawn through the console frame
// device and the substitute's pixel pipeline over a dark blue frame. The frame matches the generator's picture
// (tools/reference_panels.py, scene "panel-label").
#include "../../../../support/font_picture_fixture.h"

#include <memory>
#include <string>

#include "flat_shader.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "ui/framework/panels/uidialogelements.h"
#include "ui/framework/panels/uidialogpanel.h"
#include "ui/framework/panels/uidialogtargetbase.h"

namespace panelpicture_test {

constexpr u32 kBackground = 0xFF203050u;   // ARGB: a dark blue
constexpr u32 kPictureId = 0x5A11E1u;

class PanelScreen : public UIDialogTargetBase {
public:
    void Render(ERenderDevice* device) override { DrawPanels(device); }
};

class PanelPicture : public FontPictureFixture {
protected:
    PanelPicture() : FontPictureFixture(kBackground) {}
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
    }
    void TearDown() override
    {
        screen.reset();
        UISetDialogFont(nullptr);
        FontPictureFixture::TearDown();
    }

    std::unique_ptr<PanelScreen> screen;
};

TEST_F(PanelPicture, ABackgroundAtHalfOpacityAndAShadowedLabelMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    EnterFont(0xD4D020ECu, false);
    UISetDialogFont(font);
    mattest::AddFlatShader(kPictureId);

    screen = std::make_unique<PanelScreen>();
    auto* panel = new UIDialogPanel(0, 1);
    panel->SetBackground(kPictureId);
    panel->backgroundOpacity = 0.5f;
    panel->opacity = 1.0f;
    panel->flags |= UIDialogPanel::kVisible;
    auto* label = new UILabelElement();
    panel->AddElement(label);
    screen->AddPanel(panel);
    label->flags |= UIDialogElement::kVisible;
    label->SetText(u"Sample panel");
    label->SetTextHeight(24.0f);
    label->SetColourScheme(5);
    label->SetPosition(UIPair{0.5f, 0.5f});

    DrawOverTheFrame([this](ERenderDevice* device) { screen->Render(device); });
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("panel-label-efb"), "panel-label"));
}

} // namespace panelpicture_test
