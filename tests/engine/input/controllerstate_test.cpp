/*
 * Checks how a controller state is cleared, rolled over to a new frame and copied, and how single
 * bits of its two edge masks are addressed. Most tests start from a state filled with recognisable
 * values, run one operation and look at where each value went. Two of them compare whole structs
 * byte by byte, after setting aside the fields that are meant to differ.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "input/e_controllerstate.h"

namespace controllerstate_test {

// Gives the ten button words the values 1 to 10, so a value that lands in the wrong field is
// noticed. The memory is zeroed first because later comparisons cover every byte of the struct.
EControllerState Filled()
{
    EControllerState s;
    std::memset(&s, 0, sizeof s);
    s.now = 1; s.before = 2; s.held = 3; s.heldPrev = 4; s.up = 5; s.upPrev = 6;
    s.pressed = 7; s.pressedPrev = 8; s.released = 9; s.releasedPrev = 10;
    for (int i = 0; i < 4; ++i) {
        s.axis[i] = 0.1f * (i + 1);
        s.axisPrev[i] = -0.2f;
        s.axisDelta[i] = 0.3f;
        s.axisDeltaPrev[i] = 0.4f;
        s.axisCrossed[i] = 1;
    }
    s.consumed = 1;
    s.firstEdge = 0x11;
    s.changed = 0x33;
    return s;
}


TEST(ControllerState, ResetClearsEverythingAndUpFollowsReadiness)
{
    for (bool ready : { false, true }) {
        EControllerState s = Filled();
        s.Reset(ready);
        const u32 up = ready ? 0u : 0xFFFFFFFFu;
        EXPECT_EQ(s.up, up);
        EXPECT_EQ(s.upPrev, up);
        // The two up masks are the only fields that may be non-zero after a reset; with them
        // cleared, the rest must match plain zeros.
        s.up = s.upPrev = 0;
        EControllerState zero;
        std::memset(&zero, 0, sizeof zero);
        EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0) << "ready " << ready;
    }
}

TEST(ControllerState, BeginFrameRollsTheFrameOver)
{
    EControllerState s = Filled();
    // Each current mask moves into its previous one: held was 3, so heldPrev becomes 3. When not
    // ready, up restarts with all bits set; when ready, it starts at 0.
    s.BeginFrame(false);
    EXPECT_EQ(s.heldPrev, 3u);
    EXPECT_EQ(s.upPrev, 5u);
    EXPECT_EQ(s.pressedPrev, 7u);
    EXPECT_EQ(s.releasedPrev, 9u);
    EXPECT_EQ(s.held | s.pressed | s.released | s.consumed | s.firstEdge | s.changed, 0u);
    EXPECT_EQ(s.up, 0xFFFFFFFFu);
    EXPECT_EQ(s.now, 1u);            // the sample words carry over
    EXPECT_EQ(s.before, 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.axis[i], 0.1f * (i + 1));    // the stick keeps its value
        EXPECT_EQ(s.axisPrev[i], s.axis[i]);
        EXPECT_EQ(s.axisDeltaPrev[i], 0.3f);
        EXPECT_EQ(s.axisDelta[i], 0.0f);
        EXPECT_EQ(s.axisCrossed[i], 0u);
    }
    s.BeginFrame(true);
    EXPECT_EQ(s.up, 0u);
}

TEST(ControllerState, CopyTakesAllButConsumed)
{
    const EControllerState source = Filled();
    EControllerState copy;
    std::memset(&copy, 0, sizeof copy);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.consumed, 0u);
    // Filling in the one skipped field lets a single comparison check all the others.
    copy.consumed = source.consumed;
    EXPECT_EQ(std::memcmp(&copy, &source, sizeof copy), 0);
}

TEST(ControllerState, EdgeBitsOutsideTheButtonRange)
{
    EControllerState s;
    // The state is not initialised before this; Reset gives every field its value.
    s.Reset(true);
    s.SetFirstEdge(5, true);
    EXPECT_TRUE(s.GetFirstEdge(5));
    EXPECT_EQ(s.firstEdge, 0x20u);
    s.BeginFrame(true);
    EXPECT_FALSE(s.GetFirstEdge(5));

    // "touched" is the mask that setting the bit should leave, with 0 for a bit number that has no
    // effect.
    struct Case { u32 bit; u32 touched; } cases[] = {
        { 31, 0x80000000u },
        { 40, 0 },              // 32..63 neither read nor set
        { 64, 0x1 },            // wraps modulo 64
        { 65, 0x2 },
        { 97, 0 },              // 97 mod 64 = 33
    };
    for (const Case& c : cases) {
        s.changed = 0;
        s.SetChanged(c.bit, true);
        EXPECT_EQ(s.changed, c.touched) << c.bit;
        s.changed = c.touched;
        EXPECT_EQ(s.GetChanged(c.bit), c.touched != 0) << c.bit;
        // With every other bit set, the read must still be false, so it looks at no neighbouring
        // bit.
        s.changed = ~c.touched;
        EXPECT_FALSE(s.GetChanged(c.bit)) << c.bit;
    }
    // Clearing always takes the bit number modulo 32.
    s.changed = 0xFFFFFFFFu;
    // 37 - 32 = 5, so bit 5 is cleared, while setting bit 37 would have changed nothing.
    s.SetChanged(37, false);
    EXPECT_EQ(s.changed, ~0x20u);
}

TEST(ControllerState, TheOtherNamesActOnTheSameFields)
{
    EControllerState s = Filled();
    s.SetA(5, true);
    s.SetB(3, true);
    EXPECT_TRUE(s.TestA(5));
    EXPECT_TRUE(s.TestB(3));
    // Bit 5 added to 0x11 gives 0x31, and bit 3 added to 0x33 gives 0x3B: SetA works on firstEdge
    // and SetB on changed.
    EXPECT_EQ(s.firstEdge, 0x31u);
    EXPECT_EQ(s.changed, 0x3Bu);
    EXPECT_FALSE(s.TestA(40)) << "32..63 read as clear whatever the mask holds";
    EXPECT_TRUE(s.TestA(64)) << "64 reads bit 0";
    EXPECT_FALSE(s.TestB(u32(-1))) << "a negative index is taken as unsigned: 63";

    EControllerState copy;
    std::memset(&copy, 0, sizeof copy);
    copy.Copy(s);
    EXPECT_EQ(copy.firstEdge, s.firstEdge);
    EXPECT_EQ(copy.changed, s.changed);
    EXPECT_EQ(copy.held, s.held);
    EXPECT_EQ(copy.consumed, 0u) << "not copied";

    // Rolls over just as BeginFrame does: the old up value, 5, moves to upPrev and both edge masks
    // are emptied.
    s.NewFrame(false);
    EXPECT_FALSE(s.TestA(5));
    EXPECT_FALSE(s.TestB(3));
    EXPECT_EQ(s.up, 0xFFFFFFFFu) << "not ready";
    EXPECT_EQ(s.upPrev, 5u);
}

} // namespace controllerstate_test
