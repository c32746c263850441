// Curves: values between and beyond the points, points parsed from texts (kept sorted, duplicates and pieces
// that do not read dropped, a full curve keeping the first arrivals), room and clearing, and a person's curve
// set with its motives, its built-in texts and its texts from a string set of a resource file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../support/objectdata_test_support.h"
#include "simulator/people/curve.h"

using namespace objtest;

namespace curve_test {

typedef std::vector<std::pair<f32, f32>> Points;

Points PointsOf(const Curve& curve)
{
    Points out;
    for (s32 i = 0; i < curve.GetCount(); ++i)
        out.push_back({curve.GetPoint(i).x, curve.GetPoint(i).y});
    return out;
}

// A curve with room for `capacity` points, parsed from a text.
struct Parsed {
    Curve curve;
    Parsed(const char* text, s32 capacity = 8)
    {
        curve.Reserve(capacity);
        curve.ParsePoints(text);
    }
};

TEST(Curve, ValuesInterpolateOnTheSegmentLeftOfThePointAndHoldBeyondTheEnds)
{
    struct Case {
        const char* text;
        f32         v;
        f32         expected;
    };
    const Case cases[] = {
        {"(-100;5) (-40;2) (40;2) (100;3)", 0.0f, 2.0f},
        {"(-100;5) (-40;2) (40;2) (100;3)", -70.0f, 3.5f},
        {"(-100;5) (-40;2) (40;2) (100;3)", 100.0f, 3.0f},
        {"(-100;5) (-40;2) (40;2) (100;3)", 150.0f, 3.0f},
        {"(-100;5) (-40;2) (40;2) (100;3)", -150.0f, 5.0f},
        {"(-100;5) (-40;2) (40;2) (100;3)", -100.0f, 5.0f},    // at the first x: the first y
        {"(-100;5) (-40;2) (40;2) (100;3)", 70.0f, 2.5f},
        {"(-100;2) (0;1) (100;2)", 0.0f, 1.0f},                // at a point's x: from the segment on its left
        {"(-100;2) (0;1) (100;2)", 50.0f, 1.5f},
        {"(-100;2) (0;1) (100;2)", -25.0f, 1.25f},
        {"(7;4)", -1000.0f, 4.0f},                              // one point answers its y everywhere
        {"(7;4)", 7.0f, 4.0f},
        {"(7;4)", 1000.0f, 4.0f},
        {"", 5.0f, 0.0f},                                       // no points: 0
        {"(0;0) (10;-20)", 2.5f, -5.0f},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_FLOAT_EQ(p.curve.GetValue(c.v), c.expected) << c.text << " at " << c.v;
    }
}

TEST(Curve, ParsingKeepsThePointsThatReadSortedAndDropsTheRest)
{
    const std::string longPiece = "(2;" + std::string(251, ' ') + "2)";     // 256 characters
    const std::string fittingPiece = "(7;" + std::string(250, ' ') + "8)";  // 255 characters
    const std::string withLong = "(1;1) " + longPiece + " (3;3)";
    const std::string withFitting = "(1;1) " + fittingPiece + " (3;3)";
    struct Case {
        std::string text;
        s32         capacity;
        Points      expected;
    };
    const Case cases[] = {
        {"(1;2) (3", 8, {{1, 2}}},                                  // an unclosed piece ends the text
        {"(a;2) (3;4)", 8, {{3, 4}}},                               // a piece that does not read is skipped
        {"(-100;-100) (25;25) (-35;15)", 8, {{-100, -100}, {-35, 15}, {25, 25}}},
        {"(0;1) (5;1) (0;9) (5;9) (3;3) (3;7)", 8, {{0, 1}, {3, 3}, {5, 1}}},   // an x already there is dropped
        {"(5;5) (1;1) (4;4) (2;2) (3;3)", 4, {{1, 1}, {2, 2}, {4, 4}, {5, 5}}}, // a full curve keeps the first four
        {"(5;5) (1;1)", 0, {}},                                     // no room
        {withLong, 8, {{1, 1}, {3, 3}}},                            // a piece over 255 characters is skipped
        {withFitting, 8, {{1, 1}, {3, 3}, {7, 8}}},
        {"((1;2) (4;5)", 8, {{4, 5}}},
        {"noise (2;-3)x(-8;6) tail", 8, {{-8, 6}, {2, -3}}},
        {"(1;2;3) (1 2) (4;2", 8, {{1, 2}}},                     // two integers read, whatever follows
        {"no points at all", 8, {}},
        {"", 8, {}},
    };
    for (const Case& c : cases) {
        Parsed p(c.text.c_str(), c.capacity);
        EXPECT_EQ(PointsOf(p.curve), c.expected) << c.text;
    }
}

TEST(Curve, EverySegmentKeepsTheReciprocalOfItsWidthAsPointsArrive)
{
    Curve curve;
    curve.Reserve(5);
    curve.AddPoint(10.0f, 0.0f);
    curve.AddPoint(-10.0f, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetInverseWidth(0), 1.0f / 20.0f);
    curve.AddPoint(0.0f, 1.0f);     // splits the segment
    EXPECT_FLOAT_EQ(curve.GetInverseWidth(0), 0.1f);
    EXPECT_FLOAT_EQ(curve.GetInverseWidth(1), 0.1f);
    curve.AddPoint(-50.0f, 0.0f);   // new first point
    curve.AddPoint(12.0f, 0.0f);    // new last point
    const f32 widths[] = {40.0f, 10.0f, 10.0f, 2.0f};
    ASSERT_EQ(curve.GetCount(), 5);
    for (s32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(curve.GetInverseWidth(i), 1.0f / widths[i]) << i;
    EXPECT_FLOAT_EQ(curve.GetValue(-5.0f), 0.5f);
    EXPECT_FLOAT_EQ(curve.GetValue(11.0f), 0.0f);

    curve.AddPoint(1.0f, 1.0f);     // full: dropped
    EXPECT_EQ(curve.GetCount(), 5);
}

TEST(Curve, ReserveEmptiesTheCurveAndClearKeepsItsRoom)
{
    Curve curve;
    EXPECT_EQ(curve.GetCapacity(), 0);
    EXPECT_EQ(curve.GetMotive(), -1);
    curve.AddPoint(1.0f, 1.0f);
    EXPECT_EQ(curve.GetCount(), 0) << "no room before Reserve";

    curve.Reserve(3);
    curve.ParsePoints("(1;1) (2;2) (3;3) (4;4)");
    EXPECT_EQ(PointsOf(curve), (Points{{1, 1}, {2, 2}, {3, 3}}));
    curve.Clear();
    EXPECT_EQ(curve.GetCount(), 0);
    EXPECT_EQ(curve.GetCapacity(), 3);
    curve.ParsePoints("(9;9) (8;8)");
    EXPECT_EQ(PointsOf(curve), (Points{{8, 8}, {9, 9}}));

    curve.Reserve(1);
    EXPECT_EQ(curve.GetCount(), 0);
    curve.ParsePoints("(4;1) (2;2)");
    EXPECT_EQ(PointsOf(curve), (Points{{4, 1}}));
    for (s32 capacity : {0, -3}) {
        curve.Reserve(capacity);
        EXPECT_EQ(curve.GetCapacity(), 0) << capacity;
        EXPECT_EQ(curve.GetCount(), 0) << capacity;
    }
}

TEST(CurveSet, ANewSetHasNineIdentityCurvesOnTheirMotives)
{
    f32 motives[16] = {};
    CurveSet set(nullptr, motives);
    EXPECT_EQ(set.GetMotives(), motives);
    ASSERT_EQ(set.GetCount(), 9);
    const s32 expectedMotives[9] = {5, 6, 7, 8, 9, 3, 13, 14, 15};
    for (s32 i = 0; i < 9; ++i) {
        const Curve* curve = set.GetCurve(i);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetMotive(), expectedMotives[i]) << i;
        EXPECT_EQ(curve->GetCapacity(), 4) << i;
        EXPECT_EQ(PointsOf(*curve), (Points{{-100, -100}, {100, 100}})) << i;
        EXPECT_FLOAT_EQ(curve->GetValue(37.0f), 37.0f) << i;
    }
    EXPECT_EQ(set.GetCurve(9), nullptr);
    EXPECT_EQ(set.GetCurve(-1), nullptr);
}

TEST(CurveSet, TheBuiltInTextsFillTheNineCurves)
{
    CurveSet set(nullptr, nullptr);
    set.LoadFromTexts(CurveSet::kBuiltInTexts, CurveSet::kCurveCount);
    const Points expected[9] = {
        {{-100, -100}, {-72, 90}, {100, 90}},
        {{-100, -100}, {-80, -30}, {-45, 0}, {10, 10}},
        {{-100, -100}, {-25, 40}, {50, 50}},
        {{-100, -100}, {-35, 15}, {25, 25}},                   // hygiene, sorted as its points arrive
        {{-100, -100}, {-20, -20}, {0, 0}, {50, 25}},
        {{-100, -100}, {-50, -80}},
        {{-100, -100}, {-25, 40}, {50, 50}},
        {{-100, -100}, {0, 65}, {75, 75}},
        {{-100, -100}, {0, 65}, {75, 75}},
    };
    for (s32 i = 0; i < 9; ++i)
        EXPECT_EQ(PointsOf(*set.GetCurve(i)), expected[i]) << i;
    EXPECT_FLOAT_EQ(set.GetCurve(0)->GetValue(0.0f), 90.0f);
    EXPECT_FLOAT_EQ(set.GetCurve(3)->GetValue(-5.0f), 20.0f);
}

TEST(CurveSet, LoadingTextsClearsOnlyTheCurvesGivenAndSkipsNullTexts)
{
    CurveSet set(nullptr, nullptr);
    const char* texts[12] = {"(1;1) (2;2)", nullptr, "(5;5)"};
    for (s32 i = 3; i < 12; ++i)
        texts[i] = "(0;9)";
    set.LoadFromTexts(texts, 2);
    EXPECT_EQ(PointsOf(*set.GetCurve(0)), (Points{{1, 1}, {2, 2}}));
    EXPECT_EQ(set.GetCurve(1)->GetCount(), 0) << "a null text leaves the curve cleared";
    EXPECT_EQ(PointsOf(*set.GetCurve(2)), (Points{{-100, -100}, {100, 100}})) << "beyond n: untouched";

    // More texts than curves: the nine curves take theirs, the rest are not read.
    set.LoadFromTexts(texts, 12);
    EXPECT_EQ(PointsOf(*set.GetCurve(2)), (Points{{5, 5}}));
    EXPECT_EQ(PointsOf(*set.GetCurve(8)), (Points{{0, 9}}));
}

// Source 1 holds string set 77 with three curve texts (the second empty) and string set 12 with ten.
Kins WithCurveStrings()
{
    Kins kins;
    Source first;
    first.definitions = {{0x11110005, 1, 4}};
    Source curves;
    curves.strings = {{12, {"(0;0)", "(0;1)", "(0;2)", "(0;3)", "(0;4)", "(0;5)", "(0;6)", "(0;7)", "(0;8)", "(0;9)"}},
                      {77, {"(0;1) (10;2)", "", "(5;5) (-5;-5) (6;6) (7;7) (8;8)"}}};
    kins.sources = {first, curves};
    kins.global = 1;
    return kins;
}

class CurveStringsTest : public ObjectDataFixture {};

TEST_F(CurveStringsTest, AStringSetGivesCurveIStringIPlusOneAndClearsTheCurvesItLacks)
{
    Load(WithCurveStrings());
    CurveSet set(nullptr, nullptr);
    set.LoadFromStrings(1, 77);
    EXPECT_EQ(PointsOf(*set.GetCurve(0)), (Points{{0, 1}, {10, 2}}));
    EXPECT_EQ(set.GetCurve(1)->GetCount(), 0);
    EXPECT_EQ(PointsOf(*set.GetCurve(2)), (Points{{-5, -5}, {5, 5}, {6, 6}, {7, 7}})) << "room for 4";
    for (s32 i = 3; i < 9; ++i)
        EXPECT_EQ(set.GetCurve(i)->GetCount(), 0) << i;

    set.LoadFromStrings(1, 12);
    for (s32 i = 0; i < 9; ++i)
        EXPECT_EQ(PointsOf(*set.GetCurve(i)), (Points{{0, f32(i)}})) << "string " << i + 1 << " for curve " << i;

    // A set id the file lacks, or a file that is not there, clears every curve.
    struct Case {
        u32 file;
        u16 id;
    };
    for (const Case& c : {Case{1, 78}, Case{0, 77}, Case{0xFFFFFFFFu, 77}, Case{9, 77}}) {
        set.LoadFromTexts(CurveSet::kBuiltInTexts, CurveSet::kCurveCount);
        set.LoadFromStrings(c.file, c.id);
        for (s32 i = 0; i < 9; ++i)
            EXPECT_EQ(set.GetCurve(i)->GetCount(), 0) << c.file << " " << c.id << " curve " << i;
    }
}

} // namespace curve_test
