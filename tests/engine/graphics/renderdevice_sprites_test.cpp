// The render device's sprite batches: the corners a sprite record becomes, the batch's room and the quads
// it hands to the draw, the texture-coordinate matrix that orients the corners, the four-value blend state
// and the particle set-up the device keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "math/e_matrix.h"
#include "renderlist_reading.h"

namespace renderdevice_sprites_test {

using namespace ERenderCmd;

u32 Word(f32 value)
{
    u32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// A sprite record: position, angle, half sizes, flip, colour words and the texture rectangle.
std::vector<u32> Sprite(const f32 (&at)[3], f32 angle, f32 halfWidth, f32 halfHeight, u32 flip,
                        const u32 (&colour)[4], const f32 (&rect)[4])
{
    // Of the first sixteen words, word 7 is the one not set below. It keeps the filler, so code
    // that came to depend on it would meet an obviously odd value instead of a harmless zero.
    std::vector<u32> s(ERenderDevice::kSpriteWords, 0xCDCDCDCDu);
    for (u32 i = 0; i < 3; ++i)
        s[i] = Word(at[i]);
    s[3] = Word(angle);
    s[4] = Word(halfWidth);
    s[5] = Word(halfHeight);
    s[6] = flip;
    for (u32 i = 0; i < 4; ++i) {
        s[8 + i] = colour[i];
        s[12 + i] = Word(rect[i]);
    }
    return s;
}

// A device that keeps what reaches the quad draw.
class QuadCatcher : public ERenderDevice {
public:
    // Takes the place of the real draw and copies the arrays, so the test can inspect them after
    // CloseSpriteBatch has returned. A vertex is four position floats, two texture coordinates and
    // four colour bytes. Sprites carry no normals and one set of coordinates, which is checked on
    // every draw.
    void DrawQuads(u32 count, const void* positions, const void* uvs, const void* colours, const void* normals,
                   u32 twoSets) override
    {
        ++draws;
        vertices = count;
        const f32* p = static_cast<const f32*>(positions);
        const f32* t = static_cast<const f32*>(uvs);
        const u8*  c = static_cast<const u8*>(colours);
        // The parameters have the same names as the members, so `this->` is needed to reach the
        // vectors.
        this->positions.assign(p, p + 4 * count);
        this->uvs.assign(t, t + 2 * count);
        this->colours.assign(c, c + 4 * count);
        EXPECT_EQ(normals, nullptr);
        EXPECT_EQ(twoSets, 0u);
    }
    u32              draws = 0;
    u32              vertices = 0;
    std::vector<f32> positions, uvs;
    std::vector<u8>  colours;
};

class SpriteDeviceTest : public heaptest::WithMainHeap {
protected:
    // The play hook is static and outlives a single test; clearing it before and after keeps a
    // hook set elsewhere from running on these lists.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        ERenderer::sPlayList = nullptr;
    }
    void TearDown() override { ERenderer::sPlayList = nullptr; }

    // Ends the recording before taking the list, then deletes it through the renderer. The check
    // covers a device that has no list to give.
    static void Finish(ERenderDevice& device)
    {
        device.EndList();
        if (ERenderList* list = device.TakeList())
            gRenderer->DeleteList(list);
    }
};

// SpriteCorners is static and works on plain arrays, so no heap or device is set up. A corner is
// the centre plus its turned offsets along the two axes. Upright, the first is (10 - 2, 20 + 1). A
// quarter turn takes the offset (-2, 1) to (-1, -2), giving (9, 18). A flip leaves the corners
// where they are and swaps both ends of the rectangle, so (0.25, 0.5) becomes (0.75, 1).
TEST(SpriteCorners, TheCornersTurnByTheAngleAlongTheAxesAndAFlipTurnsTheRectangle)
{
    const f32 pi = 3.14159265f;
    struct Case {
        const char* what;
        f32 angle;
        u32 flip;
        f32 axisX[3], axisY[3];
        f32 corners[4][3];   // from the corner that shows (uMin, vMin), around
        f32 uv[4][2];
    } cases[] = {
        {"upright", 0.0f, 0, {1, 0, 0}, {0, 1, 0},
         {{8, 21, 5}, {12, 21, 5}, {12, 19, 5}, {8, 19, 5}},
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}}},
        {"a quarter turn", pi / 2, 0, {1, 0, 0}, {0, 1, 0},
         {{9, 18, 5}, {9, 22, 5}, {11, 22, 5}, {11, 18, 5}},
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}}},
        {"flipped", 0.0f, 1, {1, 0, 0}, {0, 1, 0},
         {{8, 21, 5}, {12, 21, 5}, {12, 19, 5}, {8, 19, 5}},
         {{0.75f, 1.0f}, {0.25f, 1.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}}},
        {"x along z, y along x", 0.0f, 0, {0, 0, 1}, {1, 0, 0},
         {{11, 20, 3}, {11, 20, 7}, {9, 20, 7}, {9, 20, 3}},
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x18C and 0x174 do not fit in a byte. The expected 0x8C and 0x74 come from dropping the
        // high bits; clamping would give 0xFF for both.
        const std::vector<u32> s = Sprite({10, 20, 5}, c.angle, 2, 1, c.flip, {0x18C, 0x2A, 0x7F, 0x174},
                                          {0.25f, 0.5f, 0.75f, 1.0f});
        f32 positions[16], uvs[8];
        u8  colours[16];
        ERenderDevice::SpriteCorners(s.data(), c.axisX, c.axisY, positions, uvs, colours);
        for (u32 k = 0; k < 4; ++k) {
            // The tolerance is for the sine and cosine of the turn. The texture coordinates below
            // are compared exactly because they are copied from the rectangle, not calculated.
            for (u32 i = 0; i < 3; ++i)
                EXPECT_NEAR(positions[4 * k + i], c.corners[k][i], 1e-5f) << k << " " << i;
            EXPECT_EQ(positions[4 * k + 3], 1.0f);
            EXPECT_EQ(uvs[2 * k], c.uv[k][0]) << k;
            EXPECT_EQ(uvs[2 * k + 1], c.uv[k][1]) << k;
            // The colour words' low bytes, as the emitter wrote them.
            EXPECT_EQ(colours[4 * k], 0x8C);
            EXPECT_EQ(colours[4 * k + 1], 0x2A);
            EXPECT_EQ(colours[4 * k + 2], 0x7F);
            EXPECT_EQ(colours[4 * k + 3], 0x74);
        }
    }
}

// Follows a batch through its life: load the matrix, open with a room and a kind, write records
// into the returned memory, close with the number written. The quads reach the draw on closing.
TEST_F(SpriteDeviceTest, ABatchDrawsTheWrittenRecordsAsQuadsAlongTheTextureMatrix)
{
    QuadCatcher device;
    device.BeginList(1);
    // Element 2 is the z part of the sprite's x axis and element 4 the x part of its y axis, the
    // same axes as the last case of the corner test above.
    EMatrix4 facing{};
    facing.m[2] = 1.0f;    // x along z
    facing.m[4] = 1.0f;    // y along x
    device.LoadTextureMatrix(&facing, 1);
    // Room for three sprites, of which two are written; the count given on closing decides what is
    // drawn, so 2 x 4 = 8 vertices result.
    u32* batch = device.OpenSpriteBatch(3, 2, 0);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(device.GetSpriteBatchKind(), 2u);
    const std::vector<u32> a = Sprite({10, 20, 5}, 0, 2, 1, 0, {1, 2, 3, 4}, {0, 0, 1, 1});
    const std::vector<u32> b = Sprite({-1, 0, 0}, 0, 1, 1, 0, {5, 6, 7, 8}, {0, 0, 1, 1});
    std::memcpy(batch, a.data(), 64);
    // A record is 16 words or 64 bytes, so the second one starts at word 16.
    std::memcpy(batch + 16, b.data(), 64);

    device.CloseSpriteBatch(2);
    ASSERT_EQ(device.draws, 1u);
    ASSERT_EQ(device.vertices, 8u);
    const f32 first[4][3] = {{11, 20, 3}, {11, 20, 7}, {9, 20, 7}, {9, 20, 3}};
    for (u32 k = 0; k < 4; ++k)
        for (u32 i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(device.positions[4 * k + i], first[k][i]);
    EXPECT_FLOAT_EQ(device.positions[16 + 0], 0.0f) << "the second sprite's first corner: x - 1 + 1 along x";
    EXPECT_FLOAT_EQ(device.positions[16 + 2], -1.0f) << "and -1 along z";
    // Byte 16 is the first colour byte of vertex 4, the start of the second quad, and must hold
    // the second sprite's 5.
    EXPECT_EQ(device.colours[16], 5u);

    // Closing again, or closing a batch that was never opened, draws nothing.
    device.CloseSpriteBatch(2);
    EXPECT_EQ(device.draws, 1u);
    Finish(device);
}

TEST_F(SpriteDeviceTest, TheBatchDrawsNoMoreThanItsRoomAndRefusesWhatItCannotHold)
{
    QuadCatcher device;
    device.BeginList(1);
    u32* batch = device.OpenSpriteBatch(2, 0, 0);
    ASSERT_NE(batch, nullptr);
    for (u32 i = 0; i < 2; ++i) {
        const std::vector<u32> s = Sprite({f32(i), 0, 0}, 0, 1, 1, 0, {0, 0, 0, 0}, {0, 0, 1, 1});
        std::memcpy(batch + 16 * i, s.data(), 64);
    }
    // Seven are claimed but two fit: 2 x 4 = 8 vertices are drawn, and no memory past the batch is
    // read as records.
    device.CloseSpriteBatch(7);
    EXPECT_EQ(device.vertices, 8u) << "a count past the room is cut to it";

    // A null result has two meanings, told apart by this counter: an empty batch leaves it
    // unchanged, while one above kMaxSprites adds 1.
    const u32 dropped = device.GetDroppedCommands();
    EXPECT_EQ(device.OpenSpriteBatch(0, 0, 0), nullptr);
    EXPECT_EQ(device.GetDroppedCommands(), dropped) << "an empty batch is no failure";
    EXPECT_EQ(device.OpenSpriteBatch(ERenderDevice::kMaxSprites + 1, 0, 0), nullptr);
    EXPECT_EQ(device.GetDroppedCommands(), dropped + 1);
    Finish(device);

    QuadCatcher listless;
    EXPECT_EQ(listless.OpenSpriteBatch(4, 0, 0), nullptr) << "no list, no scratch memory";
    EXPECT_EQ(listless.GetDroppedCommands(), 1u);
    // Closing after a refused opening must be harmless, so a caller need not remember whether it
    // got memory.
    listless.CloseSpriteBatch(4);
    EXPECT_EQ(listless.draws, 0u);
}

TEST_F(SpriteDeviceTest, TheTextureMatrixIsSlotOnesAndNullLoadsTheIdentity)
{
    ERenderDevice device;
    EMatrix4 m{};
    // Sixteen different values make a swapped or missing element visible. Element 1 is 2 here and
    // 0 in the identity, which is what the slot 0 check relies on.
    for (u32 i = 0; i < 16; ++i)
        m.m[i] = f32(i + 1);
    device.LoadTextureMatrix(&m, 0);
    EXPECT_EQ(device.GetTextureMatrix().m[1], 0.0f) << "another slot leaves the sprite matrix alone";
    device.LoadTextureMatrix(&m, 1);
    EXPECT_EQ(std::memcmp(device.GetTextureMatrix().m, m.m, sizeof m.m), 0);
    device.LoadTextureMatrix(nullptr, 1);
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    EXPECT_EQ(std::memcmp(device.GetTextureMatrix().m, identity.m, sizeof identity.m), 0);
}

// The third value switches blending: 1 records an enable of bit 64, 0 a disable. The values are
// also kept on the device, so the getter shows the latest call while the list holds both commands.
TEST_F(SpriteDeviceTest, TheBlendStateSwitchesTheBlendingBitOfTheSecondStateWord)
{
    ERenderDevice device;
    device.BeginList(1);
    device.SetBlendState(1, 2, 1, 0);
    EXPECT_EQ(device.GetBlendState()[2], 1u);
    device.SetBlendState(1, 2, 0, 0);
    EXPECT_EQ(device.GetBlendState()[0], 1u);
    EXPECT_EQ(device.GetBlendState()[1], 2u);
    EXPECT_EQ(device.GetBlendState()[2], 0u);
    device.EndList();
    ERenderList* list = device.TakeList();
    ASSERT_NE(list, nullptr);
    const u8* on = listread::Find(list, kEnableStates2);
    const u8* off = listread::Find(list, kDisableStates2);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(EBE::Read32(on + 4), 64u);
    EXPECT_EQ(EBE::Read32(off + 4), ~64u) << "the disable command carries the bits it keeps";
    // Both commands lie in the list's one block, so comparing their addresses gives the order in
    // which they were recorded.
    EXPECT_LT(on, off);
    gRenderer->DeleteList(list);
}

// No list is begun: the set-up is state of the device, not a recorded command.
TEST_F(SpriteDeviceTest, TheParticleSetUpIsKeptForTheBatchesThatFollow)
{
    ERenderDevice device;
    ERenderDevice::ParticleSetup block{};
    block.size[0] = 3.0f;
    block.offset[3] = 1.0f;
    block.half = 0.5f;
    EMatrix4 m{};
    m.m[12] = 9.0f;
    device.SetupParticles(&block, &m, 0x80, 0x2000);
    EXPECT_EQ(device.GetParticleSetup().size[0], 3.0f);
    EXPECT_EQ(device.GetParticleSetup().half, 0.5f);
    EXPECT_EQ(device.GetParticleMatrix().m[12], 9.0f);
    EXPECT_EQ(device.GetParticleFlags(), 0x2000u);
    // Null arguments reset rather than keep the old values: the block becomes zeros and the matrix
    // the identity.
    device.SetupParticles(nullptr, nullptr, 0, 0);
    EXPECT_EQ(device.GetParticleSetup().size[0], 0.0f);
    EXPECT_EQ(device.GetParticleMatrix().m[0], 1.0f);
}

} // namespace renderdevice_sprites_test
