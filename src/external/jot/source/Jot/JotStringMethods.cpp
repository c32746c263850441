// The String class's methods: charAt, charCodeAt, concat, fromCharCode, indexOf, lastIndexOf, slice, split,
// substr, substring, toLowerCase and toUpperCase. Plain string values answer them through their member lookup
// and String objects through the string they wrap; each is a native function made on first lookup and kept,
// with a lock count of 1, until the player resets or shuts down.
//
// The receiver is the string value itself, or the string a String object wraps; a method called on anything
// else (through call or apply) works on that value's string form. Positions and lengths count UTF-8
// characters; only split's separator is searched byte by byte. Every string result is a new string value and
// every position a new integer; a method missing an argument it needs answers undefined.
#include "JotString.h"

#include "JotArray.h"
#include "JotObject/JotObject.h"
#include "JotObject/JotStringObject.h"
#include "JotPrimitive.h"

namespace jotstringmethods {

enum MethodId : u32 {
    kCharAt = 2, kCharCodeAt = 3, kConcat = 4, kFromCharCode = 5, kIndexOf = 6, kLastIndexOf = 7, kSlice = 8,
    kSplit = 9, kSubstr = 10, kSubstring = 11, kToLowerCase = 12, kToUpperCase = 13, kMethodIds = 14,
};

// What an absent end or length stands for, and split's limit when none is given.
constexpr s32 kNoEnd = 9999999;
constexpr s32 kNoLimit = 999999;

JotNativeFunction* gMethods[kMethodIds] = {};

// The string value a method works on: the value itself or a String object's wrapped string; null otherwise.
JotString* ReceiverString(JotValue* self)
{
    if (!self)
        return nullptr;
    if (self->GetType() == kJotTypeString)
        return static_cast<JotString*>(self);
    if (self->GetType() == kJotTypeStringObject)
        return static_cast<JotStringObject*>(self)->GetString();
    return nullptr;
}

// The receiver's text: its string's, or the string form of any other value.
JotNativeString ReceiverText(JotValue* self)
{
    if (JotString* string = ReceiverString(self))
        return string->Text();
    JotNativeString text;
    if (self)
        self->toString(text);
    return text;
}

// The argument i (0: the first); undefined when it is missing.
JotValue* Argument(int i)
{
    JotValue* value = JotNativeArgument(i);
    return value ? value : JotUndefined();
}

s32 IntegerArgument(int i) { return Argument(i)->toInteger(); }

JotNativeString TextArgument(int i)
{
    JotNativeString text;
    Argument(i)->toString(text);
    return text;
}

// The characters from `start` up to `end` - 1, both already within 0 .. the count.
JotValue* CharacterRange(const JotNativeString& text, s32 start, s32 end)
{
    if (end <= start)
        return JotString::Create();
    return JotString::Create(text.MidChars(start, end - start));
}

// A position counted from the end when negative, then kept within 0 .. count.
s32 ClampFromEnd(s32 position, s32 count)
{
    if (position < 0)
        position += count;   // count is at most 65535: no overflow
    return position < 0 ? 0 : (position > count ? count : position);
}

JotValue* CharAt(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const s32 i = IntegerArgument(0);
    const s32 count = text.CharCount();
    if (i < 0 || i > count)
        return nullptr;
    return CharacterRange(text, i, i == count ? i : i + 1);
}

// The code point as decimal text, not a number: scripts compare it as a string.
JotValue* CharCodeAt(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const s32 i = IntegerArgument(0);
    if (i < 0 || i > text.CharCount())
        return nullptr;
    JotNativeString decimal;
    decimal.Format("%d", text.CodePointAt(i));
    return JotString::Create(decimal);
}

// A result that would pass the string's 16-bit length keeps the text built so far.
JotValue* Concat(JotValue* self, int argc)
{
    JotNativeString text = ReceiverText(self);
    for (int i = 0; i < argc; ++i)
        text.Append(TextArgument(i));
    return JotString::Create(text);
}

// A code of 0 ends no text: it adds nothing, as the terminator it encodes cannot be stored.
JotValue* FromCharCode(JotValue*, int argc)
{
    JotNativeString text;
    for (int i = 0; i < argc; ++i) {
        char bytes[4];
        const u32 n = JotEncodeUTF8(u32(IntegerArgument(i)), bytes);
        text.AppendN(bytes, n);
    }
    return JotString::Create(text);
}

// A start is read only when exactly two arguments are given; any other count searches from character 0.
JotValue* IndexOf(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const JotNativeString needle = TextArgument(0);
    s32 start = argc == 2 ? IntegerArgument(1) : 0;
    if (start < 0)
        start = 0;
    return JotInteger::Create(text.FindChars(needle.c_str(), start));
}

JotValue* LastIndexOf(JotValue*, int) { return nullptr; }

JotValue* Slice(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const s32 count = text.CharCount();
    const s32 start = ClampFromEnd(IntegerArgument(0), count);
    const s32 end = ClampFromEnd(argc > 1 ? IntegerArgument(1) : kNoEnd, count);
    return CharacterRange(text, start, end);
}

// A negative start counts from the end; one still before the text shortens the length by the characters
// that lie before it.
JotValue* Substr(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const s64 count = text.CharCount();
    s64 start = IntegerArgument(0);
    if (start < 0)
        start += count;
    s64 length = argc > 1 ? IntegerArgument(1) : kNoEnd;
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0 || start >= count)
        return JotString::Create();
    if (length > count - start)
        length = count - start;
    return JotString::Create(text.MidChars(int(start), int(length)));
}

JotValue* Substring(JotValue* self, int argc)
{
    if (argc < 1)
        return nullptr;
    const JotNativeString text = ReceiverText(self);
    const s32 count = text.CharCount();
    s32 a = IntegerArgument(0);
    s32 b = argc > 1 ? IntegerArgument(1) : kNoEnd;
    if (a > b) {
        const s32 t = a;
        a = b;
        b = t;
    }
    a = a < 0 ? 0 : (a > count ? count : a);
    b = b < 0 ? 0 : (b > count ? count : b);
    if (a > b) {
        const s32 t = a;
        a = b;
        b = t;
    }
    return CharacterRange(text, a, b);
}

JotValue* ToLowerCase(JotValue* self, int)
{
    JotNativeString text = ReceiverText(self);
    text.ToLowerChars();   // a shared block is copied first: the receiver keeps its text
    return JotString::Create(text);
}

JotValue* ToUpperCase(JotValue* self, int)
{
    JotNativeString text = ReceiverText(self);
    text.ToUpperChars();
    return JotString::Create(text);
}

// ---- Split --------------------------------------------------------------------------------------------------

// Appends one element; false once the array holds as many as the limit allows or as its bound on indices
// can keep (nothing further would be stored).
bool AddElement(JotArray* array, JotValue* element, s32 limit)
{
    array->SetAt(array->Length(), element);
    return array->Length() < limit && array->Length() < kJotArrayMaxElements;
}

JotValue* Split(JotValue* self, int argc)
{
    JotArray* array = JotArray::Create();
    JotString* own = ReceiverString(self);
    if (argc < 1) {
        array->SetAt(0, own ? static_cast<JotValue*>(own) : (self ? self : JotUndefined()));
        return array;
    }
    const JotNativeString text = ReceiverText(self);
    const JotNativeString separator = TextArgument(0);
    const s32 limit = argc > 1 ? IntegerArgument(1) : kNoLimit;
    if (limit <= 0)
        return array;
    if (separator.Length() == 0) {
        const char* p = text.c_str();
        while (*p) {
            s32 code;
            const char* next = JotDecodeUTF8(p, &code);
            if (!AddElement(array, JotString::Create(JotNativeString(p, u32(next - p))), limit))
                break;
            p = next;
        }
        return array;
    }
    s32 position = 0;
    for (;;) {
        const s32 found = text.Find(separator.c_str(), position);
        if (found < 0) {
            array->SetAt(array->Length(), JotString::Create(text.Mid(position)));
            return array;
        }
        if (!AddElement(array, JotString::Create(text.Mid(position, found - position)), limit))
            return array;
        position = found + s32(separator.Length());
    }
}

JotNativeFunctionPtr FunctionOf(u32 id)
{
    switch (id) {
    case kCharAt: return CharAt;
    case kCharCodeAt: return CharCodeAt;
    case kConcat: return Concat;
    case kFromCharCode: return FromCharCode;
    case kIndexOf: return IndexOf;
    case kLastIndexOf: return LastIndexOf;
    case kSlice: return Slice;
    case kSplit: return Split;
    case kSubstr: return Substr;
    case kSubstring: return Substring;
    case kToLowerCase: return ToLowerCase;
    case kToUpperCase: return ToUpperCase;
    default: return nullptr;
    }
}

}   // namespace jotstringmethods


JotValue* JotString::MethodValue(u32 id)
{
    JotNativeFunctionPtr function = jotstringmethods::FunctionOf(id);
    if (!function)
        return nullptr;
    JotNativeFunction*& cache = jotstringmethods::gMethods[id];
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotString::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotstringmethods::gMethods)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
