// The 3D-view and render-callback registries: their pools, names registered again, group removal (also when
// a target goes), the callbacks' answers and the views' set-up and frame steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/e_renderdevice.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uitarget.h"

namespace {

// A screen's drawing hook: records what it was handed and answers its own address.
struct Drawer {
    // Answers the drawer's own address, so the result of Invoke tells which drawer was reached.
    void* Draw(ERenderDevice* device, const UIRenderCallbackBlock* block)
    {
        devices.push_back(device);
        blocks.push_back(block);
        return this;
    }
    // Only the pointers are kept, to be compared by address; the device and the block are not
    // read.
    std::vector<ERenderDevice*>                devices;
    std::vector<const UIRenderCallbackBlock*> blocks;
};

// Allocates a delegate for Register, and the tests never delete it, not even after a refusal. The
// drawer itself is only pointed at, so it has to live as long as it may be invoked.
UIDelegate* DrawerDelegate(Drawer* drawer)
{
    UIDelegate* delegate = new UIDelegate();
    delegate->Bind(drawer, &Drawer::Draw);
    return delegate;
}

class RegistriesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both registries outlast a single test and keep what was registered. Every group name
        // used in this file has to stand in this list, otherwise its entries would leak into the
        // next test and take up places in the pools.
        for (const char* group : {"EYE", "CRD", "T0", "T1"}) {
            UIRenderCallbackRegistry::Get()->UnregisterGroup(group);
            UI3DViewRegistry::Get()->UnregisterGroup(group);
        }
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
    }
};

TEST_F(RegistriesTest, RenderCallbacksAreInvokedByShapeName)
{
    UIRenderCallbackRegistry* registry = UIRenderCallbackRegistry::Get();
    EXPECT_EQ(UIRenderCallbackRegistry::Get(), registry) << "one registry";
    Drawer eye, credits;
    EXPECT_EQ(registry->Register("EYE_renderCallback", DrawerDelegate(&eye), "EYE"), 1u);
    EXPECT_EQ(registry->Register("0CRD_credits_box", DrawerDelegate(&credits), "CRD"), 1u);
    // The group does not matter for the clash: "CRD" cannot take a name that "EYE" holds. The call
    // to Invoke below confirms that the first drawer stays bound.
    EXPECT_EQ(registry->Register("EYE_renderCallback", DrawerDelegate(&credits), "CRD"), 0u)
        << "the name is taken: the copy is deleted";
    const f32 corner[3] = {1, 2, 3};
    // One corner serves for all four fields because the test only checks that the block's address
    // arrives unchanged.
    const UIRenderCallbackBlock block = {corner, corner, corner, corner};
    ERenderDevice  drawn;
    ERenderDevice* device = &drawn;
    EXPECT_EQ(registry->Invoke(device, "EYE_renderCallback", &block), &eye);
    EXPECT_EQ(eye.devices, std::vector<ERenderDevice*>{device});
    EXPECT_EQ(eye.blocks, std::vector<const UIRenderCallbackBlock*>{&block});
    EXPECT_TRUE(credits.devices.empty());
    // An unknown name and a null name both answer null and call no drawer.
    EXPECT_EQ(registry->Invoke(device, "nobody", &block), nullptr);
    EXPECT_EQ(registry->Invoke(device, nullptr, &block), nullptr);
}

TEST_F(RegistriesTest, ThePoolsHold32CallbacksAnd16Views)
{
    Drawer drawer;
    std::vector<std::string> names;
    // Forty names are more than either pool can hold, so both have to refuse some.
    for (u32 i = 0; i < 40; ++i)
        names.push_back("shape" + std::to_string(i));
    UIRenderCallbackRegistry* callbacks = UIRenderCallbackRegistry::Get();
    UI3DViewRegistry*         views = UI3DViewRegistry::Get();
    u32 registered = 0, viewsRegistered = 0;
    for (const std::string& name : names) {
        // Register answers 1 or 0, so the sums count the accepted entries: 32 of 40 callbacks and
        // 16 of 40 views. Both registries take the same names, as each has its own.
        registered += callbacks->Register(name.c_str(), DrawerDelegate(&drawer), "T0");
        viewsRegistered += views->Register(name.c_str(), 1, 2, 3, "T0", 0);
    }
    EXPECT_EQ(registered, 32u);
    EXPECT_EQ(viewsRegistered, 16u);
    // Here the result is the number of entries removed, not just a yes or no.
    EXPECT_EQ(callbacks->UnregisterGroup("T0"), 32u);
    EXPECT_EQ(views->UnregisterGroup("T0"), 16u);
    EXPECT_EQ(callbacks->Register("again", DrawerDelegate(&drawer), "T0"), 1u) << "the nodes come back";
}

TEST_F(RegistriesTest, AViewRegisteredAgainWithItsSubjectKeepsItsViewport)
{
    UI3DViewRegistry* views = UI3DViewRegistry::Get();
    ASSERT_EQ(views->Register("0CAK_preview", 7, 8, 9, "T0", 1), 1u);
    // The pointer is kept to find out later whether the same viewport is still in use.
    UIViewportCamera* view = views->GetViewport("0CAK_preview");
    ASSERT_NE(view, nullptr);
    // The viewport has to lie at an address that is a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view) % 16, 0u);
    // The three numbers given to Register form the subject, and the last argument becomes the
    // content, checked further down.
    EXPECT_EQ((std::vector<u32>{view->subject[0], view->subject[1], view->subject[2]}), (std::vector<u32>{7, 8, 9}));
    EXPECT_EQ(view->orientation[2][2], -0.05235988f);
    EXPECT_EQ(view->orientation[0][0], 0.0f);
    EXPECT_EQ((std::vector<f32>{view->firstPair[0], view->firstPair[1], view->secondPair[0], view->secondPair[1]}),
              (std::vector<f32>{0.4f, 0.4f, 0.6f, 0.6f}));
    EXPECT_EQ((std::vector<f32>{view->placement[0], view->placement[1], view->placement[2], view->placement[3]}),
              (std::vector<f32>{0.0f, 0.95f, 0.99f, 0.99f}));
    EXPECT_EQ(view->light[1], 0.25f);
    EXPECT_EQ(view->content, 1u);

    EXPECT_EQ(views->Register("0CAK_preview", 7, 8, 9, "T0", 2), 1u);
    EXPECT_EQ(views->GetViewport("0CAK_preview"), view) << "same subject: same viewport";
    // Content is not part of the comparison: it is updated in place, from 1 to 2, and the viewport
    // stays.
    EXPECT_EQ(view->content, 2u);
    // One differing number, 10 instead of 9, is enough to make another subject. The test does not
    // use the old pointer after this call.
    EXPECT_EQ(views->Register("0CAK_preview", 7, 8, 10, "T0", 2), 1u);
    UIViewportCamera* other = views->GetViewport("0CAK_preview");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->subject[2], 10u) << "another subject: a new view";
    // The new view replaces the old one under the name; it is not added beside it.
    EXPECT_EQ(views->Count(), 1u);
    EXPECT_EQ(views->Unregister("0CAK_preview"), 1u);
    EXPECT_EQ(views->GetViewport("0CAK_preview"), nullptr);
    EXPECT_EQ(views->Unregister("0CAK_preview"), 0u);
}

TEST_F(RegistriesTest, EveryViewStepsOnceAFrameFromTheUpdateList)
{
    UI3DViewRegistry* views = UI3DViewRegistry::Get();
    views->Register("a", 1, 0, 0, "T0", 0);
    views->Register("b", 2, 0, 0, "T0", 0);
    // Both halves of a frame are run, so a step registered on each side of the movie would show as
    // 2 instead of 1.
    UIUpdateCallbacks()->CallHigh();   // priority 75: before the movie
    UIUpdateCallbacks()->CallLow();
    EXPECT_EQ(views->GetViewport("a")->updates, 1u);
    EXPECT_EQ(views->GetViewport("b")->updates, 1u);

    // The UI's lists go with its shutdown; the registry steps from the next ones.
    UIDeleteLists();
    // Fetching the registry again enters its step into the new update list. The views themselves
    // were not touched by the deletion, so the count goes on from 1 to 2.
    UI3DViewRegistry::Get();
    UIUpdateCallbacks()->CallHigh();
    EXPECT_EQ(views->GetViewport("a")->updates, 2u);
}

// A target's views and callbacks go with it, and only those.
class Panel : public UITarget {
public:
    // The base constructor has already fetched the registries and stored the name, so the body can
    // use them. The target's name serves as the group for both entries, and that ties them to the
    // target.
    explicit Panel(const char* targetName) : UITarget(targetName)
    {
        // Only "T0" and "T1" are expected: any other name would ask for the entries of "T1".
        const bool first = std::string(targetName) == "T0";
        renderCallbackRegistry->Register(first ? "T0_box" : "T1_box", DrawerDelegate(&drawer), name);
        viewRegistry->Register(first ? "T0_view" : "T1_view", 1, 2, 3, name, 0);
    }
    Drawer drawer;
};

TEST_F(RegistriesTest, ATargetsGroupGoesWithTheTarget)
{
    auto first = std::make_unique<Panel>("T0");
    auto second = std::make_unique<Panel>("T1");
    UIRenderCallbackRegistry* callbacks = UIRenderCallbackRegistry::Get();
    UI3DViewRegistry*         views = UI3DViewRegistry::Get();
    ASSERT_TRUE(callbacks->Contains("T0_box") && callbacks->Contains("T1_box"));
    ASSERT_TRUE(views->Contains("T0_view") && views->Contains("T1_view"));
    // Panel withdraws nothing itself, so the removal has to come from the UITarget destructor,
    // which goes by group and leaves the entries of "T1" alone.
    first.reset();
    EXPECT_FALSE(callbacks->Contains("T0_box"));
    EXPECT_FALSE(views->Contains("T0_view"));
    EXPECT_TRUE(callbacks->Contains("T1_box"));
    EXPECT_TRUE(views->Contains("T1_view"));
}

} // namespace
