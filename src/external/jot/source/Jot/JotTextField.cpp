// Text fields (see JotTextField.h): variable binding, the layout through the host's CreateTextRender, the
// TextField members and the format methods. Character records are read from a relocated movie image:
// big-endian words whose pointers are console addresses.
#include "JotTextField.h"

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotRender.h"
#include "JotString.h"
#include "JotTextFormat.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"
#include "string/StringPool.h"

namespace jottextfield {

// The edit-text character's words scripts may write, shared by every field made from the character.
constexpr u32 kMultiline = 0x2c;
// Both values are byte offsets into the character record. CharacterWord reads the words there and
// SetCharacterWord writes them, in big-endian order.
constexpr u32 kWordWrap = 0x30;

// Flags of a field.
constexpr u32 kOwnsCharacter = 1u << 31;
constexpr u32 kBorderShown = 1u << 30;
constexpr u32 kBackgroundShown = 1u << 29;
// JotTextFieldLookup reports this bit, but JotTextFieldSet leaves the name to its default case, so
// an assignment there does not change it.
constexpr u32 kMouseWheel = 1u << 28;

// Property indices of JotCIH::GetProperty and SetProperty.
constexpr u32 kPropertyX = 0, kPropertyWidth = 4, kPropertyHeight = 5;

// These are the values the name table's entries carry in their id. They count up from 1 without
// gaps, so a new one in the middle shifts those after it and the table has to agree.
enum Id : u32 {
    kAutoSize = 1, kBackground, kBackgroundColour, kBorder, kBorderColour, kHScroll, kLength, kMaxChars,
    kMaxScroll, kMultilineId, kScroll, kText, kTextColour, kTextHeight, kTextWidth, kType, kVariable,
    kWordWrapId, kHeight, kWidth, kMouseWheelEnabled,
};

// JotTextFormatMethod subtracts the first of these to index two arrays of three, so they must stay
// consecutive and in this order.
constexpr u32 kGetNewTextFormat = 123, kGetTextFormat = 124, kSetTextFormat = 125;

// JotTextFormatMethod fills a slot on first use and JotTextFieldCleanNatives empties it. A filled
// slot holds one reference and a lock count of 1.
JotNativeFunction* gMethods[3] = {};

// The word holds an address, with 0 meaning no text. The result points at the text where it lies
// and is not a copy.
const char* TextAt(const u8* word)
{
    const u32 address = EBE::Read32(word);
    return address ? static_cast<const char*>(FromAddr32(address)) : nullptr;
}

// Null both when the field has no character and when the character's word for the text is 0.
const char* InitialText(const JotTextFieldInst* field)
{
    return field->character ? TextAt(field->character + JotLayout::kEditTextInitial) : nullptr;
}

// The length is tested first, so an empty name is no key. "$title" is a key, "title" is not.
bool IsKey(const JotNativeString& name) { return name.Length() > 0 && name.c_str()[0] == '$'; }
bool Binds(const JotNativeString& name) { return !name.IsEmpty() && !IsKey(name); }

// The nearest live sprite or movie at or above `from`: where a field's variable lives.
JotCIH* Scope(JotCIH* from)
{
    // A sprite or movie that is undefined or being torn down is passed over, and the search goes
    // on with its parent.
    for (JotCIH* i = from; i; i = i->Parent()) {
        const u32 type = i->GetType();
        const JotCharacterInst* data = i->IsDefined() ? i->Data() : nullptr;
        if ((type == kJotTypeSprite || type == kJotTypeMovie) && data && !data->destroyed)
            return i;
    }
    return nullptr;
}

// The variable's value in the scope, or null when it is not defined (or there is no scope).
JotValue* ReadVariable(JotCIH* scope, const JotNativeString& name)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!scope || !interpreter)
        return nullptr;
    JotValue* value = interpreter->_getVariable(scope, nullptr, name, 1, 0, 0);
    // A variable that holds undefined counts as not defined, so JotTextFieldBind will overwrite it
    // with the initial text.
    return value && value->GetType() != kJotTypeUndefined ? value : nullptr;
}

// Without a scope or an interpreter nothing is written, and the field simply keeps its own text.
void WriteVariable(JotCIH* scope, const JotNativeString& name, const JotNativeString& text)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (scope && interpreter)
        interpreter->_setVariable(scope, nullptr, name, JotString::Create(text), 1, 0, 0);
}

// Clears the laid-out bit and adds the new bits to those already waiting, so changes made before
// one layout add up: 0x1 marked with 0x20 gives 0x20, and then with 0x80 gives 0xA0.
void Mark(JotTextFieldInst* field, u32 bits) { field->change = (field->change & ~kJotTextLaidOut) | bits; }

// The record of a live text field: a defined instance of kind 15 whose data is not being torn down.
JotTextFieldInst* Live(JotValue* value)
{
    // The type is checked before the casts below, which depend on it. Callers need only one null
    // test for a wrong type, an undefined instance and data being torn down.
    if (!value || value->GetType() != kJotTypeTextField || !value->IsDefined())
        return nullptr;
    JotCharacterInst* data = static_cast<JotCIH*>(value)->Data();
    return data && !data->destroyed ? static_cast<JotTextFieldInst*>(data) : nullptr;
}

// Only bit 2 asks for a layout here. A change of colour alone leaves the measured sizes valid, so
// reading them costs no host call. After a layout the bit is gone and further reads are cheap.
void LayOutIfResized(JotCIH* instance, const JotTextFieldInst* field)
{
    if (field->change & kJotTextResized)
        instance->LayoutText();
}

// Without a character the answer is 0, which the members report as false and the layout request
// passes on as 0.
u32 CharacterWord(const JotTextFieldInst* field, u32 offset)
{
    return field->character ? EBE::Read32(field->character + offset) : 0;
}

// The value is dropped when the field has no character. Otherwise the other fields made from the
// same character read the new word too, although this call marks none of them.
void SetCharacterWord(JotTextFieldInst* field, u32 offset, u32 value)
{
    // The character lives in the host's movie buffer, which the player relocates in place and may write.
    if (field->character)
        EBE::Write32(const_cast<u8*>(field->character) + offset, value);
}

JotValue* Builtin(u32 index) { return JotString::Create(StringPool::Builtin(index)); }

// Makes the record on first use, so even the getters can give a field its format. The field owns
// it until its destructor frees it, and callers still test the result for null.
JotTextFormatRecord* FormatOf(JotTextFieldInst* field)
{
    if (!field->format)
        field->format = JotTextFormatRecord::Make();
    return field->format;
}

// What both getters finish with: the colour when unset, then the font, align and size the field has. The
// name of a font character is not read (nothing checks that its name word leads to a terminated text), so
// the font is the format's own or empty.
void FollowField(JotTextFormatRecord& r, const JotTextFieldInst* field)
{
    // A colour of -1 means unset. The field's own colour then stands in without its top byte,
    // which the setters fill with 0xFF.
    if (r.colour == -1)
        r.colour = s32(field->textColour & 0xFFFFFF);
    if (!field->format || field->format->font.IsEmpty())
        r.font = JotNativeString();
    // Assigned without a test, so the field's alignment and height replace whatever the merge
    // brought in.
    r.align = field->alignment;
    r.size = field->fontHeight;
}

JotValue* GetNewTextFormat(JotValue* self, int argc)
{
    JotTextFieldInst* field = Live(self);
    // The call takes no arguments; with any at all it answers undefined.
    if (!field || argc != 0)
        return JotUndefined();
    JotTextFormat* format = JotTextFormat::Create();
    // The field's record is merged into the new object's own record, so the script gets an object
    // separate from the one the field keeps.
    if (const JotTextFormatRecord* own = FormatOf(field))
        format->Record().Merge(*own);
    FollowField(format->Record(), field);
    return format;
}

JotValue* GetTextFormat(JotValue* self, int argc)
{
    JotTextFieldInst* field = Live(self);
    // Up to two arguments are accepted but not read, so the result describes the field as a whole.
    if (!field || argc >= 3)
        return JotUndefined();
    constexpr u32 kSpecified = kJotStyleBoldSet | kJotStyleItalicSet | kJotStyleUnderlineSet;
    JotTextFormat* format = JotTextFormat::Create();
    JotTextFormatRecord& r = format->Record();
    // Unlike GetNewTextFormat, this one starts from explicit values, so the indent and margins
    // begin at 0 before the field's format is merged in.
    r.size = 0;
    r.align = 0;
    r.style = kJotStyleUnset | kSpecified;
    r.indent = r.leftMargin = r.rightMargin = 0;
    if (const JotTextFormatRecord* own = FormatOf(field))
        r.Merge(*own);
    // Set again after the merge, so the three bits are present whatever the merge did to the style
    // word.
    r.style |= kSpecified;
    FollowField(r, field);
    return format;
}

JotValue* SetTextFormat(JotValue* self, int argc)
{
    JotTextFieldInst* field = Live(self);
    JotValue* given = JotNativeArgument(0);
    // The cast below depends on the type test. Only argument 0 is looked at; up to two more may
    // follow it and are ignored.
    if (!field || argc >= 4 || !given || !given->IsDefined() || given->GetType() != kJotTypeTextFormat)
        return JotUndefined();
    const JotTextFormatRecord& from = static_cast<JotTextFormat*>(given)->Record();
    JotTextFormatRecord* own = FormatOf(field);
    if (!own)
        return JotUndefined();
    // Saved before the merge, which may change the style. The former bits are then joined with the
    // given ones, so a call adds style bits and keeps those already there.
    const u32 formerStyle = own->style;
    own->Merge(from);
    own->style = formerStyle | from.style;
    // Bit 2 is left out because a colour does not resize the text. The colour itself now sits in
    // the format, which LayoutText prefers to the field's textColour.
    if (from.colour != -1)
        Mark(field, 0x400 | 0x10000);
    if (from.size != -1.0f) {
        // The test truncates but the stored size does not: 0.9 truncates to 0 and becomes 1, while
        // 12.5 is kept as 12.5. A size of -1 means unset and does not get here.
        field->fontHeight = s32(from.size) < 1 ? 1.0f : from.size;
        Mark(field, kJotTextResized | 0x10000);
    }
    // An alignment of 3 means unset, so the field keeps the one it has.
    if (from.align != 3) {
        field->alignment = from.align;
        Mark(field, kJotTextResized | 0x20000);
    }
    return JotUndefined();
}

}   // namespace jottextfield


// ---- Binding ------------------------------------------------------------------------------------------------

void JotTextFieldBind(JotTextFieldInst* field, JotCIH* parent)
{
    if (!field || field->variable.IsEmpty())
        return;
    // A key skips the scope search altogether, so no variable is read or defined for it.
    if (jottextfield::IsKey(field->variable)) {
        field->text = field->variable;
        return;
    }
    JotCIH* scope = jottextfield::Scope(parent);
    // A defined variable wins over the character's initial text, and nothing is written back to
    // it.
    if (JotValue* value = jottextfield::ReadVariable(scope, field->variable)) {
        value->toString(field->text);
        return;
    }
    // Storing the initial text in the variable lets another field bound to the same name in this
    // scope find it.
    field->text.Assign(jottextfield::InitialText(field));
    jottextfield::WriteVariable(scope, field->variable, field->text);
}

// Unlike JotTextFieldBind this only reads: when the variable is gone it falls back to the initial
// text without defining it again. Unbound and "$" fields keep their text.
void JotTextFieldRefresh(JotTextFieldInst* field, JotCIH* parent)
{
    if (!field || !jottextfield::Binds(field->variable))
        return;
    JotNativeString candidate;
    if (JotValue* value = jottextfield::ReadVariable(jottextfield::Scope(parent), field->variable))
        value->toString(candidate);
    else
        candidate.Assign(jottextfield::InitialText(field));
    // The comparison keeps a current layout current. Marking without it would make LayoutText
    // rebuild the render on every call.
    if (candidate != field->text) {
        field->text = candidate;
        jottextfield::Mark(field, kJotTextFromVariable);
    }
}

// ---- Layout -------------------------------------------------------------------------------------------------

void JotCIH::LayoutText()
{
    if (GetType() != kJotTypeTextField || !IsDefined() || !mData)
        return;
    JotTextFieldInst* field = static_cast<JotTextFieldInst*>(mData);
    // Must come before the laid-out test, because a changed variable clears that bit.
    JotTextFieldRefresh(field, Parent());
    if (field->change & kJotTextLaidOut)
        return;
    void* previous = field->render;
    // The empty-text marker is not a render the host made, so it must not reach DestroyTextRender.
    if (previous && previous != JotEmptyTextMarker() && gJotCallbacks.DestroyTextRender)
        gJotCallbacks.DestroyTextRender(previous, int(field->change));
    field->render = nullptr;

    // Empty text does not go to the host. The marker takes the place of a render, and the measured
    // sizes become 0.
    if (field->text.IsEmpty()) {
        field->render = JotEmptyTextMarker();
        // A self-sizing field shrinks to 4 by 4 at its upper-left corner: 10, 20, 110, 40 becomes
        // 10, 20, 14, 24. With autoSize 3 the rectangle stays.
        if (field->autoSize != 3) {
            field->rectangle[2] = field->rectangle[0] + 4;
            field->rectangle[3] = field->rectangle[1] + 4;
        }
        field->textWidth = 0;
        field->textHeight = 0;
        field->change = kJotTextLaidOut;
        return;
    }

    const JotTextFormatRecord* format = field->format;
    // The request carries values both ways: the host gets the field's present state and may change
    // the members that are read back after the call.
    JotTextRequest request;
    request.font = format && !format->font.IsEmpty() ? format->font.c_str() : nullptr;
    request.xmin = field->rectangle[0];
    request.ymin = field->rectangle[1];
    request.xmax = field->rectangle[2];
    request.ymax = field->rectangle[3];
    request.alignment = field->alignment;
    request.autoSize = field->autoSize;
    request.maxScroll = field->maxScroll;
    request.layoutValue = field->layoutValue;
    request.multiline = jottextfield::CharacterWord(field, jottextfield::kMultiline);
    request.wordWrap = jottextfield::CharacterWord(field, jottextfield::kWordWrap);
    // A colour set in the format wins over the field's and is made opaque: 0x336699 becomes
    // 0xFF336699.
    request.textColour = format && format->colour != -1 ? 0xFF000000u | (u32(format->colour) & 0xFFFFFF)
                                                        : field->textColour;
    request.backgroundColour = field->backgroundColour;
    request.borderColour = field->borderColour;
    request.backgroundShown = (field->fieldFlags & jottextfield::kBackgroundShown) ? 1 : 0;
    request.borderShown = (field->fieldFlags & jottextfield::kBorderShown) ? 1 : 0;
    request.textWidth = field->textWidth;
    request.textHeight = field->textHeight;
    request.fontHeight = field->fontHeight;
    request.scroll = field->scroll;
    request.text = field->text.c_str();
    request.change = field->change;
    request.previous = previous == JotEmptyTextMarker() ? nullptr : previous;
    request.styleFlags = format && format->style != kJotStyleUnset ? format->style : 0;
    // Without a format the indent and margins are sent as -1, not 0.
    request.indent = format ? format->indent : -1;
    request.leftMargin = format ? format->leftMargin : -1;
    request.rightMargin = format ? format->rightMargin : -1;
    // Without a host callback the render is null and the request keeps the values put in above, so
    // the code below stores the same rectangle again.
    field->render = gJotCallbacks.CreateTextRender ? gJotCallbacks.CreateTextRender(&request) : nullptr;

    // A sized field keeps its reference edge where it was.
    const float oldWidth = field->rectangle[2] - field->rectangle[0];
    // The old width has to be taken before the rectangle is overwritten below. The field still
    // holds the old edges, the request the new ones.
    const float newWidth = request.xmax - request.xmin;
    // For an unscaled field at x 20 whose width goes from 100 to 60, mode 1 moves x to 60, so the
    // right edge stays at 120. Mode 2 moves x to 40, so the centre stays at 70.
    if (field->autoSize == 1)
        SetProperty(jottextfield::kPropertyX, Matrix()[4] + (oldWidth - newWidth), true);
    else if (field->autoSize == 2)
        SetProperty(jottextfield::kPropertyX, Matrix()[4] - (newWidth - oldWidth) / 2, true);
    field->rectangle[0] = request.xmin;
    field->rectangle[1] = request.ymin;
    field->rectangle[2] = request.xmax;
    field->rectangle[3] = request.ymax;
    field->maxScroll = request.maxScroll;
    field->textWidth = request.textWidth;
    field->textHeight = request.textHeight;
    field->layoutValue = request.layoutValue;
    // The upper bound comes first: with a maxScroll of 0, a scroll of 3 drops to 0 and the next
    // test lifts it to 1.
    if (field->scroll > field->maxScroll)
        field->scroll = field->maxScroll;
    if (field->scroll < 1)
        field->scroll = 1;   // scroll stays between 1 and maxscroll, even when the host reports no line
    // Assigned whole, not added, so the bits that were waiting are used up by this layout.
    field->change = kJotTextLaidOut;
}

// ---- Members ------------------------------------------------------------------------------------------------

JotValue* JotTextFieldLookup(JotCIH* instance, const JotNativeString& name)
{
    JotTextFieldInst* field = jottextfield::Live(instance);
    if (!field)
        return nullptr;
    // Null for an unknown name, as for an instance that is not live, lets the caller go on to the
    // MovieClip members.
    const JotMemberName* entry = kJotTextFieldNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return nullptr;
    switch (entry->id) {
    case jottextfield::kAutoSize:
        switch (field->autoSize) {
        case 0: return jottextfield::Builtin(JotBuiltinIndex("left"));
        case 1: return jottextfield::Builtin(JotBuiltinIndex("right"));
        case 2: return jottextfield::Builtin(JotBuiltinIndex("center"));
        default: return jottextfield::Builtin(JotBuiltinIndex("none"));
        }
    case jottextfield::kBackground: return JotBoolean::Create((field->fieldFlags & jottextfield::kBackgroundShown) != 0);
    case jottextfield::kBorder: return JotBoolean::Create((field->fieldFlags & jottextfield::kBorderShown) != 0);
    case jottextfield::kMouseWheelEnabled: return JotBoolean::Create((field->fieldFlags & jottextfield::kMouseWheel) != 0);
    // The setters store colours with a top byte of 0xFF, which is masked off here: 0xFF112233
    // reads as 0x112233, or 1122867.
    case jottextfield::kBackgroundColour: return JotInteger::Create(s32(field->backgroundColour & 0xFFFFFF));
    case jottextfield::kBorderColour: return JotInteger::Create(s32(field->borderColour & 0xFFFFFF));
    case jottextfield::kTextColour: return JotInteger::Create(s32(field->textColour & 0xFFFFFF));
    case jottextfield::kLength:
        JotTextFieldRefresh(field, instance->Parent());
        return JotInteger::Create(s32(field->text.Length()));
    // This is an undefined value and not null, so the name counts as answered and the MovieClip
    // members are not asked.
    case jottextfield::kMaxChars: return JotUndefined();
    // A waiting resize is laid out first, since maxScroll is a result of the layout.
    case jottextfield::kMaxScroll:
        jottextfield::LayOutIfResized(instance, field);
        return JotInteger::Create(field->maxScroll);
    case jottextfield::kScroll:
        jottextfield::LayOutIfResized(instance, field);
        return JotInteger::Create(field->scroll);
    // Only the low 24 bits count: a word of 1 reads as true, 0x01000000 as false.
    case jottextfield::kMultilineId: return JotBoolean::Create((jottextfield::CharacterWord(field, jottextfield::kMultiline) & 0xFFFFFF) != 0);
    case jottextfield::kWordWrapId: return JotBoolean::Create((jottextfield::CharacterWord(field, jottextfield::kWordWrap) & 0xFFFFFF) != 0);
    // The script may have changed the variable since the last read, so the text is fetched again
    // first.
    case jottextfield::kText:
        JotTextFieldRefresh(field, instance->Parent());
        return JotString::Create(field->text);
    case jottextfield::kTextHeight:
        jottextfield::LayOutIfResized(instance, field);
        return JotNumber::Create(field->textHeight);
    case jottextfield::kTextWidth:
        jottextfield::LayOutIfResized(instance, field);
        return JotNumber::Create(field->textWidth);
    case jottextfield::kType: return JotString::Create("dynamic");
    case jottextfield::kVariable: return field->variable.IsEmpty() ? JotUndefined() : JotString::Create(field->variable);
    case jottextfield::kHeight:
    case jottextfield::kWidth: {
        // The size comes from the rectangle's last layout, so a waiting change is applied first. A
        // negative size is reported as 0.
        jottextfield::LayOutIfResized(instance, field);
        const float size = instance->GetProperty(entry->id == jottextfield::kWidth ? jottextfield::kPropertyWidth : jottextfield::kPropertyHeight);
        return JotNumber::Create(size < 0 ? 0.0f : size);
    }
    default: return nullptr;   // hscroll: the MovieClip members
    }
}

bool JotTextFieldSet(JotCIH* instance, const JotNativeString& name, JotValue* given)
{
    JotTextFieldInst* field = jottextfield::Live(instance);
    if (!field)
        return false;
    const JotMemberName* entry = kJotTextFieldNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return false;
    // A missing value becomes undefined, so the conversions below have an object to work on.
    JotValue* value = given ? given : JotUndefined();
    JotNativeString text;
    switch (entry->id) {
    case jottextfield::kAutoSize: {
        value->toString(text);
        text.ToLowerChars();
        const s32 mode = JotAlignFromText(text);   // the same words: left/true, right, center, false/none
        // Read before autoSize changes, because the bits marked below depend on the former mode.
        const bool fromNone = field->autoSize == 3;
        const bool switchesOn = mode != 3;
        // A negative mode matches none of the words and leaves autoSize as it was.
        if (mode >= 0)
            field->autoSize = mode;
        jottextfield::Mark(field, kJotTextResized | (fromNone && switchesOn ? 0x8 : 0x10));
        return true;
    }
    case jottextfield::kBackground:
        // Only the lowest bit of the integer decides: 1 and 3 show the background, 0 and 2 hide
        // it. The border below follows the same rule.
        field->fieldFlags = (field->fieldFlags & ~jottextfield::kBackgroundShown) | ((value->toInteger() & 1) ? jottextfield::kBackgroundShown : 0);
        jottextfield::Mark(field, 0x20);
        return true;
    case jottextfield::kBorder:
        field->fieldFlags = (field->fieldFlags & ~jottextfield::kBorderShown) | ((value->toInteger() & 1) ? jottextfield::kBorderShown : 0);
        jottextfield::Mark(field, 0x80);
        return true;
    case jottextfield::kBackgroundColour:
        field->backgroundColour = u32(value->toInteger()) | 0xFF000000u;
        jottextfield::Mark(field, 0x40);
        return true;
    case jottextfield::kBorderColour:
        field->borderColour = u32(value->toInteger()) | 0xFF000000u;
        jottextfield::Mark(field, 0x100);
        return true;
    case jottextfield::kTextColour:
        field->textColour = u32(value->toInteger()) | 0xFF000000u;
        // LayoutText prefers the format's colour, so one left from an earlier setTextFormat would
        // hide the new textColour if it were not updated too.
        if (field->format)
            field->format->colour = s32(field->textColour & 0xFFFFFF);
        jottextfield::Mark(field, 0x400);
        return true;
    case jottextfield::kScroll: {
        s32 scroll = value->toInteger();
        // The layout comes before the clamping, so the new position is held against the current
        // maxScroll and not an outdated one.
        jottextfield::LayOutIfResized(instance, field);
        if (scroll > field->maxScroll)
            scroll = field->maxScroll;
        if (scroll < 1)
            scroll = 1;
        if (scroll != field->scroll) {
            field->scroll = scroll;
            // Replaces the whole change word. Its value 0x204 includes bit 2, so the next read of
            // a measured member lays the text out again.
            field->change = kJotTextChangedText;
        }
        return true;
    }
    case jottextfield::kText:
        value->toString(text);
        if (text != field->text) {
            field->text = text;
            // Without this write the next JotTextFieldRefresh would find the old value in the
            // variable and undo the assignment.
            if (jottextfield::Binds(field->variable))
                jottextfield::WriteVariable(jottextfield::Scope(instance->Parent()), field->variable, field->text);
            field->change = kJotTextChangedText;
        }
        return true;
    case jottextfield::kVariable:
        value->toString(text);
        if (text != field->variable) {
            field->variable = text;
            // Takes the text from the newly named variable, or defines that variable from the
            // initial text. An empty name leaves the text as it is.
            JotTextFieldBind(field, instance->Parent());
            field->change = kJotTextResized | 0x200;
        }
        return true;
    case jottextfield::kMultilineId:
        jottextfield::SetCharacterWord(field, jottextfield::kMultiline, u32(value->toInteger()));
        return false;   // the MovieClip members have the last word (they take nothing of this name)
    case jottextfield::kWordWrapId:
        jottextfield::SetCharacterWord(field, jottextfield::kWordWrap, u32(value->toInteger()));
        jottextfield::Mark(field, kJotTextResized | 0x1000);
        return true;
    case jottextfield::kHeight:
    case jottextfield::kWidth: {
        // Undefined is not taken here, so the assignment is left to the MovieClip members.
        if (value->GetType() == kJotTypeUndefined)
            return false;
        const float size = value->toNumber();
        // A negative size changes nothing but still counts as taken, so the MovieClip members do
        // not see it.
        if (size < 0)
            return true;
        // The left and top edges stay put and the opposite edge moves: with a left edge of 10, a
        // width of 50 puts the right edge at 60.
        if (entry->id == jottextfield::kWidth) {
            field->rectangle[2] = field->rectangle[0] + size;
            jottextfield::Mark(field, kJotTextResized | 0x4000);
        } else {
            field->rectangle[3] = field->rectangle[1] + size;
            jottextfield::Mark(field, kJotTextResized | 0x2000);
        }
        return true;
    }
    // Accepted and ignored, so these assignments do not pass on to the MovieClip members.
    case jottextfield::kHScroll:
    case jottextfield::kMaxChars:
    case jottextfield::kType: return true;
    default: return false;   // length, maxscroll, textHeight, textWidth, mouseWheelEnabled
    }
}

// ---- Format methods and teardown ----------------------------------------------------------------------------

JotValue* JotTextFormatMethod(u32 id)
{
    // This range check guards both array accesses below.
    if (id < jottextfield::kGetNewTextFormat || id > jottextfield::kSetTextFormat)
        return nullptr;
    // The order must match the ids 123, 124 and 125, since the id minus 123 selects the function.
    static constexpr JotNativeFunctionPtr kFunctions[3] = {jottextfield::GetNewTextFormat, jottextfield::GetTextFormat, jottextfield::SetTextFormat};
    // A reference to the slot, so the function made below is stored in gMethods and later calls
    // return the same one.
    JotNativeFunction*& cache = jottextfield::gMethods[id - jottextfield::kGetNewTextFormat];
    if (!cache) {
        cache = JotNativeFunction::Create(kFunctions[id - jottextfield::kGetNewTextFormat]);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotTextFieldCleanNatives()
{
    for (JotNativeFunction*& cache : jottextfield::gMethods)
        if (cache) {
            // The lock is lifted before the slot's reference is given up. Clearing the slot makes
            // the next JotTextFormatMethod call create a new function.
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}

JotTextFieldInst::~JotTextFieldInst()
{
    JotTextFormatRecord::Free(format);
    format = nullptr;
    // Same condition as in LayoutText: the marker does not belong to the host, and the host may
    // offer no callback.
    if (render && render != JotEmptyTextMarker() && gJotCallbacks.DestroyTextRender)
        gJotCallbacks.DestroyTextRender(render, 2);
    render = nullptr;
}
