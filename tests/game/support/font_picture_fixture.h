// The fixture of the UI's picture tests: the console frame device and the substitute's pixel pipeline over a
// 640 x 512 frame cleared to a colour, the shaders, textures and fonts sets started (their readers installed,
// the fonts' text scales 1), and the sample disc's UI font entered on request (its page's texture and shader in
// their sets, from tools/sample_disc/font.txt).
#pragma once

#include "../../engine/ngc/gx_test_support.h"

#include <functional>
#include <memory>
#include <string>

#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_font_sets.h"
#include "sdk_raster.h"
#include "ui/framework/text/uitextfont.h"
#include "tree_paths.h"

class FontPictureFixture : public GxStateFixture {
public:
    static constexpr u32 kWidth = 640, kHeight = 512;

protected:
    explicit FontPictureFixture(u32 background = 0xFF000000u) : mBackground(background) {}

    void SetUp() override
    {
        GxStateFixture::SetUp();
        samplefont::StartSets();
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, mBackground);
    }
    void TearDown() override
    {
        if (mUIFont)
            JotSetTextFont(mPreviousFont);
        mUIFont.reset();
        samplefont::StopSets(font);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // The sample disc's UI font under `fontId`, resident in the fonts set or not; the test fails without it.
    void EnterFont(u32 fontId, bool resident)
    {
        std::string problem;
        font = samplefont::Enter(treepaths::SampleDiscSources(), fontId, resident, &problem);
        ASSERT_NE(font, nullptr) << problem;
    }
    void ClearFrame() { SubGxFillEfb(0, 0, kWidth, kHeight, mBackground); }

    // The sample disc's UI font entered and installed as the player's text font (after the text drawing's
    // install, which names the game's own font); the font before it comes back at the end of the test.
    void InstallUIFont()
    {
        EnterFont(kUIFontId, false);
        mUIFont = std::make_unique<UIFontText>(font);
        mPreviousFont = JotGetTextFont();
        JotSetTextFont(mUIFont.get());
    }
    UIFontText* UIFont() const { return mUIFont.get(); }   // null before InstallUIFont

    // `draw` with the device, as the game draws screen fractions: over the whole 640 x 512 frame of the 50 Hz
    // mode (the fixture starts the graphics device alone, without the renderer that knows the mode).
    void DrawOverTheFrame(const std::function<void(ERenderDevice*)>& draw)
    {
        ECamera camera;
        const f32 frame[4] = {0.0f, 0.0f, f32(kWidth), f32(kHeight)};
        camera.SetTargetRect(frame);
        ECamera::SetCurrent(&camera);
        ERenderDevice* device = gRenderer->GetDevice(0);
        ASSERT_NE(device, nullptr);
        draw(device);
        gRenderer->ReleaseDevice(device);
        ECamera::SetCurrent(nullptr);
    }

    ERFont* font = nullptr;

    static constexpr u32 kUIFontId = 0xD4D020ECu;

private:
    u32 mBackground;
    std::unique_ptr<UIFontText> mUIFont;
    JotTextFont*                mPreviousFont = nullptr;
};
