// TextFormat (see JotTextFormat.h).
#include "JotTextFormat.h"

#include <new>

#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "string/StringPool.h"

namespace jottextformat {

// Holds the text-format record and the script object wrapped round it. Both the constructor path
// and the member setter write into one record, in which a reserved value in each field means
// unset; the getter turns those reserved values back into undefined, and Merge skips them so that
// only specified fields reach the target. Member names are resolved through a name table to the
// ids below, and names the table lacks fall to the base object. Style flags share a single word,
// with a specified bit and an on bit for each style.
enum Id : u32 {
    kAlign = 1, kBlockIndent, kBold, kBullet, kColour, kFont, kIndent, kItalic, kLeading, kLeftMargin,
    kRightMargin, kTabStops, kTarget, kSize, kUnderline, kUrl,
};

bool Is(const JotNativeString& text, const char* word) { return text == JotNativeString(word); }

// A style argument of the constructor: 0 specifies the style off, 1 on, anything else leaves it unspecified.
void StyleFromInteger(u32& style, s32 value, u32 specified, u32 on)
{
    // Zero adds the specified bit without clearing the on bit, which is enough because the
    // constructor starts from kJotStyleUnset. For bold, 2 becomes 0x10002 with value 0 and 0x10003
    // with value 1.
    if (value == 0)
        style |= specified;
    else if (value == 1)
        style |= specified | on;
}

// Null stands for unset here; OrUndefined turns it into the undefined value a script sees.
JotValue* IntegerUnlessUnset(s32 value) { return value == -1 ? nullptr : JotInteger::Create(value); }

// Gives three outcomes: for bold, 2 yields null, 0x10002 yields false and 0x10003 yields true.
JotValue* StyleValue(u32 style, u32 specified, u32 on)
{
    return (style & specified) ? JotBoolean::Create((style & on) != 0) : nullptr;
}

JotValue* OrUndefined(JotValue* value) { return value ? value : JotUndefined(); }

JotString* BuiltinText(u32 index) { return JotString::Create(StringPool::Builtin(index)); }

}   // namespace jottextformat


void JotTextFormatRecord::Merge(const JotTextFormatRecord& from)
{
    // An align of 3 is skipped, so merging cannot put the target back to unset; the same holds for
    // the other fields' unset values.
    if (from.align != 3)
        align = from.align;
    if (from.colour != -1)
        colour = from.colour;
    if (!from.font.IsEmpty())
        font = from.font;
    if (from.size != -1.0f)
        size = from.size;
    // The style word is replaced whole, not combined bit by bit. Merging 0x10003 (bold on) into
    // 0x100012 (italic on) leaves 0x10003, and the italic setting is gone.
    if (from.style != kJotStyleUnset)
        style = from.style;
    if (from.indent != -1)
        indent = from.indent;
    if (from.leftMargin != -1)
        leftMargin = from.leftMargin;
    if (from.rightMargin != -1)
        rightMargin = from.rightMargin;
}

JotTextFormatRecord* JotTextFormatRecord::Make()
{
    void* block = JotPoolAlloc(sizeof(JotTextFormatRecord));
    // The pool gives raw memory, so the constructor runs in place to set the defaults; a failed
    // allocation comes back as null, which callers must check.
    return block ? new (block) JotTextFormatRecord() : nullptr;
}

void JotTextFormatRecord::Free(JotTextFormatRecord* record)
{
    if (!record)
        return;
    // The destructor is called by hand because the pool only takes back memory, and the font
    // string must be ended first. The size passed next must match the one used in Make.
    record->~JotTextFormatRecord();
    JotPoolFree(record, sizeof(JotTextFormatRecord));
}

s32 JotAlignFromText(const JotNativeString& text)
{
    if (jottextformat::Is(text, "left") || jottextformat::Is(text, "true"))
        return 0;
    if (jottextformat::Is(text, "right"))
        return 1;
    if (jottextformat::Is(text, "center"))
        return 2;
    if (jottextformat::Is(text, "false") || jottextformat::Is(text, "none"))
        return 3;
    // Unknown text is kept apart from 3, so that a caller can tell it from an explicit "none".
    return -1;
}

JotTextFormat* JotTextFormat::Create() { return new JotTextFormat(); }

JotTextFormat* JotTextFormat::CreateFromArguments(JotValue* const* first, u32 count)
{
    JotTextFormat* object = Create();
    JotTextFormatRecord& r = object->mRecord;
    // The i-th argument lies i places below the first; undefined ones count as not given.
    auto given = [&](u32 i) -> JotValue* {
        if (!first || i >= count)
            return nullptr;
        // The stack is read downwards: argument 2, the colour, is at first - 2.
        JotValue* v = *(first - i);
        return v && v->GetType() != kJotTypeUndefined ? v : nullptr;
    };
    JotNativeString text;
    if (JotValue* v = given(0)) {
        v->toString(text);
        r.font = text;
    }
    if (JotValue* v = given(1))
        r.size = v->toNumber();
    // The colour is stored unmasked here, so an argument of -1 leaves it unset, unlike an
    // assignment to the member.
    if (JotValue* v = given(2))
        r.colour = v->toInteger();
    if (JotValue* v = given(3))
        jottextformat::StyleFromInteger(r.style, v->toInteger(), kJotStyleBoldSet, kJotStyleBold);
    if (JotValue* v = given(4))
        jottextformat::StyleFromInteger(r.style, v->toInteger(), kJotStyleItalicSet, kJotStyleItalic);
    if (JotValue* v = given(5))
        jottextformat::StyleFromInteger(r.style, v->toInteger(), kJotStyleUnderlineSet, kJotStyleUnderline);
    if (JotValue* v = given(8)) {
        v->toString(text);
        const s32 align = JotAlignFromText(text);
        // Unknown text becomes 3, the unset alignment.
        r.align = align >= 0 ? align : 3;
    }
    if (JotValue* v = given(9))
        r.leftMargin = v->toInteger();
    if (JotValue* v = given(10))
        r.rightMargin = v->toInteger();
    if (JotValue* v = given(11))
        r.indent = v->toInteger();
    return object;
}

JotValue* JotTextFormat::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotTextFormatNames.Lookup(name.c_str(), name.Length());
    // Names outside the table are ordinary members, left to the base object.
    if (!entry)
        return JotObject::objectMemberLookup(name);
    const JotTextFormatRecord& r = mRecord;
    switch (entry->id) {
    case jottextformat::kAlign:
        switch (r.align) {
        case 0: return jottextformat::BuiltinText(JotBuiltinIndex("left"));
        case 1: return jottextformat::BuiltinText(JotBuiltinIndex("right"));
        case 2: return jottextformat::BuiltinText(JotBuiltinIndex("center"));
        default: return JotUndefined();
        }
    case jottextformat::kBold: return jottextformat::OrUndefined(jottextformat::StyleValue(r.style, kJotStyleBoldSet, kJotStyleBold));
    case jottextformat::kItalic: return jottextformat::OrUndefined(jottextformat::StyleValue(r.style, kJotStyleItalicSet, kJotStyleItalic));
    case jottextformat::kUnderline: return jottextformat::OrUndefined(jottextformat::StyleValue(r.style, kJotStyleUnderlineSet, kJotStyleUnderline));
    case jottextformat::kColour: return jottextformat::OrUndefined(jottextformat::IntegerUnlessUnset(r.colour));
    case jottextformat::kIndent: return jottextformat::OrUndefined(jottextformat::IntegerUnlessUnset(r.indent));
    case jottextformat::kLeftMargin: return jottextformat::OrUndefined(jottextformat::IntegerUnlessUnset(r.leftMargin));
    case jottextformat::kRightMargin: return jottextformat::OrUndefined(jottextformat::IntegerUnlessUnset(r.rightMargin));
    // Compared exactly with -1.0, the default, so a size explicitly set to -1 also reads as
    // undefined.
    case jottextformat::kSize: return r.size == -1.0f ? JotUndefined() : JotNumber::Create(r.size);
    case jottextformat::kFont: return r.font.IsEmpty() ? JotUndefined() : JotString::Create(r.font);
    default: return JotObject::objectMemberLookup(name);   // the ordinary lookup: members set on the object
    }
}

bool JotTextFormat::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    const JotMemberName* entry = kJotTextFormatNames.Lookup(name.c_str(), name.Length());
    // False reports that the name is not one of the format's own, and the record is left
    // untouched.
    if (!entry)
        return false;
    JotTextFormatRecord& r = mRecord;
    // A null value is treated as undefined, so the conversions below have an object to call.
    JotValue* v = value ? value : JotUndefined();
    JotNativeString text;
    switch (entry->id) {
    case jottextformat::kAlign: {
        v->toString(text);
        const s32 align = JotAlignFromText(text);
        // Unknown text keeps the current alignment, whereas "none" and "false" store 3 and so
        // unset it.
        if (align >= 0)
            r.align = align;
        break;
    }
    case jottextformat::kBold:
        v->toString(text);
        // Text other than "true" or "false" leaves both bold bits as they were.
        if (jottextformat::Is(text, "true"))
            r.style |= kJotStyleBoldSet | kJotStyleBold;
        else if (jottextformat::Is(text, "false"))
            r.style = (r.style | kJotStyleBoldSet) & ~kJotStyleBold;
        break;
    case jottextformat::kItalic:
        v->toString(text);
        // Other text clears the on bit alone: 0x100012 becomes 0x100002 and reads as false, while
        // 2 stays unset.
        if (jottextformat::Is(text, "true"))
            r.style |= kJotStyleItalicSet | kJotStyleItalic;
        else if (jottextformat::Is(text, "false"))
            r.style = (r.style | kJotStyleItalicSet) & ~kJotStyleItalic;
        else
            r.style &= ~kJotStyleItalic;
        break;
    case jottextformat::kUnderline:
        v->toString(text);
        // Other text marks underline as specified and flips its on bit: 2 becomes 0x1000102, and a
        // second such assignment gives 0x1000002.
        if (jottextformat::Is(text, "true"))
            r.style |= kJotStyleUnderlineSet | kJotStyleUnderline;
        else if (jottextformat::Is(text, "false"))
            r.style = (r.style | kJotStyleUnderlineSet) & ~kJotStyleUnderline;
        else
            r.style = (r.style | kJotStyleUnderlineSet) ^ kJotStyleUnderline;
        break;
    // The mask keeps 24 bits, so assigning -1 stores 0xFFFFFF, a set colour, and not the unset
    // value.
    case jottextformat::kColour: r.colour = v->toInteger() & 0xFFFFFF; break;
    // Assigning -1 makes the indent unset again, as it does for both margins.
    case jottextformat::kIndent: r.indent = v->toInteger(); break;
    case jottextformat::kLeftMargin: r.leftMargin = v->toInteger(); break;
    case jottextformat::kRightMargin: r.rightMargin = v->toInteger(); break;
    case jottextformat::kSize: r.size = v->toNumber(); break;
    case jottextformat::kFont:
        v->toString(text);
        r.font = text;
        break;
    default: break;   // blockIndent, bullet, leading, tabStops, target, url: accepted and ignored
    }
    // A known name counts as handled even when its value changed nothing.
    return true;
}
