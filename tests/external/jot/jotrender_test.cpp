// The rendering walk through a recording host: movies written in the movie source are shown on a level and
// drawn with JotRender, and the host's drawing callbacks are checked in order: transforms and colour
// transforms concatenated down the tree, masks opened and closed by clip depth, hidden subtrees and the
// drawn-button list, custom shapes, static-text glyphs, morph halves, text fields, and the fixed stack sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotRender.h"
#include "JotRenderContext.h"
#include "JotString.h"
#include "jot_render_host.h"
#include "jot_test_host.h"

namespace jotrender_test {

using jotdraw::Call;
using jotdraw::kGeometryBase;

// Tests on this fixture show a movie, call JotRender, then read back the host calls the recorder
// logged. The log is one ordered list mixing transforms, colour states, masks and shapes, so the
// helpers below replay it from the start to learn what was in force at each shape. A test that
// renders more than once has to clear the log, or restart the fixture, before it looks at the next
// result.
class Render : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        jottest::PlayerTest::SetUp();
        jotdraw::InstallDrawing();
    }
    // The render options are a global, so they go back to zero here, or a test that picks the
    // render-state stack would change how later tests draw. A test that calls TearDown and SetUp
    // itself must therefore set its option again.
    void TearDown() override
    {
        gJotRenderOptions = 0;
        jottest::PlayerTest::TearDown();
    }
    // This is a reference to the recorder's own list, so Calls().clear() really empties the log
    // between two renders.
    static std::vector<Call>& Calls() { return jotdraw::TheRecorder().calls; }
    // The geometry handles drawn with their mask operations, in order.
    static std::vector<std::pair<u32, int>> Drawn()
    {
        std::vector<std::pair<u32, int>> out;
        // Subtracting the base turns a handle into the shape's number in source order, counted
        // from 1. The mode is 1 when a mask opens, -1 when it closes and 0 for an ordinary draw.
        for (const Call& c : Calls())
            if (c.kind == Call::kGeometry)
                out.push_back({c.geometry - kGeometryBase, c.mode});
        return out;
    }
    // The matrix the host had when each geometry was drawn.
    static std::vector<std::vector<float>> ViewsAtGeometry()
    {
        std::vector<std::vector<float>> out;
        // The replay starts at the identity, which stands for the host's transform until the first
        // kView call arrives. A shape drawn with no new kView before it gets the same matrix as
        // the shape before.
        std::vector<float> view = {1, 0, 0, 1, 0, 0};
        for (const Call& c : Calls()) {
            if (c.kind == Call::kView)
                view.assign(c.f, c.f + 6);
            if (c.kind == Call::kGeometry)
                out.push_back(view);
        }
        return out;
    }
    // The colour transform the host had when each geometry was drawn.
    static std::vector<std::vector<float>> StatesAtGeometry()
    {
        std::vector<std::vector<float>> out;
        // Four multipliers come first and four offsets after them, so this start value leaves
        // colours unchanged until the first kState call.
        std::vector<float> state = {1, 1, 1, 1, 0, 0, 0, 0};
        for (const Call& c : Calls()) {
            if (c.kind == Call::kState)
                state.assign(c.f, c.f + 8);
            if (c.kind == Call::kGeometry)
                out.push_back(state);
        }
        return out;
    }
};

// The six squares share one outline and differ in colour, so tests tell them apart by number: a is
// 1, b is 2, and so on in the order written here. Reordering them would change the numbers
// expected in the tests that use them.
const char* const kSquares = R"(
shape a
  fill 0xFFFF0000 0 0 10 0 10 10 0 10
end
shape b
  fill 0xFF00FF00 0 0 10 0 10 10 0 10
end
shape c
  fill 0xFF0000FF 0 0 10 0 10 10 0 10
end
shape d
  fill 0xFFFFFF00 0 0 10 0 10 10 0 10
end
shape e
  fill 0xFF00FFFF 0 0 10 0 10 10 0 10
end
shape f
  fill 0xFFFF00FF 0 0 10 0 10 10 0 10
end
)";

TEST_F(Render, AShapeInsideAScaledSpriteIsDrawnRightAfterItsWorldTransform)
{
    ASSERT_TRUE(jotdraw::Show(std::string(kSquares) + R"(
sprite holder
  frame
    place 1 a at 5 5
  end
end
movie
  frame
    place 1 holder name holder at 10 20 scale 2 2
  end
end
)"));
    JotRender();
    std::vector<Call>& calls = Calls();
    size_t at = 0;
    // Stops at the first drawn shape. The two assertions that follow keep both calls[at] and
    // calls[at - 1] inside the list; at is unsigned, so 0 - 1 would wrap.
    while (at < calls.size() && calls[at].kind != Call::kGeometry)
        ++at;
    ASSERT_LT(at, calls.size());
    ASSERT_GT(at, 0u);
    EXPECT_EQ(calls[at].geometry, kGeometryBase + 1);
    EXPECT_EQ(calls[at].mode, 0);
    const Call& view = calls[at - 1];
    ASSERT_EQ(view.kind, Call::kView);
    // The holder's scale also acts on the child's offset: x is 2 * 5 + 10 = 20 and y is 2 * 5 + 20
    // = 30.
    const float expected[6] = {2, 0, 0, 2, 20, 30};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(view.f[i], expected[i]) << i;
    // Every push has its pop: the host's last transform is the identity again.
    ASSERT_EQ(calls.back().kind, Call::kView);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(calls.back().f[i], identity[i]);
    EXPECT_EQ(JotGetRenderingContext().MatrixDepth(), 0u);
    EXPECT_EQ(JotGetRenderingContext().ColourDepth(), 0u);
}

TEST_F(Render, ColourTransformsMultiplyTheirMultipliersAndAddTheirOffsetsDownTheTree)
{
    struct Case {
        float parent[8];
        float child[8];
        float expected[8];
    };
    // Offsets are added as they stand, without the parent's multiplier. The third case shows it:
    // at index 6 the parent multiplies by 0.5, yet 0.2 and 0.2 give 0.4, where scaling the child's
    // offset first would give 0.3.
    const Case cases[] = {
        {{0.5f, 1, 1, 1, 0, 0.1f, 0, 0}, {0.5f, 1, 1, 1, 0, 0.2f, 0, 0}, {0.25f, 1, 1, 1, 0, 0.3f, 0, 0}},
        {{1, 0.5f, 1, 1, 0, 0, 0, 0}, {1, 0.5f, 1, 1, 0, 0, 0, 0}, {1, 0.25f, 1, 1, 0, 0, 0, 0}},
        {{1, 1, 0.5f, 0.5f, 0, 0, 0.2f, 0.1f}, {1, 1, 1, 0.5f, 0.3f, 0, 0.2f, 0}, {1, 1, 0.5f, 0.25f, 0.3f, 0, 0.4f, 0.1f}},
    };
    JotCIH* root = jotdraw::Show(std::string(kSquares) + R"(
sprite holder
  frame
    place 1 a name child
  end
end
movie
  frame
    place 1 holder name parent
  end
end
)");
    ASSERT_TRUE(root);
    JotCIH* parent = jotdraw::Find(root, "parent");
    JotCIH* child = jotdraw::Find(root, "child");
    ASSERT_TRUE(parent && child);
    for (const Case& c : cases) {
        // The transforms are set straight on the live instances, so one movie serves all the cases
        // and the next render picks up the new values.
        parent->SetColourTransform(c.parent);
        child->SetColourTransform(c.child);
        // Without this the states of earlier cases would still be in the log and the count of one
        // below would fail.
        Calls().clear();
        JotRender();
        const std::vector<std::vector<float>> states = StatesAtGeometry();
        ASSERT_EQ(states.size(), 1u);
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(states[0][u32(i)], c.expected[i]) << i;
    }
}

TEST_F(Render, MasksOpenAtTheirDepthAndCloseBeforeTheFirstInstancePastTheirClipDepth)
{
    struct Case {
        const char* places;
        std::vector<std::pair<u32, int>> drawn;   // shape index (a = 1) and mask operation
    };
    // In the first case the instance at 16391 lies past both clip depths, so c, which ends at
    // 16389, closes before a, which ends at 16390, and both close before e is drawn. Masks still
    // open when the list runs out close in the other order, as the third case shows.
    const Case cases[] = {
        // M1 (a) at 16386 covering to 16390, A (b), M2 (c) covering to 16389, B (d), C (e).
        {"place 16386 a mask 16390\n place 16387 b\n place 16388 c mask 16389\n place 16389 d\n place 16391 e\n",
         {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {3, -1}, {1, -1}, {5, 0}}},
        // A mask covers the instances up to and including its clip depth.
        {"place 16385 a mask 16387\n place 16386 b\n place 16387 c\n place 16388 d\n",
         {{1, 1}, {2, 0}, {3, 0}, {1, -1}, {4, 0}}},
        // Two masks still open at the end: the larger clip depth ends first.
        {"place 2 a mask 9\n place 3 b mask 5\n place 4 c\n",
         {{1, 1}, {2, 1}, {3, 0}, {1, -1}, {2, -1}}},
        // A mask at depth 2 covering 5 over 3, 4 and 6.
        {"place 2 a mask 5\n place 3 b\n place 4 c\n place 6 d\n", {{1, 1}, {2, 0}, {3, 0}, {1, -1}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.places);
        // Each case gets a fresh player and an empty log. The test framework has already run SetUp
        // once and will run TearDown at the end, so tearing down first keeps the calls in pairs.
        TearDown();
        SetUp();
        ASSERT_TRUE(jotdraw::Show(std::string(kSquares) + "movie\n frame\n " + c.places + " end\nend\n"));
        JotRender();
        EXPECT_EQ(Drawn(), c.drawn);
    }
}

// The button sits inside the panel, so hiding the panel has to remove both a plain shape and a
// button. Their offsets add up to the button's place in the world.
const char* const kPanel = R"(
shape box
  fill 0xFFFF0000 0 0 10 0 10 10 0 10
end
button press
  state 1 box
end
sprite panel
  frame
    place 1 box
    place 2 press name press at 30 40
  end
end
movie
  frame
    place 1 panel name panel at 100 0
  end
end
)";

TEST_F(Render, AHiddenInstanceDrawsNothingBelowItAndItsButtonIsNotListed)
{
    JotCIH* root = jotdraw::Show(kPanel);
    ASSERT_TRUE(root);
    JotCIH* panel = jotdraw::Find(root, "panel");
    ASSERT_TRUE(panel);
    // A reference to the player's own list, so the checks after each render see what that render
    // left in it.
    JotButtonInstanceList& buttons = JotGetPlayerObject()->ButtonInstances();

    JotRender();
    EXPECT_EQ(Drawn().size(), 2u);   // the box, and the button's up state
    ASSERT_EQ(buttons.Count(), 1u);
    EXPECT_EQ(buttons.At(0)->button, jotdraw::Find(root, "press"));
    // The button is listed with its matrix down the whole tree: 100 + 30 = 130 across and 0 + 40 =
    // 40 down.
    const float world[6] = {1, 0, 0, 1, 130, 40};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(buttons.At(0)->matrix[i], world[i]) << i;

    // Clears the visible bit alone and keeps the panel's other flags.
    panel->SetFlags(panel->Flags() & ~kJotFlagVisible);
    Calls().clear();
    JotRender();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(jotdraw::Only(Call::kShape).size(), 0u);
    EXPECT_EQ(buttons.Count(), 0u);   // last frame's buttons went at the start of the render
    EXPECT_EQ(JotGetRenderingContext().MatrixDepth(), 0u);
}

TEST(RenderingContext, GetMatrixAnswersTheIdentityUntilAMatrixIsPushed)
{
    JotRenderingContext context;
    const float scale[6] = {2, 0, 0, 3, 4, 5};
    float out[6];
    // Applied with nothing pushed: the current matrix does change, but GetMatrix still answers the
    // identity at depth 0.
    context.ApplyMatrix(scale);
    context.GetMatrix(out);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], identity[i]);
    context.PushMatrix();
    context.ApplyMatrix(scale);   // (2, 0, 0, 3, 4, 5) after itself
    context.GetMatrix(out);
    // The scales multiply, 2 * 2 = 4 and 3 * 3 = 9, and the offset is scaled before the second one
    // is added: 2 * 4 + 4 = 12 and 3 * 5 + 5 = 20.
    const float twice[6] = {4, 0, 0, 9, 12, 20};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], twice[i]) << i;
    context.PopMatrix();
    // The pop brings back the matrix saved by the push, the first scale. It is read through
    // Matrix() because GetMatrix would answer the identity again at this depth.
    EXPECT_FLOAT_EQ(context.Matrix()[0], 2);
}

TEST(RenderingContext, GrowRectangleTakesInTheFourCornersUnderTheCurrentMatrix)
{
    struct Case {
        float matrix[6];
        float start[4];
        float expected[4];
    };
    const float bounds[4] = {0, 0, 10, 20};
    // A start of 100, 100, -100, -100 is inside out, so the first corner replaces every side. The
    // quarter turn maps (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10). In the last
    // case the corners span 0 to 20 and 0 to 40, which moves only the top and right sides.
    const Case cases[] = {
        {{1, 0, 0, 1, 5, 5}, {100, 100, -100, -100}, {5, 5, 15, 25}},
        {{0, 1, -1, 0, 0, 0}, {100, 100, -100, -100}, {-20, 0, 0, 10}},   // a quarter turn
        {{2, 0, 0, 2, 0, 0}, {-5, 1, 3, 50}, {-5, 0, 20, 50}},          // only extended, never shrunk
    };
    for (const Case& c : cases) {
        JotRenderingContext context;
        // No push is needed here: GrowRectangle works with the current matrix even at depth 0,
        // unlike GetMatrix.
        context.ApplyMatrix(c.matrix);
        float r[4];
        // The rectangle is grown in place, so the case's constant start is copied first.
        std::copy(c.start, c.start + 4, r);
        context.GrowRectangle(r, bounds);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(r[i], c.expected[i]) << i;
    }
}

TEST(RenderingContext, StacksRefuseThe17thSaveAndChangeNothing)
{
    JotRenderingContext context;
    // One loop fills both stacks, so the test relies on the colour and matrix stacks having the
    // same number of saves.
    for (u32 i = 0; i < kJotColourSaves; ++i) {
        ASSERT_TRUE(context.PushColour());
        ASSERT_TRUE(context.PushMatrix());
    }
    EXPECT_FALSE(context.PushColour());
    EXPECT_FALSE(context.PushMatrix());
    EXPECT_EQ(context.ColourDepth(), kJotColourSaves);
    EXPECT_EQ(context.MatrixDepth(), kJotMatrixSaves);
    for (u32 i = 0; i < kJotColourSaves + 2; ++i) {   // pops past the bottom change nothing
        context.PopColour();
        context.PopMatrix();
    }
    EXPECT_EQ(context.ColourDepth(), 0u);
    EXPECT_EQ(context.MatrixDepth(), 0u);
}

TEST(RenderStateStack, EntriesConcatenateTheInstanceFirstAndStopAtTheCapacity)
{
    // This test runs without the fixture, so it brings up the host, the memory and the player
    // itself, in that order, and takes them down in reverse at the end.
    jottest::Install();
    JotInitMemory();
    JotInit(nullptr);
    JotRenderStateStack stack;
    // The capacity counts the bottom entry that is there from the start: with three entries, two
    // pushes reach index 2 and a third is refused.
    ASSERT_TRUE(stack.Init(3));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack.Top()) % 16, 0u);
    const float parent[6] = {2, 0, 0, 2, 10, 20};
    const float child[6] = {1, 0, 0, 1, 5, 5};
    const float parentColour[8] = {0.5f, 1, 1, 1, 0.1f, 0, 0, 0};
    const float childColour[8] = {0.5f, 1, 1, 1, 0.2f, 0, 0, 0};
    ASSERT_TRUE(stack.PushInstance(parent, parentColour));
    ASSERT_TRUE(stack.PushInstance(child, childColour));
    EXPECT_EQ(stack.Index(), 2);
    // An entry holds a 4 by 4 matrix, so the six-float form is spread out: the scales land at 0
    // and 5, the offsets at 12 and 13, and 15 stays 1.
    const JotRenderState* top = stack.Top();
    EXPECT_FLOAT_EQ(top->matrix[0], 2);
    EXPECT_FLOAT_EQ(top->matrix[5], 2);
    EXPECT_FLOAT_EQ(top->matrix[12], 20);   // 2 * 5 + 10
    EXPECT_FLOAT_EQ(top->matrix[13], 30);
    EXPECT_FLOAT_EQ(top->matrix[15], 1);
    EXPECT_FLOAT_EQ(top->colour[0], 0.25f);
    // 0.1 + 0.2: as in the context, the parent's multiplier of 0.5 does not scale the child's
    // offset.
    EXPECT_FLOAT_EQ(top->colour[4], 0.3f);
    EXPECT_FALSE(stack.PushIdentity());
    EXPECT_FALSE(stack.PushInstance(child, childColour));
    EXPECT_EQ(stack.Index(), 2);
    // Two pops undo the two pushes; the third finds the bottom entry and leaves the index at 0.
    stack.Pop();
    stack.Pop();
    stack.Pop();
    EXPECT_EQ(stack.Index(), 0);
    // The stack's memory has to go back before the player and its memory shut down, since the
    // ledger of live blocks is expected to be empty afterwards.
    stack.Free();
    JotShutdown(0);
    JotShutdownMemory();
    EXPECT_TRUE(jottest::Ledger().live.empty());
    jottest::Uninstall();
}

const char* const kBar = R"(
shape box
  fill 0xFFFF0000 0 0 10 0 10 10 0 10
end
shape knob
  fill 0xFF00FF00 0 0 4 0 4 4 0 4
end
sprite bar
  frame
    place 1 box
    place 2 knob
  end
end
movie
  frame
    place 1 bar name bar
  end
end
)";

TEST_F(Render, ASpriteWithATypeOnItsFirstDrawGoesToRenderShapeEveryFrame)
{
    ASSERT_TRUE(jotdraw::Show(kBar));
    // The type must be set before the first JotRender, because the first draw settles whether the
    // sprite is a custom shape.
    JotSetInternalVariable("bar._type", "bar");
    JotSetInternalVariable("bar._p", "7");
    // A member without a leading underscore stays out of the parameters, and so does _type itself,
    // which leaves "_p=7".
    JotSetInternalVariable("bar.plain", "no underscore");
    for (int frame = 0; frame < 2; ++frame) {
        Calls().clear();
        JotRender();
        // RenderShape takes the place of the sprite's children: neither box nor knob is drawn as
        // geometry.
        EXPECT_TRUE(Drawn().empty()) << frame;
        const std::vector<Call> shapes = jotdraw::Only(Call::kShape);
        ASSERT_EQ(shapes.size(), 1u) << frame;
        EXPECT_EQ(shapes[0].type, "bar");
        EXPECT_EQ(shapes[0].target, "/bar");
        EXPECT_EQ(shapes[0].geometry, kGeometryBase + 1);   // the first child's shape
        EXPECT_EQ(shapes[0].parameters, "_p=7");
    }
    gJotCallbacks.RenderFilter = jotdraw::RenderFilter;
    // A filter answer of 0 keeps the member out of the parameter string, while the shape itself
    // still goes to the host with its type.
    jotdraw::TheRecorder().filterAnswer = 0;
    Calls().clear();
    JotRender();
    const std::vector<Call> filtered = jotdraw::Only(Call::kShape);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].parameters, "");
    EXPECT_EQ(filtered[0].type, "bar");
}

TEST_F(Render, ParametersJoinEveryUnderscoreMemberWithAmpersands)
{
    ASSERT_TRUE(jotdraw::Show(kBar));
    JotSetInternalVariable("bar._type", "bar");
    JotSetInternalVariable("bar._a", "1");
    JotSetInternalVariable("bar._b", "two");
    JotRender();
    const std::vector<Call> shapes = jotdraw::Only(Call::kShape);
    ASSERT_EQ(shapes.size(), 1u);
    // Hash order decides which comes first.
    EXPECT_TRUE(shapes[0].parameters == "_a=1&_b=two" || shapes[0].parameters == "_b=two&_a=1")
        << shapes[0].parameters;
}

TEST_F(Render, ATypeAddedAfterTheFirstDrawChangesNothing)
{
    ASSERT_TRUE(jotdraw::Show(kBar));
    // This first draw finds no type and settles the sprite as an ordinary one, so box and knob go
    // on being drawn after _type appears.
    JotRender();
    EXPECT_EQ(Drawn().size(), 2u);
    JotSetInternalVariable("bar._type", "bar");
    Calls().clear();
    JotRender();
    EXPECT_EQ(Drawn().size(), 2u);
    EXPECT_TRUE(jotdraw::Only(Call::kShape).empty());
}

TEST_F(Render, StaticTextGlyphsAdvanceAlongARecordAndIntoTheNextAtTheSamePlace)
{
    // Each record gives the font, a start x and y, a scale, and then glyph:advance pairs. The
    // first two records start at the same place and the third on another line.
    ASSERT_TRUE(jotdraw::Show(R"(
shape g0
  fill 0xFFFFFFFF 0 0 10 0 10 10
end
shape g1
  fill 0xFFFFFFFF 0 0 10 0 0 10
end
font sans g0 g1
statictext label
  record sans 10 40 0.5 0:200 1:300
  record sans 10 40 0.5 1:100
  record sans 10 60 1 0:100 7:100 0:0
end
movie
  frame
    place 1 label
  end
end
)"));
    JotRender();
    // Glyph 7 is outside the font: nothing is drawn for it, yet its advance counts.
    const std::vector<std::pair<u32, int>> expectedDrawn = {{1, 0}, {2, 0}, {2, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(Drawn(), expectedDrawn);
    const std::vector<std::vector<float>> views = ViewsAtGeometry();
    // Advances count in twentieths and are not affected by the record's scale: 200 moves the pen
    // from 10 to 20, and 300 moves it on to 35. The second record names the same start, so it
    // carries on at 35. The third starts afresh at 10, and its two advances of 100, one of them
    // for the undrawn glyph 7, reach 20.
    const std::vector<std::vector<float>> expected = {
        {0.5f, 0, 0, 0.5f, 10, 40}, {0.5f, 0, 0, 0.5f, 20, 40}, {0.5f, 0, 0, 0.5f, 35, 40},
        {1, 0, 0, 1, 10, 60}, {1, 0, 0, 1, 20, 60}};
    ASSERT_EQ(views.size(), expected.size());
    for (size_t g = 0; g < views.size(); ++g)
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(views[g][u32(i)], expected[g][u32(i)]) << "glyph " << g << " word " << i;
}

TEST_F(Render, AMorphCrossFadesItsShapesByItsRatioWhateverItsOwnAlpha)
{
    struct Case {
        const char* place;
        float       start;
        float       end;
    };
    // The start shape is weighted by one minus the ratio and the end shape by the ratio. The
    // second case also gives the instance an alpha of 128, which leaves the weights at 0.75 and
    // 0.25.
    const Case cases[] = {
        {"place 1 blend ratio 0.4", 0.6f, 0.4f},
        {"place 1 blend ratio 0.25 colour 128 255 255 255 0 0 0 0", 0.75f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        TearDown();
        SetUp();
        ASSERT_TRUE(jotdraw::Show(std::string(kSquares) + "morph blend a b\nmovie\n frame\n  " + c.place +
                                  "\n end\nend\n"));
        JotRender();
        const std::vector<std::pair<u32, int>> halves = {{1, 0}, {2, 0}};
        EXPECT_EQ(Drawn(), halves);
        const std::vector<std::vector<float>> states = StatesAtGeometry();
        ASSERT_EQ(states.size(), 2u);
        EXPECT_NEAR(states[0][0], c.start, 1e-6);
        EXPECT_NEAR(states[1][0], c.end, 1e-6);
    }
}

const char* const kFields = R"(
text empty
  bounds 0 0 100 20
end
text greeting
  bounds 0 0 100 20
  initial "Hello"
end
movie
  frame
    place 1 empty name empty
    place 2 greeting name greeting
  end
end
)";

TEST_F(Render, AnEmptyTextFieldDrawsNothingAndALaidOutOneGoesToRenderText)
{
    JotCIH* root = jotdraw::Show(kFields);
    ASSERT_TRUE(root);
    JotTextFieldInst* empty = static_cast<JotTextFieldInst*>(jotdraw::Find(root, "empty")->Data());
    JotTextFieldInst* greeting = static_cast<JotTextFieldInst*>(jotdraw::Find(root, "greeting")->Data());
    // Any recognisable non-null value will do: the test only compares the pointer and does not
    // read through it.
    void* handle = reinterpret_cast<void*>(uintptr_t(0x5150));
    greeting->render = handle;   // as the host's layout left it
    greeting->change = 1;
    JotRender();
    // Drawing a field with no text stores a shared marker in place of a host handle, so render is
    // not null although nothing went to the host.
    EXPECT_EQ(empty->render, JotEmptyTextMarker());
    const std::vector<Call> texts = jotdraw::Only(Call::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].render, handle);
    EXPECT_EQ(texts[0].mode, 0);

    Calls().clear();
    // Releasing clears render on both fields, but the host is asked to destroy only the handle it
    // could have made.
    JotReleaseTextRenders();
    const std::vector<Call> destroyed = jotdraw::Only(Call::kDestroyText);
    ASSERT_EQ(destroyed.size(), 1u);   // never the empty marker
    EXPECT_EQ(destroyed[0].render, handle);
    EXPECT_EQ(destroyed[0].mode, 2);
    EXPECT_EQ(greeting->render, nullptr);
    EXPECT_EQ(greeting->change, kJotTextChangePlaced);
    EXPECT_EQ(empty->render, nullptr);
}

TEST_F(Render, BeforeAnyMovieNothingIsDrawnAndTheRenderStateIndexIsKept)
{
    // The index is read before the render and compared after it, so the test does not depend on
    // where the stack starts.
    const u16 before = JotGetRenderStateStack().Index();
    JotRender();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(JotGetRenderStateStack().Index(), before);
    EXPECT_EQ(JotGetPlayerObject()->ButtonInstances().Count(), 0u);
}

// A chain of `depth` sprites, the innermost holding shape a.
std::string Nested(int depth)
{
    // Builds the chain from the inside out: for a depth of 3, s1 holds shape a, s2 places s1, s3
    // places s2 and the movie places s3. At a depth of 1 the loop adds nothing.
    std::string s = std::string(kSquares) + "sprite s1\n frame\n  place 1 a\n end\nend\n";
    for (int i = 2; i <= depth; ++i)
        s += "sprite s" + std::to_string(i) + "\n frame\n  place 1 s" + std::to_string(i - 1) + "\n end\nend\n";
    return s + "movie\n frame\n  place 1 s" + std::to_string(depth) + "\n end\nend\n";
}

TEST_F(Render, NestingBeyondTheStacksLeavesTheDeeperSubtreeUndrawnWithOneDiagnostic)
{
    struct Case {
        int  depth;
        bool drawn;
    };
    // The level root takes one save, each sprite one, the shape one: 16 in all fit.
    const Case cases[] = {{14, true}, {15, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        TearDown();
        SetUp();
        ASSERT_TRUE(jotdraw::Show(Nested(c.depth)));
        // Rendering twice without clearing the log gives two draws when the nesting fits. When it
        // does not, both renders are refused but the diagnostic still appears once.
        JotRender();
        JotRender();
        EXPECT_EQ(Drawn().size(), c.drawn ? 2u : 0u);
        EXPECT_EQ(jotdraw::TheRecorder().traces.size(), c.drawn ? 0u : 1u);
        // Both depths return to zero even after a refused push, so the walk pops just the saves
        // that succeeded.
        EXPECT_EQ(JotGetRenderingContext().MatrixDepth(), 0u);
        EXPECT_EQ(JotGetRenderingContext().ColourDepth(), 0u);
    }
}

TEST_F(Render, TheRenderStateStackDrawsTheSameShapesAndStopsAtItsCapacity)
{
    gJotRenderOptions = kJotRenderWithStateStack;
    ASSERT_TRUE(jotdraw::Show(Nested(3)));
    JotRender();
    EXPECT_EQ(Drawn().size(), 1u);
    EXPECT_EQ(JotGetRenderStateStack().Index(), 0);
    // The context is left alone: no transform reaches the host.
    EXPECT_TRUE(jotdraw::Only(Call::kView).empty());

    TearDown();
    SetUp();
    // TearDown has just reset the options, so the state stack has to be chosen again before this
    // second movie.
    gJotRenderOptions = kJotRenderWithStateStack;
    // This many sprites, with the level root and the shape on top, need more entries than the
    // stack has, so the innermost shape is not reached.
    ASSERT_TRUE(jotdraw::Show(Nested(kJotRenderStateEntries)));
    JotRender();
    EXPECT_TRUE(Drawn().empty());
    // (A nesting this deep also keeps the deeper timelines from advancing, with a line of its own.)
    const auto& traces = jotdraw::TheRecorder().traces;
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.find("render-state stack") != std::string::npos; }),
              1)
        << ::testing::PrintToString(traces);
    EXPECT_EQ(JotGetRenderStateStack().Index(), 0);
}

TEST_F(Render, AThirtyThirdOpenMaskIsNotDrawnWithOneDiagnostic)
{
    std::string places;
    // All 33 masks reach to depth 100, so none has closed when b arrives at depth 50 and they are
    // all open together.
    for (int depth = 1; depth <= 33; ++depth)
        places += " place " + std::to_string(depth) + " a mask 100\n";
    places += " place 50 b\n";
    ASSERT_TRUE(jotdraw::Show(std::string(kSquares) + "movie\n frame\n" + places + " end\nend\n"));
    JotRender();
    u32 opened = 0, closed = 0, normal = 0;
    // The nested conditional picks one of the three counters itself, and the += 1 then raises that
    // counter.
    for (const auto& [shape, mode] : Drawn())
        (mode == 1 ? opened : mode == -1 ? closed : normal) += 1;
    EXPECT_EQ(opened, 32u);
    EXPECT_EQ(closed, 32u);
    // The one ordinary draw is b: the mask that found no room is left out altogether and not drawn
    // as a plain shape.
    EXPECT_EQ(normal, 1u);
    EXPECT_EQ(jotdraw::TheRecorder().traces.size(), 1u);
}

}   // namespace jotrender_test
