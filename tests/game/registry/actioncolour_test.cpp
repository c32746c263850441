// Action colour markup and the ranking of action classes.
#include <gtest/gtest.h>

#include <string>

#include "heap_test_support.h"

#include "registry/actioncolour.h"

namespace actioncolour_test {

// Checks that ColourActionText puts a colour tag before the text of classes 1 to 4 and joins its
// words with underscores, that other classes keep their text, and that ActionClassRanksAbove
// follows one fixed order.
class ColourMarkup : public heaptest::WithMainHeap {};
class ActionClassRanking : public heaptest::WithMainHeap {};

std::u16string Str(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

TEST_F(ColourMarkup, ColouredClassesJoinTheWordsBehindTheirTag)
{
    struct Case {
        u32 actionClass;
        const char16_t* expected;
    } cases[] = {
        {1, u"<COLOR_FF1AAF27>a_b"},
        {2, u"<COLOR_FFF5F500>a_b"},
        {3, u"<COLOR_FF911A12>a_b"},
        {4, u"<COLOR_FF807C80>a_b"},
    };
    for (const Case& c : cases) {
        RefWString text(u"a b");
        ColourActionText(text, c.actionClass);
        EXPECT_EQ(Str(text), c.expected) << "class " << c.actionClass;
    }
    // Each space becomes its own underscore; leading, trailing and doubled spaces are neither
    // trimmed nor merged.
    RefWString spaced(u" x  y ");
    ColourActionText(spaced, 2);
    EXPECT_EQ(Str(spaced), u"<COLOR_FFF5F500>_x__y_");
}

TEST_F(ColourMarkup, ClassZeroAndClassesWithoutAColourStayPlain)
{
    for (u32 actionClass : {0u, 5u, 6u, 7u, 8u, 0xFFFFFFFFu}) {
        RefWString text(u"a b");
        ColourActionText(text, actionClass);
        EXPECT_EQ(Str(text), u"a b") << "class " << actionClass;
    }
}

TEST_F(ColourMarkup, SharedTextIsNotChangedThroughACopy)
{
    RefWString original(u"go home");
    // The copy may share its buffer with the original, so colouring has to separate the two before
    // it writes.
    RefWString tinted = original;
    ColourActionText(tinted, 1);
    EXPECT_EQ(Str(original), u"go home");
    EXPECT_EQ(Str(tinted), u"<COLOR_FF1AAF27>go_home");
}

TEST_F(ActionClassRanking, FourThenZeroThenTheLargerClass)
{
    const u32 order[] = {4, 0, 7, 6, 5, 3, 2, 1};   // highest first
    // Compares all 64 pairs. Where i equals j the expected answer is false: a class does not rank
    // above itself.
    for (u32 i = 0; i < 8; ++i)
        for (u32 j = 0; j < 8; ++j)
            EXPECT_EQ(ActionClassRanksAbove(order[i], order[j]), i < j) << order[i] << " vs " << order[j];
}

} // namespace actioncolour_test
