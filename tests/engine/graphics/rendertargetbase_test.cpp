// The render-target base: its values before Create, what Create copies and the viewport it answers.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/e_rendertarget.h"

namespace rendertargetbase_test {

// Gives the abstract render-target base empty overrides so it can be built without a graphics
// device, which leaves the base's own Init, size, flags, clear colour and rectangle code as the
// thing under test.
struct Target : ERenderTargetBase {
    void      SetClearColor(f32, f32, f32) override {}
    void      ReadPixels(void*) override {}
    int       CopyTo(ETexture*) override { return 0; }
    ETexture* GetTexture() const override { return nullptr; }
    void      Begin() override {}
    void      End() override {}
};

TEST(RenderTargetBase, ANewTargetHasNoSizeAndFormat3)
{
    Target t;
    EXPECT_EQ(t.GetWidth(), -1);
    EXPECT_EQ(t.GetHeight(), -1);
    EXPECT_EQ(t.GetFlags(), 3u);
    t.SetFlags(7);
    EXPECT_EQ(t.GetFlags(), 7u);
}

TEST(RenderTargetBase, CreateCopiesTheEightWordsAndTheViewportSpansTheSize)
{
    Target t;
    u32 words[8] = {128, 64, 2, 0, 0, 0, 9, 10};
    const f32 red = 0.5f;
    // Word 3 holds the bit pattern of a float, so the bytes are copied in; a plain assignment
    // would convert 0.5f to the integer 0.
    std::memcpy(&words[3], &red, 4);
    ASSERT_EQ(t.Init(words), 1);
    EXPECT_EQ(t.GetWidth(), 128);
    EXPECT_EQ(t.GetHeight(), 64);
    EXPECT_EQ(t.GetFlags(), 2u);
    EXPECT_FLOAT_EQ(t.GetClearColour()[0], 0.5f);
    f32 rect[4];
    t.GetRect(rect, 0);
    EXPECT_FLOAT_EQ(rect[0], 0.0f);
    EXPECT_FLOAT_EQ(rect[1], 0.0f);
    // The far edges are the last pixel rather than the size: 128 - 1 = 127 and 64 - 1 = 63.
    EXPECT_FLOAT_EQ(rect[2], 127.0f);
    EXPECT_FLOAT_EQ(rect[3], 63.0f);
    EXPECT_EQ(t.Init(nullptr), 0);
    EXPECT_EQ(t.GetWidth(), 128) << "a refused description changes nothing";
}

} // namespace rendertargetbase_test
