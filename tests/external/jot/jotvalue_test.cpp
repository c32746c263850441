// Script values and primitives: the header, reference counting with its saturation, parking on the
// temporaries list and the free lists, the conversions, and the undefined and extern singletons.
#include "JotValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Jot.h"
#include "JotCIH.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_test_host.h"

namespace jotvalue_test {

using ScriptValue = jottest::PlayerTest;

// A value of any type whose class has no behaviour of its own here (an Array, a prototype, a frame stack);
// uncollected, so that it is never parked and can live on the stack.
class PlainValue final : public JotValue {
public:
    // The type number is stored as given, even one with no meaning such as 47, so a test can ask
    // the base class how it treats a type without needing that type's real class.
    explicit PlainValue(u32 type) : JotValue(type, JotValueForm::kUncollected) {}
    int  IsGCManaged() override { return 1; }
    void MarkGCPointers() override {}
};

// Builds the result from pointer and length instead of stopping at the first terminator, so a
// wrong length in the native string shows up as a failed comparison.
std::string TextOf(const JotValue* v)
{
    JotNativeString s;
    v->toString(s);
    return std::string(s.c_str(), s.Length());
}

TEST_F(ScriptValue, ANewValueIsDefinedCollectedParkedWithCountZero)
{
    // The serial is read before the value is made. The value must take exactly this number and
    // move the counter on by one, so nothing else may be created between here and the check of the
    // next serial.
    const u32 serial = JotValue::NextSerial();
    JotInteger* v = JotInteger::Create(5);
    EXPECT_EQ(v->Serial(), serial);
    EXPECT_EQ(JotValue::NextSerial(), serial + 1);
    EXPECT_EQ(v->GetType(), u32(kJotTypeInteger));
    EXPECT_EQ(v->GetRefCount(), 0u);
    EXPECT_TRUE(v->IsDefined());
    EXPECT_TRUE(v->IsCollected());
    EXPECT_TRUE(v->IsParked());
    EXPECT_FALSE(v->IsPinned());
    EXPECT_EQ(v->Header() & kJotHeaderInUse, 0u);   // a general-pool cell
    // Parking appends, so the newest value is the last entry. With a count of zero the list is
    // what ends the value at the next flush, unless someone takes a reference first.
    EXPECT_EQ(gJotTempList->At(gJotTempList->Count() - 1), v);

    PlainValue array(kJotTypeArray);
    EXPECT_FALSE(array.IsCollected());
    EXPECT_FALSE(array.IsParked());
    EXPECT_NE(array.Header() & kJotHeaderInUse, 0u);   // a value-pool kind
}

// Code that walks the pool sees cells as raw words, so the position of the header is a layout
// contract. A field or base class placed in front of it would shift the word and fail this
// comparison.
TEST_F(ScriptValue, TheHeaderSitsBehindTheTablePointerWhereThePoolWalkReadsIt)
{
    JotInteger* v = JotInteger::Create(5);
    EXPECT_EQ(reinterpret_cast<const u32*>(v)[kJotCellHeaderWord], v->Header());
}

TEST_F(ScriptValue, HeaderFieldsSaturateAndStayInTheirBits)
{
    PlainValue v(kJotTypeObject);
    // The count field tops out at 4095, so 5000 is clamped instead of wrapping to 904 (5000 -
    // 4096). Asking for more than the field holds also pins the value.
    v.SetRefCount(5000);
    EXPECT_EQ(v.GetRefCount(), 4095u);
    EXPECT_TRUE(v.IsPinned());
    // Unlike the reference count, the lock count does not saturate: 65 loses its high bit and
    // leaves 65 - 64 = 1. The type is read afterwards to show that the lost bit did not spill into
    // a neighbouring field.
    v.SetLockCount(65);
    EXPECT_EQ(v.GetLockCount(), 1u);
    EXPECT_EQ(v.GetType(), u32(kJotTypeObject));
    // Rewriting the type must leave the saturated count beside it unchanged; a missing mask in the
    // setter would show here.
    v.SetType(kJotTypeDate);
    EXPECT_EQ(v.GetRefCount(), 4095u);
    EXPECT_EQ(v.GetType(), u32(kJotTypeDate));
}

TEST_F(ScriptValue, ReferenceCountPinsAt4095AndAPinnedValueIsNeverDestroyed)
{
    JotInteger* v = JotInteger::Create(1);
    // One more than the field can hold. The first 4095 additions bring the count from 0 to 4095,
    // and the 4096th finds it full and pins the value.
    for (int i = 0; i < 4096; ++i)
        v->AddRef(JOT_HERE);
    EXPECT_EQ(v->GetRefCount(), 4095u);
    EXPECT_TRUE(v->IsPinned());
    // A pinned value still counts down: 4095 - 4094 = 1. The pin matters at the step to zero,
    // where it sends the count back to 4095 instead of letting the value go.
    for (int i = 0; i < 4094; ++i)
        v->Release(JOT_HERE);
    EXPECT_EQ(v->GetRefCount(), 1u);
    v->Release(JOT_HERE);   // reaches 0: pinned, so back to 4095
    EXPECT_EQ(v->GetRefCount(), 4095u);
    // The value has sat on the temporaries list since it was made. The flush meets a count of 4095
    // and leaves the cell alone, so the integer free list stays empty and the value still reads 1.
    gJotTempList->Flush();
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeInteger), 0u);
    EXPECT_EQ(v->toInteger(), 1);
}

// The value stack's inline reference operations against the virtual ones, from the same states: the same
// header afterwards, the same cells parked and the same cells on the free lists.
TEST_F(ScriptValue, TheQuickReferenceOperationsTakeTheStepsOfTheVirtualOnes)
{
    // The state before the operation. The count is written directly, so a state such as 4094 needs
    // no thousands of calls, while parked, pinned and listFull choose which way a last release
    // goes.
    struct Case {
        const char* what;
        u32         count;
        bool        parked;
        bool        pinned;
        bool        listFull;
        bool        release;   // else AddRef
    };
    // The last releases cover the ways out of count 1: parked if there is room, left where it is
    // if already parked, destroyed if the list is full, and set back to 4095 if pinned. A release
    // at 0 must not wrap below zero; it pins.
    const Case cases[] = {
        {"add to 1", 1, false, false, false, false},
        {"add at 4094", 4094, false, false, false, false},
        {"add at 4095 pins", 4095, false, false, false, false},
        {"release from 3", 3, false, false, false, true},
        {"release from 4095", 4095, false, true, false, true},
        {"release at 0 pins", 0, false, false, false, true},
        {"last release parks", 1, false, false, false, true},
        {"last release of a parked value", 1, true, false, false, true},
        {"last release with the list full destroys", 1, false, false, true, true},
        {"last release of a pinned value", 1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        u32 header[2] = {};
        u32 parkedCount[2] = {};
        u32 freeCells[2] = {};
        // Pass 0 makes the virtual call and pass 1 the quick one. Both start from an emptied
        // temporaries list and empty free lists, otherwise the first pass would leave cells behind
        // that change the second one's numbers.
        for (int quick = 0; quick < 2; ++quick) {
            gJotTempList->Flush();
            JotPrimitive::FlushFreeLists();
            JotInteger* v = JotInteger::Create(7);
            // This reference carries the value through the next flush, which takes it off the
            // list. At count 0 the same flush would destroy it.
            v->AddRef(JOT_HERE);
            gJotTempList->Flush();   // count 1, not parked
            v->SetRefCount(c.count);
            if (c.pinned)
                v->SetPinned();
            if (c.parked)
                v->Park();
            // The fillers are booleans so that they use the boolean free list and leave the
            // integer one, which is measured below, untouched. Unreferenced, they keep their
            // places until the flush at the start of the next pass.
            while (c.listFull && gJotTempList->Count() < gJotTempList->Capacity())
                JotBoolean::Create(true);
            // Taken after the fillers and after Park, so the difference below counts just what the
            // operation itself parks: 1 for a plain last release, 0 for a value that was parked
            // already.
            const u32 before = gJotTempList->Count();
            if (c.release)
                quick ? v->ReleaseQuick() : v->Release(JOT_HERE);
            else
                quick ? v->AddRefQuick() : v->AddRef(JOT_HERE);
            header[quick] = v->Header();
            parkedCount[quick] = gJotTempList->Count() - before;
            freeCells[quick] = JotPrimitive::FreeCount(kJotTypeInteger);
            if (freeCells[quick] == 0 && v->GetRefCount() == 0 && !v->IsParked())
                v->Destroy();   // (no case leaves it so: keeps the cell from being lost if one did)
        }
        EXPECT_EQ(header[1], header[0]);
        EXPECT_EQ(parkedCount[1], parkedCount[0]);
        EXPECT_EQ(freeCells[1], freeCells[0]);
    }
    // The singletons' counts do not move.
    JotValue* undefined = JotUndefined();
    // The whole header is compared, not just the count, so a changed flag would be noticed too.
    // One addition against two releases would leave an ordinary value one lower.
    const u32 was = undefined->Header();
    undefined->AddRefQuick();
    undefined->ReleaseQuick();
    undefined->ReleaseQuick();
    EXPECT_EQ(undefined->Header(), was);
}

TEST_F(ScriptValue, AReleaseAtCountZeroPinsInsteadOfDestroyingTwice)
{
    JotNumber* v = JotNumber::Create(1.0f);
    // The count is still 0 from creation, so this release is one too many. Destroying the value
    // now would leave the temporaries list pointing at a freed cell, and the flush would destroy
    // it a second time; pinning avoids both.
    v->Release(JOT_HERE);
    EXPECT_EQ(v->GetRefCount(), 4095u);
    EXPECT_TRUE(v->IsPinned());
    gJotTempList->Flush();
    EXPECT_FALSE(v->IsParked());
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeNumber), 0u);
}

TEST_F(ScriptValue, AnUncollectedValueIsDestroyedAtItsLastRelease)
{
    // The check works on the difference from this baseline, so blocks the fixture already holds in
    // the value pool do not matter.
    const u32 before = gJotValuePool->LiveBlocks();
    JotCIH* instance = JotCIH::Create(kJotTypeSprite, nullptr);
    EXPECT_FALSE(instance->IsParked());
    EXPECT_EQ(gJotValuePool->LiveBlocks(), before + 1);
    instance->AddRef(JOT_HERE);
    // An uncollected value gets no stay on the temporaries list: its block returns to the pool
    // inside this call, with no flush needed. A pointer kept past the last release is therefore
    // dead at once.
    instance->Release(JOT_HERE);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), before);
}

TEST_F(ScriptValue, ANumberNeverReferencedIsGoneAfterTheFlushAndItsCellIsTheNextNumbers)
{
    JotNumber* first = JotNumber::Create(1.5f);
    gJotTempList->Flush();
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeNumber), 1u);
    JotNumber* second = JotNumber::Create(2.5f);
    // The free list held exactly one cell, so the second number must get the first one's address.
    // Creation takes from this list before asking the pool, and the count checked below drops back
    // to 0.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->IsParked());
    EXPECT_EQ(second->Value(), 2.5f);
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeNumber), 0u);
    EXPECT_NE(JotInteger::Create(3), static_cast<JotValue*>(first));   // each type has its own list
}

TEST_F(ScriptValue, AReferencedBooleanSurvivesTheFlushAndReturnsAtTheFlushAfterItsLastRelease)
{
    JotBoolean* b = JotBoolean::Create(true);
    b->AddRef(JOT_HERE);
    gJotTempList->Flush();
    EXPECT_FALSE(b->IsParked());
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeBoolean), 0u);
    // The last release parks the value instead of destroying it, so code that still has the raw
    // pointer can use it until the next flush. That is why the free list is still empty after this
    // line.
    b->Release(JOT_HERE);
    EXPECT_TRUE(b->IsParked());
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeBoolean), 0u);
    gJotTempList->Flush();
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeBoolean), 1u);
    // What is reused is the cell and not its contents: it held true and now comes back as a new
    // boolean made with false.
    EXPECT_EQ(JotBoolean::Create(false), b);
}

TEST_F(ScriptValue, WithTheTemporariesListFullANewValueIsNotParkedAndDiesAtItsLastRelease)
{
    u32 fillers = 0;
    // Each filler is unreferenced and keeps its place until the flush. Their number is kept
    // because the same number of cells must turn up on the free list later.
    for (; gJotTempList->Count() < gJotTempList->Capacity(); ++fillers)
        JotInteger::Create(0);
    JotInteger* v = JotInteger::Create(7);
    EXPECT_EQ(v->Header() & kJotHeaderParked, 0u);
    EXPECT_EQ(v->Value(), 7);
    v->AddRef(JOT_HERE);
    v->Release(JOT_HERE);
    // The cell is on the free list before any flush: with no room to park, the last release
    // destroys the value on the spot.
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeInteger), 1u);
    gJotTempList->Flush();
    // One cell from the value destroyed above plus one for each filler the flush has just ended.
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeInteger), 1u + fillers);
    // A recycled cell parks again once the list has room.
    EXPECT_TRUE(JotInteger::Create(8)->IsParked());
}

TEST_F(ScriptValue, StringCellsAreRecycledKeepingSmallBlocksOnly)
{
    // Three characters fit well under the limit of 33, so the cell goes to the free list with its
    // text block still attached, ready for the next string.
    JotString* small = JotString::Create("abc");
    gJotTempList->Flush();
    EXPECT_EQ(JotString::FreeCount(), 1u);
    JotString* again = JotString::Create();
    EXPECT_EQ(again, small);
    EXPECT_EQ(again->Text().Length(), 0u);
    // IsEmpty asks whether the text is the shared empty string, not whether its length is 0. A
    // text cut to length 0 in a block of its own therefore answers false here.
    EXPECT_FALSE(again->Text().IsEmpty());   // the private block was kept
    EXPECT_TRUE(again->IsParked());

    const std::string text(40, 'x');
    JotString* large = JotString::Create(text.c_str());
    gJotTempList->Flush();
    EXPECT_TRUE(large->Text().IsEmpty());    // a capacity above 33 is dropped
    // After the oversized block is dropped, a string made from text must get storage again.
    // Reading the text back shows that creation does not rely on a block having been kept.
    JotValue* made = JotCreateString("made");
    EXPECT_EQ(TextOf(made), "made");
}

TEST_F(ScriptValue, ToStringGivesEachKindsText)
{
    struct Case {
        const char* what;
        JotValue*   value;
        const char* text;
    };
    // Kinds whose text depends on the type number alone. The last one, 47, is one past the
    // display-list head (0x2E, which is 46) and shows the fallback, which prints the number in
    // hexadecimal.
    PlainValue reg(kJotTypeRegister), constant(kJotTypeConstant), stack(kJotTypeFrameStack),
        sound(kJotTypeSound), math(kJotTypeMath), proto(kJotTypePrototype), clip(kJotTypeMovieClipObject),
        xml(kJotTypeXmlNode), extension(kJotTypeExtension), registry(kJotTypeExtensionRegistry),
        function(kJotTypeFunction), head(kJotTypeDisplayListHead), odd(47);
    // A number without a fraction prints like an integer, so 2.0 gives "2", while others get six
    // decimals, so 0.25 gives "0.250000". Undefined gives an empty text, not the word.
    const Case cases[] = {
        {"-5", JotInteger::Create(-5), "-5"},
        {"2.0", JotNumber::Create(2.0f), "2"},
        {"-3.0", JotNumber::Create(-3.0f), "-3"},
        {"0.25", JotNumber::Create(0.25f), "0.250000"},
        {"1.5", JotNumber::Create(1.5f), "1.500000"},
        {"true", JotBoolean::Create(true), "true"},
        {"false", JotBoolean::Create(false), "false"},
        {"string", JotString::Create("abc"), "abc"},
        {"undefined", JotUndefined(), ""},
        {"extern", JotExtern(), "[Extern]"},
        {"register", &reg, "[Register]"},
        {"constant", &constant, "[Lookup]"},
        {"frame stack", &stack, "[FrameStack]"},
        {"sound", &sound, "[sound]"},
        {"math", &math, "[object Object]"},
        {"prototype", &proto, "[object (prototype)]"},
        {"movieclip object", &clip, "[MovieClip]"},
        {"xml node", &xml, "[object]"},
        {"extension", &extension, "[Extension]"},
        {"registry", &registry, "[GlobalExtension]"},
        {"function", &function, "[function]"},
        {"display-list head", &head, "[Type=0x2E]"},
        {"unknown", &odd, "[Type=0x2F]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOf(c.value), c.text);
    }
    PlainValue gone(kJotTypeSprite);
    // The type stays a sprite and just the defined flag goes, yet the text becomes empty. The flag
    // has to be looked at before the type picks a text.
    gone.SetDefined(false);
    EXPECT_EQ(TextOf(&gone), "");
}

TEST_F(ScriptValue, NativeFunctionsPrintTheLowHalfOfTheirAddress)
{
    JotNativeString s;
    // The pointer is formatted and not followed, so any bit pattern will do. The upper half,
    // 0x12345678, must be missing from the text and the digits are lower case.
    JotNativeFunctionText(reinterpret_cast<const void*>(uintptr_t(0x123456789ABCDEF0ull)), s);
    EXPECT_STREQ(s.c_str(), "[native function 0x9abcdef0]");
}

TEST_F(ScriptValue, ToCStringCopiesAtMostTheBufferLessOneAndAlwaysTerminates)
{
    JotString* s = JotString::Create("hello");
    struct Case {
        u32         size;
        const char* text;
    };
    // The size counts the terminator: 1 leaves room for nothing else, 4 gives three characters, 6
    // fits "hello" exactly and 32 is more than needed.
    for (const Case c : {Case{1, ""}, Case{4, "hel"}, Case{6, "hello"}, Case{32, "hello"}}) {
        SCOPED_TRACE(c.size);
        char buffer[40];
        // The fill makes a stray write visible: the byte at index size must still be '#'. The
        // buffer has 40 bytes so that index 32 exists for the largest case.
        std::memset(buffer, '#', sizeof(buffer));
        s->toCString(buffer, c.size);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], '#');   // nothing written past the buffer
    }
    char untouched = '#';
    // With size 0 there is no room even for the terminator, so nothing is written and the caller
    // gets no terminated text. This is the one exception to the rule in the test's name.
    s->toCString(&untouched, 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ScriptValue, ToIntegerParsesTextsAndTruncatesNumbers)
{
    struct Case {
        const char* what;
        JotValue*   value;
        s32         expected;
    };
    PlainValue array(kJotTypeArray);
    // Texts with 0x are read as hexadecimal (0x1F is 31), decimal ones stop at the first character
    // that does not fit (12abc is 12), and a prefix without digits gives 0. Numbers lose their
    // fraction towards zero, so -3.7 gives -3, while 3e9 is clamped to the largest s32 and NaN
    // gives the smallest.
    const Case cases[] = {
        {"0x1F", JotString::Create("0x1F"), 31},
        {"12abc", JotString::Create("12abc"), 12},
        {"0x", JotString::Create("0x"), 0},
        {"-7", JotString::Create("-7"), -7},
        {"NaN", JotNumber::Create(std::numeric_limits<float>::quiet_NaN()), s32(0x80000000u)},
        {"-3.7", JotNumber::Create(-3.7f), -3},
        {"3e9", JotNumber::Create(3e9f), 0x7FFFFFFF},
        {"true", JotBoolean::Create(true), 1},
        {"42", JotInteger::Create(42), 42},
        {"undefined", JotUndefined(), 0},
        {"array", &array, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value->toInteger(), c.expected);
    }
}

TEST_F(ScriptValue, ToNumberReadsTextsAndGivesOneForObjects)
{
    struct Case {
        const char* what;
        JotValue*   value;
        float       expected;
    };
    PlainValue array(kJotTypeArray);
    // Texts may carry an exponent, and an object with no numeric value counts as 1, not NaN. The
    // expected values are exactly representable as float, so the plain equality below is enough.
    const Case cases[] = {
        {"1e3", JotString::Create("1e3"), 1000.0f},   {"array", &array, 1.0f},
        {"undefined", JotUndefined(), 0.0f},          {"true", JotBoolean::Create(true), 1.0f},
        {"false", JotBoolean::Create(false), 0.0f},   {"7", JotInteger::Create(7), 7.0f},
        {"0.5", JotNumber::Create(0.5f), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value->toNumber(), c.expected);
    }
    // Reading stops at the first character that cannot belong to the number, and what was read up
    // to there is kept.
    EXPECT_FLOAT_EQ(JotStringToFloat("2.25xyz"), 2.25f);
}

TEST_F(ScriptValue, ToBooleanOfTextsDependsOnTheScriptVersion)
{
    JotString* privateEmpty = JotString::Create("abc");
    privateEmpty->Text().Truncate(0);   // length 0 in a block of its own: not the shared empty string
    struct Case {
        const char* what;
        JotValue*   value;
        int         version;
        bool        expected;
    };
    // In version 6 a text is read as a number and is true if that is not zero: "0x10" is 16 and
    // true, "abc" gives no number and is false. In version 7 the test is for the shared empty
    // string, so "0" is true and so is a zero-length text in its own block.
    const Case cases[] = {
        {"\"0\" v6", JotString::Create("0"), 6, false},
        {"\"0x0\" v6", JotString::Create("0x0"), 6, false},
        {"\"0x10\" v6", JotString::Create("0x10"), 6, true},
        {"\"0.0\" v6", JotString::Create("0.0"), 6, false},
        {"\"1\" v6", JotString::Create("1"), 6, true},
        {"\"abc\" v6", JotString::Create("abc"), 6, false},
        {"\"0\" v7", JotString::Create("0"), 7, true},
        {"\"\" v7", JotString::Create(""), 7, false},
        {"private empty v7", privateEmpty, 7, true},
        {"0.0", JotNumber::Create(0.0f), 6, false},
        {"NaN", JotNumber::Create(std::numeric_limits<float>::quiet_NaN()), 6, true},
        {"integer 0", JotInteger::Create(0), 7, false},
        {"undefined", JotUndefined(), 7, false},
        {"extern", JotExtern(), 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The version is global state and neighbouring cases differ in it, so it is set again
        // before each conversion.
        JotSetScriptVersion(c.version);
        EXPECT_EQ(c.value->toBoolean(), c.expected);
    }
}

// The hook's lambda captures nothing, so what it is told is left here. The strings are copies, so
// the checks do not depend on how long the host's pointers stay valid.
std::string gHookName;
std::string gHookValue;

TEST_F(ScriptValue, TheExternValueHandsAssignmentsToTheHostAndIgnoresReferences)
{
    gJotCallbacks.SetVariableHook = [](const char* name, const char* value) {
        gHookName = name;
        gHookValue = value;
    };
    JotValue* ext = JotExtern();
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->GetType(), u32(kJotTypeExtern));
    EXPECT_EQ(ext->GetLockCount(), 1u);
    // The answer is true, meaning handled, and the value reaches the hook as text in its toString
    // form, so 2.5 arrives as "2.500000". Nothing is kept on the script side, which is why the
    // lookup that follows finds nothing.
    EXPECT_TRUE(ext->objectMemberSet(JotNativeString("score"), JotNumber::Create(2.5f)));
    EXPECT_EQ(gHookName, "score");
    EXPECT_EQ(gHookValue, "2.500000");
    EXPECT_EQ(ext->objectMemberLookup(JotNativeString("score")), nullptr);
    // The release comes first on purpose: on an ordinary value the order of the two calls could
    // matter, while here neither moves the count from 4095.
    ext->Release(JOT_HERE);
    ext->AddRef(JOT_HERE);
    EXPECT_EQ(ext->GetRefCount(), 4095u);

    JotValue* undefined = JotUndefined();
    EXPECT_TRUE(undefined->IsUndefined());
    EXPECT_EQ(undefined->GetType(), u32(kJotTypeUndefined));
    undefined->Release(JOT_HERE);
    EXPECT_EQ(undefined->GetRefCount(), 4095u);
}

TEST_F(ScriptValue, ScriptClassObjectsAndInstancesAreTold)
{
    // Runs over the whole range 0 to 47, including numbers without a named type, so a range test
    // that is off by one at 12 or 19 is caught.
    for (u32 type = 0; type < 48; ++type) {
        SCOPED_TRACE(type);
        PlainValue v(type);
        const bool scriptClass = type == 1 || type == 9 || type == 21 || type == 22 || type == 26 || type == 27 ||
                                 type == 29 || type == 30 || type == 33 || type == 35 || type == 36 || type == 41 ||
                                 type == 42 || type == 43 || type == 44;
        EXPECT_EQ(v.IsScriptClassObject(), scriptClass);
        EXPECT_EQ(v.IsInstance(), type >= 12 && type <= 19);
        // Being an instance takes both a type from 12 to 19 and the defined flag. Without the flag
        // those eight types answer false as well.
        v.SetDefined(false);
        EXPECT_FALSE(v.IsInstance());
    }
}

} // namespace jotvalue_test
