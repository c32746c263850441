#include <gtest/gtest.h>

#include <cstring>

#include "graphics/e_quaddebugdraw.h"
#include "graphics/e_renderdevice.h"

namespace {

struct Vertex {
    f32 position[4];
    s32 normal[4];
    f32 zeros[4];
    u32 colour[4];
};

Vertex VertexAt(const ERenderDevice& device, int i)
{
    Vertex v;
    std::memcpy(&v, device.GetPrimitiveVertices().data() + i * ERenderDevice::kPrimitiveVertexBytes, sizeof v);
    return v;
}

TEST(QuadDebugDraw, DrawsOneUntexturedBlendedPrimitiveInTheColour)
{
    ERenderDevice device;
    const EVector3 quad[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    QuadDebugDraw(quad, &device, 0x40800000u);   // dark red at a quarter alpha

    using Op = ERenderDeviceCall;
    const Op::Op expected[] = {Op::kSetStageTexture, Op::kSetStateIndex, Op::kClearStateBits, Op::kSetBlend,
                               Op::kSetStageByte, Op::kDrawPrimitive};
    const auto& calls = device.GetCalls();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].op, expected[i]) << i;
    EXPECT_EQ(calls[0].object, nullptr);
    EXPECT_EQ(calls[1].value, 254u);
    EXPECT_EQ(calls[2].value, 8u);
    EXPECT_EQ(calls[3].value, 0x2Au);          // modes 2, 2, 2, 0 and threshold 0
    EXPECT_EQ(calls[3].number, 0.0f);
    EXPECT_EQ(calls[4].value, 0u);
    EXPECT_EQ(calls[5].value, 4u);
    EXPECT_EQ(device.GetVerticesDrawn(), 4u);

    // Vertices in the order q1, q0, q2, q3; the normal of (q3 - q0) x (q1 - q0) points down, x 127.
    const int order[4] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const Vertex v = VertexAt(device, i);
        EXPECT_EQ(v.position[0], quad[order[i]].x) << i;
        EXPECT_EQ(v.position[1], quad[order[i]].y) << i;
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.normal[0], 0);
        EXPECT_EQ(v.normal[2], -127);
        EXPECT_EQ(v.normal[3], 0);
        EXPECT_EQ(v.zeros[1], 0.0f);
        EXPECT_EQ(v.colour[0], 0x80u);   // R, G, B, A
        EXPECT_EQ(v.colour[1], 0u);
        EXPECT_EQ(v.colour[2], 0u);
        EXPECT_EQ(v.colour[3], 0x40u);
    }
}

TEST(QuadDebugDraw, NothingWithoutADeviceOrScratchMemory)
{
    const EVector3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    QuadDebugDraw(quad, nullptr, 0xFFFFFFFFu);   // must not crash

    ERenderDevice device;
    device.SetScratchLimit(319);                 // four vertices need 320 bytes
    QuadDebugDraw(quad, &device, 0x40000080u);
    EXPECT_TRUE(device.GetCalls().empty());
    EXPECT_EQ(device.GetVerticesDrawn(), 0u);
}

} // namespace
