// The debug quad, recorded by the platform-neutral device into a render list and read back command by
// command.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "graphics/e_quaddebugdraw.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "sdk_memory.h"

namespace quaddebugdraw_test {

using namespace ERenderCmd;

class QuadDebugDrawTest : public heaptest::WithMainHeap {};

TEST_F(QuadDebugDrawTest, DrawsOneUntexturedBlendedStripInTheColour)
{
    ERenderDevice device;
    device.BeginList(0);
    const EVector3 quad[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    QuadDebugDraw(quad, &device, 0x40800000u);   // dark red at a quarter alpha
    device.EndList();
    ERenderList* list = device.TakeList();
    ASSERT_NE(list, nullptr);

    std::vector<const u8*> commands;
    for (const u8* at = list->mFirstBlock; at[0] != kEnd; at += UnitsOf(at[0]) * kUnitBytes)
        commands.push_back(at);
    const u8 expected[] = {kSetTexture,      kMatrixIndices, kDisableStates2, kSetBlendEquation,
                           kSetStageOption,  kBeginDrawing,  kDrawVertexStrip};
    ASSERT_EQ(commands.size(), std::size(expected));
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i][0], expected[i]) << i;
    EXPECT_EQ(EBE::Read32(commands[0] + 4), 0u) << "no texture";
    EXPECT_EQ(commands[1][4], 254u) << "slot 0 selects the identity";
    EXPECT_EQ(EBE::Read32(commands[2] + 4), ~8u);
    EXPECT_EQ(EBE::Read32(commands[3] + 4), 0x2Au) << "terms 2, 2, 2, 0 and fixed factor 0";
    EXPECT_EQ(EBE::Read32(commands[4] + 4), 0u);
    EXPECT_EQ(EBE::Read16(commands[6] + 2), 4u);
    EXPECT_EQ(list->mPrimitiveCount, 4u);

    // Vertices in the order q1, q0, q2, q3; the normal of (q3 - q0) x (q1 - q0) points down, x 127.
    const u8* vertices = static_cast<const u8*>(FromAddr32(EBE::Read32(commands[6] + 4)));
    ASSERT_NE(vertices, nullptr);
    const int order[4] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i) {
        ERenderVertex v;
        std::memcpy(&v, vertices + i * sizeof v, sizeof v);
        EXPECT_EQ(v.position[0], quad[order[i]].x) << i;
        EXPECT_EQ(v.position[1], quad[order[i]].y) << i;
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.normal[0], 0);
        EXPECT_EQ(v.normal[2], -127);
        EXPECT_EQ(v.normal[3], 0);
        EXPECT_EQ(v.uv[1], 0.0f);
        EXPECT_EQ(v.colour[0], 0x80u);   // R, G, B, A
        EXPECT_EQ(v.colour[1], 0u);
        EXPECT_EQ(v.colour[2], 0u);
        EXPECT_EQ(v.colour[3], 0x40u);
    }
    gRenderer->DeleteList(list);
}

TEST_F(QuadDebugDrawTest, NothingWithoutADeviceOrAList)
{
    const EVector3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    QuadDebugDraw(quad, nullptr, 0xFFFFFFFFu);   // must not crash

    ERenderDevice device;                        // no list: no scratch memory for the vertices
    QuadDebugDraw(quad, &device, 0x40000080u);
    EXPECT_EQ(device.mHasCommands, 0u);
    EXPECT_EQ(device.GetList(), nullptr);
}

} // namespace quaddebugdraw_test
