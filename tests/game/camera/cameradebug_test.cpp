// The lot camera's debug draws: the outlines of the cursor box and the footprint, each behind its flag of the
// shared cursor tuning, and the overlay text behind the tuning row's flag.
#include "camera_fixture.h"

#include <vector>

#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "heap_test_support.h"

namespace cameradebug_test {

// Keeps the positions of every line strip drawn.
class LineStripDevice : public ERenderDevice {
public:
    void DrawVertexListA(const void* vertices, u32 count) override
    {
        const auto* v = static_cast<const ERenderVertex*>(vertices);
        std::vector<EVector3> strip;
        for (u32 i = 0; i < count; ++i)
            strip.push_back(EVector3{v[i].position[0], v[i].position[1], v[i].position[2]});
        strips.push_back(strip);
    }
    std::vector<std::vector<EVector3>> strips;
};

// The four corners and the first again.
void ExpectLoop(const std::vector<EVector3>& strip, const EVector3* corners, const char* what)
{
    ASSERT_EQ(strip.size(), 5u) << what;
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(strip[i].x, corners[i % 4].x) << what << " " << i;
        EXPECT_FLOAT_EQ(strip[i].y, corners[i % 4].y) << what << " " << i;
        EXPECT_FLOAT_EQ(strip[i].z, corners[i % 4].z) << what << " " << i;
    }
}

TEST_F(CameraTest, TheDebugShapesOutlineTheCursorBoxAndTheFootprintEachBehindItsFlag)
{
    heaptest::GiveMainHeap();   // a device without a display list's scratch memory takes the outline from here
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    const EVector3 box[4] = {{1, 2, 0.5f}, {4, 2, 0.5f}, {4, 6, 0.5f}, {1, 6, 0.5f}};
    camera.SetCursorBox(box);
    struct Case {
        u32 boxFlag, footprintFlag;
        u32 strips;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}};
    for (const Case& c : cases) {
        CameraCursorTuning::Shared().debugCursorBox = c.boxFlag;
        CameraCursorTuning::Shared().debugFootprint = c.footprintFlag;
        LineStripDevice device;
        camera.DrawDebugShapes(&device);
        ASSERT_EQ(device.strips.size(), c.strips) << c.boxFlag << c.footprintFlag;
        if (c.boxFlag)
            ExpectLoop(device.strips[0], camera.GetCursorBox(), "cursor box");
        if (c.footprintFlag)
            ExpectLoop(device.strips.back(), camera.GetFootprint(), "footprint");
    }
    EXPECT_FLOAT_EQ(camera.GetCursorBox()[2].y, 6.0f) << "the box drawn is the one set";
}

TEST_F(CameraTest, TheDebugTextAsksForTheFontOnlyWhenTheOverlayIsOnAndDrawsNothingWithoutOne)
{
    LotCamera camera(0);
    Prepare(camera);
    LineStripDevice device;
    camera.DrawDebugText(&device);
    EXPECT_EQ(world.fontAsks, 0u) << "overlay off";
    camera.GetTuning()->debugOverlay = 1;
    camera.DrawDebugText(&device);
    EXPECT_EQ(world.fontAsks, 1u);
    EXPECT_TRUE(device.strips.empty());
}

} // namespace cameradebug_test
