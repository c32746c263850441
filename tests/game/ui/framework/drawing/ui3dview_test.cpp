// The UI 3D view: its viewport and setters, the state machine that waits for its models, the framing of the
// camera, the lights that follow the model or the view, and the custom shape that places and draws it.
#include <gtest/gtest.h>

#include <cmath>

#include "heap_test_support.h"
#include "shape_log_device.h"
#include "ui/framework/drawing/ui3dview.h"
#include "ui/framework/drawing/uishapedrawer.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/host/uishapegeometry.h"

namespace {

// A preview model that becomes ready when the test says so and counts its updates and draws.
class TestModel : public UI3DViewModel {
public:
    TestModel(f32 r, f32 x, f32 y, f32 z)
    {
        radius = r;
        position[0] = x, position[1] = y, position[2] = z;
    }
    void Update() override { ++updates; }
    void Draw(ERenderDevice*) override { ++draws; }
    bool IsValid() const override { return valid; }
    // Readiness comes from the inherited field, so a test can hold a view in its loading state and
    // release it with one assignment.
    bool IsLoading() const override { return !ready; }
    u32  updates = 0, draws = 0;
    bool valid = true;
};

class UI3DViewTest : public heaptest::WithMainHeap {
protected:
    // A view on a 640 x 528 display holding the given models, stepped until it shows them.
    UI3DView* ShownView(std::initializer_list<TestModel*> models)
    {
        view = new UI3DView(640, 528);
        for (TestModel* m : models) {
            m->ready = 1;
            m->done = 1;
            view->AddModel(m);
        }
        // Three steps are enough to bring a view with ready models from idle to shown; tests that
        // draw straight afterwards rely on that.
        for (u32 i = 0; i < 3; ++i)
            view->Update();
        return view;
    }
    void TearDown() override
    {
        delete view;
        // The lookup is static and would outlive the test: FindNamed would go on answering with
        // gNamed, a view already deleted here.
        UI3DView::SetLookup(nullptr);
        heaptest::WithMainHeap::TearDown();
    }
    UI3DView*      view = nullptr;
    ShapeLogDevice device;
};

TEST_F(UI3DViewTest, ANewViewsViewportComesFromTheScreenSize)
{
    struct Case {
        s32 width, height;
        f32 rect[4];
    };
    // In pixels both rows start at (192, 77) and end at x 574; the bottom lies 102 above the
    // screen's lower edge, at 346 of 448 and 426 of 528. So 346 / 448 gives 0.7723214 and 426 /
    // 528 gives 0.8068182.
    const Case cases[] = {
        {640, 448, {0.3f, 0.171875f, 0.896875f, 0.7723214f}},
        {640, 528, {0.3f, 0.1458333f, 0.896875f, 0.8068182f}},
    };
    for (const Case& c : cases) {
        UI3DView* v = new UI3DView(c.width, c.height);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_NEAR(v->GetRect()[i], c.rect[i], 1e-6f) << c.height << " edge " << i;
        EXPECT_EQ(v->GetLightCount(), 3u);
        EXPECT_EQ(v->GetState(), UI3DView::kIdle);
        delete v;
    }
}

TEST_F(UI3DViewTest, AnEdgeMovesOnlyWhenTheRectangleStaysNonEmpty)
{
    view = new UI3DView(640, 528);
    struct Case {
        void (UI3DView::*set)(f32);
        f32  value;
        u32  edge;
        f32  after;
    };
    // The rows share one view, so each starts from the rectangle the rows before it left. Left 0.6
    // is refused because the right edge has just moved to 0.6, and top 0.5 because the bottom is
    // then 0.5: an edge that merely meets its opposite is refused too.
    const Case cases[] = {
        {&UI3DView::SetTop, 0.9f, 1, 0.1458333f},     {&UI3DView::SetLeft, 0.9f, 0, 0.3f},
        {&UI3DView::SetRight, 0.6f, 2, 0.6f},         {&UI3DView::SetLeft, 0.6f, 0, 0.3f},
        {&UI3DView::SetLeft, 0.5f, 0, 0.5f},          {&UI3DView::SetBottom, 0.1458333f, 3, 0.8068182f},
        {&UI3DView::SetBottom, 0.5f, 3, 0.5f},        {&UI3DView::SetTop, 0.5f, 1, 0.1458333f},
    };
    for (const Case& c : cases) {
        (view->*c.set)(c.value);
        EXPECT_NEAR(view->GetRect()[c.edge], c.after, 1e-6f) << "edge " << c.edge << " to " << c.value;
    }
}

TEST_F(UI3DViewTest, OneModelIsFramedFromTheOffsetDirectionAtTheSphereDistance)
{
    ShownView({new TestModel(0.8f, 0, 0, 0)});
    ASSERT_EQ(view->GetState(), UI3DView::kShown);
    EXPECT_FLOAT_EQ(view->GetRadius(), 0.8f);
    view->Draw(&device);
    const UI3DView::Framing& f = view->GetFraming();
    const f32 d = 2.4535853f;
    const f32 eye[3] = {-2.0f / 3.0f * d, -2.0f / 3.0f * d, 1.0f / 3.0f * d};
    for (u32 i = 0; i < 3; ++i)
        EXPECT_NEAR(f.eye[i], eye[i], 1e-5f) << i;
    EXPECT_NEAR(f.distance, d, 1e-5f);
    // The near and far planes lie 0.88 either side of the distance, 1.1 times the radius of 0.8,
    // so the sphere fits between them with a margin.
    EXPECT_NEAR(f.nearZ, 1.5735853f, 1e-5f);
    EXPECT_NEAR(f.farZ, 3.3335853f, 1e-5f);
    EXPECT_NEAR(f.fieldOfView, 45.375f, 1e-5f);
    // The aspect is that of the viewport in pixels, not of the screen: (574 - 192) / (426 - 77) =
    // 382 / 349.
    EXPECT_NEAR(f.aspect, 1.0945559f, 1e-5f);
    EXPECT_EQ(device.Only({"lights"}), (std::vector<std::string>{"lights 3"}));
    EXPECT_EQ(view->FirstModel()->next, nullptr);
    EXPECT_EQ(static_cast<TestModel*>(view->FirstModel())->draws, 1u);
}

TEST_F(UI3DViewTest, TwoModelsWidenTheFramedRadius)
{
    ShownView({new TestModel(0.5f, 1, 0, 0), new TestModel(0.5f, -1, 0, 0)});
    // Loading takes the largest single radius; the spread of the models enters in Draw, so the
    // same getter answers differently before and after it.
    EXPECT_FLOAT_EQ(view->GetRadius(), 0.5f) << "after loading: the largest model";
    view->Draw(&device);
    // Each sphere reaches 1.5 from the midpoint, 1 to its centre plus 0.5; the framed radius is a
    // little less than that, yet well above 0.5.
    EXPECT_NEAR(view->GetRadius(), 1.3875f, 1e-6f);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_NEAR(view->GetFraming().centre[i], 0.0f, 1e-6f);
}

TEST_F(UI3DViewTest, ALightFollowingTheViewKeepsItsAngleToTheSightWhileAFixedOneTurnsWithTheModel)
{
    TestModel* model = new TestModel(0.8f, 0, 0, 0);
    ShownView({model});
    const f32 fixed[3] = {1, 0, 0}, angles[3] = {0, 0, 0.5f};
    view->SetLightDirection(fixed, 0, 0);
    view->SetLightDirection(angles, 1, 1);
    // Measures the angle between the line from eye to centre and the light as drawn. The sight
    // alone is divided by its length, so the result holds only while drawn directions have unit
    // length.
    auto sightAngle = [&](u32 light) {
        const UI3DView::Framing& f = view->GetFraming();
        f32 s[3] = {f.centre[0] - f.eye[0], f.centre[1] - f.eye[1], f.centre[2] - f.eye[2]};
        const f32 n = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        const f32* d = view->GetDrawnLightDirection(light);
        return std::acos((s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) / n);
    };
    view->Draw(&device);
    const f32 before = sightAngle(1);
    // The angles are stored normalised, (0, 0, 1): the sight turned one radian about z, not half of one.
    EXPECT_NEAR(before, std::acos(8.0f / 9.0f * std::cos(1.0f) + 1.0f / 9.0f), 1e-5f);
    const f32 fixedBefore[3] = {view->GetDrawnLightDirection(0)[0], view->GetDrawnLightDirection(0)[1],
                                view->GetDrawnLightDirection(0)[2]};
    EXPECT_NEAR(fixedBefore[0], 1.0f, 1e-6f);
    model->rotation[2] = 1.0f;   // a turn about the up axis
    view->Draw(&device);
    EXPECT_NEAR(sightAngle(1), before, 1e-5f) << "follow 1 turns with the sight";
    EXPECT_NEAR(view->GetDrawnLightDirection(0)[0], std::cos(1.0f), 1e-5f) << "follow 0 turns with the model";
    EXPECT_NEAR(view->GetDrawnLightDirection(0)[1], std::sin(1.0f), 1e-5f);
}

TEST_F(UI3DViewTest, ZeroVectorsStayZeroAndLightsAboveThreeAreIgnored)
{
    TestModel* model = new TestModel(0.8f, 0, 0, 0);
    ShownView({model});
    const f32 zero[3] = {0, 0, 0};
    // Setting light 3, the largest index accepted, raises the count from three to four; indices 4
    // and 7 leave the count alone.
    view->SetLightDirection(zero, 0, 3);
    view->SetLightDirection(zero, 0, 4);
    view->SetLightColour(7, 1, 1, 1);
    EXPECT_EQ(view->GetLightCount(), 4u);
    // A zero offset has no direction, and dividing it by its length would give NaN; the eye falls
    // on the centre instead, here the origin.
    view->SetViewOffset(0, 0, 0);
    view->Draw(&device);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FALSE(std::isnan(view->GetDrawnLightDirection(3)[i]));
        EXPECT_EQ(view->GetDrawnLightDirection(3)[i], 0.0f);
        EXPECT_FALSE(std::isnan(view->GetFraming().eye[i]));
        EXPECT_FLOAT_EQ(view->GetFraming().eye[i], 0.0f) << "the eye stays at the centre";
    }
}

TEST_F(UI3DViewTest, AViewWhoseModelsNeverBecomeReadyIsNeverDrawn)
{
    view = new UI3DView(640, 528);
    TestModel* ready = new TestModel(0.5f, 0, 0, 0);
    TestModel* loading = new TestModel(0.7f, 0, 0, 0);
    ready->ready = 1;
    // The order matters for the radius: the ready model stands before the loading one, and the
    // view's measuring stops at the first model not ready, so 0.7 is not counted yet.
    view->AddModel(ready);
    view->AddModel(loading);
    for (u32 i = 0; i < 20; ++i) {
        view->Update();
        view->Draw(&device);
    }
    EXPECT_EQ(view->GetState(), UI3DView::kLoading);
    EXPECT_FLOAT_EQ(view->GetRadius(), 0.5f) << "the ready models before the first not ready";
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(ready->draws + loading->draws, 0u);
    // Waiting for one model does not stop the view from updating the one that is ready.
    EXPECT_EQ(ready->updates, 20u);

    loading->ready = 1;
    view->Update();
    EXPECT_EQ(view->GetState(), UI3DView::kShown);
    EXPECT_EQ(ready->start + loading->start, 2u);
    EXPECT_FLOAT_EQ(view->GetRadius(), 0.7f);
    view->SetHidden(1);
    view->Draw(&device);
    EXPECT_TRUE(device.log.empty()) << "hidden";
    view->SetHidden(0);
    view->Draw(&device);
    EXPECT_EQ(loading->draws, 1u);
}

TEST_F(UI3DViewTest, AllVisibleDropsForAnInvalidModel)
{
    TestModel* model = new TestModel(0.5f, 0, 0, 0);
    ShownView({model});
    EXPECT_EQ(view->AllVisible(), 1u);
    model->valid = false;
    view->Update();
    EXPECT_EQ(view->AllVisible(), 0u);
    view->Finish();
    view->Update();
    EXPECT_EQ(view->IsShown(), 0u);
}

UI3DView* gNamed = nullptr;
// The drawer looks views up by the last part of the path, so "_level0/cak/0CAK_preview" arrives
// here as "0CAK_preview".
UI3DView* FindNamed(const char* name) { return std::string(name) == "0CAK_preview" ? gNamed : nullptr; }

TEST_F(UI3DViewTest, AViewShapeGivesItsRectangleTopFirstAndDrawsIt)
{
    ShownView({new TestModel(0.8f, 0, 0, 0)});
    gNamed = view;
    UI3DView::SetLookup(FindNamed);
    UIShapeDrawer drawer;
    drawer.SetDevice(&device);
    drawer.SetScreen(1.0f, 528.0f / 448.0f, 640.0f, 528.0f);
    // A rectangle below the old bottom: the top is refused (at or below the old bottom) before the bottom moves.
    std::vector<f32> square = {64, 380, 192, 380, 192, 440, 192, 440, 64, 440, 64, 380};
    UIShapeItem item{};
    item.kind = UIShapeItem::kSolid;
    item.count = 2;
    item.vertices = square.data();
    item.vertexFloats = 12;
    UIShapeRecord shape{0, 1, &item};
    drawer.DrawCustomShape("CCR3D", "_level0/cak/0CAK_preview", &shape);
    // Left and right are 64 / 640 and 192 / 640, bottom 440 / 448; the top keeps the old 77 / 528.
    // Right 0.3 equals the old left edge, so it is accepted only because left has already moved to
    // 0.1.
    const f32 rect[4] = {0.1f, 0.1458333f, 0.3f, 440.0f / 448.0f};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_NEAR(view->GetRect()[i], rect[i], 1e-6f) << i;
    EXPECT_EQ(device.Only({"lights"}).size(), 1u) << "drawn";
    // The bottom is now 440 / 448, so the same top of 380 / 448, about 0.848, leaves a rectangle
    // that is not empty and is accepted.
    drawer.DrawCustomShape("CCR3D", "_level0/cak/0CAK_preview", &shape);
    EXPECT_NEAR(view->GetRect()[1], 380.0f / 448.0f, 1e-6f) << "the next frame takes the top";
}

// The registry's viewport gets a view showing its subject, stepped from the registry and found by the shape.
UI3DViewModel* ReadyModel(const UI3DView::Description& description)
{
    TestModel* model = new TestModel(0.8f, 0, 0, 0);
    // Only the key given to Register makes a ready model, so a view that reaches its shown state
    // proves the key came through.
    model->ready = description.key == 42;
    model->done = 1;
    return model;
}

TEST_F(UI3DViewTest, ARegisteredViewIsMadeSteppedAndDrawnByName)
{
    UIInstallShapeDrawing();
    // The factory must be in place before Register, which makes the view and its model at once:
    // both are checked below before any step.
    UI3DView::SetModelFactory(ReadyModel);
    UI3DViewRegistry* registry = UI3DViewRegistry::Get();
    ASSERT_EQ(registry->Register("0CAK_preview", 5, 42, 6, "Test", 0), 1u);
    UIViewportCamera* viewport = registry->GetViewport("0CAK_preview");
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(viewport->view, nullptr);
    EXPECT_EQ(UI3DView::Find("0CAK_preview"), viewport->view);
    ASSERT_NE(viewport->view->FirstModel(), nullptr);
    EXPECT_EQ(viewport->view->FirstModel()->key, 42u);
    EXPECT_EQ(viewport->view->FirstModel()->idB, 6u);
    for (u32 i = 0; i < 3; ++i)
        registry->Update();
    EXPECT_EQ(viewport->view->GetState(), UI3DView::kShown);

    UIShapeDrawer& drawer = UIShapeDrawer::Get();
    std::vector<f32> square = {192, 77, 574, 77, 574, 346, 574, 346, 192, 346, 192, 77};
    UIShapeItem item{};
    item.kind = UIShapeItem::kSolid;
    item.count = 2;
    item.vertices = square.data();
    item.vertexFloats = 12;
    UIShapeRecord shape{0, 1, &item};
    drawer.SetDevice(&device);
    drawer.SetScreen(1, 1, 640, 448);
    drawer.ResetTransforms();
    drawer.DrawCustomShape("CCR3D", "_level0/0CAK_preview", &shape);
    EXPECT_EQ(device.Only({"lights"}).size(), 1u);
    EXPECT_EQ(static_cast<TestModel*>(viewport->view->FirstModel())->draws, 1u);

    EXPECT_EQ(registry->Unregister("0CAK_preview"), 1u);
    EXPECT_EQ(UI3DView::Find("0CAK_preview"), nullptr);
    // The factory, the drawing, the hooks and the lists are shared by the whole program, so what
    // is left here would reach the tests that run later.
    UI3DView::SetModelFactory(nullptr);
    UIRemoveShapeDrawing();
    UI3DViewRegistry::SetViewHooks(UI3DViewHooks{});
    UIDeleteLists();
    UIDeleteLocalizableHandlers();
}

}   // namespace
