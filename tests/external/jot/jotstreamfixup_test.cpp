// The stream fix-up: relocation turns pointer words into console addresses and item indices into values,
// unrelocation gives back the stored stream with renumbered item arrays and marked function records.
#include "movie/JotStreamFixup.h"
#include "movie/JotStreamLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Jot.h"
#include "JotPrimitive.h"
#include "JotSlotValue.h"
#include "JotString.h"
#include "jot_movie_builder.h"
#include "jot_test_host.h"
#include "sdk_memory.h"

namespace jotstreamfixup_test {

using namespace jotmovie;
using StreamFixup = jottest::PlayerTest;

// Joins four bytes with the highest first, so the result does not depend on the host's byte order
// and `at` needs no alignment: 98 76 54 32 reads as 0x98765432.
u32 Get32(const u8* b, u32 at) { return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3]; }

// A movie's files with the image copied into console memory (the player's pool), as the host hands it over.
class Loaded {
public:
    // The bytes in `files` are never changed after this, so they stay the stored form that tests
    // compare the relocated and unrelocated `image` with.
    explicit Loaded(const Movie& movie) : files(WriteMovie(movie))
    {
        image = static_cast<u8*>(JotAlloc(u32(files.image.size())));
        std::memcpy(image, files.image.data(), files.image.size());
        // `items` only points into `files.constFile`, so `files` has to live as long as `items` is
        // used.
        items.base = files.constFile.data();
        items.size = u32(files.constFile.size());
        items.itemTable = files.at.itemTable;
    }
    ~Loaded() { JotFree(image); }
    u32  Size() const { return u32(files.image.size()); }
    u32  Base() const { return ToAddr32(image); }
    void Relocate(u32 stream) { JotRelocateStream(image, Size(), stream, items, &counter); }
    void Unrelocate(u32 stream) { JotUnrelocateStream(image, Size(), stream, &counter); }
    // Meaningful only between Relocate and Unrelocate: before and after that, the array word holds
    // a plain number, not an address.
    JotValue* Item(u32 list, u32 i) const
    {
        return static_cast<JotValue*>(FromAddr32(Get32(image, files.at.lists.at(list) + 4 * i)));
    }
    // Offset in the image of an action's first operand word; the words lie four bytes apart from
    // there, so `+ 8` is the third one.
    u32 WordsOf(u32 action) const { return JotStream::WordStart(files.at.actions.at(action)); }

    MovieFiles    files;
    u8*           image = nullptr;
    JotConstItems items;
    // Both directions advance it by one per item word: relocation counts the items, and
    // unrelocation writes the running number back into each word.
    u32           counter = 0;
};

// Builds a movie of one frame with one action block, so its stream is always `streams.at(0)`;
// `lists` then counts the Push actions in stream order.
Movie OneStream(Stream s, std::vector<ConstItem> items)
{
    Movie m;
    m.items = std::move(items);
    m.frames = {{Actions(std::move(s))}};
    return m;
}

TEST_F(StreamFixup, PointerWordsBecomeTheConsoleAddressesOfTheirTargets)
{
    // The leading actions have no operands and move everything after them along, so the operand
    // words are met at different alignments.
    for (u32 lead = 0; lead < 4; ++lead) {
        Stream s(lead, Op(0x07));
        s.push_back(OpWords(0x8C, {Text("label")}));                          // action lead
        s.push_back(OpBytes(0xB7, {0x00, 0x00, 0x01, 0x00}));                 // unaligned bytes are skipped
        s.push_back(OpWords(0x83, {Text("url"), Value(0)}));                  // a null pointer stays 0
        s.push_back(OpWords(0x94, {Value(5)}));                               // With
        s.push_back(Push({}));                                                // count 0
        Loaded l(OneStream(s, {}));
        const u32 stream = l.files.at.streams.at(0);
        const u32 goTo = l.WordsOf(lead);
        const u32 url = l.WordsOf(lead + 2);
        const u32 with = l.WordsOf(lead + 3);
        const u32 push = l.WordsOf(lead + 4);
        // Read before Relocate, because afterwards these words hold addresses and the stored
        // offsets are gone.
        const u32 labelAt = Get32(l.image, goTo);
        const u32 emptyArray = Get32(l.image, push + 4);
        // The list has no items but its array offset is not 0; a 0 here would count as null and
        // prove nothing about relocation.
        ASSERT_NE(emptyArray, 0u);
        l.Relocate(stream);
        EXPECT_EQ(Get32(l.image, goTo), l.Base() + labelAt) << "lead " << lead;
        EXPECT_STREQ(static_cast<const char*>(FromAddr32(Get32(l.image, goTo))), "label");
        EXPECT_EQ(Get32(l.image, url + 4), 0u);
        // The stored 5 is a length counted from the end of its own word. With the word at offset
        // 100, the relocated value is the base plus 109.
        EXPECT_EQ(Get32(l.image, with), l.Base() + with + 4 + 5) << "the end address of the block";
        EXPECT_EQ(Get32(l.image, push), 0u);
        EXPECT_EQ(Get32(l.image, push + 4), l.Base() + emptyArray) << "an empty list's array is relocated";
        EXPECT_EQ(l.counter, 0u);
        l.Unrelocate(stream);
        // Nothing is pushed and no function is defined here, so no word gets renumbered or marked
        // and the round trip must give back every byte.
        EXPECT_EQ(std::memcmp(l.image, l.files.image.data(), l.Size()), 0) << "lead " << lead;
    }
}

// Each pool entry is a kind, a payload word and a text, and the single Push uses every entry once,
// so list position and pool index are the same here.
TEST_F(StreamFixup, EachItemKindMakesItsValue)
{
    Loaded l(OneStream({Push({0, 1, 2, 3, 4, 5, 6, 7, 8})},
                       {{1, 0, "hello"}, {3, 0, nullptr}, {4, 2, nullptr}, {5, 7, nullptr}, {6, 0x40490FDB, nullptr},
                        {7, 0xFFFFFFFEu, nullptr}, {8, 3, nullptr}, {2, 5, nullptr}, {9, 5, nullptr}}));
    l.Relocate(l.files.at.streams.at(0));
    // The two entries of unknown kind count as well: they still take up an array word.
    EXPECT_EQ(l.counter, 9u);
    ASSERT_EQ(l.Item(0, 0)->GetType(), u32(kJotTypeString));
    EXPECT_STREQ(static_cast<JotString*>(l.Item(0, 0))->Text().c_str(), "hello");
    EXPECT_EQ(l.Item(0, 1), JotUndefined());
    ASSERT_EQ(l.Item(0, 2)->GetType(), u32(kJotTypeRegister));
    EXPECT_EQ(static_cast<JotSlotValue*>(l.Item(0, 2))->Slot(), 2u);
    // The payload is 7, so a value other than 1 also has to count as true.
    ASSERT_EQ(l.Item(0, 3)->GetType(), u32(kJotTypeBoolean));
    EXPECT_TRUE(static_cast<JotBoolean*>(l.Item(0, 3))->Value());
    ASSERT_EQ(l.Item(0, 4)->GetType(), u32(kJotTypeNumber));
    // The payload word is taken as the bits of a float: 0x40490FDB is 3.1415927.
    EXPECT_FLOAT_EQ(static_cast<JotNumber*>(l.Item(0, 4))->Value(), 3.1415927f);
    ASSERT_EQ(l.Item(0, 5)->GetType(), u32(kJotTypeInteger));
    // The payload word is read as signed, so 0xFFFFFFFE becomes -2.
    EXPECT_EQ(static_cast<JotInteger*>(l.Item(0, 5))->Value(), -2);
    ASSERT_EQ(l.Item(0, 6)->GetType(), u32(kJotTypeConstant));
    EXPECT_EQ(static_cast<JotSlotValue*>(l.Item(0, 6))->Slot(), 3u);
    EXPECT_EQ(l.Item(0, 7), JotUndefined()) << "kind 2 is no kind of the format";
    EXPECT_EQ(l.Item(0, 8), JotUndefined()) << "nor is kind 9";
    // Only items 2 to 6 have a value of their own. The string is interned, and items 1, 7 and 8
    // are all the one undefined value, so their counts do not belong to this list alone.
    for (u32 i = 2; i < 7; ++i)
        EXPECT_EQ(l.Item(0, i)->GetRefCount(), 1u) << "the array word's reference, item " << i;
    // A flush leaves them: the array words hold them.
    gJotTempList->Flush();
    EXPECT_EQ(static_cast<JotInteger*>(l.Item(0, 5))->Value(), -2);
    l.Unrelocate(l.files.at.streams.at(0));
}

TEST_F(StreamFixup, AStringUsedByTwoListsIsOneInternedValue)
{
    // The string stands first in one list and second in the other, so it is compared as item (0,
    // 0) and item (1, 1).
    Loaded l(OneStream({Push({0}), Push({1, 0})}, {{1, 0, "onPress"}, {7, 1, nullptr}}));
    l.Relocate(l.files.at.streams.at(0));
    JotValue* first = l.Item(0, 0);
    EXPECT_EQ(first, l.Item(1, 1));
    // One lock for each of the two array words that hold the string.
    EXPECT_EQ(first->GetLockCount(), 2u);
    l.Unrelocate(l.files.at.streams.at(0));
}

// The round trip is deliberately not an exact inverse: item words come back as running numbers and
// two words of each function action as fixed marks, while all other bytes must match the stored
// image.
TEST_F(StreamFixup, UnrelocationRestoresTheStreamAndNumbersTheItems)
{
    Stream s = {
        Push({0, 1, 2}),
        OpWords(0x9B, {Text("f"), Value(2), Names({"a", "b"}), Value(1), Value(7), Value(8)}),
        Op(0x3E),
        OpWords(0x8E, {Text("g"), Value(2), Value(0x00010002), Records({1, 2}, {"x", nullptr}), Value(1), Value(7),
                       Value(8)}),
        Op(0x3E),
        OpWords(0x8F, {Value(1), Value(1), Value(0), Value(0x01000000), Text("e")}),
        Op(0x07),
        Op(0x07),
        OpWords(0x8F, {Value(1), Value(0), Value(0), Value(0x05000003), Value(0)}),   // catch into register 3
        Op(0x07),
        OpWords(0x99, {Value(u32(-6))}),
        OpWords(0x94, {Value(0)}),
        Push({1, 0}),
    };
    Loaded l(OneStream(s, {{1, 0, "one"}, {7, 2, nullptr}, {6, 0x3F800000, nullptr}}));
    const u32 stream = l.files.at.streams.at(0);
    // Function bodies are actions of the stream too, so the Op after each definition takes an
    // index: the definitions are actions 1 and 3, and the catch into a register is action 8.
    const u32 define = l.WordsOf(1);
    const u32 define2 = l.WordsOf(3);
    const u32 names = Get32(l.image, define + 8);
    const u32 records = Get32(l.image, define2 + 12);
    l.Relocate(stream);
    EXPECT_EQ(Get32(l.image, define + 8), l.Base() + names);
    // The stored offset comes from `files.image`, since the same word in `l.image` has already
    // been relocated.
    EXPECT_EQ(Get32(l.image, names + 4), l.Base() + Get32(l.files.image.data(), names + 4));
    // A record is two words, a number and a name pointer, so the names lie at +4 and +12.
    EXPECT_EQ(Get32(l.image, records + 4), l.Base() + Get32(l.files.image.data(), records + 4));
    EXPECT_EQ(Get32(l.image, records + 12), 0u) << "a record without a name";
    EXPECT_EQ(Get32(l.image, l.WordsOf(8) + 16), 0u);
    // Three items from the first Push and two from the last.
    EXPECT_EQ(l.counter, 5u);

    // Relocation left 5 here, and the numbers expected below start at 0.
    l.counter = 0;
    l.Unrelocate(stream);
    Bytes expected = l.files.image;
    // Writes a word highest byte first, the counterpart of Get32.
    auto put = [&](u32 at, u32 v) {
        for (u32 i = 0; i < 4; ++i)
            expected[at + i] = u8(v >> (24 - 8 * i));
    };
    const u32 first = l.files.at.lists.at(0);
    const u32 second = l.files.at.lists.at(1);
    put(first, 0);
    put(first + 4, 1);
    put(first + 8, 2);
    // The second list was stored as 1, 0 but comes back as 3, 4: the numbering runs on across
    // lists and does not return pool indices.
    put(second, 3);
    put(second + 4, 4);
    // The marks replace the stored 7 and 8. They sit four bytes further on in the second
    // definition, which has one more word before its parameter array.
    put(define + 16, 0x98765432u);
    put(define + 20, 0x12345678u);
    put(define2 + 20, 0x98765432u);
    put(define2 + 24, 0x12345678u);
    EXPECT_EQ(l.counter, 5u);
    for (u32 i = 0; i < l.Size(); ++i)
        ASSERT_EQ(l.image[i], expected[i]) << "byte 0x" << std::hex << i;
}

TEST_F(StreamFixup, AThousandItemPushHoldsOneReferencePerItemAndComesBackNumbered)
{
    // Two pool entries take turns, yet every word must end up with a value of its own, as the
    // count of 1 for each item shows.
    std::vector<u32> indices(1000);
    for (u32 i = 0; i < 1000; ++i)
        indices[i] = i % 2;
    Loaded l(OneStream({Push(indices)}, {{7, 1, nullptr}, {6, 0x3F800000, nullptr}}));
    l.Relocate(l.files.at.streams.at(0));
    EXPECT_EQ(l.counter, 1000u);
    EXPECT_EQ(gJotTempList->Count(), 0u) << "flushed after the action";
    for (u32 i = 0; i < 1000; ++i)
        ASSERT_EQ(l.Item(0, i)->GetRefCount(), 1u) << i;
    l.counter = 0;
    l.Unrelocate(l.files.at.streams.at(0));
    // The last word was stored as pool index 1 (999 % 2) and comes back as its running number.
    EXPECT_EQ(Get32(l.image, l.files.at.lists.at(0) + 4 * 999), 999u);
}

}   // namespace jotstreamfixup_test
