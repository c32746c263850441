// The platform-neutral recorder: commands written into render lists made by the renderer, read back unit by
// unit with the byte order named.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "math/e_matrix.h"
#include "renderlist_reading.h"
#include "sdk_memory.h"

namespace renderdevice_test {

using namespace ERenderCmd;

using listread::Find;
using listread::Opcodes;

size_t Count(const std::vector<u8>& ops, u8 op) { return size_t(std::count(ops.begin(), ops.end(), op)); }

// Gives each test a renderer, which makes and deletes the lists, and starts it without a play
// hook. Tests that watch submitted lists install their own.
class RecorderTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        ERenderer::sPlayList = nullptr;
    }
    void TearDown() override { ERenderer::sPlayList = nullptr; }

    // Ends the device's list and takes it.
    ERenderList* Finish(ERenderDevice& device)
    {
        // The list must be ended before it is taken. After that it belongs to the test, which has
        // to hand it to DeleteList.
        device.EndList();
        return device.TakeList();
    }

    // Written out by hand, so the expected values do not depend on the engine's own identity
    // function.
    EMatrix4 Identity() const
    {
        EMatrix4 m{};
        m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
        return m;
    }
};

// The highest index starts at -1 and decides how many matrices a caller must supply: index 30
// gives a need of 31. Index 254 has to stay out of this, or the list would ask for 255 matrices
// and the call below would be refused.
TEST_F(RecorderTest, MatrixIndicesAbove247DoNotRaiseTheHighestIndex)
{
    ERenderDevice device;
    device.BeginList(1);
    device.SetMatrixIndex(0, 254);
    EXPECT_EQ(device.mHighestIndex, -1);
    device.SetMatrixIndex(1, 30);
    EXPECT_EQ(device.mHighestIndex, 30);
    ERenderList* list = Finish(device);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mPaletteNeed, 31);

    // A device whose palette holds 20 matrices does not call it; one with 31 does.
    ERenderDevice caller;
    caller.BeginList(0);
    std::vector<EMatrix4> palette(31, Identity());
    // The vector holds 31 matrices, but the stated count of 20 is what is compared with the need
    // of 31, so this first call is left out.
    caller.SetMatrixPalette(palette.data(), 20);
    caller.CallList(list);
    caller.SetMatrixPalette(palette.data(), 31);
    caller.CallList(list);
    ERenderList* called = Finish(caller);
    // Of the two CallList calls, the one made with 31 matrices is recorded.
    EXPECT_EQ(Count(Opcodes(called), kCall), 1u);
    const u8* call = Find(called, kCall);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(FromAddr32(EBE::Read32(call + 4)), list) << "the list's console address";
    gRenderer->DeleteList(called);
    gRenderer->DeleteList(list);
}

// Palettes and indices are held back until another command needs them, so a later palette replaces
// an earlier one at no cost in the list.
TEST_F(RecorderTest, TwoPalettesThenAStateCommandRecordOnePaletteAndOneIndexCommand)
{
    ERenderDevice device;
    device.BeginList(0);
    const EMatrix4 m[2] = {Identity(), Identity()};
    device.SetMatrixPalette(m, 2);
    device.SetMatrixPalette(m, 1);
    device.SetMatrixIndex(2, 0);
    // This state command forces out the pending palette and indices, which must come before it in
    // the list.
    device.EnableStates(4);
    ERenderList* list = Finish(device);
    const std::vector<u8> ops = Opcodes(list);
    EXPECT_EQ(ops, (std::vector<u8>{kMatrixPalette, kMatrixIndices, kEnableStates, kEnd}));
    const u8* palette = Find(list, kMatrixPalette);
    EXPECT_EQ(palette[1], 1u) << "the count of the last palette";
    const u8* indices = Find(list, kMatrixIndices);
    // The indices start at byte 4, one byte a slot: slot 2 is at byte 6 and holds the 0 set above,
    // while slot 0 was not set and reads 255.
    EXPECT_EQ(indices[4], 255u);
    EXPECT_EQ(indices[6], 0u);
    gRenderer->DeleteList(list);
}

// Draws of different kinds share one opening command as long as nothing else comes between them.
// The state command ends the run, so the last strip needs a new one.
TEST_F(RecorderTest, ARunOfDrawsIsOpenedByOneBeginDrawing)
{
    ERenderDevice device;
    device.BeginList(0);
    ERenderVertex v[3] = {};
    device.EnableStates(1);
    device.DrawVertexStrip(v, 3);
    device.DrawVertexLines(v, 2);
    device.DrawVertexStrip(v, 3);
    device.DisableStates(1);
    device.DrawVertexStrip(v, 3);
    ERenderList* list = Finish(device);
    EXPECT_EQ(Opcodes(list), (std::vector<u8>{kEnableStates, kBeginDrawing, kDrawVertexStrip, kDrawVertexLines,
                                              kDrawVertexStrip, kDisableStates, kBeginDrawing, kDrawVertexStrip,
                                              kEnd}));
    // The count adds up vertices, not draws: 3 + 2 + 3 + 3 = 11.
    EXPECT_EQ(list->mPrimitiveCount, 11u);
    gRenderer->DeleteList(list);
}

// The null arrays show that a count of zero returns before any vertex data is read. The mode stays
// 0, so no opening command is left behind without a draw.
TEST_F(RecorderTest, ADrawWithCountZeroRecordsNothingAndKeepsTheMode)
{
    ERenderDevice device;
    device.BeginList(0);
    device.EnableStates(1);
    device.DrawStrip(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    device.DrawVertexStrip(nullptr, 0);
    EXPECT_EQ(device.mMode, 0u);
    ERenderList* list = Finish(device);
    EXPECT_EQ(Opcodes(list), (std::vector<u8>{kEnableStates, kEnd}));
    gRenderer->DeleteList(list);
}

// The bytes are checked one by one because a read through the same helper that wrote them could
// hide a wrong order. The first byte of 0x11223344 must be 0x11, whatever the byte order of the
// machine running the test.
TEST_F(RecorderTest, WordsAreBigEndianAtTheirBytePositions)
{
    ERenderDevice device;
    device.BeginList(0);
    device.EnableStates(0x11223344);
    device.SetStageOption(0xA1B2C3D4, 0x0102);
    device.SetFloatOption(7, 1.0f);
    device.SetBlendEquation(1, 2, 3, 0, 0x0506, 0.5f);
    device.SetDepthState(1, 2, 0);
    ERenderList* list = Finish(device);
    const u8* enable = Find(list, kEnableStates);
    EXPECT_EQ(enable[4], 0x11);
    EXPECT_EQ(enable[7], 0x44);
    const u8* stage = Find(list, kSetStageOption);
    EXPECT_EQ(stage[2], 0x01);
    EXPECT_EQ(stage[3], 0x02);
    EXPECT_EQ(stage[4], 0xA1);
    const u8* option = Find(list, kSetFloatOption);
    EXPECT_EQ(option[1], 7);
    EXPECT_EQ(option[4], 0x3F);   // 1.0f = 0x3F800000
    EXPECT_EQ(option[5], 0x80);
    const u8* blend = Find(list, kSetBlendEquation);
    EXPECT_EQ(EBE::Read16(blend + 2), 0x0506);
    // The four terms take two bits each from the lowest up: 1 + 2 x 4 + 3 x 16 + 0 = 57. The
    // factor 0.5 x 255 = 127.5 is cut to 127 and placed from bit 8.
    EXPECT_EQ(EBE::Read32(blend + 4), 1u + 2 * 4 + 3 * 16 + (127u << 8));
    const u8* depth = Find(list, kSetDepthState);
    EXPECT_EQ(depth[1], 1);
    EXPECT_EQ(depth[2], 2);
    EXPECT_EQ(depth[3], 0);
    gRenderer->DeleteList(list);
}

TEST_F(RecorderTest, TheAlphaReferenceIsClampedBeforeScaling)
{
    struct Case {
        f32 fraction;
        u8  reference;
    };
    // Without the clamp 1.5 x 255 = 382 would wrap to 126 in one byte instead of giving 255. The
    // middle case fixes the rounding: 127.5 is cut down to 127.
    const Case cases[] = {{1.5f, 255}, {-0.5f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
    for (const Case& c : cases) {
        // A fresh device for each case leaves one alpha test in the list, so the command found is
        // the one for this fraction.
        ERenderDevice device;
        device.BeginList(0);
        device.SetAlphaTest(1, 5, 0x01020304, c.fraction);
        ERenderList* list = Finish(device);
        const u8* test = Find(list, kSetAlphaTest);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test[3], c.reference) << c.fraction;
        EXPECT_EQ(EBE::Read32(test + 4), 0x01020304u);
        gRenderer->DeleteList(list);
    }
}

// Covers two reasons for a flush to do nothing: the list is still empty, or it has commands but is
// already ended. In the second case the device must keep the very same list.
TEST_F(RecorderTest, FlushWithoutCommandsOrAfterEndListDoesNothing)
{
    u32 played = 0;
    // The hook is a lambda without captures, so it reaches the local counter through this static
    // pointer.
    static u32* sPlayed;
    sPlayed = &played;
    ERenderer::sPlayList = [](ERenderList*) { ++*sPlayed; };
    ERenderDevice device;
    device.BeginList(0);
    device.Flush();
    EXPECT_EQ(played, 0u);
    device.EnableStates(1);
    device.EndList();
    ERenderList* ended = device.GetList();
    device.Flush();
    EXPECT_EQ(played, 0u);
    EXPECT_EQ(device.GetList(), ended);
}

// A flush plays the recorded list and starts a new one at once, so recording can go on. Vertex
// memory has to survive the submitted list, because its commands refer to that memory by address.
TEST_F(RecorderTest, AMidFrameFlushSubmitsTheListAndKeepsItsScratchAlive)
{
    static std::vector<u8> sOps;
    static const void* sVertices;
    // Statics keep their contents if the test is repeated in one process, so the old opcodes are
    // cleared first.
    sOps.clear();
    ERenderer::sPlayList = [](ERenderList* list) {
        // The list is read while it is being played, since it no longer exists once Flush returns.
        // The opcodes and the vertex address are all that is kept.
        sOps = Opcodes(list);
        sVertices = FromAddr32(EBE::Read32(Find(list, kDrawVertexStrip) + 4));
    };
    ERenderDevice device;
    device.BeginList(0);
    ERenderVertex v[2] = {};
    // Marks the second vertex, so the later read proves that the data is intact beyond the start
    // of the array.
    v[1].position[0] = 42.0f;
    device.DrawVertexStrip(v, 2);
    device.Flush();
    EXPECT_EQ(sOps, (std::vector<u8>{kBeginDrawing, kDrawVertexStrip, kEnd}));
    ASSERT_NE(device.GetList(), nullptr);
    EXPECT_EQ(device.mEnded, 0u);
    EXPECT_EQ(device.mHasCommands, 0u) << "a fresh list";
    // The submitted list is gone; the vertices it pointed to now belong to the new list.
    ERenderVertex copy;
    // Reads through the address in the old list's draw command, one vertex further on. If the
    // flush had freed the scratch memory with the list, this would be a read of freed memory.
    std::memcpy(&copy, static_cast<const u8*>(sVertices) + sizeof(ERenderVertex), sizeof copy);
    EXPECT_EQ(copy.position[0], 42.0f);
    device.EnableStates(2);
    ERenderList* second = Finish(device);
    // The new list holds just the command recorded after the flush; the strip already played does
    // not come back.
    EXPECT_EQ(Opcodes(second), (std::vector<u8>{kEnableStates, kEnd}));
    gRenderer->DeleteList(second);
}

TEST_F(RecorderTest, ACommandThatDoesNotFitOpensANewBlockBehindAJump)
{
    ERenderDevice device;
    device.BeginList(0);
    // 511 one-unit commands fill the block up to its jump unit; the 512th opens the next block.
    for (u32 i = 0; i < kBlockUnits; ++i)
        device.EnableStates(i);
    EXPECT_EQ(device.mBlockCount, 2u);
    // The new block has given up one unit, to the command that did not fit in the first.
    EXPECT_EQ(device.mUnitsLeft, s32(kBlockUnits - 1));
    ERenderList* list = Finish(device);
    EXPECT_EQ(list->mFirstBlock[(kBlockUnits - 1) * kUnitBytes], kJump) << "the last unit of the block";
    const std::vector<u8> ops = Opcodes(list);
    // The reader has followed the jump, and no command was lost or doubled at the block boundary.
    EXPECT_EQ(Count(ops, kEnableStates), size_t(kBlockUnits));
    gRenderer->DeleteList(list);
}

// After the list is ended no free units remain on the device, and the command and its end mark
// must still be readable from the block.
TEST_F(RecorderTest, AOneBlockRecordedListIsShrunkToItsCommands)
{
    ERenderDevice device;
    device.BeginList(1);
    device.EnableStates(1);
    ERenderList* list = Finish(device);
    EXPECT_EQ(Opcodes(list), (std::vector<u8>{kEnableStates, kEnd}));
    EXPECT_EQ(device.mUnitsLeft, 0);
    gRenderer->DeleteList(list);
}

// BeginList is not called. Each refused call counts once, so the state command and the draw make
// 2, even though a draw normally records an opening command as well.
TEST_F(RecorderTest, WithoutAListNothingIsWrittenAndTheDropsAreCounted)
{
    ERenderDevice device;
    device.EnableStates(1);
    ERenderVertex v[1] = {};
    device.DrawVertexStrip(v, 1);
    EXPECT_EQ(device.GetDroppedCommands(), 2u);
    EXPECT_EQ(device.mHasCommands, 0u);
}

// Setting a texture gives the inner list a reference. That makes the outer list keep it as a
// child, through which PrepareList can reach it.
TEST_F(RecorderTest, SetTextureKeepsTheTextureAndCallListAdoptsListsWithReferences)
{
    ERenderDevice inner;
    inner.BeginList(1);
    // A plain block serves as the texture; the test compares its address and nothing else. It
    // comes from the main heap because a command names memory by a 32-bit console address.
    u8* texture = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(64));
    inner.SetTexture(reinterpret_cast<ETexture*>(texture), 1);
    ERenderList* called = Finish(inner);
    ASSERT_EQ(called->mTextures.Count(), 1u);
    const u8* bind = Find(called, kSetTexture);
    EXPECT_EQ(bind[1], 1);
    EXPECT_EQ(FromAddr32(EBE::Read32(bind + 4)), texture);

    ERenderDevice outer;
    outer.BeginList(0);
    outer.CallList(called);
    ERenderList* caller = outer.GetList();
    ASSERT_EQ(caller->mChildren.Count(), 1u);
    outer.PrepareList();
    // Preparing the outer list ends a pass on the called list too, once for one PrepareList.
    EXPECT_EQ(called->mPassesEnded, 1u);
    // Taken apart from the outside in: the caller, the list it names, and last the texture that
    // list refers to.
    gRenderer->DeleteList(Finish(outer));
    gRenderer->DeleteList(called);
    EHeap::GetMainHeap()->Free(texture);
}

TEST_F(RecorderTest, TextureProjectionRecordsTheRenderersClipToTextureMatrixOrDisablesTheState)
{
    EMatrix4 clip{};
    // Sixteen different values, 0.25 to 4, so that the comparison below cannot pass on an identity
    // or a zeroed matrix.
    for (int i = 0; i < 16; ++i)
        clip.m[i] = 0.25f * f32(i + 1);
    // The matrix belongs to the renderer and not to the devices made below, so the old value is
    // kept and put back at the end.
    const EMatrix4 saved = gRenderer->GetClipToTexture();
    gRenderer->SetClipToTexture(clip);

    struct Case {
        u32 on, mode, flag;
        u8  op;        // the command recorded
        u8  stage;     // byte 1 of a projection command
        u8  flags;     // byte 2: the state bits shifted right by 7
        u32 disabled;  // the state a disable command clears
    };
    // The stored byte is 640 >> 7 = 5 or 768 >> 7 = 6. Mode 0 gives stage 1, while 1 and 9 both
    // give stage 4. A flag of 2 is treated differently by direction: switching on it selects the
    // first state, switching off it clears the second.
    const Case cases[] = {
        {1, 0, 0, kSetTextureProjection, 1, 640 >> 7, 0},
        {1, 1, 0, kSetTextureProjection, 4, 640 >> 7, 0},
        {1, 9, 1, kSetTextureProjection, 4, 768 >> 7, 0},
        {1, 0, 1, kSetTextureProjection, 1, 768 >> 7, 0},
        {1, 0, 2, kSetTextureProjection, 1, 640 >> 7, 0},   // only a flag of 1 selects the second state
        {0, 1, 0, kDisableStates, 0, 0, 128},
        {0, 0, 1, kDisableStates, 0, 0, 256},
        {0, 0, 2, kDisableStates, 0, 0, 256},               // any non-zero flag when switching off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " mode " << c.mode << " flag " << c.flag);
        ERenderDevice device;
        device.BeginList(1);
        device.EnableTextureProjection(c.on, c.mode, c.flag);
        ERenderList* list = Finish(device);
        ASSERT_NE(list, nullptr);
        const std::vector<u8> ops = Opcodes(list);
        EXPECT_EQ(Count(ops, kSetTextureProjection), c.op == kSetTextureProjection ? 1u : 0u);
        EXPECT_EQ(Count(ops, kDisableStates), c.op == kDisableStates ? 1u : 0u);
        const u8* command = Find(list, c.op);
        ASSERT_NE(command, nullptr);
        if (c.op == kSetTextureProjection) {
            EXPECT_EQ(command[1], c.stage);
            EXPECT_EQ(command[2], c.flags);
            const void* copy = FromAddr32(EBE::Read32(command + 4));
            ASSERT_NE(copy, nullptr);
            // The list must hold its own copy, or a later change of the renderer's matrix would
            // alter commands already recorded.
            EXPECT_NE(copy, static_cast<const void*>(&gRenderer->GetClipToTexture())) << "copied into the list";
            EXPECT_EQ(std::memcmp(copy, &clip, sizeof clip), 0);
        } else {
            EXPECT_EQ(command[1], 0);
            // A disable command carries the bits that remain, so clearing 128 is stored as ~128,
            // or 0xFFFFFF7F.
            EXPECT_EQ(EBE::Read32(command + 4), ~c.disabled);
        }
        gRenderer->DeleteList(list);
    }
    gRenderer->SetClipToTexture(saved);
}

TEST_F(RecorderTest, ANullTextureProjectionRecordsTheDisableOfTheStateItsKindSelects)
{
    // The shader pass hands kinds 0, 2 and 3; any non-zero kind names the second projection state.
    const struct {
        u32 kind;
        u32 disabled;
    } cases[] = {{0, 128}, {1, 256}, {2, 256}, {3, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        ERenderDevice device;
        device.BeginList(1);
        // The null matrix decides that this is a disable. The stage and the two switches stay the
        // same in every case, so the kind alone accounts for 128 or 256.
        device.SetTextureProjection(nullptr, 2, true, true, c.kind);
        ERenderList* list = Finish(device);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Count(Opcodes(list), kSetTextureProjection), 0u);
        const u8* command = Find(list, kDisableStates);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(EBE::Read32(command + 4), ~c.disabled);
        gRenderer->DeleteList(list);
    }
}

// Checks the default twice: on the renderer itself and in the copy that switching projection on
// puts into a list.
TEST_F(RecorderTest, TheClipToTextureMatrixIsTheIdentityUntilSet)
{
    const EMatrix4 identity = Identity();
    EXPECT_EQ(std::memcmp(&gRenderer->GetClipToTexture(), &identity, sizeof identity), 0);
    ERenderDevice device;
    device.BeginList(1);
    device.EnableTextureProjection(1, 0, 0);
    ERenderList* list = Finish(device);
    const u8* command = Find(list, kSetTextureProjection);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(std::memcmp(FromAddr32(EBE::Read32(command + 4)), &identity, sizeof identity), 0);
    gRenderer->DeleteList(list);
}

TEST_F(RecorderTest, ApplyEnvironmentReachesTheRendererAndRecordsNothing)
{
    // The counter is static and may already have been raised, so the test compares the difference
    // and not the total.
    const u32 before = ERenderer::sEnvironmentApplies;
    ERenderDevice device;
    device.BeginList(1);
    device.ApplyEnvironment();
    device.ApplyEnvironment();
    EXPECT_EQ(ERenderer::sEnvironmentApplies, before + 2);
    EXPECT_EQ(device.mHasCommands, 0u);
    ERenderList* list = Finish(device);
    // Nothing but the end mark: the two calls went straight to the renderer.
    EXPECT_EQ(Opcodes(list), std::vector<u8>{kEnd});
    gRenderer->DeleteList(list);
}


// A device that keeps the last viewport transform it is given.
class ViewportCatcher : public ERenderDevice {
public:
    // Both viewport forms end in this virtual call, so catching it here shows the final transform
    // without a list. The eight floats are copied for reading after the call.
    void SetViewport(const f32* eightFloats) override { std::memcpy(viewport, eightFloats, sizeof viewport); }
    f32 viewport[8] = {};
};

// A renderer whose graphics are not up has no size (-1 x -1): the UI's viewport forms take the default 640 x 448
// screen, as without a renderer, rather than a viewport of negative size, which hid every draw after the one
// that set it (a UI mask sets the full viewport) until the next frame's camera set it again.
TEST_F(RecorderTest, ViewportFormsOfARendererWithoutASizeCoverTheDefaultScreen)
{
    // The premise of the test: with a real size the renderer would supply its own dimensions and
    // the figures below would not hold.
    ASSERT_LE(gRenderer->GetWidth(), 0) << "no graphics here";
    struct Case {
        f32 left, top, right, bottom;
        f32 halfWidth, halfHeight, centreX, centreY;   // the transform's scale and offset
    };
    // The second case covers 0.5 to 1 of 640, so it is 320 wide: half is 160 and the centre 320 +
    // 160 = 480. From 0.25 to 0.75 of 448 it is 224 high: half is 112 and the centre 224. The
    // vertical scale is negative because y runs downwards on the screen.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 320.0f, -224.0f, 320.0f, 224.0f},
        {0.5f, 0.25f, 1.0f, 0.75f, 160.0f, -112.0f, 480.0f, 224.0f},
    };
    for (const Case& c : cases) {
        ViewportCatcher full, fractions;
        full.SetFullViewport(c.left, c.top, c.right, c.bottom, 1.0f);
        fractions.SetViewportFractions(0, c.left, c.top, c.right, c.bottom);
        for (const ViewportCatcher* device : {&full, &fractions}) {
            // Floats 0 and 1 are the scale in x and y, 4 and 5 the offset. The depth values are
            // not checked.
            EXPECT_FLOAT_EQ(device->viewport[0], c.halfWidth) << c.left << " " << c.right;
            EXPECT_FLOAT_EQ(device->viewport[1], c.halfHeight) << c.top << " " << c.bottom;
            EXPECT_FLOAT_EQ(device->viewport[4], c.centreX) << c.left << " " << c.right;
            EXPECT_FLOAT_EQ(device->viewport[5], c.centreY) << c.top << " " << c.bottom;
        }
    }
}

} // namespace renderdevice_test
