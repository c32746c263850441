// The UI host's frame as a picture, drawn through the substitute's pixel pipeline and compared with the
// project's generator (tools/make_reference_pictures.py, "ui-frame-callbacks"): a render callback of priority
// 75 draws a red rectangle before the movie, one of priority 25 a blue one after it, so blue lies over red.
#include <gtest/gtest.h>

#include <vector>

#include "gx_pixel_space.h"
#include "heap_test_support.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/base/uiframework.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 512;

// A screen target whose drawing hook fills one rectangle.
class RectangleTarget : public UITarget {
public:
    RectangleTarget(const char* n, f32 left, f32 top, f32 right, f32 bottom, u8 r, u8 g, u8 b)
        : UITarget(n), mRect{left, top, right, bottom}, mColour{r, g, b}
    {
    }
    ~RectangleTarget() override { UnregisterAll(); }
    using UITarget::RegisterRender;
    void Render(ERenderDevice*) override
    {
        const f32 corners[4][2] = {{mRect[0], mRect[1]}, {mRect[2], mRect[1]}, {mRect[2], mRect[3]}, {mRect[0], mRect[3]}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (const auto& c : corners) {
            GXPosition3f32(c[0], c[1], 0.5f);
            GXColor4u8(mColour[0], mColour[1], mColour[2], 255);
        }
        GXEnd();
    }

private:
    f32 mRect[4];
    u8  mColour[3];
};

class UIFramePicture : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        SubResetGx();
        ASSERT_NE(GXInit(mFifo.data(), u32(mFifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        UIInstallFramework();
    }
    void TearDown() override
    {
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        SubResetGx();
        SubRasterEnable(false);
    }

    std::vector<u8> mFifo = std::vector<u8>(64 * 1024);
};

TEST_F(UIFramePicture, TheLateRenderCallbackDrawsOverTheEarlyOneAroundTheMovie)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    // The UI start-up's host over the player itself, with the root movie loaded into level 0 (the player
    // has no drawing walk yet, so the movie adds nothing to the picture).
    JotViewer* host = UIFrameworkCalls().startHost();
    host->LoadRootMovie("q7x_root", 0);
    ASSERT_EQ(host->movieLoaded, 1u);
    RectangleTarget blue("over", 280, 224, 520, 464, 0, 0, 255);
    RectangleTarget red("under", 120, 96, 360, 336, 255, 0, 0);
    ASSERT_EQ(blue.RegisterRender(25), 1u);   // registered first, drawn last
    ASSERT_EQ(red.RegisterRender(75), 1u);
    host->Render(nullptr);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("ui-frame-callbacks-efb"),
                              "ui-frame-callbacks"));
}

} // namespace
