// The member hash: sizes and growth, probe windows, the link names, case-insensitive members, removal,
// reference counts, iteration, marking, event masks, and the bound on growth.
#include "JotNativeHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "JotCIH.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "jot_test_host.h"

namespace jotnativehash_test {

using MemberHash = jottest::PlayerTest;

// The tests drive a power-of-two, open-addressed member table through its public calls, then read
// slots, live counts and reference counts to see what each call did. Values come from
// JotInteger::Create and pass into Set; where a count must be read after the table lets go, Held
// first takes a reference for the test. Names with a chosen home slot are found with the same hash
// the table uses, so slot positions can be predicted. RecordTrace and RecordMark are installed in
// global function pointers and store their arguments in gTraceLines and gMarks, which are cleared
// before use. Stack tables that still hold values are emptied before they leave scope.
JotNativeString Name(const char* text) { return JotNativeString(text); }

// Masking with buckets - 1 equals a modulo only when buckets is a power of two. The hash 0x0699
// gives slot 1 of 8 and slot 25 of 32, so a name's home can change when the table grows.
s32 HomeOf(const std::string& name, s32 buckets)
{
    return s32(JotNativeString::NameHash(name.data(), u32(name.size()))) & (buckets - 1);
}

// Names "<prefix><n>" whose home slot in a table of `buckets` buckets is `home`.
std::vector<std::string> NamesWithHome(s32 home, s32 buckets, u32 count, const char* prefix = "m")
{
    std::vector<std::string> names;
    // The search has no upper bound, so home must lie in 0 to buckets - 1; a slot that no hash can
    // give would keep the loop running for ever.
    for (u32 n = 0; names.size() < count; ++n) {
        std::string name = prefix + std::to_string(n);
        if (HomeOf(name, buckets) == home)
            names.push_back(name);
    }
    return names;
}

// A value held by the test as well, so that counts can be read after the hash lets go.
JotValue* Held(s32 n)
{
    JotValue* v = JotInteger::Create(n);
    // A fresh value starts with no counted reference, so a held one reads 1 here, 2 once a hash
    // stores it, and 1 again when that hash lets go.
    v->AddRef(JOT_HERE);
    return v;
}

std::vector<std::string> gTraceLines;
// The arguments are formatted at once, because a va_list is only valid during the call. The text
// is copied into gTraceLines for the test to examine later.
void RecordTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    // vsnprintf ends the text within the buffer, so a longer trace line is cut to 511 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gTraceLines.push_back(line);
}

TEST_F(MemberHash, TheBucketCountIsThePowerOfTwoAtOrAboveTheMembersAskedFor)
{
    // Exact powers stay as they are, others round up (11 gives 16, 17 gives 32), and zero or a
    // negative request still gives one bucket, so there is a slot to probe.
    const std::pair<s32, s32> cases[] = {{5, 8}, {17, 32}, {1, 1}, {8, 8}, {11, 16}, {0, 1}, {-3, 1}};
    for (const auto& [asked, buckets] : cases) {
        JotNativeHash hash(asked);
        EXPECT_EQ(hash.BucketCount(), buckets) << asked;
        EXPECT_FALSE(hash.HasItems());
    }
}

TEST_F(MemberHash, AOneBucketTableGrowsToTwoThenFour)
{
    JotNativeHash hash(1);
    hash.Set(Name("alpha"), JotInteger::Create(1));
    EXPECT_EQ(hash.BucketCount(), 1);
    // The only slot holds a live member, so this Set must grow the table before it can store the
    // name.
    hash.Set(Name("beta"), JotInteger::Create(2));
    EXPECT_EQ(hash.BucketCount(), 2);
    // Both buckets are live now and the window covers them both, so the table doubles again. A
    // full table alone is no reason to grow: a later test puts eight members in eight buckets.
    hash.Set(Name("gamma"), JotInteger::Create(3));
    EXPECT_EQ(hash.BucketCount(), 4);
    for (const char* name : {"alpha", "beta", "gamma"})
        EXPECT_NE(hash.Lookup(Name(name)), nullptr) << name;
    EXPECT_EQ(hash.Lookup(Name("beta"))->toInteger(), 2);
    EXPECT_EQ(hash.LiveCount(), 3u);
    hash.ClearData();
}

TEST_F(MemberHash, TheProbeWindowHoldsSeventeenSlotsInsideTheTable)
{
    struct Case {
        s32 home, buckets, low, high;
    };
    // A full window reaches eight slots to each side of home, so home 12 of 32 gives 4 to 20. Near
    // an edge it slides instead of shrinking: home 3 would start at -5 and becomes 0 to 16, home
    // 28 would end at 36 and becomes 15 to 31. Tables of 16 buckets or fewer are covered whole.
    const Case cases[] = {
        {3, 32, 0, 16}, {28, 32, 15, 31}, {12, 32, 4, 20}, {8, 32, 0, 16}, {23, 32, 15, 31},
        {0, 1, 0, 0}, {1, 2, 0, 1}, {5, 8, 0, 7}, {9, 16, 0, 15},
    };
    for (const Case& c : cases) {
        // Neither value is a valid bound, so an output that Window fails to write shows up in the
        // comparison.
        s32 low = -1, high = -1;
        JotNativeHash::Window(c.home, c.buckets, &low, &high);
        EXPECT_EQ(low, c.low) << c.home << " of " << c.buckets;
        EXPECT_EQ(high, c.high) << c.home << " of " << c.buckets;
    }
}

TEST_F(MemberHash, TheLinkNamesTakeNoSlotAndAnyCaseReachesThem)
{
    JotNativeHash hash(8);
    JotValue* proto = Held(1);
    JotValue* prototype = Held(2);
    hash.Set(Name("prototype"), prototype);
    hash.Set(Name("__PROTO__"), proto);
    // Both links are kept apart from the buckets, so a hash that has only links counts as having
    // no items.
    EXPECT_FALSE(hash.HasItems());
    EXPECT_EQ(hash.GetPrototype(), prototype);
    EXPECT_EQ(hash.Get__Proto__(), proto);
    EXPECT_EQ(hash.Lookup(Name("PROTOTYPE")), prototype);
    EXPECT_EQ(hash.Lookup(Name("__proto__")), proto);
    // One reference belongs to the test and one to the hash; the Unset below gives back the
    // second.
    EXPECT_EQ(prototype->GetRefCount(), 2u);
    hash.Unset(Name("Prototype"));
    EXPECT_EQ(hash.GetPrototype(), nullptr);
    EXPECT_EQ(prototype->GetRefCount(), 1u);
    hash.Set(Name("__proto__"), nullptr);   // a null value removes
    EXPECT_EQ(hash.Get__Proto__(), nullptr);
    EXPECT_EQ(proto->GetRefCount(), 1u);
    proto->Release(JOT_HERE);
    prototype->Release(JOT_HERE);
}

TEST_F(MemberHash, NamesDifferingInCaseAreOneMember)
{
    JotNativeHash hash(8);
    JotValue* first = Held(1);
    JotValue* second = Held(2);
    hash.Set(Name("Speed"), first);
    // The hash ignores ASCII case, so this Set finds the live item and swaps its value instead of
    // adding a second item.
    hash.Set(Name("SPEED"), second);
    EXPECT_EQ(hash.LiveCount(), 1u);
    EXPECT_EQ(hash.Lookup(Name("speed")), second);
    EXPECT_EQ(first->GetRefCount(), 1u);   // the hash let go of the old value
    EXPECT_STREQ(hash.FirstItem()->Name().c_str(), "Speed");   // the first spelling stays
    hash.ClearData();
    first->Release(JOT_HERE);
    second->Release(JOT_HERE);
}

TEST_F(MemberHash, AMemberFurtherAlongTheWindowIsFoundAfterAnEarlierOneGoes)
{
    JotNativeHash hash(8);
    // All three names want slot 3 and are set in order, so they fill slots 3, 4 and 5.
    const auto names = NamesWithHome(3, 8, 3);
    for (u32 i = 0; i < names.size(); ++i)
        hash.Set(Name(names[i].c_str()), JotInteger::Create(s32(i)));
    ASSERT_EQ(hash.BucketCount(), 8);
    // The item is marked as removed and its slot is not made free. A slot that looked never used
    // could end a search early and hide the two names behind it.
    hash.Unset(Name(names[0].c_str()));
    EXPECT_EQ(hash.Lookup(Name(names[0].c_str())), nullptr);
    EXPECT_EQ(hash.Lookup(Name(names[1].c_str()))->toInteger(), 1);
    EXPECT_EQ(hash.Lookup(Name(names[2].c_str()))->toInteger(), 2);
    EXPECT_TRUE(hash.Items()[3].Removed());
    EXPECT_EQ(hash.LiveCount(), 2u);
    // A later name of that home takes the first never-used slot along the window, not the removed item.
    const auto more = NamesWithHome(3, 8, 1, "z");
    // Slot 3 is marked removed and 4 and 5 are live, so the new name lands in slot 6. The other
    // prefix keeps it distinct from the three names above.
    hash.Set(Name(more[0].c_str()), JotInteger::Create(9));
    EXPECT_TRUE(hash.Items()[3].Removed());
    EXPECT_STREQ(hash.Items()[6].Name().c_str(), more[0].c_str());
    hash.ClearData();
}

TEST_F(MemberHash, ARemovedItemIsReusedWhenTheWindowHasNoFreeSlotLeft)
{
    JotNativeHash hash(8);   // one window of all 8 slots
    std::vector<std::string> names;
    // The loop ends on live members, not on rounds, so it leaves no never-used slot in the table.
    for (int i = 0; hash.LiveCount() < 8; ++i) {
        names.push_back("w" + std::to_string(i));
        hash.Set(Name(names.back().c_str()), JotInteger::Create(i));
    }
    ASSERT_EQ(hash.BucketCount(), 8);
    s32 removedAt = -1;
    for (s32 i = 0; i < 8; ++i) {
        // Items are found by their stored text, since the slot a name took depends on its hash and
        // on the names set before it.
        if (hash.Items()[i].Name() == Name(names[2].c_str()))
            removedAt = i;
    }
    hash.Unset(Name(names[2].c_str()));
    // Seven live items and one removed item fill the window. Reusing the removed one is the step
    // before growth, which is why the bucket count stays at 8.
    hash.Set(Name("newcomer"), JotInteger::Create(99));
    EXPECT_EQ(hash.BucketCount(), 8);   // no growth
    // This must stop the test when the name was not found, as the next line would otherwise index
    // slot -1.
    ASSERT_GE(removedAt, 0);
    EXPECT_STREQ(hash.Items()[removedAt].Name().c_str(), "newcomer");
    hash.ClearData();
}

TEST_F(MemberHash, SettingAMemberToTheValueItHoldsKeepsItsCount)
{
    JotNativeHash hash(8);
    JotValue* v = JotInteger::Create(7);
    hash.Set(Name("x"), v);
    EXPECT_EQ(v->GetRefCount(), 1u);
    // The hash holds the only reference, so releasing the old value before keeping the new one
    // would take the count to 0 while the value is still in use.
    hash.Set(Name("X"), v);
    EXPECT_EQ(v->GetRefCount(), 1u);
    EXPECT_EQ(hash.Lookup(Name("x")), v);
    hash.ClearData();
}

TEST_F(MemberHash, RemovalReleasesTheValueAndTheEmptyNameChangesNothing)
{
    JotNativeHash hash(8);
    JotValue* v = Held(4);
    hash.Set(Name("gone"), v);
    hash.Set(JotNativeString(), Held(5));
    EXPECT_EQ(hash.LiveCount(), 1u);
    hash.Unset(Name("GONE"));
    EXPECT_EQ(v->GetRefCount(), 1u);
    // The removed item still occupies its slot, but iteration passes over it, so the hash reads as
    // empty.
    EXPECT_EQ(hash.FirstItem(), nullptr);
    hash.Unset(Name("never"));
    v->Release(JOT_HERE);
    hash.ClearData();
}

TEST_F(MemberHash, IterationVisitsLiveItemsInSlotOrder)
{
    // Five names fit in any 17-slot window, so the table never grows during the test and the item
    // pointers compared below stay valid.
    JotNativeHash hash(32);
    const char* names[] = {"a", "bb", "ccc", "dddd", "eeeee"};
    for (const char* n : names)
        hash.Set(Name(n), JotInteger::Create(1));
    hash.Unset(Name("ccc"));
    std::vector<std::string> seen;
    const JotHashItem* previous = nullptr;
    for (JotHashItem* item = hash.FirstItem(); item; item = hash.NextItem(item)) {
        if (previous) {
            // The items lie in one array, so a higher address means a higher slot.
            EXPECT_LT(previous, item);
        }
        previous = item;
        seen.push_back(item->Name().c_str());
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "ccc"), 0);
    hash.ClearData();
    EXPECT_FALSE(hash.HasItems());
    EXPECT_EQ(hash.FirstItem(), nullptr);
}

TEST_F(MemberHash, DestroyGCPointersReleasesLinksAndValuesAndKeepsTheNames)
{
    JotNativeHash hash(8);
    JotValue* member = Held(1);
    JotValue* proto = Held(2);
    JotValue* prototype = Held(3);
    hash.Set(Name("m"), member);
    hash.Set__Proto__(proto);
    hash.SetPrototype(prototype);
    hash.SetEventMask(0x2);
    // This differs from ClearData: references, links and the event mask go, but the items keep
    // their slots and names with a null value. Code that walks a hash afterwards has to expect
    // null values.
    hash.DestroyGCPointers();
    EXPECT_EQ(member->GetRefCount(), 1u);
    EXPECT_EQ(proto->GetRefCount(), 1u);
    EXPECT_EQ(prototype->GetRefCount(), 1u);
    EXPECT_EQ(hash.GetPrototype(), nullptr);
    EXPECT_EQ(hash.Get__Proto__(), nullptr);
    EXPECT_EQ(hash.EventMask(), 0u);
    // HasItems looks at named items, not at values, so it stays true here.
    EXPECT_TRUE(hash.HasItems());
    EXPECT_STREQ(hash.FirstItem()->Name().c_str(), "m");
    EXPECT_EQ(hash.FirstItem()->value, nullptr);
    for (JotValue* v : {member, proto, prototype})
        v->Release(JOT_HERE);
}

struct MarkRecord {
    JotValue*   owner;
    JotValue*   value;
    std::string label;
};
std::vector<MarkRecord> gMarks;
// The function only records and marks nothing. The label is copied into a std::string, so the
// record does not depend on how long the caller's text lives.
void RecordMark(JotValue* owner, JotValue* value, const char* label) { gMarks.push_back({owner, value, label}); }

TEST_F(MemberHash, MarkingHandsEveryLinkAndValueToTheMarkFunctionWithItsLabel)
{
    JotObject* owner = JotObject::Create();
    JotNativeHash& hash = owner->Hash();
    JotValue* member = JotInteger::Create(1);
    JotValue* proto = JotInteger::Create(2);
    JotValue* prototype = JotInteger::Create(3);
    hash.Set(Name("speed"), member);
    hash.Set__Proto__(proto);
    hash.SetPrototype(prototype);
    gMarks.clear();
    // The mark function is global. It is put back before the first ASSERT, because a failing
    // ASSERT leaves the test at once and would skip a later restore.
    const JotMarkFunction previous = gJotMarkFunction;
    gJotMarkFunction = RecordMark;
    owner->MarkGCPointers();
    gJotMarkFunction = previous;
    ASSERT_EQ(gMarks.size(), 3u);
    // The order is fixed: the __proto__ link, then the prototype link, then the members under
    // their own names.
    EXPECT_EQ(gMarks[0].value, proto);
    EXPECT_EQ(gMarks[0].label, "__proto__");
    EXPECT_EQ(gMarks[1].value, prototype);
    EXPECT_EQ(gMarks[1].label, "prototype");
    EXPECT_EQ(gMarks[2].value, member);
    EXPECT_EQ(gMarks[2].label, "speed");
    for (const MarkRecord& m : gMarks)
        EXPECT_EQ(m.owner, owner);
}

TEST_F(MemberHash, EventHandlerMembersSetAndClearTheirBitOnPlainObjects)
{
    struct Case {
        const char* name;
        u32         bit;
    };
    // A bit of 0 means the name must leave the mask alone. That covers two handler-like names
    // without a bit, and "onenterframe", which shows that handlers match by exact letter case
    // although members do not.
    const Case cases[] = {
        {"onData", 0x100}, {"onDragOut", 0x10000}, {"onDragOver", 0x8000}, {"onEnterFrame", 0x2},
        {"onKeyDown", 0x40}, {"onKeyUp", 0x80}, {"onKillFocus", 0}, {"onLoad", 0x1}, {"onMouseDown", 0x10},
        {"onMouseMove", 0x8}, {"onMouseUp", 0x20}, {"onPress", 0x400}, {"onRelease", 0x800},
        {"onReleaseOutside", 0x1000}, {"onRollOut", 0x4000}, {"onRollOver", 0x2000}, {"onSetFocus", 0},
        {"onUnload", 0x4}, {"onMouseWheel", 0x80000}, {"onenterframe", 0}, {"_x", 0}, {"speed", 0},
    };
    JotObject* object = JotObject::Create();
    object->AddRef(JOT_HERE);
    JotNativeHash* hash = object->GetNativeHash();
    for (const Case& c : cases) {
        hash->SetEventMask(0x40000000);   // a bit no name owns
        // The last argument is false for an assignment and true for a removal. With onData the
        // mask goes from 0x40000000 to 0x40000100 and back, so the unrelated bit must survive both
        // calls.
        JotNativeHash::UpdateEventMask(hash, object, Name(c.name), false);
        EXPECT_EQ(hash->EventMask(), 0x40000000 | c.bit) << c.name;
        JotNativeHash::UpdateEventMask(hash, object, Name(c.name), true);
        EXPECT_EQ(hash->EventMask(), 0x40000000u) << c.name;
    }
    object->Release(JOT_HERE);
}

TEST_F(MemberHash, ACharacterInstanceKeepsItsMaskWhenHandlersAreAssigned)
{
    JotCIH* instance = JotCIH::Create(kJotTypeSprite, nullptr);
    instance->AddRef(JOT_HERE);
    JotNativeHash hash(8);
    // This is the onUnload bit, so the removal of onUnload below would show if the instance's mask
    // were not left alone.
    hash.SetEventMask(0x4);
    JotNativeHash::UpdateEventMask(&hash, instance, Name("onEnterFrame"), false);
    EXPECT_EQ(hash.EventMask(), 0x4u);
    JotNativeHash::UpdateEventMask(&hash, instance, Name("onUnload"), true);
    EXPECT_EQ(hash.EventMask(), 0x4u);
    // A torn-down instance (defined bit clear) is no instance any more: its mask follows the assignment.
    instance->SetDefined(false);
    JotNativeHash::UpdateEventMask(&hash, instance, Name("onEnterFrame"), false);
    // The onEnterFrame bit 0x2 joins the 0x4 that was already there.
    EXPECT_EQ(hash.EventMask(), 0x6u);
    JotNativeHash::UpdateEventMask(nullptr, instance, Name("onEnterFrame"), false);   // no hash: nothing
    instance->Release(JOT_HERE);
}

TEST_F(MemberHash, NamesSharingOneHashStopTheGrowthAt8192BucketsAndTheExcessIsDroppedWithOneLine)
{
    // 18 names with one 16-bit hash: no table size separates them, and only 17 fit in one window.
    std::vector<u8> perHash(65536, 0);
    u16 crowded = 0;
    // With 65536 possible hashes, some hash must reach 18 names after at most 17 * 65536 + 1 of
    // them, so the loop ends. It stops at the first count of 18, which also keeps the u8 counters
    // from overflowing.
    for (u32 n = 0; perHash[crowded] < 18; ++n) {
        const std::string name = "k" + std::to_string(n);
        const u16 h = JotNativeString::NameHash(name.data(), u32(name.size()));
        if (++perHash[h] == 18)
            crowded = h;
    }
    std::vector<std::string> same;
    // The same names are generated in the same order, so this second pass collects exactly the 18
    // that were counted.
    for (u32 n = 0; same.size() < 18; ++n) {
        const std::string name = "k" + std::to_string(n);
        if (JotNativeString::NameHash(name.data(), u32(name.size())) == crowded)
            same.push_back(name);
    }
    gTraceLines.clear();
    gJotCallbacks.Trace = RecordTrace;
    JotNativeHash hash(8);
    std::vector<JotValue*> values;
    for (const std::string& name : same) {
        values.push_back(Held(s32(values.size())));
        // The ninth name grows the table from 8 to 16 buckets and the seventeenth to 32, where a
        // window has 17 slots. The eighteenth finds that window full after each further doubling,
        // up to the limit, and is dropped.
        hash.Set(Name(name.c_str()), values.back());
    }
    EXPECT_EQ(hash.BucketCount(), kJotHashMaxBuckets);
    EXPECT_EQ(hash.LiveCount(), 17u);
    for (u32 i = 0; i < 17; ++i)
        EXPECT_EQ(hash.Lookup(Name(same[i].c_str())), values[i]) << same[i];
    EXPECT_EQ(hash.Lookup(Name(same[17].c_str())), nullptr);
    EXPECT_EQ(values[17]->GetRefCount(), 1u);   // the dropped assignment took no reference
    ASSERT_EQ(gTraceLines.size(), 1u);
    EXPECT_NE(gTraceLines[0].find(same[17]), std::string::npos) << gTraceLines[0];

    // Names of other hashes still find room, and the members already there can be replaced.
    hash.Set(Name("elsewhere"), values[0]);
    EXPECT_EQ(hash.Lookup(Name("ELSEWHERE")), values[0]);
    // A replacement reuses the item the name already has, so a full window does not matter and no
    // trace line is added.
    hash.Set(Name(same[3].c_str()), values[4]);
    EXPECT_EQ(hash.Lookup(Name(same[3].c_str())), values[4]);
    EXPECT_EQ(gTraceLines.size(), 1u);
    hash.ClearData();
    for (JotValue* v : values)
        v->Release(JOT_HERE);
}

TEST_F(MemberHash, GrowingDropsRemovedItemsAndKeepsEveryMember)
{
    JotNativeHash hash(2);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("member" + std::to_string(i));
        hash.Set(Name(names.back().c_str()), JotInteger::Create(i));
        // Eight of the 40 names (0, 5, up to 35) are removed right after they are set, so removed
        // items are present when the table grows.
        if (i % 5 == 0)
            hash.Unset(Name(names.back().c_str()));
    }
    for (int i = 0; i < 40; ++i) {
        JotValue* v = hash.Lookup(Name(names[size_t(i)].c_str()));
        if (i % 5 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            // No member holds -1, so a missing one fails the comparison instead of being
            // dereferenced.
            EXPECT_EQ(v ? v->toInteger() : -1, i);
        }
    }
    EXPECT_EQ(hash.LiveCount(), 32u);
    u32 removed = 0;
    for (s32 i = 0; i < hash.BucketCount(); ++i)
        removed += hash.Items()[i].Removed() ? 1u : 0u;
    // Growth carries over live items only. Items removed after the last growth can still be in the
    // table, so the count need not be zero.
    EXPECT_LT(removed, 8u);   // growth dropped those it met
    hash.ClearData();
}

TEST_F(MemberHash, ASeparateHashGoesBackToTheGeneralPool)
{
    const u32 before = gJotGeneralPool->LiveBlocks();
    JotNativeHash* hash = JotNativeHash::Create(8);
    hash->Set(Name("a"), JotInteger::Create(1));
    hash->ClearData();
    JotNativeHash::Delete(hash);
    // The temporary list and the primitives' free lists may still keep blocks, so both are flushed
    // before the pool's count is compared.
    gJotTempList->Flush();
    JotPrimitive::FlushFreeLists();
    EXPECT_EQ(gJotGeneralPool->LiveBlocks(), before);
}

} // namespace jotnativehash_test
