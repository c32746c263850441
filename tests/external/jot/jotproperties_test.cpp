// Instance properties: what _x, _xscale, _rotation, _alpha, _visible, _width ... read and what assigning them
// does to the matrix, the colour transform and the flags; the bounds of a subtree; the paths, names and
// global functions an instance answers; and the names it leaves to ordinary members.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "JotRender.h"
#include "JotRenderContext.h"
#include "JotString.h"
#include "jot_character_records.h"
#include "jot_test_host.h"

namespace jotproperties_test {

using jottest::CharacterRecords;

// Builds a small tree of instances inside a running player and checks property access by name, by
// index and through the interpreter. The fixture hangs a hand-made root in the player's root list;
// Place adds characters below it, and Read and Set go through the same member lookup and
// assignment calls that take any name. The enum gives the indices GetProperty and SetProperty
// take, so its order must match theirs. Each test gets its own root and records, and teardown
// shuts the player down before the records go.
enum : u32 { kX, kY, kXScale, kYScale, kWidth, kHeight, kRotation, kAlpha, kRed, kGreen, kBlue, kVisible };

class Properties : public jottest::PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // The optional delays construction until the base class has set the player up, and lets
        // TearDown destroy the records before the base class takes the player down.
        records.emplace();
        root = JotCIH::Create(kJotTypeMovie, JotCharacterInst::Create(9));
        root->SetDepthWord(kJotDepthFrameBits);
        JotDisplayListState* levels = JotGetPlayerObject()->Root().State();
        levels->insert(levels->FindPredecessor(0, nullptr), root);
    }

    void TearDown() override
    {
        JotShutdown(0);      // the instances go before their records
        records.reset();
        PlayerTest::TearDown();
    }

    // The parent must own a display list, since the result of DisplayList() is dereferenced
    // unchecked; a shape cannot serve as parent here.
    JotCIH* Place(JotCIH* parent, s32 depth, const u8* character, const char* name = nullptr)
    {
        JotPlaceArgs args;
        args.depth = depth;
        args.character = character;
        args.parent = parent;
        const JotNativeString text(name);
        // args.name points at the local text, which outlives the JotPlace call. A null pointer,
        // not an empty string, marks an unnamed instance.
        args.name = name ? &text : nullptr;
        return JotPlace(*parent->Data()->DisplayList(), nullptr, args);
    }

    // A sprite named "a" holding one shape 100 wide and 40 high at (10, 20).
    JotCIH* Clip()
    {
        JotCIH* clip = Place(root, 1, records->Add(5), "a");
        Place(clip, 1, records->AddWithBounds(1, 10, 20, 110, 60));
        return clip;
    }

    // Gives null when the instance has no answer for the name, so a caller must check before using
    // the result.
    JotValue* Read(JotCIH* instance, const char* name)
    {
        return instance->objectMemberLookup(JotNativeString(name));
    }
    float ReadNumber(JotCIH* instance, const char* name)
    {
        JotValue* value = Read(instance, name);
        EXPECT_NE(value, nullptr) << name;
        // The failure is already recorded above; the odd number lets the test go on without
        // dereferencing null and matches no value expected in these tests.
        return value ? value->toNumber() : -12345.0f;
    }
    // The result tells whether the name was taken as a property, not whether anything changed: a
    // negative _width answers true and leaves the scale alone.
    bool Set(JotCIH* instance, const char* name, JotValue* value)
    {
        return instance->objectMemberSet(JotNativeString(name), value);
    }
    bool SetNumber(JotCIH* instance, const char* name, float v) { return Set(instance, name, JotNumber::Create(v)); }

    std::optional<CharacterRecords> records;   // lives while the player's pools do
    JotCIH* root = nullptr;
};

TEST_F(Properties, ANewInstanceReadsTheIdentityTransform)
{
    JotCIH* clip = Clip();
    // Scales and alpha are percentages, so the identity reads 100. The width is 110 - 10 = 100 and
    // the height 60 - 20 = 40, from the shape's bounds.
    const struct { const char* name; float value; } cases[] = {
        {"_x", 0}, {"_y", 0}, {"_xscale", 100}, {"_yscale", 100}, {"_rotation", 0}, {"_alpha", 100},
        {"_width", 100}, {"_height", 40},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ReadNumber(clip, c.name), c.value) << c.name;
    JotValue* visible = Read(clip, "_visible");
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->GetType(), u32(kJotTypeBoolean));
    EXPECT_TRUE(visible->toBoolean());
    // Index 12 is one past kVisible, the last valid one. Both it and the largest u32 give -1
    // instead of reading beyond the table of properties.
    EXPECT_EQ(clip->GetProperty(12), -1.0f);
    EXPECT_EQ(clip->GetProperty(0xFFFFFFFF), -1.0f);
}

TEST_F(Properties, RotationKeepsTheScalesAndReadsBackTheStoredAngle)
{
    JotCIH* clip = Clip();
    // Unequal scales are set first, so that a rotation that lost or mixed them would show in the
    // matrix.
    ASSERT_TRUE(SetNumber(clip, "_yscale", 200));
    ASSERT_TRUE(SetNumber(clip, "_rotation", 30));
    const float* m = clip->Matrix();
    // The first column is (cos 30, sin 30) times 1, the second (-sin 30, cos 30) times 2, which
    // gives (0.866, 0.5) and (-1, 1.732).
    EXPECT_NEAR(m[0], 0.866025f, 1e-5);
    EXPECT_NEAR(m[1], 0.5f, 1e-5);
    EXPECT_NEAR(m[2], -1.0f, 1e-5);
    EXPECT_NEAR(m[3], 1.732051f, 1e-5);
    EXPECT_NEAR(ReadNumber(clip, "_xscale"), 100.0f, 1e-4);
    EXPECT_NEAR(ReadNumber(clip, "_yscale"), 200.0f, 1e-4);
    // Compared exactly, because the angle that was set is returned. One worked out again from the
    // matrix could differ in the last bits.
    EXPECT_EQ(ReadNumber(clip, "_rotation"), 30.0f);
    EXPECT_TRUE(clip->Flags() & kJotFlagScriptTransform);

    // _xscale 50 then _rotation 90: the scale stays with the first column.
    JotCIH* other = Place(root, 2, records->Add(5), "b");
    ASSERT_TRUE(SetNumber(other, "_xscale", 50));
    EXPECT_FLOAT_EQ(other->Matrix()[0], 0.5f);
    ASSERT_TRUE(SetNumber(other, "_rotation", 90));
    // The first column is 0.5 * (cos 90, sin 90) = (0, 0.5) and the second (-sin 90, cos 90) =
    // (-1, 0).
    EXPECT_NEAR(other->Matrix()[0], 0.0f, 1e-6);
    EXPECT_NEAR(other->Matrix()[1], 0.5f, 1e-6);
    EXPECT_NEAR(other->Matrix()[2], -1.0f, 1e-6);
    EXPECT_NEAR(other->Matrix()[3], 0.0f, 1e-6);
    EXPECT_EQ(ReadNumber(other, "_rotation"), 90.0f);
}

TEST_F(Properties, RotationWithoutAStoredAngleComesFromTheMatrix)
{
    JotCIH* clip = Clip();
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // The second entry is -s, so this turns by -0.5 radians, which the read converts to about
    // -28.65 degrees.
    const float turned[6] = {c, -s, s, c, 0, 0};
    clip->SetMatrix(turned);
    EXPECT_NEAR(ReadNumber(clip, "_rotation"), -0.5f * 57.29578f, 1e-3);
    // The angle of the first column (-1, 0) taken alone would be 180 degrees, so the case without
    // shear has to be told apart.
    const float mirrored[6] = {-1, 0, 0, 1, 0, 0};   // a pure scale reads 0
    clip->SetMatrix(mirrored);
    EXPECT_EQ(ReadNumber(clip, "_rotation"), 0.0f);
}

TEST_F(Properties, RotationIsReducedToPlusOrMinus180)
{
    // Values above 180 lose whole turns: 200 - 360 = -160 and 900 - 720 = 180. Values below -180
    // are kept as set, so -190 reads -190.
    const struct { float set; float read; } cases[] = {
        {200, -160}, {-190, -190}, {540, 180}, {270, -90}, {900, 180}, {-200, -200}, {180, 180}, {45, 45},
    };
    JotCIH* clip = Clip();
    for (const auto& c : cases) {
        ASSERT_TRUE(SetNumber(clip, "_rotation", c.set));
        EXPECT_FLOAT_EQ(ReadNumber(clip, "_rotation"), c.read) << c.set;
        // The same clip is turned eight times in a row, so this also checks that repeated rotation
        // does not let the scale drift.
        EXPECT_NEAR(ReadNumber(clip, "_xscale"), 100.0f, 1e-3) << c.set;
    }
}

TEST_F(Properties, AlphaVisibleAndTheColourOffsets)
{
    // The multiplier is the percentage over 100. Negative values stop at 0, but there is no upper
    // limit: 250 gives 2.5.
    const struct { float set; float multiplier; } alphas[] = {{37.5f, 0.375f}, {-3, 0}, {250, 2.5f}, {0, 0}};
    JotCIH* clip = Clip();
    for (const auto& c : alphas) {
        ASSERT_TRUE(SetNumber(clip, "_alpha", c.set));
        EXPECT_FLOAT_EQ(clip->ColourTransform()[0], c.multiplier) << c.set;
    }
    // Exactly 0.5 still hides the clip; only a greater value shows it.
    const struct { float set; bool shown; } visibles[] = {{0.5f, false}, {0.51f, true}, {0, false}, {1, true}};
    for (const auto& c : visibles) {
        ASSERT_TRUE(SetNumber(clip, "_visible", c.set));
        EXPECT_EQ(bool(clip->Flags() & kJotFlagVisible), c.shown) << c.set;
        EXPECT_EQ(Read(clip, "_visible")->toBoolean(), c.shown) << c.set;
    }
    // The offsets are in 1/255 and leave the script-transform flag alone.
    JotCIH* fresh = Place(root, 3, records->Add(5));
    // Red lands in slot 5 as 255 / 255 = 1 and blue in slot 7 as 51 / 255 = 0.2; reading
    // multiplies by 255 again.
    fresh->SetProperty(kRed, 255, true);
    fresh->SetProperty(kBlue, 51, true);
    EXPECT_NEAR(fresh->ColourTransform()[5], 1.0f, 1e-6);
    EXPECT_NEAR(fresh->ColourTransform()[7], 0.2f, 1e-6);
    EXPECT_NEAR(fresh->GetProperty(kBlue), 51.0f, 1e-4);
    EXPECT_FALSE(fresh->Flags() & kJotFlagScriptTransform);
    // With false as the last argument, even a change of position does not mark the instance as
    // moved by a script.
    fresh->SetProperty(kX, 5, false);
    EXPECT_FALSE(fresh->Flags() & kJotFlagScriptTransform);
}

TEST_F(Properties, WidthAndHeightScaleToTheBounds)
{
    JotCIH* clip = Clip();
    // The new scale is the old one times wanted over current width: 100 * 50 / 100 = 50. The
    // height below goes 100 * 80 / 40 = 200.
    ASSERT_TRUE(SetNumber(clip, "_width", 50));
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_xscale"), 50.0f);
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_width"), 50.0f);
    ASSERT_TRUE(SetNumber(clip, "_height", 80));
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_yscale"), 200.0f);
    // A width of 0 does not collapse the column: the scale stops at a small positive value, so
    // later assignments still have something to scale.
    ASSERT_TRUE(SetNumber(clip, "_width", 0));
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_xscale"), 1.1322573f);
    ASSERT_TRUE(SetNumber(clip, "_width", -5));   // ignored
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_xscale"), 1.1322573f);
}

TEST_F(Properties, WidthOnARotatedInstanceNeverScalesBelowTheFloor)
{
    JotCIH* clip = Clip();
    ASSERT_TRUE(SetNumber(clip, "_rotation", 30));
    ASSERT_TRUE(SetNumber(clip, "_width", 0));
    // The limit is far higher than for the unturned clip, which drops to about 1.13: here a width
    // of 0 leaves the scale above its starting 100.
    EXPECT_GE(ReadNumber(clip, "_xscale"), 113.2257f);
    EXPECT_NEAR(ReadNumber(clip, "_rotation"), 30.0f, 1e-3);
}

TEST_F(Properties, DegenerateMatricesAreLeftAsTheyAre)
{
    JotCIH* empty = Place(root, 1, records->Add(5), "empty");   // no bounds: width 0
    EXPECT_EQ(ReadNumber(empty, "_width"), 0.0f);
    // No factor can turn a width of 0 into 30, so the assignment is accepted but the matrix stays
    // the identity.
    ASSERT_TRUE(SetNumber(empty, "_width", 30));
    EXPECT_EQ(empty->Matrix()[0], 1.0f);

    JotCIH* clip = Clip();
    const float flat[6] = {0, 0, 1, 1, 7, 8};   // the first column is zero
    clip->SetMatrix(flat);
    // Even _yscale and _height change nothing, though the second column (1, 1) is not zero. All
    // six entries are compared, so the translation must survive too.
    for (const char* name : {"_xscale", "_yscale", "_width", "_height"}) {
        ASSERT_TRUE(SetNumber(clip, name, 50)) << name;
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(clip->Matrix()[i], flat[i]) << name << " " << i;
    }
    const float sideways[6] = {0, 2, -3, 0, 0, 0};   // a = 0 with b and c set
    clip->SetMatrix(sideways);
    // Scales are column lengths: (0, 2) has length 2 and reads 200, (-3, 0) has length 3 and reads
    // 300.
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_xscale"), 200.0f);
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_yscale"), 300.0f);
    // Only the two size properties are tried here; with a zero first entry they leave the matrix
    // alone.
    for (const char* name : {"_width", "_height"}) {
        ASSERT_TRUE(SetNumber(clip, name, 50)) << name;
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(clip->Matrix()[i], sideways[i]) << name << " " << i;
    }
    // Rotation rebuilds both columns from their lengths, so angle 0 turns them back onto the axes
    // as (2, 0) and (0, 3).
    ASSERT_TRUE(SetNumber(clip, "_rotation", 0));
    EXPECT_FLOAT_EQ(clip->Matrix()[0], 2.0f);
    EXPECT_FLOAT_EQ(clip->Matrix()[3], 3.0f);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_FALSE(std::isnan(clip->Matrix()[i]));
}

TEST_F(Properties, BoundsWalkTheSubtreeWithoutMasksInTheParentsSpace)
{
    JotCIH* clip = Clip();
    JotCIH* inner = Place(clip, 2, records->Add(5));
    Place(inner, 1, records->AddWithBounds(10, -5, -5, 5, 5));   // static text
    // The text's -5..5 becomes x 90..110 and y -10..10 in the clip's space; the clip's own move by
    // 50 is added after that.
    const float moved[6] = {2, 0, 0, 2, 100, 0};
    inner->SetMatrix(moved);
    JotCIH* mask = Place(clip, 3, records->AddWithBounds(1, -1000, -1000, 1000, 1000));
    // A non-zero clip depth makes this shape a mask. If it were counted, the bounds would reach
    // from -950 to 1050.
    mask->Data()->clipDepth = 4;
    const float placed[6] = {1, 0, 0, 1, 50, 50};
    clip->SetMatrix(placed);

    float r[4];
    JotCIH::GetBounds(clip, r);
    // The shape gives x 60..160, y 70..110; the static text, scaled and moved, x 140..160, y 40..60.
    EXPECT_FLOAT_EQ(r[0], 60);
    EXPECT_FLOAT_EQ(r[1], 40);
    EXPECT_FLOAT_EQ(r[2], 160);
    EXPECT_FLOAT_EQ(r[3], 110);
    // Now the inner sprite sets the top edge at -60 and the right edge at 360, so nested matrices
    // must move both the minimum and the maximum.
    const float far[6] = {2, 0, 0, 2, 300, -100};
    inner->SetMatrix(far);
    JotCIH::GetBounds(clip, r);
    EXPECT_FLOAT_EQ(r[1], 50 - 100 - 10);
    EXPECT_FLOAT_EQ(r[2], 50 + 300 + 10);
    // The walk must leave the shared matrix stack as it found it, or whatever uses the context
    // next would start under a leftover matrix.
    EXPECT_EQ(JotGetRenderingContext().MatrixDepth(), 0u);

    // With nothing to add, the result is four zeros and not an inverted start rectangle.
    JotCIH* nothing = Place(root, 5, records->Add(8));   // a morph adds nothing
    JotCIH::GetBounds(nothing, r);
    for (float v : r)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(Properties, PathsNamesFramesAndGlobalFunctions)
{
    JotCIH* clip = Clip();
    JotNativeString text;
    Read(clip, "_target")->toString(text);
    EXPECT_STREQ(text.c_str(), "/a");
    Read(clip, "_url")->toString(text);
    EXPECT_STREQ(text.c_str(), "_level0.a");
    Read(root, "_target")->toString(text);
    EXPECT_STREQ(text.c_str(), "/");
    Read(clip, "_name")->toString(text);
    EXPECT_STREQ(text.c_str(), "a");

    EXPECT_EQ(ReadNumber(clip, "_currentframe"), 0.0f);   // before its first frame
    // The stored frame counts from 0 and the property from 1, so 2 reads 3.
    static_cast<JotTimelineInst*>(clip->Data())->currentFrame = 2;
    EXPECT_EQ(ReadNumber(clip, "_currentframe"), 3.0f);
    EXPECT_FALSE(SetNumber(clip, "_currentframe", 5));
    EXPECT_EQ(ReadNumber(clip, "_currentframe"), 3.0f);

    // Pointers are compared: the instance hands out the shared global function itself, not a copy.
    EXPECT_EQ(Read(clip, "escape"), JotGetGlobalFunction(kJotGlobalEscape));
    EXPECT_EQ(Read(clip, "setInterval"), JotGetGlobalFunction(kJotGlobalSetInterval));
    EXPECT_EQ(Read(clip, "Boolean"), JotGetGlobalFunction(kJotGlobalBoolean));
    for (const char* name : {"_X", "extern", "_droptarget", "_quality", "nothing"})
        EXPECT_EQ(Read(clip, name), nullptr) << name;

    // Renaming must also move the entry in the parent's hash: the old key goes, the new one finds
    // the same clip, and the path follows.
    ASSERT_TRUE(Set(clip, "_name", JotString::Create("z")));
    JotNativeHash* siblings = root->GetNativeHash();
    EXPECT_EQ(siblings->Lookup(JotNativeString("a")), nullptr);
    EXPECT_EQ(siblings->Lookup(JotNativeString("z")), clip);
    Read(clip, "_target")->toString(text);
    EXPECT_STREQ(text.c_str(), "/z");
}

TEST_F(Properties, PointerPositionIsReadInTheInstancesSpace)
{
    JotCIH* clip = Clip();
    const float placed[6] = {2, 0, 0, 2, 10, 20};
    clip->SetMatrix(placed);
    JotGetPlayerObject()->SetPointer(30, 50);
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_xmouse"), (30 - 10) * 2.0f);
    EXPECT_FLOAT_EQ(ReadNumber(clip, "_ymouse"), (50 - 20) * 2.0f);
}

TEST_F(Properties, KindsThatTakeNoAssignment)
{
    JotCIH* clip = Clip();
    // This is the shape Clip() placed at depth 1, the only entry in the list.
    JotCIH* shape = clip->Data()->DisplayList()->State()->First();
    ASSERT_EQ(shape->GetType(), u32(kJotTypeShape));
    EXPECT_FALSE(SetNumber(shape, "_x", 5));
    EXPECT_EQ(shape->Matrix()[4], 0.0f);
    EXPECT_FLOAT_EQ(ReadNumber(shape, "_width"), 100.0f);   // reads still answer
    // Undefined is refused here, which leaves the caller free to store it as an ordinary member.
    EXPECT_FALSE(Set(clip, "_x", JotUndefined()));
    EXPECT_FALSE(SetNumber(clip, "_X", 5));
    EXPECT_EQ(clip->Matrix()[4], 0.0f);
}

// Through the interpreter's assignment: an undefined _x becomes an ordinary member and leaves the position;
// a defined one moves the instance and stores nothing.
TEST_F(Properties, TheInterpretersAssignmentReachesTheProperties)
{
    JotCIH* clip = Clip();
    JotActionInterpreter* interpreter = JotGetInterpreter();
    ASSERT_NE(interpreter, nullptr);
    // The path is resolved from the root: "a" finds the clip, then "_x" is assigned on it.
    EXPECT_EQ(interpreter->_setVariable(root, nullptr, JotNativeString("a._x"), JotInteger::Create(12), 1, 0, 0), 1);
    EXPECT_EQ(clip->Matrix()[4], 12.0f);
    EXPECT_EQ(clip->GetNativeHash()->Lookup(JotNativeString("_x")), nullptr);
    // The call still answers 1, because the value refused by the property is stored in the clip's
    // hash instead.
    EXPECT_EQ(interpreter->_setVariable(root, nullptr, JotNativeString("a._x"), JotUndefined(), 1, 0, 0), 1);
    EXPECT_EQ(clip->Matrix()[4], 12.0f);
    EXPECT_NE(clip->GetNativeHash()->Lookup(JotNativeString("_x")), nullptr);
    JotValue* read = interpreter->_getVariable(root, nullptr, JotNativeString("a._x"), 1, 1, 0);
    EXPECT_EQ(read->toNumber(), 12.0f);   // the property hides the member
    JotValue* rotation = interpreter->_getVariable(root, nullptr, JotNativeString("a._rotation"), 1, 1, 0);
    EXPECT_EQ(rotation->GetType(), u32(kJotTypeNumber));
}

}   // namespace jotproperties_test
