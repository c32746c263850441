// The credits box drawn as its render callback draws it while the host draws the credits' movie: three lines of
// the first block in the sample disc's UI font (its page drawn from tools/sample_disc/font.txt), at size 14,
// white through an unchanged colour transform, in the box from (120, 40) to (520, 356) of the stage with the roll
// at y 290, where the lines fade towards the box's bottom; the stage (640 x 448) stretched over the 640 x 512
// frame by the host's camera, drawn through the console frame device and the substitute's pixel pipeline over
// black. The frame matches the generator's picture (tools/reference_credits.py, scene "credits-box").
#include "../../../support/font_picture_fixture.h"

#include <memory>
#include <string>

#include "foundation/refstring.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "threads/e_frameclock.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/text/uitextfont.h"
#include "ui/frontend/crdtarget.h"

namespace crdpicture_test {

// The text: three lines (the generator draws the same) in the first block read, then nothing.
bool gLinesGiven = false;
void Blocks(RefWString& out, const char*)
{
    out = gLinesGiven ? u"" : u"Made by our own tools\nThe sample disc\nThank you\n";
    gLinesGiven = true;
}

class CreditsPicture : public FontPictureFixture {
protected:
    void SetUp() override
    {
        FontPictureFixture::SetUp();
        savedFrameTime = EFrameClock::sFrameTime;
        CRDTarget::SetBlockSource(&Blocks);
        gLinesGiven = false;
    }
    void TearDown() override
    {
        credits.reset();
        CRDTarget::SetBlockSource(nullptr);
        EFrameClock::sFrameTime = savedFrameTime;
        FontPictureFixture::TearDown();
    }

    // One call of the box's callback under the host's camera of the stage.
    void DrawBox(ERenderDevice* device)
    {
        EViewCamera camera;
        camera.SetOrthographic(0.0f, 640.0f, 448.0f, 0.0f, 1.0f, 1000.0f);
        camera.SetLookAt(EVector3{0.0f, 0.0f, 35.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 1.0f, 0.0f});
        device->SetViewMatrix(&camera.GetViewMatrix());
        device->SetProjectionMatrix(&camera.GetProjectionMatrix());
        const f32 topLeft[3] = {120.0f, 40.0f, 0.0f}, bottomRight[3] = {520.0f, 356.0f, 0.0f};
        const f32 multiply[4] = {1.0f, 1.0f, 1.0f, 1.0f}, add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const UIRenderCallbackBlock box{topLeft, bottomRight, multiply, add};
        credits->DrawCreditsBox(device, &box);
    }

    std::unique_ptr<CRDTarget>  credits;
    f32                         savedFrameTime = 0.0f;
};

TEST_F(CreditsPicture, ThreeLinesAtAFixedRollPositionMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    InstallUIFont();
    EFrameClock::sFrameTime = 0.0f;   // the roll stands still
    credits = std::make_unique<CRDTarget>();
    credits->BeginRoll();
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    DrawBox(device);   // the first draw: the first line at the box's bottom
    ClearFrame();
    EXPECT_FLOAT_EQ(credits->GetLineHeight(), 14.0f);
    CRDTarget::SetScrollPosition(290.0f);
    DrawBox(device);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("credits-box-efb"), "credits-box"));
}

} // namespace crdpicture_test
