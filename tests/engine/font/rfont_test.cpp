// The font's state: size selection, the text scales, page shaders and page binding.
#include "font_test_support.h"

namespace fonttest {
namespace rfont_test {

class FontSizeTest : public FontTest {
protected:
    // Sizes go in exactly in the vector's order. Selection depends on that order, so the caller's
    // list must not be sorted on the way.
    void AddSizes(const std::vector<s32>& pixels)
    {
        for (s32 p : pixels) {
            SizeSpec spec;
            spec.pixelSize = p;
            font->GetData().AddSize(MakeSize(spec));
        }
    }
};

TEST_F(FontSizeTest, TheChosenSizeDependsOnTheRequestAndTheListOrder)
{
    // The first size in the list is taken however far off it is, so 40 stays for a request of 14
    // in the second row. The limit of twice the request applies to later sizes: 30 is over 28 and
    // cannot replace 11.
    struct Case {
        std::vector<s32> sizes;
        f32              request;
        s32              chosen;
    } cases[] = {
        {{12, 16, 24}, 14.0f, 16},   // 12 first, 16 replaces it (at most twice 14), 24 does not
        {{40, 12}, 14.0f, 40},       // a smaller size never replaces a larger one
        {{12, 40}, 14.0f, 12},       // 40 is more than twice 14
        {{12, 16, 24}, 24.0f, 24},   // an exact size, wherever it stands
        {{24, 16, 12}, 16.0f, 16},
        {{10, 11, 30}, 14.0f, 11},   // a closer smaller size replaces a farther one
        {{30, 20}, 14.0f, 20},       // a closer larger size replaces a farther one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sizes) + " for " + std::to_string(c.request));
        // Without this the sizes of the row before would still take part in the choice.
        font->GetData().Empty();
        AddSizes(c.sizes);
        font->SetSize(1, c.request, 1.0f);
        ASSERT_NE(font->GetCurrentSize(), nullptr);
        EXPECT_EQ(font->GetCurrentSize()->pixelSize, c.chosen);
        // The request is kept as asked, not rounded to the size found: 14 stays 14 although 16 is
        // chosen.
        EXPECT_EQ(font->GetRequestedSize(), c.request);
    }
}

TEST_F(FontSizeTest, PickZeroOnlyChangesTheRequestAndSpacing)
{
    AddSizes({12, 24});
    font->SetSize(1, 24.0f, 1.0f);
    EFontSize* chosen = font->GetCurrentSize();
    ASSERT_EQ(chosen->pixelSize, 24);
    // 12 is an exact match in the list, so a call that did pick would move away from 24. With 0 as
    // the first argument it stays.
    font->SetSize(0, 12.0f, 3.0f);
    EXPECT_EQ(font->GetCurrentSize(), chosen);
    EXPECT_EQ(font->GetRequestedSize(), 12.0f);
    EXPECT_EQ(font->GetSpacingScale(), 3.0f);

    font->GetData().Empty();
    font->SetSize(1, 12.0f, 1.0f);
    EXPECT_EQ(font->GetCurrentSize(), nullptr) << "a font without sizes has no current size";
}

TEST_F(FontSizeTest, TheTextScalesScaleTheRequestAndTheSpacing)
{
    AddSizes({12});
    struct Case {
        f32 first, second;
        f32 requested, spacing;
    } cases[] = {
        {1.0f, 1.0f, 10.0f, 2.0f},
        {2.0f, 1.0f, 20.0f, 4.0f},
        {2.0f, 4.0f, 20.0f, 1.0f},
        {2.0f, 0.0f, 20.0f, 2.0f},   // no second scale: the spacing is left alone
    };
    // The request is multiplied by the first scale alone. The spacing is multiplied by the first
    // and divided by the second: 2 * 2 / 4 = 1 in the third row. With a second scale of 0 neither
    // step is done, so the spacing stays 2 and not 4.
    for (const Case& c : cases) {
        ERFont::sTextScale = c.first;
        ERFont::sSecondTextScale = c.second;
        font->SetSize(0, 10.0f, 2.0f);
        EXPECT_EQ(font->GetRequestedSize(), c.requested);
        EXPECT_EQ(font->GetSpacingScale(), c.spacing);
    }
}

TEST_F(FontTest, PreparingLoadsThePageShadersAndReleasingGivesThemBack)
{
    ERShader* shader = AddShader(0x51);
    SizeSpec spec;
    spec.pages = {{0x51}, {0}};
    EFontSize* size = MakeSize(spec);
    font->GetData().AddSize(size);
    font->SetSize(1, 16.0f, 1.0f);
    // The count is compared with this starting value, because the shader may already have other
    // holders.
    const u16 before = shader->GetRefCount();

    font->Prepare();
    // Binding a page here gives the next Prepare something to reset; page -1 below means that no
    // page is bound.
    EXPECT_TRUE(font->BindPage(&device, 0));
    font->Prepare();
    EXPECT_EQ(size->GetPage(0)->shader, shader);
    EXPECT_EQ(size->GetPage(1)->shader, nullptr) << "id 0 names no shader";
    EXPECT_EQ(shader->GetRefCount(), before + 1);
    EXPECT_EQ(font->GetBoundPage(), -1);

    font->Prepare();
    EXPECT_EQ(shader->GetRefCount(), before + 1) << "a page with its shader does not ask again";

    // Releasing clears the pointer but keeps the id, which is what lets the later Prepare find the
    // shader again.
    font->ReleasePageShaders();
    EXPECT_EQ(size->GetPage(0)->shader, nullptr);
    EXPECT_EQ(size->GetPage(0)->shaderId, 0x51u);
    EXPECT_EQ(shader->GetRefCount(), before);

    font->Prepare();
    EXPECT_EQ(shader->GetRefCount(), before + 1);
    font->Release();
    // Release has deleted the old font, so the member gets a new one and does not keep a dangling
    // pointer.
    font = new ERFont();
    EXPECT_EQ(shader->GetRefCount(), before) << "deleting the font gives its page shaders back";
}

// A device whose pass state also changes the depth mode, as the console's pass does.
class DepthChangingDevice : public RecordingRenderDevice {
public:
    // The base call comes first, so the pass state is recorded ahead of the depth change. The
    // values 0, 7, 0 differ from the test's 1, 4, 1 in all three places, so a restore that forgets
    // one of them is noticed.
    void SetPassState(const EShaderPass* pass, u32 index) override
    {
        RecordingRenderDevice::SetPassState(pass, index);
        SetDepthState(0, 7, 0);
    }
};

TEST_F(FontTest, BindingAppliesAPageOnceAndKeepsTheDepthMode)
{
    SizeSpec spec;
    spec.pages = {{0x51}, {0x52}};
    EFontSize* size = Build(spec);
    DepthChangingDevice depth;
    depth.SetDepthState(1, 4, 1);
    // Drops the set-up call, so that the indices below count from the start of the binding.
    depth.ClearCalls();

    EXPECT_TRUE(font->BindPage(&depth, 1));
    EXPECT_EQ(font->GetBoundPage(), 1);
    ASSERT_EQ(depth.GetCalls().size(), 4u);   // stage texture, pass state, its depth mode, the restore
    EXPECT_EQ(depth.GetCalls()[1].object, PageState(size, 1));
    EXPECT_EQ(depth.GetCalls()[3].op, RecordedCall::kSetDepthState);
    EXPECT_EQ(depth.GetDepthEnable(), 1);
    EXPECT_EQ(depth.GetDepthFunction(), 4);
    EXPECT_EQ(depth.GetDepthWriteDisable(), 1);

    depth.ClearCalls();
    EXPECT_TRUE(font->BindPage(&depth, 1));
    EXPECT_TRUE(depth.GetCalls().empty()) << "the bound page is not applied again";

    EXPECT_TRUE(font->BindPage(&depth, 0));
    EXPECT_EQ(font->GetBoundPage(), 0);
    ASSERT_GE(depth.GetCalls().size(), 2u);
    EXPECT_EQ(depth.GetCalls()[1].object, PageState(size, 0));
}

TEST_F(FontTest, APageWithoutItsShaderIsNotBound)
{
    SizeSpec spec;
    spec.pages = {{0x51}, {0}};
    Build(spec);
    // Page 1 exists but has no shader, and page 5 is past the two pages of the size. Both are
    // refused before the device gets a call, and the bound page stays at -1.
    EXPECT_FALSE(font->BindPage(&device, 1));
    EXPECT_FALSE(font->BindPage(&device, 5));
    EXPECT_EQ(font->GetBoundPage(), -1);
    EXPECT_TRUE(device.GetCalls().empty());
}

} // namespace fonttest

} // namespace rfont_test
