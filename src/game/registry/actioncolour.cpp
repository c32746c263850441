// Tinting interaction texts by their action class.
#include "registry/actioncolour.h"

#include "text/e_format.h"

namespace {

// Puts a colour tag in front of an interaction's text according to its action class, and
// separately orders classes by rank.
struct ClassColour {
    u8 red, green, blue;
};

constexpr ClassColour kClassColours[] = {
    {26, 175, 39},
    {245, 245, 0},
    {145, 26, 18},
    {128, 124, 128},
};
constexpr u32 kFirstColouredClass = 1;
constexpr u32 kColouredClasses = sizeof(kClassColours) / sizeof(kClassColours[0]);
constexpr u32 kTagBytes = 32;

// Class 4 ranks highest and class 0 next; the others rank by their own number.
u32 RankOf(u32 actionClass)
{
    if (actionClass == 4)
        return kActionClassCount + 1;
    if (actionClass == 0)
        return kActionClassCount;
    return actionClass;
}

} // namespace

void ColourActionText(RefWString& text, u32 actionClass)
{
    // Classes 5 to 7 can be stored but have no colour: their texts stay plain.
    if (actionClass < kFirstColouredClass || actionClass >= kFirstColouredClass + kColouredClasses)
        return;
    const ClassColour& c = kClassColours[actionClass - kFirstColouredClass];
    // Done before the tag goes in, so only the text's own spaces become underscores. Class 1 then
    // gets the tag COLOR_FF1AAF27 in angle brackets.
    for (u32 i = 0; i < text.Length(); ++i)
        if (text[i] == u' ')
            text.SetAt(i, u'_');
    char tag[kTagBytes];
    ESnprintf(tag, kTagBytes, "<COLOR_FF%02X%02X%02X>", unsigned(c.red), unsigned(c.green), unsigned(c.blue));
    RefWString wideTag;
    wideTag.AssignNarrow(tag);
    text.Insert(0, wideTag);
}

// Strict comparison: equal classes do not rank above each other.
bool ActionClassRanksAbove(u32 a, u32 b)
{
    return RankOf(a) > RankOf(b);
}
