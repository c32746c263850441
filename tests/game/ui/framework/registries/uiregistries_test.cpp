// The inline icon set and the small UI helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "resource/e_resourceset.h"
#include "resource_set_drain.h"
#include "resource_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/registries/uiinlineiconset.h"
#include "ui/framework/registries/uiregistriesinstall.h"
#include "ui/framework/registries/uitexthelpers.h"

namespace {

// Checks the inline icon set and the decimal number formatter. Each icon case runs against a
// private "shaders" resource set that stands in the global lookup, so a case decides which shaders
// are resident before it calls Init. Init then takes one reference per icon whose shader is there,
// the getters read by icon index, and Shutdown returns the references. The set is global state, so
// it has to be ended before the shaders and the resource set under it go. The formatter cases need
// none of this and run without the fixture.
class IconSetTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        mOwnSet = std::make_unique<restest::RecordingSet>();
        mOwnSet->Init("shaders");
        mShaders = mOwnSet.get();
        mShaders->GetTable().Reserve(16);   // no disc index: room for the test's shaders
        ASSERT_EQ(EGetResourceSet("shaders"), mShaders);
    }
    void TearDown() override
    {
        // The icon set goes first because it may still hold references to shaders that the next
        // line destroys. A case that has already called Shutdown loses nothing by this second
        // call.
        UIInlineIconSet::Shutdown();
        DestroyTableResources(*mShaders);
        mOwnSet->Shutdown();
    }
    // A shader resident in the set with the set's own reference.
    EResource* AddShader(u32 id)
    {
        // The test creates the shader but hands it to the set, which keeps one reference. That
        // reference is the leading 1 in the counts checked below, and TearDown destroys what is
        // left in the table.
        EResource* shader = new restest::RecordedResource();
        mShaders->AddResource(shader, id);
        return shader;
    }

    // Borrowed from mOwnSet, which owns the set; valid from SetUp until the fixture is destroyed.
    EResourceSet*                          mShaders = nullptr;
    std::unique_ptr<restest::RecordingSet> mOwnSet;
};

TEST_F(IconSetTest, TheFourteenIconsHaveTheirShadersAndMinimumSizes)
{
    struct Case {
        u32 index;
        u32 shaderId;
        f32 minSize;
    };
    const Case cases[] = {
        {0, 0x875049C1u, 28.0f}, {1, 0x1E59187Bu, 20.0f}, {5, 0xD6BE9E96u, 50.0f}, {7, 0x943CD197u, 28.0f},
        {9, 0x943CD197u, 28.0f}, {10, 0x943CD197u, 28.0f}, {12, 0x03EE081Fu, 28.0f}, {13, 0x0D35802Du, 28.0f},
    };
    // Before Init the getters must answer with neutral values, 0 and null, because no set exists
    // to be read.
    EXPECT_EQ(UIInlineIconSet::GetIconMinSize(5), 0.0f) << "without the set";
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(5), nullptr);
    UIInlineIconSet::Init();
    ASSERT_TRUE(UIInlineIconSet::Exists());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(UIInlineIconSet::GetIconShaderId(c.index), c.shaderId);
        EXPECT_EQ(UIInlineIconSet::GetIconMinSize(c.index), c.minSize);
    }
    // Valid indices run from 0 to 13, so 14 is the first one past the end.
    EXPECT_EQ(UIInlineIconSet::GetIconMinSize(14), 0.0f) << "out of range";
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(14), nullptr);
}

TEST_F(IconSetTest, InitTakesAReferenceOfEachIconAndShutdownGivesThemBack)
{
    // Every icon's shader resident but icon 3's.
    for (u32 id : {0x1E59187Bu, 0x31327DCFu, 0x81F45D63u, 0xD6BE9E96u, 0xE33BE101u, 0x0D35802Du, 0xF9E1357Cu,
                   0x03EE081Fu})
        AddShader(id);
    EResource* shared = AddShader(0x943CD197u);   // icons 7, 9 and 10
    EResource* first = AddShader(0x875049C1u);    // icon 0
    UIInlineIconSet::Init();
    // One reference belongs to the resource set and one to each of the icons 7, 9 and 10, which
    // share this shader: four in all. Icon 0 is alone with its shader, hence two.
    EXPECT_EQ(shared->GetRefCount(), 1 + 3);
    EXPECT_EQ(first->GetRefCount(), 1 + 1);
    // A second Init must not take references again, or a single Shutdown would leave the shaders'
    // counts too high.
    UIInlineIconSet::Init();
    EXPECT_EQ(shared->GetRefCount(), 1 + 3) << "made once";
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(9), shared);
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(0), first);
    EXPECT_EQ(UIInlineIconSet::GetIconTexture(3), nullptr) << "absent shader";
    EXPECT_FALSE(gResourceLoader->IsLoadPending(mShaders, 0x6021089Au)) << "not on the disc: not asked for";
    UIInlineIconSet::Shutdown();
    EXPECT_FALSE(UIInlineIconSet::Exists());
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(UIInlineIconSet::GetIconMinSize(9), 0.0f);
    UIInlineIconSet::Shutdown();   // nothing left to do
}

TEST_F(IconSetTest, TheRegistrysStartUpEntriesMakeAndEndTheSet)
{
    UIInstallRegistries();
    const UIFramework& calls = UIFrameworkCalls();
    // The install step fills a table of function pointers, and the framework reaches the icon set
    // through these two entries.
    ASSERT_NE(calls.setUpIconSet, nullptr);
    ASSERT_NE(calls.shutdownIconSet, nullptr);
    calls.setUpIconSet();
    EXPECT_TRUE(UIInlineIconSet::Exists());
    calls.shutdownIconSet();
    EXPECT_FALSE(UIInlineIconSet::Exists());
    // The table is global, so it is emptied to keep the installed entries out of later tests.
    UIFrameworkHooks() = UIFramework{};
}

TEST(UITextHelpers, NumbersAreWrittenAsDecimalUtf16)
{
    struct Case {
        s32            value;
        std::u16string text;
    };
    // The smallest value is written as a subtraction because the literal 2147483648 does not fit a
    // 32-bit int. Its text is the longest one: eleven characters and the terminator fill the
    // twelve units.
    const Case cases[] = {{-42, u"-42"}, {0, u"0"}, {7, u"7"}, {2147483647, u"2147483647"},
                          {-2147483647 - 1, u"-2147483648"}};
    for (const Case& c : cases) {
        // Four units more than the formatter may use, all preset to '#', so that a write past the
        // limit shows.
        char16_t out[kUINumberUnits + 4];
        std::fill(std::begin(out), std::end(out), u'#');
        UIFormatNumber(c.value, out);
        EXPECT_EQ(std::u16string(out), c.text);
        EXPECT_EQ(out[kUINumberUnits], u'#') << "nothing past the twelve units";
    }
    UIFormatNumber(5, nullptr);   // nothing
}

} // namespace
